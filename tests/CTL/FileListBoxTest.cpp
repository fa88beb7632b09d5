/*
 * Checks a sorted list box that shows a display text for each file and keeps its full path and
 * origin behind it. Entries go in one at a time through a support helper or together through
 * AddItems, take their place by display text, and are read back by index or by a walk over views.
 * The tests follow path and origin through sorting, deletion and clearing, where an entry's index
 * changes but its data must not. Others hold shared entries beyond the list's life, refuse an
 * addition, and destroy a list alone or inside its dialog, leaving it to a leak checker to find
 * what was not freed.
 */
#include "CTL/FileListBox.h"
#include "support/ListEntries.h"
#include "support/RaisedBy.h"

#include "platform/qt/Dialog.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Base_ns::String_cl;
using Base_ns::SysError_cl;
using CTL_ns::FileListBox_cl;

using TestSupport::RaisedBy;

// Pairs a shown text with the path that must be found behind it. Display texts within one table
// have to differ, because the test looks the expected path up by display text.
struct Entry {
    const char16_t* display;
    const char16_t* fullPath;
};

TEST(FileListBoxTest, FullPathFollowsItsDisplayTextAfterSorting) {
    const Entry entries[] = {
        {u"c.txt", u"/home/u/data/c.txt"},  {u"A.txt", u"/home/u/data/A.txt"},
        {u"/other/b.txt", u"/other/b.txt"}, {u"", u"/home/u/data"},
        {u"b.txt", u"/home/u/data/b.txt"},
    };
    FileListBox_cl list;
    for (const Entry& entry : entries)
        TestSupport::AddEntry(list, String_cl(std::u16string(entry.display)),
                              String_cl(std::u16string(entry.fullPath)));
    ASSERT_EQ(list.GetCount(), 5);
    // The empty text sorts before everything else, and the slash that begins /other/b.txt sorts
    // before the letters.
    EXPECT_EQ(list.GetText(0), String_cl(u""));
    EXPECT_EQ(list.GetText(1), String_cl(u"/other/b.txt"));
    // The order of the three remaining names is not fixed here: each index is matched to its table
    // row by text, and only then is the path compared.
    for (int index = 0; index < list.GetCount(); ++index) {
        String_cl display = list.GetText(index);
        const Entry* expected = nullptr;
        for (const Entry& entry : entries)
            if (display.Std() == entry.display)
                expected = &entry;
        // Stops the test before a null pointer is followed when a listed text matches no row.
        ASSERT_NE(expected, nullptr) << "entry " << index;
        EXPECT_EQ(list.GetFullPath(index).Std(), expected->fullPath) << "entry " << index;
    }
}

TEST(FileListBoxTest, EachEntryKeepsItsOriginThroughSortingAndClear) {
    const struct {
        const char16_t* display;
        CTL_ns::EntryOrigin origin;
    } entries[] = {
        {u"c", CTL_ns::EntryOrigin::PathList},
        {u"a", CTL_ns::EntryOrigin::Drop},
        {u"b", CTL_ns::EntryOrigin::PathList},
    };
    FileListBox_cl list;
    for (const auto& entry : entries)
        TestSupport::AddEntry(list, String_cl(std::u16string(entry.display)),
                              String_cl(std::u16string(entry.display)), entry.origin);
    TestSupport::AddEntry(list, String_cl(u"0"), String_cl(u"/0")); // dropped unless said otherwise
    ASSERT_EQ(list.GetCount(), 4);
    // The digit sorts before the letters, so the entry added last lands at index 0 and pushes a, b
    // and c to 1, 2 and 3.
    EXPECT_EQ(list.GetOrigin(0), CTL_ns::EntryOrigin::Drop);
    // Starts at 1 because the entry at index 0 has no row in the table.
    for (int index = 1; index < list.GetCount(); ++index) {
        for (const auto& entry : entries) {
            if (list.GetText(index) == String_cl(std::u16string(entry.display))) {
                EXPECT_EQ(list.GetOrigin(index), entry.origin) << "entry " << index;
            }
        }
    }
    EXPECT_EQ(list.GetOrigin(3), CTL_ns::EntryOrigin::PathList) << "c sorts last";
    EXPECT_EQ(list.GetOrigin(1), CTL_ns::EntryOrigin::Drop) << "a sorts after 0";
    // Four entries make 4 the first index out of range.
    EXPECT_TRUE(RaisedBy([&] { list.GetOrigin(4); }).has_value());
    list.Clear();
    // The earlier c had the origin PathList, so finding Drop below shows that the origin belongs
    // to the new entry and not to a leftover with the same text.
    TestSupport::AddEntry(list, String_cl(u"c"), String_cl(u"c"));
    EXPECT_EQ(list.GetOrigin(0), CTL_ns::EntryOrigin::Drop) << "nothing carried over a Clear";
}

