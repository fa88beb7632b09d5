#include "IO/FailureWords.h"

#include "platform/text/Text.h"
#include "platform/text/Translation.h"

#include <cerrno>

namespace IO_ns {

using Platform_ns::FileSide;
using Platform_ns::FileSystem;
using Platform_ns::FillIn;
using Platform_ns::Tr;
using Platform_ns::Utf8ToUtf16;

namespace {

// The words for a failure, by errno value or program code. Where the side of
// the name changes the meaning, the destination has words of its own: ENOENT
// there is a missing folder, EINVAL a name the disk refuses (FAT and NTFS
// through FUSE answer so), EFBIG a file beyond the disk's largest.
struct WordsOfError {
    int error;
    const char16_t* words;
    const char16_t* destinationWords = nullptr; // nullptr: the same words
};

constexpr WordsOfError kWordsOfErrors[] = {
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
    {FileSystem::kErrorNameNotUtf8, PLOVANE_TR_NOOP("FileSystem", "文件名不是有效的 UTF-8 文本")},
    {EILSEQ, PLOVANE_TR_NOOP("FileSystem", "文件名不是有效的 UTF-8 文本")},
    {FileSystem::kErrorSourceChanged, PLOVANE_TR_NOOP("FileSystem", "读取期间源文件被改动")},
};

// A value without words of its own is told by its number only: the C
// library's text would be English inside a box in the user's language.
std::u16string UnnamedFailure(int error) {
    std::string number = std::to_string(error);
    return FillIn(Tr("FileSystem", "系统错误（代码 %1）"), {Utf8ToUtf16(number)});
}

} // namespace

std::u16string FailureWords::Of(int error, FileSide side) {
    for (const WordsOfError& entry : kWordsOfErrors) {
        if (entry.error != error)
            continue;
        bool ownWords = side == FileSide::Destination && entry.destinationWords != nullptr;
        return Tr("FileSystem", ownWords ? entry.destinationWords : entry.words);
    }
    return UnnamedFailure(error);
}

} // namespace IO_ns
