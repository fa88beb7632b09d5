#pragma once
#include "base/UserError.h"
#include "platform/files/FileSystem.h"

#include <string>

namespace IO_ns {

// An input/output failure the user is told about (a file that cannot be opened,
// created or written). It exists so that these failures have a type of their
// own. One made with an error number tells why the step failed on which name;
// one made without reports exactly as a user error does.
class IOError_cl : public Base_ns::UserError_cl {
public:
    IOError_cl(int line, const Base_ns::String_cl& sourcePath, const Base_ns::String_cl& className,
               int code, const Base_ns::ErrorItem_cl* table, int tableSize,
               const Base_ns::String_cl& remark)
        : UserError_cl(line, sourcePath, className, code, table, tableSize, remark) {}

    // A step that failed on fileName with error (an errno value or one of
    // FileSystem's own codes). The table's message is a pattern: %1 takes the
    // name, %2 the reason in words, which side picks where the words depend
    // on it (FailureWords). The name is the remark.
    IOError_cl(int line, const Base_ns::String_cl& sourcePath, const Base_ns::String_cl& className,
               int code, const Base_ns::ErrorItem_cl* table, int tableSize,
               const Base_ns::String_cl& fileName, int error, Platform_ns::FileSide side)
        : UserError_cl(line, sourcePath, className, code, table, tableSize, fileName),
          error_(error), side_(side) {}

    // The error number of the failed step; 0 for an error made without one.
    int GetErrorNumber() const { return error_; }
    // With an error number: the pattern filled in with the name and the reason.
    Base_ns::String_cl GetDescription() const override;

protected:
    std::u16string BoxText() const override;

private:
    // The pattern (translated or not) filled in with the name and the reason.
    std::u16string FilledIn(std::u16string_view pattern) const;

    int error_ = 0;
    Platform_ns::FileSide side_ = Platform_ns::FileSide::Source;
};

} // namespace IO_ns
