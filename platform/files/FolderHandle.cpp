#include "platform/files/FolderHandle.h"

#include "platform/desktop/TerminationRequest.h"
#include "platform/files/FileDescriptor.h"
#include "platform/files/MoveSeam.h"
#include "platform/files/NameAt.h"
#include "platform/files/VerifiedCopy.h"
#include "platform/files/WholeFileWriter.h"
#include "platform/files/WriteRules.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform_ns {

namespace {

// copy_file_range moves at most this much per call, and the loop asks again:
// small enough that a big file shows movement in the progress window, large
// enough that the extra calls cost nothing measurable.
constexpr size_t kRangeChunk = size_t{8} << 20;
// Buffer of the read/write copy, for file systems without copy_file_range.
constexpr size_t kBufferSize = size_t{256} << 10;

// A folder written into, with the rules of the run's writing.
struct Folder {
    int fd;
    const WriteRules& rules;
    // Whether files made here get their creation mode less the umask, no
    // more and no less (a default ACL of the folder may change it): -1 until
    // the first file made here has shown it.
    std::int8_t* createdModeHolds;
};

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

// Adds bytes to the copy's progress, if it counts any.
void Count(std::atomic<std::int64_t>* copiedBytes, std::int64_t bytes) {
    if (copiedBytes != nullptr)
        copiedBytes->fetch_add(bytes, std::memory_order_relaxed);
}

// ------------------------------------------------------------ reading

// Opens a file to copy from; the source is opened before anything looks at
// it. Only a regular file qualifies: a folder is refused as on Windows, and a
// pipe or device could block or never end.
int OpenSource(const SourceFile& source, FileDescriptor& fd, struct stat& status) {
    const int follow = source.followLink ? 0 : O_NOFOLLOW;
    fd.Reset(
        openat(source.folder, source.name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | follow));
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

// Reads and writes until the end of the source, or until limit bytes when
// limit is positive.
int CopyByReading(int in, int out, off_t limit, std::atomic<std::int64_t>* copiedBytes) {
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
        Count(copiedBytes, got);
        if (TerminationRequest::Requested())
            return ECANCELED;
        if (limit > 0 && (limit -= got) <= 0)
            return 0;
    }
}

// Copies length bytes at offset of in to the same offset of out; fewer when
// the source shrank meanwhile, which ends reached tells.
int CopyRange(int in, int out, off_t offset, off_t length, off_t& reached,
              std::atomic<std::int64_t>* copiedBytes) {
    off_t inAt = offset, outAt = offset;
    const off_t end = offset + length;
    while (inAt < end && FastPaths()) {
        size_t wanted = std::min(static_cast<size_t>(end - inAt), kRangeChunk);
        ssize_t moved = copy_file_range(in, &inAt, out, &outAt, wanted, 0);
        if (moved > 0) {
            Count(copiedBytes, moved);
            if (TerminationRequest::Requested())
                return ECANCELED;
            continue;
        }
        if (moved == 0)
            break;
        if (errno == EINTR)
            continue;
        if (RangeUnsupported(errno))
            break;
        return LastErrno();
    }
    std::unique_ptr<char[]> buffer;
    while (inAt < end) {
        if (!buffer)
            buffer.reset(new char[kBufferSize]);
        size_t wanted = std::min(static_cast<size_t>(end - inAt), kBufferSize);
        ssize_t got = pread(in, buffer.get(), wanted, inAt);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return LastErrno();
        }
        for (ssize_t written = 0; written < got;) {
            ssize_t now = pwrite(out, buffer.get() + written, static_cast<size_t>(got - written),
                                 outAt + written);
            if (now < 0 && errno == EINTR)
                continue;
            if (now <= 0)
                return LastErrno();
            written += now;
        }
        inAt += got;
        outAt += got;
        Count(copiedBytes, got);
        if (TerminationRequest::Requested())
            return ECANCELED;
    }
    reached = inAt;
    return 0;
}

// A file with fewer blocks than its size needs may hold holes. (A disk that
// compresses also gives fewer: looking for holes there costs two calls.)
bool MayHoldHoles(const struct stat& source) {
    return source.st_size > 0 && static_cast<off_t>(source.st_blocks) * 512 < source.st_size;
}

// What CopySparse answers when the source's disk cannot tell its holes.
constexpr int kHolesUnknown = -1;

