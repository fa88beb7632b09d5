#include "platform/EntryState.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform_ns {

namespace {

// The bytes of everything below the open folder folder (which this closes),
// links counted as themselves and never followed. Stops early when stop is
// set; what cannot be read counts as nothing.
std::int64_t FolderBytes(int folder, const std::atomic<bool>& stop) {
    DIR* listing = fdopendir(folder);
    if (listing == nullptr) {
        close(folder);
        return 0;
    }
    std::int64_t bytes = 0;
    while (dirent* entry = readdir(listing)) {
        if (stop.load(std::memory_order_relaxed))
            break;
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat status {};
        if (fstatat(dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(status.st_mode)) {
            const int child = openat(dirfd(listing), entry->d_name,
                                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0)
                bytes += FolderBytes(child, stop);
        } else {
            bytes += status.st_size;
        }
    }
    closedir(listing);
    return bytes;
}

} // namespace

void EntryState::Check(const std::string& path, const std::atomic<bool>& stop) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
        const bool gone = errno == ENOENT || errno == ENOTDIR;
        kind_ = gone ? EntryKind::Missing : EntryKind::Unknown;
        bytes_ = gone ? 0 : -1;
        modified_ = 0;
        return;
    }
    modified_ = static_cast<std::int64_t>(status.st_mtim.tv_sec);
    if (S_ISLNK(status.st_mode)) {
        kind_ = EntryKind::Link;
        bytes_ = status.st_size;
        return;
    }
    if (!S_ISDIR(status.st_mode)) {
        kind_ = EntryKind::File;
        bytes_ = status.st_size;
        return;
    }
    kind_ = EntryKind::Folder;
    const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const std::int64_t bytes = folder >= 0 ? FolderBytes(folder, stop) : 0;
    // A sum cut short is not the folder's size.
    if (!stop.load(std::memory_order_relaxed))
        bytes_ = bytes;
}

void EntryState::Forget() {
    kind_ = EntryKind::Unknown;
    bytes_ = -1;
    modified_ = 0;
}

} // namespace Platform_ns
