/*
 * Exercises a combo box that keeps recent texts, checking its entries, selection, field text and
 * change notification after an operation. The fixture holds a box whose list-changing calls can be
 * told to fail, and a connected handler that collects the control id of each notification. A test
 * fills the box, acts on it and compares the entries; it counts notifications only after running
 * the event queue, because they are posted. The refusal tests set a flag, capture the raised
 * error, and check its message, class name and file as well as what is left in the list.
 */
#include "CTL/ComboBox.h"
#include "support/RaisedBy.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

using Base_ns::String_cl;
using Base_ns::SysError_cl;
using CTL_ns::ComboBox_cl;

using TestSupport::RaisedBy;

// A box that refuses what a box out of memory would refuse.
class TestBox : public ComboBox_cl {
public:
    // Each flag makes one override report failure without calling the real control, in the form
    // that call uses: -1 for an index, false for success or failure. They start false, so a test
    // can fill the box normally and switch a refusal on afterwards.
    bool refuseAdd = false;
    bool refuseInsert = false;
    bool refuseDelete = false;
    bool refuseValue = false;

    int AddString(const std::u16string& text) override {
        return refuseAdd ? -1 : ComboBox_cl::AddString(text);
    }
    int InsertString(int index, const std::u16string& text) override {
        return refuseInsert ? -1 : ComboBox_cl::InsertString(index, text);
    }
    bool DeleteString(int index) override {
        return refuseDelete ? false : ComboBox_cl::DeleteString(index);
    }
    bool SetItemData(int index, std::uintptr_t value) override {
        return refuseValue ? false : ComboBox_cl::SetItemData(index, value);
    }
};

class ComboBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SelectionChanged passes this id on, so finding 1001 in notified ties the notification to
        // this box.
        box.SetControlId(1001);
        QObject::connect(&box, &Platform_ns::ComboBoxControl::SelectionChanged,
                         [this](int id) { notified.push_back(id); });
    }

    // Adding leaves the selection alone and posts nothing; the tests that count notifications
    // after a Fill depend on that.
    void Fill(std::initializer_list<const char16_t*> texts) {
        for (const char16_t* text : texts)
            box.AddItem(String_cl(std::u16string(text)));
    }

    std::vector<std::u16string> Entries() const {
        std::vector<std::u16string> entries;
        for (int i = 0; i < box.GetCount(); ++i)
            entries.push_back(box.GetLBText(i));
        return entries;
    }

    // The notifications that reach the dialog once the event queue has run.
    std::size_t NotifiedAfterEvents() {
        // Delivers what was posted so far. The vector is not cleared here, so a second call in one
        // test returns a running total.
        QApplication::processEvents();
        return notified.size();
    }

    void ExpectError(const std::optional<SysError_cl>& error, const char16_t* message) {
        // A failed ASSERT leaves this helper only, which is enough to keep the lines below from
        // dereferencing an empty optional; the calling test goes on with its next check.
        ASSERT_TRUE(error.has_value()) << "nothing raised";
        EXPECT_EQ(error->GetMessage().Std(), message);
        EXPECT_EQ(error->GetClassName(), String_cl(u"ComboBox_cl"));
        EXPECT_NE(error->GetFile().Find(String_cl(u"ComboBox.cpp")), -1);
    }

    TestBox box;
    std::vector<int> notified;
};

TEST_F(ComboBoxTest, InsertTopMovesAnExistingEntryToTheTop) {
    Fill({u"/e0", u"/e1", u"/e2", u"/e3", u"/e4"});
    // A move deletes the entry and inserts it again, so the value set at index 3 survives only
    // because it is read beforehand and set again at index 0.
    box.SetItemData(3, 0x33);
    box.InsertTop(String_cl(u"/e3"));
    EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"/e3", u"/e0", u"/e1", u"/e2", u"/e4"}));
    EXPECT_EQ(box.GetCurSel(), 0);
    EXPECT_EQ(box.GetWindowText(), u"/e3");
    EXPECT_EQ(box.GetItemData(0), 0x33u) << "the moved entry's value is carried over";
    // Has to stand before NotifiedAfterEvents, which runs the queue and would hide the difference
    // between sent and posted.
    EXPECT_TRUE(notified.empty()) << "the notification was sent, not posted";
    EXPECT_EQ(NotifiedAfterEvents(), 1u);
    EXPECT_EQ(notified[0], 1001);
}

