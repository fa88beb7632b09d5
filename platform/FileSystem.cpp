#include "platform/FileSystem.h"

#include "platform/Text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace Platform_ns {

namespace {

struct Failure {
    int error = 0;
    FileSide side = FileSide::Source;
};

thread_local Failure lastFailure;
thread_local std::atomic<std::int64_t>* copiedBytes = nullptr;
std::atomic<bool> fastPaths{true};

// copy_file_range moves at most this much per call, and the loop asks again:
// small enough that a big file shows movement in the progress window, large
// enough that the extra calls cost nothing measurable.
constexpr size_t kRangeChunk = size_t{8} << 20;
// Buffer of the read/write copy, for file systems without copy_file_range.
constexpr size_t kBufferSize = size_t{256} << 10;

bool Fail(int error, FileSide side) {
    lastFailure = {error, side};
    return false;
}

bool Succeed() {
    lastFailure = {};
    return true;
}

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
    // Takes the result of open(); -1 leaves it closed.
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
        return close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// errno after a failed call, never 0, so that a failure cannot pass for success.
int LastErrno() {
    return errno != 0 ? errno : EIO;
}

// Opens a file to copy from. Only a regular file qualifies: a folder is
// refused as on Windows, and a pipe or device could block or never end.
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

void CountCopied(ssize_t bytes) {
    if (copiedBytes != nullptr)
        copiedBytes->fetch_add(bytes, std::memory_order_relaxed);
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

int CopyByReading(int in, int out) {
    std::unique_ptr<char[]> buffer(new char[kBufferSize]);
    for (;;) {
        ssize_t got = read(in, buffer.get(), kBufferSize);
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return LastErrno();
        }
        if (int error = WriteAll(out, buffer.get(), static_cast<size_t>(got)))
            return error;
        CountCopied(got);
    }
}

// Copies from the current offsets to the end of the source. copy_file_range
// lets the kernel copy (or share blocks) without passing the bytes through us;
// where it is not offered, a plain read/write loop goes on from where it stopped.
int CopyContent(int in, int out) {
    bool copied = false;
    while (fastPaths.load(std::memory_order_relaxed)) {
        ssize_t moved = copy_file_range(in, nullptr, out, nullptr, kRangeChunk, 0);
        if (moved > 0) {
            CountCopied(moved);
            copied = true;
            continue;
        }
        if (moved == 0) {
            if (copied)
                return 0;
            // Nothing at all: either an empty file, or one whose size the
            // kernel does not know in advance (procfs); reading tells which.
            break;
        }
        if (errno == EINTR)
            continue;
        if (RangeUnsupported(errno))
            break;
        return LastErrno();
    }
    return CopyByReading(in, out);
}

// Permission bits and modification time of the source. A file system that
// cannot hold them (FAT, some network shares) refuses with EPERM or EOPNOTSUPP;
// the content is what matters there, as it was on Windows.
int CopyMetadata(int out, const struct stat& source) {
    auto tolerable = [](int error) { return error == EPERM || error == EOPNOTSUPP; };
    if (fchmod(out, source.st_mode & 0777) != 0 && !tolerable(errno))
        return errno;
    const timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
    if (futimens(out, times) != 0 && !tolerable(errno))
        return errno;
    return 0;
}

// Content, metadata and close of one destination; durable also waits until the
// data is on the disk.
int FillDestination(int in, Descriptor& out, const struct stat& source, bool durable) {
    if (int error = CopyContent(in, out.Get()))
        return error;
    if (int error = CopyMetadata(out.Get(), source))
        return error;
    if (durable && fsync(out.Get()) != 0)
        return errno;
    return out.Close();
}

// Copies into a destination that did not exist and was just created
// exclusively; on failure that file is removed again, so no half-written file
// remains.
int CopyIntoNew(int in, Descriptor& out, const struct stat& source, const std::string& path,
                bool durable) {
    int error = FillDestination(in, out, source, durable);
    if (error != 0)
        unlink(path.c_str());
    return error;
}

// The folder part of a native path, with its final '/', or empty for the
// current directory.
std::string FolderPrefix(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Replaces an existing destination: the copy is written beside it under a
// temporary name and renamed over it only when complete, so that a failure
// leaves the old file as it was.
int ReplaceByCopy(int in, const struct stat& source, const std::string& path) {
    struct stat target {};
    if (stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
        return EISDIR;
    std::string temporary = FolderPrefix(path) + ".plovane-XXXXXX";
    Descriptor out(mkostemp(temporary.data(), O_CLOEXEC));
    if (!out.IsOpen())
        return errno;
    int error = FillDestination(in, out, source, false);
    if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0)
        unlink(temporary.c_str());
    return error;
}

int CreateExclusive(const std::string& path, Descriptor& out) {
    out.Reset(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    return out.IsOpen() ? 0 : errno;
}

int RenameNoReplace(const std::string& from, const std::string& to) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 28))
    int result = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
#else
    int result = static_cast<int>(
        syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
#endif
    return result == 0 ? 0 : errno;
}

bool Exists(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

// Renames after making sure the destination is absent. Only for file systems
// that offer neither renameat2's no-replace flag nor hard links; a file
// appearing between the look and the rename would be replaced.
int RenameIfAbsent(const std::string& from, const std::string& to) {
    if (Exists(to))
        return EEXIST;
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Moves within one file system that lacks renameat2's no-replace flag. A
// link cannot replace an existing name, so link-then-unlink never replaces.
int MoveWithoutNoReplace(const std::string& from, const std::string& to) {
    struct stat status {};
    if (lstat(from.c_str(), &status) != 0)
        return errno;
    if (S_ISDIR(status.st_mode))
        return RenameIfAbsent(from, to);
    if (link(from.c_str(), to.c_str()) != 0) {
        int error = errno;
        return error == EPERM || error == EOPNOTSUPP ? RenameIfAbsent(from, to) : error;
    }
    if (unlink(from.c_str()) != 0) {
        int error = errno;
        unlink(to.c_str());
        return error;
    }
    return 0;
}

// Removes the source of a finished cross-file-system move. Should that fail,
// the copy goes again: a move that leaves two files behind has not happened.
int RemoveMovedSource(const std::string& from, const std::string& to) {
    if (unlink(from.c_str()) == 0)
        return 0;
    int error = errno;
    unlink(to.c_str());
    return error;
}

int MoveLinkAcross(const std::string& from, const std::string& to, const struct stat& status) {
    // Some file systems report no size for a link; PATH_MAX then bounds it.
    size_t capacity = std::max(static_cast<size_t>(status.st_size), size_t{PATH_MAX});
    std::string target(capacity + 1, '\0');
    ssize_t length = readlink(from.c_str(), target.data(), target.size());
    if (length < 0)
        return errno;
    if (static_cast<size_t>(length) >= target.size())
        return EAGAIN; // the link changed under us
    target.resize(static_cast<size_t>(length));
    if (symlink(target.c_str(), to.c_str()) != 0)
        return errno;
    return RemoveMovedSource(from, to);
}

// Copies a file to another file system, never over an existing name, and
// removes the source only once the copy is complete and on the disk: from then
// on the copy is the only one left.
int MoveFileAcross(const std::string& from, const std::string& to) {
    Descriptor in;
    struct stat source {};
    if (int error = OpenSource(from, in, source))
        return error;
    Descriptor out;
    if (int error = CreateExclusive(to, out))
        return error;
    if (int error = CopyIntoNew(in.Get(), out, source, to, true))
        return error;
    return RemoveMovedSource(from, to);
}

int MoveAcross(const std::string& from, const std::string& to) {
    struct stat status {};
    if (lstat(from.c_str(), &status) != 0)
        return errno;
    if (S_ISDIR(status.st_mode))
        return EXDEV;
    if (S_ISLNK(status.st_mode))
        return MoveLinkAcross(from, to, status);
    if (!S_ISREG(status.st_mode))
        return EINVAL;
    return MoveFileAcross(from, to);
}

// A failed two-name operation concerns the source when the source is gone.
FileSide SideOf(const std::string& source) {
    return Exists(source) ? FileSide::Destination : FileSide::Source;
}

std::u16string SystemText(int error) {
    char buffer[256];
    return Utf8ToUtf16(strerror_r(error, buffer, sizeof buffer));
}

} // namespace

std::string FileSystem::ToNativePath(const std::u16string& path) {
    std::string native = Utf16ToUtf8(path);
    // No byte of a multi-byte UTF-8 sequence is a backslash.
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

bool FileSystem::CreateDirectory(const std::u16string& path) {
    if (mkdir(ToNativePath(path).c_str(), 0777) != 0)
        return Fail(errno, FileSide::Destination);
    return Succeed();
}

bool FileSystem::CopyFile(const std::u16string& source, const std::u16string& destination) {
    std::string from = ToNativePath(source);
    std::string to = ToNativePath(destination);
    Descriptor in;
    struct stat status {};
    if (int error = OpenSource(from, in, status))
        return Fail(error, FileSide::Source);
    Descriptor out;
    int error = CreateExclusive(to, out);
    if (error == 0)
        error = CopyIntoNew(in.Get(), out, status, to, false);
    else if (error == EEXIST)
        error = ReplaceByCopy(in.Get(), status, to);
    if (error != 0)
        return Fail(error, FileSide::Destination);
    return Succeed();
}

bool FileSystem::MoveFile(const std::u16string& source, const std::u16string& destination) {
    std::string from = ToNativePath(source);
    std::string to = ToNativePath(destination);
    int error = fastPaths.load(std::memory_order_relaxed) ? RenameNoReplace(from, to) : EINVAL;
    if (error == EINVAL || error == ENOSYS)
        error = MoveWithoutNoReplace(from, to);
    if (error == EXDEV)
        error = MoveAcross(from, to);
    if (error != 0)
        return Fail(error, SideOf(from));
    return Succeed();
}

bool FileSystem::SetCurrentDirectory(const std::u16string& path) {
    if (chdir(ToNativePath(path).c_str()) != 0)
        return Fail(errno, FileSide::Source);
    return Succeed();
}

std::u16string FileSystem::GetCurrentDirectory() {
    std::unique_ptr<char, decltype(&free)> path(getcwd(nullptr, 0), &free);
    if (!path) {
        Fail(errno, FileSide::Source);
        return {};
    }
    Succeed();
    return Utf8ToUtf16(path.get());
}

FileAttributes FileSystem::GetAttributes(const std::u16string& path) {
    struct stat status {};
    if (stat(ToNativePath(path).c_str(), &status) != 0) {
        Fail(errno, FileSide::Source);
        return FileAttributes::Missing;
    }
    Succeed();
    return S_ISDIR(status.st_mode) ? FileAttributes::Directory : FileAttributes::File;
}

std::int64_t FileSystem::FileSize(const std::u16string& path) {
    struct stat status {};
    if (stat(ToNativePath(path).c_str(), &status) != 0)
        return -1;
    return S_ISREG(status.st_mode) ? static_cast<std::int64_t>(status.st_size) : -1;
}

bool FileSystem::DeleteFile(const std::u16string& path) {
    // unlink refuses a folder itself (EISDIR).
    if (unlink(ToNativePath(path).c_str()) != 0)
        return Fail(errno, FileSide::Source);
    return Succeed();
}

int FileSystem::LastError() {
    return lastFailure.error;
}

FileSide FileSystem::LastErrorSide() {
    return lastFailure.side;
}

std::u16string FileSystem::DescribeError(int error, FileSide side) {
    switch (error) {
    case EEXIST:
        return u"目标已存在";
    case ENOENT:
        return side == FileSide::Source ? u"源文件不存在" : u"目标文件夹不存在";
    case EACCES:
    case EPERM:
        return u"权限不足";
    case ENOSPC:
        return u"磁盘空间不足";
    case EISDIR:
        return u"是一个目录";
    case EXDEV:
        return u"不能跨文件系统移动目录";
    default:
        return SystemText(error);
    }
}

std::u16string FileSystem::DescribeLastError() {
    return DescribeError(lastFailure.error, lastFailure.side);
}

void FileSystem::EnableFastPaths(bool enabled) {
    fastPaths.store(enabled, std::memory_order_relaxed);
}

void FileSystem::CountCopiedBytes(std::atomic<std::int64_t>* counter) {
    copiedBytes = counter;
}

} // namespace Platform_ns
