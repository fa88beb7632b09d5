#pragma once
// Opening files the program reads as data.
#include <cstdio>
#include <string>

namespace Platform_ns {

class RegularFile {
public:
    // A buffered stream reading path (UTF-8), or null with errno set. Only a
    // regular file is opened: a named pipe, a device or a folder is refused at
    // once (the open does not wait for a writer), with EINVAL or EISDIR.
    static std::FILE* OpenForReading(const std::string& path);
};

} // namespace Platform_ns
