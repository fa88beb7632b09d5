#pragma once
// What a name in a folder is, looked at without following a link (or what a
// path leads to), a rename and the removal of an empty folder by its name:
// the few looks at a name and changes of one that the copy, the archive, the
// kept list and the writers share. A folder of AT_FDCWD takes name as
// a path.
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace Platform_ns {

enum class NameType { File, Folder, Link, Other };

// 0 and what name is, or errno (ENOENT when there is no such name).
[[nodiscard]] int LookAtName(int folder, const std::string& name, NameType& type);
[[nodiscard]] int LookAtPath(const std::string& path, NameType& type);

// What name in folder is, as a listing's d_type says it (DT_DIR, DT_REG,
// DT_LNK, or DT_FIFO for any other kind), looked at without following a
// link; DT_UNKNOWN when it cannot be looked at. For file systems whose
// listings do not tell.
[[nodiscard]] unsigned char ListedTypeAt(int folder, const char* name);

// The same with all the kernel tells of it.
[[nodiscard]] int StatusAtName(int folder, const std::string& name, struct stat& status);
[[nodiscard]] int StatusAtName(int folder, const char* name, struct stat& status);

// Whether something of any kind, a link too (even one that leads nowhere),
// has the name.
bool NameExists(int folder, const std::string& name);
bool PathExists(const std::string& path);

// The status of what path leads to, a link followed; 0 or errno.
[[nodiscard]] int StatusBehindPath(const std::string& path, struct stat& status);
// Its size; 0 when it cannot be looked at.
std::int64_t SizeBehindPath(const std::string& path);
// The path with every link and "." or ".." resolved; empty when some part of
// it cannot be.
std::string ResolvedPath(const std::string& path);

// Gives the name from the name to, replacing what has it; 0 or errno.
[[nodiscard]] int RenamePath(const std::string& from, const std::string& to);

// Removes the file (or empty folder) path names; 0 or errno.
[[nodiscard]] int RemovePath(const std::string& path);
// Removes the folder name in folder when it is empty; 0 or errno. A link in
// its place is no folder and stays.
[[nodiscard]] int RemoveEmptyFolder(int folder, const std::string& name);
// The names the folder open as folder holds, "." and ".." left out, read
// whole before the caller changes any of them (a listing that names go from
// meanwhile may pass over some); 0 or errno, with what was read.
[[nodiscard]] int NamesInFolder(int folder, std::vector<std::string>& names);
// Removes name in folder and, when it is a folder, everything below it first,
// each folder entered without following a link: a link anywhere below goes
// as a link, and what it leads to stays. 0 or the first errno met; what can
// be removed goes even then.
[[nodiscard]] int RemoveTree(int folder, const std::string& name);

} // namespace Platform_ns
