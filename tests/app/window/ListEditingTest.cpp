// The file list edited and filled without a drag: Delete, Ctrl+A, the context
// menu and its commands, paste from a file manager, and the keys for all of it.
#include "DialogFixture.h"

#include "CTL/FileListBox.h"
#include "platform/desktop/DesktopHandler.h"
#include "res/Resource.h"
#include "support/OpenedFolders.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

using namespace AppTest;
using namespace Resource_ns;

namespace {

using Texts = std::vector<std::u16string>;

// Opens the window with an empty list that has the keyboard focus, and with four real files below
// the base folder for the tests to add.
class ListEditingTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        OpenDialog();
        dialog->show();
        // Keyboard shortcuts work only in the active window, and the list's keys need the list to
        // have the focus; a test run gives neither by itself.
        QApplication::setActiveWindow(dialog.get());
        List().setFocus();
        for (const char* name : {"b.txt", "a.txt", "c.txt", "sub/d.txt"})
            work.WriteFile(name, name);
        // With this base the entries are displayed as "a.txt" or "sub/d.txt", the form in which
        // the tests expect them.
        SetBaseDirectory(work.Path().string() + "/");
    }
    void TearDown() override {
        // The clipboard belongs to the whole application and would carry its content into the next
        // test.
        QApplication::clipboard()->clear();
        DialogFixture::TearDown();
    }

    CTL_ns::FileListBox_cl& List() { return dialog->FileList(); }

    // Lists the three files a.txt, b.txt, c.txt.
    void FillThree() {
        // The files are dropped out of order on purpose. The list sorts them, so row 0 is a.txt,
        // row 1 is b.txt and row 2 is c.txt; the row numbers in the tests depend on this.
        ASSERT_TRUE(Drop({work / "c.txt", work / "a.txt", work / "b.txt"}));
        ProcessEvents();
    }

    // Selects exactly the given rows. Each one is added to the selection, since selecting with a
    // plain click would replace the rows before it.
    void Select(const std::vector<int>& rows) {
        List().clearSelection();
        for (int row : rows)
            List().selectionModel()->select(List().model()->index(row, 0),
                                            QItemSelectionModel::Select);
        // The current row moves to the last one given without touching the selection. With no rows
        // there is no last one, and the current row stays where it was.
        if (!rows.empty())
            List().selectionModel()->setCurrentIndex(List().model()->index(rows.back(), 0),
                                                     QItemSelectionModel::NoUpdate);
    }

    TestSupport::OpenedFolders openedFolders;
    // A shorthand for the member above, which must be declared first because members are
    // initialised in that order.
    std::vector<std::string>& opened = openedFolders.opened;
};

// Fixes the captions and their order, leaving separators out; a command added to the menu has to
// be added here as well.
TEST_F(ListEditingTest, ContextMenuOffersTheListCommands) {
    Texts captions;
    for (QAction* action : dialog->ListMenu()->actions()) {
        if (!action->isSeparator())
            captions.push_back(action->text().toStdU16String());
    }
    EXPECT_EQ(captions,
              (Texts{u"添加文件…", u"添加文件夹…", u"添加 Git 改动…", u"添加有改动的文件…",
                     u"从列表中删除", u"打开所在文件夹", u"复制路径", u"粘贴", u"保存为压缩包…"}));
}

// The rows to select among a.txt, b.txt and c.txt, and the texts that must remain.
struct DeleteCase {
    const char* name;
    std::vector<int> selected;
    Texts left;
};

