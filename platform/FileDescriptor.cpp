/*
 * Closes the held descriptor when it is replaced, closed or destroyed, and writes whole buffers,
 * with failures returned as errno values.
 */
#include "platform/FileDescriptor.h"

#include <cerrno>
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

int FileDescriptor::Close() {
    int fd = fd_;
    // Cleared before the close, so that the destructor cannot close the number again, even after a
    // failure.
    fd_ = -1;
    // With nothing held this is 0, so a second call succeeds.
    return fd < 0 || close(fd) == 0 ? 0 : errno;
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
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return 0;
}

} // namespace Platform_ns