TEST_F(ComboBoxTest, InsertTopOfATextDifferingInCaseAddsAnEntry) {
    Fill({u"/Data", u"/x"});
    // The lookup respects case: /data does not match /Data, so nothing moves and the list grows
    // from two entries to three.
    box.InsertTop(String_cl(u"/data"));
    EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"/data", u"/Data", u"/x"}));
    EXPECT_EQ(box.GetCurSel(), 0);
    EXPECT_EQ(NotifiedAfterEvents(), 1u);
}

TEST_F(ComboBoxTest, InsertTopOfTheFirstEntrySelectsItWhenTheFieldShowsOtherText) {
    Fill({u"/a", u"/b"});
    box.SetWindowText(u"/other");
    // The entry is already first, so the list stays as it is, but the field must change from
    // /other to /a, and that selection posts one notification.
    box.InsertTop(String_cl(u"/a"));
    EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"/a", u"/b"}));
    EXPECT_EQ(box.GetCurSel(), 0);
    EXPECT_EQ(box.GetWindowText(), u"/a");
    EXPECT_EQ(NotifiedAfterEvents(), 1u);
}

TEST_F(ComboBoxTest, InsertTopOfTheFirstEntryDoesNothingWhenTheFieldShowsIt) {
    Fill({u"/a", u"/b"});
    box.SetWindowText(u"/a");
    box.InsertTop(String_cl(u"/a"));
    EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"/a", u"/b"}));
    // Still -1 as Fill left it: with /a first and already in the field, InsertTop returns before
    // selecting anything.
    EXPECT_EQ(box.GetCurSel(), -1);
    EXPECT_EQ(box.GetText(), String_cl(u"/a"));
    EXPECT_EQ(NotifiedAfterEvents(), 0u);
}

TEST_F(ComboBoxTest, InsertTopOnAnEmptyBoxInsertsAndSelects) {
    box.InsertTop(String_cl(u"/new"));
    EXPECT_EQ(Entries(), std::vector<std::u16string>{u"/new"});
    EXPECT_EQ(box.GetCurSel(), 0);
    EXPECT_EQ(box.GetWindowText(), u"/new");
    EXPECT_EQ(NotifiedAfterEvents(), 1u);
}

TEST_F(ComboBoxTest, InsertTopOfAnEmptyTextMakesAnEmptyFirstEntry) {
    Fill({u"/a"});
    box.InsertTop(String_cl());
    EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"", u"/a"}));
    EXPECT_EQ(box.GetCurSel(), 0);
}

TEST_F(ComboBoxTest, MoveToTopTellsWhetherTheTextWasThere) {
    EXPECT_FALSE(box.MoveToTop(String_cl(u"/a")));
    Fill({u"/a", u"/b"});
    EXPECT_FALSE(box.MoveToTop(String_cl(u"/c")));
    EXPECT_EQ(box.GetCount(), 2);
    EXPECT_TRUE(box.MoveToTop(String_cl(u"/b")));
    EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"/b", u"/a"}));
}

TEST_F(ComboBoxTest, SelectFirstOnAnEmptyBoxRaisesCode3) {
    ExpectError(RaisedBy([&] { box.SelectFirst(); }), u"项索引不正确。");
    EXPECT_EQ(NotifiedAfterEvents(), 0u);
}

TEST_F(ComboBoxTest, AddItemsAppendsInOrderAndSelectsTheFirst) {
    Container_ns::List_tl<String_cl> recent;
    // The order is not alphabetical, so a box that sorted its entries would give /r0 first and
    // fail the comparison.
    for (const char16_t* text : {u"/r1", u"/r0", u"/r2"})
        recent.Append(String_cl(std::u16string(text)));
    box.AddItems(&recent);
    EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"/r1", u"/r0", u"/r2"}));
    EXPECT_EQ(box.GetCurSel(), 0);
    EXPECT_EQ(box.GetText(), String_cl(u"/r1"));
    EXPECT_EQ(box.GetWindowText(), u"/r1");
    EXPECT_EQ(NotifiedAfterEvents(), 1u);
}

