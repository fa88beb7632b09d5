/*
 * Appends bytes to a file, made if absent, and reports success only when every write and the close
 * succeed.
 */
#include "platform/AppendToFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Platform_ns {

namespace {

bool WriteAll(int file, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = write(file, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        // After a short write of 3 bytes out of 10, the next pass offers the remaining 7.
        done += static_cast<size_t>(written);
    }
    return true;
}

} // namespace

bool AppendToFile(const std::string& path, std::string_view bytes) {
    int file = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0)
        return false;
    // Kept rather than returned at once, so that a failed write still reaches the close.
    bool written = WriteAll(file, bytes);
    // A failed close can report a write the kernel could not complete.
    bool closed = close(file) == 0;
    return written && closed;
}

} // namespace Platform_ns
