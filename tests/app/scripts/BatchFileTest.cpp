// "生成批处理文件": the batch file byte for byte, and the settings it keeps.
#include "DialogFixture.h"

#include "CTL/FileListBox.h"
#include "res/Resource.h"
#include "storage/FileStorage.h"
#include "support/FileSizeLimit.h"
#include "support/ListEntries.h"
#include "support/LyingStick.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

using namespace AppTest;
using namespace Resource_ns;
using Base_ns::String_cl;
namespace fs = std::filesystem;

namespace {

class BatchFileTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        OpenDialog();
        batch = work / "scripts/copy.bat";
        fs::create_directories(work / "scripts");
    }

    // Texts in the Windows form are those of a loaded path list, where every
    // backslash separates; a dropped name's backslash is part of the name.
    void Add(const std::u16string& display,
             CTL_ns::EntryOrigin origin = CTL_ns::EntryOrigin::PathList) {
        TestSupport::AddEntry(dialog->FileList(), String_cl(display), String_cl(display), origin);
        dialog->EnableControls();
    }

    // Saves the list as the batch file and returns its bytes.
    std::string MakeBatch() {
        Answer(batch);
        Click(kMakeBatchButton);
        return TestSupport::TempFolder::ReadFile(batch);
    }

    // Waits until the list's look has found whether its first entry is a
    // folder.
    void WaitUntilFirstEntryLooked() {
        QDeadlineTimer guard(30000); // a hang guard
        auto looked = [this] {
            bool known = false;
            bool first = true;
            dialog->FileList().ForEachItem([&](const CTL_ns::FileListBox_cl::EntryView& entry) {
                if (first)
                    known = entry.state != nullptr &&
                            entry.state->IsFolder() != Platform_ns::FolderAnswer::NotKnown;
                first = false;
            });
            return known;
        };
        while (!looked() && !guard.hasExpired())
            QThread::msleep(5);
    }

    String_cl Stored(const char16_t* key) {
        return Storage_ns::GetCustomFromFile()->GetCustom(String_cl(key, 32));
    }

    std::string batch;
};

TEST_F(BatchFileTest, TwoFilesInNestedFolders) {
    SetBaseDirectory("C:\\data");
    Add(u"\\a\\b\\x.txt");
    Add(u"\\a\\y.txt");
    std::string bytes = MakeBatch();
    EXPECT_EQ(bytes, "md \"Out\"\r\n"
                     "md \"Out\\a\"\r\n"
                     "md \"Out\\a\\b\"\r\n"
                     "copy \"a\\b\\x.txt\" \"Out\\a\\b\\x.txt\"\r\n"
                     "copy \"a\\y.txt\" \"Out\\a\\y.txt\"\r\n");
    const unsigned char line2[] = {0x6D, 0x64, 0x20, 0x22, 0x4F, 0x75,
                                   0x74, 0x5C, 0x61, 0x22, 0x0D, 0x0A};
    EXPECT_EQ(bytes.substr(10, 12), std::string(reinterpret_cast<const char*>(line2), 12));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, "save");
    EXPECT_EQ(asked[0].request.defaultExtension, u"bat");
    EXPECT_EQ(asked[0].request.filter, u"批处理文件 (*.bat)|*.bat|Shell 脚本 (*.sh)|*.sh|");
    EXPECT_EQ(Stored(u"批处理文件目录"), String_cl(U16(work / "scripts")));
    const auto* recent = Storage_ns::GetRecentRecordFromFile()->GetRecords(String_cl(u"过滤目录"));
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->Begin().Value(), String_cl(u"C:\\data"));
    auto* box = qobject_cast<QComboBox*>(dialog->GetControl(kBaseDirectoryBox));
    EXPECT_EQ(box->itemText(0), QStringLiteral("C:\\data"));
}

struct BatchCase {
    const char* name;
    std::vector<std::u16string> displays;
    std::string bytes;
};

