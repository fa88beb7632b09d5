#include "platform/files/WholeFileWriter.h"

#include "platform/files/FileSystem.h"
#include "platform/files/TemporaryJournal.h"
#include "platform/files/WriteRules.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace Platform_ns {

namespace {

constexpr char kTemporaryPrefix[] = ".plovane-tmp-";
constexpr size_t kRandomLength = 6;
// Fresh names tried before a temporary is given up: a clash is already rare.
constexpr int kNameAttempts = 100;

bool FastPaths() {
    return FileSystem::FastPathsEnabled();
}

std::string RandomName() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string name = kTemporaryPrefix;
    for (size_t at = 0; at < kRandomLength; ++at)
        name += kLetters[pick(generator)];
    return name;
}

// Notes a name in folder in the run's journal, so that the next run can
// remove what it names should this one be killed before it is renamed or gone.
// Returns 0 or the errno of the journal's write: what needed the record must
// then not go ahead.
int Journal(int folder, const WriteRules& rules, const std::string& name,
            TemporaryJournal::Kind kind) {
    return rules.journal != nullptr ? rules.journal->Record(folder, name, kind) : 0;
}

// Gives an unnamed file a name; fails with EEXIST rather than replace.
// AT_EMPTY_PATH names the file straight from its descriptor; kernels before
// 6.10 allow that only to privileged processes, and answer others ENOENT.
// linkat through /proc needs no privilege, but looks the path up in /proc
// first, which costs more than the link itself. So AT_EMPTY_PATH is tried
// until /proc is found to do what it was refused, then /proc alone.
int LinkUnnamed(int fd, int folder, const std::string& name) {
    static std::atomic<bool> emptyPathRefused{false};
    if (!emptyPathRefused.load(std::memory_order_relaxed)) {
        if (linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0)
            return 0;
        if (errno != ENOENT && errno != EPERM)
            return errno;
    }
    std::string self = "/proc/self/fd/";
    self += std::to_string(fd);
    if (linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return errno;
    emptyPathRefused.store(true, std::memory_order_relaxed);
    return 0;
}

int RenameNoReplace(int fromFolder, const char* from, int toFolder, const char* to) {
    if (!FastPaths())
        return EINVAL;
    return renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
}

// How file systems without renameat2's no-replace flag (FUSE ones among
// them) or without hard links (FAT, exFAT) answer the call.
bool NoReplaceUnsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EPERM || error == EOPNOTSUPP;
}

// The claim of a final name that a plain rename then takes over: the name is
// created exclusively (a folder for a folder, else an empty file), which the
// file system grants to one caller only, whichever program asks; only the
// caller that made it renames over it. A name that differs only in case is
// refused here too where the disk ignores case.
int ClaimName(int folder, const WriteRules& rules, const char* name, bool directory) {
    if (directory) {
        if (int error = Journal(folder, rules, name, TemporaryJournal::Kind::FolderClaim))
            return error;
        if (mkdirat(folder, name, 0700) == 0)
            return 0;
        int error = errno;
        // Not ours: the clean-up must leave it.
        int unrecorded = Journal(folder, rules, name, TemporaryJournal::Kind::Forget);
        return unrecorded != 0 ? unrecorded : error;
    }
    if (int error = Journal(folder, rules, name, TemporaryJournal::Kind::Claim))
        return error;
    FileDescriptor claim(
        openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!claim.IsOpen()) {
        int error = errno;
        // Not ours: the clean-up must leave it.
        int unrecorded = Journal(folder, rules, name, TemporaryJournal::Kind::Forget);
        return unrecorded != 0 ? unrecorded : error;
    }
    // The claim as the disk shows it, so that the clean-up after a kill tells
    // it from the finished file renamed over it.
    struct stat made {};
    int error = fstat(claim.Get(), &made) == 0 ? 0 : errno;
    if (error == 0 && rules.journal != nullptr)
        error = rules.journal->RecordClaimed(folder, name, made);
    if (error != 0)
        unlinkat(folder, name, 0);
    return error;
}

// Notes that the claim of name is spent: the finished file holds it, and no
// clean-up may take it for the empty claim. The finished file stays even
// when this fails; the run then stops short of what follows (a move's
// removal of its source).
int SpendClaim(int folder, const WriteRules& rules, const char* name) {
    return Journal(folder, rules, name, TemporaryJournal::Kind::Forget);
}

