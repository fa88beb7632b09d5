// "输出路径" hands the list to the text viewer as Result.txt; "直接载入路径"
// loads a list from PathInfo.txt beside the program or from a picked file.
#include "DialogFixture.h"

#include "CTL/FileListBox.h"
#include "app/list/Paths.h"
#include "app/scripts/PathListExport.h"
#include "platform/desktop/DesktopHandler.h"
#include "platform/desktop/TextViewer.h"
#include "platform/files/PrivateFolder.h"
#include "platform/text/Text.h"
#include "res/Resource.h"
#include "storage/FileStorage.h"
#include "support/FileSizeLimit.h"
#include "support/ListEntries.h"
#include "support/OpenedFolders.h"
#include "support/ScopedVariable.h"
#include "support/ScratchDisk.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/mount.h>
#include <sys/stat.h>

using namespace AppTest;
using namespace Resource_ns;
using Base_ns::String_cl;
namespace fs = std::filesystem;

namespace {

// Each UTF-16 unit goes out low byte first by arithmetic, so the result does not depend on the
// byte order of the machine. u"目" is U+76EE and gives EE 76. No byte order mark is added; the
// tests that need one put "\xFF\xFE" in front.
std::string Utf16Le(const std::u16string& text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes += char(unit & 0xFF);
        bytes += char(unit >> 8);
    }
    return bytes;
}

class PathListTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        App_ns::SetModuleFolder(String_cl(U16(work / "program/")));
        fs::create_directories(work / "program");
        // The call returns the launcher it replaces, which TearDown puts back. The lambda holds
        // this, so it must not stay installed longer than the fixture lives.
        previousLauncher_ = Platform_ns::SetTextViewerLauncher([this](const std::string& path) {
            viewedPaths.push_back(path);
            // Read at the moment of launch, so the bytes can still be compared after the export's
            // folder has been removed.
            viewedBytes.push_back(TestSupport::TempFolder::ReadFile(path));
            return pid_t(0);
        });
        OpenDialog();
    }

    void TearDown() override {
        // Closing the dialog does not remove exported files, so they are removed here, otherwise
        // the folders of one test would remain for the next.
        exports.RemoveAll();
        Platform_ns::SetTextViewerLauncher(previousLauncher_);
        App_ns::SetModuleFolder(String_cl());
        DialogFixture::TearDown();
    }

    // Puts the entry straight into the list box, with display text and full path chosen
    // separately. No dialog command has run, so the controls have to be brought up to date here
    // before a button is clicked.
    void Add(const std::u16string& display, const std::u16string& fullPath) {
        TestSupport::AddEntry(dialog->FileList(), String_cl(display), String_cl(fullPath));
        dialog->EnableControls();
    }

    // Creates missing parent folders first. The stream is a temporary that closes at the end of
    // the statement, so the bytes are in the file before the caller clicks anything.
    void WriteAt(const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // The folder remembered from the last picked list. It is empty as long as no picked file has
    // been loaded successfully.
    String_cl StoredListFolder() {
        return Storage_ns::GetCustomFromFile()->GetCustom(String_cl(u"信息文件目录"));
    }

    // Both vectors grow together, one element for each launch, so the same index names a file and
    // its content.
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
    // The display texts are written, not the full paths, and each line ends in CR LF, the last one
    // too. The lines have 10 + 2 and 8 + 2 units, 22 in all, which is 44 bytes, and the mark makes
    // 46.
    std::string expected = "\xFF\xFE" + Utf16Le(u"\\a\\b\\x.txt\r\n\\a\\y.txt\r\n");
    EXPECT_EQ(expected.size(), 46u);
    EXPECT_EQ(viewedBytes[0], expected);
    EXPECT_EQ(fs::path(viewedPaths[0]).filename(), "Result.txt");
    // Exporting also records the base folder among the recent ones.
    const auto* recent = Storage_ns::GetRecentRecordFromFile()->GetRecords(String_cl(u"过滤目录"));
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->Begin().Value(), String_cl(u"C:\\data"));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(PathListTest, ExportWritesChineseAsUtf16AndLeavesTheCurrentFolderAlone) {
    // The current folder now holds a file with the export's own name, which an export to a
    // relative path would overwrite.
    fs::current_path(work.Path());
    WriteAt(work / "Result.txt", "the user's own file");
    Add(u"目录", u"/x/目录");
    Click(kOutputPathsButton);
    ASSERT_EQ(viewedBytes.size(), 1u);
    // The length 10 is given because the bytes contain zeros: taken as a C string, the literal
    // would end after 0D, at 7 bytes.
    EXPECT_EQ(viewedBytes[0], std::string("\xFF\xFE\xEE\x76\x55\x5F\x0D\x00\x0A\x00", 10));
    EXPECT_NE(fs::path(viewedPaths[0]).parent_path(), work.Path());
    EXPECT_EQ(TestSupport::TempFolder::ReadFile(work / "Result.txt"), "the user's own file");
}

