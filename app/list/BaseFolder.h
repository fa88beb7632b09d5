#pragma once
// The base folder as a command uses it. What the box holds may be relative
// ("proj", "./proj"): it is made absolute once, when the command starts,
// against the working folder of that moment, and every step of the command
// gets that one text. The program never changes its working folder, so a
// relative base folder means the same in every command of a run.
#include "base/String.h"

#include <string>

namespace App_ns {

using Base_ns::String_cl;

// typed as it is when it is empty or begins with '/'. Otherwise workingFolder
// joined to typed with one '/', leaving out typed's "." names; typed as it is
// when workingFolder is empty (it could not be read).
String_cl AbsoluteBaseFolder(const String_cl& typed, const std::u16string& workingFolder);

} // namespace App_ns
