// "复制" and "移动" on real temporary trees.
#include "DialogFixture.h"

#include "CTL/ComboBox.h"
#include "CTL/FileListBox.h"
#include "app/list/Paths.h"
#include "app/transfer/FileTransfer.h"
#include "app/window/ListStatusLine.h"
#include "res/Resource.h"
#include "storage/FileStorage.h"
#include "support/ListEntries.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace AppTest;
using namespace Resource_ns;
using Base_ns::String_cl;
namespace fs = std::filesystem;

namespace {

// Fixture for tests that drive the dialog over a real data folder and a separate output folder,
// both below work. A test writes files under data, sets the base folder, lists entries with Drop
// or Load, gives the picker's reply with Answer and clicks copy or move; the outcome is read back
// from disk, the message boxes and the stored settings. Answer has to come before the click that
// uses it, and a click with no reply waiting acts as a cancelled picker.
class TransferTest : public DialogFixture {
protected:
    // The base set-up runs first because the dialog and work are used right after it. Both folders
    // exist before a test body starts, so a test can check that out stayed empty.
    void SetUp() override {
        DialogFixture::SetUp();
        OpenDialog();
        data = work / "data";
        out = work / "out";
        fs::create_directories(data);
        fs::create_directories(out);
    }

    // Lists an entry whose shown text and path are one string, marked as coming from a path list,
    // so a test can use spellings with backslashes or doubled separators. The entry goes straight
    // into the list, hence the refresh of the controls afterwards.
    void Load(const std::string& line) {
        TestSupport::AddEntry(dialog->FileList(), String_cl(U16(line)), String_cl(U16(line)),
                              CTL_ns::EntryOrigin::PathList);
        dialog->EnableControls();
    }

    static std::string Read(const std::string& path) {
        return TestSupport::TempFolder::ReadFile(path);
    }

    // Asks the settings store on each call, so the answer reflects the latest run; it is empty
    // while no run has got past the picker.
    String_cl StoredOutput() {
        return Storage_ns::GetCustomFromFile()->GetCustom(String_cl(u"输出目录"));
    }

    // Strings rather than fs::path, so that a relative name can be appended with +, as in data +
    // "/a/x.txt".
    std::string data;
    std::string out;
};

using TestSupport::TempFolder;

// Only the part of a path below the base folder is recreated: data/a/b/x.txt goes to
// out/a/b/x.txt. The rest checks what else one successful run leaves behind: the stored output
// folder, the recent base folders and an enabled button.
TEST_F(TransferTest, CopyRecreatesTheRelativeFolders) {
    TempFolder::WriteAt(data + "/a/b/x.txt", "x");
    TempFolder::WriteAt(data + "/a/y.txt", "y");
    // Taken before the run, so that a command that changed the working folder and did not come
    // back would show.
    const std::string workingFolder = fs::current_path().string();
    SetBaseDirectory(data);
    Drop({data + "/a/b/x.txt", data + "/a/y.txt"});
    Answer(out);
    Click(kCopyButton);

    EXPECT_EQ(Read(out + "/a/b/x.txt"), "x");
    EXPECT_EQ(Read(out + "/a/y.txt"), "y");
    EXPECT_EQ(Read(data + "/a/b/x.txt"), "x") << "copy keeps the source";
    // The reply had no separator at its end, so one backslash is added when it is stored.
    EXPECT_EQ(StoredOutput(), String_cl(U16(out + "\\")));
    EXPECT_EQ(fs::current_path().string(), workingFolder) << "the working folder is left alone";
    const auto* recent = Storage_ns::GetRecentRecordFromFile()->GetRecords(String_cl(u"过滤目录"));
    // Has to be an ASSERT, since the next line dereferences the pointer.
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->Begin().Value(), String_cl(U16(data)));
    auto* box = qobject_cast<QComboBox*>(dialog->GetControl(kBaseDirectoryBox));
    ASSERT_GE(box->count(), 1);
    EXPECT_EQ(box->itemText(0).toStdString(), data);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].request.title, u"请设置输出目录：");
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(Enabled(kCopyButton));
}

