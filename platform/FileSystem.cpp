#include "platform/FileSystem.h"

#include "platform/FolderHandle.h"
#include "platform/Text.h"
#include "platform/Translation.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <stdio.h>
#include <string>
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

// The words for a failure, by errno value or program code. Where the side of
// the name changes the meaning, the destination has words of its own: ENOENT
// there is a missing folder, EINVAL a name the disk refuses (FAT and NTFS
// through FUSE answer so), EFBIG a file beyond the disk's largest.
struct FailureWords {
    int error;
    const char16_t* words;
    const char16_t* destinationWords = nullptr; // nullptr: the same words
};

constexpr FailureWords kFailureWords[] = {
    {EEXIST, PLOVANE_TR_NOOP("FileSystem", "目标已存在")},
    {ENOENT, PLOVANE_TR_NOOP("FileSystem", "源文件不存在"),
     PLOVANE_TR_NOOP("FileSystem", "目标文件夹不存在")},
    {EACCES, PLOVANE_TR_NOOP("FileSystem", "权限不足")},
    {EPERM, PLOVANE_TR_NOOP("FileSystem", "权限不足")},
    {ENOSPC, PLOVANE_TR_NOOP("FileSystem", "磁盘空间不足")},
    {EISDIR, PLOVANE_TR_NOOP("FileSystem", "是一个目录")},
    {EXDEV, PLOVANE_TR_NOOP("FileSystem", "不能跨文件系统移动目录")},
    {EDQUOT, PLOVANE_TR_NOOP("FileSystem", "超出磁盘配额")},
    {EROFS, PLOVANE_TR_NOOP("FileSystem", "文件系统只读")},
    {EFBIG, PLOVANE_TR_NOOP("FileSystem", "文件太大"),
     PLOVANE_TR_NOOP("FileSystem", "文件太大，目标文件系统无法存放")},
    {ENAMETOOLONG, PLOVANE_TR_NOOP("FileSystem", "名称太长")},
    {EINVAL, PLOVANE_TR_NOOP("FileSystem", "参数无效"),
     PLOVANE_TR_NOOP("FileSystem", "目标文件系统不允许此文件名")},
    {EIO, PLOVANE_TR_NOOP("FileSystem", "磁盘读写出错")},
    {ENOTDIR, PLOVANE_TR_NOOP("FileSystem", "路径中有一项不是目录")},
    {ELOOP, PLOVANE_TR_NOOP("FileSystem", "符号链接层数过多")},
    {ENOTEMPTY, PLOVANE_TR_NOOP("FileSystem", "目录不为空")},
    {EBUSY, PLOVANE_TR_NOOP("FileSystem", "文件或设备正忙")},
    {ETXTBSY, PLOVANE_TR_NOOP("FileSystem", "文件是正在运行的程序")},
    {EMLINK, PLOVANE_TR_NOOP("FileSystem", "链接或子目录过多")},
    {EOPNOTSUPP, PLOVANE_TR_NOOP("FileSystem", "文件系统不支持此操作")},
    {ENOSYS, PLOVANE_TR_NOOP("FileSystem", "文件系统不支持此操作")},
    {ETIMEDOUT, PLOVANE_TR_NOOP("FileSystem", "操作超时")},
    {ECANCELED, PLOVANE_TR_NOOP("FileSystem", "操作已取消")},
    {ENOMEM, PLOVANE_TR_NOOP("FileSystem", "内存不足")},
    {EMFILE, PLOVANE_TR_NOOP("FileSystem", "打开的文件过多")},
    {ENFILE, PLOVANE_TR_NOOP("FileSystem", "打开的文件过多")},
    {ESTALE, PLOVANE_TR_NOOP("FileSystem", "文件句柄已失效，磁盘可能已移除")},
    {ENODEV, PLOVANE_TR_NOOP("FileSystem", "设备不存在或已移除")},
    {ENXIO, PLOVANE_TR_NOOP("FileSystem", "设备不存在或已移除")},
    {FileSystem::kErrorReadOnlyTarget, PLOVANE_TR_NOOP("FileSystem", "目标文件只读")},
    {FileSystem::kErrorLinkInOutputTree, PLOVANE_TR_NOOP("FileSystem", "输出目录中有符号链接")},
    {FileSystem::kErrorNameNotAllowed, PLOVANE_TR_NOOP("FileSystem", "目标文件系统不允许此文件名")},
    {FileSystem::kErrorTooLargeForDisk,
     PLOVANE_TR_NOOP("FileSystem", "文件太大，目标文件系统无法存放")},
    {FileSystem::kErrorCaseTwin, PLOVANE_TR_NOOP("FileSystem", "目标中已有同名文件（大小写不同）")},
    {FileSystem::kErrorSameDestination, PLOVANE_TR_NOOP("FileSystem", "与列表中另一项的目标相同")},
    {FileSystem::kErrorSpecialFile,
     PLOVANE_TR_NOOP("FileSystem", "不是普通文件（管道、套接字或设备）")},
};

// A value without words of its own is told by its number only: the C
// library's text would be English inside a box in the user's language.
std::u16string UnnamedFailure(int error) {
    std::string number = std::to_string(error);
    return FillIn(Tr("FileSystem", "系统错误（代码 %1）"), {Utf8ToUtf16(number)});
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
    for (const FailureWords& entry : kFailureWords) {
        if (entry.error != error)
            continue;
        bool ownWords = side == FileSide::Destination && entry.destinationWords != nullptr;
        return Tr("FileSystem", ownWords ? entry.destinationWords : entry.words);
    }
    return UnnamedFailure(error);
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
