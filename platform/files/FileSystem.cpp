/*
 * Converts UTF-16 paths to native bytes to ask the kernel about them, and holds one process-wide
 * switch for the fast paths.
 */
#include "platform/files/FileSystem.h"

#include "platform/text/Text.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform_ns {

namespace {

std::atomic<bool> fastPaths{true};

} // namespace

std::string FileSystem::ToNativePath(const std::u16string& path) {
    return Utf16ToUtf8(path);
}

std::u16string FileSystem::GetCurrentDirectory() {
    // Given a null buffer and size 0, getcwd allocates the result itself, so it must be released
    // with free.
    std::unique_ptr<char, decltype(&free)> path(getcwd(nullptr, 0), &free);
    if (!path)
        return {};
    return Utf8ToUtf16(path.get());
}

FileAttributes FileSystem::GetAttributes(const std::u16string& path) {
    struct stat status {};
    // stat follows links: a link to a folder is a Directory, and a dangling link is Missing, as is
    // any path stat fails on.
    if (stat(ToNativePath(path).c_str(), &status) != 0)
        return FileAttributes::Missing;
    return S_ISDIR(status.st_mode) ? FileAttributes::Directory : FileAttributes::File;
}

std::int64_t FileSystem::FileSize(const std::u16string& path) {
    struct stat status {};
    if (stat(ToNativePath(path).c_str(), &status) != 0)
        return -1;
    return S_ISREG(status.st_mode) ? static_cast<std::int64_t>(status.st_size) : -1;
}

void FileSystem::EnableFastPaths(bool enabled) {
    fastPaths.store(enabled, std::memory_order_relaxed);
}

bool FileSystem::FastPathsEnabled() {
    return fastPaths.load(std::memory_order_relaxed);
}

} // namespace Platform_ns
