#include "platform/files/AppendToFile.h"

#include "platform/files/FileDescriptor.h"

#include <fcntl.h>

namespace Platform_ns {

bool AppendToFile(const std::string& path, std::string_view bytes) {
    FileDescriptor file(open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (!file.IsOpen())
        return false;
    bool written = WriteAll(file.Get(), bytes.data(), bytes.size()) == 0;
    // A failed close can report a write the kernel could not complete.
    bool closed = file.Close() == 0;
    return written && closed;
}

} // namespace Platform_ns
