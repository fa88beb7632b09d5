/*
 * Two scans over a name's UTF-16 units tell whether it can be written, and a set of translated
 * sentences tells why one was left out; pairing a check with its reason is the caller's part.
 */
#include "app/list/EntryNames.h"

#include "platform/text/Text.h"
#include "platform/text/Translation.h"

namespace App_ns {

bool HasControlCharacter(const String_cl& text) {
    for (char16_t unit : text.View()) {
        // Tab (0x09) is refused too, while 0x80 to 0x9F pass.
        if (unit < 0x20 || unit == 0x7F)
            return true;
    }
    return false;
}

bool HasBytesThatAreNotUtf8(const String_cl& text) {
    // A proper surrogate pair, as in an emoji, passes.
    return Platform_ns::HasLoneSurrogate(text.View());
}

String_cl ReasonTwoDots() {
    return String_cl(Platform_ns::Tr("EntryNames", "路径含有“..”"));
}

String_cl ReasonDoubleQuote() {
    return String_cl(Platform_ns::Tr("EntryNames", "名称含有双引号"));
}

String_cl ReasonControlCharacter() {
    return String_cl(Platform_ns::Tr("EntryNames", "名称含有换行符或其他控制字符"));
}

String_cl ReasonNotUtf8() {
    return String_cl(Platform_ns::Tr("EntryNames", "名称含有不是 UTF-8 的字节"));
}

String_cl ReasonCodePage(int codePage) {
    // The number goes in after the look-up, so one translation serves every code page.
    return String_cl(
        Platform_ns::FillIn(Platform_ns::Tr("EntryNames", "名称含有代码页 %1 中没有的字符"),
                            {String_cl(codePage).Std()}));
}

String_cl ReasonEmptyName() {
    return String_cl(Platform_ns::Tr("EntryNames", "名称为空"));
}

String_cl ReasonTrailingBackslash() {
    return String_cl(Platform_ns::Tr("EntryNames", "名称以反斜杠结尾"));
}

String_cl ReasonBackslashInName() {
    return String_cl(Platform_ns::Tr("EntryNames", "名称含有反斜杠"));
}

} // namespace App_ns
