#pragma once
#include "base/UserError.h"

namespace IO_ns {

// An input/output failure the user is told about (a file that cannot be opened,
// created or written). Reports exactly as a user error does; it exists so that
// these failures have a type of their own.
class IOError_cl : public Base_ns::UserError_cl {
public:
    IOError_cl(int line, const Base_ns::String_cl& sourcePath, const Base_ns::String_cl& className,
               int code, const Base_ns::ErrorItem_cl* table, int tableSize,
               const Base_ns::String_cl& remark)
        : UserError_cl(line, sourcePath, className, code, table, tableSize, remark) {}
};

} // namespace IO_ns
