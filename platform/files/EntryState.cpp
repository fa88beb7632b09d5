#include "platform/files/EntryState.h"

#include "platform/files/FolderCounter.h"

#include <cerrno>
#include <sys/stat.h>

namespace Platform_ns {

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
    // Links below are counted as themselves and never followed.
    const std::int64_t bytes = FolderCounter::Of(path, stop).ownBytes;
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
