#include "platform/qt/QtMessageBox.h"

#include "platform/desktop/MessageBox.h"
#include "platform/desktop/ProcessInfo.h"
#include "platform/qt/Dialog.h"
#include "platform/qt/OpenWindows.h"
#include "platform/qt/Pickers.h"
#include "platform/qt/ReportBox.h"
#include "platform/text/Text.h"
#include "support/TempFolder.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::Warning;
    qsizetype buttons = -1;
    QWidget* parent = nullptr;
    Qt::TextFormat format = Qt::AutoText;
    // What a screen reader finds: the box's role and name, and the texts of
    // its children.
    QAccessible::Role role = QAccessible::NoRole;
    QString accessibleName;
    QStringList childNames;
};

// Shows a box through the platform hook and reads it as the user would see it,
// then closes it with its one button.
SeenBox ShowAndRead(Platform_ns::WindowHandle owner, const std::u16string& text,
                    const std::u16string& title) {
    SeenBox seen;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&seen, &timer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        timer.stop();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->buttons().size();
        seen.parent = box->parentWidget();
        seen.format = box->textFormat();
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(box);
        seen.role = reader->role();
        seen.accessibleName = reader->text(QAccessible::Name);
        for (int index = 0; index < reader->childCount(); ++index)
            seen.childNames.push_back(reader->child(index)->text(QAccessible::Name));
        QTimer::singleShot(0, box, [box] { box->buttons().first()->click(); });
    });
    timer.start(5);
    Platform_ns::ShowMessageBox(owner, text, title);
    return seen;
}

class QtMessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { previous_ = Platform_ns::SetMessageBoxFunction(nullptr); }
    void TearDown() override { Platform_ns::SetMessageBoxFunction(previous_); }

private:
    Platform_ns::MessageBoxFunction previous_;
};

TEST_F(QtMessageBoxTest, ShowsTextAndTitleWithOneButtonAndNoIcon) {
    Platform_ns::InstallQtMessageBox();
    Platform_ns::Dialog owner(Platform_ns::DialogTemplate{50, 50, u"x", 9, {}});
    SeenBox seen =
        ShowAndRead(owner.Handle(), u"出现严重错误，详细信息请看日志。\r\n<b>a</b>", u"系统错误");
    EXPECT_EQ(seen.title, QStringLiteral("系统错误"));
    EXPECT_EQ(seen.text, QStringLiteral("出现严重错误，详细信息请看日志。\n<b>a</b>"));
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_EQ(seen.parent, &owner);
}

TEST_F(QtMessageBoxTest, EmptyTitleShowsTheApplicationName) {
    Platform_ns::InstallQtMessageBox();
    SeenBox seen = ShowAndRead(nullptr, u"Plovane\r\n\r\nv0.3.1", u"");
    std::u16string name = Platform_ns::ApplicationName();
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(seen.title, QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size())));
    EXPECT_EQ(seen.parent, nullptr);
    EXPECT_EQ(seen.text, QStringLiteral("Plovane\n\nv0.3.1"));
}

// A screen reader takes the box for an alert, which it reads out whole as it
// appears: the end of a move or copy with failures is heard, not only seen.
TEST_F(QtMessageBoxTest, IsAnAlertThatAScreenReaderReadsOut) {
    Platform_ns::InstallQtMessageBox();
    Platform_ns::Dialog owner(Platform_ns::DialogTemplate{50, 50, u"x", 9, {}});
    SeenBox seen = ShowAndRead(owner.Handle(), u"有 1 个文件未能复制：\r\n/x.txt（源文件不存在）",
                               u"用户错误");
    EXPECT_EQ(seen.role, QAccessible::AlertMessage);
    EXPECT_EQ(seen.accessibleName, QStringLiteral("用户错误"));
    EXPECT_TRUE(
        seen.childNames.contains(QStringLiteral("有 1 个文件未能复制：\n/x.txt（源文件不存在）")))
        << seen.childNames.join(u'|').toStdString();
}