// A launcher may read the file to learn its type and a viewer may close it and
// open it again: the file stays as long as the program runs, and goes with it.
TEST_F(PathListTest, ExportedFileStaysUntilTheProgramEnds) {
    Add(u"a", u"a");
    Click(kOutputPathsButton);
    Add(u"b", u"b");
    Click(kOutputPathsButton);
    ASSERT_EQ(viewedPaths.size(), 2u);
    // Each export has a folder of its own, so a second Result.txt cannot replace the one a viewer
    // may still have open.
    EXPECT_NE(fs::path(viewedPaths[0]).parent_path(), fs::path(viewedPaths[1]).parent_path());
    // Events are handled between the readings, so a removal that was merely put off to the event
    // loop would show from the second reading on.
    for (int reading = 0; reading < 3; ++reading) {
        EXPECT_EQ(TestSupport::TempFolder::ReadFile(viewedPaths[0]), viewedBytes[0]) << reading;
        ProcessEvents();
    }
    EXPECT_EQ(exports.Count(), 2);
    EXPECT_EQ(exports.FileOf(0), viewedPaths[0]);
    // Only the owner may enter the folder. The mask leaves the nine ordinary permission bits to
    // compare.
    EXPECT_EQ(fs::status(fs::path(viewedPaths[0]).parent_path()).permissions() & fs::perms::all,
              fs::perms::owner_all);
    CloseDialog();
    EXPECT_TRUE(fs::exists(viewedPaths[1])) << "the application, not the dialog, owns them";
    exports.RemoveAll();
    for (const std::string& path : viewedPaths) {
        EXPECT_FALSE(fs::exists(path));
        EXPECT_FALSE(fs::exists(fs::path(path).parent_path()));
    }
}

TEST_F(PathListTest, ExportThatCannotBeWrittenLeavesNoFolder) {
    Add(u"a", u"a");
    {
        // One entry "a" takes 8 bytes: 2 for the mark and 2 each for a, CR and LF. A limit of 3
        // therefore makes the write fail after the file has been created. The block ends the limit
        // before the results are checked.
        TestSupport::FileSizeLimit limit(3);
        if (!limit.Active())
            GTEST_SKIP() << "the file-size limit cannot be set here";
        Click(kOutputPathsButton);
    }
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].title, u"用户错误");
    const std::u16string& text = boxes.Boxes()[0].text;
    std::u16string folder = Platform_ns::Utf8ToUtf16(Platform_ns::PrivateFolder::RuntimeFolder());
    // 7 is the length of 未能写入文件“. The name of the export's own folder differs from run to run, so
    // the message is compared up to the runtime folder and from /Result.txt onwards.
    EXPECT_EQ(text.substr(0, 7 + folder.size()), u"未能写入文件“" + folder)
        << Platform_ns::Utf16ToUtf8(text);
    EXPECT_TRUE(text.ends_with(u"/Result.txt”：文件太大，目标文件系统无法存放"))
        << Platform_ns::Utf16ToUtf8(text);
    EXPECT_TRUE(viewedPaths.empty());
    EXPECT_EQ(exports.Count(), 0);
    // rfind with position 0 looks at the start of the name only, so this checks that no folder
    // with the export's prefix was left behind.
    for (const auto& entry : fs::directory_iterator(Platform_ns::PrivateFolder::RuntimeFolder()))
        EXPECT_NE(entry.path().filename().string().rfind("plovane-export-", 0), 0u) << entry.path();
}