// The two choices beside 复制 and 移动 start off, and nothing of them is
// written until the user changes one; then they are kept for the next start.
// With "only changed" on, a second 复制 leaves the file as it is and the line
// under the list says so.
TEST_F(TransferTest, TheChoicesAreOffUntilChosenAndKept) {
    // Looks the box up anew on each call. The dialog is closed and reopened below, so a pointer
    // kept from the first dialog would not belong to the second.
    auto box = [this](int id) { return qobject_cast<QCheckBox*>(dialog->GetControl(id)); };
    for (int id : {kOnlyChangedBox, kVerifyBox}) {
        ASSERT_NE(box(id), nullptr) << id;
        EXPECT_FALSE(box(id)->isChecked()) << id;
    }
    EXPECT_EQ(box(kOnlyChangedBox)->text().toStdU16String(), u"只复制有变化的文件");
    EXPECT_EQ(box(kVerifyBox)->text().toStdU16String(), u"复制后校验");
    TempFolder::WriteAt(data + "/x.txt", "x");
    SetBaseDirectory(data);
    Drop({data + "/x.txt"});
    Answer(out);
    Click(kCopyButton);
    // Searches the settings file as text, because a key stored with an "off" value would also
    // break the rule; only the absence of the key shows that nothing was written.
    const std::string settings = Read(Storage_ns::FileStoragePath());
    EXPECT_EQ(settings.find("只复制有变化的文件"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("复制后校验"), std::string::npos) << settings;
    EXPECT_EQ(dialog->StatusLine().SummaryText().toStdU16String().find(u"最新"),
              std::u16string::npos);

    // click() acts as the user does and emits clicked; setChecked() would change the state without
    // that signal.
    box(kOnlyChangedBox)->click();
    EXPECT_EQ(Storage_ns::GetCustomFromFile()->GetCustom(String_cl(u"只复制有变化的文件")),
              String_cl(u"1"));
    // The bytes are equal whether or not the file is copied again, so the inode number is
    // compared: a new file put in place of the old one would have another.
    struct stat before {};
    ASSERT_EQ(stat((out + "/x.txt").c_str(), &before), 0);
    Answer(out);
    Click(kCopyButton);
    struct stat after {};
    ASSERT_EQ(stat((out + "/x.txt").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "an up-to-date file is left as it is";
    // The skipped file counts neither as copied nor as failed: 0 files, 0 B, 1 up to date, and no
    // box. A search is used, so other text in the line does not matter.
    EXPECT_NE(dialog->StatusLine().SummaryText().toStdU16String().find(
                  u"已复制 0 个文件（0 B）到 " + U16(out) + u"，1 个文件已是最新"),
              std::u16string::npos)
        << dialog->StatusLine().SummaryText().toStdString();
    EXPECT_TRUE(boxes.Boxes().empty());

    // Leaves one choice on and the other off after having been on, so the reopened dialog has to
    // restore both states and not just the defaults.
    box(kVerifyBox)->click();
    box(kOnlyChangedBox)->click();
    CloseDialog();
    OpenDialog();
    EXPECT_FALSE(box(kOnlyChangedBox)->isChecked());
    EXPECT_TRUE(box(kVerifyBox)->isChecked());
    EXPECT_EQ(Storage_ns::GetCustomFromFile()->GetCustom(String_cl(u"复制后校验")),
              String_cl(u"1"));
}

// The reply already ends in a separator and is stored unchanged. The second click has no reply
// waiting, but its request is still recorded, and that request shows the start folder.
TEST_F(TransferTest, PickerStartsAtTheStoredOutputFolder) {
    TempFolder::WriteAt(data + "/x.txt", "x");
    SetBaseDirectory(data);
    Drop({data + "/x.txt"});
    Answer(out + "/");
    Click(kCopyButton);
    EXPECT_EQ(StoredOutput(), String_cl(U16(out + "/"))) << "no second separator";
    Click(kCopyButton); // cancelled
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].request.start, U16(out + "/"));
}

// Uses move because a run that went on after the cancel would also take the source away, which the
// checks on data and out would catch.
TEST_F(TransferTest, CancelledPickerChangesNothing) {
    TempFolder::WriteAt(data + "/a/x.txt", "x");
    SetBaseDirectory(data);
    Drop({data + "/a/x.txt"});
    std::string before = fs::current_path().string();
    Click(kMoveButton);
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_TRUE(fs::exists(data + "/a/x.txt"));
    EXPECT_TRUE(StoredOutput().IsEmpty());
    EXPECT_EQ(fs::current_path().string(), before);
    EXPECT_TRUE(Enabled(kMoveButton));
}

// Two entries that go to one place: the first is written, the second passed
// over with its reason, by copy and move alike, never written over the first.
TEST_F(TransferTest, TwoEntriesForOneFile) {
    TempFolder::WriteAt(data + "/x.txt", "x");
    SetBaseDirectory(data);
    Drop({data + "/x.txt", data + "/x.txt"});
    Answer(out);
    Click(kCopyButton);
    EXPECT_EQ(Read(out + "/x.txt"), "x");
    // Clears the place for the move. With the copied file still there, the first entry would be
    // refused as an existing destination and the shared target would not be tested.
    fs::remove(out + "/x.txt");
    Answer(out);
    Click(kMoveButton);
    EXPECT_EQ(Read(out + "/x.txt"), "x");
    EXPECT_FALSE(fs::exists(data + "/x.txt"));
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    // Both commands give the same reason. After the move the source of the second entry is gone as
    // well, yet the box names the shared target and not a missing source.
    EXPECT_EQ(boxes.Boxes()[0].text,
              u"已复制 1 个，未复制 1 个\r\n/x.txt（与列表中另一项的目标相同）");
    EXPECT_EQ(boxes.Boxes()[1].text,
              u"已移动 1 个，未移动 1 个\r\n/x.txt（与列表中另一项的目标相同）");
}

// One collision, two rules: move refuses and leaves both files as they were, while copy replaces
// the destination and brings the source's mode and time along.
TEST_F(TransferTest, MoveNeverReplacesCopyDoes) {
    TempFolder::WriteAt(data + "/x.txt", "new");
    // The mode and the two-day-old time are set on purpose, so that equal values on the copy point
    // to the source and not to the moment of writing.
    chmod((data + "/x.txt").c_str(), 0640);
    fs::last_write_time(data + "/x.txt", fs::file_time_type::clock::now() - std::chrono::hours(48));
    TempFolder::WriteAt(out + "/x.txt", "old");
    SetBaseDirectory(data);
    Drop({data + "/x.txt"});

    Answer(out);
    Click(kMoveButton);
    EXPECT_EQ(Read(out + "/x.txt"), "old");
    EXPECT_EQ(Read(data + "/x.txt"), "new");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, u"已移动 0 个，未移动 1 个\r\n/x.txt（目标已存在）");

    Answer(out);
    Click(kCopyButton);
    EXPECT_EQ(Read(out + "/x.txt"), "new");
    struct stat source {
    }, copy{};
    stat((data + "/x.txt").c_str(), &source);
    stat((out + "/x.txt").c_str(), &copy);
    // The mask drops the file type bits from st_mode and keeps the permission bits. Times are
    // compared in whole seconds.
    EXPECT_EQ(copy.st_mode & 07777, 0640u);
    EXPECT_EQ(copy.st_mtim.tv_sec, source.st_mtim.tv_sec);
}

