/*
 * Checks the conversion between UTF-8 and UTF-16 in both directions. Valid text converts exactly,
 * while bytes that are not valid UTF-8 turn into single units, 0xDC00 plus the byte, which convert
 * back to the same bytes. Other unpaired surrogates have no byte to stand for and become U+FFFD.
 * The last test runs byte pairs through both functions to show that no byte string is changed by
 * the round trip.
 */
#include "platform/text/Text.h"

#include <string>

#include <gtest/gtest.h>

using Platform_ns::Utf16ToUtf8;
using Platform_ns::Utf8ToUtf16;

namespace {

struct RoundTripCase {
    const char* name;
    std::u16string text;
    std::string bytes;
};

TEST(TextTest, ValidTextConvertsBothWays) {
    const RoundTripCase cases[] = {
        {"empty", u"", ""},
        {"ASCII", u"C:/data/a.txt", "C:/data/a.txt"},
        {"two-byte form", u"\u00E9", "\xC3\xA9"},
        {"Chinese", u"过滤目录", "\xE8\xBF\x87\xE6\xBB\xA4\xE7\x9B\xAE\xE5\xBD\x95"},
        {"last unit before surrogates", u"\uD7FF", "\xED\x9F\xBF"},
        {"first unit after surrogates", u"\uE000", "\xEE\x80\x80"},
        {"surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"highest code point", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
    };
    for (const RoundTripCase& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(c.text), c.bytes) << c.name;
        EXPECT_EQ(Utf8ToUtf16(c.bytes), c.text) << c.name;
    }
}

TEST(TextTest, ZeroUnitsAreKept) {
    // The length is given because a string made from the bare literal would end at the zero.
    EXPECT_EQ(Utf8ToUtf16(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
    EXPECT_EQ(Utf16ToUtf8(std::u16string(u"a\0b", 3)), std::string("a\0b", 3));
}

TEST(TextTest, UnpairedSurrogatesBecomeReplacementCharacters) {
    // The last two cases lie just outside 0xDC80 to 0xDCFF, the units that stand for the bytes
    // 0x80 to 0xFF. In the third case two surrogates in the wrong order are no pair, so each is
    // replaced by itself.
    const struct {
        const char* name;
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {"lone high at the end", u"a\xD83D", "a\xEF\xBF\xBD"},
        {"lone low", u"\xDE00z", "\xEF\xBF\xBDz"},
        {"low before high", u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"high followed by a letter", u"\xD83Dz", "\xEF\xBF\xBDz"},
        {"low just below the escapes", u"\xDC7F", "\xEF\xBF\xBD"},
        {"low just above the escapes", u"\xDD00", "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf16ToUtf8(c.text), c.bytes) << c.name;
}

struct BrokenCase {
    const char* name;
    std::string bytes;
    std::u16string expected;
};

TEST(TextTest, BrokenBytesBecomeEscapesWithoutLosingTheRest) {
    // The unit that stands for a byte which could not be decoded: 0xE9 gives 0xDCE9.
    auto E = [](unsigned byte) { return static_cast<char16_t>(0xDC00 + byte); };
    // The bytes of a broken sequence are escaped one by one, and reading resumes at the next byte
    // that can start a character. The encoded escape must not be decoded: ED B2 80 would become
    // the unit 0xDC80, which converts back to the single byte 80.
    const BrokenCase cases[] = {
        {"stray continuation byte", "a\x80z", {u'a', E(0x80), u'z'}},
        {"lead byte that never leads", "\xC0\xAF", {E(0xC0), E(0xAF)}},
        {"overlong slash", "\xE0\x80\xAF", {E(0xE0), E(0x80), E(0xAF)}},
        {"overlong in four bytes", "\xF0\x80\x80\xAF", {E(0xF0), E(0x80), E(0x80), E(0xAF)}},
        {"encoded surrogate", "\xED\xA0\x80", {E(0xED), E(0xA0), E(0x80)}},
        {"encoded escape", "\xED\xB2\x80", {E(0xED), E(0xB2), E(0x80)}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {E(0xF4), E(0x90), E(0x80), E(0x80)}},
        {"lead byte F5", "\xF5\x80", {E(0xF5), E(0x80)}},
        {"Latin-1 name", "caf\xE9.txt", {u'c', u'a', u'f', E(0xE9), u'.', u't', u'x', u't'}},
        {"sequence cut by a letter", "\xE4\xB8z", {E(0xE4), E(0xB8), u'z'}},
        {"sequence cut by the end", "a\xE4\xB8", {u'a', E(0xE4), E(0xB8)}},
        {"sequence cut by a new lead", "\xE4\xE4\xB8\x80", {E(0xE4), u'\u4E00'}},
    };
    for (const BrokenCase& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.bytes), c.expected) << c.name;
        EXPECT_EQ(Utf16ToUtf8(c.expected), c.bytes) << c.name << ": back to the same bytes";
    }
}

TEST(TextTest, EveryByteStringSurvivesTheRoundTrip) {
    // Every pair of bytes, and each byte between letters: whatever the system
    // names, the same bytes come back.
    for (unsigned first = 0; first < 256; ++first) {
        for (unsigned second = 0; second < 256; ++second) {
            // Puts second behind first, before a letter and at the very end. C3 and A9 thus give a
            // whole character, then x, then a stray byte that has to be escaped.
            std::string bytes{static_cast<char>(first), static_cast<char>(second), 'x',
                              static_cast<char>(second)};
            ASSERT_EQ(Utf16ToUtf8(Utf8ToUtf16(bytes)), bytes) << first << " " << second;
        }
    }
}

} // namespace