TEST(FileListBoxTest, SameFileTwiceGivesTwoEntriesWithTheirOwnPaths) {
    FileListBox_cl list;
    TestSupport::AddEntry(list, String_cl(u"a.txt"), String_cl(u"/d/a.txt"));
    TestSupport::AddEntry(list, String_cl(u"a.txt"), String_cl(u"/d/a.txt"));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_NE(list.GetItemData(0), list.GetItemData(1));
    // Collects addresses, not contents: two different addresses show that each entry holds a path
    // of its own, while the last check shows that both paths read the same.
    std::vector<const char16_t*> heldAt;
    list.ForEachItem([&heldAt](const FileListBox_cl::EntryView& entry) {
        heldAt.push_back(entry.fullPath.data());
    });
    ASSERT_EQ(heldAt.size(), 2u);
    EXPECT_NE(heldAt[0], heldAt[1]);
    EXPECT_EQ(list.GetFullPath(0), list.GetFullPath(1));
}

// Entries added together show the end of their paths and keep the paths, the
// origins and, for equal display texts, the order given after those listed.
TEST(FileListBoxTest, ItemsAddedTogetherShowTheEndOfTheirPaths) {
    struct Item {
        const char16_t* fullPath;
        // Index in fullPath at which the shown text begins. The prefix /home/u/data/ is 13 code
        // units long, so 13 shows b.txt for the first row and 0 shows a whole path. For
        // /home/u/data itself, with 12 units, 13 lies past the end and the shown text is empty.
        int displayFrom;
        CTL_ns::EntryOrigin origin;
        const char16_t* display;
    };
    const Item items[] = {
        {u"/home/u/data/b.txt", 13, CTL_ns::EntryOrigin::Drop, u"b.txt"},
        {u"/other/A.txt", 0, CTL_ns::EntryOrigin::Drop, u"/other/A.txt"},
        {u"a.txt", 0, CTL_ns::EntryOrigin::PathList, u"a.txt"},
        {u"/home/u/data/A.TXT", 13, CTL_ns::EntryOrigin::Drop, u"A.TXT"},
        {u"/home/u/data", 13, CTL_ns::EntryOrigin::Drop, u""},
        {u"/x", 5, CTL_ns::EntryOrigin::Drop, u""}, // beyond the end: nothing shown
    };
    FileListBox_cl list;
    // Listed beforehand, so that AddItems has to merge its entries into a list that already holds
    // an equal display text.
    TestSupport::AddEntry(list, String_cl(u"a.txt"), String_cl(u"/listed/a.txt"));
    std::vector<FileListBox_cl::NewItem> added;
    for (const Item& item : items)
        added.push_back({String_cl(std::u16string(item.fullPath)), item.displayFrom, item.origin});
    list.AddItems(std::move(added));
    // Equal display texts: the one listed before first, then in the order given.
    const Item listed{u"/listed/a.txt", 0, CTL_ns::EntryOrigin::Drop, u"a.txt"};
    // Both empty texts come first in the order given, then /other/A.txt for its slash. A.TXT ranks
    // as equal to a.txt, where plain code unit order would put it ahead, so the listed entry
    // leads, items[2] and items[3] follow, and b.txt closes the list.
    const Item* expected[] = {&items[4], &items[5], &items[1], &listed,
                              &items[2], &items[3], &items[0]};
    ASSERT_EQ(list.GetCount(), static_cast<int>(std::size(expected)));
    for (int index = 0; index < list.GetCount(); ++index) {
        const Item& item = *expected[index];
        EXPECT_EQ(list.GetText(index).Std(), item.display) << "entry " << index;
        EXPECT_EQ(list.GetFullPath(index).Std(), item.fullPath) << "entry " << index;
        EXPECT_EQ(list.GetOrigin(index), item.origin) << "entry " << index;
    }
    list.AddItems({}); // nothing to add: nothing changes
    EXPECT_EQ(list.GetCount(), static_cast<int>(std::size(expected)));
}