TEST_F(ComboBoxTest, AddItemsWithNoListDoesNothing) {
    box.AddItems(nullptr);
    EXPECT_EQ(box.GetCount(), 0);
    EXPECT_EQ(NotifiedAfterEvents(), 0u);
}

TEST_F(ComboBoxTest, AddItemsWithAnEmptyListOnAnEmptyBoxRaisesCode3) {
    Container_ns::List_tl<String_cl> empty;
    // An empty list adds nothing, and selecting the first entry of the still empty box then raises
    // the same error as SelectFirst. A null list returns before that step.
    ExpectError(RaisedBy([&] { box.AddItems(&empty); }), u"项索引不正确。");
    EXPECT_EQ(box.GetCount(), 0);
}

TEST_F(ComboBoxTest, GetTextWithNothingSelectedReturnsWhatWasTyped) {
    Fill({u"/a", u"/b"});
    box.SelectFirst();
    // With the old text selected, the first typed character replaces /a instead of being added to
    // it. The key events go directly to the line edit and are handled by the time the loop ends.
    box.lineEdit()->selectAll();
    for (QChar character : QStringLiteral("/typed")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(box.lineEdit(), &press);
    }
    // Typing has dropped the selection made by SelectFirst, so GetText must take its answer from
    // the field.
    EXPECT_EQ(box.GetCurSel(), -1);
    EXPECT_EQ(box.GetText(), String_cl(u"/typed"));
}

TEST_F(ComboBoxTest, RefusedAddRaisesCode1) {
    box.refuseAdd = true;
    ExpectError(RaisedBy([&] { box.AddItem(String_cl(u"/a")); }), u"为组合框控件新增项失败。");
}

TEST_F(ComboBoxTest, RefusedDeleteInMoveToTopRaisesCode4AndKeepsTheEntries) {
    Fill({u"/a", u"/b"});
    // Deletion is the first step of a move that changes the list, so refusing it leaves /b at
    // index 1.
    box.refuseDelete = true;
    ExpectError(RaisedBy([&] { box.InsertTop(String_cl(u"/b")); }), u"删除数据失败。");
    EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"/a", u"/b"}));
}

TEST_F(ComboBoxTest, RefusedReinsertInMoveToTopRaisesCode1AndTheEntryIsGone) {
    Fill({u"/a", u"/b"});
    // The deletion has succeeded by the time the insertion is refused, and the move does not put
    // the entry back: only /a is left.
    box.refuseInsert = true;
    ExpectError(RaisedBy([&] { box.MoveToTop(String_cl(u"/b")); }), u"为组合框控件新增项失败。");
    EXPECT_EQ(Entries(), std::vector<std::u16string>{u"/a"});
}

TEST_F(ComboBoxTest, RefusedValueInMoveToTopRaisesCode2) {
    Fill({u"/a", u"/b"});
    // The value is set last, so the error arrives with /b already on top. The step runs even
    // though this test gave /b no value.
    box.refuseValue = true;
    ExpectError(RaisedBy([&] { box.MoveToTop(String_cl(u"/b")); }),
                u"设置组合框控件的项的数据失败。");
    EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"/b", u"/a"}));
}

TEST_F(ComboBoxTest, RefusedInsertOfANewTextRaisesCode1) {
    Fill({u"/a"});
    // A new text needs no deletion; the refused insertion raises before the selection step, hence
    // no notification.
    box.refuseInsert = true;
    ExpectError(RaisedBy([&] { box.InsertTop(String_cl(u"/new")); }), u"为组合框控件新增项失败。");
    EXPECT_EQ(Entries(), std::vector<std::u16string>{u"/a"});
    EXPECT_EQ(NotifiedAfterEvents(), 0u);
}

} // namespace