// With no folder of its own for the export, the box names the folder it was
// to be made in and why it could not be; nothing is shown.
TEST_F(PathListTest, ExportWithoutAFolderOfItsOwnNamesWhereAndWhy) {
    Add(u"a", u"a");
    work.WriteFile("plain", "x");
    fs::create_directories(work / "disk");
    TestSupport::ScratchDisk disk(TestSupport::ScratchDisk::Kind::Tmpfs, work / "disk", 1);
    // Mounting needs rights the test may lack. The remount is tried only when the disk is there,
    // and readOnly then decides whether the last case can run.
    bool readOnly = disk.IsMounted() && mount(nullptr, disk.MountPoint().c_str(), nullptr,
                                              MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    struct Case {
        const char* name;
        std::string folder;
        std::u16string reason;
    } cases[] = {
        {"missing folder", work / "missing", u"目标文件夹不存在"},
        {"a file in the folder's place", work / "plain", u"路径中有一项不是目录"},
        {"read-only disk", disk.MountPoint().string(), u"文件系统只读"},
    };
    for (const Case& c : cases) {
        // The last case; those before it have been checked.
        if (c.reason == u"文件系统只读" && !readOnly)
            GTEST_SKIP() << "no read-only disk here: " << disk.SkipReason();
        // Not absolute: the runtime folder falls back to TMPDIR.
        TestSupport::ScopedVariable runtime("XDG_RUNTIME_DIR", "relative");
        TestSupport::ScopedVariable temporary("TMPDIR", c.folder);
        // Boxes pile up over the cases, so each case must add exactly one to the count taken here.
        size_t shown = boxes.Boxes().size();
        Click(kOutputPathsButton);
        ASSERT_EQ(boxes.Boxes().size(), shown + 1) << c.name;
        EXPECT_EQ(boxes.Boxes().back().title, u"用户错误") << c.name;
        EXPECT_EQ(boxes.Boxes().back().text,
                  u"未能在“" + U16(c.folder) + u"”中创建文件夹：" + c.reason)
            << c.name;
    }
    EXPECT_TRUE(viewedPaths.empty());
    EXPECT_EQ(exports.Count(), 0);
}

TEST_F(PathListTest, PathInfoBesideTheProgramIsReadWithoutAPicker) {
    WriteAt(work / "program/PathInfo.txt", "\\a\\x.txt\r\n\\b.txt\r\n");
    Click(kLoadPathsButton);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(DisplayTexts(), (std::vector<std::u16string>{u"\\a\\x.txt", u"\\b.txt"}));
    // No base folder is set, so the full path of each entry is the line itself.
    EXPECT_EQ(FullPaths(), DisplayTexts());
    // The folder is stored for a picked file only, not for the list beside the program.
    EXPECT_TRUE(StoredListFolder().IsEmpty());
}

TEST_F(PathListTest, FolderNamedPathInfoMakesTheCommandAsk) {
    // The name exists but is a folder, so a check for mere existence would not be enough to skip
    // the picker. No answer is prepared, so the picker counts as cancelled.
    fs::create_directories(work / "program/PathInfo.txt");
    Click(kLoadPathsButton);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, "open");
    EXPECT_EQ(asked[0].request.filter, u"路径信息文件 (*.txt)|*.txt|");
    EXPECT_TRUE(DisplayTexts().empty());
    EXPECT_TRUE(StoredListFolder().IsEmpty()) << "cancelled: nothing stored";
}

TEST_F(PathListTest, PickedFilesAreReadWordByLine) {
    // Spaces stay inside an entry, while tabs and line ends separate entries and an empty line
    // adds none. Without a mark the bytes are read as code page 936: C4 BF C2 BC is 目录. A file
    // with no text is a valid list without entries, not an error.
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
        // Loading adds to what is listed, so the entries of the case before must go first.
        Click(kClearButton);
        std::string file = work / "lists/list.txt";
        WriteAt(file, c.bytes);
        Answer(file);
        Click(kLoadPathsButton);
        EXPECT_EQ(DisplayTexts(), c.entries) << c.name;
        // The parent folder is stored without a final '/', even when the file held no entries.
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
    // Duplicates are kept, and the list holds its entries in sorted order: the reading order a, b,
    // a, b is shown as a, a, b, b.
    EXPECT_EQ(DisplayTexts(), (std::vector<std::u16string>{u"a", u"a", u"b", u"b"}));
}

