// "输出路径" hands the list to the text viewer as Result.txt; "直接载入路径"
// loads a list from PathInfo.txt beside the program or from a picked file.
#include "DialogFixture.h"

#include "CTL/FileListBox.h"
#include "app/PathListExport.h"
#include "app/Paths.h"
#include "platform/TextViewer.h"
#include "res/Resource.h"
#include "storage/FileStorage.h"

#include <filesystem>
#include <fstream>

using namespace AppTest;
using namespace Resource_ns;
using Base_ns::String_cl;
namespace fs = std::filesystem;

namespace {

// Writes the low byte of each unit first and adds no byte order mark, so callers put FF FE in
// front. For 目, U+76EE, the bytes are EE 76.
std::string Utf16Le(const std::u16string& text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes += char(unit & 0xFF);
        bytes += char(unit >> 8);
    }
    return bytes;
}

// Replaces the program folder and the text viewer as well, so that PathInfo.txt is looked for in
// the work folder and no viewer is started.
class PathListTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        App_ns::SetModuleFolder(String_cl(U16(work / "program/")));
        fs::create_directories(work / "program");
        // The bytes are copied at launch because the exported file may be removed later. No
        // process is started, hence the process id 0.
        previousLauncher_ = Platform_ns::SetTextViewerLauncher([this](const std::string& path) {
            viewedPaths.push_back(path);
            viewedBytes.push_back(TestSupport::TempFolder::ReadFile(path));
            return pid_t(0);
        });
        OpenDialog();
    }

    void TearDown() override {
        // The export instance outlives the test, so files still pending are removed and the
        // time-out is set to 60 seconds again before the next test uses it.
        App_ns::PathListExport::Instance().RemoveAll();
        App_ns::PathListExport::Instance().SetTimeout(std::chrono::seconds(60));
        Platform_ns::SetTextViewerLauncher(previousLauncher_);
        App_ns::SetModuleFolder(String_cl());
        DialogFixture::TearDown();
    }

    // Display text and full path are given apart, so a test can tell which of the two the export
    // writes.
    void Add(const std::u16string& display, const std::u16string& fullPath) {
        dialog->FileList().AddItem(String_cl(display), String_cl(fullPath));
        dialog->EnableControls();
    }

    // The parent folders are made first, as opening the stream would not create them.
    void WriteAt(const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Empty as long as no list has been loaded from a picked file, which is how the tests see that
    // nothing was stored.
    String_cl StoredListFolder() {
        return Storage_ns::GetCustomFromFile()->GetCustom(String_cl(u"信息文件目录"));
    }

    std::vector<std::string> viewedPaths;
    std::vector<std::string> viewedBytes;

private:
    Platform_ns::TextViewerLauncher previousLauncher_;
};

TEST_F(PathListTest, ExportWritesTheDisplayTextsAsUtf16) {
    SetBaseDirectory("C:\\data");
    Add(u"\\a\\b\\x.txt", u"C:\\data\\a\\b\\x.txt");
    Add(u"\\a\\y.txt", u"C:\\data\\a\\y.txt");
    Click(kOutputPathsButton);
    ASSERT_EQ(viewedBytes.size(), 1u);
    std::string expected = "\xFF\xFE" + Utf16Le(u"\\a\\b\\x.txt\r\n\\a\\y.txt\r\n");
    // The two lines have 12 and 10 units with their line ends; 22 units of 2 bytes and the 2-byte
    // mark make 46.
    EXPECT_EQ(expected.size(), 46u);
    EXPECT_EQ(viewedBytes[0], expected);
    EXPECT_EQ(fs::path(viewedPaths[0]).filename(), "Result.txt");
    const auto* recent = Storage_ns::GetRecentRecordFromFile()->GetRecords(String_cl(u"过滤目录"));
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->Begin().Value(), String_cl(u"C:\\data"));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(PathListTest, ExportWritesChineseAsUtf16AndLeavesTheCurrentFolderAlone) {
    // The current folder holds a Result.txt of its own, so an export that wrote there by a
    // relative name would overwrite it.
    fs::current_path(work.Path());
    WriteAt(work / "Result.txt", "the user's own file");
    Add(u"目录", u"/x/目录");
    Click(kOutputPathsButton);
    ASSERT_EQ(viewedBytes.size(), 1u);
    // The length 10 is given because the bytes contain zeros; without it the string would end at
    // the first of them.
    EXPECT_EQ(viewedBytes[0], std::string("\xFF\xFE\xEE\x76\x55\x5F\x0D\x00\x0A\x00", 10));
    EXPECT_NE(fs::path(viewedPaths[0]).parent_path(), work.Path());
    EXPECT_EQ(TestSupport::TempFolder::ReadFile(work / "Result.txt"), "the user's own file");
}

TEST_F(PathListTest, ExportedFileIsRemovedOnceTheViewerHasReadIt) {
    Add(u"a", u"a");
    Click(kOutputPathsButton);
    ASSERT_EQ(viewedPaths.size(), 1u);
    auto& exports = App_ns::PathListExport::Instance();
    // The read made in the launcher must not count as the viewer's, so this first check has to
    // leave the file in place. Only the read after it lets the second check remove the file and
    // its folder.
    exports.CheckPending();
    ASSERT_TRUE(fs::exists(viewedPaths[0])) << "not read yet";
    TestSupport::TempFolder::ReadFile(viewedPaths[0]); // the viewer reads it
    exports.CheckPending();
    EXPECT_FALSE(fs::exists(viewedPaths[0]));
    EXPECT_FALSE(fs::exists(fs::path(viewedPaths[0]).parent_path()));
    EXPECT_EQ(exports.PendingCount(), 0);
}

