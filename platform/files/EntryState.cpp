#include "platform/files/EntryState.h"

#include "platform/files/FolderCounter.h"

#include <cerrno>
#include <sys/stat.h>

namespace Platform_ns {

namespace {

bool LeadsToFolder(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

FolderAnswer EntryState::IsFolder() const {
    // Acquire: the kind found by the look that set Looked is seen with it.
    if (look_.load(std::memory_order_acquire) != Look::Looked)
        return FolderAnswer::NotKnown;
    switch (Kind()) {
    case EntryKind::Folder:
        return FolderAnswer::Folder;
    case EntryKind::Link:
        return leadsToFolder_.load(std::memory_order_relaxed) ? FolderAnswer::Folder
                                                              : FolderAnswer::NotFolder;
    case EntryKind::File:
    case EntryKind::Missing:
        return FolderAnswer::NotFolder;
    case EntryKind::Unknown:
        break;
    }
    return FolderAnswer::NotKnown;
}

void EntryState::LookAgain() {
    look_.store(Look::NotLooked, std::memory_order_relaxed);
}

void EntryState::Check(const std::string& path, const std::atomic<bool>& stop) {
    look_.store(Look::Looking, std::memory_order_relaxed);
    // The kind is known once it is written; a LookAgain that came meanwhile
    // keeps the answer not known until the next look.
    auto looked = [this] {
        Look looking = Look::Looking;
        look_.compare_exchange_strong(looking, Look::Looked, std::memory_order_release,
                                      std::memory_order_relaxed);
    };
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
        const bool gone = errno == ENOENT || errno == ENOTDIR;
        kind_ = gone ? EntryKind::Missing : EntryKind::Unknown;
        bytes_ = gone ? 0 : -1;
        modified_ = 0;
        looked();
        return;
    }
    modified_ = static_cast<std::int64_t>(status.st_mtim.tv_sec);
    if (S_ISLNK(status.st_mode)) {
        leadsToFolder_ = LeadsToFolder(path);
        kind_ = EntryKind::Link;
        bytes_ = status.st_size;
        looked();
        return;
    }
    if (!S_ISDIR(status.st_mode)) {
        kind_ = EntryKind::File;
        bytes_ = status.st_size;
        looked();
        return;
    }
    kind_ = EntryKind::Folder;
    // Known before its size: a command that needs the kind does not wait for
    // the sum of a large tree.
    looked();
    // Links below are counted as themselves and never followed.
    const std::int64_t bytes = FolderCounter::Of(path, stop).ownBytes;
    // A sum cut short is not the folder's size.
    if (!stop.load(std::memory_order_relaxed))
        bytes_ = bytes;
}

void EntryState::Forget() {
    look_.store(Look::NotLooked, std::memory_order_relaxed);
    kind_ = EntryKind::Unknown;
    bytes_ = -1;
    modified_ = 0;
}

} // namespace Platform_ns
