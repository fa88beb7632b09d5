#pragma once
// The pickers as the commands use them: an empty result means nothing was
// chosen. Each is owned by the active window.
#include "base/String.h"

#include <vector>

namespace App_ns {

using Base_ns::String_cl;

// The chosen folder without a trailing separator (the root keeps its '/').
String_cl ChooseFolder(const String_cl& title, const String_cl& startDirectory);
// The full path of an existing file.
String_cl ChooseFileToOpen(const String_cl& filter, const String_cl& initialDirectory);
// The full paths of the existing files chosen, none when cancelled.
std::vector<String_cl> ChooseFilesToOpen(const String_cl& initialDirectory);
// The full path to save under, with the chosen type's extension (the first's is
// defaultExtension) appended where the user typed none. chosenType, when given,
// receives which type of the filter was chosen, 0 for the first.
String_cl ChooseFileToSave(const String_cl& defaultExtension, const String_cl& filter,
                           const String_cl& initialDirectory, int* chosenType = nullptr);

} // namespace App_ns