// The empty subfolder matters: a transfer that made folders only as parents of files would lose
// it.
TEST_F(TransferTest, FolderEntryIsCopiedWholeAndMovedWhole) {
    TempFolder::WriteAt(data + "/f/inner.txt", "i");
    fs::create_directories(data + "/f/empty");
    SetBaseDirectory(data);
    Drop({data + "/f"});
    Answer(out);
    Click(kCopyButton);
    EXPECT_EQ(Read(out + "/f/inner.txt"), "i");
    EXPECT_TRUE(fs::is_directory(out + "/f/empty"));
    EXPECT_TRUE(boxes.Boxes().empty()) << "a folder is copied whole";
    // The move must not find the copied folder at its destination.
    fs::remove_all(out + "/f");
    Answer(out);
    Click(kMoveButton);
    EXPECT_EQ(Read(out + "/f/inner.txt"), "i");
    EXPECT_TRUE(fs::is_directory(out + "/f/empty"));
    EXPECT_FALSE(fs::exists(data + "/f"));
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Needs a file system that tells case apart. If folders already made were remembered without
// regard to case, "A" would be taken for "a" and y.txt would have no folder to go to.
TEST_F(TransferTest, FoldersDifferingInCaseAreBothMade) {
    TempFolder::WriteAt(data + "/a/x.txt", "x");
    TempFolder::WriteAt(data + "/A/y.txt", "y");
    SetBaseDirectory(data);
    Load("\\a\\x.txt");
    Load("\\A\\y.txt");
    Answer(out);
    Click(kCopyButton);
    EXPECT_EQ(Read(out + "/a/x.txt"), "x");
    EXPECT_EQ(Read(out + "/A/y.txt"), "y");
}

// Both kinds of separator split the entry and empty parts are dropped, so "\\a//b\\x.txt" becomes
// a, b, x.txt.
TEST_F(TransferTest, DoubledSeparatorsInsideAnEntry) {
    TempFolder::WriteAt(data + "/a/b/x.txt", "x");
    SetBaseDirectory(data);
    Load("\\a//b\\x.txt");
    Answer(out);
    Click(kCopyButton);
    EXPECT_EQ(Read(out + "/a/b/x.txt"), "x");
}

// From data the entry leads to work/secret.txt, outside the base folder. The refusal concerns that
// entry alone; x.txt, listed after it, is still moved.
TEST_F(TransferTest, TwoDotEntryIsRefusedAndTheOthersHandled) {
    TempFolder::WriteAt(data + "/x.txt", "x");
    TempFolder::WriteAt(work / "secret.txt", "s");
    SetBaseDirectory(data);
    Load("\\..\\secret.txt");
    Load("\\x.txt");
    Answer(out);
    Click(kMoveButton);
    EXPECT_EQ(Read(out + "/x.txt"), "x");
    EXPECT_TRUE(fs::exists(work / "secret.txt"));
    EXPECT_FALSE(fs::exists(work / "secret.txt.moved"));
    // Searches the whole output tree, since a wrongly handled entry could land at some other
    // depth.
    for (const auto& entry : fs::recursive_directory_iterator(out))
        EXPECT_NE(entry.path().filename(), "secret.txt");
    ASSERT_EQ(boxes.Boxes().size(), 1u) << "a two-dot entry is refused and named";
    EXPECT_EQ(boxes.Boxes()[0].text,
              u"已移动 1 个，未移动 1 个\r\n\\..\\secret.txt（路径含有“..”）");
}

// The leading separator does not make the entry a path from the file system root: "/a/x.txt" is
// looked up as data/a/x.txt.
TEST_F(TransferTest, LoadedRelativeEntryIsFoundUnderTheBaseFolder) {
    TempFolder::WriteAt(data + "/a/x.txt", "x");
    SetBaseDirectory(data);
    Load("/a/x.txt");
    Answer(out);
    Click(kCopyButton);
    EXPECT_EQ(Read(out + "/a/x.txt"), "x");
}

// A move leaves its entries in the list, so the second run meets both again with their sources
// gone: 0 moved, 2 not moved, named in one box.
TEST_F(TransferTest, SecondMoveFailsSilentlyForEveryEntry) {
    TempFolder::WriteAt(data + "/a/x.txt", "x");
    TempFolder::WriteAt(data + "/y.txt", "y");
    SetBaseDirectory(data);
    Drop({data + "/a/x.txt", data + "/y.txt"});
    Answer(out);
    Click(kMoveButton);
    Answer(work / "out2");
    fs::create_directories(work / "out2");
    Click(kMoveButton);
    EXPECT_EQ(Read(out + "/a/x.txt"), "x");
    EXPECT_EQ(Read(out + "/y.txt"), "y");
    EXPECT_FALSE(fs::exists(work / "out2/y.txt"));
    EXPECT_EQ(DisplayTexts().size(), 2u) << "the list still shows every entry";
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // rfind with position 0 tests for a prefix; the lines for the single entries are left open.
    EXPECT_EQ(boxes.Boxes()[0].text.rfind(u"已移动 0 个，未移动 2 个\r\n", 0), 0u);
}

// An entry outside the base folder keeps its full path below the output folder: with work at
// /tmp/w, the file ends at out/tmp/w/elsewhere/z.txt.
TEST_F(TransferTest, FullPathEntryLandsUnderTheOutputFolder) {
    TempFolder::WriteAt(work / "elsewhere/z.txt", "z");
    SetBaseDirectory(data);
    Drop({work / "elsewhere/z.txt"});
    Answer(out);
    Click(kCopyButton);
    EXPECT_EQ(Read(out + (work / "elsewhere/z.txt")), "z");
}

} // namespace

