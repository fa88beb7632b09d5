// Files dropped on the window appear in the list relative to the base folder;
// "清空" empties it; "..." picks the base folder; recent base folders return.
#include "DialogFixture.h"

#include "CTL/ComboBox.h"
#include "CTL/FileListBox.h"
#include "platform/qt/ShellDrop.h"
#include "res/Resource.h"
#include "storage/FileStorage.h"

#include <QComboBox>

#include <algorithm>
#include <filesystem>

using namespace AppTest;
using namespace Resource_ns;
using Base_ns::String_cl;

namespace {

// Hands dropped paths to the open dialog and checks the text shown in the list, the full path kept
// behind it and which buttons are enabled. The shown text is the full path less the base folder's
// characters, cut only when the path begins with exactly those; a table states this rule case by
// case. Slash paths travel through the fixture's Drop, drive-letter paths go to OnDropFiles
// directly. The second fixture does not open the dialog, so that its tests can first fill the
// storage from which the recent base folders are read.
class DropTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        OpenDialog();
    }
};

struct PrefixCase {
    const char* base;
    const char* dropped;
    const char* display;
};

// The cut goes by characters, not by folders: "C:\Data" has 7, so "C:\Database\b.txt" loses 7 and
// shows "base\b.txt". A base without a closing separator leaves one at the front of the shown
// text. Letter case and the direction of slashes must match. An empty base, or one longer than the
// path, cuts nothing; a base equal to the path leaves an empty text.
const PrefixCase kPrefixCases[] = {
    {"C:\\Data\\", "C:\\Data\\a.txt", "a.txt"},
    {"C:\\Data", "C:\\Data\\a.txt", "\\a.txt"},
    {"C:\\Data", "C:\\Database\\b.txt", "base\\b.txt"},
    {"c:\\data\\", "C:\\DATA\\a.txt", "C:\\DATA\\a.txt"},
    {"C:/Data/", "C:\\Data\\a.txt", "C:\\Data\\a.txt"},
    {"C:\\Data", "C:\\Data", ""},
    {"D:\\Other\\", "C:\\Data\\a.txt", "C:\\Data\\a.txt"},
    {"", "C:\\Data\\a.txt", "C:\\Data\\a.txt"},
    {"/home/u/data", "/home/u/data/a.txt", "/a.txt"},
    {"/home/u/data/", "/home/u/data/a.txt", "a.txt"},
    {"/home/u/data", "/home/u/database/b.txt", "base/b.txt"},
    {"/home/u/DATA", "/home/u/data/a.txt", "/home/u/data/a.txt"},
    {"/x/Foo", "/x/foo/a.txt", "/x/foo/a.txt"},
    {"/x/Foo", "/x/Foo/a.txt", "/a.txt"},
    {"/home/u/Äb", "/home/u/äb/a.txt", "/home/u/äb/a.txt"},
    {"/home/u/data/", "/home/u/data", "/home/u/data"},
    {"/home/u/data", "/home/u/data", ""},
};

TEST_F(DropTest, PrefixRule) {
    for (const PrefixCase& c : kPrefixCases) {
        // Removes the entry of the case before, as each pass expects exactly one.
        Click(kClearButton);
        SetBaseDirectory(c.base);
        if (c.dropped[0] == '/') {
            ASSERT_TRUE(Drop({c.dropped})) << c.dropped;
        } else {
            // A file URL cannot carry a drive-letter path: hand the drop over as
            // the window would.
            Platform_ns::ShellDrop drop(std::vector<std::u16string>{U16(c.dropped)});
            // The drop is a local of this branch, so OnDropFiles must have taken what it needs by
            // the time it returns.
            dialog->OnDropFiles(&drop);
        }
        ASSERT_EQ(DisplayTexts().size(), 1u) << c.base << " | " << c.dropped;
        EXPECT_EQ(U8(DisplayTexts()[0]), c.display) << c.base << " | " << c.dropped;
        EXPECT_EQ(U8(FullPaths()[0]), c.dropped) << "the full path is kept whole";
    }
}

// Two folders whose names differ in letter case only are two folders here: the
// one that is not the base folder keeps its full path, so copying both
// overwrites nothing.
TEST_F(DropTest, FolderDifferingInCaseFromTheBaseIsNotUnderIt) {
    work.WriteFile("x/Foo/a.txt", "upper");
    work.WriteFile("x/foo/a.txt", "lower");
    SetBaseDirectory(work / "x/Foo");
    ASSERT_TRUE(Drop({work / "x/Foo/a.txt", work / "x/foo/a.txt"}));
    std::vector<std::u16string> texts = DisplayTexts();
    // Sorted so that the list's own order does not matter; the expected order relies on the
    // temporary folder's path coming after "/a.txt".
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"/a.txt", U16(work / "x/foo/a.txt")}));
    std::string output = work / "out";
    std::filesystem::create_directories(output);
    Answer(output);
    Click(kCopyButton);
    EXPECT_EQ(TestSupport::TempFolder::ReadFile(output + "/a.txt"), "upper");
    // An entry outside the base folder is copied under its full path, so this file lands in the
    // output folder followed by the whole source path, not on top of the other a.txt.
    EXPECT_EQ(TestSupport::TempFolder::ReadFile(output + (work / "x/foo/a.txt")), "lower");
}

