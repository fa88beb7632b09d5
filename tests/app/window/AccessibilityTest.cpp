// What a screen reader finds in the main window, in each language: every
// control named, in the order the window shows them, which is also the order
// of Tab; the list's entries as its children.
#include "DialogFixture.h"

#include "platform/qt/Translations.h"
#include "res/Resource.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

using namespace AppTest;
using namespace Resource_ns;

namespace {

// Opens the main window once per locale and compares what Qt's accessibility interface reports
// with a table written out by hand. Each ReaderCase lists the expected controls in window order,
// and that list serves two tests: roles and names are matched against the window's accessible
// children, and the ids are used to follow Tab from control to control. The translations are
// created before the dialog is opened and released after the fixture's teardown. The other two
// tests cover the starting focus and the list's entries as accessible children.
struct Control {
    QAccessible::Role role;
    std::u16string name;
    int id; // -1 for a label
};

struct ReaderCase {
    const char* locale;
    std::vector<Control> controls; // as the window shows them
    std::u16string browseDescription;
};

// Compares role and name only. Controls read back from the window carry the id -1 throughout, so
// comparing ids would make every button and box differ from its row in the table.
bool operator==(const Control& left, const Control& right) {
    return left.role == right.role && left.name == right.name;
}

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// Control; a failed comparison then prints role and name instead of raw bytes.
void PrintTo(const Control& control, std::ostream* out) {
    *out << "{role " << control.role << ", \""
         << QString::fromStdU16String(control.name).toStdString() << "\"}";
}

void PrintTo(const ReaderCase& c, std::ostream* out) {
    *out << c.locale;
}

constexpr auto kLabel = QAccessible::StaticText;
constexpr auto kButton = QAccessible::Button;
constexpr auto kCheckBox = QAccessible::CheckBox;

// A label and the control it belongs to share one name: the combo box and the list are expected to
// be read with the text of the label before them.
const ReaderCase kChinese{"zh_CN.UTF-8",
                          {{kLabel, u"过滤目录", -1},
                           {QAccessible::ComboBox, u"过滤目录", kBaseDirectoryBox},
                           {kButton, u"选择过滤目录", kBrowseBaseButton},
                           {kLabel, u"请把文件拖曳到下面：", -1},
                           {QAccessible::List, u"请把文件拖曳到下面：", kFileList},
                           {kLabel, u"共 0 项", -1},
                           {kCheckBox, u"只复制有变化的文件", kOnlyChangedBox},
                           {kCheckBox, u"复制后校验", kVerifyBox},
                           {kButton, u"输出路径", kOutputPathsButton},
                           {kButton, u"清空", kClearButton},
                           {kButton, u"复制", kCopyButton},
                           {kButton, u"移动", kMoveButton},
                           {kButton, u"直接载入路径", kLoadPathsButton},
                           {kButton, u"生成批处理文件", kMakeBatchButton},
                           {kButton, u"版本", kVersionButton},
                           {kButton, u"关闭", kCloseButton}},
                          u"打开文件夹选择窗口，把选中的文件夹填入过滤目录"};

const ReaderCase kEnglish{
    "en_US.UTF-8",
    {{kLabel, u"Base", -1},
     {QAccessible::ComboBox, u"Base", kBaseDirectoryBox},
     {kButton, u"Choose the base folder", kBrowseBaseButton},
     {kLabel, u"Drag files here:", -1},
     {QAccessible::List, u"Drag files here:", kFileList},
     {kLabel, u"0 entries", -1},
     {kCheckBox, u"Copy only changed files", kOnlyChangedBox},
     {kCheckBox, u"Verify after copying", kVerifyBox},
     {kButton, u"Export paths", kOutputPathsButton},
     {kButton, u"Clear", kClearButton},
     {kButton, u"Copy", kCopyButton},
     {kButton, u"Move", kMoveButton},
     {kButton, u"Load paths", kLoadPathsButton},
     {kButton, u"Make batch file", kMakeBatchButton},
     {kButton, u"Version", kVersionButton},
     {kButton, u"Close", kCloseButton}},
    u"Opens a folder picker and puts the chosen folder into the base folder box"};

class AccessibilityTest : public DialogFixture, public testing::WithParamInterface<ReaderCase> {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        // Created before OpenDialog, so that the dialog takes its texts in the locale of the case.
        translations = std::make_unique<Platform_ns::Translations>(
            GetParam().locale, QString::fromLatin1(kEnglishTranslation));
        OpenDialog();
        dialog->show();
        ProcessEvents();
    }
    // The reverse of SetUp: the translations are still there while the fixture's own teardown
    // runs.
    void TearDown() override {
        DialogFixture::TearDown();
        translations.reset();
    }

