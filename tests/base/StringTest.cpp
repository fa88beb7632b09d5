/*
 * Pins down the edge cases of a UTF-16 string whose lengths and positions are signed ints, which
 * is why the tables feed it negative values and INT_MAX. Mid, Right and + give new strings, while
 * Replace, Delete, Format and += change the string in place. Out-of-range arguments are mostly
 * clamped; GetAt, Mid on an overflowing range and Format on an unfit pattern throw instead.
 * PrintTo stands in the string's own namespace because GoogleTest finds it by argument-dependent
 * lookup.
 */
#include "base/String.h"

#include "platform/text/Text.h"

#include <climits>
#include <cmath>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

using Base_ns::String_cl;

namespace Base_ns {
// Readable failure messages.
void PrintTo(const String_cl& text, std::ostream* out) {
    *out << '"' << Platform_ns::Utf16ToUtf8(text.View()) << '"';
}
} // namespace Base_ns

namespace {

std::string Utf8(std::u16string_view text) {
    return Platform_ns::Utf16ToUtf8(text);
}

// Construction -------------------------------------------------------------

TEST(StringTest, ArrayStopsAtFirstZero) {
    const char16_t text[4] = u"abc";
    EXPECT_EQ(String_cl(text).GetLength(), 3);
    // The array has six units, but the text ends at index 2, so c and d are dropped.
    const char16_t early[6] = {u'a', u'b', 0, u'c', u'd', 0};
    EXPECT_EQ(String_cl(early), String_cl(u"ab"));
}

TEST(StringTest, ArrayWithoutZeroIsTakenWhole) {
    // Filled to the last unit without a zero, so a search for the terminator alone would run past
    // the array; the array's own size must bound it.
    char16_t buffer[1024];
    for (char16_t& unit : buffer)
        unit = u'x';
    String_cl text(buffer);
    EXPECT_EQ(text.GetLength(), 1024);
    // The terminating zero follows the text in storage.
    EXPECT_EQ(text.GetString()[1024], 0);
}

TEST(StringTest, AssignmentFromArrayIsBoundedLikeConstruction) {
    const char16_t buffer[3] = {u'a', u'b', u'c'};
    String_cl text(u"something longer");
    text = buffer;
    EXPECT_EQ(text, String_cl(u"abc"));
}

struct BoundedCase {
    const char* name;
    const char16_t* text;
    int maxCount;
    std::u16string expected;
};

TEST(StringTest, PointerAndMaximumCount) {
    const char16_t withZero[] = {u'a', u'b', 0, u'c', u'd'};
    // The count is an upper bound and a terminator ends the text earlier: the zero at index 2 cuts
    // withZero to two units. A negative count gives no text; it does not mean up to the
    // terminator.
    const BoundedCase cases[] = {
        {"null pointer", nullptr, 5, u""},
        {"null pointer, no count", nullptr, 0, u""},
        {"count zero", u"abc", 0, u""},
        {"negative count", u"abc", -1, u""},
        {"count below length", u"abc", 2, u"ab"},
        {"count above length", u"abc", 10, u"abc"},
        {"stops at first zero", withZero, 5, u"ab"},
    };
    for (const BoundedCase& c : cases)
        EXPECT_EQ(String_cl(c.text, c.maxCount).Std(), c.expected) << c.name;
}

TEST(StringTest, IntegerText) {
    // INT_MIN has no positive counterpart in an int, so a conversion that negates first would
    // overflow on it.
    const struct {
        int value;
        std::u16string expected;
    } cases[] = {
        {-7, u"-7"}, {0, u"0"}, {42, u"42"}, {INT_MIN, u"-2147483648"}, {INT_MAX, u"2147483647"}};
    for (const auto& c : cases)
        EXPECT_EQ(String_cl(c.value).Std(), c.expected) << c.value;
}

struct DoubleCase {
    double value;
    std::u16string expected;
};

TEST(StringTest, DoubleDropsTrailingZerosThenPoint) {
    // Values are rounded to ten decimals, then trailing zeros go, then a bare point. 100.0 is
    // first 100.0000000000 and becomes 100, because trimming stops at the point. -1e-11 rounds to
    // -0.0000000000 and keeps its sign as -0. 1e21 is beyond 64-bit integers, so a detour through
    // one would fail.
    const DoubleCase cases[] = {
        {2.5, u"2.5"},
        {3.0, u"3"},
        {100.0, u"100"},
        {10.0, u"10"},
        {0.1, u"0.1"},
        {-2.5, u"-2.5"},
        {123.456, u"123.456"},
        {1.23456789012, u"1.2345678901"},
        {0.00000000012, u"0.0000000001"},
        {0.0, u"0"},
        {1e-11, u"0"},
        {-0.00000000001, u"-0"},
        {-0.0, u"-0"},
        {1e21, u"1000000000000000000000"},
        {-1e21, u"-1000000000000000000000"},
    };
    for (const DoubleCase& c : cases)
        EXPECT_EQ(String_cl(c.value).Std(), c.expected) << "value " << c.value;
}

TEST(StringTest, InfinityAndNanAreNotTrimmed) {
    // There is no point in these texts, so nothing may be trimmed from them.
    EXPECT_EQ(String_cl(std::numeric_limits<double>::infinity()).Std(), u"inf");
    EXPECT_EQ(String_cl(-std::numeric_limits<double>::infinity()).Std(), u"-inf");
    // The C library may print a sign with nan, so the test looks for the word inside the text.
    std::u16string nan = String_cl(std::nan("")).Std();
    EXPECT_NE(nan.find(u"nan"), std::u16string::npos) << Utf8(nan);
}

// Character access ---------------------------------------------------------

TEST(StringTest, GetAtReadsUnitsAndTheTerminator) {
    String_cl text(u"ab");
    EXPECT_EQ(text.GetAt(0), u'a');
    EXPECT_EQ(text.GetAt(1), u'b');
    EXPECT_EQ(text.GetAt(2), 0);
    // Index 2, the length, can still be read as the terminator; 3 is the first index past it.
    EXPECT_THROW(text.GetAt(3), std::out_of_range);
    EXPECT_THROW(text.GetAt(-1), std::out_of_range);
}

// Substrings ---------------------------------------------------------------

constexpr int kWhole = INT_MIN; // marks Mid without a count

struct MidCase {
    const char* name;
    std::u16string text;
    int first;
    // kWhole selects the overload without a count; 0 and -3 could not mark this, as they are real
    // counts in the table.
    int count;
    std::u16string expected;
};

TEST(StringTest, MidClampsItsRange) {
    // The first position is clamped before the count applies: -2 with count 2 becomes 0 with count
    // 2 and gives he, not the empty range from -2 to 0. INT_MAX works from 0 because first plus
    // count still fits in an int.
    const MidCase cases[] = {
        {"negative first counts as 0", u"hello", -5, kWhole, u"hello"},
        {"from the middle", u"hello", 2, kWhole, u"llo"},
        {"first at length", u"hello", 5, kWhole, u""},
        {"first past length", u"hello", 9, kWhole, u""},
        {"empty text", u"", 0, kWhole, u""},
        {"range inside", u"hello", 1, 3, u"ell"},
        {"range past the end stops at the end", u"hello", 2, 1000, u"llo"},
        {"first past length with count", u"hello", 8, 2, u""},
        {"first at length with count", u"hello", 5, 2, u""},
        {"negative count counts as 0", u"hello", 1, -3, u""},
        {"negative first with count", u"hello", -2, 2, u"he"},
        {"count zero", u"hello", 0, 0, u""},
        {"largest count from 0", u"hello", 0, INT_MAX, u"hello"},
    };
    for (const MidCase& c : cases) {
        String_cl text(c.text);
        String_cl part = c.count == kWhole ? text.Mid(c.first) : text.Mid(c.first, c.count);
        EXPECT_EQ(part.Std(), c.expected) << c.name;
        EXPECT_EQ(text.Std(), c.text) << c.name << ": the source changed";
    }
}

TEST(StringTest, MidFailsWhenThePositionOverflows) {
    String_cl text(u"hello");
    // Neither INT_MAX + 1 nor 1 + INT_MAX fits in an int, so these throw where other ranges past
    // the end are clamped.
    EXPECT_THROW(text.Mid(INT_MAX, 1), std::invalid_argument);
    EXPECT_THROW(text.Mid(1, INT_MAX), std::invalid_argument);
}

TEST(StringTest, RightClampsItsCount) {
    const struct {
        int count;
        std::u16string expected;
    } cases[] = {{-1, u""},     {0, u""},      {2, u"lo"},         {4, u"ello"},
                 {5, u"hello"}, {6, u"hello"}, {INT_MAX, u"hello"}};
    for (const auto& c : cases)
        EXPECT_EQ(String_cl(u"hello").Right(c.count).Std(), c.expected) << "count " << c.count;
}

// Replace and Delete -------------------------------------------------------

struct ReplaceCase {
    const char* name;
    std::u16string text;
    std::u16string oldText;
    std::u16string newText;
    int expectedCount;
    std::u16string expected;
};

TEST(StringTest, ReplaceCountsNonOverlappingOccurrences) {
    // In aaa the match at 0 uses two units and the search goes on at 2, which leaves ba and a
    // count of 1. In abab the inserted xab holds the old text again, so the search must resume
    // behind it or it could go on without end.
    const ReplaceCase cases[] = {
        {"one line", u"line", u"\r\n", u"\r\n         ", 0, u"line"},
        {"two lines", u"one\r\ntwo", u"\r\n", u"\r\n         ", 1, u"one\r\n         two"},
        {"three lines", u"a\r\nb\r\nc", u"\r\n", u"\r\n ", 2, u"a\r\n b\r\n c"},
        {"bare LF is not CR LF", u"a\nb", u"\r\n", u"X", 0, u"a\nb"},
        {"no overlap, left first", u"aaa", u"aa", u"b", 1, u"ba"},
        {"inserted text not rescanned", u"abab", u"ab", u"xab", 2, u"xabxab"},
        {"empty old changes nothing", u"abc", u"", u"x", 0, u"abc"},
        {"empty new deletes", u"a-b-c", u"-", u"", 2, u"abc"},
        {"whole text", u"abc", u"abc", u"", 1, u""},
        {"old longer than text", u"ab", u"abc", u"x", 0, u"ab"},
        {"case differs", u"ABC", u"abc", u"x", 0, u"ABC"},
    };
    for (const ReplaceCase& c : cases) {
        String_cl text(c.text);
        EXPECT_EQ(text.Replace(String_cl(c.oldText), String_cl(c.newText)), c.expectedCount)
            << c.name;
        EXPECT_EQ(text.Std(), c.expected) << c.name;
    }
}

struct DeleteCase {
    const char* name;
    int index;
    int count;
    std::u16string expected;
};

TEST(StringTest, DeleteClampsAndReturnsTheNewLength) {
    // A negative index moves to 0 and the count stays as given: -3 with 2 removes he. Unlike Mid,
    // a start of 2 with INT_MAX does not throw but deletes to the end.
    const DeleteCase cases[] = {
        {"middle", 1, 2, u"hlo"},
        {"negative index counts as 0", -3, 2, u"llo"},
        {"negative count removes nothing", 1, -2, u"hello"},
        {"count past the end", 3, 100, u"hel"},
        {"index at length", 5, 1, u"hello"},
        {"index past length", 9, 1, u"hello"},
        {"everything", 0, INT_MAX, u""},
        {"largest count from the middle", 2, INT_MAX, u"he"},
    };
    for (const DeleteCase& c : cases) {
        String_cl text(u"hello");
        EXPECT_EQ(text.Delete(c.index, c.count), static_cast<int>(c.expected.size())) << c.name;
        EXPECT_EQ(text.Std(), c.expected) << c.name;
    }
}

// Format -------------------------------------------------------------------

TEST(StringTest, FormatReplacesTheText) {
    String_cl text(u"old text");
    text.Format(String_cl(u"%d"), -7);
    EXPECT_EQ(text.Std(), u"-7");
    text.Format(String_cl(u"%u"), 4294967295u);
    EXPECT_EQ(text.Std(), u"4294967295");
    text.Format(String_cl(u"%.10f"), 2.5);
    EXPECT_EQ(text.Std(), u"2.5000000000");
    // Format keeps the zeros that the constructor from a double trims: here -0.0000000000, there
    // -0.
    text.Format(String_cl(u"%.10f"), -0.00000000001);
    EXPECT_EQ(text.Std(), u"-0.0000000000");
}

TEST(StringTest, FormatKeepsTheTextAroundTheConversion) {
    String_cl text;
    text.Format(String_cl(u"第%d行"), 3);
    EXPECT_EQ(text.Std(), u"第3行");
    text.Format(String_cl(u"%05d%%"), 42);
    EXPECT_EQ(text.Std(), u"00042%");
    // A pattern without a conversion is accepted and the value goes unused.
    text.Format(String_cl(u"no value"), 1);
    EXPECT_EQ(text.Std(), u"no value");
}

TEST(StringTest, FormatRefusesPatternsThatDoNotFitTheValue) {
    // With printf these would read an argument of another type or one that was not passed: %ld
    // wants a long and %*d an extra width. A lone % is incomplete. The throw must leave the old
    // text in place.
    const std::u16string integerMisfits[] = {u"%s", u"%f", u"%n", u"%ld", u"%*d", u"%d %d", u"%"};
    for (const std::u16string& pattern : integerMisfits) {
        String_cl text(u"kept");
        EXPECT_THROW(text.Format(String_cl(pattern), 1), std::invalid_argument) << Utf8(pattern);
        EXPECT_THROW(text.Format(String_cl(pattern), 1u), std::invalid_argument) << Utf8(pattern);
        EXPECT_EQ(text.Std(), u"kept") << Utf8(pattern);
    }
    String_cl text;
    EXPECT_THROW(text.Format(String_cl(u"%d"), 1.5), std::invalid_argument);
}

// Concatenation, copies, equality ------------------------------------------

TEST(StringTest, PlusLeavesTheLeftOperandUnchanged) {
    String_cl left(u"C:\\data");
    String_cl joined = left + String_cl(u"\\a.txt");
    String_cl withLiteral = left + u"\\b.txt";
    EXPECT_EQ(joined.Std(), u"C:\\data\\a.txt");
    EXPECT_EQ(withLiteral.Std(), u"C:\\data\\b.txt");
    EXPECT_EQ(left.Std(), u"C:\\data");
}

TEST(StringTest, AppendingForms) {
    const char16_t buffer[3] = {u'x', u'y', u'z'}; // no terminator
    String_cl text(u"n=");
    text += -12;
    text += u"; ";
    text += String_cl(u"s");
    text += buffer;
    // Must append the character. A char16_t promotes to int, so without an overload of its own it
    // would be appended as the number 33.
    text += u'!';
    EXPECT_EQ(text.Std(), u"n=-12; sxyz!");
}

TEST(StringTest, ACopyKeepsItsTextWhenTheOriginalChanges) {
    String_cl original(u"abc");
    String_cl copy(original);
    String_cl assigned;
    assigned = original;
    original += u"def";
    // The first change lengthens the text and this one swaps a unit at equal length; a copy that
    // shared storage could survive one and not the other.
    original.Replace(String_cl(u"a"), String_cl(u"A"));
    EXPECT_EQ(copy.Std(), u"abc");
    EXPECT_EQ(assigned.Std(), u"abc");
    EXPECT_EQ(original.Std(), u"Abcdef");
}

TEST(StringTest, EqualityIsOrdinal) {
    // Units are compared as numbers, so there is no case folding, and a backslash differs from a
    // slash.
    const struct {
        std::u16string left, right;
        bool equal;
    } cases[] = {
        {u"abc", u"abc", true},   {u"abc", u"ABC", false}, {u"a\\b", u"a/b", false},
        {u"abc", u"abcd", false}, {u"", u"", true},        {u"路径", u"路径", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(String_cl(c.left) == String_cl(c.right), c.equal)
            << Utf8(c.left) << " vs " << Utf8(c.right);
}

TEST(StringTest, EmptyMakesTheStringEmpty) {
    String_cl text(u"abc");
    EXPECT_FALSE(text.IsEmpty());
    text.Empty();
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(text.GetLength(), 0);
    EXPECT_EQ(text.GetString()[0], 0);
}

TEST(StringTest, FindAndReverseFind) {
    String_cl path(u"C:\\data\\a\\x.txt");
    // Results count from the start of the text even when the search begins later: the letter a,
    // sought from 5, is found at 6. A start of 100, past the end, gives -1 instead of throwing.
    EXPECT_EQ(path.Find(String_cl(u"\\")), 2);
    EXPECT_EQ(path.Find(String_cl(u"\\"), 3), 7);
    EXPECT_EQ(path.Find(u'a', 5), 6);
    EXPECT_EQ(path.Find(String_cl(u"DATA")), -1);
    EXPECT_EQ(path.Find(u'x', 100), -1);
    EXPECT_EQ(path.ReverseFind(u'\\'), 9);
    EXPECT_EQ(path.ReverseFind(u'/'), -1);
}

} // namespace
