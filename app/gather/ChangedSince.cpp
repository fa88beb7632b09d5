/*
 * Collects the full paths of regular files modified after a given moment, acting as the visitor of
 * its own folder walk. Walk starts it, FolderEntered keeps it out of version control folders, and
 * Found checks each file's time. Results add up in the object and are not reset by a second Walk.
 */
#include "app/gather/ChangedSince.h"

#include "platform/files/NameAt.h"

#include <cstring>
#include <sys/stat.h>

namespace App_ns {

namespace {

bool Later(const timespec& time, const timespec& than) {
    // Nanoseconds count only when the seconds are equal, and an equal time is not later: a file
    // stamped exactly at since_ is left out.
    return time.tv_sec > than.tv_sec || (time.tv_sec == than.tv_sec && time.tv_nsec > than.tv_nsec);
}

const char* LastComponent(const std::string& relative) {
    const std::size_t slash = relative.rfind('/');
    return relative.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

} // namespace

ChangedSince::ChangedSince(std::string root, timespec since, const std::atomic<bool>& stop)
    : root_(std::move(root)), prefix_(root_), since_(since), stop_(stop) {
    if (prefix_.empty() || prefix_.back() != '/')
        prefix_ += '/';
}

int ChangedSince::Walk() {
    // Which file comes first is all one here: each listing is read once.
    return Platform_ns::FolderWalk::Walk(root_, *this, Platform_ns::WalkOrder::AsListed);
}

bool ChangedSince::IsVersionControlFolder(const char* name) {
    for (const char* kept : {".git", ".svn", ".hg"})
        if (std::strcmp(name, kept) == 0)
            return true;
    return false;
}

bool ChangedSince::FolderEntered(const std::string& relative, const Platform_ns::FolderStatus&) {
    // The root's relative path is empty, so it is entered even if named .git.
    return relative.empty() || !IsVersionControlFolder(LastComponent(relative));
}

void ChangedSince::FolderLeft(const std::string&, const Platform_ns::FolderStatus&) {}

void ChangedSince::Found(const Platform_ns::WalkItem& item) {
    if (item.type != Platform_ns::WalkItemType::File)
        return;
    ++examined_;
    struct stat status {};
    // Already counted as examined; a file that cannot be looked at is dropped silently.
    if (Platform_ns::StatusAtName(item.parent, item.name, status) != 0 || !S_ISREG(status.st_mode))
        return;
    if (Later(status.st_mtim, since_))
        files_.push_back(prefix_ + item.relative);
}

void ChangedSince::Unreadable(const std::string& relative, int) {
    if (!relative.empty())
        ++unreadable_;
}

} // namespace App_ns
