#pragma once
// The Windows "ANSI" code page of the user's locale and conversions to and from
// it. The locale is read from LC_ALL, LC_CTYPE and LANG, the first one set
// wins: zh_CN gives 936, zh_TW 950, ja 932, C and POSIX 1252, and so on.
// Conversion goes through iconv; a character the code page cannot represent
// becomes '?'.
#include <string>

namespace Platform_ns {

class CodePage {
public:
    // The code page of the current environment, e.g. 936.
    static int Active();
    // The code page a locale name such as "zh_CN.UTF-8" maps to.
    static int ForLocale(const std::string& locale);

    // UTF-16 units to bytes of the code page; '?' for what it cannot hold.
    static std::string FromUtf16(int codePage, std::u16string_view text);
    // True when byte starts a two-byte character in the code page.
    static bool IsLeadByte(int codePage, unsigned char byte);
    // One character (one byte, or a lead byte and its trail) to one UTF-16 unit.
    // A sequence the code page does not define, or that needs more than one
    // unit, gives U+FFFD ('?' is also acceptable to callers).
    static char16_t ToUtf16Unit(int codePage, const unsigned char* bytes, int count);
};

} // namespace Platform_ns
