// The error record every error class shares: file name, message lookup and
// time text. Built through SysError_cl, which only forwards to Error_cl.
#include "base/Error.h"
#include "base/SysError.h"
#include "base/UserError.h"

#include "platform/text/LocalTime.h"
#include "platform/text/Text.h"

#include <iterator>
#include <regex>
#include <string>

#include <gtest/gtest.h>

using Base_ns::Error_cl;
using Base_ns::ErrorItem_cl;
using Base_ns::String_cl;
using Base_ns::SysError_cl;
using Base_ns::UserError_cl;

namespace {

std::string Utf8(const String_cl& text) {
    return Platform_ns::Utf16ToUtf8(text.View());
}

// Code 21 appears twice so that the lookup order shows, and -3 lies in the last row so that a
// smaller table size hides it.
const ErrorItem_cl kTable[] = {
    {1, String_cl(u"第一条。")},
    {21, String_cl(u"内存不足。")},
    {21, String_cl(u"后来的同码行。")},
    {-3, String_cl(u"负数代码。")},
};
constexpr int kTableSize = static_cast<int>(std::size(kTable));

// Varies the source path alone; code 1 finds the first row of kTable.
SysError_cl ErrorFrom(const String_cl& sourcePath) {
    return SysError_cl(10, sourcePath, String_cl(u"Some_cl"), 1, kTable, kTableSize, String_cl());
}

struct FileCase {
    std::u16string sourcePath;
    std::u16string expectedFile;
};

TEST(ErrorTest, FileIsThePartAfterTheLastBackslash) {
    // Only a backslash separates. In C:\src\Container/List.h the last one is at index 6, so the
    // name is the text from index 7, Container/List.h. A path with none is kept whole, and one
    // ending in a backslash leaves no name.
    const FileCase cases[] = {
        {u"Common\\Tools\\List", u"List"},
        {u"D:\\src\\Common\\Tools\\v1.2.0\\CTL\\FileListBox.cpp", u"FileListBox.cpp"},
        {u"List.h", u"List.h"},
        {u"C:\\src\\Container/List.h", u"Container/List.h"},
        {u"Common/Tools/v1.2.0/Container/List.h", u"Common/Tools/v1.2.0/Container/List.h"},
        {u"folder\\", u""},
        {u"\\List.h", u"List.h"},
        {u"", u""},
    };
    for (const FileCase& c : cases)
        EXPECT_EQ(ErrorFrom(String_cl(c.sourcePath)).GetFile().Std(), c.expectedFile)
            << Utf8(String_cl(c.sourcePath));
}

struct MessageCase {
    const char* name;
    int code;
    const ErrorItem_cl* table;
    // Rows the lookup may read, which can be fewer than the array holds.
    int tableSize;
    std::u16string expected;
};

TEST(ErrorTest, MessageComesFromTheFirstRowWithTheCode) {
    // A size of 2 ends the search after the first 21, so -3 at index 3 is not found although the
    // array holds it. A code without a row yields a fixed text instead of a failure.
    const MessageCase cases[] = {
        {"first row", 1, kTable, kTableSize, u"第一条。"},
        {"code held twice: first row wins", 21, kTable, kTableSize, u"内存不足。"},
        {"negative code", -3, kTable, kTableSize, u"负数代码。"},
        {"code not in the table", 22, kTable, kTableSize, u"Unexpected Error."},
        {"code 0 not in the table", 0, kTable, kTableSize, u"Unexpected Error."},
        {"row beyond the given size", -3, kTable, 2, u"Unexpected Error."},
        {"empty table", 1, kTable, 0, u"Unexpected Error."},
        {"no table", 1, nullptr, 0, u"Unexpected Error."},
    };
    for (const MessageCase& c : cases) {
        SysError_cl error(7, String_cl(u"x.cpp"), String_cl(u"X_cl"), c.code, c.table, c.tableSize,
                          String_cl());
        EXPECT_EQ(error.GetMessage().Std(), c.expected) << c.name;
    }
}

TEST(ErrorTest, KeepsLineClassNameAndRemarkAsGiven) {
    // The source path is cut to b.cpp while the remark keeps its backslashes: the cut applies to
    // the path alone.
    UserError_cl error(123, String_cl(u"a\\b.cpp"), String_cl(u"ContainerFile_cl"), 1, kTable,
                       kTableSize, String_cl(u"C:\\data\\x.txt"));
    EXPECT_EQ(error.GetLine(), 123);
    EXPECT_EQ(error.GetClassName().Std(), u"ContainerFile_cl");
    EXPECT_EQ(error.GetRemark().Std(), u"C:\\data\\x.txt");
    EXPECT_EQ(error.GetFile().Std(), u"b.cpp");
}

struct TimeCase {
    int year, month, day, hour, minute, second, millisecond;
    std::u16string expected;
};

TEST(ErrorTest, TimeTextHasNoPadding) {
    // Milliseconds are a plain number after the last colon, not a decimal fraction: 5 ends in :5
    // and 100 in :100.
    const TimeCase cases[] = {
        {2009, 7, 9, 8, 5, 3, 42, u"2009-7-9 8:5:3:42"},
        {2010, 1, 1, 0, 0, 0, 0, u"2010-1-1 0:0:0:0"},
        {2023, 12, 31, 23, 59, 59, 999, u"2023-12-31 23:59:59:999"},
        {2024, 10, 20, 10, 10, 10, 100, u"2024-10-20 10:10:10:100"},
        {2024, 2, 29, 12, 0, 7, 5, u"2024-2-29 12:0:7:5"},
    };
    for (const TimeCase& c : cases)
        EXPECT_EQ(
            Base_ns::TimeText(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond)
                .Std(),
            c.expected);
}

TEST(ErrorTest, TimeIsTheLocalClockWhenTheErrorIsBuilt) {
    // The error takes its time while it is constructed, so the construction must stay between the
    // two readings.
    Platform_ns::LocalTime before = Platform_ns::GetLocalTime();
    SysError_cl error = ErrorFrom(String_cl(u"x.cpp"));
    Platform_ns::LocalTime after = Platform_ns::GetLocalTime();

    std::string time = Utf8(error.GetTime());
    // Every number without leading zeros.
    static const std::regex kShape(R"(^(\d+)-(\d+)-(\d+) (\d+):(\d+):(\d+):(\d+)$)");
    // Holds iterators into time, so that string must stay alive and unchanged while the parts are
    // read.
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(time, parts, kShape)) << time;
    // Index 0 is the whole match; the seven numbers start at 1. A lone 0 passes, 05 does not.
    for (size_t i = 1; i < parts.size(); ++i)
        EXPECT_TRUE(parts[i].length() == 1 || parts[i].str()[0] != '0') << time;

