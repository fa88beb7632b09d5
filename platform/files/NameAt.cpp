/*
 * Wraps single system calls on names and paths so that failure comes back as errno, false, 0 or an
 * empty string. The path forms of the looks pass AT_FDCWD to the folder forms, which do not follow
 * a final link; the Behind functions use stat and do. RemoveTree builds on NamesInFolder, calling
 * itself for each name that one collected.
 */
#include "platform/files/NameAt.h"

#include "platform/files/FileDescriptor.h"
#include "platform/files/FolderListing.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform_ns {

int StatusAtName(int folder, const std::string& name, struct stat& status) {
    return StatusAtName(folder, name.c_str(), status);
}

int StatusAtName(int folder, const char* name, struct stat& status) {
    return fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int LookAtName(int folder, const std::string& name, NameType& type) {
    struct stat status {};
    if (int error = StatusAtName(folder, name, status))
        return error;
    type = S_ISREG(status.st_mode)   ? NameType::File
           : S_ISDIR(status.st_mode) ? NameType::Folder
           : S_ISLNK(status.st_mode) ? NameType::Link
                                     : NameType::Other;
    return 0;
}

int LookAtPath(const std::string& path, NameType& type) {
    return LookAtName(AT_FDCWD, path, type);
}

unsigned char ListedTypeAt(int folder, const char* name) {
    struct stat status {};
    if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return DT_UNKNOWN;
    if (S_ISDIR(status.st_mode))
        return DT_DIR;
    if (S_ISREG(status.st_mode))
        return DT_REG;
    return S_ISLNK(status.st_mode) ? DT_LNK : DT_FIFO;
}

bool NameExists(int folder, const std::string& name) {
    NameType type{};
    return LookAtName(folder, name, type) == 0;
}

bool PathExists(const std::string& path) {
    return NameExists(AT_FDCWD, path);
}

int StatusBehindPath(const std::string& path, struct stat& status) {
    return stat(path.c_str(), &status) == 0 ? 0 : errno;
}

std::int64_t SizeBehindPath(const std::string& path) {
    struct stat status {};
    // An empty file and a failed look both give 0; a caller that must tell them apart needs
    // StatusBehindPath.
    return StatusBehindPath(path, status) == 0 ? static_cast<std::int64_t>(status.st_size) : 0;
}

std::string ResolvedPath(const std::string& path) {
    // Given a null buffer, realpath allocates the result with malloc, so it is released with free,
    // not delete.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                         &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

int RenamePath(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int RemovePath(const std::string& path) {
    return std::remove(path.c_str()) == 0 ? 0 : errno;
}

int RemoveEmptyFolder(int folder, const std::string& name) {
    return unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

int NamesInFolder(int folder, std::vector<std::string>& names) {
    // Opening "." gives a readable descriptor with its own position, which the listing owns.
    // RemoveTree depends on this: its O_PATH descriptor cannot be listed itself.
    FolderListing listing(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing.IsOpen())
        return errno;
    int error = 0;
    while (const dirent64* entry = listing.Next(error)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    return error;
}

int RemoveTree(int folder, const std::string& name) {
    if (unlinkat(folder, name.c_str(), 0) == 0)
        return 0;
    const int unlinkError = errno;
    // O_NOFOLLOW: a link is no folder to empty; it was removed above unless
    // that failed for a reason of its own.
    const int opened = openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // ENOTDIR or ELOOP means name is no folder, so the first unlink's error is the real reason: a
    // file in a folder without write permission reports EACCES, not ENOTDIR.
    if (opened < 0)
        return errno == ENOTDIR || errno == ELOOP ? unlinkError : errno;
    FileDescriptor inside(opened);
    std::vector<std::string> names;
    int error = NamesInFolder(inside.Get(), names);
    for (const std::string& child : names) {
        const int childError = RemoveTree(inside.Get(), child);
        // The first error is kept while the remaining children are still tried.
        error = error != 0 ? error : childError;
    }
    // Tried even after a child failed; the ENOTEMPTY that then follows does not hide the earlier
    // error.
    if (unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0 && error == 0)
        error = errno;
    return error;
}

} // namespace Platform_ns