TEST_F(PathListTest, ExportedFileIsRemovedAfterTheTimeOut) {
    Add(u"a", u"a");
    auto& exports = App_ns::PathListExport::Instance();
    // With a time-out of zero the export is overdue at the first CheckPending, so it goes although
    // no read follows the launch.
    exports.SetTimeout(std::chrono::milliseconds(0));
    Click(kOutputPathsButton);
    ASSERT_EQ(viewedPaths.size(), 1u);
    exports.CheckPending();
    EXPECT_FALSE(fs::exists(viewedPaths[0]));
    EXPECT_FALSE(fs::exists(fs::path(viewedPaths[0]).parent_path()));
}

TEST_F(PathListTest, PathInfoBesideTheProgramIsReadWithoutAPicker) {
    WriteAt(work / "program/PathInfo.txt", "\\a\\x.txt\r\n\\b.txt\r\n");
    Click(kLoadPathsButton);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(DisplayTexts(), (std::vector<std::u16string>{u"\\a\\x.txt", u"\\b.txt"}));
    // The file holds one text for each entry, so it serves as both the display text and the full
    // path. The list folder is stored only for a picked file.
    EXPECT_EQ(FullPaths(), DisplayTexts());
    EXPECT_TRUE(StoredListFolder().IsEmpty());
}

TEST_F(PathListTest, FolderNamedPathInfoMakesTheCommandAsk) {
    // A folder by this name must not pass for the file, so the command falls back to the picker.
    // No answer is queued, which cancels it.
    fs::create_directories(work / "program/PathInfo.txt");
    Click(kLoadPathsButton);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, "open");
    EXPECT_EQ(asked[0].request.filter, u"路径信息文件 (*.txt)|*.txt|");
    EXPECT_TRUE(DisplayTexts().empty());
    EXPECT_TRUE(StoredListFolder().IsEmpty()) << "cancelled: nothing stored";
}

// FF FE at the start selects UTF-16; without it the bytes are read as code page 936. Empty lines
// give no entry, a tab separates two entries but a space does not, and the last line needs no line
// end. A file without entries still stores its folder and shows no message.
TEST_F(PathListTest, PickedFilesAreReadWordByLine) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::u16string> entries;
    } cases[] = {
        {"utf-16 with an empty line", "\xFF\xFE" + Utf16Le(u"A B\r\n\r\nC\r\n"), {u"A B", u"C"}},
        {"a tab splits a line", "x\ty\r\n", {u"x", u"y"}},
        {"empty file", "", {}},
        {"bare mark", "\xFF\xFE", {}},
        {"code page 936", "\xC4\xBF\xC2\xBC\\a.txt", {u"目录\\a.txt"}},
    };
    for (const auto& c : cases) {
        // Loading adds to the list, so the entries of the case before are cleared first.
        Click(kClearButton);
        std::string file = work / "lists/list.txt";
        WriteAt(file, c.bytes);
        Answer(file);
        Click(kLoadPathsButton);
        EXPECT_EQ(DisplayTexts(), c.entries) << c.name;
        EXPECT_EQ(StoredListFolder(), String_cl(U16(work / "lists"))) << c.name;
        EXPECT_TRUE(boxes.Boxes().empty()) << c.name;
    }
}

TEST_F(PathListTest, SameFileTwiceDoublesTheEntries) {
    std::string file = work / "list.txt";
    WriteAt(file, "a\r\nb\r\n");
    Answer(file);
    Click(kLoadPathsButton);
    Answer(file);
    Click(kLoadPathsButton);
    // Equal entries are kept, not merged. The order is a, a, b, b and not a, b, a, b, so the
    // second load's entries are placed beside their equals.
    EXPECT_EQ(DisplayTexts(), (std::vector<std::u16string>{u"a", u"a", u"b", u"b"}));
}

TEST_F(PathListTest, OverlongLineStopsTheImport) {
    SetBaseDirectory("/base");
    std::string file = work / "list.txt";
    // The line of 1000 characters stops the load with a message: "first" stays in the list, "last"
    // is not reached, and neither the list folder nor the base directory is stored.
    WriteAt(file, "first\r\n" + std::string(1000, 'x') + "\r\nlast\r\n");
    Answer(file);
    Click(kLoadPathsButton);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].title, u"系统错误");
    EXPECT_EQ(DisplayTexts(), (std::vector<std::u16string>{u"first"}));
    EXPECT_TRUE(StoredListFolder().IsEmpty());
    EXPECT_EQ(Storage_ns::GetRecentRecordFromFile()->GetRecords(String_cl(u"过滤目录")), nullptr);
}

TEST_F(PathListTest, ExportedListLoadsBackTheSame) {
    Add(u"\\a\\b\\x.txt", u"/d/a/b/x.txt");
    Add(u"\\目录\\y z.txt", u"/d/目录/y z.txt");
    Click(kOutputPathsButton);
    ASSERT_EQ(viewedBytes.size(), 1u);
    // The texts are taken before the list is cleared. Only display texts are compared, because the
    // export does not contain the full paths and they cannot come back.
    std::vector<std::u16string> exported = DisplayTexts();
    Click(kClearButton);
    WriteAt(work / "program/PathInfo.txt", viewedBytes[0]);
    Click(kLoadPathsButton);
    EXPECT_EQ(DisplayTexts(), exported);
}

} // namespace