TEST_F(PathListTest, OverlongLineStopsTheImport) {
    SetBaseDirectory("/base");
    std::string file = work / "list.txt";
    // The middle line has 32,768 characters, which is too long for one entry. The line before it
    // stays listed, the one after it is not read, and neither the list's folder nor the base
    // folder is remembered.
    WriteAt(file, "first\r\n" + std::string(32768, 'x') + "\r\nlast\r\n");
    Answer(file);
    Click(kLoadPathsButton);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].title, u"系统错误");
    EXPECT_EQ(DisplayTexts(), (std::vector<std::u16string>{u"first"}));
    EXPECT_TRUE(StoredListFolder().IsEmpty());
    EXPECT_EQ(Storage_ns::GetRecentRecordFromFile()->GetRecords(String_cl(u"过滤目录")), nullptr);
}

// Any path the system allows comes back from a list the program exported.
TEST_F(PathListTest, ExportedLongPathsLoadBackTheSame) {
    // The lengths count the leading separator: 1 + 1020, 1 + 4095, and 1 + 1365 × 3, since 文 takes
    // 3 bytes in UTF-8. The last is the system's limit in bytes but only 1,366 UTF-16 units, so
    // limits in either measure are tried.
    struct Case {
        const char* name;
        std::u16string display;
    } cases[] = {
        {"1,021 characters", u"\\" + std::u16string(1020, u'p')},
        {"4,096 bytes of ASCII", u"/" + std::u16string(4095, u'q')},
        {"4,096 bytes of Chinese", u"/" + std::u16string(1365, u'文')},
    };
    for (const Case& c : cases) {
        Click(kClearButton);
        Add(c.display, c.display);
        // The short neighbour shows that the long line is neither split nor run together with
        // another.
        Add(u"\\after", u"\\after");
        Click(kOutputPathsButton);
        ASSERT_FALSE(viewedBytes.empty()) << c.name;
        std::string list = work / "lists/exported.txt";
        WriteAt(list, viewedBytes.back());
        Click(kClearButton);
        Answer(list);
        Click(kLoadPathsButton);
        EXPECT_TRUE(boxes.Boxes().empty()) << c.name;
        std::vector<std::u16string> loaded = DisplayTexts();
        // Both sides are sorted, so only the content matters, not where the list places '/' and
        // '\'.
        std::sort(loaded.begin(), loaded.end());
        std::vector<std::u16string> expected{c.display, u"\\after"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(loaded, expected) << c.name;
    }
}

// What 输出路径 wrote, loaded back, names the same files: every entry is found
// where a copy takes it from, by its state and icon, its tooltip, 打开所在文件夹
// and 复制路径. The base folder is given as the folder picker returns it,
// without a final '/', so each exported line begins with a separator.
TEST_F(PathListTest, ExportedListLoadsBackWithEveryFileFound) {
    work.WriteFile("base/b.txt", "bb");
    work.WriteFile("base/sub/a.txt", "a");
    work.WriteFile("outside/c.txt", "ccc");
    SetBaseDirectory(work / "base");
    ASSERT_TRUE(Drop({work / "base/sub/a.txt", work / "base/b.txt", work / "outside/c.txt"}));
    Click(kOutputPathsButton);
    ASSERT_EQ(viewedBytes.size(), 1u);
    const std::string list = work / "lists/exported.txt";
    WriteAt(list, viewedBytes[0]);
    Click(kClearButton);
    Answer(list);
    Click(kLoadPathsButton);
    ASSERT_TRUE(boxes.Boxes().empty());
    CTL_ns::FileListBox_cl& entries = dialog->FileList();
    // The files are checked while events are processed, so the test waits for that to end. If it
    // never does, the loop gives up after 30 seconds and the checks below report what is missing.
    QDeadlineTimer guard(30000); // a hang guard
    while (entries.Checking() && !guard.hasExpired()) {
        ProcessEvents();
        QThread::msleep(5);
    }
    ProcessEvents();

    struct Case {
        std::u16string loaded; // the line as exported
        std::string file;      // what a copy takes
    };
    // The loaded line is joined to the base folder again: /sub/a.txt below work/base gives
    // work/base/sub/a.txt. The file outside was exported with its full path and must not have the
    // base folder put before it.
    const Case cases[] = {
        {u"/b.txt", work / "base/b.txt"},
        {u"/sub/a.txt", work / "base/sub/a.txt"},
        // Outside the base folder: not below it, so the full path itself.
        {U16(work / "outside/c.txt"), work / "outside/c.txt"},
    };
    ASSERT_EQ(entries.GetCount(), 3);
    EXPECT_EQ(entries.Summarize().missing, 0u);
    TestSupport::OpenedFolders openedFolders;
    std::vector<std::string>& opened = openedFolders.opened;
    QAbstractItemModel* model = entries.model();
    const std::vector<std::u16string> loaded = DisplayTexts();
    for (const Case& c : cases) {
        // When the text is absent, find returns the end, so the index equals the size. The count
        // was asserted to be 3, hence the comparison with 3 below.
        const int index =
            static_cast<int>(std::find(loaded.begin(), loaded.end(), c.loaded) - loaded.begin());
        if (index == 3) {
            ADD_FAILURE() << U8(c.loaded) << " is not listed";
            continue;
        }
        EXPECT_EQ(entries.KindOf(index), Platform_ns::EntryKind::File) << c.file;
        const std::u16string tip =
            model->data(model->index(index, 0), Qt::ToolTipRole).toString().toStdU16String();
        // The newline belongs to the comparison: it ensures that the first line of the tooltip is
        // the whole path and not a longer one with the same beginning.
        EXPECT_EQ(tip.rfind(U16(c.file) + u'\n', 0), 0u) << c.file << ": " << U8(tip);
        // The selection is cleared first so that the two commands act on this one entry and not on
        // those of earlier rounds as well.
        entries.clearSelection();
        entries.selectionModel()->setCurrentIndex(model->index(index, 0),
                                                  QItemSelectionModel::Select);
        opened.clear();
        Trigger(u"打开所在文件夹");
        EXPECT_EQ(opened, std::vector<std::string>{fs::path(c.file).parent_path().string()});
        Trigger(u"复制路径");
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.file);
    }
    // The clipboard belongs to the application, not to the dialog, so the last path would
    // otherwise still be there for later tests.
    QApplication::clipboard()->clear();
}