namespace {

// What the user saw happen to dropped or loaded entries on real trees.
struct RowCase {
    const char* name;
    App_ns::FileTransfer::Kind kind;
    std::vector<std::pair<std::string, std::string>> files; // below work
    std::vector<std::string> dropped;                       // below work
    // Runs once the files and the output folder exist and before the dialog opens, with the root
    // of the row's tree. May be left empty.
    std::function<void(const std::string& work)> prepare;
    // Paths with the content expected after the run; nullopt means that nothing may be there.
    std::vector<std::pair<std::string, std::optional<std::string>>> after;
    std::u16string box; // empty: no box
};

// symlink_status does not follow links, so a dangling link counts as present. Absence gives
// nullopt, which keeps it apart from an empty file.
std::optional<std::string> ContentAt(const std::string& path) {
    if (!fs::exists(fs::symlink_status(path)))
        return std::nullopt;
    return TestSupport::TempFolder::ReadFile(path);
}

// Fixture with a program folder and a working folder of its own below work, so relative paths
// resolve to a known place. Tests open the dialog themselves, as several need a fresh one for each
// case.
class TransferRowTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        App_ns::SetModuleFolder(String_cl(U16(work / "program/")));
        fs::create_directories(work / "program");
        fs::create_directories(work / "cwd");
        fs::current_path(work / "cwd");
    }
    // The module folder is set through a free function and would outlast the fixture, so it is
    // reset here for later tests.
    void TearDown() override {
        App_ns::SetModuleFolder(String_cl());
        DialogFixture::TearDown();
    }

    // Loads a path list from a real file through the picker of "直接载入路径".
    void LoadList(const std::string& bytes) {
        // The reply given here is for the picker of the load command; the transfer that follows
        // needs an Answer of its own. The bytes are written as given, so the caller chooses line
        // ends and separators.
        TempFolder::WriteAt(work / "list.txt", bytes);
        Answer(work / "list.txt");
        Click(kLoadPathsButton);
    }
};

