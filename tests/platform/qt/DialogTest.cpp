/*
 * Builds dialogs from a small template and checks them from outside: the window and its controls
 * by geometry, focus and text, and the behaviour by sending key, close and drop events. TestDialog
 * overrides the dialog's hooks and records each call, so a test sends an event and then reads what
 * arrived. Create makes the controls and has to come before a test looks them up; the modal tests
 * leave that to DoModal and post their steps beforehand, to run once its event loop is going.
 */
#include "platform/qt/Dialog.h"

#include "platform/qt/ComboBoxControl.h"
#include "platform/qt/ListBoxControl.h"
#include "platform/qt/ShellDrop.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Platform_ns::ComboBoxControl;
using Platform_ns::ControlKind;
using Platform_ns::Dialog;
using Platform_ns::DialogTemplate;
using Platform_ns::ListBoxControl;

constexpr int kFirstButton = 10;
constexpr int kList = 20;
constexpr int kCombo = 30;
constexpr int kSecondButton = 40;

// Controls of every kind, in a tab order that differs from the order of their
// ids and positions.
DialogTemplate TestTemplate() {
    // The template's later members are left at their defaults, which give a window of fixed size.
    // Ids and positions both disagree with the listed order, so a tab order taken from either one
    // would fail.
    return {
        120,
        100,
        u"测试对话框",
        9,
        {
            {Dialog::kCancelCommand, ControlKind::PushButton, u"关闭", 70, 80, 45, 14},
            {kList, ControlKind::ListBox, u"", 5, 25, 110, 40},
            {kFirstButton, ControlKind::PushButton, u"甲", 5, 80, 45, 14},
            {-1, ControlKind::StaticText, u"标签", 5, 5, 30, 9},
            {kCombo, ControlKind::ComboBox, u"", 5, 12, 90, 80},
            {kSecondButton, ControlKind::PushButton, u"...", 97, 12, 18, 12},
        },
    };
}

// Records what the dialog calls and lets a test steer its answers through public members.
class TestDialog : public Dialog {
public:
    explicit TestDialog(const DialogTemplate& dialogTemplate = TestTemplate())
        : Dialog(dialogTemplate) {}

    // Ids in the order they were reported. The close button's id does not show up here, since that
    // button ends the dialog instead.
    std::vector<int> commands;
    int helps = 0;
    int inits = 0;
    // Looked up whenever the dialog asks, so a test can change it while the window is open.
    bool acceptsDrops = true;
    // One inner list of paths for each drop, in the order the drop gives them.
    std::vector<std::vector<std::u16string>> drops;
    // Has to be set before Create. Left empty, it makes the dialog build its standard controls
    // throughout.
    std::function<QWidget*(const Platform_ns::ControlTemplate&)> binder;

protected:
    QWidget* BindControl(const Platform_ns::ControlTemplate& control) override {
        // Null tells the dialog to make the standard control for this entry.
        return binder ? binder(control) : nullptr;
    }
    void OnInitDialog() override { ++inits; }
    void OnCommand(int id) override { commands.push_back(id); }
    void OnHelp() override { ++helps; }
    bool AcceptsDrops() const override { return acceptsDrops; }
    void OnDrop(Platform_ns::ShellDrop& drop) override {
        std::vector<std::u16string> paths;
        // The paths are copied out during the call, so the tests do not depend on the drop object
        // afterwards.
        for (int i = 0; i < drop.GetCount(); ++i)
            paths.push_back(drop.GetPath(i));
        drops.push_back(paths);
    }
};

// Sends press and release directly, without need of an active window. The press may already end
// the dialog, but the release still goes to the target, so the target has to outlive the press;
// these dialogs only hide and keep their controls.
void Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

// Types text into a line edit as a user would.
void Type(QLineEdit* edit, const QString& text) {
    for (QChar character : text) {
        // Key code 0 leaves just the text to act on, so no character is taken for a shortcut or an
        // editing key.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(edit, &press);
    }
}

