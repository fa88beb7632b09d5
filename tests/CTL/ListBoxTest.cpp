/*
 * Checks a sorted list box whose entries each own a value object, using a small subclass that
 * stores a number with the text. The subclass hands the list a view of the text together with the
 * value that owns it, and the number is read back through the value's index. Those numbers tell
 * the tests which entries a deletion left. Reading a value or deleting outside the entries raises
 * an error, whereas reading a text there yields an empty one.
 */
#include "CTL/ListBox.h"
#include "support/RaisedBy.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Base_ns::String_cl;
using Base_ns::SysError_cl;
using CTL_ns::ListBox_cl;

using TestSupport::RaisedBy;

// A list whose entries carry a number and their text, added as a subclass
// adds them.
class NumberList : public ListBox_cl {
public:
    // Owns the characters the entry's view points at, so the shown text stays valid for as long as
    // the value is kept.
    struct Number : Value {
        Number(const char16_t* shown, int n) : text(shown), number(n) {}
        std::u16string text;
        int number;
    };
    void AddNumbered(const char16_t* text, int number) {
        auto value = std::make_unique<Number>(text, number);
        // Taken before the move below, which leaves value null. The view remains good because
        // moving a unique_ptr does not move the Number it points to.
        const std::u16string_view shown = value->text;
        std::vector<LentEntry> entries;
        entries.push_back({shown, std::move(value)});
        ASSERT_TRUE(AddLentEntries(std::move(entries)));
    }
    void AddString(const char16_t* text) { AddNumbered(text, 0); }
    // The cast holds because this class adds nothing but Number objects. A bad index raises in
    // GetItemData before the cast is reached.
    int NumberAt(int index) const { return static_cast<const Number*>(GetItemData(index))->number; }
};

void ExpectBadIndex(const std::optional<SysError_cl>& error, const std::string& what) {
    ASSERT_TRUE(error.has_value()) << what << ": nothing raised";
    EXPECT_EQ(error->GetMessage(), String_cl(u"项索引不正确。")) << what;
    EXPECT_EQ(error->GetClassName(), String_cl(u"ListBox_cl")) << what;
    EXPECT_NE(error->GetFile().Find(String_cl(u"ListBox.cpp")), -1) << what;
    EXPECT_TRUE(error->GetRemark().IsEmpty()) << what;
}

TEST(ListBoxTest, ItemDataIsReadOnlyWithinTheEntries) {
    NumberList list;
    // Each entry's number is the code of its letter; after sorting, index 0 is a and index 2 is c,
    // whatever the order of adding.
    for (const char16_t* text : {u"b", u"a", u"c"})
        list.AddNumbered(text, text[0]);
    for (int index : {-1, 3, 100})
        ExpectBadIndex(RaisedBy([&] { list.GetItemData(index); }),
                       "GetItemData(" + std::to_string(index) + ")");
    EXPECT_EQ(list.NumberAt(2), u'c');
    EXPECT_EQ(list.NumberAt(0), u'a');
}

TEST(ListBoxTest, DeleteOnAnEmptyListRaisesForEveryIndex) {
    NumberList list;
    for (int index : {-1, 0, 1})
        ExpectBadIndex(RaisedBy([&] { list.DeleteItem(index); }),
                       "DeleteItem(" + std::to_string(index) + ")");
}

TEST(ListBoxTest, DeleteRemovesTheEntryWithinRange) {
    NumberList list;
    for (const char16_t* text : {u"b", u"a", u"c"})
        list.AddString(text);
    list.DeleteItem(1);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetText(0), String_cl(u"a"));
    EXPECT_EQ(list.GetText(1), String_cl(u"c"));
    // Index 2 was valid while there were three entries; with two left it is out of range.
    ExpectBadIndex(RaisedBy([&] { list.DeleteItem(2); }), "DeleteItem(2) after delete");
}

struct DeleteItemsCase {
    const char* name;
    std::vector<int> indexes;
    bool raises;
    std::vector<int> left; // the numbers of the entries left, in order
};

TEST(ListBoxTest, DeleteItemsRemovesAllOrNothing) {
    // Indexes are checked before anything is removed: {0, 4} leaves even entry 0 in place. An
    // index given twice counts once, so {2, 2} removes one entry.
    const DeleteItemsCase cases[] = {
        {"one", {1}, false, {0, 2, 3}},
        {"several out of order", {3, 0}, false, {1, 2}},
        {"an index twice", {2, 2}, false, {0, 1, 3}},
        {"all", {0, 1, 2, 3}, false, {}},
        {"none", {}, false, {0, 1, 2, 3}},
        {"one out of range", {0, 4}, true, {0, 1, 2, 3}},
        {"a negative index", {-1}, true, {0, 1, 2, 3}},
    };
    for (const DeleteItemsCase& c : cases) {
        NumberList list;
        // The numbers become letters, 0 to a and 3 to d, so sorting by text also sorts by number.
        // Before the deletion each entry's number therefore equals its index, and {3, 0} must
        // leave 1 and 2.
        for (int number : {3, 1, 0, 2})
            list.AddNumbered(std::u16string(1, static_cast<char16_t>(u'a' + number)).c_str(),
                             number);
        auto error = RaisedBy([&] { list.DeleteItems(c.indexes); });
        if (c.raises)
            ExpectBadIndex(error, c.name);
        else
            EXPECT_FALSE(error.has_value()) << c.name;
        std::vector<int> left;
        for (int index = 0; index < list.GetCount(); ++index)
            left.push_back(list.NumberAt(index));
        EXPECT_EQ(left, c.left) << c.name;
    }
}

TEST(ListBoxTest, TextOutOfRangeIsEmpty) {
    NumberList list;
    list.AddString(u"a");
    EXPECT_TRUE(list.GetText(1).IsEmpty());
    EXPECT_EQ(list.ClassName(), String_cl(u"ListBox_cl"));
}

} // namespace