    // Qt keeps the interface in its own cache and owns it, so the tests hold a plain pointer and
    // never delete it.
    static QAccessibleInterface* Reader(QObject* object) {
        return QAccessible::queryAccessibleInterface(object);
    }

    std::unique_ptr<Platform_ns::Translations> translations;
};

TEST_P(AccessibilityTest, EveryControlIsNamedInTheWindowsOrder) {
    std::vector<Control> found;
    QAccessibleInterface* window = Reader(dialog.get());
    for (int index = 0; index < window->childCount(); ++index) {
        QAccessibleInterface* child = window->child(index);
        found.push_back({child->role(), child->text(QAccessible::Name).toStdU16String(), -1});
    }
    // Comparing whole vectors checks count and order too: an extra, missing or swapped child
    // fails.
    EXPECT_EQ(found, GetParam().controls);
    EXPECT_EQ(Reader(dialog->GetControl(kBrowseBaseButton))
                  ->text(QAccessible::Description)
                  .toStdU16String(),
              GetParam().browseDescription);
    // The "..." button still shows its three dots.
    EXPECT_EQ(dialog->GetControlText(kBrowseBaseButton), u"...");
}

TEST_P(AccessibilityTest, TabVisitsTheControlsInTheSameOrder) {
    // Every control is enabled once the list has an entry.
    work.WriteFile("a.txt", "a");
    dialog->AddFiles({Base_ns::String_cl(U16(work / "a.txt"))});
    ProcessEvents();
    std::vector<int> expected;
    for (const Control& control : GetParam().controls) {
        // Labels take no part in the Tab order, so 13 of the 16 rows remain.
        if (control.id != -1)
            expected.push_back(control.id);
    }
    // With the first id added again there are 14 steps, and the last one shows that Tab leads from
    // the close button back to the combo box.
    expected.push_back(expected.front()); // and round again
    dialog->GetControl(expected.front())->setFocus();
    std::vector<int> visited;
    for (std::size_t step = 0; step < expected.size(); ++step) {
        QWidget* focused = dialog->focusWidget();
        // Stays -2 when the focus is on a widget outside the table, which then shows as a mismatch
        // at that step.
        int id = -2;
        for (int candidate : expected) {
            QWidget* control = dialog->GetControl(candidate);
            // Focus on a widget inside a control counts as the control itself. The first id is
            // tried twice, with the same outcome.
            if (focused == control || control->isAncestorOf(focused))
                id = candidate;
        }
        visited.push_back(id);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // sendEvent delivers before it returns, so the focus has moved when the next step reads
        // it.
        QApplication::sendEvent(focused, &tab);
    }
    EXPECT_EQ(visited, expected);
}

// The focus still starts on "关闭", as it always has.
TEST_P(AccessibilityTest, FocusStartsOnTheCloseButton) {
    // focusWidget is the child the dialog itself remembers, so the window need not be the active
    // one on the desktop.
    EXPECT_EQ(dialog->focusWidget(), dialog->GetControl(kCloseButton));
}

TEST_P(AccessibilityTest, AnAddedFileIsReadAsAnEntryOfTheList) {
    // Fetched once and asked again after the file is added: the same interface has to report the
    // new entry.
    QAccessibleInterface* list = Reader(dialog->GetControl(kFileList));
    EXPECT_EQ(list->childCount(), 0);
    work.WriteFile("数据.txt", "x");
    std::string file = work / "数据.txt";
    dialog->AddFiles({Base_ns::String_cl(U16(file))});
    ProcessEvents();
    ASSERT_EQ(list->childCount(), 1);
    EXPECT_EQ(list->child(0)->role(), QAccessible::ListItem);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name).toStdU16String(), DisplayTexts().front());
}

INSTANTIATE_TEST_SUITE_P(Locales, AccessibilityTest, testing::Values(kChinese, kEnglish),
                         [](const testing::TestParamInfo<ReaderCase>& testCase) {
                             // GoogleTest takes only letters, digits and underscores here, so
                             // "zh_CN.UTF-8" becomes "zh_CN_UTF_8". The cast is needed because
                             // isalnum is undefined for negative char values.
                             std::string name;
                             for (const char* at = testCase.param.locale; *at != '\0'; ++at)
                                 name += std::isalnum(static_cast<unsigned char>(*at)) ? *at : '_';
                             return name;
                         });

} // namespace
