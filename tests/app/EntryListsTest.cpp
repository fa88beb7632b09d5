/*
 * Checks how entry texts are split into a list of folders and a list of files, and which texts
 * hold a two-dot component. Texts of one case go into the same EntryLists, because later texts
 * must find what earlier ones added. Both lists are compared whole, so order and duplicates count
 * as well as content.
 */
#include "app/EntryLists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using App_ns::EntryLists;
using App_ns::StringList;
using Base_ns::String_cl;

namespace {

// Begin gives an empty position for an empty list, so the loop then returns no items.
std::vector<std::u16string> Items(const StringList& list) {
    std::vector<std::u16string> items;
    for (auto id = list.Begin(); !id.IsEmpty(); id.Next())
        items.push_back(id.Value().Std());
    return items;
}

struct SplitCase {
    std::vector<std::u16string> texts;
    std::vector<std::u16string> directories;
    std::vector<std::u16string> files;
};

// Leading separators are dropped, "/" becomes "\", and each folder comes after its parent:
// "\a\b\x.txt" gives folders a and a\b and the file a\b\x.txt. A doubled separator inside a text
// stays and makes no folder of its own. Texts differing in letter case stay apart. A text with a
// ".." component adds nothing to either list, while "." and "..." are ordinary names.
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
        // Narrowing each unit to a char is enough for the message because the first text of each
        // case is ASCII.
        std::string name(c.texts[0].begin(), c.texts[0].end());
        EXPECT_EQ(Items(lists.directories), c.directories) << name;
        EXPECT_EQ(Items(lists.files), c.files) << name;
    }
}

TEST(EntryListsTest, TwoDotComponents) {
    // A component counts only when it is exactly two dots between separators or text ends, so
    // "..a", "a.." and "..." do not.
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

TEST(EntryListsTest, ManyEntriesKeepFirstAppearanceOrder) {
    EntryLists lists;
    // The second round repeats the same 2000 texts and must add nothing. The folders come from i %
    // 50, which gives 50 of them; entry 1234 lies in d34, as 1234 % 50 is 34.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 2000; ++i)
            App_ns::SplitEntry(lists,
                               String_cl(u"\\d") + String_cl(i % 50) + u"\\f" + String_cl(i));
    }
    auto directories = Items(lists.directories);
    auto files = Items(lists.files);
    ASSERT_EQ(directories.size(), 50u);
    ASSERT_EQ(files.size(), 2000u);
    EXPECT_EQ(directories[7], u"d7");
    EXPECT_EQ(files[1234], u"d34\\f1234");
}

} // namespace
