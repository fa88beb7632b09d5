// The main window: title, enabled state, busy state, keys, version box and the
// frame that reports a command's errors.
#include "DialogFixture.h"

#include "CTL/FileListBox.h"

#include "Container/List.h"
#include "IO/IOError.h"
#include "base/ErrorLog.h"
#include "base/SysError.h"
#include "platform/desktop/ProcessInfo.h"
#include "platform/qt/DialogUnits.h"
#include "res/MainDialogTemplate.h"
#include "res/Resource.h"
#include "storage/FileStorage.h"
#include "support/ListEntries.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

using namespace AppTest;
using namespace Resource_ns;
using Base_ns::String_cl;

namespace {

// Drives the open main dialog through its buttons, key events and RunCommand, then reads back
// enabled states, message boxes, the error log and the geometry. Two id tables split the controls
// into commands that need a list entry and controls that work with an empty list; the tests follow
// them through the empty, filled, cleared and busy states. Message boxes are recorded by the
// fixture, so a test can count them and read text, title and owner. The log may already hold
// records, so the error tests look only at what was added after a size taken beforehand.
const int kListCommands[] = {kOutputPathsButton, kClearButton, kMakeBatchButton, kMoveButton,
                             kCopyButton};
// Enabled whatever the list holds, but not while busy: DisableControls turns these off as well.
const int kAlwaysEnabled[] = {kLoadPathsButton,  kVersionButton, kCloseButton,
                              kBrowseBaseButton, kFileList,      kBaseDirectoryBox};

class CTrevixDlgTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        OpenDialog();
    }

    // Sends the press straight to the target. Qt passes a key press that a widget ignores on to
    // its parent, so a key sent to a child can end up at the dialog.
    void PressKey(QWidget* target, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }

    // The version is written out here and again in the title test, so both change with a release.
    std::u16string VersionText() const {
        // No web page is published: the box names none.
        return u"Plovane\r\n\r\nv0.3.1\r\n\r\nOstrel制作";
    }
};

TEST_F(CTrevixDlgTest, TitleIsProductAndVersion) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Plovane v0.3.1"));
}

TEST_F(CTrevixDlgTest, ListCommandsFollowTheListCount) {
    for (int id : kListCommands)
        EXPECT_FALSE(Enabled(id)) << "button " << id << " with an empty list";
    for (int id : kAlwaysEnabled)
        EXPECT_TRUE(Enabled(id)) << "control " << id;

    // The entry goes directly into the list, past the window's drop handling, so EnableControls
    // has to be called to bring the buttons in step with the count.
    TestSupport::AddEntry(dialog->FileList(), String_cl(u"a.txt"), String_cl(u"/x/a.txt"));
    dialog->EnableControls();
    for (int id : kListCommands)
        EXPECT_TRUE(Enabled(id)) << "button " << id << " with one entry";

    // No EnableControls call follows this time: the clear command itself has to leave the buttons
    // right for an empty list.
    Click(kClearButton);
    for (int id : kListCommands)
        EXPECT_FALSE(Enabled(id)) << "button " << id << " after clearing";
}

TEST_F(CTrevixDlgTest, BusyStateDisablesEverythingAndIgnoresClose) {
    // Shown first, since on a hidden dialog isVisible could not tell a refused close from an
    // accepted one.
    dialog->show();
    dialog->DisableControls();
    for (int id : kListCommands)
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : kAlwaysEnabled)
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(dialog->IsCloseCommandEnabled());
    dialog->close();
    EXPECT_TRUE(dialog->isVisible()) << "a close request while busy must do nothing";

    dialog->EnableControls();
    for (int id : kAlwaysEnabled)
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_TRUE(dialog->IsCloseCommandEnabled());
    // The same request now succeeds, which shows that it was the busy state that held the window
    // open.
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(CTrevixDlgTest, VersionButtonAndF1ShowTheSameBox) {
    Click(kVersionButton);
    PressKey(dialog->GetControl(kFileList), Qt::Key_F1);
    // Both routes have been taken by now, so each must have brought up one box of its own.
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    for (const auto& box : boxes.Boxes()) {
        EXPECT_EQ(box.text, VersionText());
        EXPECT_EQ(box.title, Platform_ns::ApplicationName());
        EXPECT_EQ(box.owner, dialog->Handle());
    }
}

