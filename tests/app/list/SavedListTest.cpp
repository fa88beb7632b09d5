// The saved list's file: every list comes back from its bytes exactly, and
// bytes that are not a whole saved list are refused.
#include "app/list/SavedList.h"
#include "platform/text/Text.h"
#include "support/SavedListBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using App_ns::DecodeSavedList;
using App_ns::SavedEntry;
using App_ns::SavedList;
using TestSupport::EncodeSavedList;
using Origin = SavedEntry::Origin;

struct ListCase {
    const char* name;
    SavedList list;
};

// Neither 0xff nor 0xfe can occur in UTF-8, so this path comes back equal only if the conversions
// keep such bytes. It stands before kLists, which copies it during initialization.
const std::u16string kNotUtf8 = Platform_ns::Utf8ToUtf16("/d/\xff\xfe-raw.bin");

// Tests below pick lists 2 and 5 by index, so a new case belongs at the end. The number after a
// path is where its display text starts: 13 skips /home/u/base/ and leaves sub/a.txt. With -1 the
// entry brings its own text.
const ListCase kLists[] = {
    {"empty", {}},
    {"base folder only", {u"/home/u/base", {}}},
    {"a dropped file below the base",
     {u"/home/u/base/", {{u"/home/u/base/sub/a.txt", 13, u"", Origin::Drop}}}},
    {"whole paths and loaded entries",
     {u"",
      {{u"/srv/x.txt", 0, u"", Origin::Drop},
       {u"\\sub\\y.txt", 0, u"", Origin::PathList},
       {u"C:\\z.txt", 0, u"", Origin::PathList}}}},
    {"a display text of its own", {u"/b", {{u"/b/full.txt", -1, u"shown.txt", Origin::Drop}}}},
    {"names with line breaks, spaces, colons and digits",
     {u"/a b", {{u"/a b/12:3\nend 4:x", 4, u"", Origin::Drop}, {u"/9", 0, u"", Origin::Drop}}}},
    {"Chinese and astral characters",
     {u"/数据", {{u"/数据/文件\U0001F600.txt", 4, u"", Origin::Drop}}}},
    {"bytes that are not UTF-8", {u"", {{kNotUtf8, 3, u"", Origin::Drop}}}},
    {"a path of nothing", {u"", {{u"", 0, u"", Origin::Drop}}}},
};

TEST(SavedListTest, EveryListComesBackExactly) {
    for (const ListCase& c : kLists) {
        SavedList read;
        // A base folder left from before must be overwritten, even by the empty one of the first
        // case.
        read.baseFolder = u"left over";
        ASSERT_TRUE(DecodeSavedList(EncodeSavedList(c.list), read)) << c.name;
        EXPECT_EQ(read, c.list) << c.name;
        // No case has 99 entries, so a count that was never written shows up. It is set again
        // below because SavedListCount has by then stored the right number.
        std::size_t count = 99;
        ASSERT_TRUE(App_ns::SavedListCount(EncodeSavedList(c.list), count)) << c.name;
        EXPECT_EQ(count, c.list.entries.size()) << c.name;
        count = 99;
        ASSERT_TRUE(App_ns::CheckSavedList(EncodeSavedList(c.list), count)) << c.name;
        EXPECT_EQ(count, c.list.entries.size()) << c.name;
    }
}

// A file cut short anywhere (a write that was not whole) is no list at all.
TEST(SavedListTest, AFileCutShortAnywhereIsRefused) {
    // The first path in this list holds a line break followed by "end", so only its stated length
    // tells that text from the file's real end.
    const std::string bytes = EncodeSavedList(kLists[5].list);
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        SavedList read;
        std::size_t count = 0;
        EXPECT_FALSE(DecodeSavedList(bytes.substr(0, length), read)) << "cut at " << length;
        EXPECT_FALSE(App_ns::CheckSavedList(bytes.substr(0, length), count)) << "cut at " << length;
    }
}

