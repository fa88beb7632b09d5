#include "platform/FolderHandle.h"

#include "platform/TemporaryJournal.h"
#include "platform/TerminationRequest.h"
#include "platform/WriteRules.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <random>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace Platform_ns {

namespace {

constexpr char kTemporaryPrefix[] = ".plovane-tmp-";
constexpr size_t kRandomLength = 6;
// copy_file_range moves at most this much per call, and the loop asks again:
// small enough that a big file shows movement in the progress window, large
// enough that the extra calls cost nothing measurable.
constexpr size_t kRangeChunk = size_t{8} << 20;
// Buffer of the read/write copy, for file systems without copy_file_range.
constexpr size_t kBufferSize = size_t{256} << 10;

// Owns one file descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    void Reset(int fd) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = fd;
    }
    // Closes now and returns 0 or errno: some file systems report a failed
    // write only when the file is closed.
    int Close() {
        int fd = fd_;
        fd_ = -1;
        return fd < 0 || close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// A folder written into, with the rules of the run's writing.
struct Folder {
    int fd;
    const WriteRules& rules;
};

// The rules of a handle that was given none: no journal, no limits, nothing
// learned.
const WriteRules& NoRules() {
    static const WriteRules none;
    return none;
}

// Keeps what the run learned of its disk; a handle without rules of a run
// learns nothing.
void Learn(std::atomic<bool>& flag, bool value, const WriteRules& rules) {
    if (&rules != &NoRules())
        flag = value;
}

// errno after a failed call, never 0, so that a failure cannot pass for success.
int LastErrno() {
    return errno != 0 ? errno : EIO;
}

bool FastPaths() {
    return FileSystem::FastPathsEnabled();
}

FileOutcome SourceFailure(int error) {
    return {error, FileSide::Source};
}

FileOutcome DestinationFailure(int error) {
    return {error, FileSide::Destination};
}

// ------------------------------------------------------------ reading

// Opens a file to copy from; the source is opened before anything looks at
// it. Only a regular file qualifies: a folder is refused as on Windows, and a
// pipe or device could block or never end.
int OpenSource(const std::string& path, Descriptor& fd, struct stat& status) {
    fd.Reset(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.IsOpen())
        return errno;
    if (fstat(fd.Get(), &status) != 0)
        return errno;
    if (S_ISDIR(status.st_mode))
        return EISDIR;
    return S_ISREG(status.st_mode) ? 0 : EINVAL;
}

bool RangeUnsupported(int error) {
    return error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP;
}

int WriteAll(int out, const char* bytes, size_t count) {
    while (count > 0) {
        ssize_t written = write(out, bytes, count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return LastErrno();
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return 0;
}

// Reads and writes until the end of the source, or until limit bytes when
// limit is positive.
int CopyByReading(int in, int out, off_t limit) {
    std::unique_ptr<char[]> buffer(new char[kBufferSize]);
    for (;;) {
        size_t wanted = kBufferSize;
        if (limit > 0)
            wanted = std::min(wanted, static_cast<size_t>(limit));
        ssize_t got = read(in, buffer.get(), wanted);
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return LastErrno();
        }
        if (int error = WriteAll(out, buffer.get(), static_cast<size_t>(got)))
            return error;
        FileSystem::AddCopiedBytes(got);
        if (TerminationRequest::Requested())
            return ECANCELED;
        if (limit > 0 && (limit -= got) <= 0)
            return 0;
    }
}

// Copies size bytes from the current offsets. copy_file_range lets the kernel
// copy (or share blocks) without passing the bytes through us, and stops at
// the size the source had when it was opened. A size of 0 means an empty file
// or one whose size the kernel does not know in advance (procfs): reading to
// the end tells which. Where copy_file_range is not offered, reading goes on
// from where it stopped.
int CopyContent(int in, int out, off_t size) {
    off_t copied = 0;
    while (size > 0 && copied < size && FastPaths()) {
        size_t wanted = std::min(static_cast<size_t>(size - copied), kRangeChunk);
        ssize_t moved = copy_file_range(in, nullptr, out, nullptr, wanted, 0);
        if (moved > 0) {
            copied += moved;
            FileSystem::AddCopiedBytes(moved);
            // The program is asked to end: the unfinished copy is dropped.
            if (TerminationRequest::Requested())
                return ECANCELED;
            continue;
        }
        if (moved == 0)
            return 0; // the source shrank: what it holds now is copied
        if (errno == EINTR)
            continue;
        if (RangeUnsupported(errno))
            break;
        return LastErrno();
    }
    if (size > 0 && copied >= size)
        return 0;
    return CopyByReading(in, out, size > 0 ? size - copied : 0);
}

// A file system that cannot hold a piece of metadata (mode bits on FAT and
// exFAT, some network shares) refuses to set it in one of these ways; the
// content is what matters there, as it was on Windows.
bool MetadataUnsupported(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

// Permission bits and times of the source, as far as the disk holds them (FAT
// keeps times to 2 seconds). Both times are given: exfat-fuse passes over a
// call that leaves the access time as it is.
int CopyMetadata(int out, const struct stat& source, const WriteRules& rules) {
    if (rules.keepsModes && fchmod(out, source.st_mode & 0777) != 0 && !MetadataUnsupported(errno))
        return errno;
    // A file named through a claim gets its times after the rename (see
    // RestoreTimesAfterRename): setting them here too would be one more round
    // trip to a slow disk for nothing.
    if (rules.refusesNoReplaceRename && rules.refusesHardLinks)
        return 0;
    const timespec times[2] = {source.st_atim, source.st_mtim};
    if (futimens(out, times) != 0 && !MetadataUnsupported(errno))
        return errno;
    return 0;
}

// Content and metadata of one destination; durable also waits until the data
// is on the disk.
int FillDestination(int in, int out, const struct stat& source, bool durable,
                    const WriteRules& rules) {
    if (int error = CopyContent(in, out, source.st_size))
        return error;
    if (int error = CopyMetadata(out, source, rules))
        return error;
    if (durable && fsync(out) != 0)
        return errno;
    return 0;
}

// ------------------------------------------------------------ naming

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
void Journal(const Folder& folder, const std::string& name, TemporaryJournal::Kind kind) {
    if (folder.rules.journal != nullptr)
        folder.rules.journal->Record(folder.fd, name, kind);
}

// Creates a temporary under a fresh name in folder.
int CreateNamedTemporary(const Folder& folder, std::string& name, Descriptor& out) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = RandomName();
        Journal(folder, name, TemporaryJournal::Kind::Temporary);
        out.Reset(openat(folder.fd, name.c_str(),
                         O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (out.IsOpen())
            return 0;
        int error = errno;
        // Not ours: the clean-up must leave it.
        Journal(folder, name, TemporaryJournal::Kind::Forget);
        if (error != EEXIST)
            return error;
    }
    name.clear();
    return EEXIST;
}

// An unnamed file in folder, or -1 where the file system or the kernel lacks
// O_TMPFILE (or the fast paths are off).
int CreateUnnamed(const Folder& target) {
    if (!FastPaths() || target.rules.refusesUnnamedFiles)
        return -1;
    int fd = openat(target.fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        Learn(target.rules.refusesUnnamedFiles, true, target.rules);
    return fd;
}

// Gives an unnamed file its name; fails with EEXIST rather than replace.
int LinkUnnamed(int fd, int folder, const std::string& name) {
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != ENOENT)
        return errno;
    // No /proc: AT_EMPTY_PATH does the same where the process may use it.
    return linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

int RenameNoReplace(int fromFolder, const char* from, int toFolder, const char* to) {
    if (!FastPaths())
        return EINVAL;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 28))
    int result = renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE);
#else
    int result =
        static_cast<int>(syscall(SYS_renameat2, fromFolder, from, toFolder, to, RENAME_NOREPLACE));
#endif
    return result == 0 ? 0 : errno;
}

// fusefat stamps a renamed file with the time of the rename: the times it had
// go on again. The file is whole and named by now, so a disk that refuses
// changes nothing.
void RestoreTimesAfterRename(int folder, const char* name, const struct stat& before) {
    const timespec times[2] = {before.st_atim, before.st_mtim};
    utimensat(folder, name, times, AT_SYMLINK_NOFOLLOW);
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
int ClaimName(const Folder& folder, const char* name, bool directory) {
    if (directory)
        return mkdirat(folder.fd, name, 0700) == 0 ? 0 : errno;
    Journal(folder, name, TemporaryJournal::Kind::Claim);
    Descriptor claim(
        openat(folder.fd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (claim.IsOpen())
        return 0;
    int error = errno;
    // Not ours: the clean-up must leave it.
    Journal(folder, name, TemporaryJournal::Kind::Forget);
    return error;
}

// Whether the folder open as folder is the folder source or lies below it:
// a folder cannot be moved into itself, and renameat2 says so with the same
// EINVAL with which some file systems refuse its no-replace flag.
bool IsWithin(int folder, const struct stat& source) {
    struct stat level {};
    if (fstat(folder, &level) != 0)
        return false;
    Descriptor walked;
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

// Renames onto a name claimed first, for file systems that offer neither the
// no-replace flag nor hard links. Should the rename fail, the claim goes. The
// renamed file keeps the times it had; a file the caller wrote itself (its
// source's status in timesOf) gets its source's, without a look at it.
int RenameOntoClaim(int fromFolder, const char* from, const Folder& to, const char* name,
                    const struct stat* timesOf) {
    struct stat source {};
    if (timesOf != nullptr)
        source = *timesOf;
    else if (fstatat(fromFolder, from, &source, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    bool directory = S_ISDIR(source.st_mode);
    if (directory && IsWithin(to.fd, source))
        return EINVAL;
    if (int error = ClaimName(to, name, directory))
        return error;
    if (renameat(fromFolder, from, to.fd, name) == 0) {
        RestoreTimesAfterRename(to.fd, name, source);
        return 0;
    }
    int error = errno;
    unlinkat(to.fd, name, directory ? AT_REMOVEDIR : 0);
    return error;
}

// Moves a name within one file system without ever replacing the destination:
// renameat2's no-replace flag, else a link (which never replaces) and an
// unlink, else a claim of the name and a rename onto it.
int MoveName(int fromFolder, const char* from, const Folder& to, const char* name,
             const struct stat* timesOf = nullptr) {
    int toFolder = to.fd;
    const WriteRules& rules = to.rules;
    if (!rules.refusesNoReplaceRename) {
        int error = RenameNoReplace(fromFolder, from, toFolder, name);
        if (!NoReplaceUnsupported(error))
            return error;
        Learn(rules.refusesNoReplaceRename, FastPaths(), rules);
    }
    if (rules.refusesHardLinks)
        return RenameOntoClaim(fromFolder, from, to, name, timesOf);
    if (linkat(fromFolder, from, toFolder, name, 0) != 0) {
        int error = errno;
        // Folders cannot be linked; some file systems link nothing.
        if (!NoReplaceUnsupported(error) && error != EMLINK)
            return error;
        Learn(rules.refusesHardLinks, error == EOPNOTSUPP || error == ENOSYS || error == EPERM,
              rules);
        return RenameOntoClaim(fromFolder, from, to, name, timesOf);
    }
    if (unlinkat(fromFolder, from, 0) != 0) {
        int error = errno;
        unlinkat(toFolder, name, 0);
        return error;
    }
    return 0;
}

int SyncFolder(int folder) {
    Descriptor readable(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!readable.IsOpen())
        return errno;
    return fsync(readable.Get()) == 0 ? 0 : errno;
}

// ------------------------------------------------------------ writing

// Writes the copy into a new temporary in folder and closes it, so that a
// write the disk fails only at the close is seen before the file is named.
// temporary is left empty when nothing was made.
int FillNamedTemporary(const Folder& target, int in, const struct stat& source, bool durable,
                       std::string& temporary) {
    Descriptor out;
    int error = CreateNamedTemporary(target, temporary, out);
    if (error == 0)
        error = FillDestination(in, out.Get(), source, durable, target.rules);
    if (int closing = out.Close(); error == 0)
        error = closing;
    return error;
}

// Writes a new file under name, which must not exist: the content goes into
// an unnamed file that is linked in when complete, or, where that is not
// offered, into a temporary renamed without replacing. durable flushes the
// file and the folder entry to the disk before returning.
int WriteNew(const Folder& target, int in, const struct stat& source, const std::string& name,
             bool durable) {
    const int folder = target.fd;
    Descriptor out(CreateUnnamed(target));
    if (out.IsOpen()) {
        if (int error = FillDestination(in, out.Get(), source, durable, target.rules))
            return error;
        if (int error = LinkUnnamed(out.Get(), folder, name))
            return error;
        if (int error = out.Close()) {
            unlinkat(folder, name.c_str(), 0);
            return error;
        }
        return durable ? SyncFolder(folder) : 0;
    }
    std::string temporary;
    int error = FillNamedTemporary(target, in, source, durable, temporary);
    if (error == 0)
        error = MoveName(folder, temporary.c_str(), target, name.c_str(), &source);
    if (error != 0 && !temporary.empty())
        unlinkat(folder, temporary.c_str(), 0);
    if (error == 0 && durable)
        error = SyncFolder(folder);
    return error;
}

// Replaces name: the copy is written under a temporary beside it and renamed
// over it only when complete, so that the old file stays as it was until the
// new one is whole.
int Replace(const Folder& target, int in, const struct stat& source, const std::string& name) {
    const int folder = target.fd;
    std::string temporary;
    int error = FillNamedTemporary(target, in, source, false, temporary);
    if (error == 0 && renameat(folder, temporary.c_str(), folder, name.c_str()) != 0)
        error = errno;
    if (error == 0)
        RestoreTimesAfterRename(folder, name.c_str(), source);
    if (error != 0 && !temporary.empty())
        unlinkat(folder, temporary.c_str(), 0);
    return error;
}

// A file the copy must not replace: read-only as Windows sees it (no write
// bit for the owner), or one this process may not write.
bool IsReadOnly(int folder, const std::string& name, const struct stat& status) {
    if ((status.st_mode & S_IWUSR) == 0)
        return true;
    return faccessat(folder, name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0 &&
           errno == EACCES;
}

// The final name of an entry as it is now: 0 when absent, else the reason it
// may not be replaced, or -1 when it may.
int CheckReplaceable(int folder, const std::string& name) {
    struct stat target {};
    if (fstatat(folder, name.c_str(), &target, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISLNK(target.st_mode))
        return FileSystem::kErrorLinkInOutputTree;
    if (S_ISDIR(target.st_mode))
        return EISDIR;
    if (IsReadOnly(folder, name, target))
        return FileSystem::kErrorReadOnlyTarget;
    return -1;
}

// ------------------------------------------------------------ moving across

// Known before the first byte: a file the destination's disk cannot hold.
bool TooLarge(const struct stat& source, std::int64_t largestFile) {
    return largestFile >= 0 && static_cast<std::int64_t>(source.st_size) > largestFile;
}

// Removes the source of a finished cross-file-system move. Should that fail,
// the copy goes again: a move that leaves two files behind has not happened.
int RemoveMovedSource(const std::string& source, int folder, const std::string& name) {
    if (unlink(source.c_str()) == 0)
        return 0;
    int error = errno;
    unlinkat(folder, name.c_str(), 0);
    return error;
}

int MoveLinkAcross(const std::string& source, int folder, const std::string& name) {
    std::string target(PATH_MAX + 1, '\0');
    ssize_t length = readlink(source.c_str(), target.data(), target.size());
    if (length < 0)
        return errno;
    if (static_cast<size_t>(length) >= target.size())
        return ENAMETOOLONG;
    target.resize(static_cast<size_t>(length));
    if (symlinkat(target.c_str(), folder, name.c_str()) != 0)
        return errno;
    if (int error = SyncFolder(folder)) {
        unlinkat(folder, name.c_str(), 0);
        return error;
    }
    return RemoveMovedSource(source, folder, name);
}

// Copies to another file system, never over an existing name, and removes the
// source only once the copy and its folder entry are on the disk: from then
// on the copy is the only one left. A folder across file systems fails, as on
// Windows.
FileOutcome MoveAcross(const std::string& source, const Folder& target, const std::string& name) {
    const int folder = target.fd;
    Descriptor in(open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!in.IsOpen()) {
        if (errno == ELOOP)
            return DestinationFailure(MoveLinkAcross(source, folder, name));
        return SourceFailure(errno);
    }
    struct stat status {};
    if (fstat(in.Get(), &status) != 0)
        return SourceFailure(errno);
    if (S_ISDIR(status.st_mode))
        return SourceFailure(EXDEV);
    if (!S_ISREG(status.st_mode))
        return SourceFailure(EINVAL);
    if (TooLarge(status, target.rules.largestFile))
        return DestinationFailure(FileSystem::kErrorTooLargeForDisk);
    if (int error = WriteNew(target, in.Get(), status, name, true))
        return DestinationFailure(error);
    return DestinationFailure(RemoveMovedSource(source, folder, name));
}

// Why name in folder is not a folder that can be entered: a link, or not a
// folder at all.
int NotAFolder(int folder, const std::string& name) {
    struct stat status {};
    if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    return S_ISLNK(status.st_mode) ? FileSystem::kErrorLinkInOutputTree : ENOTDIR;
}

bool Exists(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

} // namespace

FolderHandle::~FolderHandle() {
    if (fd_ >= 0)
        close(fd_);
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept : fd_(other.fd_), rules_(other.rules_) {
    other.fd_ = -1;
}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = other.fd_;
        rules_ = other.rules_;
        other.fd_ = -1;
    }
    return *this;
}

int FolderHandle::Open(const std::string& path) {
    int fd = open(path.empty() ? "." : path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    *this = FolderHandle();
    fd_ = fd;
    return 0;
}

void FolderHandle::SetWriteRules(const WriteRules* rules) {
    rules_ = rules;
}

bool FolderHandle::MayEnter() const {
    return fd_ >= 0 && faccessat(fd_, ".", X_OK, 0) == 0;
}

int FolderHandle::EnterChild(const std::string& name, bool make, FolderHandle& child,
                             bool* made) const {
    if (made != nullptr)
        *made = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // O_DIRECTORY with O_NOFOLLOW refuses a link as well as a file.
        int fd = openat(fd_, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            child = FolderHandle();
            child.fd_ = fd;
            child.SetWriteRules(rules_);
            return 0;
        }
        if (errno == ENOTDIR)
            return NotAFolder(fd_, name);
        if (errno != ENOENT || !make)
            return errno;
        if (mkdirat(fd_, name.c_str(), 0777) == 0) {
            if (made != nullptr)
                *made = true;
        } else if (errno != EEXIST) {
            return errno;
        }
    }
    return ENOENT;
}

FileOutcome FolderHandle::CopyInto(const std::string& source, const std::string& name,
                                   bool likelyFree) const {
    Descriptor in;
    struct stat status {};
    if (int error = OpenSource(source, in, status))
        return SourceFailure(error);
    const Folder target{fd_, rules_ != nullptr ? *rules_ : NoRules()};
    if (TooLarge(status, target.rules.largestFile))
        return DestinationFailure(FileSystem::kErrorTooLargeForDisk);
    int state = likelyFree ? 0 : CheckReplaceable(fd_, name);
    if (state == 0) {
        int error = WriteNew(target, in.Get(), status, name, false);
        if (error != EEXIST)
            return DestinationFailure(error);
        // Someone made the name meanwhile: replace it as any old file.
        if (lseek(in.Get(), 0, SEEK_SET) != 0)
            return SourceFailure(LastErrno());
        state = CheckReplaceable(fd_, name);
    }
    if (state > 0)
        return DestinationFailure(state);
    return DestinationFailure(Replace(target, in.Get(), status, name));
}

FileOutcome FolderHandle::MoveInto(const std::string& source, const std::string& name) const {
    const Folder target{fd_, rules_ != nullptr ? *rules_ : NoRules()};
    int error = MoveName(AT_FDCWD, source.c_str(), target, name.c_str());
    if (error == EXDEV)
        return MoveAcross(source, target, name);
    if (error == 0)
        return {};
    // A failed rename concerns the source when the source is gone.
    return {error, Exists(source) ? FileSide::Destination : FileSide::Source};
}

bool FolderHandle::IsTemporaryName(std::string_view name) {
    std::string_view prefix(kTemporaryPrefix);
    return name.size() == prefix.size() + kRandomLength && name.substr(0, prefix.size()) == prefix;
}

} // namespace Platform_ns
