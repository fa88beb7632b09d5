/*
 * Checks the exact bytes that a wide text output stream writes, UTF-16 units with the low byte
 * first after an FF FE mark, and the errors it raises. The fixture's tests write to a file and end
 * with Written, which returns its bytes as hex. The failure tests put a container in memory with
 * limited room in place of the file.
 */
#include "IO/WTextOStream.h"

#include "IO/ContainerFile.h"
#include "IO/FileStream.h"
#include "IOTestSupport.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using Base_ns::String_cl;
using IO_ns::ContainerFile_cl;
using IO_ns::FileStream_tl;
using IO_ns::WTextOStream_cl;
using IOTest::Capture;
using IOTest::Hex;
using IOTest::Text;
using TestSupport::TempFolder;

class WTextOStreamTest : public testing::Test {
protected:
    WTextOStreamTest() { stream_.GetContainer().OpenWrite(Name()); }

    String_cl Name() const { return String_cl(Platform_ns::Utf8ToUtf16(folder_ / "w.txt")); }

    // Closes the container first, so it has to be the last step of a test.
    std::string Written() {
        stream_.GetContainer().Close();
        return Hex(TempFolder::ReadFile(folder_ / "w.txt"));
    }

    TempFolder folder_;
    FileStream_tl<WTextOStream_cl> stream_;
};

TEST_F(WTextOStreamTest, NothingWrittenLeavesAnEmptyFile) {
    EXPECT_EQ(Written(), "");
}

// The mark belongs to the first write and not to opening the file, so even a text without units
// brings it.
TEST_F(WTextOStreamTest, FirstWriteOfAnEmptyTextStillWritesTheMark) {
    stream_.Write(String_cl());
    EXPECT_EQ(Written(), "FF FE");
}

TEST_F(WTextOStreamTest, MarkComesOnlyOnce) {
    stream_.Write(Text(u"a"));
    stream_.Write(u"b", 1);
    stream_.Write(7);
    EXPECT_EQ(Written(), "FF FE 61 00 62 00 37 00");
}

TEST_F(WTextOStreamTest, NoMarkAfterTheStart) {
    // The single byte moves the container off its start, so no mark follows and y comes straight
    // after it as 79 00.
    ASSERT_TRUE(stream_.GetContainer().Write("x", 1));
    stream_.Write(Text(u"y"));
    EXPECT_EQ(Written(), "78 79 00");
}

// The second stream has written nothing itself and must tell from the container that the text has
// already begun.
TEST_F(WTextOStreamTest, SecondStreamOnTheSameContainerWritesNoMark) {
    stream_.Write(Text(u"a"));
    WTextOStream_cl second(&stream_.GetContainer());
    second.Write(Text(u"b"));
    EXPECT_EQ(Written(), "FF FE 61 00 62 00");
}

struct CountCase {
    const char* name;
    const char16_t* text;
    int maxCount;
    const char* bytes;
};

// Names the case in test lists and failure messages.
void PrintTo(const CountCase& c, std::ostream* out) {
    *out << c.name;
}

class WTextOStreamCountTest : public testing::TestWithParam<CountCase> {};

TEST_P(WTextOStreamCountTest, WritesUnitsBeforeTheNulUpToMaxCount) {
    const CountCase& c = GetParam();
    TempFolder folder;
    {
        FileStream_tl<WTextOStream_cl> stream;
        stream.GetContainer().OpenWrite(String_cl(Platform_ns::Utf8ToUtf16(folder / "c.txt")));
        stream.Write(c.text, c.maxCount);
        stream.GetContainer().Close();
    }
    EXPECT_EQ(Hex(TempFolder::ReadFile(folder / "c.txt")), c.bytes);
}

// In "ab\0cd" the NUL ends the text after two units although 5 are allowed. A count of 0 or below
// writes no units but still brings the mark. The surrogate pair is one character and uses up a
// count of 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, WTextOStreamCountTest,
    testing::Values(CountCase{"LineEndWithRoomForTheNul", u"\r\n", 3, "FF FE 0D 00 0A 00"},
                    CountCase{"CutAtMaxCount", u"abcdef", 3, "FF FE 61 00 62 00 63 00"},
                    CountCase{"StopsAtNul", u"ab\0cd", 5, "FF FE 61 00 62 00"},
                    CountCase{"MaxCountZero", u"abc", 0, "FF FE"},
                    CountCase{"MaxCountNegative", u"abc", -4, "FF FE"},
                    CountCase{"Surrogates", u"\U0001F600", 2, "FF FE 3D D8 00 DE"}),
    [](const testing::TestParamInfo<CountCase>& testCase) { return testCase.param.name; });