// A list that is no regular file is refused at once: reading a named pipe
// would wait for a writer that never comes.
TEST_F(PathListTest, ListThatIsNoRegularFileIsRefusedAtOnce) {
    std::string pipe = work / "pipe.txt";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directories(work / "folder.txt");
    // /dev/null would read as an empty file and so pass for a valid empty list; its kind has to be
    // looked at, not its content. The folder has a .txt name, so the name alone does not give it
    // away.
    struct Case {
        const char* name;
        std::string path;
        std::u16string reason;
    } cases[] = {
        {"named pipe", pipe, u"不是普通文件（管道、套接字或设备）"},
        {"device", "/dev/null", u"不是普通文件（管道、套接字或设备）"},
        {"folder", work / "folder.txt", u"是一个目录"},
    };
    for (const Case& c : cases) {
        size_t shown = boxes.Boxes().size();
        Answer(c.path);
        Click(kLoadPathsButton);
        ASSERT_EQ(boxes.Boxes().size(), shown + 1) << c.name;
        EXPECT_EQ(boxes.Boxes().back().title, u"用户错误") << c.name;
        EXPECT_EQ(boxes.Boxes().back().text, u"未能打开文件“" + U16(c.path) + u"”：" + c.reason)
            << c.name;
        EXPECT_TRUE(DisplayTexts().empty()) << c.name;
        // After a refusal the command can be used again at once.
        EXPECT_TRUE(Enabled(kLoadPathsButton)) << c.name;
    }
}

TEST_F(PathListTest, ExportedListLoadsBackTheSame) {
    // The full paths differ from the display texts here. Only the display texts are exported, so
    // only these are compared after loading.
    Add(u"\\a\\b\\x.txt", u"/d/a/b/x.txt");
    Add(u"\\目录\\y z.txt", u"/d/目录/y z.txt");
    Click(kOutputPathsButton);
    ASSERT_EQ(viewedBytes.size(), 1u);
    std::vector<std::u16string> exported = DisplayTexts();
    Click(kClearButton);
    // The export is placed beside the program, so this round trip goes through PathInfo.txt
    // without a picker.
    WriteAt(work / "program/PathInfo.txt", viewedBytes[0]);
    Click(kLoadPathsButton);
    EXPECT_EQ(DisplayTexts(), exported);
}

} // namespace
