/*
 * Checks how UTF-16 text becomes code page bytes, by writing through a stream into a file and
 * comparing the file as hex. The stream converts and its container owns the file, so each file
 * test opens the container, writes through the stream, closes the container and reads the file
 * back. The failure tests hand the stream a container of their own, either unopened or one that
 * stops accepting bytes, to see which class raises the error.
 */
#include "IO/ATextOStream.h"

#include "IO/ContainerFile.h"
#include "IO/FileStream.h"
#include "IOTestSupport.h"
#include "platform/text/CodePage.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using Base_ns::String_cl;
using IO_ns::ATextOStream_cl;
using IO_ns::ContainerFile_cl;
using IO_ns::FileStream_tl;
using IOTest::Capture;
using IOTest::Hex;
using IOTest::Text;
using TestSupport::TempFolder;

// One row of the conversion table: the locale selects the code page, and bytes is the expected
// file content as hex pairs separated by spaces.
struct AnsiCase {
    const char* name;
    const char* locale;
    // Writes the String_cl form when maxCount is 0, else the counted form.
    std::u16string text;
    int maxCount;
    const char* bytes;
};

// Names the case in test lists and failure messages.
void PrintTo(const AnsiCase& c, std::ostream* out) {
    *out << c.name;
}

class ATextOStreamTest : public testing::TestWithParam<AnsiCase> {};

TEST_P(ATextOStreamTest, WritesTheCodePageBytes) {
    const AnsiCase& c = GetParam();
    TempFolder folder;
    {
        // The inner scope destroys the stream before the file is read back. Close has to come
        // first, because a file still being written is deleted when its container is destroyed.
        FileStream_tl<ATextOStream_cl> stream(Platform_ns::CodePage::ForLocale(c.locale));
        stream.GetContainer().OpenWrite(String_cl(Platform_ns::Utf8ToUtf16(folder / "a.txt")));
        if (c.maxCount == 0)
            stream.Write(Text(c.text));
        else
            stream.Write(c.text.c_str(), c.maxCount);
        stream.GetContainer().Close();
    }
    EXPECT_EQ(Hex(TempFolder::ReadFile(folder / "a.txt")), c.bytes);
}

// Texts with a NUL inside are built with an explicit length, since a plain literal would end at
// the NUL. CutAtMaxCount counts UTF-16 units, not bytes: three units give two double-byte
// characters and a backslash, five bytes. A character outside the code page becomes one 3F, and a
// surrogate pair also gives one, not two.
INSTANTIATE_TEST_SUITE_P(
    Cases, ATextOStreamTest,
    testing::Values(
        AnsiCase{"EmptyString", "zh_CN.UTF-8", u"", 0, ""},
        AnsiCase{"EmbeddedNulCutsTheString", "zh_CN.UTF-8", std::u16string(u"a\0b", 3), 0, "61"},
        AnsiCase{"LeadingNul", "zh_CN.UTF-8", std::u16string(u"\0b", 2), 0, ""},
        AnsiCase{"LineEndWithRoomForTheNul", "zh_CN.UTF-8", u"\r\n", 3, "0D 0A"},
        AnsiCase{"CutAtMaxCount", "zh_CN.UTF-8", u"目录\\文件", 3, "C4 BF C2 BC 5C"},
        AnsiCase{"StopsAtNul", "zh_CN.UTF-8", std::u16string(u"md\0x", 4), 4, "6D 64"},
        AnsiCase{"NotIn936", "zh_CN.UTF-8", u"a\u0E01b", 0, "61 3F 62"},
        AnsiCase{"SurrogatePairNotIn936", "zh_CN.UTF-8", u"a\U0001F600b", 0, "61 3F 62"},
        AnsiCase{"LoneSurrogate", "zh_CN.UTF-8", u"a\xD800", 0, "61 3F"},
        AnsiCase{"In1252", "en_US.UTF-8", u"café€", 0, "63 61 66 E9 80"},
        AnsiCase{"ChineseNotIn1252", "en_US.UTF-8", u"文x", 0, "3F 78"},
        AnsiCase{"In932", "ja_JP.UTF-8", u"あ", 0, "82 A0"}),
    [](const testing::TestParamInfo<AnsiCase>& testCase) { return testCase.param.name; });

