// "生成批处理文件": the batch file byte for byte, and the settings it keeps.
#include "DialogFixture.h"

#include "CTL/FileListBox.h"
#include "res/Resource.h"
#include "storage/FileStorage.h"
#include "support/FileSizeLimit.h"

#include <QComboBox>

#include <filesystem>

using namespace AppTest;
using namespace Resource_ns;
using Base_ns::String_cl;
namespace fs = std::filesystem;

namespace {

// Each test begins with the dialog open and an existing scripts folder that holds no copy.bat yet,
// so the presence of the file afterwards shows whether the command wrote it.
class BatchFileTest : public DialogFixture {
protected:
    // The base SetUp comes first because it redirects the settings folder and the pickers, which
    // have to be in place before the dialog is built.
    void SetUp() override {
        DialogFixture::SetUp();
        OpenDialog();
        batch = work / "scripts/copy.bat";
        fs::create_directories(work / "scripts");
    }

    // The item goes straight into the list, past the dialog's own commands, so the controls are
    // refreshed by hand. A push button that is still disabled would ignore the later click.
    void Add(const std::u16string& display) {
        dialog->FileList().AddItem(String_cl(display), String_cl(display));
        dialog->EnableControls();
    }

    // Saves the list as the batch file and returns its bytes.
    std::string MakeBatch() {
        // The answer is queued before the click because the picker is asked while the click runs,
        // and an empty queue counts as a cancel.
        Answer(batch);
        Click(kMakeBatchButton);
        return TestSupport::TempFolder::ReadFile(batch);
    }

    // A setting that was never stored comes back empty, which is what the cancel and failure tests
    // check for.
    String_cl Stored(const char16_t* key) {
        return Storage_ns::GetCustomFromFile()->GetCustom(String_cl(key, 32));
    }

    std::string batch;
};

// The lines follow a fixed order: the target folder, then each parent before its child, then the
// copies. The shared folder "Out\a" is made once although both files need it.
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
    // The first line, md "Out" with its line end, takes 10 bytes, so the second starts at offset
    // 10. It is 12 bytes long, two more for "\a".
    EXPECT_EQ(bytes.substr(10, 12), std::string(reinterpret_cast<const char*>(line2), 12));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, "save");
    EXPECT_EQ(asked[0].request.defaultExtension, u"bat");
    EXPECT_EQ(asked[0].request.filter, u"批处理文件 (*.bat)|*.bat|");
    // Only the folder of the chosen file is kept, without the name copy.bat.
    EXPECT_EQ(Stored(u"批处理文件目录"), String_cl(U16(work / "scripts")));
    const auto* recent = Storage_ns::GetRecentRecordFromFile()->GetRecords(String_cl(u"过滤目录"));
    ASSERT_NE(recent, nullptr);
    // A successful run also makes the base directory the newest record, and the box shows it as
    // its first item.
    EXPECT_EQ(recent->Begin().Value(), String_cl(u"C:\\data"));
    auto* box = qobject_cast<QComboBox*>(dialog->GetControl(kBaseDirectoryBox));
    EXPECT_EQ(box->itemText(0), QStringLiteral("C:\\data"));
}

// The name is printed when a case fails; the bytes are the whole expected file, not a part of it.
struct BatchCase {
    const char* name;
    std::vector<std::u16string> displays;
    std::string bytes;
};

// Leading separators are dropped and equal lines are merged by exact text, so "a" and "A" stay
// apart. A percent sign is doubled because a batch file would otherwise take it as the start of a
// variable. An entry with a double quote, a line break or a tab gives neither a folder line nor a
// copy line, since its text could end the quoted name or begin a line of its own.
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
        // One dialog serves all the cases, so the entries of the case before have to go first; the
        // batch file itself is overwritten.
        Click(kClearButton);
        for (const auto& display : c.displays)
            Add(display);
        EXPECT_EQ(MakeBatch(), c.bytes) << c.name;
    }
}

// With no answer queued the picker returns an empty path, which means cancelled: no file, no
// setting and no message.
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
    // The parent folders do not exist, so creating the file fails. Settings are kept only after a
    // successful write, and the button stays enabled for another try.
    std::string missing = work / "no/such/folder/x.bat";
    Answer(missing);
    Click(kMakeBatchButton);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].title, u"用户错误");
    EXPECT_EQ(boxes.Boxes()[0].text, u"创建文件失败。\r\n" + U16(missing));
    EXPECT_TRUE(Stored(u"批处理文件目录").IsEmpty());
    EXPECT_EQ(Storage_ns::GetRecentRecordFromFile()->GetRecords(String_cl(u"过滤目录")), nullptr);
    EXPECT_TRUE(Enabled(kMakeBatchButton));
}

// A batch file shorter than its buffer reaches the disk only when closed: when
// that fails, the user is told and no short file or setting remains.
TEST_F(BatchFileTest, FileThatCannotBeWrittenWholeIsReportedAndRemoved) {
    Add(u"\\a\\x.txt");
    Answer(batch);
    {
        // The block ends the limit's lifetime right after the click, before the message and the
        // files are checked.
        TestSupport::FileSizeLimit limit(10);
        if (!limit.Active())
            GTEST_SKIP() << "the file-size limit cannot be set here";
        Click(kMakeBatchButton);
    }
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].title, u"用户错误");
    EXPECT_EQ(boxes.Boxes()[0].text, u"没有足够的空间写。\r\n" + U16(batch));
    EXPECT_FALSE(fs::exists(batch));
    EXPECT_TRUE(Stored(u"批处理文件目录").IsEmpty());
}

TEST_F(BatchFileTest, ExistingFileIsReplacedWhole) {
    // The old file has 5000 bytes and the new one only 36, so any part of the old content left
    // behind would show in the comparison.
    FILE* file = std::fopen(batch.c_str(), "wb");
    std::fputs(std::string(5000, 'z').c_str(), file);
    std::fclose(file);
    Add(u"\\x.txt");
    EXPECT_EQ(MakeBatch(), "md \"Out\"\r\ncopy \"x.txt\" \"Out\\x.txt\"\r\n");
}

} // namespace