// Copies only the data of a file with holes: the copy is given its size
// first, which reads as zeros throughout (a disk that keeps holes stores
// nothing for them, one that does not, such as FAT, writes the zeros itself);
// then each region of data is written at its own offset, never past the end.
// The holes count as copied, so that the progress reaches the size.
int CopySparse(int in, int out, off_t size, std::atomic<std::int64_t>* copiedBytes) {
    off_t at = 0;
    // Where holes cannot be found, the copy goes as for any file: nothing is
    // written before that is known.
    if (lseek(in, 0, SEEK_DATA) < 0 && (errno == EINVAL || errno == EOPNOTSUPP))
        return kHolesUnknown;
    if (ftruncate(out, size) != 0)
        return LastErrno();
    while (at < size) {
        off_t data = lseek(in, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            break; // nothing but a hole up to the end
        if (data < 0)
            return LastErrno();
        if (data >= size)
            break;
        off_t hole = lseek(in, data, SEEK_HOLE);
        if (hole < 0)
            return LastErrno();
        hole = std::min(hole, size);
        Count(copiedBytes, data - at);
        off_t reached = data;
        if (int error = CopyRange(in, out, data, hole - data, reached, copiedBytes))
            return error;
        at = reached;
        if (reached < hole)
            break; // the source shrank: what it holds now is copied
    }
    // A source that shrank meanwhile ends where it ends now.
    struct stat now {};
    if (fstat(in, &now) != 0)
        return LastErrno();
    const off_t length = std::min(size, now.st_size);
    Count(copiedBytes, std::max<off_t>(length - at, 0));
    return ftruncate(out, length) == 0 ? 0 : LastErrno();
}

// Copies size bytes from the current offsets. copy_file_range lets the kernel
// copy (or share blocks) without passing the bytes through us, and stops at
// the size the source had when it was opened. A size of 0 means an empty file
// or one whose size the kernel does not know in advance (procfs): reading to
// the end tells which. Where copy_file_range is not offered, reading goes on
// from where it stopped. Every chunk written is added to copiedBytes as it
// lands, so that the progress of a big file shows.
int CopyContent(int in, int out, off_t size, std::atomic<std::int64_t>* copiedBytes) {
    off_t copied = 0;
    while (size > 0 && copied < size && FastPaths()) {
        size_t wanted = std::min(static_cast<size_t>(size - copied), kRangeChunk);
        ssize_t moved = copy_file_range(in, nullptr, out, nullptr, wanted, 0);
        if (moved > 0) {
            copied += moved;
            Count(copiedBytes, moved);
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
    return CopyByReading(in, out, size > 0 ? size - copied : 0, copiedBytes);
}

// A file system that cannot hold a piece of metadata (mode bits on FAT and
// exFAT, some network shares) refuses to set it in one of these ways; the
// content is what matters there, as it was on Windows.
bool MetadataUnsupported(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

// The umask of the process, which the program never changes; -1 when it
// cannot be read.
int ProcessUmask() {
    static const int umaskNow = [] {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.starts_with("Umask:"))
                return static_cast<int>(std::strtol(line.c_str() + 6, nullptr, 8));
        return -1;
    }();
    return umaskNow;
}

// The mode a copy is created with: its source's, readable and writable by
// the owner while it is written. A source the umask does not narrow then
// needs no change of mode afterwards.
mode_t CreationMode(const struct stat& source) {
    return (source.st_mode & 0777) | S_IRUSR | S_IWUSR;
}

// Whether the file open as out, made in target with mode created, already has
// the permission bits wanted. The first file made in a folder shows whether
// the folder gives files their creation mode less the umask; the files after
// it need not ask the disk.
bool ModeAlreadyRight(int out, const Folder& target, mode_t created, mode_t wanted) {
    const int umaskNow = ProcessUmask();
    if (umaskNow < 0 || *target.createdModeHolds == 0)
        return false;
    const mode_t expected = created & ~static_cast<mode_t>(umaskNow) & 0777;
    if (*target.createdModeHolds < 0) {
        struct stat made {};
        if (fstat(out, &made) != 0)
            return false;
        *target.createdModeHolds = (made.st_mode & 0777) == expected ? 1 : 0;
    }
    return *target.createdModeHolds == 1 && expected == wanted;
}

// Permission bits and times of the source, as far as the disk holds them (FAT
// keeps times to 2 seconds). Both times are given: exfat-fuse passes over a
// call that leaves the access time as it is.
int CopyMetadata(int out, const struct stat& source, const Folder& target) {
    const WriteRules& rules = target.rules;
    const mode_t wanted = source.st_mode & 0777;
    if (rules.keepsModes && !ModeAlreadyRight(out, target, CreationMode(source), wanted) &&
        fchmod(out, wanted) != 0 && !MetadataUnsupported(errno))
        return errno;
    // A file named through a claim gets its times after the rename (see
    // WholeFileWriter::RestoreTimesAfterRename): setting them here too would be one more round
    // trip to a slow disk for nothing.
    if (rules.NewNamesNeedClaims())
        return 0;
    const timespec times[2] = {source.st_atim, source.st_mtim};
    if (futimens(out, times) != 0 && !MetadataUnsupported(errno))
        return errno;
    return 0;
}

// What one copy into a destination needs beside its source and name.
struct Fill {
    const struct stat& source;
    bool durable; // wait until the data is on the disk
    std::atomic<std::int64_t>* copiedBytes;
    bool verify = false; // read back from the disk and compared (VerifiedCopy)
    std::atomic<std::int64_t>* verifiedBytes = nullptr;
};

// The bytes of one destination: where the source has holes, its data only.
int CopyData(int in, int out, const Fill& fill) {
    const off_t size = fill.source.st_size;
    if (MayHoldHoles(fill.source)) {
        int error = CopySparse(in, out, size, fill.copiedBytes);
        if (error != kHolesUnknown)
            return error;
    }
    return CopyContent(in, out, size, fill.copiedBytes);
}

// Content and metadata of one destination.
// A verified copy is read back before anything else is set on it: a file
// whose bytes did not come back is never named, so its metadata is not needed.
int CopyVerified(int in, int out, const Fill& fill) {
    VerifiedCopy copy(fill.copiedBytes, fill.verifiedBytes);
    if (int error = copy.Copy(in, out, fill.source))
        return error;
    return copy.Check(out);
}

int FillDestination(int in, int out, const Fill& fill, const Folder& target) {
    const struct stat& source = fill.source;
    if (int error = fill.verify ? CopyVerified(in, out, fill) : CopyData(in, out, fill))
        return error;
    if (int error = CopyMetadata(out, source, target))
        return error;
    if (fill.durable && fsync(out) != 0)
        return errno;
    return 0;
}

int SyncFolder(int folder) {
    FileDescriptor readable(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!readable.IsOpen())
        return errno;
    return fsync(readable.Get()) == 0 ? 0 : errno;
}

// ------------------------------------------------------------ writing

// Writes a new file under name, which must not exist: the file is written
// unnamed or under a temporary and named only when complete, never replacing.
// durable flushes the file and the folder entry to the disk before returning.
int WriteNew(const Folder& target, int in, const Fill& fill, const std::string& name) {
    WholeFileWriter file(target.fd, target.rules);
    if (int error = file.Start(CreationMode(fill.source)))
        return error;
    if (int error = FillDestination(in, file.Descriptor(), fill, target))
        return error;
    if (int error = file.NameNew(name, &fill.source))
        return error;
    return fill.durable ? SyncFolder(target.fd) : 0;
}

// Writes a new file under name in a folder of a tree built aside
// (CopyOptions::builtAside): created under its own name, and removed again
// when anything fails. Where a new name costs a claim, the times go on once
// the file is closed, as they would after a rename.
int WriteBuiltAside(const Folder& target, int in, const Fill& fill, const std::string& name) {
    FileDescriptor out(openat(target.fd, name.c_str(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              CreationMode(fill.source)));
    if (!out.IsOpen())
        return errno;
    int error = FillDestination(in, out.Get(), fill, target);
    if (error == 0)
        error = out.Close();
    if (error != 0) {
        out.Reset();
        unlinkat(target.fd, name.c_str(), 0);
        return error;
    }
    if (target.rules.NewNamesNeedClaims())
        WholeFileWriter::RestoreTimesAfterRename(target.fd, name.c_str(), fill.source);
    return 0;
}

// Replaces name: the copy is written under a temporary beside it and renamed
// over it only when complete, so that the old file stays as it was until the
// new one is whole.
int Replace(const Folder& target, int in, const Fill& fill, const std::string& name) {
    WholeFileWriter file(target.fd, target.rules);
    // Renamed over the old file in any case: a name from the start saves the
    // link of an unnamed file.
    if (int error = file.Start(CreationMode(fill.source), false))
        return error;
    if (int error = FillDestination(in, file.Descriptor(), fill, target))
        return error;
    if (int error = file.NameReplacing(name))
        return error;
    // Where the times were set before the rename, the rename keeps them.
    if (target.rules.NewNamesNeedClaims())
        WholeFileWriter::RestoreTimesAfterRename(target.fd, name.c_str(), fill.source);
    return 0;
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

bool SameFile(const struct stat& left, const struct stat& right) {
    return left.st_dev == right.st_dev && left.st_ino == right.st_ino;
}

// The same file, and nothing written to it since it was looked at.
bool Unchanged(const struct stat& now, const struct stat& copied) {
    return SameFile(now, copied) && now.st_size == copied.st_size &&
           now.st_mtim.tv_sec == copied.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == copied.st_mtim.tv_nsec;
}

// Removes the source of a finished cross-file-system move, copied as it was
// when copied (its status then), and only while its name still holds that
// file unchanged: another program may have saved a new file over it, or
// written into it, since. A file put in its place stays, and so does the
// copy, the only one left of the file moved; a file written into stays and
// its copy, torn, goes. Should the removal fail, the copy goes too: a move
// that leaves two files behind has not happened.
FileOutcome RemoveMovedSource(const SourceFile& source, const struct stat& copied, int folder,
                              const std::string& name) {
    MoveSeam::BeforeSourceRemoved();
    struct stat now {};
    const char* sourceName = source.name.c_str();
    if (fstatat(source.folder, sourceName, &now, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
        return {}; // gone meanwhile: the copy is all there is of it
    if (now.st_ino != 0 && !Unchanged(now, copied)) {
        if (SameFile(now, copied))
            unlinkat(folder, name.c_str(), 0);
        return SourceFailure(FileSystem::kErrorSourceChanged);
    }
    if (unlinkat(source.folder, sourceName, 0) == 0)
        return {};
    int error = errno;
    unlinkat(folder, name.c_str(), 0);
    return DestinationFailure(error);
}

FileOutcome MoveLinkAcross(const SourceFile& source, int folder, const std::string& name) {
    struct stat link {};
    if (fstatat(source.folder, source.name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0)
        return SourceFailure(errno);
    std::string target;
    if (int error = FolderHandle::ReadLink(source, target))
        return SourceFailure(error);
    if (symlinkat(target.c_str(), folder, name.c_str()) != 0)
        return DestinationFailure(errno);
    FolderHandle::SetLinkTimes(folder, name, link);
    if (int error = SyncFolder(folder)) {
        unlinkat(folder, name.c_str(), 0);
        return DestinationFailure(error);
    }
    return RemoveMovedSource(source, link, folder, name);
}

// Copies to another file system, never over an existing name, and removes the
// source only once the copy and its folder entry are on the disk: from then
// on the copy is the only one left. A folder across file systems fails, as on
// Windows.
FileOutcome MoveAcross(const SourceFile& source, const Folder& target, const std::string& name,
                       const CopyOptions& options) {
    const int folder = target.fd;
    FileDescriptor in(
        openat(source.folder, source.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!in.IsOpen()) {
        if (errno == ELOOP)
            return MoveLinkAcross(source, folder, name);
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
    if (int error = WriteNew(
            target, in.Get(),
            {status, true, options.copiedBytes, options.verify, options.verifiedBytes}, name))
        return DestinationFailure(error);
    return RemoveMovedSource(source, status, folder, name);
}

// Why name in folder is not a folder that can be entered: a link, or not a
// folder at all.
int NotAFolder(int folder, const std::string& name) {
    struct stat status {};
    if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    return S_ISLNK(status.st_mode) ? FileSystem::kErrorLinkInOutputTree : ENOTDIR;
}

// Whether two modification times are one on a disk that keeps them to
// precision nanoseconds: a disk rounds the time it is given, up or down.
bool SameTime(const timespec& left, const timespec& right, std::int64_t precision) {
    const std::int64_t apart =
        (static_cast<std::int64_t>(left.tv_sec) - right.tv_sec) * 1'000'000'000 +
        (left.tv_nsec - right.tv_nsec);
    return apart < precision && -apart < precision;
}

// Whether name in folder already holds a regular file of the source's size
// and time. Only the names are looked at: a destination that is up to date
// costs two look-ups and no open.
bool UpToDate(const SourceFile& source, int folder, const std::string& name,
              const WriteRules& rules) {
    struct stat from {};
    struct stat to {};
    const int follow = source.followLink ? 0 : AT_SYMLINK_NOFOLLOW;
    if (fstatat(source.folder, source.name.c_str(), &from, follow) != 0 || !S_ISREG(from.st_mode))
        return false;
    if (fstatat(folder, name.c_str(), &to, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(to.st_mode))
        return false;
    return from.st_size == to.st_size && SameTime(from.st_mtim, to.st_mtim, rules.timePrecision);
}

const WriteRules& RulesOr(const WriteRules* rules) {
    return rules != nullptr ? *rules : WholeFileWriter::NoRules();
}

} // namespace

FolderHandle::~FolderHandle() = default;

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : folder_(std::move(other.folder_)), rules_(other.rules_),
      createdModeHolds_(other.createdModeHolds_) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    if (this != &other) {
        folder_ = std::move(other.folder_);
        rules_ = other.rules_;
        createdModeHolds_ = other.createdModeHolds_;
    }
    return *this;
}

int FolderHandle::Open(const std::string& path) {
    FileDescriptor opened(
        open(path.empty() ? "." : path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!opened.IsOpen())
        return errno;
    *this = FolderHandle();
    folder_ = std::move(opened);
    return 0;
}

void FolderHandle::SetWriteRules(const WriteRules* rules) {
    rules_ = rules;
}

bool FolderHandle::MayEnter() const {
    return folder_.IsOpen() && faccessat(folder_.Get(), ".", X_OK, 0) == 0;
}

int FolderHandle::EnterChild(const std::string& name, bool make, FolderHandle& child,
                             bool* made) const {
    if (made != nullptr)
        *made = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // O_DIRECTORY with O_NOFOLLOW refuses a link as well as a file.
        FileDescriptor entered(
            openat(folder_.Get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (entered.IsOpen()) {
            child = FolderHandle();
            child.folder_ = std::move(entered);
            child.SetWriteRules(rules_);
            return 0;
        }
        if (errno == ENOTDIR)
            return NotAFolder(folder_.Get(), name);
        if (errno != ENOENT || !make)
            return errno;
        if (mkdirat(folder_.Get(), name.c_str(), 0777) == 0) {
            if (made != nullptr)
                *made = true;
        } else if (errno != EEXIST) {
            return errno;
        }
    }
    return ENOENT;
}

FileOutcome FolderHandle::CopyInto(const SourceFile& source, const std::string& name,
                                   const CopyOptions& options) const {
    if (options.onlyChanged && !options.likelyFree && !options.builtAside &&
        UpToDate(source, folder_.Get(), name, RulesOr(rules_)))
        return {0, FileSide::Destination, true};
    FileDescriptor in;
    struct stat status {};
    if (int error = OpenSource(source, in, status))
        return SourceFailure(error);
    const Folder target{folder_.Get(), RulesOr(rules_), &createdModeHolds_};
    if (TooLarge(status, target.rules.largestFile))
        return DestinationFailure(FileSystem::kErrorTooLargeForDisk);
    const Fill fill{status, false, options.copiedBytes, options.verify, options.verifiedBytes};
    if (options.builtAside) {
        int error = WriteBuiltAside(target, in.Get(), fill, name);
        if (error != EEXIST)
            return DestinationFailure(error);
        // The name is there after all: it is replaced as any old file.
        if (lseek(in.Get(), 0, SEEK_SET) != 0)
            return SourceFailure(LastErrno());
    }
    int state = options.likelyFree ? 0 : CheckReplaceable(folder_.Get(), name);
    // Where a new name costs a claim, a free one is written as an old one is
    // replaced: one rename over whatever is there by then. A copy replaces an
    // old file anyway, and a run never writes one name twice (its entries, and
    // the files below its folder entries, are told apart before they go).
    if (state == 0 && target.rules.NewNamesNeedClaims())
        state = -1;
    if (state == 0) {
        int error = WriteNew(target, in.Get(), fill, name);
        if (error != EEXIST)
            return DestinationFailure(error);
        // Someone made the name meanwhile: replace it as any old file.
        if (lseek(in.Get(), 0, SEEK_SET) != 0)
            return SourceFailure(LastErrno());
        state = CheckReplaceable(folder_.Get(), name);
    }
    if (state > 0)
        return DestinationFailure(state);
    return DestinationFailure(Replace(target, in.Get(), fill, name));
}

FileOutcome FolderHandle::MoveInto(const SourceFile& source, const std::string& name,
                                   const CopyOptions& options) const {
    const Folder target{folder_.Get(), RulesOr(rules_), &createdModeHolds_};
    int error = WholeFileWriter::RenameWithoutReplacing(source.folder, source.name.c_str(),
                                                        folder_.Get(), target.rules, name.c_str());
    if (error == EXDEV)
        return MoveAcross(source, target, name, options);
    if (error == 0)
        return {};
    // A failed rename concerns the source when the source is gone.
    return {error,
            NameExists(source.folder, source.name) ? FileSide::Destination : FileSide::Source};
}

} // namespace Platform_ns