TEST(FileListBoxTest, ClearEmptiesTheList) {
    FileListBox_cl list;
    list.Clear(); // on an empty list: nothing happens, nothing is raised
    EXPECT_EQ(list.GetCount(), 0);
    for (int i = 0; i < 50; ++i)
        TestSupport::AddEntry(list, String_cl(i), String_cl(u"/d/") + String_cl(i));
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    // Lets anything still queued after Clear run before the Qt model is asked for its rows, so
    // that the model and GetCount are known to agree at rest.
    QApplication::processEvents();
    EXPECT_EQ(list.model()->rowCount(), 0);
    // A cleared list must take entries again, with the new path at index 0.
    TestSupport::AddEntry(list, String_cl(u"x"), String_cl(u"/d/x"));
    EXPECT_EQ(list.GetFullPath(0), String_cl(u"/d/x"));
}

TEST(FileListBoxTest, RangeErrorsAreTheListBoxes) {
    FileListBox_cl list;
    TestSupport::AddEntry(list, String_cl(u"a"), String_cl(u"/a"));
    // With a single entry, these are the two indexes next to the valid 0.
    for (int index : {-1, 1}) {
        auto error = RaisedBy([&] { list.GetItemData(index); });
        ASSERT_TRUE(error.has_value()) << index;
        // The range error names the base class although the object calls itself FileListBox_cl, as
        // the last check of this test shows.
        EXPECT_EQ(error->GetClassName(), String_cl(u"ListBox_cl")) << index;
        EXPECT_EQ(error->GetMessage(), String_cl(u"项索引不正确。")) << index;
        EXPECT_TRUE(RaisedBy([&] { list.GetFullPath(index); }).has_value()) << index;
        EXPECT_TRUE(RaisedBy([&] { list.GetOrigin(index); }).has_value()) << index;
    }
    EXPECT_EQ(list.ClassName(), String_cl(u"FileListBox_cl"));
}

// A control that refuses entries, as one out of memory does.
class RefusingList : public FileListBox_cl {
public:
    bool refuse = false;

    // The helper and AddItems both reach the control through this virtual call, so one flag
    // refuses either way of adding. The vector is taken by value, so refused entries are dropped
    // with it when the call ends.
    bool AddLentEntries(std::vector<LentEntry> entries) override {
        return refuse ? false : FileListBox_cl::AddLentEntries(std::move(entries));
    }
};

TEST(FileListBoxTest, RefusedEntriesRaiseCode1AndAddNothing) {
    RefusingList list;
    // Goes in before the refusal is switched on and serves as the baseline: it must be the sole
    // entry after each failed addition.
    TestSupport::AddEntry(list, String_cl(u"kept"), String_cl(u"/kept"));
    list.refuse = true;
    const std::vector<std::pair<const char*, std::function<void()>>> adds = {
        {"one entry", [&] { TestSupport::AddEntry(list, String_cl(u"a"), String_cl(u"/a")); }},
        {"entries together",
         [&] {
             // Two entries in one call, to see that the group is refused as a whole and not in
             // part.
             list.AddItems({{String_cl(u"/b"), 1}, {String_cl(u"/c"), 0}});
         }},
    };
    for (const auto& [name, add] : adds) {
        auto error = RaisedBy(add);
        ASSERT_TRUE(error.has_value()) << name;
        EXPECT_EQ(error->GetMessage(), String_cl(u"为列表控件新增项失败。")) << name;
        EXPECT_EQ(error->GetClassName(), String_cl(u"FileListBox_cl")) << name;
        EXPECT_NE(error->GetFile().Find(String_cl(u"FileListBox.cpp")), -1) << name;
        ASSERT_EQ(list.GetCount(), 1) << name;
        EXPECT_EQ(list.GetFullPath(0), String_cl(u"/kept")) << name;
    }
}

