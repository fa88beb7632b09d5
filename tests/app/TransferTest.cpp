// "复制" and "移动" on real temporary trees.
#include "DialogFixture.h"

#include "CTL/ComboBox.h"
#include "CTL/FileListBox.h"
#include "res/Resource.h"
#include "storage/FileStorage.h"

#include <QComboBox>

#include <filesystem>
#include <sys/stat.h>

using namespace AppTest;
using namespace Resource_ns;
using Base_ns::String_cl;
namespace fs = std::filesystem;

namespace {

// Each test writes sources under data, makes data the base directory, fills the list with Drop or
// Load, queues the picker's reply with Answer and clicks a button. A reply serves one click, and a
// click with none queued counts as a cancelled picker. Results are read from the disk, the stored
// settings and the recorded message boxes.
class TransferTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        OpenDialog();
        data = work / "data";
        out = work / "out";
        fs::create_directories(data);
        fs::create_directories(out);
    }

    // The raw line goes in as both strings with the PathList origin, so a test can list text such
    // as \..\secret.txt that is no real full path.
    void Load(const std::string& line) {
        dialog->FileList().AddItem(String_cl(U16(line)), String_cl(U16(line)),
                                   CTL_ns::EntryOrigin::PathList);
        dialog->EnableControls();
    }

    static std::string Read(const std::string& path) {
        return TestSupport::TempFolder::ReadFile(path);
    }

    // Asks the storage, not the dialog, so it shows what a click really stored; it is empty while
    // no output folder has been chosen.
    String_cl StoredOutput() {
        return Storage_ns::GetCustomFromFile()->GetCustom(String_cl(u"输出目录"));
    }

    std::string data;
    std::string out;
};

// TempFolder::WriteFile is relative to its folder; these take full paths.
void WriteAt(const std::string& path, const std::string& content) {
    // fopen creates no folders, so the parents must exist first.
    fs::create_directories(fs::path(path).parent_path());
    FILE* file = std::fopen(path.c_str(), "wb");
    // A fatal assertion returns from this helper alone; the calling test still runs on.
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
}

TEST_F(TransferTest, CopyRecreatesTheRelativeFolders) {
    WriteAt(data + "/a/b/x.txt", "x");
    WriteAt(data + "/a/y.txt", "y");
    SetBaseDirectory(data);
    Drop({data + "/a/b/x.txt", data + "/a/y.txt"});
    Answer(out);
    Click(kCopyButton);

    EXPECT_EQ(Read(out + "/a/b/x.txt"), "x");
    EXPECT_EQ(Read(out + "/a/y.txt"), "y");
    EXPECT_EQ(Read(data + "/a/b/x.txt"), "x") << "copy keeps the source";
    // The picked folder had no closing separator, so a backslash is added before it is stored.
    EXPECT_EQ(StoredOutput(), String_cl(U16(out + "\\")));
    // The working directory belongs to the whole process, and a completed copy leaves it at the
    // base directory.
    EXPECT_EQ(fs::current_path().string(), data);
    const auto* recent = Storage_ns::GetRecentRecordFromFile()->GetRecords(String_cl(u"过滤目录"));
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

// This reply already ends in "/", so it is stored unchanged. The second click has no reply, but
// its request is still recorded and must start at the stored folder.
TEST_F(TransferTest, PickerStartsAtTheStoredOutputFolder) {
    WriteAt(data + "/x.txt", "x");
    SetBaseDirectory(data);
    Drop({data + "/x.txt"});
    Answer(out + "/");
    Click(kCopyButton);
    EXPECT_EQ(StoredOutput(), String_cl(U16(out + "/"))) << "no second separator";
    Click(kCopyButton); // cancelled
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].request.start, U16(out + "/"));
}

TEST_F(TransferTest, CancelledPickerChangesNothing) {
    WriteAt(data + "/a/x.txt", "x");
    SetBaseDirectory(data);
    Drop({data + "/a/x.txt"});
    // Taken after the base directory is set, so the later comparison covers the click alone.
    std::string before = fs::current_path().string();
    Click(kMoveButton);
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_TRUE(fs::exists(data + "/a/x.txt"));
    EXPECT_TRUE(StoredOutput().IsEmpty());
    EXPECT_EQ(fs::current_path().string(), before);
    EXPECT_TRUE(Enabled(kMoveButton));
}

// Both entries are kept. Copying twice just replaces the first copy, but the first move takes the
// source away, so the second entry finds nothing and one failure is reported.
TEST_F(TransferTest, TwoEntriesForOneFile) {
    WriteAt(data + "/x.txt", "x");
    SetBaseDirectory(data);
    Drop({data + "/x.txt", data + "/x.txt"});
    Answer(out);
    Click(kCopyButton);
    EXPECT_EQ(Read(out + "/x.txt"), "x");
    // A move refuses an existing target, so the copy has to go first.
    fs::remove(out + "/x.txt");
    Answer(out);
    Click(kMoveButton);
    EXPECT_EQ(Read(out + "/x.txt"), "x");
    EXPECT_FALSE(fs::exists(data + "/x.txt"));
    ASSERT_EQ(boxes.Boxes().size(), 1u) << "the second move of the file failed";
    EXPECT_EQ(boxes.Boxes()[0].text, u"有 1 个文件未能移动：\r\n/x.txt（源文件不存在）");
}

