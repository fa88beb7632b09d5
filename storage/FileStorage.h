#pragma once
// The program's one settings store, opened under the program's name. It lives
// in $XDG_CONFIG_HOME/<name>/settings.json (default ~/.config/<name>/).
//
// The store object exists for the whole run: GetCustomFromFile and
// GetRecentRecordFromFile never return nullptr, and what they return is never
// deleted by the caller. Before InitFileStorage and after CloseFileStorage it
// works in memory only, so nothing reaches the disk then and nothing fails.
#include "storage/Custom.h"
#include "storage/RecentRecord.h"

#include <string>

namespace Storage_ns {

// Opens the store file of name (closing one opened before). False when name is
// no plain folder name (empty, "." or "..", or holding '/'), in which case the
// store works in memory, or when an existing file could not be read.
bool InitFileStorage(const String_cl& name);
// Writes what is still unwritten, then the store works in memory, empty.
void CloseFileStorage();
Custom_cl* GetCustomFromFile();
RecentRecord_cl* GetRecentRecordFromFile();
// The file the store uses (UTF-8), empty when none is open.
std::string FileStoragePath();

} // namespace Storage_ns
