#pragma once
// When a 复制 or 移动 from a base folder last succeeded, kept per base folder
// under one settings value, so that "添加有改动的文件…" can offer "changed since
// the last copy" as its time. The value is one line per folder, newest first:
// "SECONDS.NANOSECONDS<TAB>FOLDER".
#include "base/String.h"

#include <ctime>
#include <optional>

namespace App_ns {

using Base_ns::String_cl;

class LastCopyTimes {
public:
    // The time recorded for folder in the settings store, if any.
    static std::optional<timespec> Of(const String_cl& folder);
    // Records at for folder in the settings store.
    static void Record(const String_cl& folder, timespec at);

    // The stored value with folder's time set to at (moved to the top), at
    // most kFolders lines long.
    static String_cl With(const String_cl& stored, const String_cl& folder, timespec at);
    static std::optional<timespec> Find(const String_cl& stored, const String_cl& folder);
    static constexpr int kFolders = 100;
};

} // namespace App_ns