TEST(FileListBoxTest, EachEntryKnowsWhereItCameFrom) {
    FileListBox_cl list;
    TestSupport::AddEntry(list, String_cl(u"b"), String_cl(u"b"), CTL_ns::EntryOrigin::PathList);
    TestSupport::AddEntry(list, String_cl(u"a"), String_cl(u"/d/a"));
    TestSupport::AddEntry(list, String_cl(u"c"), String_cl(u"/d/c"), CTL_ns::EntryOrigin::Drop);
    // Sorting moves a ahead of b, which was added first. Its origin was not given, so this also
    // checks the helper's default.
    EXPECT_EQ(list.GetOrigin(0), CTL_ns::EntryOrigin::Drop);
    EXPECT_EQ(list.GetOrigin(1), CTL_ns::EntryOrigin::PathList);
    EXPECT_EQ(list.GetOrigin(2), CTL_ns::EntryOrigin::Drop);
}

// The indexes in deleted are display positions as they stand before the call; leftPaths lists the
// surviving paths in display order.
struct DeleteCase {
    const char* name;
    std::vector<int> deleted;
    std::vector<std::u16string> leftPaths;
};

// The entries left keep their own paths, in display order.
TEST(FileListBoxTest, DeletedEntriesTakeTheirPathsWithThem) {
    const DeleteCase cases[] = {
        {"one",
         {1},
         {u"/d/a-long-enough-path-to-own-a-buffer", u"/d/c-long-enough-path-to-own-a-buffer"}},
        {"several", {0, 2}, {u"/d/b-long-enough-path-to-own-a-buffer"}},
        {"all", {2, 1, 0}, {}},
    };
    for (const DeleteCase& c : cases) {
        FileListBox_cl list;
        // Added out of order and sorted to a, b, c, so index 1 is b. The long suffix makes each
        // path need a buffer of its own, which gives the sanitizer a real allocation to watch.
        for (const char16_t* name : {u"c", u"a", u"b"})
            TestSupport::AddEntry(list, String_cl(std::u16string(name)),
                                  String_cl(u"/d/") + String_cl(std::u16string(name)) +
                                      String_cl(u"-long-enough-path-to-own-a-buffer"));
        // The indexes are not renumbered as entries go: {0, 2} removes a and c and leaves b, and
        // {2, 1, 0} empties the list in descending order.
        list.DeleteItems(c.deleted);
        std::vector<std::u16string> left;
        for (int index = 0; index < list.GetCount(); ++index)
            left.push_back(list.GetFullPath(index).Std());
        EXPECT_EQ(left, c.leftPaths) << c.name;
    }
}

