/*
 * Serves folder entries out of one buffer: Next refills it with getdents64 once at_ reaches
 * filled_, and Rewind empties it so that the following Next reads from the first entry.
 */
#include "platform/files/FolderListing.h"

#include <cerrno>
#include <unistd.h>

namespace Platform_ns {

namespace {

// As much as the C library's own listing reads at once.
constexpr std::size_t kBufferSize = 32768;

} // namespace

FolderListing::FolderListing(int fd) : folder_(fd), buffer_(new char[kBufferSize]) {}

const dirent64* FolderListing::Next(int& error) {
    error = 0;
    if (at_ >= filled_) {
        ssize_t got = getdents64(folder_.Get(), buffer_.get(), kBufferSize);
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            return nullptr;
        }
        filled_ = static_cast<std::size_t>(got);
        at_ = 0;
    }
    const auto* entry = reinterpret_cast<const dirent64*>(buffer_.get() + at_);
    // Records vary in length, so d_reclen leads to the next one: records of 24 and then 32 bytes
    // move at_ to 24, then 56.
    at_ += entry->d_reclen;
    return entry;
}

void FolderListing::Rewind() {
    lseek(folder_.Get(), 0, SEEK_SET);
    filled_ = 0;
    at_ = 0;
}

} // namespace Platform_ns
