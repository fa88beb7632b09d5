// Each entry shows what its path names now: its kind (icon and what a screen
// reader says), greyed when it is gone, its size and time in its tooltip; the
// status line sums the sizes and counts the missing ones.
#include "DialogFixture.h"

#include "app/window/ListStatusLine.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QPalette>

#include <filesystem>
#include <string>
#include <unistd.h>

using namespace AppTest;
using Platform_ns::EntryKind;

namespace {

class EntryStatesTest : public DialogFixture {
protected:
    // The files exist before the dialog opens. Their sizes are chosen to tell the sums apart: the
    // folder holds 2,000 bytes directly and 3,000 one level deeper, so its total shows whether the
    // count goes down into subfolders.
    void SetUp() override {
        DialogFixture::SetUp();
        work.WriteFile("a.txt", std::string(1000, 'a'));
        work.WriteFile("folder/one.bin", std::string(2000, '1'));
        work.WriteFile("folder/deeper/two.bin", std::string(3000, '2'));
        ASSERT_EQ(symlink("a.txt", (work / "link").c_str()), 0);
        work.WriteFile("soon-gone.txt", "x");
        OpenDialog();
    }

    // Looks an entry up by its full path, so the tests do not depend on the order in which the
    // list shows them. A path that is not listed fails the test and gives -1.
    int IndexOf(const std::string& path) {
        const std::vector<std::u16string> paths = FullPaths();
        for (std::size_t index = 0; index < paths.size(); ++index) {
            if (paths[index] == U16(work / path))
                return static_cast<int>(index);
        }
        ADD_FAILURE() << path << " is not listed";
        return -1;
    }

    // Asks the model by role, as the view and a screen reader do, rather than the list's own
    // methods.
    QVariant Data(int index, int role) {
        QAbstractItemModel* model = dialog->FileList().model();
        return model->data(model->index(index, 0), role);
    }

    std::u16string Summary() { return dialog->StatusLine().SummaryText().toStdU16String(); }
};

struct StateCase {
    const char* path;
    EntryKind kind;
    const char16_t* description;
    const char16_t* size; // in the tooltip; null when none is shown
};

// The file is removed only after its first state has arrived, so the recheck has to turn a known
// file into a missing one. The folder's 5,000 bytes read as 4.9 KB (5,000 / 1,024 = 4.88), and the
// link's 5 bytes are the length of its target text a.txt, not the size of that file.
TEST_F(EntryStatesTest, EachEntryShowsItsKindSizeAndState) {
    ASSERT_TRUE(Drop({work / "a.txt", work / "folder", work / "link", work / "soon-gone.txt"}));
    WaitForStates();
    std::filesystem::remove(work / "soon-gone.txt");
    dialog->FileList().RecheckAll();
    WaitForStates();
    const StateCase cases[] = {
        {"a.txt", EntryKind::File, u"文件", u"大小：1,000 B"},
        {"folder", EntryKind::Folder, u"文件夹", u"大小：4.9 KB"},
        {"link", EntryKind::Link, u"链接", u"大小：5 B"},
        {"soon-gone.txt", EntryKind::Missing, u"不存在", nullptr},
    };
    const QColor greyed = dialog->FileList().palette().color(QPalette::Disabled, QPalette::Text);
    for (const StateCase& c : cases) {
        const int index = IndexOf(c.path);
        EXPECT_EQ(dialog->FileList().KindOf(index), c.kind) << c.path;
        EXPECT_EQ(Data(index, Qt::AccessibleDescriptionRole).toString().toStdU16String(),
                  c.description)
            << c.path;
        EXPECT_FALSE(Data(index, Qt::DecorationRole).value<QIcon>().isNull()) << c.path;
        const QVariant colour = Data(index, Qt::ForegroundRole);
        // Checked both ways: a missing entry must be grey and the others must not be. Validity is
        // tested first because an entry without a colour of its own gives an invalid value, whose
        // default brush could match by chance.
        EXPECT_EQ(colour.isValid() && colour.value<QBrush>().color() == greyed,
                  c.kind == EntryKind::Missing)
            << c.path;
        const std::u16string tip = Data(index, Qt::ToolTipRole).toString().toStdU16String();
        // A search from the end limited to position 0 finds the path only at the very start.
        EXPECT_EQ(tip.rfind(U16(work / c.path), 0), 0u) << c.path << ": the full path first";
        if (c.size != nullptr) {
            EXPECT_NE(tip.find(c.size), std::u16string::npos) << c.path;
            // Just the first two digits of the year are compared, as the files were written during
            // the test.
            EXPECT_NE(tip.find(u"修改时间：20"), std::u16string::npos) << c.path;
        } else {
            // The line break before the word makes it start a line of its own below the path.
            EXPECT_NE(tip.find(u"\n不存在"), std::u16string::npos) << c.path;
        }
    }
    // 1,000 + 5,000 + the link's 5 bytes.
    EXPECT_EQ(Summary(), u"共 4 项，5.9 KB · 1 项不存在");
}

// A file deleted while the window was in the background shows as missing
// once the window is active again.
TEST_F(EntryStatesTest, ActivatingTheWindowLooksAgain) {
    ASSERT_TRUE(Drop({work / "a.txt", work / "soon-gone.txt"}));
    WaitForStates();
    // Both files are there at first: 1,000 bytes and the single byte of soon-gone.txt, which the
    // last summary must have lost.
    EXPECT_EQ(Summary(), u"共 2 项，1,001 B");
    std::filesystem::remove(work / "soon-gone.txt");
    QEvent activated(QEvent::ActivationChange);
    dialog->show();
    dialog->activateWindow();
    QApplication::setActiveWindow(dialog.get());
    ProcessEvents();
    if (!dialog->isActiveWindow())
        GTEST_SKIP() << "this platform does not activate windows";
    // The event is sent directly, so the recheck does not depend on when the platform reports the
    // activation; the window must already be active by then, hence the skip above.
    QApplication::sendEvent(dialog.get(), &activated);
    WaitForStates();
    EXPECT_EQ(dialog->FileList().KindOf(IndexOf("soon-gone.txt")), EntryKind::Missing);
    EXPECT_EQ(Summary(), u"共 2 项，1,000 B · 1 项不存在");
}

} // namespace
