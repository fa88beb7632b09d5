#pragma once
// Path texts the commands remember or build on.
#include "base/String.h"

namespace App_ns {

using Base_ns::String_cl;

// A separator in the paths the list holds and the output folder: the backslash
// of lists written on Windows, or the slash.
inline bool IsSeparator(char16_t unit) {
    return unit == u'\\' || unit == u'/';
}

// The folder part of a chosen file. With a backslash as the last separator:
// "C:\scripts\x.bat" gives "C:\scripts" and a separator at position 2 keeps it
// ("C:\x.bat" gives "C:\"). With a slash: "/home/u/x.bat" gives "/home/u", and
// "/x.bat" gives "/". No separator gives the empty text.
String_cl FolderOfPath(const String_cl& path);

// The running executable's folder with its final '/'; computed on first use and
// kept.
String_cl ModuleFolder();
// Replaces the kept folder (tests point it at a folder of their own).
void SetModuleFolder(const String_cl& folder);

} // namespace App_ns