TEST_F(CTrevixDlgTest, EscapeEndsTheDialog) {
    dialog->show();
    PressKey(dialog->GetControl(kFileList), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(CTrevixDlgTest, EnterInTheBaseDirectoryFieldEndsTheDialog) {
    dialog->show();
    auto* box = qobject_cast<QComboBox*>(dialog->GetControl(kBaseDirectoryBox));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->lineEdit(), nullptr);
    box->lineEdit()->setFocus();
    // The key goes to the combo box's inner line edit, which is where a user types.
    PressKey(box->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(box->count(), 0) << "Enter must not insert the typed text";
}

TEST_F(CTrevixDlgTest, EnterOnAFocusedButtonClicksIt) {
    dialog->show();
    QWidget* version = dialog->GetControl(kVersionButton);
    version->setFocus();
    PressKey(version, Qt::Key_Return);
    // Unlike Enter in the base directory field, Enter on a button clicks it and leaves the dialog
    // open.
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, VersionText());
}

TEST_F(CTrevixDlgTest, SystemErrorInAFrameIsLoggedAndAnnounced) {
    std::string log = Base_ns::ErrorLog::PrimaryPath();
    // A log that does not exist yet counts as size 0, so the substr below then takes the whole
    // file.
    auto sizeBefore = std::filesystem::exists(log) ? std::filesystem::file_size(log) : 0;
    TestSupport::AddEntry(dialog->FileList(), String_cl(u"a"), String_cl(u"a"));
    // Put into the busy state by hand, with an entry in the list, so that the buttons found
    // enabled at the end must have come back through RunCommand.
    dialog->DisableControls();
    dialog->RunCommand([] {
        Container_ns::List_tl<String_cl>::Identifier_cl empty;
        // Check on an identifier that refers to no element raises the library's own error inside
        // the command.
        empty.Check();
    });
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, u"出现严重错误，详细信息请看日志。");
    EXPECT_EQ(boxes.Boxes()[0].title, u"系统错误");
    EXPECT_EQ(boxes.Boxes()[0].owner, dialog->Handle());
    ASSERT_TRUE(std::filesystem::exists(log));
    EXPECT_GT(std::filesystem::file_size(log), sizeBefore);
    std::string bytes = TestSupport::TempFolder::ReadFile(log).substr(sizeBefore);
    std::u16string record;
    // The record is read as UTF-16, low byte first: the bytes E1 4F give 0x4FE1, which is 信. Going
    // through uint8_t keeps a byte above 0x7F from being sign-extended into the high half. The
    // pairs stay aligned only if sizeBefore is even, and an odd last byte is dropped.
    for (size_t at = 0; at + 1 < bytes.size(); at += 2)
        record += char16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
    EXPECT_NE(record.find(u"信息:    空ID不能操作。"), std::u16string::npos);
    EXPECT_NE(record.find(u"类名:    Identifier_cl"), std::u16string::npos);
    for (int id : kListCommands)
        EXPECT_TRUE(Enabled(id)) << "controls come back after the error";
}

// One thing a command may throw, and a piece of text its log record must contain. The text is
// searched for rather than compared whole, as a record has further fields.
struct ForeignFailureCase {
    const char* name;
    std::function<void()> work;
    const char16_t* logged;
};

// Whatever a command throws, the program stays: the system-error box, a record
// in Error.log and the controls back.
TEST_F(CTrevixDlgTest, AnyExceptionInAFrameIsLoggedAndAnnounced) {
    // reserve(SIZE_MAX) is beyond max_size and throws std::length_error, and at(3) on an empty
    // vector throws std::out_of_range. The runtime_error row looks for the text of what() in the
    // remark field; the thrown 42 has no such text and gets a message of its own.
    const ForeignFailureCase cases[] = {
        {"out of memory", [] { throw std::bad_alloc(); }, u"信息:    内存不足，命令未能完成。"},
        {"length error", [] { std::vector<int>().reserve(SIZE_MAX); },
         u"信息:    命令因意外的异常而中止。"},
        {"standard exception", [] { throw std::runtime_error("disk on fire"); },
         u"备注:    disk on fire"},
        {"out of range", [] { (void)std::vector<int>().at(3); },
         u"信息:    命令因意外的异常而中止。"},
        {"not a standard exception", [] { throw 42; }, u"信息:    命令因未知的异常而中止。"},
    };
    std::string log = Base_ns::ErrorLog::PrimaryPath();
    TestSupport::AddEntry(dialog->FileList(), String_cl(u"a"), String_cl(u"a"));
    for (const ForeignFailureCase& c : cases) {
        // One dialog serves all the cases and its boxes add up, so each pass counts from where it
        // started.
        size_t shown = boxes.Boxes().size();
        // Measured anew for each case. The length error and the out of range case expect the same
        // text, so a search of the whole log would let the earlier record satisfy the later case.
        auto sizeBefore = std::filesystem::exists(log) ? std::filesystem::file_size(log) : 0;
        dialog->DisableControls();
        dialog->RunCommand(c.work);
        // Must stop the test on failure, as back() below needs at least one box.
        ASSERT_EQ(boxes.Boxes().size(), shown + 1) << c.name;
        EXPECT_EQ(boxes.Boxes().back().text, u"出现严重错误，详细信息请看日志。") << c.name;
        EXPECT_EQ(boxes.Boxes().back().title, u"系统错误") << c.name;
        std::string bytes = TestSupport::TempFolder::ReadFile(log).substr(sizeBefore);
        std::u16string record;
        for (size_t at = 0; at + 1 < bytes.size(); at += 2)
            record += char16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
        EXPECT_NE(record.find(c.logged), std::u16string::npos) << c.name;
        // Exceptions from outside the library are logged under the dialog's class, whereas the
        // library's own error above names the class that raised it.
        EXPECT_NE(record.find(u"类名:    CTrevixDlg"), std::u16string::npos) << c.name;
        for (int id : kListCommands)
            EXPECT_TRUE(Enabled(id)) << c.name << ": controls come back";
        EXPECT_TRUE(dialog->IsCloseCommandEnabled()) << c.name;
    }
}

