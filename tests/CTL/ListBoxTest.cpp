#include "CTL/ListBox.h"
#include "support/RaisedBy.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using Base_ns::String_cl;
using Base_ns::SysError_cl;
using CTL_ns::ListBox_cl;

using TestSupport::RaisedBy;

void ExpectBadIndex(const std::optional<SysError_cl>& error, const std::string& what) {
    ASSERT_TRUE(error.has_value()) << what << ": nothing raised";
    EXPECT_EQ(error->GetMessage(), String_cl(u"项索引不正确。")) << what;
    EXPECT_EQ(error->GetClassName(), String_cl(u"ListBox_cl")) << what;
    EXPECT_NE(error->GetFile().Find(String_cl(u"ListBox.cpp")), -1) << what;
    EXPECT_TRUE(error->GetRemark().IsEmpty()) << what;
}

TEST(ListBoxTest, ItemDataIsReadOnlyWithinTheEntries) {
    ListBox_cl list;
    for (const char16_t* text : {u"b", u"a", u"c"}) {
        int index = list.AddString(text);
        list.SetItemData(index, static_cast<std::uintptr_t>(text[0]));
    }
    for (int index : {-1, 3, 100})
        ExpectBadIndex(RaisedBy([&] { list.GetItemData(index); }),
                       "GetItemData(" + std::to_string(index) + ")");
    EXPECT_EQ(list.GetItemData(2), static_cast<std::uintptr_t>(u'c'));
    EXPECT_EQ(list.GetItemData(0), static_cast<std::uintptr_t>(u'a'));
}

TEST(ListBoxTest, DeleteOnAnEmptyListRaisesForEveryIndex) {
    ListBox_cl list;
    for (int index : {-1, 0, 1})
        ExpectBadIndex(RaisedBy([&] { list.DeleteItem(index); }),
                       "DeleteItem(" + std::to_string(index) + ")");
}

TEST(ListBoxTest, DeleteRemovesTheEntryWithinRange) {
    ListBox_cl list;
    for (const char16_t* text : {u"b", u"a", u"c"})
        list.AddString(text);
    list.DeleteItem(1);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetText(0), String_cl(u"a"));
    EXPECT_EQ(list.GetText(1), String_cl(u"c"));
    ExpectBadIndex(RaisedBy([&] { list.DeleteItem(2); }), "DeleteItem(2) after delete");
}

TEST(ListBoxTest, TextOutOfRangeIsEmpty) {
    ListBox_cl list;
    list.AddString(u"a");
    EXPECT_TRUE(list.GetText(1).IsEmpty());
    EXPECT_EQ(list.ClassName(), String_cl(u"ListBox_cl"));
}

} // namespace
