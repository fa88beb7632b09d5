#pragma once
// The Windows "ANSI" code page of the user's locale and conversions to and from
// it. The locale is read from LC_ALL, LC_CTYPE and LANG, the first one set (and
// not empty) wins: zh_CN gives 936, zh_TW 950, ja 932, C and POSIX 1252, and so
// on. Conversion goes through iconv; a character the code page cannot represent
// becomes '?'.
#include <string>
#include <string_view>
#include <vector>

namespace Platform_ns {

class CodePage {
public:
    // What the bytes of one code page become, worked out once per code page, so
    // that a reader pays a table look-up per character.
    class Decoder {
    public:
        explicit Decoder(int codePage);

        int CodePageNumber() const { return codePage_; }
        bool IsLeadByte(unsigned char byte) const { return lead_[byte]; }
        // A byte that is a character of its own; U+FFFD for a lead byte or a
        // byte the code page does not define.
        char16_t Single(unsigned char byte) const { return singles_[byte]; }
        // A lead byte and its trail; U+FFFD for a pair the code page does not
        // define.
        char16_t Pair(unsigned char lead, unsigned char trail) const {
            return pairs_.empty() ? char16_t(0xFFFD) : pairs_[size_t(lead) << 8 | trail];
        }

    private:
        int codePage_;
        bool lead_[256];
        char16_t singles_[256];
        std::vector<char16_t> pairs_;
    };

    // The decoder of a code page; it lives as long as the program.
    static const Decoder& DecoderFor(int codePage);

    // The code page of the current environment, e.g. 936.
    static int Active();
    // The code page a locale name such as "zh_CN.UTF-8" maps to.
    static int ForLocale(const std::string& locale);

    // UTF-16 units to bytes of the code page; '?' for what it cannot hold.
    static std::string FromUtf16(int codePage, std::u16string_view text);
    // The same into a caller's buffer of size bytes. Returns the number of bytes
    // produced, or -1 when they did not all fit (the buffer then holds the part
    // that did).
    static int FromUtf16(int codePage, std::u16string_view text, char* buffer, int size);

    // UTF-16 units to bytes of the code page, into bytes (whose room is used
    // again). False, with bytes empty, when the code page lacks a character of
    // the text (or the text holds a broken surrogate): nothing stands in for it.
    static bool FromUtf16Exactly(int codePage, std::u16string_view text, std::string& bytes);

    // True when byte starts a two-byte character in the code page.
    static bool IsLeadByte(int codePage, unsigned char byte);
    // One character (one byte, or a lead byte and its trail) to one UTF-16 unit.
    // A sequence the code page does not define, or that needs more than one
    // unit, gives U+FFFD.
    static char16_t ToUtf16Unit(int codePage, const unsigned char* bytes, int count);
};

} // namespace Platform_ns