TEST_F(ListEditingTest, DeleteRemovesTheSelectedEntries) {
    const DeleteCase cases[] = {
        {"one", {1}, {u"a.txt", u"c.txt"}},
        {"several", {0, 2}, {u"b.txt"}},
        {"all", {0, 1, 2}, {}},
    };
    // Every case runs once with the key and once with the menu, because both ways must lead to the
    // same result.
    for (bool byMenu : {false, true}) {
        for (const DeleteCase& c : cases) {
            std::string name = std::string(c.name) + (byMenu ? " (menu)" : " (Delete)");
            Click(kClearButton);
            FillThree();
            Select(c.selected);
            if (byMenu)
                Trigger(u"从列表中删除");
            else
                QTest::keyClick(&List(), Qt::Key_Delete);
            EXPECT_EQ(DisplayTexts(), c.left) << name;
            // The displayed text and the full path of an entry are checked separately: removing an
            // entry must take both away, or the rest would point to the wrong files.
            Texts paths;
            for (const std::u16string& text : c.left)
                paths.push_back(U16(work.Path().string() + "/") + text);
            EXPECT_EQ(FullPaths(), paths) << name;
            // These five commands need at least one entry, so they must go off when the last one
            // is deleted and stay on otherwise.
            for (int id :
                 {kOutputPathsButton, kClearButton, kMakeBatchButton, kMoveButton, kCopyButton})
                EXPECT_EQ(Enabled(id), !c.left.empty()) << name << ", control " << id;
        }
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The one effect a key may have; the test also checks that the other three did not happen.
enum class KeyOutcome { AllSelected, MenuOpen, Pasted, Removed };

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    KeyOutcome outcome; // with the three files listed and b.txt selected
};

// Starts each key from the same state: three files listed, b.txt selected and another file on the
// clipboard. A key that does the wrong thing therefore shows up in the menu, the selection or the
// list.
TEST_F(ListEditingTest, EveryListCommandHasItsKey) {
    const KeyCase cases[] = {
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, KeyOutcome::AllSelected},
        {"the menu key", Qt::Key_Menu, Qt::NoModifier, KeyOutcome::MenuOpen},
        {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier, KeyOutcome::MenuOpen},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, KeyOutcome::Pasted},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, KeyOutcome::Removed},
    };
    for (const KeyCase& c : cases) {
        Click(kClearButton);
        FillThree();
        Select({1});
        // A new object is needed in every round, because the clipboard takes ownership of the one
        // it is given; it must not be deleted here.
        auto* data = new QMimeData;
        // The file is on the clipboard for every key, so its appearance in the list proves a
        // paste, and its absence proves that no other key pasted.
        data->setUrls({QUrl::fromLocalFile(QString::fromStdString(work / "sub/d.txt"))});
        QApplication::clipboard()->setMimeData(data);
        QTest::keyClick(&List(), c.key, c.modifiers);
        ProcessEvents();
        const bool menuOpen = QApplication::activePopupWidget() == dialog->ListMenu();
        EXPECT_EQ(menuOpen, c.outcome == KeyOutcome::MenuOpen) << c.name;
        // Both sides are truth values: all three rows must be selected after Ctrl+A and must not
        // be after any other key.
        EXPECT_EQ(List().SelectedIndexes() == std::vector<int>({0, 1, 2}),
                  c.outcome == KeyOutcome::AllSelected)
            << c.name;
        Texts listed = {u"a.txt", u"b.txt", u"c.txt"};
        if (c.outcome == KeyOutcome::Pasted)
            listed.push_back(u"sub/d.txt");
        if (c.outcome == KeyOutcome::Removed)
            listed = {u"a.txt", u"c.txt"};
        EXPECT_EQ(DisplayTexts(), listed) << c.name;
        // An open menu would receive the keys meant for the list in the next round. Hiding it is
        // harmless when it is not open.
        dialog->ListMenu()->hide();
    }
}

// The menu is opened by its key with nothing selected, so that the state of its items is worked
// out as for a user. Adding and pasting do not depend on a selection and stay on.
TEST_F(ListEditingTest, MenuItemsThatNeedASelectionAreOffWithoutOne) {
    FillThree();
    Select({});
    QTest::keyClick(&List(), Qt::Key_Menu);
    ASSERT_EQ(QApplication::activePopupWidget(), dialog->ListMenu());
    for (const char16_t* caption : {u"从列表中删除", u"打开所在文件夹", u"复制路径"})
        EXPECT_FALSE(MenuItem(caption)->isEnabled()) << U8(caption);
    for (const char16_t* caption : {u"添加文件…", u"添加文件夹…", u"粘贴"})
        EXPECT_TRUE(MenuItem(caption)->isEnabled()) << U8(caption);
    // The menu has just been shown with deleting switched off. That state must not last beyond it:
    // a row selected afterwards can be deleted by key without opening the menu again.
    dialog->ListMenu()->hide();
    Select({0});
    QTest::keyClick(&List(), Qt::Key_Delete);
    EXPECT_EQ(DisplayTexts(), (Texts{u"b.txt", u"c.txt"})) << "Delete works after the menu";
}

