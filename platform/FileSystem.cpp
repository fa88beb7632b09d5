#include "platform/FileSystem.h"

#include "platform/FolderHandle.h"
#include "platform/Text.h"
#include "platform/Translation.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace Platform_ns {

namespace {

struct Failure {
    int error = 0;
    FileSide side = FileSide::Source;
};

thread_local Failure lastFailure;
thread_local std::atomic<std::int64_t>* copiedBytes = nullptr;
std::atomic<bool> fastPaths{true};

bool Fail(int error, FileSide side) {
    lastFailure = {error, side};
    return false;
}

bool Succeed() {
    lastFailure = {};
    return true;
}

// The folder part and the last name of a native path. An empty name (a path
// ending in '/') stands for the folder itself.
// (Built by appending: GCC 12 warns falsely of overlapping copies when these
// strings are assigned in a Release build.)
void SplitNative(const std::string& path, std::string& folder, std::string& name) {
    folder.clear();
    name.clear();
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        folder.push_back('.');
        name.append(path);
    } else {
        folder.append(path, 0, slash == 0 ? 1 : slash);
        name.append(path, slash + 1, std::string::npos);
    }
    if (name.empty())
        name.push_back('.');
}

bool Report(const FileOutcome& outcome) {
    return outcome.Failed() ? Fail(outcome.error, outcome.side) : Succeed();
}

std::u16string SystemText(int error) {
    char buffer[256];
    return Utf8ToUtf16(strerror_r(error, buffer, sizeof buffer));
}

} // namespace

std::string FileSystem::ToNativePath(const std::u16string& path) {
    return Utf16ToUtf8(path);
}

bool FileSystem::CreateDirectory(const std::u16string& path) {
    if (mkdir(ToNativePath(path).c_str(), 0777) != 0)
        return Fail(errno, FileSide::Destination);
    return Succeed();
}

namespace {

// Opens the destination's folder and hands the source and the name in it to
// work (a copy or a move). When the folder cannot be opened, the source is
// looked at first, as the operation reads it before it writes.
template <typename Work>
bool IntoFolderOf(const std::u16string& source, const std::u16string& destination, Work work) {
    std::string folderPath, name;
    SplitNative(FileSystem::ToNativePath(destination), folderPath, name);
    FolderHandle folder;
    std::string from = FileSystem::ToNativePath(source);
    if (int error = folder.Open(folderPath)) {
        if (access(from.c_str(), F_OK) != 0)
            return Fail(errno, FileSide::Source);
        return Fail(error, FileSide::Destination);
    }
    return Report(work(folder, from, name));
}

} // namespace

bool FileSystem::CopyFile(const std::u16string& source, const std::u16string& destination) {
    return IntoFolderOf(source, destination,
                        [](const FolderHandle& folder, const std::string& from,
                           const std::string& name) { return folder.CopyInto(from, name); });
}

bool FileSystem::MoveFile(const std::u16string& source, const std::u16string& destination) {
    return IntoFolderOf(source, destination,
                        [](const FolderHandle& folder, const std::string& from,
                           const std::string& name) { return folder.MoveInto(from, name); });
}

bool FileSystem::SetCurrentDirectory(const std::u16string& path) {
    if (chdir(ToNativePath(path).c_str()) != 0)
        return Fail(errno, FileSide::Source);
    return Succeed();
}

std::u16string FileSystem::GetCurrentDirectory() {
    std::unique_ptr<char, decltype(&free)> path(getcwd(nullptr, 0), &free);
    if (!path) {
        Fail(errno, FileSide::Source);
        return {};
    }
    Succeed();
    return Utf8ToUtf16(path.get());
}

FileAttributes FileSystem::GetAttributes(const std::u16string& path) {
    struct stat status {};
    if (stat(ToNativePath(path).c_str(), &status) != 0) {
        Fail(errno, FileSide::Source);
        return FileAttributes::Missing;
    }
    Succeed();
    return S_ISDIR(status.st_mode) ? FileAttributes::Directory : FileAttributes::File;
}

std::int64_t FileSystem::FileSize(const std::u16string& path) {
    struct stat status {};
    if (stat(ToNativePath(path).c_str(), &status) != 0)
        return -1;
    return S_ISREG(status.st_mode) ? static_cast<std::int64_t>(status.st_size) : -1;
}

bool FileSystem::DeleteFile(const std::u16string& path) {
    // unlink refuses a folder itself (EISDIR).
    if (unlink(ToNativePath(path).c_str()) != 0)
        return Fail(errno, FileSide::Source);
    return Succeed();
}

int FileSystem::LastError() {
    return lastFailure.error;
}

FileSide FileSystem::LastErrorSide() {
    return lastFailure.side;
}

std::u16string FileSystem::DescribeError(int error, FileSide side) {
    switch (error) {
    case EEXIST:
        return Tr("FileSystem", "目标已存在");
    case ENOENT:
        return side == FileSide::Source ? Tr("FileSystem", "源文件不存在")
                                        : Tr("FileSystem", "目标文件夹不存在");
    case EACCES:
    case EPERM:
        return Tr("FileSystem", "权限不足");
    case ENOSPC:
        return Tr("FileSystem", "磁盘空间不足");
    case EISDIR:
        return Tr("FileSystem", "是一个目录");
    case EXDEV:
        return Tr("FileSystem", "不能跨文件系统移动目录");
    case kErrorReadOnlyTarget:
        return Tr("FileSystem", "目标文件只读");
    case kErrorLinkInOutputTree:
        return Tr("FileSystem", "输出目录中有符号链接");
    case kErrorNameNotAllowed:
        return Tr("FileSystem", "目标文件系统不允许此文件名");
    case kErrorTooLargeForDisk:
        return Tr("FileSystem", "文件太大，目标文件系统无法存放");
    case kErrorCaseTwin:
        return Tr("FileSystem", "目标中已有同名文件（大小写不同）");
    case kErrorSameDestination:
        return Tr("FileSystem", "与列表中另一项的目标相同");
    default:
        return SystemText(error);
    }
}

std::u16string FileSystem::DescribeLastError() {
    return DescribeError(lastFailure.error, lastFailure.side);
}

void FileSystem::EnableFastPaths(bool enabled) {
    fastPaths.store(enabled, std::memory_order_relaxed);
}

bool FileSystem::FastPathsEnabled() {
    return fastPaths.load(std::memory_order_relaxed);
}

void FileSystem::CountCopiedBytes(std::atomic<std::int64_t>* counter) {
    copiedBytes = counter;
}

void FileSystem::AddCopiedBytes(std::int64_t bytes) {
    if (copiedBytes != nullptr)
        copiedBytes->fetch_add(bytes, std::memory_order_relaxed);
}

} // namespace Platform_ns