const BatchCase kBatchCases[] = {
    {"directly under the base",
     {u"\\x.txt", u"\\y.txt"},
     "md \"Out\"\r\ncopy \"x.txt\" \"Out\\x.txt\"\r\ncopy \"y.txt\" \"Out\\y.txt\"\r\n"},
    {"equal texts give one line",
     {u"\\x.txt", u"\\x.txt"},
     "md \"Out\"\r\ncopy \"x.txt\" \"Out\\x.txt\"\r\n"},
    {"letter case gives two",
     {u"\\a\\x.txt", u"\\A\\x.txt"},
     "md \"Out\"\r\nmd \"Out\\a\"\r\nmd \"Out\\A\"\r\ncopy \"a\\x.txt\" \"Out\\a\\x.txt\"\r\n"
     "copy \"A\\x.txt\" \"Out\\A\\x.txt\"\r\n"},
    {"full path",
     {u"C:\\other\\z.txt"},
     "md \"Out\"\r\nmd \"Out\\C:\"\r\nmd \"Out\\C:\\other\"\r\n"
     "copy \"C:\\other\\z.txt\" \"Out\\C:\\other\\z.txt\"\r\n"},
    {"empty text", {u""}, "md \"Out\"\r\ncopy \"\" \"Out\\\"\r\n"},
    {"percent doubled",
     {u"\\50%\\a%b.txt"},
     "md \"Out\"\r\nmd \"Out\\50%%\"\r\ncopy \"50%%\\a%%b.txt\" \"Out\\50%%\\a%%b.txt\"\r\n"},
    {"double quote gives no line",
     {u"\\a\"b\\x.txt", u"\\ok.txt"},
     "md \"Out\"\r\ncopy \"ok.txt\" \"Out\\ok.txt\"\r\n"},
    {"line break gives no line", {u"\\a\r\nrd \\x.txt", u"\\b\tc.txt"}, "md \"Out\"\r\n"},
    {"folders first",
     {u"\\x.txt", u"\\z\\y.txt"},
     "md \"Out\"\r\nmd \"Out\\z\"\r\ncopy \"x.txt\" \"Out\\x.txt\"\r\ncopy \"z\\y.txt\" "
     "\"Out\\z\\y.txt\"\r\n"},
    {"code page 936",
     {u"\\目录\\文件.txt"},
     "md \"Out\"\r\nmd \"Out\\\xC4\xBF\xC2\xBC\"\r\n"
     "copy \"\xC4\xBF\xC2\xBC\\\xCE\xC4\xBC\xFE.txt\" "
     "\"Out\\\xC4\xBF\xC2\xBC\\\xCE\xC4\xBC\xFE.txt\"\r\n"},
};

TEST_F(BatchFileTest, LinesForEachKindOfEntry) {
    for (const BatchCase& c : kBatchCases) {
        Click(kClearButton);
        for (const auto& display : c.displays)
            Add(display);
        EXPECT_EQ(MakeBatch(), c.bytes) << c.name;
    }
}

TEST_F(BatchFileTest, CancelledPickerWritesNothing) {
    Add(u"\\x.txt");
    Click(kMakeBatchButton);
    EXPECT_FALSE(fs::exists(batch));
    EXPECT_TRUE(Stored(u"批处理文件目录").IsEmpty());
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(BatchFileTest, FileThatCannotBeCreatedIsReportedAndNothingStored) {
    SetBaseDirectory("/base");
    Add(u"\\x.txt");
    std::string missing = work / "no/such/folder/x.bat";
    Answer(missing);
    Click(kMakeBatchButton);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].title, u"用户错误");
    EXPECT_EQ(boxes.Boxes()[0].text, u"未能创建文件“" + U16(missing) + u"”：目标文件夹不存在");
    EXPECT_TRUE(Stored(u"批处理文件目录").IsEmpty());
    EXPECT_EQ(Storage_ns::GetRecentRecordFromFile()->GetRecords(String_cl(u"过滤目录")), nullptr);
    EXPECT_TRUE(Enabled(kMakeBatchButton));
}

// What a file-size limit makes a write fail with, as the box words it.
const std::u16string kFileTooLarge = u"”：文件太大，目标文件系统无法存放";

