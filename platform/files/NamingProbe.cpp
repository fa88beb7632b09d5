#include "platform/files/NamingProbe.h"

#include "platform/files/FileDescriptor.h"
#include "platform/files/FileSystem.h"
#include "platform/files/WholeFileWriter.h"
#include "platform/files/WriteRules.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform_ns {

namespace {

// How a disk says it does not do what was asked of a regular file of the
// caller's own: FUSE programs without the call answer ENOSYS, FAT and exFAT
// refuse links with EPERM, and some disks refuse renameat2's flag with EINVAL.
bool Refused(int error) {
    return error == EINVAL || error == ENOSYS || error == EPERM || error == EOPNOTSUPP;
}

bool RefusesUnnamedFiles(int folder) {
    FileDescriptor unnamed(openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (unnamed.IsOpen())
        return false;
    return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
}

// The probe's own file, under a journaled temporary name, gone again when the
// probe ends, whatever name it has by then.
class ProbeFile {
public:
    ProbeFile(int folder, const WriteRules& rules) : folder_(folder), rules_(rules) {
        error_ =
            WholeFileWriter::MakeTemporary(folder, rules, name_, [folder](const std::string& name) {
                FileDescriptor made(openat(folder, name.c_str(),
                                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                           0600));
                return made.IsOpen() ? 0 : errno;
            });
    }
    ~ProbeFile() {
        if (!name_.empty())
            unlinkat(folder_, name_.c_str(), 0);
    }
    ProbeFile(const ProbeFile&) = delete;
    ProbeFile& operator=(const ProbeFile&) = delete;

    bool Made() const { return error_ == 0; }

    // Renames the file to a fresh temporary name without replacing; 0 or errno.
    int RenameNoReplace() {
        std::string renamed;
        const int error = WholeFileWriter::MakeTemporary(
            folder_, rules_, renamed, [this](const std::string& name) {
                return renameat2(folder_, name_.c_str(), folder_, name.c_str(), RENAME_NOREPLACE) ==
                               0
                           ? 0
                           : errno;
            });
        if (error == 0)
            name_ = renamed;
        return error;
    }

    // Links the file under a fresh temporary name, then removes the link; 0 or errno.
    int Link() {
        std::string linked;
        const int error = WholeFileWriter::MakeTemporary(
            folder_, rules_, linked, [this](const std::string& name) {
                return linkat(folder_, name_.c_str(), folder_, name.c_str(), 0) == 0 ? 0 : errno;
            });
        if (error == 0)
            unlinkat(folder_, linked.c_str(), 0);
        return error;
    }

private:
    int folder_;
    const WriteRules& rules_;
    std::string name_;
    int error_ = 0;
};

} // namespace

void NamingProbe::Learn(int folder, WriteRules& rules) {
    // The probe's names come and go: the folder keeps the times it had, so
    // that a run which writes nothing there leaves it as it was.
    struct stat before {};
    const bool timesKnown = fstat(folder, &before) == 0;
    Ask(folder, rules);
    struct stat after {};
    if (timesKnown && fstat(folder, &after) == 0 &&
        (after.st_mtim.tv_sec != before.st_mtim.tv_sec ||
         after.st_mtim.tv_nsec != before.st_mtim.tv_nsec)) {
        const timespec times[2] = {before.st_atim, before.st_mtim};
        utimensat(folder, ".", times, 0);
    }
}

void NamingProbe::Ask(int folder, WriteRules& rules) {
    // A build that leaves the fast paths out (a test of the slow ones) never
    // asks for them, so there is nothing to learn of them.
    const bool fastPaths = FileSystem::FastPathsEnabled();
    ProbeFile file(folder, rules);
    if (!file.Made())
        return;
    if (fastPaths)
        rules.refusesUnnamedFiles = RefusesUnnamedFiles(folder);
    if (fastPaths)
        rules.refusesNoReplaceRename = Refused(file.RenameNoReplace());
    rules.refusesHardLinks = Refused(file.Link());
}

} // namespace Platform_ns
