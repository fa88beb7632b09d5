/*
 * Totals a tree by being the visitor of a folder walk: Of makes a counter, passes it to
 * FolderWalk::Walk, and returns what Found has added up.
 */
#include "platform/files/FolderCounter.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace Platform_ns {

bool FolderCounter::FolderEntered(const std::string&, const FolderStatus& status) {
    // A null passOver or an inode of 0 excludes nothing. Otherwise device and inode must both
    // match, because inode numbers repeat across devices.
    return passOver_ == nullptr || passOver_->inode == 0 || status.device != passOver_->device ||
           status.inode != passOver_->inode;
}

void FolderCounter::FolderLeft(const std::string&, const FolderStatus&) {}

void FolderCounter::Found(const WalkItem& item) {
    if (item.type != WalkItemType::Other)
        ++count_.files;
    struct stat status {};
    if (fstatat(item.parent, item.name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    count_.ownBytes += status.st_size;
    // A link of 5 bytes adds 5 to ownBytes only, while a file of 100 bytes adds 100 to both sums.
    if (item.type == WalkItemType::File)
        count_.bytes += status.st_size;
}

void FolderCounter::Unreadable(const std::string&, int) {}

bool FolderCounter::Stopped() const {
    return stop_.load(std::memory_order_relaxed);
}

FolderCount FolderCounter::Of(const std::string& root, const std::atomic<bool>& stop,
                              const FolderStatus* passOver) {
    FolderCounter counter(stop, passOver);
    (void)FolderWalk::Walk(root, counter);
    return counter.Count();
}

std::int64_t FolderCounter::FilesInFolder(const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return -1;
    // Stays false, so this count is not cut short.
    const std::atomic<bool> never{false};
    return Of(path, never).files;
}

} // namespace Platform_ns
