#pragma once
// An open file descriptor owned by one object, and the write that takes all
// of a buffer: what every writer in platform/ builds on.
#include <cstddef>

namespace Platform_ns {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    // Closes what is held and takes fd.
    void Reset(int fd = -1);
    // Closes now and returns 0 or errno: some file systems report a failed
    // write only when the file is closed.
    [[nodiscard]] int Close();

private:
    int fd_;
};

// Writes all count bytes, again after an interruption or a short write;
// returns 0 or errno (never 0 after a failure).
[[nodiscard]] int WriteAll(int fd, const char* bytes, std::size_t count);

} // namespace Platform_ns