// When the program is asked to end, an open box ends unanswered and so does
// every other dialog window shown over the main one; the main one stays.
TEST_F(QtMessageBoxTest, WindowsOverTheMainOneAreClosedWhenTheProgramEnds) {
    Platform_ns::InstallQtMessageBox();
    Platform_ns::Dialog owner(Platform_ns::DialogTemplate{50, 50, u"x", 9, {}});
    owner.show();
    QDialog progress(&owner);
    progress.show();
    progress.setResult(QDialog::Accepted);
    bool closedByHand = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&timer, &owner] {
        if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) == nullptr)
            return;
        timer.stop();
        Platform_ns::CloseWindowsOver(&owner);
    });
    timer.start(5);
    // A hang guard: the box is clicked if nothing else closed it.
    QTimer::singleShot(30000, [&closedByHand] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            closedByHand = true;
            box->buttons().first()->click();
        }
    });
    Platform_ns::ShowMessageBox(owner.Handle(), u"有 1 个文件未能复制", u"用户错误");
    EXPECT_FALSE(closedByHand);
    EXPECT_FALSE(progress.isVisible());
    EXPECT_EQ(progress.result(), QDialog::Rejected);
    EXPECT_TRUE(owner.isVisible());
}

// The end of a command that did less than asked: a warning, and every name in
// a details area the user can select and copy from, and save.
TEST_F(QtMessageBoxTest, ReportShowsAWarningAndItsDetailsAndSavesThemLeavingTheBoxOpen) {
    Platform_ns::InstallQtMessageBox();
    TestSupport::TempFolder folder;
    const std::string saved = (folder.Path() / "list.txt").string();
    Platform_ns::Pickers pickers;
    std::vector<Platform_ns::PickerRequest> asked;
    pickers.chooseFileToSave = [&](const Platform_ns::PickerRequest& request) {
        asked.push_back(request);
        return Platform_ns::SaveChoice(Platform_ns::Utf8ToUtf16(saved));
    };
    Platform_ns::Pickers previous = Platform_ns::SetPickers(pickers);
    const std::u16string details =
        u"/目录/a:b.txt（含有目标文件系统不允许的字符“:”）\n/c.txt（源文件不存在）\n";
    bool seen = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<Platform_ns::ReportBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        timer.stop();
        seen = true;
        EXPECT_EQ(box->windowTitle(), QStringLiteral("复制未全部完成"));
        EXPECT_EQ(box->text(), QStringLiteral("已复制 1 个，未复制 2 个\n/目录/a:b.txt"));
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        EXPECT_EQ(box->detailedText(), QString::fromStdU16String(details));
        // Qt's details area: read-only, its text selectable by mouse and keys.
        auto* area = box->findChild<QTextEdit*>();
        ASSERT_NE(area, nullptr);
        EXPECT_TRUE(area->isReadOnly());
        EXPECT_TRUE(area->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        ASSERT_NE(box->SaveListButton(), nullptr);
        box->SaveListButton()->click();
        EXPECT_TRUE(box->isVisible()) << "saving leaves the box open";
        QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
    });
    timer.start(5);
    Platform_ns::ShowReport(
        nullptr, {u"复制未全部完成", u"已复制 1 个，未复制 2 个\r\n/目录/a:b.txt", details});
    Platform_ns::SetPickers(previous);
    EXPECT_TRUE(seen);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].defaultExtension, u"txt");
    EXPECT_EQ(TestSupport::TempFolder::ReadFile(saved), Platform_ns::Utf16ToUtf8(details));
}

TEST_F(QtMessageBoxTest, ReportWithoutDetailsHasNoDetailsAreaAndNothingToSave) {
    Platform_ns::ReportBox box(nullptr,
                               {u"未能保存压缩包", u"未能写入压缩包“x.zip”：磁盘已满", {}});
    EXPECT_EQ(box.icon(), QMessageBox::Warning);
    EXPECT_TRUE(box.detailedText().isEmpty());
    EXPECT_EQ(box.SaveListButton(), nullptr);
    EXPECT_EQ(box.buttons().size(), 1);
}

} // namespace