// One menu command with the user's answers and its effects in all the places it could act: the
// list, the desktop and the clipboard.
struct MenuCase {
    const char* name;
    const char16_t* caption;
    // One text for each picker that appears. Several files are separated by line feeds, and an
    // empty text is a cancelled picker.
    std::vector<std::string> answers; // the pickers' answers, paths under work
    std::vector<int> selected;
    Texts listed;                    // the list afterwards
    std::vector<std::string> opened; // folders handed to the desktop, under work
    std::string clipboard;           // the clipboard's text afterwards, paths under work
};

// "{w}" in a case's texts stands for the work folder.
std::string Expand(const std::string& text, const std::string& work) {
    std::string expanded = text;
    // One mark is replaced per pass: "{w}/a.txt\n{w}/c.txt" needs two, and the third search finds
    // nothing and ends the loop.
    for (std::size_t at; (at = expanded.find("{w}")) != std::string::npos;)
        expanded.replace(at, 3, work);
    return expanded;
}

// Each case checks every effect, including those that must not occur: copying paths leaves the
// list alone, and deleting leaves the clipboard empty. A file outside the base folder, like
// /outside.txt, is listed with its full path.
TEST_F(ListEditingTest, EachMenuItemDoesItsCommand) {
    const MenuCase cases[] = {
        {"add two files",
         u"添加文件…",
         {"{w}/sub/d.txt\n/outside.txt"},
         {},
         {u"/outside.txt", u"a.txt", u"b.txt", u"c.txt", u"sub/d.txt"},
         {},
         ""},
        {"add files, cancelled", u"添加文件…", {""}, {}, {u"a.txt", u"b.txt", u"c.txt"}, {}, ""},
        {"add a folder",
         u"添加文件夹…",
         {"{w}/sub"},
         {},
         {u"a.txt", u"b.txt", u"c.txt", u"sub"},
         {},
         ""},
        {"add a folder, cancelled",
         u"添加文件夹…",
         {""},
         {},
         {u"a.txt", u"b.txt", u"c.txt"},
         {},
         ""},
        {"delete", u"从列表中删除", {}, {0, 2}, {u"b.txt"}, {}, ""},
        {"open the folder",
         u"打开所在文件夹",
         {},
         {2},
         {u"a.txt", u"b.txt", u"c.txt"},
         {"{w}"},
         ""},
        {"copy the paths",
         u"复制路径",
         {},
         {0, 2},
         {u"a.txt", u"b.txt", u"c.txt"},
         {},
         "{w}/a.txt\n{w}/c.txt"},
    };
    const std::string root = work.Path().string();
    for (const MenuCase& c : cases) {
        Click(kClearButton);
        FillThree();
        Select(c.selected);
        // Clears what the case before has left behind, so that the comparisons below see the
        // effects of this command alone.
        opened.clear();
        asked.clear();
        QApplication::clipboard()->clear();
        // The answers are queued before the command starts, because its picker asks for them while
        // Trigger is still running.
        for (const std::string& answer : c.answers)
            Answer(Expand(answer, root));
        Trigger(c.caption);
        EXPECT_EQ(DisplayTexts(), c.listed) << c.name;
        std::vector<std::string> folders;
        for (const std::string& folder : c.opened)
            folders.push_back(Expand(folder, root));
        // Opening the folder of c.txt must hand over its parent {w}, without a closing slash; all
        // other cases expect nothing to be opened.
        EXPECT_EQ(opened, folders) << c.name;
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), Expand(c.clipboard, root))
            << c.name;
        // As many pickers as answers: a command that asks twice fails, and so does one that asks
        // although its case has no answer.
        EXPECT_EQ(asked.size(), c.answers.size()) << c.name;
        for (const AskedPicker& picker : asked)
            EXPECT_EQ(U8(picker.request.start), root + "/") << c.name << ": starts at the base";
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

// What another program puts on the clipboard, and the entries that a paste must make of it.
struct PasteCase {
    const char* name;
    std::function<void(QMimeData&, const std::string& work)> offer;
    Texts listed;
};

// Gives a path as a file manager writes it, as a file URL with spaces and non-ASCII characters
// percent-encoded: "数据 1.txt" has %20 for its space.
QByteArray Uri(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded();
}

