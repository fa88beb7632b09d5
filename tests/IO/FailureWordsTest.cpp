// The words the user reads for an errno value or one of the program's own
// codes, on either side of a step.
#include "IO/FailureWords.h"

#include "platform/text/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

using IO_ns::FailureWords;
using Platform_ns::FileSide;
using Platform_ns::FileSystem;

namespace {

// Builds UTF-16 text from narrow strings, for numbers put into an expected reason and for the
// strerror texts.
std::u16string U(const std::string& bytes) {
    return Platform_ns::Utf8ToUtf16(bytes);
}

} // namespace

// Each row gives a code, the side of the step it occurred on, and the exact text expected. The
// side matters for ENOENT, EFBIG and EINVAL, which read differently for source and destination,
// while EROFS reads the same for both. The program's own codes go through the same int parameter
// as errno values. The EXFULL row takes its number from the macro, and 0x7FFF is printed in
// decimal as 32767.
TEST(FailureWordsTest, ReasonsAreShortChineseTexts) {
    const struct {
        int error;
        FileSide side;
        std::u16string reason;
    } cases[] = {
        {EEXIST, FileSide::Destination, u"目标已存在"},
        {ENOENT, FileSide::Source, u"源文件不存在"},
        {ENOENT, FileSide::Destination, u"目标文件夹不存在"},
        {EACCES, FileSide::Source, u"权限不足"},
        {EPERM, FileSide::Destination, u"权限不足"},
        {ENOSPC, FileSide::Destination, u"磁盘空间不足"},
        {EISDIR, FileSide::Source, u"是一个目录"},
        {EXDEV, FileSide::Source, u"不能跨文件系统移动目录"},
        {EDQUOT, FileSide::Destination, u"超出磁盘配额"},
        {EROFS, FileSide::Destination, u"文件系统只读"},
        {EROFS, FileSide::Source, u"文件系统只读"},
        {EFBIG, FileSide::Destination, u"文件太大，目标文件系统无法存放"},
        {EFBIG, FileSide::Source, u"文件太大"},
        {ENAMETOOLONG, FileSide::Destination, u"名称太长"},
        {EINVAL, FileSide::Destination, u"目标文件系统不允许此文件名"},
        {EINVAL, FileSide::Source, u"参数无效"},
        {EIO, FileSide::Source, u"磁盘读写出错"},
        {ENOTDIR, FileSide::Destination, u"路径中有一项不是目录"},
        {ELOOP, FileSide::Source, u"符号链接层数过多"},
        {ENOTEMPTY, FileSide::Destination, u"目录不为空"},
        {EBUSY, FileSide::Destination, u"文件或设备正忙"},
        {ETXTBSY, FileSide::Destination, u"文件是正在运行的程序"},
        {EMLINK, FileSide::Destination, u"链接或子目录过多"},
        {EOPNOTSUPP, FileSide::Destination, u"文件系统不支持此操作"},
        {ENOSYS, FileSide::Destination, u"文件系统不支持此操作"},
        {ETIMEDOUT, FileSide::Source, u"操作超时"},
        {ECANCELED, FileSide::Source, u"操作已取消"},
        {ENOMEM, FileSide::Source, u"内存不足"},
        {EMFILE, FileSide::Source, u"打开的文件过多"},
        {ENFILE, FileSide::Destination, u"打开的文件过多"},
        {ESTALE, FileSide::Source, u"文件句柄已失效，磁盘可能已移除"},
        {ENODEV, FileSide::Destination, u"设备不存在或已移除"},
        {ENXIO, FileSide::Source, u"设备不存在或已移除"},
        {FileSystem::kErrorReadOnlyTarget, FileSide::Destination, u"目标文件只读"},
        {FileSystem::kErrorLinkInOutputTree, FileSide::Destination, u"输出目录中有符号链接"},
        {FileSystem::kErrorNameNotAllowed, FileSide::Destination, u"目标文件系统不允许此文件名"},
        {FileSystem::kErrorTooLargeForDisk, FileSide::Destination,
         u"文件太大，目标文件系统无法存放"},
        {FileSystem::kErrorCaseTwin, FileSide::Destination, u"目标中已有同名文件（大小写不同）"},
        {FileSystem::kErrorSameDestination, FileSide::Destination, u"与列表中另一项的目标相同"},
        {FileSystem::kErrorSpecialFile, FileSide::Source, u"不是普通文件（管道、套接字或设备）"},
        // Values without words of their own are told by number only.
        {EXFULL, FileSide::Destination, u"系统错误（代码 " + U(std::to_string(EXFULL)) + u"）"},
        {0x7FFF, FileSide::Source, u"系统错误（代码 32767）"},
    };
    // A mismatch does not stop the loop, so one run lists every wrong row with its number.
    for (const auto& c : cases)
        EXPECT_EQ(FailureWords::Of(c.error, c.side), c.reason) << "errno " << c.error;
    // Without a side the source wording is used. A caller reporting on a destination must pass the
    // side, or a missing folder would be told as a missing source file.
    EXPECT_EQ(FailureWords::Of(ENOENT), u"源文件不存在");
}

// No errno a copy or a move can meet reaches the box as the C library's
// English: each has words of its own or the numbered fallback.
TEST(FailureWordsTest, NoReasonIsTheLibrarysEnglish) {
    // Linux errno values run up to 133. Unassigned numbers in between are tried too and must also
    // give a text without English.
    for (int error = 1; error < 134; ++error) {
        std::u16string reason = FailureWords::Of(error, FileSide::Destination);
        // Catches a reason that is the library text passed through unchanged.
        EXPECT_NE(reason, U(strerror(error))) << "errno " << error;
        // Catches English mixed into a longer reason, which the comparison above would miss.
        // Digits are allowed, as the numbered fallback needs them.
        EXPECT_TRUE(std::none_of(reason.begin(), reason.end(),
                                 [](char16_t unit) { return unit >= u'a' && unit <= u'z'; }))
            << "errno " << error;
    }
}
