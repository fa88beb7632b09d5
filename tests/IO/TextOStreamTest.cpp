// The byte forms and number texts that both output streams share.
#include "IO/ATextOStream.h"
#include "IO/FileStream.h"
#include "IO/WTextOStream.h"

#include "IOTestSupport.h"
#include "platform/text/CodePage.h"
#include "support/TempFolder.h"

#include <climits>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Base_ns::String_cl;
using IO_ns::ATextOStream_cl;
using IO_ns::FileStream_tl;
using IO_ns::TextOStream_cl;
using IO_ns::WTextOStream_cl;
using IOTest::Bytes;
using IOTest::Hex;
using IOTest::Text;

// Writes a new file through the stream kind and returns its bytes.
std::string WrittenBytes(bool wide, const std::function<void(TextOStream_cl&)>& write) {
    TestSupport::TempFolder folder;
    String_cl name(Platform_ns::Utf8ToUtf16(folder / "out.txt"));
    if (wide) {
        FileStream_tl<WTextOStream_cl> stream;
        stream.GetContainer().OpenWrite(name);
        write(stream);
        // Closed before the file is read back below, so that the comparison sees the finished
        // file.
        stream.GetContainer().Close();
    } else {
        // The code page is taken from the user's locale at this moment, so a caller that needs a
        // certain one must set LC_ALL before calling.
        FileStream_tl<ATextOStream_cl> stream(Platform_ns::CodePage::Active());
        stream.GetContainer().OpenWrite(name);
        write(stream);
        stream.GetContainer().Close();
    }
    return TestSupport::TempFolder::ReadFile(folder / "out.txt");
}

struct ByteFormCase {
    const char* name;
    bool wide;
    std::u16string path;
    const char* bytes;
};

// Names the case in test lists and failure messages.
void PrintTo(const ByteFormCase& c, std::ostream* out) {
    *out << c.name;
}

class ByteFormTest : public testing::TestWithParam<ByteFormCase> {};

// A path, then its line end with a maximum count, as the list export and the
// batch file write them, in code page 936.
TEST_P(ByteFormTest, PathAndLineEnd) {
    const ByteFormCase& c = GetParam();
    IOTest::ScopedLocale locale("zh_CN.UTF-8");
    std::string bytes = WrittenBytes(c.wide, [&](TextOStream_cl& stream) {
        stream.Write(Text(c.path));
        // The count of 3 covers the two characters and the closing NUL. It is an upper limit:
        // writing stops before the NUL, so the bytes end with 0D 0A, or 0D 00 0A 00 in the wide
        // form.
        stream.Write(u"\r\n", 3);
    });
    EXPECT_EQ(Hex(bytes), c.bytes);
}

// 目 is U+76EE: low byte first it is EE 76 in the wide form, and C4 BF in code page 936. The ANSI
// form carries no mark at the start.
INSTANTIATE_TEST_SUITE_P(
    Cases, ByteFormTest,
    testing::Values(
        ByteFormCase{"WideAscii", true, u"C:\\a.txt",
                     "FF FE 43 00 3A 00 5C 00 61 00 2E 00 74 00 78 00 74 00 0D 00 0A 00"},
        ByteFormCase{"WideChinese", true, u"目录\\文件.txt",
                     "FF FE EE 76 55 5F 5C 00 87 65 F6 4E 2E 00 74 00 78 00 74 00 0D 00 0A 00"},
        ByteFormCase{"AnsiAscii", false, u"C:\\a.txt", "43 3A 5C 61 2E 74 78 74 0D 0A"},
        ByteFormCase{"AnsiChinese", false, u"目录\\文件.txt",
                     "C4 BF C2 BC 5C CE C4 BC FE 2E 74 78 74 0D 0A"}),
    [](const testing::TestParamInfo<ByteFormCase>& testCase) { return testCase.param.name; });

// write holds a call rather than a value, because the argument's type picks the overload of Write:
// int, unsigned or double.
struct NumberCase {
    const char* name;
    std::function<void(TextOStream_cl&)> write;
    const char* text;
};

// Names the case in test lists and failure messages.
void PrintTo(const NumberCase& c, std::ostream* out) {
    *out << c.name;
}

class NumberTextTest : public testing::TestWithParam<NumberCase> {};

// The ANSI bytes are compared with the text directly, which works since digits, sign and point are
// ASCII. The wide bytes must be the same text after the mark, each character followed by a zero
// byte: "-5" is expected as FF FE 2D 00 35 00.
TEST_P(NumberTextTest, WideAndAnsiWriteTheSameText) {
    const NumberCase& c = GetParam();
    std::string ansi = WrittenBytes(false, c.write);
    EXPECT_EQ(ansi, c.text);
    std::string wide = WrittenBytes(true, c.write);
    std::string expected = Bytes("FF FE");
    for (const char* p = c.text; *p != 0; ++p) {
        expected += *p;
        expected += '\0';
    }
    EXPECT_EQ(Hex(wide), Hex(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberTextTest,
    testing::Values(
        NumberCase{"IntNegative", [](TextOStream_cl& s) { s.Write(-5); }, "-5"},
        NumberCase{"IntZero", [](TextOStream_cl& s) { s.Write(0); }, "0"},
        NumberCase{"IntMin", [](TextOStream_cl& s) { s.Write(INT_MIN); }, "-2147483648"},
        NumberCase{"UnsignedMax", [](TextOStream_cl& s) { s.Write(4294967295u); }, "4294967295"},
        NumberCase{"DoubleWhole", [](TextOStream_cl& s) { s.Write(123456.0); }, "123456"},
        NumberCase{"DoubleHalf", [](TextOStream_cl& s) { s.Write(1.5); }, "1.5"},
        NumberCase{"DoubleTwo", [](TextOStream_cl& s) { s.Write(2.0); }, "2"},
        NumberCase{"DoubleTenth", [](TextOStream_cl& s) { s.Write(0.1); }, "0.1"},
        NumberCase{"DoubleThird", [](TextOStream_cl& s) { s.Write(1.0 / 3.0); }, "0.3333333333"},
        NumberCase{"DoubleNegativeQuarter", [](TextOStream_cl& s) { s.Write(-0.25); }, "-0.25"},
        NumberCase{"DoubleTooSmall", [](TextOStream_cl& s) { s.Write(0.00000000001); }, "0"},
        NumberCase{"DoubleHundred", [](TextOStream_cl& s) { s.Write(100.0); }, "100"}),
    [](const testing::TestParamInfo<NumberCase>& testCase) { return testCase.param.name; });

} // namespace
