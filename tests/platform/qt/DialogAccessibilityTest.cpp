// What a screen reader finds in a dialog made from a template: the controls in
// the order Tab visits them, each with a name, labels tied to their controls.
#include "platform/qt/Dialog.h"

#include "platform/qt/ComboBoxControl.h"
#include "platform/qt/ListBoxControl.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Platform_ns::ControlKind;
using Platform_ns::ControlOrder;
using Platform_ns::Dialog;
using Platform_ns::DialogTemplate;

constexpr int kFirstButton = 10;
constexpr int kList = 20;
constexpr int kCombo = 30;
constexpr int kBrowseButton = 40;
// Stands both for a control without an id of its own and, in the label position, for a control
// that labels nothing.
constexpr int kNoId = -1;
constexpr unsigned kTopLeft = Platform_ns::kAnchorLeft | Platform_ns::kAnchorTop;

// Listed in neither the order of the window nor that of the ids; the two
// labels each name a control, the "..." button has a name of its own.
DialogTemplate TestTemplate(ControlOrder order) {
    // After the anchors come the id of the control that an entry labels, its accessible name and
    // its description. The label for the list stands after the list itself, so the tie has to come
    // from the id and not from which control follows the label.
    return {
        120,
        100,
        u"测试对话框",
        9,
        {
            {Dialog::kCancelCommand, ControlKind::PushButton, u"关闭", 70, 80, 45, 14},
            {kList, ControlKind::ListBox, u"", 5, 40, 110, 35},
            {kFirstButton, ControlKind::PushButton, u"甲", 5, 80, 45, 14},
            {kBrowseButton, ControlKind::PushButton, u"...", 97, 12, 18, 12, kTopLeft, kNoId,
             u"选择文件夹", u"打开文件夹选择窗口"},
            {kNoId, ControlKind::StaticText, u"目录", 5, 3, 30, 9, kTopLeft, kCombo},
            {kNoId, ControlKind::StaticText, u"文件", 5, 30, 60, 9, kTopLeft, kList},
            {kCombo, ControlKind::ComboBox, u"", 5, 12, 90, 80},
        },
        nullptr,
        false,
        order,
    };
}

// One accessible child reduced to what the order tests compare.
struct Child {
    QAccessible::Role role;
    QString name;
};

// Lets EXPECT_EQ compare whole vectors of children, so a wrong order, role or name fails in one
// check.
bool operator==(const Child& left, const Child& right) {
    return left.role == right.role && left.name == right.name;
}

// GoogleTest finds this by argument lookup; without it a failure would show the raw bytes of the
// struct. The role is printed as its number.
void PrintTo(const Child& child, std::ostream* out) {
    *out << "{role " << child.role << ", \"" << child.name.toStdString() << "\"}";
}

struct OrderCase {
    const char* name;
    ControlOrder order;
    std::vector<Child> children; // as a screen reader finds them under the window
    // The first stop is repeated at the end, so five focusable controls give six entries and the
    // wrap-around is checked too.
    std::vector<int> tabStops;   // from the first tab stop, once round
};

// Reading order goes by position: the label at y 3, then the box and the button at y 12 from left
// to right (x 5, then 97), the label at 30, the list at 40, and last the two buttons at y 80 (x 5,
// then 70). Template order is the list as written. Labels appear among the children but are no tab
// stops.
const OrderCase kOrderCases[] = {
    {"Template",
     ControlOrder::Template,
     {{QAccessible::Button, QStringLiteral("关闭")},
      {QAccessible::List, QStringLiteral("文件")},
      {QAccessible::Button, QStringLiteral("甲")},
      {QAccessible::Button, QStringLiteral("选择文件夹")},
      {QAccessible::StaticText, QStringLiteral("目录")},
      {QAccessible::StaticText, QStringLiteral("文件")},
      {QAccessible::ComboBox, QStringLiteral("目录")}},
     {Dialog::kCancelCommand, kList, kFirstButton, kBrowseButton, kCombo, Dialog::kCancelCommand}},
    {"Reading",
     ControlOrder::Reading,
     {{QAccessible::StaticText, QStringLiteral("目录")},
      {QAccessible::ComboBox, QStringLiteral("目录")},
      {QAccessible::Button, QStringLiteral("选择文件夹")},
      {QAccessible::StaticText, QStringLiteral("文件")},
      {QAccessible::List, QStringLiteral("文件")},
      {QAccessible::Button, QStringLiteral("甲")},
      {QAccessible::Button, QStringLiteral("关闭")}},
     {kCombo, kBrowseButton, kList, kFirstButton, Dialog::kCancelCommand, kCombo}},
};