TEST_F(TransferTest, MoveNeverReplacesCopyDoes) {
    WriteAt(data + "/x.txt", "new");
    chmod((data + "/x.txt").c_str(), 0640);
    // Two days back, so equal times at the end cannot come from the copy having just been written.
    fs::last_write_time(data + "/x.txt", fs::file_time_type::clock::now() - std::chrono::hours(48));
    WriteAt(out + "/x.txt", "old");
    SetBaseDirectory(data);
    Drop({data + "/x.txt"});

    Answer(out);
    Click(kMoveButton);
    EXPECT_EQ(Read(out + "/x.txt"), "old");
    EXPECT_EQ(Read(data + "/x.txt"), "new");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, u"有 1 个文件未能移动：\r\n/x.txt（目标已存在）");

    Answer(out);
    Click(kCopyButton);
    EXPECT_EQ(Read(out + "/x.txt"), "new");
    struct stat source {
    }, copy{};
    stat((data + "/x.txt").c_str(), &source);
    stat((out + "/x.txt").c_str(), &copy);
    // The mask drops the file type bits and leaves the permissions, here 0640.
    EXPECT_EQ(copy.st_mode & 07777, 0640u);
    EXPECT_EQ(copy.st_mtim.tv_sec, source.st_mtim.tv_sec);
}

TEST_F(TransferTest, FolderEntryIsLeftByCopyAndMovedByMove) {
    WriteAt(data + "/f/inner.txt", "i");
    SetBaseDirectory(data);
    Drop({data + "/f"});
    Answer(out);
    Click(kCopyButton);
    EXPECT_FALSE(fs::exists(out + "/f"));
    ASSERT_EQ(boxes.Boxes().size(), 1u) << "a folder is not copied";
    Answer(out);
    Click(kMoveButton);
    EXPECT_EQ(Read(out + "/f/inner.txt"), "i");
    EXPECT_FALSE(fs::exists(data + "/f"));
}

// Needs a file system that tells a from A. Making out/a must not count as having made out/A.
TEST_F(TransferTest, FoldersDifferingInCaseAreBothMade) {
    WriteAt(data + "/a/x.txt", "x");
    WriteAt(data + "/A/y.txt", "y");
    SetBaseDirectory(data);
    Load("\\a\\x.txt");
    Load("\\A\\y.txt");
    Answer(out);
    Click(kCopyButton);
    EXPECT_EQ(Read(out + "/a/x.txt"), "x");
    EXPECT_EQ(Read(out + "/A/y.txt"), "y");
}

TEST_F(TransferTest, DoubledSeparatorsInsideAnEntry) {
    WriteAt(data + "/a/b/x.txt", "x");
    SetBaseDirectory(data);
    Load("\\a//b\\x.txt");
    Answer(out);
    Click(kCopyButton);
    EXPECT_EQ(Read(out + "/a/b/x.txt"), "x");
}

// From data, the first entry would lead to work/secret.txt, which exists, so the refusal comes
// from the ".." and not from a missing source.
TEST_F(TransferTest, TwoDotEntryIsRefusedAndTheOthersHandled) {
    WriteAt(data + "/x.txt", "x");
    WriteAt(work / "secret.txt", "s");
    SetBaseDirectory(data);
    Load("\\..\\secret.txt");
    Load("\\x.txt");
    Answer(out);
    Click(kMoveButton);
    EXPECT_EQ(Read(out + "/x.txt"), "x");
    EXPECT_TRUE(fs::exists(work / "secret.txt"));
    EXPECT_FALSE(fs::exists(work / "secret.txt.moved"));
    // Searches every depth, since an escaped name could land anywhere below out.
    for (const auto& entry : fs::recursive_directory_iterator(out))
        EXPECT_NE(entry.path().filename(), "secret.txt");
    ASSERT_EQ(boxes.Boxes().size(), 1u) << "a two-dot entry is refused and named";
    // A loaded entry is named by its own text, backslashes included.
    EXPECT_EQ(boxes.Boxes()[0].text, u"有 1 个文件未能移动：\r\n\\..\\secret.txt（路径含有“..”）");
}

// The leading "/" does not make a loaded line a full path: it is found at data/a/x.txt.
TEST_F(TransferTest, LoadedRelativeEntryIsFoundUnderTheBaseFolder) {
    WriteAt(data + "/a/x.txt", "x");
    SetBaseDirectory(data);
    Load("/a/x.txt");
    Answer(out);
    Click(kCopyButton);
    EXPECT_EQ(Read(out + "/a/x.txt"), "x");
}

// The entries stay listed after the first move although their sources are gone, so the second move
// fails for both and one box reports them together.
TEST_F(TransferTest, SecondMoveFailsSilentlyForEveryEntry) {
    WriteAt(data + "/a/x.txt", "x");
    WriteAt(data + "/y.txt", "y");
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
    // rfind from position 0 gives 0 only when the text begins with this heading; the lines after
    // it are not compared.
    EXPECT_EQ(boxes.Boxes()[0].text.rfind(u"有 2 个文件未能移动：", 0), 0u);
}

// A source outside the base directory keeps its whole path: /tmp/w/elsewhere/z.txt lands at
// out/tmp/w/elsewhere/z.txt.
TEST_F(TransferTest, FullPathEntryLandsUnderTheOutputFolder) {
    WriteAt(work / "elsewhere/z.txt", "z");
    SetBaseDirectory(data);
    Drop({work / "elsewhere/z.txt"});
    Answer(out);
    Click(kCopyButton);
    EXPECT_EQ(Read(out + (work / "elsewhere/z.txt")), "z");
}

} // namespace
