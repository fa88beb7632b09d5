/*
 * Drives one ComboBoxControl, never shown, by direct calls and by key events sent to it, and reads
 * back its entries, its selection and the text of its field. The field and the selection are
 * separate state: selecting an entry writes its text into the field, while typing or setting the
 * text drops the selection to -1 and leaves the entries alone. The remaining tests cover what the
 * box owes its surroundings: index checks, a change notice that waits for the event loop, and keys
 * it hands on.
 */
#include "platform/qt/ComboBoxControl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <vector>

namespace {

using Platform_ns::ComboBoxControl;

// Sends one press per character with key code 0, so the line edit works from the event's text
// alone. The events go through synchronously, and the caller can check the box right after the
// call.
void Type(QLineEdit* edit, const QString& text) {
    for (QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(edit, &press);
    }
}

void Press(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

class ComboBoxControlTest : public ::testing::Test {
protected:
    // Appends to what the box already holds, so in a fresh box the position in the list is the
    // entry's index.
    void Fill(std::initializer_list<const char16_t*> texts) {
        for (const char16_t* text : texts)
            box.AddString(text);
    }

    ComboBoxControl box;
};

TEST_F(ComboBoxControlTest, IsAnEditableBoxThatInsertsAndCompletesNothing) {
    EXPECT_TRUE(box.isEditable());
    EXPECT_EQ(box.insertPolicy(), QComboBox::NoInsert);
    EXPECT_EQ(box.completer(), nullptr);
}

// A plain QComboBox makes the first entry added to an empty box current and shows it. Here the
// selection has to stay at -1 and the typed text has to survive both additions.
TEST_F(ComboBoxControlTest, AddingEntriesLeavesTheFieldAndSelectionAlone) {
    box.SetWindowText(u"typed");
    EXPECT_EQ(box.AddString(u"/a"), 0);
    EXPECT_EQ(box.AddString(u"/b"), 1);
    EXPECT_EQ(box.GetWindowText(), u"typed");
    EXPECT_EQ(box.GetCurSel(), -1);
    EXPECT_EQ(box.GetCount(), 2);
    EXPECT_EQ(box.GetLBText(1), u"/b");
}

TEST_F(ComboBoxControlTest, SelectingPutsTheEntryIntoTheField) {
    Fill({u"/a", u"/b", u"/c"});
    EXPECT_TRUE(box.SetCurSel(2));
    EXPECT_EQ(box.GetCurSel(), 2);
    EXPECT_EQ(box.GetWindowText(), u"/c");
    // With three entries the valid indexes are 0 to 2. A refused index, -1 included, leaves the
    // earlier selection of 2 in place rather than clearing it.
    EXPECT_FALSE(box.SetCurSel(3));
    EXPECT_FALSE(box.SetCurSel(-1));
    EXPECT_EQ(box.GetCurSel(), 2);
}

TEST_F(ComboBoxControlTest, SelectingTheSameEntryAgainAfterTypingRestoresItsText) {
    Fill({u"/a", u"/b"});
    box.SetCurSel(0);
    // The field goes from "/a" to "/ax" and the selection to -1, so choosing entry 0 again has to
    // write the text anew.
    Type(box.lineEdit(), QStringLiteral("x"));
    EXPECT_EQ(box.GetCurSel(), -1);
    box.SetCurSel(0);
    EXPECT_EQ(box.GetWindowText(), u"/a");
}

TEST_F(ComboBoxControlTest, TypingClearsTheSelection) {
    Fill({u"/a", u"/b"});
    box.SetCurSel(1);
    Type(box.lineEdit(), QStringLiteral("z"));
    EXPECT_EQ(box.GetCurSel(), -1);
    EXPECT_EQ(box.GetWindowText(), u"/bz");
}

TEST_F(ComboBoxControlTest, SettingTheTextClearsTheSelection) {
    Fill({u"/a", u"/b"});
    box.SetCurSel(1);
    // The new text equals that of entry 1, yet the selection is still lost: a text set from
    // outside is not matched against the entries.
    box.SetWindowText(u"/b");
    EXPECT_EQ(box.GetCurSel(), -1);
    EXPECT_EQ(box.GetWindowText(), u"/b");
}

TEST_F(ComboBoxControlTest, ArrowKeySelectsAsTheUserWould) {
    Fill({u"/a", u"/b"});
    box.SetCurSel(0);
    Press(&box, Qt::Key_Down);
    EXPECT_EQ(box.GetCurSel(), 1);
    EXPECT_EQ(box.GetWindowText(), u"/b");
}

// The index follows the entry: "/b" starts at 1, an insertion before it makes that 2, deleting the
// first entry brings it back to 1, and an insertion at the end (3, the count) changes nothing.
TEST_F(ComboBoxControlTest, SelectionStaysWithItsEntryWhenOthersComeAndGo) {
    Fill({u"/a", u"/b", u"/c"});
    box.SetCurSel(1);
    EXPECT_EQ(box.InsertString(0, u"/top"), 0);
    EXPECT_EQ(box.GetCurSel(), 2);
    EXPECT_TRUE(box.DeleteString(0));
    EXPECT_EQ(box.GetCurSel(), 1);
    EXPECT_EQ(box.InsertString(3, u"/end"), 3);
    EXPECT_EQ(box.GetCurSel(), 1);
    EXPECT_EQ(box.GetWindowText(), u"/b");
}

TEST_F(ComboBoxControlTest, DeletingTheSelectedEntryKeepsTheFieldText) {
    Fill({u"/a", u"/b", u"/c"});
    box.SetCurSel(1);
    EXPECT_TRUE(box.DeleteString(1));
    // The selection goes to nothing, not to a neighbour, so the field can keep the text of an
    // entry that no longer exists.
    EXPECT_EQ(box.GetCurSel(), -1);
    EXPECT_EQ(box.GetWindowText(), u"/b");
    EXPECT_EQ(box.GetCount(), 2);
}

TEST_F(ComboBoxControlTest, InsertPositionsAreChecked) {
    Fill({u"/a"});
    // One entry allows positions 0 and 1. Position -1 means the end and returns the real index, 1,
    // whereas a returned -1 means refusal, as for 2 and -2.
    EXPECT_EQ(box.InsertString(2, u"/x"), -1);
    EXPECT_EQ(box.InsertString(-2, u"/x"), -1);
    EXPECT_EQ(box.InsertString(-1, u"/end"), 1);
    EXPECT_EQ(box.GetLBText(1), u"/end");
    EXPECT_FALSE(box.DeleteString(2));
    EXPECT_EQ(box.GetLBText(5), u"");
}

TEST_F(ComboBoxControlTest, ValuesStayWithTheirEntries) {
    Fill({u"/a", u"/b"});
    EXPECT_TRUE(box.SetItemData(1, 0x1234));
    box.InsertString(0, u"/top");
    // The value set on entry 1 is found at 2 after an insertion in front of it. Reading gives 0
    // both for an entry without a value and for a bad index, so 0 alone does not tell the two
    // apart.
    EXPECT_EQ(box.GetItemData(2), 0x1234u);
    EXPECT_EQ(box.GetItemData(0), 0u);
    EXPECT_FALSE(box.SetItemData(3, 1));
    EXPECT_EQ(box.GetItemData(3), 0u);
}

TEST_F(ComboBoxControlTest, SelectionChangeIsPostedNotSent) {
    box.SetControlId(1001);
    std::vector<int> received;
    QObject::connect(&box, &ComboBoxControl::SelectionChanged,
                     [&received](int id) { received.push_back(id); });
    box.PostSelectionChange();
    // Nothing may arrive inside the posting call itself; the handler runs from the event loop,
    // with the control's id as its argument.
    EXPECT_TRUE(received.empty());
    QApplication::processEvents();
    EXPECT_EQ(received, std::vector<int>{1001});
}

TEST_F(ComboBoxControlTest, EnterAndEscapeAreLeftToTheDialog) {
    Fill({u"/a"});
    box.SetWindowText(u"/new");
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_F1}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(box.lineEdit(), &press);
        // Qt offers an ignored key to the parent widget, which is how a dialog around the box gets
        // to see it. A key accepted here would never reach the dialog.
        EXPECT_FALSE(press.isAccepted()) << "key " << key;
    }
    EXPECT_EQ(box.GetCount(), 1);
    EXPECT_EQ(box.GetWindowText(), u"/new");
}

} // namespace
