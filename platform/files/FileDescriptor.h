#pragma once
// An open file descriptor owned by one object, the read that fills a buffer
// and the write that takes all of one: the one owner of a descriptor, which
// every reader and writer of a file builds on.
#include <cstddef>
#include <sys/stat.h>

namespace Platform_ns {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    // The descriptor goes with a move; the one moved from holds nothing.
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    // Closes what is held and takes fd.
    void Reset(int fd = -1);
    // Hands the descriptor over to the caller and holds nothing.
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Opens name in folder (AT_FDCWD: a path) for reading, a link at name
    // followed only when followLink; returns 0 or errno, and on a failure
    // holds nothing.
    [[nodiscard]] int OpenToRead(int folder, const char* name, bool followLink);
    // Closes what is held and holds a duplicate of fd, closed on exec;
    // returns 0 or errno, and on a failure holds nothing.
    [[nodiscard]] int Duplicate(int fd);
    // The status of the open file; 0 or errno.
    [[nodiscard]] static int StatusOf(int fd, struct stat& status);
    // Closes now and returns 0 or errno: some file systems report a failed
    // write only when the file is closed.
    [[nodiscard]] int Close();

private:
    int fd_;
};

// Reads up to count bytes, again after an interruption or a short read,
// until count or the end of the file; returns how many, or -1 with errno.
[[nodiscard]] long ReadUpTo(int fd, char* bytes, std::size_t count);

// Writes all count bytes, again after an interruption or a short write;
// returns 0 or errno (never 0 after a failure).
[[nodiscard]] int WriteAll(int fd, const char* bytes, std::size_t count);

} // namespace Platform_ns