// Keeps the parameter in test output to the case's name.
void PrintTo(const OrderCase& c, std::ostream* out) {
    *out << c.name;
}

// Reads the direct children in the order the accessibility interface gives them. That order and
// the tab order are separate things in Qt, since setting the tab order does not rearrange the
// children, so each has its own test.
std::vector<Child> ChildrenOf(QWidget* widget) {
    std::vector<Child> children;
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(widget);
    for (int index = 0; index < window->childCount(); ++index) {
        QAccessibleInterface* child = window->child(index);
        children.push_back({child->role(), child->text(QAccessible::Name)});
    }
    return children;
}

class DialogOrderTest : public testing::TestWithParam<OrderCase> {
protected:
    void SetUp() override {
        dialog.Create();
        dialog.show();
        QApplication::processEvents();
    }

    // The id of the control that has the focus, or -2.
    int FocusedControl() const {
        // Asks the dialog for its own focus widget, which is known even when the window system has
        // not made the window active.
        QWidget* focused = dialog.focusWidget();
        for (int id : {Dialog::kCancelCommand, kList, kFirstButton, kCombo, kBrowseButton}) {
            QWidget* control = dialog.GetControl(id);
            // A control made of several widgets, such as the box with its line edit, also counts
            // when the focus is on a widget inside it.
            if (focused == control || control->isAncestorOf(focused))
                return id;
        }
        return -2;
    }

    Dialog dialog{TestTemplate(GetParam().order)};
};

TEST_P(DialogOrderTest, ScreenReaderFindsTheControlsInTabOrderEachNamed) {
    EXPECT_EQ(ChildrenOf(&dialog), GetParam().children);
}

TEST_P(DialogOrderTest, TabGoesRoundInTheSameOrder) {
    const std::vector<int>& expected = GetParam().tabStops;
    // Starts from the expected first stop, because the initial focus is elsewhere in reading
    // order: there the round begins at the box.
    dialog.GetControl(expected.front())->setFocus();
    std::vector<int> visited;
    for (std::size_t step = 0; step < expected.size(); ++step) {
        // The focus is noted before each Tab, so the first entry is the starting control and the
        // sixth is reached by the fifth Tab.
        visited.push_back(FocusedControl());
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(dialog.focusWidget(), &tab);
    }
    EXPECT_EQ(visited, expected);
}

TEST_P(DialogOrderTest, FocusStartsOnTheTemplatesFirstTabStop) {
    // Holds for both orders: the close button is listed first in the template and gets the focus
    // even where reading order puts it last in the round.
    EXPECT_EQ(FocusedControl(), Dialog::kCancelCommand);
}

INSTANTIATE_TEST_SUITE_P(Orders, DialogOrderTest, testing::ValuesIn(kOrderCases),
                         [](const testing::TestParamInfo<OrderCase>& testCase) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so new cases need a name of that form.
                             return std::string(testCase.param.name);
                         });

class DialogAccessibilityTest : public testing::Test {
protected:
    void SetUp() override {
        dialog.Create();
        dialog.show();
        QApplication::processEvents();
    }