TEST_F(DropTest, SameFileTwiceGivesTwoEntries) {
    SetBaseDirectory("/d");
    // The test creates no such file: an entry is made from the path alone.
    Drop({"/d/x.txt"});
    Drop({"/d/x.txt"});
    EXPECT_EQ(DisplayTexts(), (std::vector<std::u16string>{u"/x.txt", u"/x.txt"}));
}

TEST_F(DropTest, SeveralFilesAreShownSortedAndKeepTheirPaths) {
    SetBaseDirectory("/d/");
    Drop({"/d/c.txt", "/d/A.txt", "/d/b.txt"});
    EXPECT_EQ(DisplayTexts(), (std::vector<std::u16string>{u"A.txt", u"b.txt", u"c.txt"}));
    // Checked in the same order as the shown texts: an entry sorted into place has to take its
    // full path along.
    EXPECT_EQ(FullPaths(), (std::vector<std::u16string>{u"/d/A.txt", u"/d/b.txt", u"/d/c.txt"}));
}

TEST_F(DropTest, FirstDropEnablesTheListCommandsAndClearDisablesThem) {
    const int commands[] = {kOutputPathsButton, kClearButton, kMakeBatchButton, kMoveButton,
                            kCopyButton};
    Drop({"/d/x.txt"});
    for (int id : commands)
        EXPECT_TRUE(Enabled(id)) << id;
    Click(kClearButton);
    EXPECT_TRUE(DisplayTexts().empty());
    for (int id : commands)
        EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(DropTest, LongPathIsKeptWhole) {
    // "/d/" has 3 characters, so 1497 more make the 1500 expected below.
    std::string path = "/d/" + std::string(1500 - 3, 'p');
    Drop({path});
    ASSERT_EQ(FullPaths().size(), 1u);
    EXPECT_EQ(FullPaths()[0].size(), 1500u);
    EXPECT_EQ(U8(DisplayTexts()[0]), path);
}

TEST_F(DropTest, DropWhileBusyIsRefused) {
    dialog->DisableControls();
    EXPECT_FALSE(Drop({"/d/x.txt"}));
    EXPECT_TRUE(DisplayTexts().empty());
}

TEST_F(DropTest, BrowseBaseSetsTheFieldOnlyWhenChosen) {
    SetBaseDirectory("/start");
    // No answer has been prepared, so the picker counts as cancelled, yet its request is still
    // recorded in asked.
    Click(kBrowseBaseButton);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, "folder");
    EXPECT_EQ(asked[0].request.title, u"请设置基础目录：");
    EXPECT_EQ(asked[0].request.start, u"/start");
    EXPECT_EQ(dialog->GetControlText(kBaseDirectoryBox), u"/start") << "cancel changes nothing";

    Answer("/chosen");
    Click(kBrowseBaseButton);
    EXPECT_EQ(dialog->GetControlText(kBaseDirectoryBox), u"/chosen");
    auto* box = qobject_cast<QComboBox*>(dialog->GetControl(kBaseDirectoryBox));
    EXPECT_EQ(box->count(), 0) << "the recent list is not changed";
}

class RecentBaseDirectoriesTest : public DialogFixture {};

TEST_F(RecentBaseDirectoriesTest, StoredFoldersComeBackInStoreOrder) {
    // Filled and closed before the dialog opens, so the folders can reach the box only by way of
    // the storage, as on a later start of the program.
    Storage_ns::InitFileStorage(String_cl(u"Plovane"));
    for (const char16_t* folder : {u"/c", u"/b", u"/a"})
        Storage_ns::GetRecentRecordFromFile()->AddRecord(String_cl(u"过滤目录"),
                                                         String_cl(folder, 8));
    Storage_ns::CloseFileStorage();

    OpenDialog();
    auto* box = qobject_cast<QComboBox*>(dialog->GetControl(kBaseDirectoryBox));
    ASSERT_EQ(box->count(), 3);
    // The folders were added as /c, /b, /a, so the latest record comes first, and it also becomes
    // the text of the field.
    EXPECT_EQ(box->itemText(0), QStringLiteral("/a"));
    EXPECT_EQ(box->itemText(1), QStringLiteral("/b"));
    EXPECT_EQ(box->itemText(2), QStringLiteral("/c"));
    EXPECT_EQ(dialog->GetControlText(kBaseDirectoryBox), u"/a");
}

TEST_F(RecentBaseDirectoriesTest, NoStoredFoldersLeaveTheBoxEmpty) {
    OpenDialog();
    auto* box = qobject_cast<QComboBox*>(dialog->GetControl(kBaseDirectoryBox));
    EXPECT_EQ(box->count(), 0);
    EXPECT_EQ(dialog->GetControlText(kBaseDirectoryBox), u"");
    // A start with nothing stored is an ordinary one and must bring up no message.
    EXPECT_TRUE(boxes.Boxes().empty());
}

} // namespace
