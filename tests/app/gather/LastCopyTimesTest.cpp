// The per-folder times of the last copy, as one settings value.
#include "app/gather/LastCopyTimes.h"
#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <string>

using App_ns::LastCopyTimes;
using Base_ns::String_cl;

namespace {

String_cl S(const char16_t* text) {
    return String_cl(std::u16string(text));
}

// The second time for /a replaces its first line and moves the folder ahead of the other one, so
// the value holds two lines, not three. The nanoseconds are written with nine digits: 0 becomes
// 000000000.
TEST(LastCopyTimes, NewestFirstOneLinePerFolder) {
    String_cl stored = LastCopyTimes::With(String_cl(), S(u"/a"), {100, 5});
    stored = LastCopyTimes::With(stored, S(u"/网站"), {200, 123456789});
    stored = LastCopyTimes::With(stored, S(u"/a"), {300, 0});
    EXPECT_EQ(stored.Std(), u"300.000000000\t/a\n200.123456789\t/网站");
    const auto a = LastCopyTimes::Find(stored, S(u"/a"));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->tv_sec, 300);
    const auto site = LastCopyTimes::Find(stored, S(u"/网站"));
    ASSERT_TRUE(site.has_value());
    EXPECT_EQ(site->tv_nsec, 123456789);
    EXPECT_FALSE(LastCopyTimes::Find(stored, S(u"/a/")).has_value()) << "the folder's exact text";
}

TEST(LastCopyTimes, MalformedLinesAreNoTime) {
    // In turn: seconds that are no number, no fraction, a fraction of one digit instead of nine,
    // no time at all, and nothing stored.
    for (const char16_t* stored : {u"x.000000000\t/a", u"12\t/a", u"12.5\t/a", u"/a", u""})
        EXPECT_FALSE(LastCopyTimes::Find(S(stored), S(u"/a")).has_value())
            << Platform_ns::Utf16ToUtf8(stored);
}

TEST(LastCopyTimes, KeepsTheNewestFolders) {
    String_cl stored;
    // The loop runs up to and including kFolders, one folder more than is kept. Names differ only
    // in length, /0, /0x, /0xx, so finding /0 must compare whole names and not beginnings.
    for (int folder = 0; folder <= LastCopyTimes::kFolders; ++folder) {
        // Built by appending: GCC 12 warns falsely of an overlap in "/" + text.
        std::u16string name(u"/0");
        name.append(static_cast<size_t>(folder), u'x');
        stored = LastCopyTimes::With(stored, String_cl(name), {folder, 0});
    }
    EXPECT_FALSE(LastCopyTimes::Find(stored, S(u"/0")).has_value()) << "the oldest went";
    // /0x was second, so it is now the oldest one left: exactly one folder was dropped.
    EXPECT_TRUE(LastCopyTimes::Find(stored, S(u"/0x")).has_value());
}

} // namespace