// A string object has its own length, so the NUL is written as 00 00, whereas the form with a
// maximum count stops there. The explicit 3 is needed to get the NUL into the string at all.
TEST_F(WTextOStreamTest, EmbeddedNulIsWrittenWhole) {
    stream_.Write(String_cl(std::u16string(u"a\0b", 3)));
    EXPECT_EQ(Written(), "FF FE 61 00 00 00 62 00");
}

// The mark is already out when the container rejects the null pointer, so the file is left with FF
// FE.
TEST_F(WTextOStreamTest, NullTextRaisesTheContainersNullPointerError) {
    IOTest::RaisedError error = Capture([&] { stream_.Write(nullptr, 5); });
    ASSERT_TRUE(error.raised);
    EXPECT_TRUE(error.isSysError);
    EXPECT_EQ(error.message, "空指针。");
    EXPECT_EQ(error.className, "ContainerFile_cl");
    EXPECT_EQ(Written(), "FF FE");
}

TEST(WTextOStreamUnopenedTest, WritesNoMarkAndRaisesTheWriteModeError) {
    ContainerFile_cl container;
    WTextOStream_cl stream(&container);
    IOTest::RaisedError error = Capture([&] { stream.Write(Text(u"a")); });
    ASSERT_TRUE(error.raised);
    EXPECT_EQ(error.message, "在写模式没有开启的情况下进行了写相关操作。");
    EXPECT_EQ(error.className, "ContainerFile_cl");
}

struct FailureCase {
    const char* name;
    size_t failAfter;
    const char* stored;
};

// Names the case in test lists and failure messages.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class WTextOStreamFailureTest : public testing::TestWithParam<FailureCase> {};

// No room on the disk: the user is told, with the stream's own error.
TEST_P(WTextOStreamFailureTest, RaisesNotEnoughSpace) {
    const FailureCase& c = GetParam();
    IOTest::FailingContainer container(c.failAfter);
    WTextOStream_cl stream(&container);
    // Both writes together need 10 bytes: 2 for the mark, 4 for "ab" and 4 for "cd". A limit of 1
    // therefore fails in the mark, 4 after the "a", and 7 in the middle of the "c".
    IOTest::RaisedError error = Capture([&] {
        stream.Write(Text(u"ab"));
        stream.Write(u"cd", 2);
    });
    ASSERT_TRUE(error.raised);
    EXPECT_FALSE(error.isSysError);
    EXPECT_EQ(error.message, "没有足够的空间写。");
    EXPECT_EQ(error.remark, "");
    EXPECT_EQ(error.className, "WTextOStream_cl");
    EXPECT_TRUE(error.file.ends_with("WTextOStream.cpp")) << error.file;
    EXPECT_EQ(Hex(container.Stored()), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WTextOStreamFailureTest,
    testing::Values(FailureCase{"InTheMark", 1, "FF"}, FailureCase{"InTheString", 4, "FF FE 61 00"},
                    FailureCase{"InTheCountedText", 7, "FF FE 61 00 62 00 63"}),
    [](const testing::TestParamInfo<FailureCase>& testCase) { return testCase.param.name; });

// Nothing fits, so the container stays at position 0 and the second write stands at the start
// again. An attempt that raised nothing would leave the message empty and fail the comparison.
TEST(WTextOStreamMarkFailureTest, MarkIsTriedAgainAfterItFailed) {
    IOTest::FailingContainer container(0);
    WTextOStream_cl stream(&container);
    for (int attempt = 0; attempt < 2; ++attempt) {
        IOTest::RaisedError error = Capture([&] { stream.Write(Text(u"a")); });
        EXPECT_EQ(error.message, "没有足够的空间写。") << "attempt " << attempt;
    }
}

} // namespace
