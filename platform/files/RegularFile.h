#pragma once
// Opening files the program reads or writes as data, and removing them.
#include <cstddef>
#include <cstdio>
#include <string>

namespace Platform_ns {

class RegularFile {
public:
    // A buffered stream reading path (UTF-8), or null with errno set. Only a
    // regular file is opened: a named pipe, a device or a folder is refused at
    // once (the open does not wait for a writer), with EINVAL or EISDIR.
    static std::FILE* OpenForReading(const std::string& path);
    // A buffered stream writing path (UTF-8): a new file (mode 0666 less the
    // umask), or an existing one emptied. Null with errno set; a folder is
    // refused with EISDIR.
    static std::FILE* OpenForWriting(const std::string& path);
    // The size of the file stream reads, or 0 when the system cannot tell.
    static std::size_t SizeOf(std::FILE* stream);
    // Removes the file at path; false with errno set. A folder is refused.
    [[nodiscard]] static bool Remove(const std::string& path);
};

} // namespace Platform_ns