// A batch file shorter than its buffer reaches the disk only when closed: when
// that fails, the user is told and no short file or setting remains.
TEST_F(BatchFileTest, FileThatCannotBeWrittenWholeIsReportedAndRemoved) {
    Add(u"\\a\\x.txt");
    Answer(batch);
    {
        TestSupport::FileSizeLimit limit(10);
        if (!limit.Active())
            GTEST_SKIP() << "the file-size limit cannot be set here";
        Click(kMakeBatchButton);
    }
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].title, u"用户错误");
    EXPECT_EQ(boxes.Boxes()[0].text, u"未能写入文件“" + U16(batch) + kFileTooLarge);
    EXPECT_FALSE(fs::exists(batch));
    EXPECT_TRUE(Stored(u"批处理文件目录").IsEmpty());
}

// A full disk while an old batch file is replaced: the user is told, and the old
// file is as it was, with nothing of the new one beside it.
TEST_F(BatchFileTest, OldFileStaysWhenTheNewOneCannotBeWritten) {
    struct Case {
        const char* name;
        rlim_t limit;
    } cases[] = {{"nothing fits", 0}, {"part fits", 10}, {"all but the last line", 40}};
    for (const Case& c : cases) {
        std::string old = "md \"Old\"\r\n" + std::string(100, 'o');
        work.WriteFile("scripts/copy.bat", old);
        Click(kClearButton);
        Add(u"\\a\\x.txt");
        Add(u"\\a\\y.txt");
        size_t shown = boxes.Boxes().size();
        Answer(batch);
        {
            TestSupport::FileSizeLimit limit(c.limit);
            if (!limit.Active())
                GTEST_SKIP() << "the file-size limit cannot be set here";
            Click(kMakeBatchButton);
        }
        ASSERT_EQ(boxes.Boxes().size(), shown + 1) << c.name;
        EXPECT_EQ(boxes.Boxes().back().text, u"未能写入文件“" + U16(batch) + kFileTooLarge)
            << c.name;
        EXPECT_EQ(TestSupport::TempFolder::ReadFile(batch), old) << c.name;
        EXPECT_EQ(std::distance(fs::directory_iterator(work / "scripts"), fs::directory_iterator()),
                  1)
            << c.name << ": no temporary left";
        EXPECT_TRUE(Enabled(kMakeBatchButton)) << c.name;
    }
}

// A batch file longer than its buffer fails while it is written, not at the
// close: the box still names the file and the reason.
TEST_F(BatchFileTest, LongFileThatCannotBeWrittenNamesTheFileAndTheReason) {
    for (int index = 0; index < 2000; ++index)
        Add(u"\\folder\\name-" + U16(std::to_string(index)) + u".txt");
    Answer(batch);
    {
        TestSupport::FileSizeLimit limit(100);
        if (!limit.Active())
            GTEST_SKIP() << "the file-size limit cannot be set here";
        Click(kMakeBatchButton);
    }
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, u"未能写入文件“" + U16(batch) + kFileTooLarge);
    EXPECT_FALSE(fs::exists(batch));
}

