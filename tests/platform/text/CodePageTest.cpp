/*
 * Checks the conversion between UTF-16 and the Windows code pages, and the choice of a code page
 * from a locale name or the environment. Most checks run from tables, with bytes compared as hex
 * text so that a failure can be read. Two ways of encoding are held against each other: the
 * whole-text one puts '?' for a character the code page lacks, while the exact one gives no bytes
 * at all. The exhaustive test ties them together by requiring equal bytes wherever the exact one
 * succeeds. Decoding goes one character at a time and gives U+FFFD for bytes that form none.
 */
#include "platform/text/CodePage.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using Platform_ns::CodePage;

// Joins the bytes with single spaces, so "文" in code page 936 reads "CE C4" and an empty string
// stays empty.
std::string Hex(const std::string& bytes) {
    std::string hex;
    // Room for the longest piece: a space, two digits and the closing NUL.
    char digits[4];
    // Unsigned, because a negative char would be widened and print as FFFFFFCE instead of CE.
    for (unsigned char byte : bytes) {
        std::snprintf(digits, sizeof digits, hex.empty() ? "%02X" : " %02X", byte);
        hex += digits;
    }
    return hex;
}

struct LocaleCase {
    const char* locale;
    int codePage;
};

// Names the case in test lists and failure messages.
void PrintTo(const LocaleCase& c, std::ostream* out) {
    *out << c.locale;
}

class CodePageForLocaleTest : public testing::TestWithParam<LocaleCase> {};

// Only the locale name goes in, so the result does not depend on the environment of the test run.
TEST_P(CodePageForLocaleTest, MapsTheLocale) {
    EXPECT_EQ(CodePage::ForLocale(GetParam().locale), GetParam().codePage) << GetParam().locale;
}