TEST(SavedListTest, BytesThatAreNotAListAreRefused) {
    const std::string good = EncodeSavedList(kLists[2].list);
    struct BrokenCase {
        const char* name;
        std::string bytes;
    };
    // Each call changes the first match in a fresh copy of good. The text looked for must occur
    // there, since replace throws std::out_of_range when find returns npos.
    auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string bytes = good;
        bytes.replace(bytes.find(from), from.size(), to);
        return bytes;
    };
    // The entry's path is 22 bytes long. Stating 21 leaves its last t where the line should end,
    // and a display start of 99 lies beyond it. The huge count has twenty digits and exceeds
    // 18446744073709551615, the largest 64-bit value.
    const BrokenCase cases[] = {
        {"another head", replaced("Plovane list 1", "Plovane list 2")},
        {"more entries counted than written", replaced("entries 1", "entries 2")},
        {"fewer entries counted than written", replaced("entries 1", "entries 0")},
        {"a count with a leading zero", replaced("entries 1", "entries 01")},
        {"an unknown origin", replaced("\nd ", "\nq ")},
        {"a display start past the path", replaced("d 13 ", "d 99 ")},
        {"a field longer than the file", replaced("22:", "999:")},
        {"a field shorter than its text", replaced("22:", "21:")},
        {"bytes after the end", good + "x"},
        {"no end", good.substr(0, good.size() - 4)},
        {"a huge count", replaced("entries 1", "entries 99999999999999999999")},
        {"nothing", ""},
    };
    for (const BrokenCase& c : cases) {
        SavedList read;
        std::size_t count = 0;
        // Both readers get the same bytes, so the check that builds no list has to be as strict as
        // the one that does.
        EXPECT_FALSE(DecodeSavedList(c.bytes, read)) << c.name;
        EXPECT_FALSE(App_ns::CheckSavedList(c.bytes, count)) << c.name;
    }
}

// The list read from a source that hands its bytes over pieceSize at a time;
// false when the reader refuses them. A failure of the source after failAfter
// bytes, where that is not npos.
bool ReadInPieces(const std::string& bytes, std::size_t pieceSize, SavedList& list,
                  std::size_t failAfter = std::string::npos) {
    std::size_t at = 0;
    const App_ns::SavedListSource source = [&](char* buffer, std::size_t room) -> long {
        // Tested before a piece, not within it: with pieces of 2 and failAfter 3, four bytes are
        // handed over before the -1. The default npos is never reached.
        if (at >= failAfter)
            return -1;
        // The smallest of the three limits wins, so once the bytes run out the count is 0, which
        // stands for the end of the file.
        const std::size_t count = std::min({room, pieceSize, bytes.size() - at});
        bytes.copy(buffer, count, at);
        at += count;
        return static_cast<long>(count);
    };
    // The sink writes straight into the caller's list and appends entries, so each read needs a
    // fresh list, and its contents count only when the result is true.
    const App_ns::SavedListSink sink{
        [&list](std::size_t count, std::u16string base) {
            list.baseFolder = std::move(base);
            list.entries.reserve(count);
        },
        [&list](SavedEntry& entry) { list.entries.push_back(std::move(entry)); }};
    return App_ns::ReadSavedList(source, bytes.size(), sink);
}

// A file is read a piece at a time: a field or a number split between pieces
// comes back whole.
TEST(SavedListTest, EveryListComesBackFromAFileReadInPieces) {
    // Pieces of 1 split every number and field, 22: arriving as three pieces; pieces of 3 break at
    // shifting places; 1 << 20 is more than any of these lists needs.
    for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
        for (const ListCase& c : kLists) {
            SavedList read;
            ASSERT_TRUE(ReadInPieces(EncodeSavedList(c.list), pieceSize, read))
                << c.name << ", pieces of " << pieceSize;
            EXPECT_EQ(read, c.list) << c.name << ", pieces of " << pieceSize;
        }
    }
}

TEST(SavedListTest, AFileCutShortOrUnreadableInPiecesIsRefused) {
    const std::string bytes = EncodeSavedList(kLists[5].list);
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        SavedList cut;
        // Here the size passed on is that of the cut file, so the source ends just where the
        // reader was told it would.
        EXPECT_FALSE(ReadInPieces(bytes.substr(0, length), 2, cut)) << "cut at " << length;
        SavedList unreadable;
        // Here the full size is announced but the source fails on the way, so the reader has to
        // heed the -1 and not take it for an ordinary end.
        EXPECT_FALSE(ReadInPieces(bytes, 2, unreadable, length)) << "failing at " << length;
    }
}

} // namespace
