#pragma once
// The keys under which the program keeps its settings.
#include "base/String.h"

namespace App_ns {

// Recent list: the base directories the commands used, newest first.
inline const Base_ns::String_cl kKeyBaseDirectory(u"过滤目录");
// Values: the last output folder of move and copy, the last folder of a saved
// batch file, and the last folder of a loaded path-list file.
inline const Base_ns::String_cl kKeyOutputDirectory(u"输出目录");
inline const Base_ns::String_cl kKeyBatchDirectory(u"批处理文件目录");
inline const Base_ns::String_cl kKeyPathListDirectory(u"信息文件目录");
// Value: the folder of the archive "保存为压缩包…" wrote last.
inline const Base_ns::String_cl kKeyArchiveDirectory(u"压缩包目录");
// Value: the main window's size in pixels when it was last changed, "WIDTHxHEIGHT".
inline const Base_ns::String_cl kKeyWindowSize(u"窗口大小");
// Value: when a 复制 or 移动 last succeeded, per base folder (LastCopyTimes).
inline const Base_ns::String_cl kKeyLastCopyTimes(u"上次复制时间");

} // namespace App_ns