// Goes through the forms in which copied files arrive. Whatever does not name an existing local
// file with its full path is passed over without a box, and the rest is still added.
TEST_F(ListEditingTest, PasteTakesTheFilesAFileManagerCopied) {
    const PasteCase cases[] = {
        {"uri list, one file missing",
         [](QMimeData& data, const std::string& w) {
             // The data is written byte for byte, with the line ends of the uri-list format,
             // instead of letting Qt build it from URLs. The missing file must not keep a.txt from
             // being added.
             data.setData("text/uri-list",
                          Uri(w + "/a.txt") + "\r\n" + Uri(w + "/missing.txt") + "\r\n");
         },
         {u"a.txt"}},
        {"uri list with another scheme and a comment",
         [](QMimeData& data, const std::string& w) {
             // A line beginning with # is a comment in this format, and the web address names no
             // local file; both are skipped.
             data.setData("text/uri-list", "# from a browser\r\nhttps://example.org/x.txt\r\n" +
                                               Uri(w + "/sub/d.txt") + "\r\n");
         },
         {u"sub/d.txt"}},
        {"GNOME's copied files",
         [](QMimeData& data, const std::string& w) {
             // The first line says copy or cut, and the file URLs follow with no line feed after
             // the last.
             data.setData("x-special/gnome-copied-files",
                          "copy\n" + Uri(w + "/b.txt") + "\n" + Uri(w + "/c.txt"));
             // The plain text beside it holds bare names without a folder, from which no file
             // could be found; the paste must use the richer format.
             data.setText(QStringLiteral("b.txt\nc.txt"));
         },
         {u"b.txt", u"c.txt"}},
        {"GNOME's cut files",
         [](QMimeData& data, const std::string& w) {
             // A cut is treated like a copy: the file is listed, and the word in the first line
             // makes no difference to the list.
             data.setData("x-special/gnome-copied-files", "cut\n" + Uri(w + "/a.txt"));
         },
         {u"a.txt"}},
        {"plain text paths",
         [](QMimeData& data, const std::string& w) {
             // Two of the four lines are skipped: one file is missing, and b.txt, though it exists
             // in the work folder, is not a full path. The others appear sorted, a.txt before
             // c.txt.
             data.setText(
                 QString::fromStdString(w + "/c.txt\n" + w + "/missing\nb.txt\n" + w + "/a.txt\n"));
         },
         {u"a.txt", u"c.txt"}},
        {"plain text that is not a path",
         [](QMimeData& data, const std::string&) {
             data.setText(QStringLiteral("just some words"));
         },
         {}},
        {"no files at all",
         [](QMimeData& data, const std::string&) { data.setHtml(QStringLiteral("<b>bold</b>")); },
         {}},
        {"a non-ASCII name",
         [](QMimeData& data, const std::string& w) {
             data.setData("text/uri-list", Uri(w + "/数据 1.txt"));
         },
         {u"数据 1.txt"}},
    };
    // Made before the loop, since a path that does not exist would be passed over in the last
    // case.
    work.WriteFile("数据 1.txt", "x");
    for (const PasteCase& c : cases) {
        Click(kClearButton);
        auto* data = new QMimeData;
        c.offer(*data, work.Path().string());
        QApplication::clipboard()->setMimeData(data);
        Trigger(u"粘贴");
        EXPECT_EQ(DisplayTexts(), c.listed) << c.name;
        // Boxes are not cleared between cases, so after a first unexpected box all later cases
        // fail as well; look at the first one named.
        EXPECT_TRUE(boxes.Boxes().empty()) << c.name;
    }
}

// Files handed over during a command must neither be lost nor change the list under it.
TEST_F(ListEditingTest, FilesArrivingWhileBusyWaitUntilTheCommandEnds) {
    dialog->RunCommand([this] {
        dialog->DisableControls();
        dialog->AddFiles({Base_ns::String_cl(U16(work / "a.txt"))});
        EXPECT_TRUE(DisplayTexts().empty()) << "added while busy";
    });
    // The waiting files are added from the event loop after the command has returned, so pending
    // events must run before the list is read. The file must then appear exactly once.
    ProcessEvents();
    EXPECT_EQ(DisplayTexts(), (Texts{u"a.txt"}));
}

} // namespace