// Whether the folder open as folder is the folder source or lies below it:
// a folder cannot be moved into itself, and renameat2 says so with the same
// EINVAL with which some file systems refuse its no-replace flag.
bool IsWithin(int folder, const struct stat& source) {
    struct stat level {};
    if (fstat(folder, &level) != 0)
        return false;
    FileDescriptor walked;
    for (int depth = 0; depth < 256; ++depth) {
        if (level.st_dev == source.st_dev && level.st_ino == source.st_ino)
            return true;
        int parent =
            openat(walked.IsOpen() ? walked.Get() : folder, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (parent < 0)
            return false;
        struct stat above {};
        bool atRoot = fstat(parent, &above) != 0 ||
                      (above.st_dev == level.st_dev && above.st_ino == level.st_ino);
        walked.Reset(parent);
        if (atRoot)
            return false;
        level = above;
    }
    return false;
}

// The status of what is renamed: that of its source when the caller wrote
// the file itself (timesOf), without a look at it.
int StatusOf(int fromFolder, const char* from, const struct stat* timesOf, struct stat& status) {
    if (timesOf != nullptr) {
        status = *timesOf;
        return 0;
    }
    return fstatat(fromFolder, from, &status, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

// Renames onto a name claimed first, for file systems that offer neither the
// no-replace flag nor hard links. Should the rename fail, the claim goes. The
// renamed file keeps the times in source, its status.
int RenameOntoClaim(int fromFolder, const char* from, int folder, const WriteRules& rules,
                    const char* name, const struct stat& source) {
    bool directory = S_ISDIR(source.st_mode);
    if (directory && IsWithin(folder, source))
        return EINVAL;
    if (int error = ClaimName(folder, rules, name, directory))
        return error;
    if (renameat(fromFolder, from, folder, name) == 0) {
        int unrecorded = SpendClaim(folder, rules, name);
        WholeFileWriter::RestoreTimesAfterRename(folder, name, source);
        return unrecorded;
    }
    int error = errno;
    unlinkat(folder, name, directory ? AT_REMOVEDIR : 0);
    // An empty folder of that name made later by someone else must stay.
    if (directory)
        (void)SpendClaim(folder, rules, name);
    return error;
}

// Once the new name links to it, the old one goes; should it stay, so that
// the file is not under both, the new one goes again.
int UnlinkOldName(int fromFolder, const char* from, int folder, const char* name) {
    if (unlinkat(fromFolder, from, 0) == 0)
        return 0;
    int error = errno;
    unlinkat(folder, name, 0);
    return error;
}

} // namespace

WholeFileWriter::WholeFileWriter(int folder, const WriteRules& rules)
    : folder_(folder), rules_(rules) {}

WholeFileWriter::~WholeFileWriter() {
    Abandon();
}

int WholeFileWriter::Start(mode_t mode, bool unnamedAllowed) {
    Abandon();
    if (unnamedAllowed && StartUnnamed(mode) == 0)
        return 0;
    return StartNamed(mode);
}

// O_TMPFILE: a kill before the file is named leaves nothing behind at all.
int WholeFileWriter::StartUnnamed(mode_t mode) {
    if (!FastPaths() || rules_.refusesUnnamedFiles)
        return EOPNOTSUPP;
    // Readable too: a verified copy reads its file back before naming it.
    file_.Reset(openat(folder_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
    if (file_.IsOpen())
        return 0;
    return errno;
}

int WholeFileWriter::StartNamed(mode_t mode) {
    int fd = -1;
    int error =
        MakeTemporary(folder_, rules_, temporary_, [this, mode, &fd](const std::string& name) {
            fd = openat(folder_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        mode);
            return fd >= 0 ? 0 : errno;
        });
    file_.Reset(fd);
    return error;
}

int WholeFileWriter::NameNew(const std::string& name, const struct stat* timesOf) {
    if (!file_.IsOpen())
        return EBADF;
    if (temporary_.empty()) {
        if (int error = LinkUnnamed(file_.Get(), folder_, name)) {
            Abandon();
            return error;
        }
        // The name is there: a write the disk fails only at the close takes
        // it away again.
        if (int error = file_.Close()) {
            unlinkat(folder_, name.c_str(), 0);
            return error;
        }
        return 0;
    }
    int error = file_.Close();
    if (error == 0)
        error = RenameWithoutReplacing(folder_, temporary_.c_str(), folder_, rules_, name.c_str(),
                                       timesOf);
    if (error != 0) {
        Abandon();
        return error;
    }
    temporary_.clear();
    return 0;
}

int WholeFileWriter::NameReplacing(const std::string& name) {
    if (!file_.IsOpen())
        return EBADF;
    int error = CloseUnderTemporary();
    if (error == 0 && renameat(folder_, temporary_.c_str(), folder_, name.c_str()) != 0)
        error = errno;
    if (error != 0) {
        Abandon();
        return error;
    }
    temporary_.clear();
    return 0;
}

// Only a name can be renamed over another: an unnamed file is linked in under
// a temporary first. The close comes before the rename, so that a write the
// disk fails only at the close is seen before the file is named.
int WholeFileWriter::CloseUnderTemporary() {
    if (temporary_.empty()) {
        const int fd = file_.Get();
        int error = MakeTemporary(folder_, rules_, temporary_, [this, fd](const std::string& name) {
            return LinkUnnamed(fd, folder_, name);
        });
        if (error != 0)
            return error;
    }
    return file_.Close();
}

void WholeFileWriter::Abandon() {
    if (!temporary_.empty())
        unlinkat(folder_, temporary_.c_str(), 0);
    temporary_.clear();
    file_.Reset();
}

int WholeFileWriter::MakeTemporary(int folder, const WriteRules& rules, std::string& temporary,
                                   const std::function<int(const std::string&)>& make,
                                   bool folderMade) {
    const TemporaryJournal::Kind kind =
        folderMade ? TemporaryJournal::Kind::TemporaryFolder : TemporaryJournal::Kind::Temporary;
    int error = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
        temporary = RandomName();
        error = Journal(folder, rules, temporary, kind);
        if (error != 0)
            break;
        error = make(temporary);
        if (error == 0)
            return 0;
        // Not ours: the clean-up must leave it.
        if (int unrecorded = Journal(folder, rules, temporary, TemporaryJournal::Kind::Forget))
            error = unrecorded;
    }
    temporary.clear();
    return error;
}

int WholeFileWriter::RenameWithoutReplacing(int fromFolder, const char* from, int folder,
                                            const WriteRules& rules, const char* name,
                                            const struct stat* timesOf) {
    // What is renamed is looked at only once an answer needs it: a disk with
    // renameat2's no-replace flag or hard links takes one round trip a file.
    struct stat source {};
    bool looked = false;
    if (!rules.refusesNoReplaceRename) {
        int error = RenameNoReplace(fromFolder, from, folder, name);
        if (!NoReplaceUnsupported(error))
            return error;
        if (int failure = StatusOf(fromFolder, from, timesOf, source))
            return failure;
        looked = true;
        // A folder cannot go into itself, and renameat2 says so with the
        // EINVAL with which some disks refuse its no-replace flag: that
        // answer is about the request, and the entry's failure.
        if (S_ISDIR(source.st_mode) && IsWithin(folder, source))
            return EINVAL;
    }
    // A folder is never linked.
    if (!rules.refusesHardLinks && !(looked && S_ISDIR(source.st_mode))) {
        // A link never replaces.
        if (linkat(fromFolder, from, folder, name, 0) == 0)
            return UnlinkOldName(fromFolder, from, folder, name);
        int error = errno;
        // Some file systems link nothing.
        if (!NoReplaceUnsupported(error) && error != EMLINK)
            return error;
    }
    if (!looked) {
        if (int failure = StatusOf(fromFolder, from, timesOf, source))
            return failure;
    }
    return RenameOntoClaim(fromFolder, from, folder, rules, name, source);
}

void WholeFileWriter::RestoreTimesAfterRename(int folder, const char* name,
                                              const struct stat& before) {
    const timespec times[2] = {before.st_atim, before.st_mtim};
    utimensat(folder, name, times, AT_SYMLINK_NOFOLLOW);
}

const WriteRules& WholeFileWriter::NoRules() {
    static const WriteRules none;
    return none;
}

} // namespace Platform_ns
