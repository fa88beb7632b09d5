#pragma once
#include "base/Error.h"

namespace Base_ns {

// An internal fault: the full record goes to Error.log and the user sees one
// fixed box.
class SysError_cl : public Error_cl {
public:
    SysError_cl(int line, const String_cl& sourcePath, const String_cl& className, int code,
                const ErrorItem_cl* table, int tableSize, const String_cl& remark)
        : Error_cl(line, sourcePath, className, code, table, tableSize, remark) {}

    // Appends the record to Error.log, then shows "出现严重错误，详细信息请看日志。";
    // when the record went to the fallback log, the box adds that log's path.
    // When no log could be written, the box says so and holds the record.
    void Report(Platform_ns::WindowHandle owner) const override;
    // The multi-line record: time, message, remark, line, class name, file.
    String_cl GetDescription() const override;
    bool IsSysError() const override { return true; }
};

} // namespace Base_ns
