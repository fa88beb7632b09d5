#pragma once
#include "base/Error.h"

#include <string>

namespace Base_ns {

// A failure the user can act on: shown with its own text, nothing logged.
class UserError_cl : public Error_cl {
public:
    UserError_cl(int line, const String_cl& sourcePath, const String_cl& className, int code,
                 const ErrorItem_cl* table, int tableSize, const String_cl& remark)
        : Error_cl(line, sourcePath, className, code, table, tableSize, remark) {}

    // A box titled "用户错误" with GetDescription as its text.
    void Report(Platform_ns::WindowHandle owner) const override;
    // The message, and the remark on a second line when there is one.
    String_cl GetDescription() const override;
    bool IsSysError() const override { return false; }

protected:
    // What the box says: the message translated, the remark (a file name) as
    // it is on a second line.
    virtual std::u16string BoxText() const;
};

} // namespace Base_ns
