/*
 * Wraps the system calls on descriptors so that failures come back as errno values and a held
 * descriptor is closed when it is replaced or its owner goes. OpenToRead and Duplicate both get
 * the new descriptor first and then hand it to Reset.
 */
#include "platform/files/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Platform_ns {

FileDescriptor::~FileDescriptor() {
    Reset();
}

void FileDescriptor::Reset(int fd) {
    if (fd_ >= 0)
        close(fd_);
    fd_ = fd;
}

int FileDescriptor::OpenToRead(int folder, const char* name, bool followLink) {
    const int fd = openat(folder, name, O_RDONLY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    // Saved before Reset, whose close of the old descriptor could overwrite errno.
    const int error = fd >= 0 ? 0 : errno;
    Reset(fd);
    return error;
}

int FileDescriptor::Duplicate(int fd) {
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    const int error = copy >= 0 ? 0 : errno;
    Reset(copy);
    return error;
}

int FileDescriptor::StatusOf(int fd, struct stat& status) {
    return fstat(fd, &status) == 0 ? 0 : errno;
}

int FileDescriptor::Close() {
    int fd = fd_;
    // Cleared before the close, so the destructor does not close the same number again, even when
    // this close reports an error.
    fd_ = -1;
    return fd < 0 || close(fd) == 0 ? 0 : errno;
}

long ReadUpTo(int fd, char* bytes, std::size_t count) {
    std::size_t filled = 0;
    while (filled < count) {
        ssize_t got = read(fd, bytes + filled, count - filled);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        filled += static_cast<std::size_t>(got);
    }
    return static_cast<long>(filled);
}

int WriteAll(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        ssize_t written = write(fd, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno != 0 ? errno : EIO;
        // A write that takes nothing would loop for ever: the disk is full.
        if (written == 0)
            return ENOSPC;
        // With 10 bytes to write and 4 taken, the next write starts at byte 4 with 6 left.
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return 0;
}

} // namespace Platform_ns