// A save holds the entries it shares: after the list let them go (deleted,
// cleared, destroyed) they still read as they were, display texts of their
// own too; the sanitizer build fails the run on a read of a freed entry or an
// entry that outlives its last holder.
TEST(FileListBoxTest, SharedEntriesOutliveTheList) {
    const struct {
        const char* name;
        // Makes the list give up its entries while the shared set still holds them. The destroyed
        // case does nothing here, because the loop resets the list after letGo in each case
        // anyway.
        std::function<void(FileListBox_cl& list)> letGo;
    } cases[] = {
        {"deleted",
         [](FileListBox_cl& list) {
             list.DeleteItems({0, 1});
         }},
        {"cleared", [](FileListBox_cl& list) { list.Clear(); }},
        {"destroyed", [](FileListBox_cl&) {}},
    };
    for (const auto& c : cases) {
        // Held by pointer so that the list can be destroyed in the middle of the scope, while the
        // shared entries live on.
        auto list = std::make_unique<FileListBox_cl>();
        TestSupport::AddEntry(*list, String_cl(u"a-long-enough-name-to-own-a-buffer"),
                              String_cl(u"/d/a-long-enough-name-to-own-a-buffer"));
        TestSupport::AddEntry(*list, String_cl(u"b-own-text"), String_cl(u"/e/b"),
                              CTL_ns::EntryOrigin::PathList);
        // Must be taken before letGo runs; from here on the entries have a second holder besides
        // the list.
        const FileListBox_cl::SharedEntries shared = list->ShareEntries();
        c.letGo(*list);
        list.reset();
        std::vector<std::u16string> paths;
        std::vector<std::u16string> displays;
        std::vector<int> displayFroms;
        shared.ForEach([&](const FileListBox_cl::EntryView& entry) {
            // The walk lends views into the entries, so the texts are copied into strings that the
            // comparisons below can use after it ends.
            paths.emplace_back(entry.fullPath);
            displays.emplace_back(entry.display);
            displayFroms.push_back(entry.displayFrom);
        });
        EXPECT_EQ(paths,
                  (std::vector<std::u16string>{u"/d/a-long-enough-name-to-own-a-buffer", u"/e/b"}))
            << c.name;
        EXPECT_EQ(displays, (std::vector<std::u16string>{u"a-long-enough-name-to-own-a-buffer",
                                                         u"b-own-text"}))
            << c.name;
        // The first display text is the end of its path and begins after the three units of /d/.
        // The second, b-own-text, is not an ending of /e/b, and -1 marks such a text stored
        // separately.
        EXPECT_EQ(displayFroms, (std::vector<int>{3, -1})) << c.name;
    }
}

// The leak checker of the sanitizer build fails the run if a path outlives
// its list in the two tests below.
TEST(FileListBoxTest, DestroyedListFreesItsPaths) {
    auto* list = new FileListBox_cl;
    for (int i = 0; i < 20; ++i)
        TestSupport::AddEntry(*list, String_cl(i),
                              String_cl(u"/home/u/a-long-enough-path-to-own-a-buffer/") +
                                  String_cl(i));
    delete list;
}

// A dialog with a single list box in its template, for which it supplies a FileListBox_cl, so that
// a test can destroy the list by destroying its owner.
class ListDialog : public Platform_ns::Dialog {
public:
    ListDialog()
        : Dialog(Platform_ns::DialogTemplate{
              100, 100, u"x", 9, {{1000, Platform_ns::ControlKind::ListBox, u"", 5, 5, 90, 90}}}) {}
    // Null until Create has run BindControl. The test does not delete it: the list goes with the
    // dialog.
    FileListBox_cl* files = nullptr;

protected:
    // The list is created without a parent, and returning it hands it to the dialog; the test
    // confirms this by asking for control 1000 and getting the same pointer.
    QWidget* BindControl(const Platform_ns::ControlTemplate& control) override {
        if (control.id != 1000)
            return nullptr;
        files = new FileListBox_cl;
        return files;
    }
};

TEST(FileListBoxTest, ListInADestroyedDialogFreesItsPaths) {
    auto* dialog = new ListDialog;
    dialog->Create();
    ASSERT_NE(dialog->files, nullptr);
    ASSERT_EQ(dialog->GetControl(1000), dialog->files);
    for (int i = 0; i < 20; ++i)
        TestSupport::AddEntry(*dialog->files, String_cl(i),
                              String_cl(u"/home/u/a-long-enough-path-to-own-a-buffer/") +
                                  String_cl(i));
    // Deletes the dialog only. The list must be destroyed along with it and free its twenty paths,
    // or the leak checker fails the run.
    delete dialog;
}

} // namespace
