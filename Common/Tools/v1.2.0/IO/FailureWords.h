#pragma once
#include "platform/files/FileSystem.h"

#include <string>

namespace IO_ns {

// The words the user reads for a failure the system reported: an errno value
// or one of FileSystem's own codes, for the name on one side of the step. The
// platform reports what happened; the words are made here, above it, where an
// input/output error is shown, and through the translations.
class FailureWords {
public:
    // A short reason in the program's language (目标已存在, 源文件不存在,
    // 权限不足, ...); a value without words of its own is named by its number,
    // never by the C library's English. The side changes the words for a
    // missing file or folder, for a name the disk refuses (EINVAL) and for a
    // file too large (EFBIG).
    static std::u16string Of(int error, Platform_ns::FileSide side = Platform_ns::FileSide::Source);
};

} // namespace IO_ns