// Shows the dialog without a modal loop, so that a test can go on after the dialog has ended and
// check its result and its controls.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.Create();
        dialog.show();
        QApplication::processEvents();
    }

    // These casts give null for a missing control and also for one of another class, which the
    // test of the control kinds relies on.
    QPushButton* Button(int id) { return qobject_cast<QPushButton*>(dialog.GetControl(id)); }
    ComboBoxControl* Combo() { return qobject_cast<ComboBoxControl*>(dialog.GetControl(kCombo)); }
    ListBoxControl* List() { return qobject_cast<ListBoxControl*>(dialog.GetControl(kList)); }

    TestDialog dialog;
};

TEST_F(DialogTest, WindowHasTheConvertedFixedSizeAndTheCaption) {
    DialogTemplate t = TestTemplate();
    Platform_ns::DialogUnits units(Dialog::DialogFont(9));
    // The template's 120 by 100 are dialog units, which depend on the font, so the expected size
    // is computed with the same 9 point font instead of fixed pixels.
    EXPECT_EQ(dialog.size(), QSize(units.ToPixelsX(t.width), units.ToPixelsY(t.height)));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "the window can be resized";
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("测试对话框"));
    EXPECT_EQ(dialog.font().pointSize(), 9);
    // Creating and then showing the window must run the initialisation once, not twice.
    EXPECT_EQ(dialog.inits, 1);
}

TEST_F(DialogTest, ControlsLandAtTheConvertedTemplateGeometry) {
    Platform_ns::DialogUnits units(Dialog::DialogFont(9));
    for (const auto& control : TestTemplate().controls) {
        // The label has no id to look it up by; it is checked on its own after the loop.
        if (control.id == -1)
            continue;
        QRect expected = units.ToPixels(control.x, control.y, control.width, control.height);
        EXPECT_EQ(dialog.ControlRect(control.id), expected) << "control " << control.id;
        QRect actual = dialog.GetControl(control.id)->geometry();
        // For a combo box the template height of 80 includes the open list, so the widget on the
        // form has to be lower than the converted rectangle.
        if (control.kind == ControlKind::ComboBox) {
            // The edit field's height; the rest of the template height is the list.
            EXPECT_EQ(actual.topLeft(), expected.topLeft());
            EXPECT_EQ(actual.width(), expected.width());
            EXPECT_LT(actual.height(), expected.height());
        } else {
            EXPECT_EQ(actual, expected) << "control " << control.id;
        }
    }
    auto labels = dialog.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("标签"));
    EXPECT_EQ(labels[0]->geometry(), units.ToPixels(5, 5, 30, 9));
}

TEST_F(DialogTest, ControlsOfEachKindAreMade) {
    EXPECT_NE(Button(kFirstButton), nullptr);
    EXPECT_NE(List(), nullptr);
    EXPECT_NE(Combo(), nullptr);
    // An unknown id gives null, so callers have to check ids they are not sure of.
    EXPECT_EQ(dialog.GetControl(12345), nullptr);
    EXPECT_EQ(dialog.GetControlText(kFirstButton), u"甲");
    EXPECT_EQ(Combo()->ControlId(), kCombo);
    // No push button is a default button, and none becomes one on focus.
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->isDefault()) << button->text().toStdString();
        EXPECT_FALSE(button->autoDefault()) << button->text().toStdString();
    }
}

TEST_F(DialogTest, TabOrderFollowsTheTemplate) {
    // The focusable controls in template order, going round once.
    const std::vector<int> expected = {
        Dialog::kCancelCommand, kList, kFirstButton, kCombo, kSecondButton, Dialog::kCancelCommand};
    Button(Dialog::kCancelCommand)->setFocus();
    std::vector<int> visited;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QWidget* focused = dialog.focusWidget();
        int id = -2;
        for (int candidate : {Dialog::kCancelCommand, kList, kFirstButton, kCombo, kSecondButton}) {
            QWidget* control = dialog.GetControl(candidate);
            // The focus may sit on a widget inside the control, such as the line edit of the box.
            if (focused == control || control->isAncestorOf(focused))
                id = candidate;
        }
        visited.push_back(id);
        // Tab is pressed after the focus was noted: six entries cover the five stops and the
        // return to the first.
        Press(focused, Qt::Key_Tab);
    }
    EXPECT_EQ(visited, expected);
}

