/*
 * Checks how a text input stream cuts the bytes of a file into words, both in the 8-bit form, read
 * with the code page of the user's locale, and in the UTF-16 form that starts with FF FE.
 * WordReader puts the bytes into a temporary file, opens it and collects words with their counts
 * until a count of zero. Tests that depend on a code page set LC_ALL first and build the reader
 * after it.
 */
#include "IO/TextIStream.h"

#include "IO/ContainerFile.h"
#include "IO/FileStream.h"
#include "IOTestSupport.h"
#include "platform/text/CodePage.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

using Base_ns::String_cl;
using IO_ns::ContainerFile_cl;
using IO_ns::FileStream_tl;
using IO_ns::TextIStream_cl;
using IOTest::Bytes;
using IOTest::Capture;
using IOTest::Text;
using TestSupport::TempFolder;

// One result of ReadWord: the text it delivered and the count it returned. Both are compared,
// because they can differ: the bytes 61 00 62 give the text "a" with count 3.
struct Word {
    std::u16string text;
    int count;

    bool operator==(const Word&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints a word C with count 1 as "C"/1;
// without it a failed comparison would show the raw bytes of the struct.
void PrintTo(const Word& word, std::ostream* out) {
    *out << "\"" << Platform_ns::Utf16ToUtf8(word.text) << "\"/" << word.count;
}

const char* const kZh = "zh_CN.UTF-8";
const char* const kEn = "en_US.UTF-8";
// Space is left out here, unlike in the stream's default blanks, so a path or line with spaces
// stays together: "A B" is read as one word of 3 units.
const char16_t* const kImportBlanks = u"\t\r\n";

// A file of bytes read through a file stream, word by word.
class WordReader {
public:
    explicit WordReader(const std::string& bytes, const char16_t* blanks = kImportBlanks,
                        const char16_t* tokens = u"") {
        folder_.WriteFile("in.txt", bytes);
        stream_.GetContainer().OpenRead(String_cl(Platform_ns::Utf8ToUtf16(folder_ / "in.txt")));
        if (blanks != nullptr)
            stream_.SetBlankDelimiters(Text(blanks));
        stream_.SetTokenDelimiters(Text(tokens));
    }

    Word Next() {
        // The preset text makes an untouched string visible: if ReadWord returned 0 without
        // clearing it, "(unchanged)" would turn up in the comparison with the empty word.
        String_cl word(u"(unchanged)");
        int count = stream_.ReadWord(word);
        return Word{word.Std(), count};
    }

    // Every word up to the end (a bounded number, so a fault cannot loop).
    std::vector<Word> All() {
        std::vector<Word> words;
        for (int i = 0; i < 100000; ++i) {
            Word word = Next();
            // The end is told by the count and not by the text, since a word that starts with NUL
            // is empty and still counts: 00 61 gives "" with count 2.
            if (word.count == 0) {
                EXPECT_EQ(word.text, u"") << "the end leaves the word empty";
                break;
            }
            words.push_back(word);
        }
        return words;
    }

    FileStream_tl<TextIStream_cl>& Stream() { return stream_; }

private:
    // Members are destroyed in reverse order, so the stream goes before the folder that holds its
    // open file. Keep this order.
    TempFolder folder_;
    FileStream_tl<TextIStream_cl> stream_;
};

// bytes is hex text for Bytes(); name becomes part of the test's name, so it must be unique and
// hold just letters, digits and underscores.
struct ReadCase {
    const char* name;
    const char* locale;
    const char* bytes;
    // nullptr keeps the default blanks " \t\r\n".
    const char16_t* blanks;
    // Characters that end a word and are also delivered as words of their own: with the comma, 61
    // 62 2C 63 64 gives "ab", ",", "cd". Blanks are dropped instead, and a character in both sets
    // acts as a token.
    const char16_t* tokens;
    std::vector<Word> words;
};

// Names the case in test lists and failure messages.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

class TextIStreamTest : public testing::TestWithParam<ReadCase> {};

// The locale object is built before the reader and destroyed after it, so the same code page holds
// during the whole reading.
TEST_P(TextIStreamTest, DeliversTheWords) {
    const ReadCase& c = GetParam();
    IOTest::ScopedLocale locale(c.locale);
    WordReader reader(Bytes(c.bytes), c.blanks, c.tokens);
    EXPECT_EQ(reader.All(), c.words);
    EXPECT_EQ(reader.Next(), (Word{u"", 0})) << "the end holds";
}

// In code page 936 the pairs CE C4 and BC FE become one unit each, so the name of 8 bytes counts
// 6. 80 and FF take no second byte: 80 41 FF 42 gives 4 units. CE is a lead byte and swallows the
// 0A after it, which then ends no word. FE FF is no mark: in the English locale all six bytes
// count, while the text stops at the first NUL, after "þÿA".
INSTANTIATE_TEST_SUITE_P(
    Cases, TextIStreamTest,
    testing::Values(
        ReadCase{"EightBitPaths",
                 kZh,
                 "43 3A 5C 61 2E 74 78 74 0D 0A CE C4 BC FE 2E 74 78 74 0D 0A",
                 kImportBlanks,
                 u"",
                 {{u"C:\\a.txt", 8}, {u"文件.txt", 6}}},
        ReadCase{"Utf16LinesKeepSpaces",
                 kZh,
                 "FF FE 41 00 20 00 42 00 0D 00 0A 00 0D 00 0A 00 43 00",
                 kImportBlanks,
                 u"",
                 {{u"A B", 3}, {u"C", 1}}},
        ReadCase{"DefaultBlanks", kZh, "61 20 62 0D 0A", nullptr, u"", {{u"a", 1}, {u"b", 1}}},
        ReadCase{"TokenDelimiter",
                 kZh,
                 "61 62 2C 63 64",
                 u" ",
                 u",",
                 {{u"ab", 2}, {u",", 1}, {u"cd", 2}}},
        ReadCase{"EmptyFile", kZh, "", kImportBlanks, u"", {}},
        ReadCase{"OneByte", kZh, "41", kImportBlanks, u"", {}},
        ReadCase{"OnlyTheMark", kZh, "FF FE", kImportBlanks, u"", {}},
        ReadCase{"OddTrailingByteIgnored", kZh, "FF FE 41 00 42", kImportBlanks, u"", {{u"A", 1}}},
        ReadCase{
            "Utf8MarkIsEightBit", kZh, "EF BB BF 61", kImportBlanks, u"", {{u"\u9518\u7E1C", 2}}},
        ReadCase{
            "BigEndianMarkIsEightBit", kEn, "FE FF 41 00 42 00", kImportBlanks, u"", {{u"þÿA", 6}}},
        ReadCase{"SingleByteCodePageKeepsEveryByte",
                 kEn,
                 "63 61 66 E9 5C 78 0D 0A 79",
                 kImportBlanks,
                 u"",
                 {{u"café\\x", 6}, {u"y", 1}}},
        ReadCase{
            "ByteThatIsNoLeadIn936", kZh, "80 41 FF 42", kImportBlanks, u"", {{u"€A\uFFFDB", 4}}},
        ReadCase{
            "LeadByteTakesTheNextByte", kZh, "CE 0A 41", kImportBlanks, u"", {{u"\uFFFDA", 2}}},
        ReadCase{"PairThenEnd", kZh, "41 CE C4", kImportBlanks, u"", {{u"A文", 2}}},
        ReadCase{
            "In932", "ja_JP.UTF-8", "82 A0 0D 0A 41", kImportBlanks, u"", {{u"あ", 1}, {u"A", 1}}},
        ReadCase{"NulCutsTheWordNotTheCount",
                 kZh,
                 "61 00 62 0D 0A 63",
                 kImportBlanks,
                 u"",
                 {{u"a", 3}, {u"c", 1}}},
        ReadCase{"WordStartingWithNulIsEmpty",
                 kZh,
                 "00 61 0D 0A 63",
                 kImportBlanks,
                 u"",
                 {{u"", 2}, {u"c", 1}}},
        ReadCase{"ConsecutiveBlanksAndEdges",
                 kZh,
                 "20 20 61 09 09 0D 0A 62 20",
                 nullptr,
                 u"",
                 {{u"a", 1}, {u"b", 1}}},
        ReadCase{"TokensAtEveryPlace",
                 kZh,
                 "2C 2C 61 20 2C 62 2C",
                 u" ",
                 u",",
                 {{u",", 1}, {u",", 1}, {u"a", 1}, {u",", 1}, {u"b", 1}, {u",", 1}}},
        ReadCase{
            "TokenWinsOverBlank", kZh, "61 2C 62", u", ", u",", {{u"a", 1}, {u",", 1}, {u"b", 1}}},
        ReadCase{"Utf16Token",
                 kZh,
                 "FF FE 61 00 2C 00 62 00",
                 kImportBlanks,
                 u",",
                 {{u"a", 1}, {u",", 1}, {u"b", 1}}},
        ReadCase{
            "Utf16Surrogates", kZh, "FF FE 3D D8 00 DE", kImportBlanks, u"", {{u"\U0001F600", 2}}}),
    [](const testing::TestParamInfo<ReadCase>& testCase) { return testCase.param.name; });

struct LongWordCase {
    const char* name;
    bool utf16;
    int length;
    bool raises;
};

// Names the case in test lists and failure messages.
void PrintTo(const LongWordCase& c, std::ostream* out) {
    *out << c.name;
}

class TextIStreamLongWordTest : public testing::TestWithParam<LongWordCase> {};

// 32767 units are still delivered and 32768 raise. The line end and the "b" after the long word
// show where reading stands afterwards: in both outcomes "b" is the next word.
TEST_P(TextIStreamLongWordTest, HoldsAtMost32767Units) {
    const LongWordCase& c = GetParam();
    IOTest::ScopedLocale locale(kZh);
    std::u16string expected(static_cast<size_t>(c.length), u'文');
    std::string bytes = c.utf16 ? Bytes("FF FE") : "";
    for (int i = 0; i < c.length; ++i)
        bytes += c.utf16 ? Bytes("87 65") : Bytes("CE C4");
    bytes += c.utf16 ? Bytes("0D 00 0A 00 62 00") : Bytes("0D 0A 62");
    WordReader reader(bytes);
    if (c.raises) {
        // The string starts non-empty so that the IsEmpty check below proves the failed read
        // cleared it. ReadWord is called directly, because Next would lose the string when the
        // error passes through it.
        String_cl word(u"x");
        IOTest::RaisedError error = Capture([&] { reader.Stream().ReadWord(word); });
        ASSERT_TRUE(error.raised);
        EXPECT_TRUE(error.isSysError);
        EXPECT_EQ(error.message, "太长的单词。");
        EXPECT_EQ(error.className, "TextIStream_cl");
        EXPECT_TRUE(error.file.ends_with("TextIStream.cpp")) << error.file;
        EXPECT_TRUE(word.IsEmpty());
        // The bytes read so far are consumed; reading goes on after them.
        EXPECT_EQ(reader.All(), (std::vector<Word>{{u"b", 1}}));
    } else {
        EXPECT_EQ(reader.All(), (std::vector<Word>{{expected, c.length}, {u"b", 1}}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TextIStreamLongWordTest,
                         testing::Values(LongWordCase{"EightBit999", false, 999, false},
                                         LongWordCase{"EightBit1000", false, 1000, false},
                                         LongWordCase{"EightBit4096", false, 4096, false},
                                         LongWordCase{"EightBit32767", false, 32767, false},
                                         LongWordCase{"EightBit32768", false, 32768, true},
                                         LongWordCase{"Utf16_999", true, 999, false},
                                         LongWordCase{"Utf16_1000", true, 1000, false},
                                         LongWordCase{"Utf16_32767", true, 32767, false},
                                         LongWordCase{"Utf16_32768", true, 32768, true}),
                         [](const testing::TestParamInfo<LongWordCase>& testCase) {
                             return testCase.param.name;
                         });

TEST(TextIStreamEndTest, WordOf999UnitsAtTheEndIsDelivered) {
    WordReader reader(std::string(999, 'w'));
    EXPECT_EQ(reader.All(), (std::vector<Word>{{std::u16string(999, u'w'), 999}}));
}

TEST(TextIStreamEndTest, WordOf32767UnitsAtTheEndIsDelivered) {
    WordReader reader(std::string(32767, 'w'));
    EXPECT_EQ(reader.All(), (std::vector<Word>{{std::u16string(32767, u'w'), 32767}}));
}

// The two blanks are skipped and 41 42 are taken as "AB", then CE needs a second byte that the
// file lacks. The error discards the whole word, "AB" included, and the next read reports the end
// instead of raising again.
TEST(TextIStreamErrorTest, LeadByteAtTheEndRaisesMissingSecondByte) {
    IOTest::ScopedLocale locale(kZh);
    WordReader reader(Bytes("0D 0A 41 42 CE"));
    String_cl word(u"x");
    IOTest::RaisedError error = Capture([&] { reader.Stream().ReadWord(word); });
    ASSERT_TRUE(error.raised);
    EXPECT_TRUE(error.isSysError);
    EXPECT_EQ(error.message, "多字符转化成宽字符失败，无法找到配对字节。");
    EXPECT_EQ(error.className, "TextIStream_cl");
    EXPECT_EQ(error.remark, "");
    EXPECT_TRUE(word.IsEmpty());
    EXPECT_EQ(reader.Next(), (Word{u"", 0}));
}

// The same position at the end of the file, but in code page 1252 E9 is a complete letter; in 936
// it would be a lead byte and raise as above.
TEST(TextIStreamErrorTest, AccentedLetterAtTheEndIn1252IsNoLeadByte) {
    IOTest::ScopedLocale locale(kEn);
    WordReader reader(Bytes("63 61 66 E9"));
    EXPECT_EQ(reader.All(), (std::vector<Word>{{u"café", 4}}));
}

TEST(TextIStreamErrorTest, UnopenedContainerRaisesTheReadModeError) {
    ContainerFile_cl container;
    TextIStream_cl stream(&container);
    String_cl word;
    IOTest::RaisedError error = Capture([&] { stream.ReadWord(word); });
    ASSERT_TRUE(error.raised);
    EXPECT_EQ(error.message, "在读模式没有开启的情况下进行了读相关操作。");
    EXPECT_EQ(error.className, "ContainerFile_cl");
}

struct StartCase {
    const char* name;
    const char* bytes;
    // Bytes read through the container before the first word.
    int skipped;
    std::vector<Word> words;
};

// Names the case in test lists and failure messages.
void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.name;
}

class TextIStreamStartTest : public testing::TestWithParam<StartCase> {};

// The form is decided from the first two bytes wherever the container stands;
// reading then starts where it stood, after the mark, or on a unit boundary.
TEST_P(TextIStreamStartTest, StartsFromTheContainersPosition) {
    const StartCase& c = GetParam();
    IOTest::ScopedLocale locale(kZh);
    WordReader reader(Bytes(c.bytes));
    char skipped[8];
    if (c.skipped > 0) {
        ASSERT_TRUE(reader.Stream().GetContainer().Read(skipped, c.skipped));
    }
    EXPECT_EQ(reader.All(), c.words);
}

// FF FE takes offsets 0 and 1. A skip of 1 lands inside the mark, so reading starts at 2 and gives
// "ab"; 3 lies within the unit at 2, so reading moves on to 4 and gives "bc", the same as a skip
// of 4. Without a mark no byte is passed over: a skip of 2 in 61 62 63 64 gives "cd".
INSTANTIATE_TEST_SUITE_P(
    Cases, TextIStreamStartTest,
    testing::Values(StartCase{"Utf16AtOne", "FF FE 61 00 62 00", 1, {{u"ab", 2}}},
                    StartCase{"Utf16AtOdd", "FF FE 61 00 62 00 63 00", 3, {{u"bc", 2}}},
                    StartCase{"Utf16AtEven", "FF FE 61 00 62 00 63 00", 4, {{u"bc", 2}}},
                    StartCase{"EightBitWhereItStood", "61 62 63 64", 2, {{u"cd", 2}}}),
    [](const testing::TestParamInfo<StartCase>& testCase) { return testCase.param.name; });

// Many lines, past the container's buffer, with a token that sends each word
// back to be read again: every word comes out once and in order.
struct LongFileCase {
    const char* name;
    bool utf16;
};

// Names the case in test lists and failure messages.
void PrintTo(const LongFileCase& c, std::ostream* out) {
    *out << c.name;
}

class TextIStreamLongFileTest : public testing::TestWithParam<LongFileCase> {};

TEST_P(TextIStreamLongFileTest, EveryWordInOrder) {
    IOTest::ScopedLocale locale(kZh);
    const bool utf16 = GetParam().utf16;
    std::string bytes = utf16 ? Bytes("FF FE") : "";
    std::vector<Word> expected;
    for (int line = 0; line < 6000; ++line) {
        std::string number = std::to_string(line);
        std::u16string folder = u"目录" + std::u16string(number.begin(), number.end());
        for (char16_t unit : folder + u"," + u"文件.txt\r\n") {
            if (utf16) {
                bytes += static_cast<char>(unit & 0xFF);
                bytes += static_cast<char>(unit >> 8);
            } else {
                // Converting unit by unit is correct only while no character here needs a
                // surrogate pair.
                bytes += Platform_ns::CodePage::FromUtf16(936, std::u16string(1, unit));
            }
        }
        expected.push_back({folder, static_cast<int>(folder.size())});
        expected.push_back({u",", 1});
        expected.push_back({u"文件.txt", 6});
    }
    // Fails the test if the buffer ever grows so large that the file no longer spans several
    // refills, instead of letting it pass without testing them.
    ASSERT_GT(bytes.size(), 3u * IO_ns::ContainerFile_cl::kBufferSize);
    WordReader reader(bytes, kImportBlanks, u",");
    EXPECT_EQ(reader.All(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextIStreamLongFileTest,
                         testing::Values(LongFileCase{"EightBit", false},
                                         LongFileCase{"Utf16", true}),
                         [](const testing::TestParamInfo<LongFileCase>& testCase) {
                             return testCase.param.name;
                         });

} // namespace
