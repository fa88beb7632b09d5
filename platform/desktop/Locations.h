#pragma once
// Where the program keeps its files, after the XDG base-directory rules. The
// settings' folder comes from Qt (storage/FileStorage.cpp).
#include <string>

namespace Platform_ns {

// $XDG_STATE_HOME/Plovane, default ~/.local/state/Plovane (no trailing '/').
std::string StateFolder();
// Folder of the running executable with its trailing '/'; empty when unknown.
std::string ExecutableFolder();
// Creates the folder and its missing parents; true when it exists afterwards.
[[nodiscard]] bool MakeFolderPath(const std::string& folder);

} // namespace Platform_ns
