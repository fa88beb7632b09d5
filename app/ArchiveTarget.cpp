/*
 * Records the target's device, inode and resolved folder once, then tests each listed source
 * against them. Identity is compared first, so a target that is itself a listed folder counts as
 * Same, not Inside.
 */
#include "app/ArchiveTarget.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace App_ns {

namespace {

// The path with every link and "." or ".." resolved, or empty.
std::string Resolved(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                         &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

// "a.zip" gives ".", "/a.zip" gives "/" and "/x/a.zip" gives "/x".
std::string FolderOf(const std::string& path) {
    std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

ArchiveTarget::ArchiveTarget(const std::string& target) {
    struct stat status {};
    if (stat(target.c_str(), &status) == 0) {
        exists_ = true;
        device_ = status.st_dev;
        inode_ = status.st_ino;
    }
    folder_ = Resolved(FolderOf(target));
}

ArchiveTarget::Overlap ArchiveTarget::OverlapWith(const std::string& source) const {
    struct stat status {};
    // A source that cannot be examined, a dangling link for example, overlaps nothing.
    if (stat(source.c_str(), &status) != 0)
        return Overlap::None;
    if (exists_ && status.st_dev == device_ && status.st_ino == inode_)
        return Overlap::Same;
    if (S_ISDIR(status.st_mode) && IsBelow(Resolved(source)))
        return Overlap::Inside;
    return Overlap::None;
}

bool ArchiveTarget::IsBelow(const std::string& folder) const {
    if (folder.empty() || folder_.empty())
        return false;
    if (folder == "/")
        return true;
    // The separator test keeps "/home/ab" from counting as below "/home/a". The root is handled
    // above, as its own slash is already the last unit compared.
    return folder_ == folder ||
           (folder_.size() > folder.size() && folder_.compare(0, folder.size(), folder) == 0 &&
            folder_[folder.size()] == '/');
}

} // namespace App_ns
