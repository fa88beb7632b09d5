#include "platform/files/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform_ns {

namespace {

// Closes the descriptor without losing the errno that tells why.
std::FILE* Refuse(int descriptor, int error) {
    close(descriptor);
    errno = error;
    return nullptr;
}

} // namespace

std::FILE* RegularFile::OpenForReading(const std::string& path) {
    // O_NONBLOCK: opening a named pipe would otherwise wait for a writer.
    int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return nullptr;
    struct stat info {};
    if (fstat(descriptor, &info) != 0)
        return Refuse(descriptor, errno);
    if (!S_ISREG(info.st_mode))
        return Refuse(descriptor, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    // Reads of a regular file go on blocking as usual.
    int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return Refuse(descriptor, errno);
    std::FILE* stream = fdopen(descriptor, "rb");
    if (stream == nullptr)
        return Refuse(descriptor, errno);
    return stream;
}

std::size_t RegularFile::SizeOf(std::FILE* stream) {
    struct stat info {};
    if (fstat(fileno(stream), &info) != 0 || info.st_size < 0)
        return 0;
    return static_cast<std::size_t>(info.st_size);
}

std::FILE* RegularFile::OpenForWriting(const std::string& path) {
    // The kernel refuses to open a folder for writing (EISDIR).
    int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (descriptor < 0)
        return nullptr;
    std::FILE* stream = fdopen(descriptor, "wb");
    if (stream == nullptr)
        return Refuse(descriptor, errno);
    return stream;
}

bool RegularFile::Remove(const std::string& path) {
    return unlink(path.c_str()) == 0;
}

} // namespace Platform_ns
