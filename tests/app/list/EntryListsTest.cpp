/*
 * Feeds texts one after another through SplitEntry into one EntryLists and compares the folders
 * and files it gathered. Each text adds the folders on its way, parent before child, and then
 * itself as a file, with leading separators removed. Entries already present are not added again,
 * so both lists stay in order of first appearance and the order of the calls matters. The lists'
 * path form, together with whether a text was loaded or dropped, decides which characters separate
 * names.
 */
#include "app/list/EntryLists.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using App_ns::EntryLists;
using App_ns::StringList;
using Base_ns::String_cl;

namespace {

// Copies the list into a vector by following its ids until one is empty, so that order and
// duplicates both count in a comparison.
std::vector<std::u16string> Items(const StringList& list) {
    std::vector<std::u16string> items;
    for (auto id = list.Begin(); !id.IsEmpty(); id.Next())
        items.push_back(id.Value().Std());
    return items;
}

// The texts of one case share one EntryLists, so a later text meets the folders the earlier ones
// left.
struct SplitCase {
    std::vector<std::u16string> texts;
    std::vector<std::u16string> directories;
    std::vector<std::u16string> files;
};

const SplitCase kSplitCases[] = {
    {{u"\\a\\b\\x.txt", u"\\a\\y.txt"}, {u"a", u"a\\b"}, {u"a\\b\\x.txt", u"a\\y.txt"}},
    {{u"a\\b\\x.txt", u"a\\y.txt"}, {u"a", u"a\\b"}, {u"a\\b\\x.txt", u"a\\y.txt"}},
    {{u"\\a/y.txt"}, {u"a"}, {u"a\\y.txt"}},
    {{u"\\a//b\\x.txt"}, {u"a", u"a\\\\b"}, {u"a\\\\b\\x.txt"}},
    {{u"\\a\\x.txt", u"\\A\\y.txt"}, {u"a", u"A"}, {u"a\\x.txt", u"A\\y.txt"}},
    {{u"\\x.txt", u"\\x.txt"}, {}, {u"x.txt"}},
    {{u"\\X.txt", u"\\x.txt"}, {}, {u"X.txt", u"x.txt"}},
    {{u""}, {}, {u""}},
    {{u"\\/\\"}, {}, {u""}},
    {{u"C:\\other\\z.txt"}, {u"C:", u"C:\\other"}, {u"C:\\other\\z.txt"}},
    {{u"/home/u/z.txt"}, {u"home", u"home\\u"}, {u"home\\u\\z.txt"}},
    {{u"\\..\\x.txt", u"\\a\\..", u"a\\b"}, {u"a"}, {u"a\\b"}},
    {{u"\\...\\x.txt", u"\\.\\y"}, {u"...", u"."}, {u"...\\x.txt", u".\\y"}},
    {{u"\\z\\a\\x", u"\\b\\y", u"\\z\\w"}, {u"z", u"z\\a", u"b"}, {u"z\\a\\x", u"b\\y", u"z\\w"}},
    // Folders shared with the text before, partly shared, or only as text.
    {{u"\\a\\b\\x", u"\\a\\b\\y", u"\\a\\c\\z", u"\\a\\b\\w"},
     {u"a", u"a\\b", u"a\\c"},
     {u"a\\b\\x", u"a\\b\\y", u"a\\c\\z", u"a\\b\\w"}},
    {{u"\\a\\bc\\x", u"\\a\\b\\y"}, {u"a", u"a\\bc", u"a\\b"}, {u"a\\bc\\x", u"a\\b\\y"}},
    {{u"\\ab\\x", u"\\a\\y"}, {u"ab", u"a"}, {u"ab\\x", u"a\\y"}},
    {{u"\\a\\b", u"\\a\\b\\c"}, {u"a", u"a\\b"}, {u"a\\b", u"a\\b\\c"}},
    {{u"\\a\\..\\x", u"\\a\\y"}, {u"a"}, {u"a\\y"}},
};

TEST(EntryListsTest, SplitEntryGathersFoldersAndFilesOnceInOrder) {
    for (const SplitCase& c : kSplitCases) {
        EntryLists lists;
        for (const auto& text : c.texts)
            App_ns::SplitEntry(lists, String_cl(text));
        // The case is named by its first text, so each row needs at least one.
        std::string name(c.texts[0].begin(), c.texts[0].end());
        EXPECT_EQ(Items(lists.directories), c.directories) << name;
        EXPECT_EQ(Items(lists.files), c.files) << name;
    }
}

// The shell script's lists: slashes throughout; a dropped text's backslashes
// stay in its names, a loaded text's separate as on Windows.
TEST(EntryListsTest, PosixFormKeepsTheBackslashesOfDroppedNames) {
    // The same characters give different entries: a\b.txt is one name when dropped, but folder a
    // with file b.txt when loaded, written a/b.txt. Likewise ..\x.txt is a harmless name when
    // dropped, while loaded it has a two-dot component and adds nothing.
    struct Case {
        const char* name;
        std::vector<std::pair<std::u16string, bool>> texts; // text, loaded
        std::vector<std::u16string> directories;
        std::vector<std::u16string> files;
    } cases[] = {
        {"dropped", {{u"/a\\b.txt", false}}, {}, {u"a\\b.txt"}},
        {"loaded", {{u"\\a\\b.txt", true}}, {u"a"}, {u"a/b.txt"}},
        {"both, one folder each",
         {{u"/a\\b.txt", false}, {u"\\a\\b.txt", true}},
         {u"a"},
         {u"a\\b.txt", u"a/b.txt"}},
        {"dropped below folders",
         {{u"/x/y\\z/w.txt", false}},
         {u"x", u"x/y\\z"},
         {u"x/y\\z/w.txt"}},
        {"dropped leading backslash is a name", {{u"/\\x.txt", false}}, {}, {u"\\x.txt"}},
        {"dropped two dots with a backslash are a name",
         {{u"/..\\x.txt", false}},
         {},
         {u"..\\x.txt"}},
        {"loaded two dots", {{u"\\..\\x.txt", true}}, {}, {}},
    };
    for (const auto& c : cases) {
        // Dropped and loaded texts go into the same lists, so the way of splitting is chosen per
        // text and not per list.
        EntryLists lists(App_ns::PathForm::Posix);
        for (const auto& [text, loaded] : c.texts)
            App_ns::SplitEntry(lists, text, loaded);
        EXPECT_EQ(Items(lists.directories), c.directories) << c.name;
        EXPECT_EQ(Items(lists.files), c.files) << c.name;
    }
}

// Two dots count only when they fill a whole component between separators of either kind or the
// ends of the text; ..a and a.. do not.
TEST(EntryListsTest, TwoDotComponents) {
    struct Case {
        std::u16string text;
        bool twoDots;
    } cases[] = {{u"..", true},       {u"\\..\\a", true}, {u"a/../b", true}, {u"a\\..", true},
                 {u"...", false},     {u"..a", false},    {u"a..", false},   {u".", false},
                 {u"a\\.\\b", false}, {u"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(App_ns::HasTwoDotComponent(String_cl(c.text)), c.twoDots)
            << std::string(c.text.begin(), c.text.end());
}

// The second round repeats the first and must add nothing. Folder numbers wrap at 50, so text 1234
// lies in folder 1234 % 50 = 34, and it stands at index 1234 because each of the 2000 files is new
// in the first round.
TEST(EntryListsTest, ManyEntriesKeepFirstAppearanceOrder) {
    EntryLists lists;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 2000; ++i)
            App_ns::SplitEntry(lists,
                               String_cl(u"\\d") + String_cl(i % 50) + u"\\f" + String_cl(i));
    }
    auto directories = Items(lists.directories);
    auto files = Items(lists.files);
    // The sizes are checked fatally, since the lines below index into both vectors.
    ASSERT_EQ(directories.size(), 50u);
    ASSERT_EQ(files.size(), 2000u);
    EXPECT_EQ(directories[7], u"d7");
    EXPECT_EQ(files[1234], u"d34\\f1234");
}

} // namespace
