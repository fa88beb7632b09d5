/*
 * Records the target's identities once, on construction, so that OverlapWith needs only the
 * source's status and a search of the recorded folders.
 */
#include "app/archive/ArchiveTarget.h"

#include "platform/files/NameAt.h"

#include <algorithm>

namespace App_ns {

namespace {

// "a.zip" gives ".", "/a.zip" gives "/" and "/b/a.zip" gives "/b". "/" gives itself, so a loop
// climbing with this must stop there.
std::string FolderOf(const std::string& path) {
    std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

ArchiveTarget::ArchiveTarget(const std::string& target) {
    struct stat status {};
    if (Platform_ns::StatusBehindPath(target, status) == 0) {
        exists_ = true;
        identity_ = {status.st_dev, status.st_ino};
    }
    // The folder is resolved, not the target, which need not exist yet. Without links or ".." left
    // in the path, cutting off its last name leads to the real parent.
    std::string folder = Platform_ns::ResolvedPath(FolderOf(target));
    while (!folder.empty()) {
        if (Platform_ns::StatusBehindPath(folder, status) == 0)
            folders_.emplace_back(status.st_dev, status.st_ino);
        if (folder == "/")
            break;
        folder = FolderOf(folder);
    }
}

ArchiveTarget::Overlap ArchiveTarget::OverlapWith(const std::string& source) const {
    struct stat status {};
    if (Platform_ns::StatusBehindPath(source, status) != 0)
        return Overlap::None;
    Identity identity{status.st_dev, status.st_ino};
    if (exists_ && identity == identity_)
        return Overlap::Same;
    if (S_ISDIR(status.st_mode) &&
        std::find(folders_.begin(), folders_.end(), identity) != folders_.end())
        return Overlap::Inside;
    return Overlap::None;
}

} // namespace App_ns