// Each row gets its own tree and a fresh dialog, so no file or entry carries over to the next row.
TEST_F(TransferRowTest, DroppedEntriesMoveOnlyWhatWasListedAndWriteOnlyBelowTheOutputFolder) {
    using Kind = App_ns::FileTransfer::Kind;
    // In the first row the backslash belongs to the file name; treating it as a separator would
    // reach data/a/b.txt instead. In the second, the byte E9 before a dot is not valid UTF-8, and
    // lossy decoding turns it into U+FFFD, written EF BF BD in UTF-8. A run that went by the
    // decoded name would therefore move the look-alike file.
    const RowCase cases[] = {
        {"dropped backslash name leaves the slash path alone",
         Kind::Move,
         {{"data/a\\b.txt", "backslash"}, {"data/a/b.txt", "slash"}},
         {"data/a\\b.txt"},
         {},
         {{"out/a\\b.txt", "backslash"}, {"data/a/b.txt", "slash"}, {"out/a/b.txt", std::nullopt}},
         u""},
        {"name that is not UTF-8 is moved, not its look-alike",
         Kind::Move,
         {{"data/caf\xE9.txt", "latin-1"}, {"data/caf\xEF\xBF\xBD.txt", "look-alike"}},
         {"data/caf\xE9.txt"},
         {},
         {{"out/caf\xE9.txt", "latin-1"},
          {"data/caf\xE9.txt", std::nullopt},
          {"data/caf\xEF\xBF\xBD.txt", "look-alike"}},
         u""},
        {"link inside the output tree is not written through",
         Kind::Copy,
         {{"data/sub/x.txt", "new"}, {"elsewhere/x.txt", "outside"}, {"data/y.txt", "y"}},
         {"data/sub/x.txt", "data/y.txt"},
         [](const std::string& root) {
             // Makes out/sub a link to elsewhere, so writing out/sub/x.txt through it would
             // overwrite elsewhere/x.txt.
             fs::create_directory_symlink(root + "/elsewhere", root + "/out/sub");
         },
         {{"elsewhere/x.txt", "outside"}, {"out/y.txt", "y"}},
         u"已复制 1 个，未复制 1 个\r\n/sub/x.txt（输出目录中有符号链接）"},
        {"read-only destination is kept",
         Kind::Copy,
         {{"data/x.txt", "new"}, {"out/x.txt", "old"}},
         {"data/x.txt"},
         [](const std::string& root) { chmod((root + "/out/x.txt").c_str(), 0444); },
         {{"out/x.txt", "old"}},
         u"已复制 0 个，未复制 1 个\r\n/x.txt（目标文件只读）"},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempFolder tree;
        std::string root = tree.Path().string();
        // A name in the tree (appended: a sum of strings makes temporaries).
        auto at = [&root](const std::string& path) {
            std::string full = root;
            full += '/';
            full += path;
            return full;
        };
        for (const auto& [path, content] : c.files)
            TempFolder::WriteAt(at(path), content);
        // Has to come before prepare, which may put a link into this folder.
        fs::create_directories(root + "/out");
        // Calling an empty std::function throws, so rows without a preparation are skipped here.
        if (c.prepare)
            c.prepare(root);
        OpenDialog();
        SetBaseDirectory(root + "/data");
        std::vector<std::string> dropped;
        for (const std::string& path : c.dropped)
            dropped.push_back(at(path));
        ASSERT_TRUE(Drop(dropped));
        // Boxes pile up over the rows, so only what comes after this count belongs to the row. The
        // third row shows the first box; the fourth therefore starts at 1 and reads index 1.
        size_t shown = boxes.Boxes().size();
        Answer(root + "/out");
        Click(c.kind == Kind::Copy ? kCopyButton : kMoveButton);
        for (const auto& [path, content] : c.after)
            EXPECT_EQ(ContentAt(at(path)), content) << path;
        if (c.box.empty()) {
            EXPECT_EQ(boxes.Boxes().size(), shown);
        } else {
            ASSERT_EQ(boxes.Boxes().size(), shown + 1);
            EXPECT_EQ(boxes.Boxes()[shown].text, c.box);
        }
        CloseDialog();
    }
}