// Language and country decide, not the encoding after the dot: "zh_SG.GBK" and "zh_CN.UTF-8" both
// give 936. For Chinese the country matters, with TW, HK and MO giving 950. A name that matches
// nothing, such as "zh_XX" or "C", falls back to 1252.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodePageForLocaleTest,
    testing::Values(
        LocaleCase{"zh_CN.UTF-8", 936}, LocaleCase{"zh_SG.GBK", 936},
        LocaleCase{"zh_TW.UTF-8", 950}, LocaleCase{"zh_HK", 950}, LocaleCase{"zh_MO.UTF-8", 950},
        LocaleCase{"ja_JP.UTF-8", 932}, LocaleCase{"ko_KR.EUC-KR", 949},
        LocaleCase{"th_TH.UTF-8", 874}, LocaleCase{"cs_CZ.UTF-8", 1250}, LocaleCase{"pl_PL", 1250},
        LocaleCase{"hu_HU", 1250}, LocaleCase{"sk_SK", 1250}, LocaleCase{"sl_SI", 1250},
        LocaleCase{"hr_HR", 1250}, LocaleCase{"ro_RO", 1250}, LocaleCase{"sq_AL", 1250},
        LocaleCase{"ru_RU.UTF-8", 1251}, LocaleCase{"uk_UA", 1251}, LocaleCase{"be_BY", 1251},
        LocaleCase{"bg_BG", 1251}, LocaleCase{"sr_RS@latin", 1251}, LocaleCase{"mk_MK", 1251},
        LocaleCase{"el_GR.UTF-8", 1253}, LocaleCase{"tr_TR.UTF-8", 1254}, LocaleCase{"az_AZ", 1254},
        LocaleCase{"he_IL.UTF-8", 1255}, LocaleCase{"ar_EG.UTF-8", 1256}, LocaleCase{"fa_IR", 1256},
        LocaleCase{"ur_PK", 1256}, LocaleCase{"et_EE", 1257}, LocaleCase{"lv_LV", 1257},
        LocaleCase{"lt_LT", 1257}, LocaleCase{"vi_VN.UTF-8", 1258}, LocaleCase{"en_US.UTF-8", 1252},
        LocaleCase{"de_DE@euro", 1252}, LocaleCase{"fr", 1252}, LocaleCase{"C", 1252},
        LocaleCase{"C.UTF-8", 1252}, LocaleCase{"POSIX", 1252}, LocaleCase{"zh_XX", 1252}),
    [](const testing::TestParamInfo<LocaleCase>& testCase) {
        // Test names allow no dots, hyphens or '@', and must differ from each other, so two
        // locales that differ only in such signs could not both be listed.
        std::string name;
        for (const char* p = testCase.param.locale; *p != 0; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// Sets the three locale variables for one test and puts them back.
class LocaleEnvironment {
public:
    // A null argument removes the variable, while an empty string sets it to empty; the cases need
    // both.
    LocaleEnvironment(const char* all, const char* ctype, const char* lang) {
        Set("LC_ALL", all);
        Set("LC_CTYPE", ctype);
        Set("LANG", lang);
    }
    ~LocaleEnvironment() {
        // Runs even when a check in the test fails, so the next test starts from the environment
        // the run began with.
        for (auto& [name, value] : saved_) {
            // No value means the variable did not exist before. It is removed again, since setting
            // it to empty would be a different state.
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    // A copy would restore the variables a second time, possibly in the middle of another test.
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

private:
    void Set(const std::string& name, const char* value) {
        const char* old = std::getenv(name.c_str());
        // The old value is copied before the change below, because setenv may invalidate the
        // pointer getenv returned.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }

    // Names with their earlier values. Each name is stored once, so the order of restoring does
    // not matter.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

struct EnvironmentCase {
    const char* name;
    // Null means unset, here and in the next two fields.
    const char* all;
    const char* ctype;
    const char* lang;
    int codePage;
};

// Names the case in test lists and failure messages.
void PrintTo(const EnvironmentCase& c, std::ostream* out) {
    *out << c.name;
}

class CodePageActiveTest : public testing::TestWithParam<EnvironmentCase> {};

TEST_P(CodePageActiveTest, FirstVariableSetWins) {
    const EnvironmentCase& c = GetParam();
    // Must be built before Active is called and live until it returns. As the cases share a
    // process and expect different code pages, Active has to follow the environment as it is at
    // the call.
    LocaleEnvironment environment(c.all, c.ctype, c.lang);
    EXPECT_EQ(CodePage::Active(), c.codePage);
}

// Covers the order LC_ALL, LC_CTYPE, LANG. In "EmptyIsNotSet" two empty values are passed over and
// LANG gives 950. In "C" the first variable does hold a value, so 1252 wins although LC_CTYPE
// names a Chinese locale.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodePageActiveTest,
    testing::Values(EnvironmentCase{"AllFirst", "zh_CN.UTF-8", "ja_JP", "ru_RU", 936},
                    EnvironmentCase{"CtypeSecond", nullptr, "ja_JP.UTF-8", "ru_RU", 932},
                    EnvironmentCase{"LangLast", nullptr, nullptr, "ru_RU.UTF-8", 1251},
                    EnvironmentCase{"EmptyIsNotSet", "", "", "zh_TW.UTF-8", 950},
                    EnvironmentCase{"NoneSet", nullptr, nullptr, nullptr, 1252},
                    EnvironmentCase{"C", "C", "zh_CN.UTF-8", nullptr, 1252}),
    [](const testing::TestParamInfo<EnvironmentCase>& testCase) { return testCase.param.name; });

struct EncodeCase {
    const char* name;
    int codePage;
    std::u16string text;
    // Written as Hex prints them: capital digits, one space between bytes.
    const char* bytes;
};

// Names the case in test lists and failure messages.
void PrintTo(const EncodeCase& c, std::ostream* out) {
    *out << c.name;
}

class CodePageFromUtf16Test : public testing::TestWithParam<EncodeCase> {};

// Compares complete output, so a missing, added or misplaced byte fails the case.
TEST_P(CodePageFromUtf16Test, GivesTheBytes) {
    const EncodeCase& c = GetParam();
    EXPECT_EQ(Hex(CodePage::FromUtf16(c.codePage, c.text)), c.bytes);
}

// A character the code page lacks costs one '?' (3F), however many units it has: the surrogate
// pair of U+1F600 gives a single 3F, and so does half a pair on its own. The NUL case passes its
// length, as the string would otherwise end after "a". In 932 the second byte of "表" is 5C, the
// same value as a backslash, and must come through as part of the pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodePageFromUtf16Test,
    testing::Values(EncodeCase{"Chinese936", 936, u"目录\\文件.txt",
                               "C4 BF C2 BC 5C CE C4 BC FE 2E 74 78 74"},
                    EncodeCase{"Empty", 936, u"", ""},
                    EncodeCase{"NulKept", 936, std::u16string(u"a\0b", 3), "61 00 62"},
                    EncodeCase{"ThaiNotIn936", 936, u"a\u0E01b", "61 3F 62"},
                    EncodeCase{"SurrogatePairIsOneCharacter", 936, u"\U0001F600", "3F"},
                    EncodeCase{"LoneLowSurrogate", 936, u"\xDC00x", "3F 78"},
                    EncodeCase{"LoneHighSurrogateAtTheEnd", 936, u"x\xD800", "78 3F"},
                    EncodeCase{"Accents1252", 1252, u"café€", "63 61 66 E9 80"},
                    EncodeCase{"ChineseNotIn1252", 1252, u"文件", "3F 3F"},
                    EncodeCase{"Japanese932", 932, u"表あ", "95 5C 82 A0"},
                    EncodeCase{"Big5_950", 950, u"中", "A4 A4"},
                    EncodeCase{"Korean949", 949, u"가", "B0 A1"},
                    EncodeCase{"Cyrillic1251", 1251, u"Ж", "C6"}),
    [](const testing::TestParamInfo<EncodeCase>& testCase) { return testCase.param.name; });

// The exact conversion: the same bytes as the whole-text conversion, or none
// at all where the code page lacks a character (nothing stands in for it).
struct ExactCase {
    // Used as the test's name, so it must be unique in the table and made of letters, digits and
    // underscores.
    const char* name;
    int codePage;
    std::u16string text;
    std::optional<std::string> bytes; // none: the code page lacks a character
};

void PrintTo(const ExactCase& c, std::ostream* out) {
    *out << c.name;
}

class CodePageExactTest : public testing::TestWithParam<ExactCase> {};

TEST_P(CodePageExactTest, GivesAllTheBytesOrNone) {
    const ExactCase& c = GetParam();
    // Old content shows whether the call replaces the string: on success it must not be added to,
    // and on failure it must be gone.
    std::string bytes = "left from before";
    // Twice: the second time the units are known already.
    for (int round = 0; round < 2; ++round) {
        const bool converted = CodePage::FromUtf16Exactly(c.codePage, c.text, bytes);
        // Needed beside the byte check, because an empty text that converts and a text that fails
        // both leave an empty string.
        EXPECT_EQ(converted, c.bytes.has_value()) << "round " << round;
        EXPECT_EQ(Hex(bytes), c.bytes ? *c.bytes : "") << "round " << round;
    }
}

// One lacking character empties the whole result: U+0E01 between "a" and "b" gives nothing, where
// the whole-text conversion gives 61 3F 62. In 1258 the single unit U+1EC7 becomes two bytes, EA
// for the letter and F2 for the mark below it, so units and bytes cannot be matched one to one
// there.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodePageExactTest,
    testing::Values(ExactCase{"Chinese936", 936, u"目录\\文件 100%.txt",
                              "C4 BF C2 BC 5C CE C4 BC FE 20 31 30 30 25 2E 74 78 74"},
                    ExactCase{"Empty", 936, u"", ""},
                    ExactCase{"ThaiNotIn936", 936, u"a\u0E01b", std::nullopt},
                    ExactCase{"SurrogatePair936", 936, u"a\U0001F600", std::nullopt},
                    ExactCase{"LoneSurrogate936", 936, u"a\xDC80", std::nullopt},
                    ExactCase{"Accents1252", 1252, u"café€", "63 61 66 E9 80"},
                    ExactCase{"ChineseNotIn1252", 1252, u"a文", std::nullopt},
                    ExactCase{"Japanese932", 932, u"表あ", "95 5C 82 A0"},
                    ExactCase{"Korean949", 949, u"가", "B0 A1"},
                    ExactCase{"Big5_950", 950, u"中", "A4 A4"},
                    // Code pages whose converters combine marks go through iconv
                    // whole: a letter with its mark, and a letter made of both.
                    ExactCase{"Vietnamese1258", 1258, u"Vi\u1EC7t", "56 69 EA F2 74"},
                    ExactCase{"Hebrew1255", 1255, u"\u05D0\u05D1", "E0 E1"}),
    [](const testing::TestParamInfo<ExactCase>& testCase) { return testCase.param.name; });

// Every unit of the basic plane but the surrogates, alone and between two
// letters, converts exactly as the whole-text conversion does where the code
// page holds it: the per-unit table gives the same bytes.
TEST(CodePageExactTest, EveryUnitAsTheWholeTextConversionGivesIt) {
    // One code page with two-byte characters and one with single bytes only.
    for (int codePage : {936, 1252}) {
        int lacking = 0;
        // The counter is wider than a unit: a char16_t would wrap from 0xFFFF to 0 and the loop
        // would never end.
        for (char32_t unit = 1; unit < 0x10000; ++unit) {
            if (unit >= 0xD800 && unit <= 0xDFFF)
                continue;
            // The letters show that the unit disturbs neither neighbour: their bytes 61 and 62
            // must stand at both ends.
            const std::u16string text = {u'a', static_cast<char16_t>(unit), u'b'};
            std::string bytes;
            const std::string whole = CodePage::FromUtf16(codePage, text);
            // The question mark itself does not come in here: it converts exactly, and its 61 3F
            // 62 is compared further down.
            if (!CodePage::FromUtf16Exactly(codePage, text, bytes)) {
                // Lacking: the whole-text conversion put '?' in its place.
                ASSERT_EQ(Hex(whole), "61 3F 62")
                    << codePage << " U+" << std::hex << static_cast<unsigned>(unit);
                ++lacking;
                continue;
            }
            // Stops at the first difference, as one wrong rule could otherwise report thousands of
            // units.
            ASSERT_EQ(Hex(bytes), Hex(whole))
                << codePage << " U+" << std::hex << static_cast<unsigned>(unit);
        }
        // Makes sure the branch for lacking characters ran at all; a conversion that claimed to
        // hold everything would fail here.
        EXPECT_GT(lacking, 0) << codePage;
    }
}

// The buffer form returns the number of bytes written, or -1 when the text does not fit.
TEST(CodePageBufferTest, FitsOrTellsItDidNot) {
    char buffer[5] = {'-', '-', '-', '-', '-'};
    EXPECT_EQ(CodePage::FromUtf16(936, u"文件", buffer, 5), 4);
    EXPECT_EQ(Hex(std::string(buffer, 4)), "CE C4 BC FE");
    char small[3] = {'-', '-', '-'};
    // "文" takes two of the three bytes and "件" needs two more, so the call reports failure with CE
    // C4 already written. A caller must therefore go by the return value and not by the buffer's
    // content.
    EXPECT_EQ(CodePage::FromUtf16(936, u"文件", small, 3), -1);
    EXPECT_EQ(Hex(std::string(small, 2)), "CE C4") << "the part that fits is there";
    // No room at all is a failure for a text that has characters.
    EXPECT_EQ(CodePage::FromUtf16(936, u"ab", nullptr, 0), -1);
    // An empty text succeeds with 0, which must not be confused with the -1 of a text that did not
    // fit.
    EXPECT_EQ(CodePage::FromUtf16(936, u"", buffer, 5), 0);
}

struct LeadCase {
    int codePage;
    unsigned char byte;
    // Whether the byte opens a two-byte character in that code page.
    bool lead;
};

// Names the case in test lists and failure messages.
void PrintTo(const LeadCase& c, std::ostream* out) {
    *out << c.codePage << "/" << int(c.byte);
}

class CodePageLeadByteTest : public testing::TestWithParam<LeadCase> {};

// The same byte can differ between code pages, 0x81 being a lead byte in 936 but not in 1252, so
// both go into the call and into the failure message.
TEST_P(CodePageLeadByteTest, KnowsTheLeadBytes) {
    const LeadCase& c = GetParam();
    EXPECT_EQ(CodePage::IsLeadByte(c.codePage, c.byte), c.lead)
        << "code page " << c.codePage << ", byte " << int(c.byte);
}

// Tests the edges of the ranges. In 936 lead bytes run from 81 to FE, with 80 and FF outside. In
// 932 there are two ranges, 81 to 9F and E0 to FC, and B1 between them is a character by itself.
// Single-byte code pages such as 1252 and 1251 have none.
INSTANTIATE_TEST_SUITE_P(Cases, CodePageLeadByteTest,
                         testing::Values(LeadCase{936, 0x41, false}, LeadCase{936, 0x80, false},
                                         LeadCase{936, 0x81, true}, LeadCase{936, 0xCE, true},
                                         LeadCase{936, 0xFE, true}, LeadCase{936, 0xFF, false},
                                         LeadCase{932, 0x81, true}, LeadCase{932, 0x9F, true},
                                         LeadCase{932, 0xA0, false}, LeadCase{932, 0xB1, false},
                                         LeadCase{932, 0xE0, true}, LeadCase{932, 0xFC, true},
                                         LeadCase{932, 0xFD, false}, LeadCase{949, 0xB0, true},
                                         LeadCase{950, 0xA4, true}, LeadCase{950, 0x80, false},
                                         LeadCase{1252, 0xE9, false}, LeadCase{1252, 0x81, false},
                                         LeadCase{1251, 0xC6, false}));

struct DecodeCase {
    const char* name;
    int codePage;
    std::string bytes;
    // U+FFFD where the bytes form no character.
    char16_t unit;
};

// Names the case in test lists and failure messages.
void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << c.name;
}

class CodePageToUtf16Test : public testing::TestWithParam<DecodeCase> {};

TEST_P(CodePageToUtf16Test, GivesOneUnit) {
    const DecodeCase& c = GetParam();
    auto bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
    // The length goes along so that a lead byte at the end is not paired with memory behind it.
    // Both sides are cast to int so that a failure prints numbers.
    EXPECT_EQ(int(CodePage::ToUtf16Unit(c.codePage, bytes, static_cast<int>(c.bytes.size()))),
              int(c.unit));
}

// U+FFFD is expected for each kind of bad input: a byte without a meaning (FF in 936, 81 in 1252),
// a lead byte followed by something that cannot complete it (81 20), a lead byte alone (CE) and no
// bytes at all. The byte 80 is valid in both 936 and 1252 and gives the euro sign.
INSTANTIATE_TEST_SUITE_P(Cases, CodePageToUtf16Test,
                         testing::Values(DecodeCase{"Ascii936", 936, "A", u'A'},
                                         DecodeCase{"Pair936", 936, "\xCE\xC4", u'文'},
                                         DecodeCase{"Euro936", 936, "\x80", u'€'},
                                         DecodeCase{"Undefined936", 936, "\xFF", u'\uFFFD'},
                                         DecodeCase{"BadTrail936", 936, "\x81\x20", u'\uFFFD'},
                                         DecodeCase{"LeadAlone936", 936, "\xCE", u'\uFFFD'},
                                         DecodeCase{"Accent1252", 1252, "\xE9", u'é'},
                                         DecodeCase{"Euro1252", 1252, "\x80", u'€'},
                                         DecodeCase{"Undefined1252", 1252, "\x81", u'\uFFFD'},
                                         DecodeCase{"Hiragana932", 932, "\x82\xA0", u'あ'},
                                         DecodeCase{"Backslash932", 932, "\x5C", u'\\'},
                                         DecodeCase{"Big5_950", 950, "\xA4\xA4", u'中'},
                                         DecodeCase{"Korean949", 949, "\xB0\xA1", u'가'},
                                         DecodeCase{"Thai874", 874, "\xA1", u'\u0E01'},
                                         DecodeCase{"Vietnamese1258", 1258, "a", u'a'},
                                         DecodeCase{"NoBytes", 936, "", u'\uFFFD'}),
                         [](const testing::TestParamInfo<DecodeCase>& testCase) {
                             // The names are already plain letters, digits and underscores, so
                             // unlike the locale names they need no replacing.
                             return testCase.param.name;
                         });

} // namespace