    auto textOf = [](const Platform_ns::LocalTime& t) {
        return Utf8(
            Base_ns::TimeText(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond));
    };
    // The date and time (to the second) of the error lie between the two readings.
    auto upToSecond = [](const std::string& text) { return text.substr(0, text.rfind(':')); };
    std::string first = upToSecond(textOf(before));
    std::string last = upToSecond(textOf(after));
    // Equality with either end stands in for a range check, because unpadded text does not sort by
    // time: 10 comes before 9. This holds while the second changes at most once between the
    // readings.
    EXPECT_TRUE(upToSecond(time) == first || upToSecond(time) == last)
        << time << " not within " << first << " .. " << last;
    int millisecond = std::stoi(parts[7].str());
    EXPECT_GE(millisecond, 0);
    EXPECT_LE(millisecond, 999);
}

TEST(ErrorTest, ThrownByValueAndCaughtByReferenceKeepsTheRecord) {
    SysError_cl original(55, String_cl(u"dir\\List.h"), String_cl(u"List_tl"), 21, kTable,
                         kTableSize, String_cl(u"detail"));
    try {
        // Throwing makes a copy, which must carry the original's time rather than a new reading.
        // Catching by reference to the base keeps the derived object, so IsSysError still answers
        // for SysError_cl.
        throw original;
    } catch (const Error_cl& caught) {
        EXPECT_TRUE(caught.IsSysError());
        EXPECT_EQ(caught.GetDescription(), original.GetDescription());
        EXPECT_EQ(caught.GetTime(), original.GetTime());
        return;
    }
    FAIL() << "the error was not caught as Error_cl";
}

TEST(ErrorTest, KindIsToldByIsSysError) {
    SysError_cl system(1, String_cl(), String_cl(), 1, kTable, kTableSize, String_cl());
    UserError_cl user(1, String_cl(), String_cl(), 1, kTable, kTableSize, String_cl());
    // Both are asked through the base type, as a handler for Error_cl would do, so the answer must
    // come from the object and not from the type of the reference.
    const Error_cl& asSystem = system;
    const Error_cl& asUser = user;
    EXPECT_TRUE(asSystem.IsSysError());
    EXPECT_FALSE(asUser.IsSysError());
}

} // namespace