    // Labels in this template share the id -1, so they are found by the control they are tied to.
    // Use the id of an existing control: for an unknown id GetControl gives null, which a label
    // without a buddy would match.
    QLabel* LabelFor(int id) {
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->buddy() == dialog.GetControl(id))
                return label;
        }
        return nullptr;
    }

    static QAccessibleInterface* Interface(QObject* object) {
        return QAccessible::queryAccessibleInterface(object);
    }

    Dialog dialog{TestTemplate(ControlOrder::Reading)};
};

TEST_F(DialogAccessibilityTest, ALabelIsTheLabelOfItsControl) {
    for (int id : {kCombo, kList}) {
        QLabel* label = LabelFor(id);
        ASSERT_NE(label, nullptr) << "control " << id;
        // The label says which control it labels, and that control which label
        // labels it: the relation a screen reader follows.
        auto labelled = Interface(label)->relations(QAccessible::Labelled);
        ASSERT_EQ(labelled.size(), 1) << "control " << id;
        EXPECT_EQ(labelled.front().first->object(), dialog.GetControl(id)) << "control " << id;
    }
    // The same tie from the other end: the box has to report exactly one label, and it is the one
    // found by its buddy.
    auto comboLabels = Interface(dialog.GetControl(kCombo))->relations(QAccessible::Label);
    ASSERT_EQ(comboLabels.size(), 1);
    EXPECT_EQ(comboLabels.front().first->object(), LabelFor(kCombo));
    // No template entry names this button as labelled, so a label next to it must not be tied to
    // it.
    EXPECT_EQ(LabelFor(kFirstButton), nullptr);
}

TEST_F(DialogAccessibilityTest, TheBoxIsNamedByItsLabelUntilItHoldsAText) {
    QAccessibleInterface* box = Interface(dialog.GetControl(kCombo));
    EXPECT_EQ(box->text(QAccessible::Name), QStringLiteral("目录"));
    // On Linux a combo box is read by its text, and labelled by the relation.
    dialog.SetControlText(kCombo, u"/home/u/数据");
    // The text appears as the value, and the link to the label must survive it, as that link is
    // then what still says what the box is for.
    EXPECT_EQ(box->text(QAccessible::Value), QStringLiteral("/home/u/数据"));
    EXPECT_EQ(box->relations(QAccessible::Label).size(), 1);
}

TEST_F(DialogAccessibilityTest, AButtonNamedByTheTemplateKeepsItsCaption) {
    QWidget* browse = dialog.GetControl(kBrowseButton);
    // The accessible name is kept beside the caption: the window still shows "..." while a screen
    // reader gets the words.
    EXPECT_EQ(dialog.GetControlText(kBrowseButton), u"...");
    EXPECT_EQ(Interface(browse)->text(QAccessible::Name), QStringLiteral("选择文件夹"));
    EXPECT_EQ(Interface(browse)->text(QAccessible::Description),
              QStringLiteral("打开文件夹选择窗口"));
    QWidget* plain = dialog.GetControl(kFirstButton);
    EXPECT_EQ(Interface(plain)->text(QAccessible::Name), QStringLiteral("甲"));
    // Without a name in the template none is set, and the caption serves as the name.
    EXPECT_TRUE(plain->accessibleName().isEmpty());
}

TEST_F(DialogAccessibilityTest, LabelsStayWhereTheTemplatePutsThem) {
    Platform_ns::DialogUnits units(Dialog::DialogFont(9));
    // Reading order may change the sequence of the controls but not their places, so the pixels
    // must match the template's own numbers converted with the same 9 point font.
    EXPECT_EQ(LabelFor(kCombo)->geometry(), units.ToPixels(5, 3, 30, 9));
    EXPECT_EQ(LabelFor(kList)->geometry(), units.ToPixels(5, 30, 60, 9));
    EXPECT_EQ(dialog.GetControl(kList)->geometry(), units.ToPixels(5, 40, 110, 35));
}

} // namespace