TEST_F(DialogTest, FirstTabStopHasTheFocusAtStart) {
    EXPECT_EQ(dialog.focusWidget(), Button(Dialog::kCancelCommand));
}

TEST_F(DialogTest, ControlsAreEnabledById) {
    dialog.EnableControl(kFirstButton, false);
    EXPECT_FALSE(dialog.IsControlEnabled(kFirstButton));
    EXPECT_FALSE(Button(kFirstButton)->isEnabled());
    EXPECT_TRUE(dialog.IsControlEnabled(kList));
    dialog.EnableControl(kFirstButton, true);
    EXPECT_TRUE(Button(kFirstButton)->isEnabled());
    dialog.EnableControl(12345, false); // an unknown id is passed over
    EXPECT_FALSE(dialog.IsControlEnabled(12345));
}

TEST_F(DialogTest, ControlTextOfTheComboIsItsEditField) {
    // The text need not be one of the entries; it goes straight into the edit field, and is read
    // back from there.
    dialog.SetControlText(kCombo, u"/home/u/数据");
    EXPECT_EQ(Combo()->lineEdit()->text(), QStringLiteral("/home/u/数据"));
    EXPECT_EQ(dialog.GetControlText(kCombo), u"/home/u/数据");
    dialog.SetControlText(kFirstButton, u"乙");
    EXPECT_EQ(Button(kFirstButton)->text(), QStringLiteral("乙"));
}