TEST_F(CTrevixDlgTest, UserErrorInAFrameShowsItsOwnText) {
    dialog->DisableControls();
    dialog->RunCommand([] {
        // The code 102 picks its text from this one-row table; the box shows that text and, on a
        // new line, the path given last.
        const Base_ns::ErrorItem_cl table[] = {{102, String_cl(u"创建文件失败。")}};
        throw IO_ns::IOError_cl(__LINE__, String_cl(u"" __FILE__), String_cl(u"ContainerFile_cl"),
                                102, table, 1, String_cl(u"/no/such/x.bat"));
    });
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, u"创建文件失败。\r\n/no/such/x.bat");
    EXPECT_EQ(boxes.Boxes()[0].title, u"用户错误");
    // The list is empty here, so the return of the controls is checked on a button that needs no
    // entry.
    EXPECT_TRUE(Enabled(kLoadPathsButton));
    EXPECT_TRUE(dialog->IsCloseCommandEnabled());
}

TEST_F(CTrevixDlgTest, DirectorySettingsAreDeclaredEmpty) {
    // No command has run yet, so these are the values that opening the dialog alone leaves behind.
    Storage_ns::Custom_cl* custom = Storage_ns::GetCustomFromFile();
    for (const char16_t* key : {u"输出目录", u"批处理文件目录", u"信息文件目录"})
        EXPECT_TRUE(custom->GetCustom(String_cl(key, 100)).IsEmpty());
}

TEST_F(CTrevixDlgTest, DeclaringKeepsAValueOfAnEarlierRun) {
    // Set while the first dialog is open and read after the second has opened: declaring the
    // setting again must not overwrite a value already stored.
    Storage_ns::GetCustomFromFile()->SetCustom(String_cl(u"输出目录"), String_cl(u"/out/"));
    CloseDialog();
    OpenDialog();
    EXPECT_EQ(Storage_ns::GetCustomFromFile()->GetCustom(String_cl(u"输出目录")),
              String_cl(u"/out/"));
}

// The window and every control sit where the template puts them, converted
// with the dialog's own font; the picture is kept for a reviewer.
TEST_F(CTrevixDlgTest, GeometryFollowsTheTemplate) {
    dialog->show();
    Platform_ns::DialogUnits units(dialog->font());
    const auto& dialogTemplate = MainDialogTemplate();
    EXPECT_EQ(dialog->width(), units.ToPixelsX(dialogTemplate.width));
    EXPECT_EQ(dialog->height(), units.ToPixelsY(dialogTemplate.height));
    for (const auto& control : dialogTemplate.controls) {
        // Controls with a negative id cannot be looked up by id. The combo box has its own check
        // below, which leaves its height out.
        if (control.id < 0 || control.kind == Platform_ns::ControlKind::ComboBox)
            continue;
        QRect expected = units.ToPixels(control.x, control.y, control.width, control.height);
        EXPECT_EQ(dialog->GetControl(control.id)->geometry(), expected) << "control " << control.id;
    }
    QWidget* box = dialog->GetControl(kBaseDirectoryBox);
    // 7, 17 and 170 are dialog units written out here, not read from the template, so a change to
    // the box there has to be repeated here.
    EXPECT_EQ(box->pos(), QPoint(units.ToPixelsX(7), units.ToPixelsY(17)));
    EXPECT_EQ(box->width(), units.ToPixelsX(170));
    QPixmap picture = dialog->grab();
    EXPECT_EQ(picture.size(), dialog->size());
    // A bare file name, so the picture lands in the working directory of the test run and replaces
    // an earlier one.
    EXPECT_TRUE(picture.save(QStringLiteral("main-dialog.png")));
}

} // namespace

namespace {

// The picture of the README: the window with a few files listed.
TEST_F(CTrevixDlgTest, RendersWithAList) {
    dialog->SetControlText(kBaseDirectoryBox, u"/home/user/项目");
    for (const char16_t* path : {u"/文档/说明.txt", u"/src/main.cpp", u"/src/ui/窗口.cpp",
                                 u"/src/ui/窗口.h", u"/图片/标志.png", u"/README.md"})
        TestSupport::AddEntry(dialog->FileList(), String_cl(path, 64),
                              String_cl(u"/home/user/项目") + String_cl(path, 64));
    dialog->EnableControls();
    dialog->show();
    // Works off the events queued by show, so that the picture is taken of a settled window.
    ProcessEvents();
    QPixmap picture = dialog->grab();
    EXPECT_EQ(picture.size(), dialog->size());
    EXPECT_TRUE(picture.save(QStringLiteral("main-dialog-with-list.png")));
}

} // namespace