TEST_F(TransferRowTest, LoadedRootEntryHeldByTheBaseFolderIsTakenFromThere) {
    // A list saved from entries dropped under the base folder names them from
    // its root; a file of that full path outside the base folder is not touched.
    std::string outside = work / "system/hosts";
    TempFolder::WriteAt(outside, "outside");
    // "/" binds before "+", so this is the base folder followed by the full outside path: /w/base
    // and /w/system/hosts give /w/base/w/system/hosts. Joining with the "/" of fs::path would drop
    // the left side before an absolute path.
    TempFolder::WriteAt(work / "base" + outside, "in base");
    OpenDialog();
    SetBaseDirectory(work / "base");
    LoadList(outside + "\r\n");
    ASSERT_EQ(DisplayTexts(), std::vector<std::u16string>{U16(outside)});
    Answer(work / "out");
    fs::create_directories(work / "out");
    Click(kMoveButton);
    EXPECT_EQ(TestSupport::TempFolder::ReadFile(outside), "outside");
    EXPECT_EQ(TestSupport::TempFolder::ReadFile(work / "out" + outside), "in base");
    EXPECT_FALSE(fs::exists(work / "base" + outside));
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The file under cwd is the bait: if the command went on without its base folder, the relative
// entries would resolve against the working folder and that file would be moved.
TEST_F(TransferRowTest, BaseFolderThatCannotBeEnteredStopsTheCommandBeforeAnything) {
    TempFolder::WriteAt(work / "cwd/a/x.txt", "in the current folder");
    TempFolder::WriteAt(work / "not-a-folder", "f");
    for (const std::string& base : {work / "missing", work / "not-a-folder"}) {
        SCOPED_TRACE(base);
        OpenDialog();
        SetBaseDirectory(base);
        // The same file in two spellings, with and without a leading separator, as either could
        // fall back to the working folder.
        LoadList("\\a\\x.txt\r\na\\x.txt\r\n");
        ASSERT_EQ(DisplayTexts().size(), 2u);
        size_t shown = boxes.Boxes().size();
        fs::create_directories(work / "out");
        Answer(work / "out");
        Click(kMoveButton);
        ASSERT_EQ(boxes.Boxes().size(), shown + 1);
        EXPECT_EQ(boxes.Boxes()[shown].title, u"用户错误");
        EXPECT_EQ(boxes.Boxes()[shown].text, u"无法进入基础目录。\r\n" + U16(base));
        EXPECT_EQ(TestSupport::TempFolder::ReadFile(work / "cwd/a/x.txt"), "in the current folder");
        EXPECT_TRUE(fs::is_empty(work / "out"));
        EXPECT_TRUE(Enabled(kMoveButton));
        CloseDialog();
    }
}

// A base folder typed relative is taken from the working folder as it is when
// each command starts: loaded and dropped entries are found under it, and a
// second run finds them again, the working folder left as it was.
TEST_F(TransferRowTest, RelativeBaseFolderServesEveryRun) {
    // The dropped file is shown below the folder, as it would be below the
    // folder's full path typed the same way.
    const struct {
        // The typed text decides how a dropped file is shown. "proj" has no separator at its end,
        // so "/b/y.txt" remains; "./proj/" and "proj//" end in one, so "b/y.txt" does.
        std::string typed;
        std::u16string dropped;
    } cases[] = {{"proj", u"/b/y.txt"}, {"./proj/", u"b/y.txt"}, {"proj//", u"b/y.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        fs::remove_all(work / "cwd/proj");
        TempFolder::WriteAt(work / "cwd/proj/a/x.txt", "loaded");
        TempFolder::WriteAt(work / "cwd/proj/b/y.txt", "dropped");
        OpenDialog();
        SetBaseDirectory(c.typed);
        LoadList("a\\x.txt\r\n");
        ASSERT_TRUE(Drop({work / "cwd/proj/b/y.txt"}));
        std::vector<std::u16string> shown = DisplayTexts();
        // Both lists are sorted because the order of the entries is not under test here.
        std::sort(shown.begin(), shown.end());
        std::vector<std::u16string> expected{c.dropped, u"a\\x.txt"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
        // The second run uses the same dialog and list. Had the first one left the working folder
        // inside proj, "proj" would now be sought as proj/proj and nothing would be found.
        for (const std::string output : {"out1", "out2"}) {
            SCOPED_TRACE(output);
            fs::remove_all(work / output);
            fs::create_directories(work / output);
            Answer(work / output);
            Click(kCopyButton);
            EXPECT_EQ(ContentAt(work / (output + "/a/x.txt")), "loaded");
            EXPECT_EQ(ContentAt(work / (output + "/b/y.txt")), "dropped");
        }
        // No box is expected; reporting each one by its text shows the reason for a failure, which
        // a bare count would not.
        for (const auto& box : boxes.Boxes())
            ADD_FAILURE() << U8(box.text);
        EXPECT_EQ(fs::current_path().string(), work / "cwd");
        CloseDialog();
    }
}

// An output folder that cannot be opened stops the command once, before
// anything is written, with one box naming the folder and why.
TEST_F(TransferRowTest, OutputFolderThatCannotBeOpenedStopsTheCommandOnce) {
    TempFolder::WriteAt(work / "data/x.txt", "x");
    TempFolder::WriteAt(work / "data/y.txt", "y");
    TempFolder::WriteAt(work / "a-file", "f");
    struct Case {
        std::string output;
        std::u16string reason;
    };
    // Each row pairs a folder that cannot be opened with the reason the box has to give in
    // brackets after its path.
    std::vector<Case> cases = {
        {work / "missing", u"目标文件夹不存在"},
        {work / "a-file", u"路径中有一项不是目录"},
    };
    // Root enters a folder whatever its mode; FileTransferTest refuses one as
    // an unprivileged user.
    if (geteuid() != 0) {
        fs::create_directories(work / "locked");
        chmod((work / "locked").c_str(), 0);
        cases.push_back({work / "locked", u"权限不足"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        OpenDialog();
        SetBaseDirectory(work / "data");
        ASSERT_TRUE(Drop({work / "data/x.txt", work / "data/y.txt"}));
        size_t shown = boxes.Boxes().size();
        Answer(c.output);
        Click(kCopyButton);
        // Two entries are listed but exactly one box may appear: the folder is reported for the
        // command as a whole, not once for each entry.
        ASSERT_EQ(boxes.Boxes().size(), shown + 1);
        EXPECT_EQ(boxes.Boxes()[shown].title, u"用户错误");
        EXPECT_EQ(boxes.Boxes()[shown].text,
                  u"无法打开输出目录。\r\n" + U16(c.output) + u"（" + c.reason + u"）");
        EXPECT_EQ(ContentAt(work / "data/x.txt"), "x");
        EXPECT_TRUE(Enabled(kCopyButton));
        CloseDialog();
    }
    // The command must not create the missing output folder itself.
    EXPECT_FALSE(fs::exists(work / "missing"));
    // Gives the folder its access back so that clean-up can enter it. When the tests run as root
    // it was not created, and the call fails without effect.
    chmod((work / "locked").c_str(), 0755);
}

// No base folder is set, so "a\\x.txt" could only be resolved against the working folder, where a
// matching file lies ready. The entry has to be named as not moved and that file left in place.
TEST_F(TransferRowTest, RelativeEntriesWithoutABaseFolderArePassedOverAndNamed) {
    TempFolder::WriteAt(work / "cwd/a/x.txt", "in the current folder");
    OpenDialog();
    LoadList("a\\x.txt\r\n");
    fs::create_directories(work / "out");
    Answer(work / "out");
    Click(kMoveButton);
    EXPECT_EQ(TestSupport::TempFolder::ReadFile(work / "cwd/a/x.txt"), "in the current folder");
    EXPECT_FALSE(fs::exists(work / "out/a/x.txt"));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, u"已移动 0 个，未移动 1 个\r\na\\x.txt（没有基础目录）");
}

} // namespace
