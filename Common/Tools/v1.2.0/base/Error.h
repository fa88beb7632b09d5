#pragma once
// Root of every failure the library detects. Errors are thrown by value and
// caught by reference; a command handler calls Report and carries on.
#include "base/ErrorItem.h"
#include "base/String.h"
#include "platform/desktop/MessageBox.h"

namespace Base_ns {

class Error_cl {
public:
    virtual ~Error_cl() = default;

    // Tells the user, with owner as the parent of any box shown.
    virtual void Report(Platform_ns::WindowHandle owner) const = 0;
    virtual String_cl GetDescription() const = 0;
    virtual bool IsSysError() const = 0;

    int GetLine() const { return line_; }
    const String_cl& GetFile() const { return file_; }
    const String_cl& GetClassName() const { return className_; }
    const String_cl& GetMessage() const { return message_; }
    const String_cl& GetRemark() const { return remark_; }
    const String_cl& GetTime() const { return time_; }

protected:
    // The message is looked up in table (first row with the code wins); the file
    // is the part of sourcePath after its last backslash.
    Error_cl(int line, const String_cl& sourcePath, const String_cl& className, int code,
             const ErrorItem_cl* table, int tableSize, const String_cl& remark);
    Error_cl(const Error_cl&) = default;
    Error_cl& operator=(const Error_cl&) = default;

private:
    int line_;
    String_cl file_;
    String_cl className_;
    String_cl message_;
    String_cl remark_;
    String_cl time_;
};

// "year-month-day hour:minute:second:millisecond", each number as "%d" writes it.
String_cl TimeText(int year, int month, int day, int hour, int minute, int second, int millisecond);

} // namespace Base_ns