// The code page is the one the stream was given: the environment, read by the
// caller, plays no part once the stream is made.
TEST(ATextOStreamCodePageTest, WritesInTheCodePageGivenWhateverTheLocale) {
    // Under this locale the table above writes code page 1252, where Chinese characters become 3F,
    // so the expected C4 BF C2 BC can come only from the 936 passed to the constructor.
    IOTest::ScopedLocale locale("en_US.UTF-8");
    TempFolder folder;
    {
        FileStream_tl<ATextOStream_cl> stream(936);
        stream.GetContainer().OpenWrite(String_cl(Platform_ns::Utf8ToUtf16(folder / "a.txt")));
        stream.Write(Text(u"目录"));
        EXPECT_EQ(stream.CodePageNumber(), 936);
        stream.GetContainer().Close();
    }
    EXPECT_EQ(Hex(TempFolder::ReadFile(folder / "a.txt")), "C4 BF C2 BC");
}

TEST(ATextOStreamNothingTest, NullEmptyOrNoCountWritesNothingAndRaisesNothing) {
    TempFolder folder;
    {
        FileStream_tl<ATextOStream_cl> stream(936);
        stream.GetContainer().OpenWrite(String_cl(Platform_ns::Utf8ToUtf16(folder / "n.txt")));
        // One Capture spans the five calls, so an error from any of them fails the check. The null
        // pointer comes with a positive count, so the pointer itself must be tested before it is
        // read.
        EXPECT_FALSE(Capture([&] {
                         stream.Write(nullptr, 5);
                         stream.Write(u"", 5);
                         stream.Write(u"abc", 0);
                         stream.Write(u"abc", -1);
                         stream.Write(String_cl());
                     }).raised);
        stream.GetContainer().Close();
    }
    EXPECT_EQ(TempFolder::ReadFile(folder / "n.txt"), "");
}

// The stream can be built on an unopened container; the error comes at the first write and carries
// the container's class name, not the stream's.
TEST(ATextOStreamUnopenedTest, RaisesTheWriteModeError) {
    ContainerFile_cl container;
    ATextOStream_cl stream(&container, 936);
    IOTest::RaisedError error = Capture([&] { stream.Write(Text(u"a")); });
    ASSERT_TRUE(error.raised);
    EXPECT_EQ(error.message, "在写模式没有开启的情况下进行了写相关操作。");
    EXPECT_EQ(error.className, "ContainerFile_cl");
}

// failAfter is the number of bytes the container takes before it refuses more; stored is what it
// holds afterwards, as hex.
struct FailureCase {
    const char* name;
    bool counted;
    size_t failAfter;
    const char* stored;
};

// Names the case in test lists and failure messages.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class ATextOStreamFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(ATextOStreamFailureTest, RaisesNotEnoughSpace) {
    const FailureCase& c = GetParam();
    IOTest::FailingContainer container(c.failAfter);
    ATextOStream_cl stream(&container, 936);
    IOTest::RaisedError error = Capture([&] {
        if (c.counted)
            stream.Write(u"文件", 2);
        else
            stream.Write(Text(u"文件"));
    });
    // Stops here when nothing was raised, as the fields checked below would then describe no
    // error.
    ASSERT_TRUE(error.raised);
    EXPECT_FALSE(error.isSysError);
    EXPECT_EQ(error.message, "没有足够的空间写。");
    EXPECT_EQ(error.remark, "");
    EXPECT_EQ(error.className, "ATextOStream_cl");
    EXPECT_TRUE(error.file.ends_with("ATextOStream.cpp")) << error.file;
    EXPECT_EQ(Hex(container.Stored()), c.stored);
}

// In code page 936 the text is CE C4 BC FE. A limit of 3 cuts the second character in half and a
// limit of 1 cuts the first, so bytes accepted before the failure stay stored even when they end
// inside a character.
INSTANTIATE_TEST_SUITE_P(Cases, ATextOStreamFailureTest,
                         testing::Values(FailureCase{"String", false, 3, "CE C4 BC"},
                                         FailureCase{"Counted", true, 1, "CE"}),
                         [](const testing::TestParamInfo<FailureCase>& testCase) {
                             return testCase.param.name;
                         });

} // namespace