TEST_F(DialogTest, ClickingAButtonCallsOnCommandWithItsId) {
    Button(kFirstButton)->click();
    Button(kSecondButton)->click();
    EXPECT_EQ(dialog.commands, (std::vector<int>{kFirstButton, kSecondButton}));
    // An ordinary button reports its id and leaves the window open.
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(DialogTest, CloseButtonEndsTheDialogAsCancel) {
    Button(Dialog::kCancelCommand)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The close button's id is dealt with by the dialog itself and does not reach OnCommand.
    EXPECT_TRUE(dialog.commands.empty());
}

TEST_F(DialogTest, EscapeEndsTheDialog) {
    // The key is sent to the list, not to the window, so this also shows that the list lets Escape
    // through to the dialog.
    Press(List(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(DialogTest, EscapeInTheComboEndsTheDialog) {
    Combo()->setFocus();
    // The key has to pass two widgets, the line edit and the box around it, before the dialog sees
    // it.
    Press(Combo()->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(DialogTest, EnterInTheComboFieldEndsTheDialogAndInsertsNothing) {
    Combo()->AddString(u"/a");
    Combo()->setFocus();
    // Typing adds to the text already in the field, so it is emptied first.
    Combo()->lineEdit()->clear();
    Type(Combo()->lineEdit(), QStringLiteral("/typed"));
    Press(Combo()->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // An editable combo box can add the typed text as an entry on Enter. The count has to stay at
    // 1 while the typed text remains readable after the dialog has ended.
    EXPECT_EQ(Combo()->GetCount(), 1);
    EXPECT_EQ(Combo()->GetWindowText(), u"/typed");
}

TEST_F(DialogTest, EnterInTheListEndsTheDialog) {
    List()->setFocus();
    // The Enter key of the number pad has its own key code and modifier, and has to work like
    // Return.
    Press(List(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(DialogTest, EnterOnAFocusedPushButtonClicksIt) {
    Button(kSecondButton)->setFocus();
    Press(Button(kSecondButton), Qt::Key_Return);
    // On a push button Enter counts as a click on it, and does not accept the dialog as it does in
    // the list or the box.
    EXPECT_EQ(dialog.commands, std::vector<int>{kSecondButton});
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(DialogTest, EnterOnTheFocusedCloseButtonEndsAsCancel) {
    Button(Dialog::kCancelCommand)->setFocus();
    Press(Button(Dialog::kCancelCommand), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    // The click rule wins here as well: Enter on the close button gives Rejected, where Enter in
    // the list gives Accepted.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(DialogTest, F1AnywhereCallsOnHelp) {
    Button(kFirstButton)->setFocus();
    Press(Button(kFirstButton), Qt::Key_F1);
    List()->setFocus();
    Press(List(), Qt::Key_F1);
    Combo()->setFocus();
    Press(Combo()->lineEdit(), Qt::Key_F1);
    Press(&dialog, Qt::Key_F1);
    // One call for each of the four targets: a button, the list, the edit field and the window
    // itself. A key handled twice on its way up would make the count too high.
    EXPECT_EQ(dialog.helps, 4);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.commands.empty());
}

TEST_F(DialogTest, CloseRequestEndsTheDialog) {
    EXPECT_TRUE(dialog.close());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(DialogTest, CloseRequestsDoNothingWhileTheCloseCommandIsDisabled) {
    dialog.SetCloseCommandEnabled(false);
    EXPECT_FALSE(dialog.IsCloseCommandEnabled());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);

    // QWidget::close returns false when the close event was ignored, so the caller learns that the
    // window stayed.
    EXPECT_FALSE(dialog.close());
    // An event starts out accepted, so finding it not accepted shows that the dialog refused it.
    QCloseEvent closeEvent;
    QApplication::sendEvent(&dialog, &closeEvent);
    EXPECT_FALSE(closeEvent.isAccepted());
    Press(List(), Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());

    dialog.SetCloseCommandEnabled(true);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    // Qt hides a window when its flags are changed, and the close button is one of these flags. A
    // visible dialog therefore has to be shown again after the change.
    EXPECT_TRUE(dialog.isVisible()) << "changing the close command hid the window";
    EXPECT_TRUE(dialog.close());
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(DialogTest, PostRunsLaterFromTheEventQueue) {
    std::vector<int> order;
    dialog.Post([&order] { order.push_back(2); });
    order.push_back(1);
    // The posted function must not run inside Post, so 1 comes first although 2 was posted
    // earlier.
    EXPECT_EQ(order, std::vector<int>{1});
    QApplication::processEvents();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(DialogModalTest, DoModalReturnsOneForEnterAndTwoForEscape) {
    struct Case {
        const char* name;
        int key;
        int expected;
    };
    for (Case c : {Case{"enter", Qt::Key_Return, 1}, Case{"escape", Qt::Key_Escape, 2}}) {
        TestDialog dialog;
        // Posted before DoModal, which blocks until the dialog ends. The function runs inside the
        // modal loop, when the controls exist and can take the focus.
        dialog.Post([&dialog, key = c.key] {
            dialog.GetControl(kList)->setFocus();
            Press(dialog.GetControl(kList), key);
        });
        // DoModal has its own results: Escape gives 2, whereas QDialog::Rejected is 0.
        EXPECT_EQ(dialog.DoModal(), c.expected) << c.name;
        // No test code calls Create here, so DoModal has to do it, and once only.
        EXPECT_EQ(dialog.inits, 1) << c.name;
    }
}

TEST(DialogModalTest, ClosingWhileModalWithTheCloseCommandDisabledKeepsItRunning) {
    TestDialog dialog;
    bool stillVisible = false;
    dialog.Post([&] {
        // The refused close must leave the modal loop running. The outcome is kept in a variable,
        // as it can only be checked once DoModal has returned.
        dialog.SetCloseCommandEnabled(false);
        dialog.close();
        stillVisible = dialog.isVisible();
        dialog.SetCloseCommandEnabled(true);
        // Without this second close DoModal would not return. It is posted, so it runs in a later
        // turn of the loop, after the close command has been enabled again.
        dialog.Post([&] { dialog.close(); });
    });
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_TRUE(stillVisible);
}

TEST(DialogBindTest, BoundWidgetTakesThePlaceOfTheStandardControl) {
    TestDialog dialog;
    // Made without a parent. Create puts it into the dialog, which as its Qt parent then deletes
    // it, so the test must not.
    auto* own = new ListBoxControl;
    dialog.binder = [own](const Platform_ns::ControlTemplate& control) -> QWidget* {
        return control.id == kList ? own : nullptr;
    };
    dialog.Create();
    EXPECT_EQ(dialog.GetControl(kList), own);
    EXPECT_EQ(own->parentWidget(), &dialog);
    // A supplied widget gets its place from the template entry it stands for.
    EXPECT_EQ(own->geometry(), dialog.ControlRect(kList));
}

// Drops arrive as Qt delivers them: an enter, then the drop itself.
class DialogDropTest : public DialogTest {
protected:
    // The drag events keep just a pointer to this data, so the caller has to hold the result until
    // the events have been sent.
    static std::unique_ptr<QMimeData> FilesMime(const QStringList& urls) {
        auto mime = std::make_unique<QMimeData>();
        QList<QUrl> list;
        for (const QString& url : urls)
            list << QUrl(url);
        mime->setUrls(list);
        return mime;
    }

    // Returns whether the dialog took the drag. By default the source offers copy and move, and a
    // test narrows this to see which action is picked.
    bool Enter(const QMimeData& mime, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
        QDragEnterEvent enter(QPoint(10, 10), actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &enter);
        lastAction = enter.dropAction();
        return enter.isAccepted();
    }

    bool Drop(const QMimeData& mime, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
        QDropEvent drop(QPointF(10, 10), actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &drop);
        lastAction = drop.dropAction();
        return drop.isAccepted();
    }

    // The action the last event ended with, as the dragging program would be told.
    Qt::DropAction lastAction = Qt::IgnoreAction;
};

TEST_F(DialogDropTest, FileDropReachesOnDropWithItsLocalPathsInOrder) {
    auto mime = FilesMime({"file:///tmp/b.txt", "https://example.org/x", "file:///tmp/目录/a.txt"});
    // Asserted rather than expected, since Qt delivers a drop to the widget that accepted the
    // enter before it.
    ASSERT_TRUE(Enter(*mime));
    ASSERT_TRUE(Drop(*mime));
    EXPECT_EQ(lastAction, Qt::CopyAction);
    ASSERT_EQ(dialog.drops.size(), 1u);
    // The web address between the two files is left out without refusing the whole drop, and the
    // files keep their order. Although a move was offered too, the action is a copy.
    EXPECT_EQ(dialog.drops[0], (std::vector<std::u16string>{u"/tmp/b.txt", u"/tmp/目录/a.txt"}));
}

TEST_F(DialogDropTest, DropIsRefusedWhileDropsAreNotAccepted) {
    auto mime = FilesMime({"file:///tmp/a.txt"});
    dialog.acceptsDrops = false;
    EXPECT_FALSE(Enter(*mime));
    EXPECT_FALSE(Drop(*mime));
    EXPECT_TRUE(dialog.drops.empty());

    // The refusal is not remembered: the next drag over the same window is judged afresh.
    dialog.acceptsDrops = true;
    EXPECT_TRUE(Enter(*mime));
}

TEST_F(DialogDropTest, DataWithoutLocalFilesIsRefused) {
    QMimeData text;
    // A text that looks like a path is still no file; what counts is a URL that names a local one.
    text.setText(QStringLiteral("/tmp/a.txt"));
    EXPECT_FALSE(Enter(text));
    auto web = FilesMime({"https://example.org/a.txt"});
    EXPECT_FALSE(Enter(*web));
    EXPECT_FALSE(Drop(*web));
    EXPECT_TRUE(dialog.drops.empty());
}

TEST_F(DialogDropTest, DropThatCouldOnlyMoveIsRefused) {
    // Taking a move would let the dragging program delete the files.
    auto mime = FilesMime({"file:///tmp/a.txt"});
    EXPECT_FALSE(Enter(*mime, Qt::MoveAction));
    // With move and link on offer, link is the action that leaves the source files in place, so
    // the drag is taken and link is reported back.
    EXPECT_TRUE(Enter(*mime, Qt::MoveAction | Qt::LinkAction));
    EXPECT_EQ(lastAction, Qt::LinkAction);
}

TEST_F(DialogDropTest, NoControlTakesADropForItself) {
    // Qt offers a drag to the innermost widget that accepts drops. A line edit accepts them on its
    // own, and would then take the files as text before the dialog sees them.
    for (QWidget* child : dialog.findChildren<QWidget*>())
        EXPECT_FALSE(child->acceptDrops()) << child->metaObject()->className();
    EXPECT_TRUE(dialog.acceptDrops());
}

} // namespace
