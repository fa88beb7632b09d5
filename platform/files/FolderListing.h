#pragma once
// The names a folder holds, read straight from the kernel a buffer at a time.
// The C library's listing asks the kernel twice more for every folder it
// opens (its status and its flags), which a walk through thousands of small
// folders pays for thousands of times.
//
//     FolderListing listing(fd); // takes fd
//     int error = 0;
//     while (const dirent64* entry = listing.Next(error))
//         use(entry->d_name, entry->d_type);
#include "platform/files/FileDescriptor.h"

#include <cstddef>
#include <dirent.h>
#include <memory>

namespace Platform_ns {

class FolderListing {
public:
    FolderListing() = default;
    // Lists the folder open as fd, which it takes.
    explicit FolderListing(int fd);
    FolderListing(FolderListing&&) noexcept = default;
    FolderListing& operator=(FolderListing&&) noexcept = default;

    bool IsOpen() const { return folder_.IsOpen(); }
    int Descriptor() const { return folder_.Get(); }
    // The next entry, "." and ".." among them, valid until the next call; null
    // at the end, or with error set when the kernel could not list further.
    const dirent64* Next(int& error);
    // Starts the listing again from its first entry.
    void Rewind();

private:
    FileDescriptor folder_;
    std::unique_ptr<char[]> buffer_;
    std::size_t filled_ = 0;
    std::size_t at_ = 0;
};

} // namespace Platform_ns
