#include "app/transfer/FailureReason.h"

#include "IO/FailureWords.h"
#include "app/list/EntryNames.h"
#include "platform/text/Translation.h"

namespace App_ns {

using Platform_ns::Tr;

String_cl FailureReason::Text() const {
    switch (kind_) {
    case Kind::TwoDots:
        return ReasonTwoDots();
    case Kind::EmptyName:
        return ReasonEmptyName();
    case Kind::NoBaseFolder:
        return String_cl(Tr("FileTransfer", "没有基础目录"));
    case Kind::Cancelled:
        return String_cl(Tr("FileTransfer", "已取消，未处理"));
    case Kind::OutputFolderInside:
        return String_cl(Tr("FileTransfer", "是输出目录，未复制进自身"));
    case Kind::SpecialFile:
        return String_cl(Tr("FileTransfer", "不是普通文件（管道、套接字或设备）"));
    case Kind::BackslashInZip:
        return String_cl(
            Tr("FileTransfer", "名称中含有反斜杠，解压 zip 时会被当作目录分隔符，落到别的路径"));
    case Kind::System:
        break;
    }
    return String_cl(IO_ns::FailureWords::Of(error_, side_));
}

namespace {

// A control character has no face of its own: it is named by its code.
std::u16string CharacterAsShown(char16_t unit) {
    if (unit >= 0x20)
        return std::u16string(1, unit);
    constexpr std::u16string_view kDigits = u"0123456789ABCDEF";
    return std::u16string(u"U+00") + kDigits[unit >> 4] + kDigits[unit & 15];
}

// The first character of name that a disk with Windows' rules refuses, as
// shown; empty when none is (the name ends in a dot or a space). The backslash
// counts last: in a loaded entry it separates folders.
std::u16string RefusedCharacter(std::u16string_view name) {
    for (char16_t unit : name)
        if (unit < 0x20 || std::u16string_view(u":*?\"<>|").find(unit) != std::u16string_view::npos)
            return CharacterAsShown(unit);
    if (name.find(u'\\') != std::u16string_view::npos)
        return u"\\";
    return {};
}

} // namespace

String_cl FailureReason::TextFor(const String_cl& name) const {
    if (kind_ != Kind::System || error_ != Platform_ns::FileSystem::kErrorNameNotAllowed)
        return Text();
    const std::u16string refused = RefusedCharacter(name.View());
    if (refused.empty())
        return String_cl(Tr("FileTransfer", "以点或空格结尾，目标文件系统不允许"));
    return String_cl(
        Platform_ns::FillIn(Tr("FileTransfer", "含有目标文件系统不允许的字符“%1”"), {refused}));
}

} // namespace App_ns
