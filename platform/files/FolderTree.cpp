// The parts of FolderHandle that copy the things a folder tree holds besides
// regular files: links, and the metadata of the folders themselves.
#include "platform/files/FolderHandle.h"

#include "platform/files/WholeFileWriter.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform_ns {

namespace {

// A link replacing name appears whole: it is made beside it under a
// temporary name, journaled as a file's would be, and renamed over.
int ReplaceWithLink(int folder, const WriteRules& rules, const std::string& target,
                    const std::string& name) {
    std::string temporary;
    int error = WholeFileWriter::MakeTemporary(
        folder, rules, temporary, [folder, &target](const std::string& candidate) {
            return symlinkat(target.c_str(), folder, candidate.c_str()) == 0 ? 0 : errno;
        });
    if (error != 0)
        return error;
    if (renameat(folder, temporary.c_str(), folder, name.c_str()) == 0)
        return 0;
    error = errno;
    unlinkat(folder, temporary.c_str(), 0);
    return error;
}

// Why the thing at name may not be replaced by a link, or 0 when it may.
int RefusesLink(int folder, const std::string& name) {
    struct stat status {};
    if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(status.st_mode))
        return EISDIR;
    if (S_ISLNK(status.st_mode))
        return 0;
    if ((status.st_mode & S_IWUSR) == 0)
        return FileSystem::kErrorReadOnlyTarget;
    return 0;
}

// Makes name a link to target, replacing a file or link there.
int MakeLink(int folder, const WriteRules& rules, const std::string& target,
             const std::string& name) {
    if (symlinkat(target.c_str(), folder, name.c_str()) == 0)
        return 0;
    if (errno != EEXIST)
        return errno;
    if (int error = RefusesLink(folder, name))
        return error;
    return ReplaceWithLink(folder, rules, target, name);
}

} // namespace

int FolderHandle::ReadLink(const SourceFile& source, std::string& target) {
    target.assign(PATH_MAX + 1, '\0');
    ssize_t length = readlinkat(source.folder, source.name.c_str(), target.data(), target.size());
    if (length < 0)
        return errno;
    if (static_cast<size_t>(length) >= target.size())
        return ENAMETOOLONG;
    target.resize(static_cast<size_t>(length));
    return 0;
}

void FolderHandle::SetLinkTimes(int folder, const std::string& name, const struct stat& status) {
    // Set on the link itself, never on what it leads to. A disk that keeps no
    // times of links (or no links) refuses; the link is what matters there.
    const timespec times[2] = {status.st_atim, status.st_mtim};
    (void)utimensat(folder, name.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

FileOutcome FolderHandle::CopyLinkInto(const SourceFile& source, const std::string& name,
                                       bool onlyChanged) const {
    struct stat link {};
    if (fstatat(source.folder, source.name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0)
        return {errno, FileSide::Source};
    std::string target;
    if (int error = ReadLink(source, target))
        return {error, FileSide::Source};
    std::string there;
    if (onlyChanged && ReadLink(SourceFile::In(folder_.Get(), name), there) == 0 && there == target)
        return {0, FileSide::Destination, true};
    const WriteRules& rules = rules_ != nullptr ? *rules_ : WholeFileWriter::NoRules();
    if (int error = MakeLink(folder_.Get(), rules, target, name))
        return {error, FileSide::Destination};
    SetLinkTimes(folder_.Get(), name, link);
    return {};
}

int FolderHandle::SetFolderStatus(const std::string& name, const FolderStatus& status) const {
    FolderHandle folder;
    if (int error = EnterChild(name, false, folder))
        return error;
    // The descriptor is O_PATH: the folder is reached through its /proc name,
    // which stays the folder entered, never a link put in its place.
    std::string self = "/proc/self/fd/" + std::to_string(folder.folder_.Get());
    auto tolerable = [](int error) { return error == EPERM || error == EOPNOTSUPP; };
    const timespec times[2] = {status.accessed, status.modified};
    if (utimensat(AT_FDCWD, self.c_str(), times, 0) != 0 && !tolerable(errno))
        return errno;
    if (chmod(self.c_str(), status.mode & 07777) != 0 && !tolerable(errno))
        return errno;
    return 0;
}

} // namespace Platform_ns