TEST_F(BatchFileTest, ReplacedFileKeepsItsPermissions) {
    work.WriteFile("scripts/copy.bat", "old");
    fs::permissions(batch, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    Add(u"\\x.txt");
    EXPECT_EQ(MakeBatch(), "md \"Out\"\r\ncopy \"x.txt\" \"Out\\x.txt\"\r\n");
    EXPECT_EQ(fs::status(batch).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

struct PassedOverCase {
    const char* name;
    std::vector<std::u16string> displays;
    std::string bytes;
    std::u16string named; // the line naming what was left out; empty: no box
    CTL_ns::EntryOrigin origin = CTL_ns::EntryOrigin::PathList;
};

const PassedOverCase kPassedOverCases[] = {
    {"nothing left out", {u"\\ok.txt"}, "md \"Out\"\r\ncopy \"ok.txt\" \"Out\\ok.txt\"\r\n", u""},
    {"double quote",
     {u"\\a\"b\\x.txt", u"\\ok.txt"},
     "md \"Out\"\r\ncopy \"ok.txt\" \"Out\\ok.txt\"\r\n",
     u"a\"b\\x.txt（名称含有双引号）"},
    {"line break",
     {u"\\a\r\nrd \\x.txt"},
     "md \"Out\"\r\n",
     u"a\r\nrd \\x.txt（名称含有换行符或其他控制字符）"},
    {"character the code page lacks",
     {u"\\\u0E01\\x.txt", u"\\目录.txt"},
     "md \"Out\"\r\ncopy \"\xC4\xBF\xC2\xBC.txt\" \"Out\\\xC4\xBF\xC2\xBC.txt\"\r\n",
     u"\u0E01\\x.txt（名称含有代码页 936 中没有的字符）"},
    {"character beyond the basic plane",
     {u"\\y\U0001F600.txt"},
     "md \"Out\"\r\n",
     u"y\U0001F600.txt（名称含有代码页 936 中没有的字符）"},
    {"bytes that are not UTF-8",
     {u"\\caf\xDCE9.txt"},
     "md \"Out\"\r\n",
     u"caf\xDCE9.txt（名称含有不是 UTF-8 的字节）"},
    {"two dots", {u"\\a\\..\\..\\x.txt"}, "md \"Out\"\r\n", u"\\a\\..\\..\\x.txt（路径含有“..”）"},
    // Windows would take the dropped file for the folder a.
    {"dropped name ending in a backslash",
     {u"\\a\\", u"/ok.txt"},
     "md \"Out\"\r\ncopy \"ok.txt\" \"Out\\ok.txt\"\r\n",
     u"\\a\\（名称以反斜杠结尾）",
     CTL_ns::EntryOrigin::Drop},
    // Windows would read "md Out\back" and "copy back\slash.txt": another path.
    {"dropped name holding a backslash",
     {u"/back\\slash.txt", u"/ok.txt"},
     "md \"Out\"\r\ncopy \"ok.txt\" \"Out\\ok.txt\"\r\n",
     u"/back\\slash.txt（名称含有反斜杠）",
     CTL_ns::EntryOrigin::Drop},
    {"dropped folder holding a backslash",
     {u"/back\\dir/x.txt"},
     "md \"Out\"\r\n",
     u"/back\\dir/x.txt（名称含有反斜杠）",
     CTL_ns::EntryOrigin::Drop},
    {"dropped name with a byte that is not UTF-8",
     {u"/bad\xDCFFname.txt", u"/ok.txt"},
     "md \"Out\"\r\ncopy \"ok.txt\" \"Out\\ok.txt\"\r\n",
     u"bad\xDCFFname.txt（名称含有不是 UTF-8 的字节）",
     CTL_ns::EntryOrigin::Drop},
};

// Every entry the batch file leaves out is named after writing, with its
// reason; no character is written as '?', which copy would read as a wildcard.
TEST_F(BatchFileTest, EntriesLeftOutAreNamedWithTheirReasons) {
    for (const PassedOverCase& c : kPassedOverCases) {
        Click(kClearButton);
        for (const auto& display : c.displays)
            Add(display, c.origin);
        size_t shown = boxes.Boxes().size();
        std::string bytes = MakeBatch();
        EXPECT_EQ(bytes, c.bytes) << c.name;
        EXPECT_EQ(bytes.find('?'), std::string::npos) << c.name;
        if (c.named.empty()) {
            EXPECT_EQ(boxes.Boxes().size(), shown) << c.name;
            continue;
        }
        ASSERT_EQ(boxes.Boxes().size(), shown + 1) << c.name;
        const TestSupport::ShownBox& box = boxes.Boxes().back();
        EXPECT_TRUE(box.text.ends_with(u"个\r\n" + c.named)) << c.name << ": " << U8(box.text);
        EXPECT_EQ(box.details, c.named + u"\n") << c.name;
        EXPECT_EQ(box.title, u"批处理文件未包含全部路径") << c.name;
    }
}

// The box names the first few; its details name every one.
TEST_F(BatchFileTest, SummaryNamesTheFirstFewAndItsDetailsEveryOne) {
    for (int n = 0; n < 23; ++n)
        Add(u"\\q\"" + U16(std::to_string(100 + n)) + u".txt");
    Add(u"\\ok.txt");
    EXPECT_EQ(MakeBatch(), "md \"Out\"\r\ncopy \"ok.txt\" \"Out\\ok.txt\"\r\n");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const std::u16string& text = boxes.Boxes()[0].text;
    EXPECT_TRUE(text.starts_with(u"已写入 1 个路径，未写入 23 个\r\nq\"100.txt（名称含有双引号）"))
        << U8(text);
    EXPECT_NE(text.find(u"q\"104.txt"), std::u16string::npos);
    EXPECT_EQ(text.find(u"q\"105.txt"), std::u16string::npos);
    EXPECT_TRUE(text.ends_with(u"\r\n……另有 18 个，见详细信息。")) << U8(text);
    const std::u16string& details = boxes.Boxes()[0].details;
    EXPECT_EQ(std::count(details.begin(), details.end(), u'\n'), 23);
    EXPECT_TRUE(details.starts_with(u"q\"100.txt（名称含有双引号）\n"));
    EXPECT_TRUE(details.ends_with(u"q\"122.txt（名称含有双引号）\n"));
}

TEST_F(BatchFileTest, ExistingFileIsReplacedWhole) {
    FILE* file = std::fopen(batch.c_str(), "wb");
    std::fputs(std::string(5000, 'z').c_str(), file);
    std::fclose(file);
    Add(u"\\x.txt");
    EXPECT_EQ(MakeBatch(), "md \"Out\"\r\ncopy \"x.txt\" \"Out\\x.txt\"\r\n");
}

// A folder entry is one whole-tree copy by the command interpreter's own
// xcopy: subfolders empty or not (/E), the destination a folder (/I), hidden
// files (/H), attributes (/K), no question (/Y). Its parent folders are made
// first; a file entry's lines stay as they were.
TEST_F(BatchFileTest, FolderEntryIsOneWholeTreeCopy) {
    std::string data = work / "data";
    TestSupport::TempFolder::WriteAt(data + "/a/100%/x.txt", "x");
    TestSupport::TempFolder::WriteAt(data + "/top/y.txt", "y");
    TestSupport::TempFolder::WriteAt(data + "/z.txt", "z");
    SetBaseDirectory(data);
    for (const char* path : {"/a/100%", "/top", "/z.txt"})
        TestSupport::AddEntry(dialog->FileList(), String_cl(U16(path)),
                              String_cl(U16(data + path)));
    dialog->EnableControls();
    EXPECT_EQ(MakeBatch(), "md \"Out\"\r\n"
                           "md \"Out\\a\"\r\n"
                           "copy \"z.txt\" \"Out\\z.txt\"\r\n"
                           "xcopy \"a\\100%%\" \"Out\\a\\100%%\\\" /E /I /H /K /Y\r\n"
                           "xcopy \"top\" \"Out\\top\\\" /E /I /H /K /Y\r\n");
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The lines of a list of "stick/mount/held" (a folder on a stick that can
// stall) and "x", x a folder or a file.
std::string HeldAndX(bool xIsFolder) {
    const std::string head = "md \"Out\"\r\nmd \"Out\\stick\"\r\nmd \"Out\\stick\\mount\"\r\n";
    const std::string held = "xcopy \"stick\\mount\\held\" \"Out\\stick\\mount\\held\\\" "
                             "/E /I /H /K /Y\r\n";
    if (xIsFolder)
        return head + held + "xcopy \"x\" \"Out\\x\\\" /E /I /H /K /Y\r\n";
    return head + "copy \"x\" \"Out\\x\"\r\n" + held;
}

// What x becomes; None leaves it as it is.
enum class Change { None, ToFolder, ToLinkToFolder, ToFile };
enum class Look {
    BeforeAndAfterTheChange, // the window was active again after it
    BeforeTheChangeOnly,     // the list still shows what was there
    NotYet,                  // a drop still being checked
};

struct KindCase {
    const char* name;
    Change before; // what x is made as
    Change change;
    Look look;
    bool folderLines; // what the batch file writes x as
};

const KindCase kKindCases[] = {
    {"file replaced by a folder, looked at again", Change::ToFile, Change::ToFolder,
     Look::BeforeAndAfterTheChange, true},
    {"file replaced by a link to a folder, looked at again", Change::ToFile, Change::ToLinkToFolder,
     Look::BeforeAndAfterTheChange, true},
    {"folder replaced by a file, looked at again", Change::ToFolder, Change::ToFile,
     Look::BeforeAndAfterTheChange, false},
    {"file replaced by a folder, not looked at again", Change::ToFile, Change::ToFolder,
     Look::BeforeTheChangeOnly, false},
    {"link to a folder, looked at", Change::ToLinkToFolder, Change::None, Look::BeforeTheChangeOnly,
     true},
    {"folder not looked at yet", Change::ToFolder, Change::None, Look::NotYet, true},
    {"link to a folder not looked at yet", Change::ToLinkToFolder, Change::None, Look::NotYet,
     true},
    {"file not looked at yet", Change::ToFile, Change::None, Look::NotYet, false},
};

void ChangeX(const fs::path& x, Change change, const fs::path& linkTarget) {
    if (change == Change::None)
        return;
    fs::remove_all(x);
    if (change == Change::ToLinkToFolder)
        fs::create_directory_symlink(linkTarget, x);
    else if (change == Change::ToFolder)
        fs::create_directories(x / "inside");
    else
        TestSupport::TempFolder::WriteAt(x, "x");
}

// Each entry is written as the list's looks found it, and an entry they have
// not reached, or reached before the window was active again, as it is on the
// disk: the list's first entry sits on a stick whose listing stalls, so the
// list's look, which sums a folder's size, waits there before it reaches x.
// A second run writes the same, and so does a run after the list has looked.
TEST_F(BatchFileTest, EachEntryIsWrittenAsTheListOrTheDiskKnowsItsKind) {
    TestSupport::LyingStick stick(work / "stick", "UNUSED", 0);
    if (!stick.IsMounted())
        GTEST_SKIP() << stick.SkipReason();
    fs::create_directories(stick.Holds() / "held");
    const fs::path stall = stick.Holds() / "held/.stall";
    // However the test ends, the stick lets the list's look go on.
    std::shared_ptr<void> release(nullptr, [&stall](void*) { fs::remove(stall); });
    const std::string held = stick.MountPoint() / "held";
    const fs::path x = work.Path() / "x";
    const fs::path target = work.Path() / "target";
    fs::create_directories(target);
    SetBaseDirectory(work.Path().string());
    for (const KindCase& c : kKindCases) {
        Click(kClearButton);
        ChangeX(x, c.before, target);
        if (c.look == Look::NotYet) {
            TestSupport::TempFolder::WriteAt(stall, "");
            ChangeX(x, c.change, target);
            ASSERT_TRUE(Drop({held, x}));
            // The stick stalls from here on: nothing may look at it again.
            WaitUntilFirstEntryLooked();
            EXPECT_EQ(dialog->FileList().KindOf(1), Platform_ns::EntryKind::Unknown) << c.name;
        } else {
            ASSERT_TRUE(Drop({held, x}));
            WaitForStates();
            TestSupport::TempFolder::WriteAt(stall, "");
            ChangeX(x, c.change, target);
            if (c.look == Look::BeforeAndAfterTheChange) {
                dialog->FileList().RecheckAll();
                WaitUntilFirstEntryLooked();
            }
        }
        EXPECT_EQ(MakeBatch(), HeldAndX(c.folderLines)) << c.name;
        EXPECT_EQ(MakeBatch(), HeldAndX(c.folderLines)) << c.name << ", second run";
        fs::remove(stall);
        WaitForStates();
        EXPECT_EQ(MakeBatch(), HeldAndX(c.folderLines)) << c.name << ", after the look";
    }
    EXPECT_TRUE(boxes.Boxes().empty());
    CloseDialog();
}

// A loaded entry is found under the base folder: what the list's look found
// under another base folder does not hold for it.
TEST_F(BatchFileTest, LoadedEntryIsWrittenAsFoundUnderTheBaseFolderOfNow) {
    fs::create_directories(work.Path() / "one/p/inside");
    TestSupport::TempFolder::WriteAt(work / "two/p", "p");
    SetBaseDirectory(work / "one");
    Add(u"\\p");
    WaitForStates();
    ASSERT_EQ(dialog->FileList().KindOf(0), Platform_ns::EntryKind::Folder);
    SetBaseDirectory(work / "two");
    EXPECT_EQ(MakeBatch(), "md \"Out\"\r\ncopy \"p\" \"Out\\p\"\r\n");
    SetBaseDirectory(work / "one");
    EXPECT_EQ(MakeBatch(), "md \"Out\"\r\nxcopy \"p\" \"Out\\p\\\" /E /I /H /K /Y\r\n");
}

// Entries of one display text are each written as what they are: a folder
// dropped under one base folder and a file dropped under another.
TEST_F(BatchFileTest, EntriesOfOneTextKeepTheirOwnKinds) {
    fs::create_directories(work.Path() / "d1/x/inside");
    TestSupport::TempFolder::WriteAt(work / "d2/x", "x");
    TestSupport::TempFolder::WriteAt(work / "d2/y", "y");
    SetBaseDirectory(work / "d1");
    ASSERT_TRUE(Drop({work / "d1/x"}));
    SetBaseDirectory(work / "d2");
    ASSERT_TRUE(Drop({work / "d2/x", work / "d2/y"}));
    const std::string bytes = "md \"Out\"\r\ncopy \"x\" \"Out\\x\"\r\ncopy \"y\" \"Out\\y\"\r\n"
                              "xcopy \"x\" \"Out\\x\\\" /E /I /H /K /Y\r\n";
    EXPECT_EQ(MakeBatch(), bytes);
    WaitForStates();
    EXPECT_EQ(MakeBatch(), bytes);
}

// The Windows command interpreter where one can run here: wine's 64-bit
// loader (Debian's wine package), or an empty text.
std::string WindowsLoader() {
    for (const char* loader : {"/usr/lib/wine/wine64", "/usr/bin/wine64"}) {
        if (access(loader, X_OK) == 0)
            return loader;
    }
    return {};
}

// Every folder and file below root, with a file's bytes.
std::map<std::string, std::string> FilesBelow(const fs::path& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        tree[fs::relative(entry.path(), root).string()] =
            entry.is_directory() ? "<folder>" : TestSupport::TempFolder::ReadFile(entry.path());
    return tree;
}

// The batch file run by a real command interpreter makes what "复制" makes:
// the folder entry's tree with its empty folder and hidden file.
TEST_F(BatchFileTest, CommandInterpreterReplaysAFolderEntryAsCopyDoes) {
    std::string loader = WindowsLoader();
    if (loader.empty())
        GTEST_SKIP() << "no Windows command interpreter (wine) is installed";
    std::string data = work / "replay";
    for (const char* file : {"a/proj/x.txt", "a/proj/.hidden", "a/proj/deep/y.txt", "z.txt"})
        TestSupport::TempFolder::WriteAt(data + "/" + file, file);
    fs::create_directories(data + "/a/proj/empty");
    SetBaseDirectory(data);
    for (const char* path : {"/a/proj", "/z.txt"})
        TestSupport::AddEntry(dialog->FileList(), String_cl(U16(path)),
                              String_cl(U16(data + path)));
    dialog->EnableControls();
    batch = data + "/replay.bat";
    MakeBatch();
    std::string command = "cd '" + data + "' && WINEPREFIX='" + (work / "wine") +
                          "' WINEDEBUG=-all timeout 300 '" + loader +
                          "' cmd /c replay.bat > ../wine.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0)
        << TestSupport::TempFolder::ReadFile(work / "wine.log");
    std::string out = work / "copied";
    fs::create_directories(out);
    Answer(out);
    Click(kCopyButton);
    EXPECT_EQ(FilesBelow(data + "/Out"), FilesBelow(out));
    EXPECT_EQ(FilesBelow(out).count("a/proj/empty"), 1u);
}

} // namespace
