/*
 * Checks the description text of a system error and what Report does with it. Report hands the
 * description to the error log and shows a message box whose text depends on where the record
 * went: the log beside the program, the fallback log or nowhere. The fixture points the primary
 * log into a temporary folder and gathers the boxes in a recorder, so a test can compare file
 * bytes and box text with the same error object. Log path and environment must be set before
 * Report is called.
 */
#include "base/SysError.h"

#include "base/ErrorLog.h"
#include "platform/text/Text.h"
#include "support/FileSizeLimit.h"
#include "support/MessageBoxRecorder.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

using Base_ns::ErrorItem_cl;
using Base_ns::ErrorLog;
using Base_ns::String_cl;
using Base_ns::SysError_cl;
using TestSupport::FileSizeLimit;
using TestSupport::MessageBoxRecorder;
using TestSupport::ScopedVariable;
using TestSupport::TempFolder;

namespace {

std::string Utf8(std::u16string_view text) {
    return Platform_ns::Utf16ToUtf8(text);
}

std::string Utf16Le(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text) {
        // Low byte first whatever the host's own order: U+65F6 becomes F6 65.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Spells out the expected bytes instead of asking ErrorLog for them, so a change of the format
// there shows up here.
std::string Record(std::u16string_view description) {
    return "\xFF\xFE" + Utf16Le(description) + std::string("\r\0\n\0\r\0\n\0", 8);
}

const ErrorItem_cl kFileListTable[] = {{1, String_cl(u"为列表控件新增项失败。")}};

SysError_cl MakeError(int line, const std::u16string& className, const std::u16string& remark) {
    // The description shows just the last part of this path. Code 1 is the table's single row, so
    // the message is the same in each test.
    return SysError_cl(line, String_cl(u"Common\\Tools\\v1.2.0\\CTL\\FileListBox.cpp"),
                       String_cl(className), 1, kFileListTable,
                       static_cast<int>(std::size(kFileListTable)), String_cl(remark));
}

struct DescriptionCase {
    const char* name;
    std::u16string className;
    std::u16string remark;
    std::u16string expectedAfterMessage; // the lines between "信息" and "行号"
    // Includes its line end, or is empty when the line is left out.
    std::u16string expectedClassLine;
};

TEST(SysErrorTest, DescriptionLinesInOrder) {
    // Without a remark or class name the whole line goes. Further remark lines get nine spaces,
    // the width of label and gap where a Chinese character takes two columns: 4 + 1 + 4. A remark
    // ending in CR LF therefore leaves a line of nine spaces, while a bare LF gets none.
    const DescriptionCase cases[] = {
        {"no remark, class name", u"FileListBox_cl", u"", u"", u"类名:    FileListBox_cl\r\n"},
        {"remark, no class name", u"", u"C:\\data\\x.txt", u"备注:    C:\\data\\x.txt\r\n", u""},
        {"remark of two lines", u"X_cl", u"first\r\nsecond",
         u"备注:    first\r\n         second\r\n", u"类名:    X_cl\r\n"},
        {"remark of three lines", u"X_cl", u"a\r\nb\r\nc",
         u"备注:    a\r\n         b\r\n         c\r\n", u"类名:    X_cl\r\n"},
        {"remark ending in a line end", u"X_cl", u"a\r\n", u"备注:    a\r\n         \r\n",
         u"类名:    X_cl\r\n"},
        {"bare LF is left alone", u"X_cl", u"a\nb", u"备注:    a\nb\r\n", u"类名:    X_cl\r\n"},
    };
    for (const DescriptionCase& c : cases) {
        SysError_cl error = MakeError(60, c.className, c.remark);
        // The time is read back from the error, which keeps the moment it was built. The file line
        // closes the text without a line end.
        std::u16string expected = u"时间:    " + error.GetTime().Std() +
                                  u"\r\n"
                                  u"信息:    为列表控件新增项失败。\r\n" +
                                  c.expectedAfterMessage + u"行号:    60\r\n" +
                                  c.expectedClassLine + u"文件:    FileListBox.cpp";
        EXPECT_EQ(Utf8(error.GetDescription().Std()), Utf8(expected)) << c.name;
    }
}

TEST(SysErrorTest, LineIsWrittenInDecimal) {
    const struct {
        int line;
        std::u16string expected;
    } cases[] = {{0, u"行号:    0\r\n"}, {1201, u"行号:    1201\r\n"}, {-1, u"行号:    -1\r\n"}};
    for (const auto& c : cases) {
        std::u16string description = MakeError(c.line, u"", u"").GetDescription().Std();
        // The label in front and the line end behind pin the whole number, so 0 cannot match part
        // of 1201.
        EXPECT_NE(description.find(c.expected), std::u16string::npos) << c.line;
    }
}

// Report with the log pointed into a temporary folder.
class SysErrorReportTest : public testing::Test {
protected:
    // The old setting is saved before a test reports anything, so these records do not go to the
    // log beside the test program.
    void SetUp() override { previousPrimary_ = ErrorLog::SetPrimaryPath(LogPath()); }
    void TearDown() override { ErrorLog::SetPrimaryPath(previousPrimary_); }

    std::string LogPath() const { return folder_ / "Error.log"; }

    TempFolder folder_;
    MessageBoxRecorder boxes_;

private:
    std::string previousPrimary_;
};

TEST_F(SysErrorReportTest, AppendsTheRecordThenShowsTheFixedBox) {
    SysError_cl error = MakeError(60, u"FileListBox_cl", u"");
    // Just the address matters: the box must be given this same pointer as its owner.
    int owner = 0;
    error.Report(&owner);

    std::u16string description = u"时间:    " + error.GetTime().Std() +
                                 u"\r\n"
                                 u"信息:    为列表控件新增项失败。\r\n"
                                 u"行号:    60\r\n"
                                 u"类名:    FileListBox_cl\r\n"
                                 u"文件:    FileListBox.cpp";
    std::string bytes = TempFolder::ReadFile(LogPath());
    EXPECT_EQ(bytes, Record(description));
    // The first label as it lies in the file: U+65F6 U+95F4, low byte first.
    EXPECT_EQ(bytes.substr(0, 6), std::string("\xFF\xFE\xF6\x65\xF4\x95", 6));

    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].owner, &owner);
    EXPECT_EQ(Utf8(boxes_.Boxes()[0].text), "出现严重错误，详细信息请看日志。");
    EXPECT_EQ(Utf8(boxes_.Boxes()[0].title), "系统错误");
}

TEST_F(SysErrorReportTest, TwoReportsAppendTwoRecords) {
    SysError_cl first = MakeError(60, u"FileListBox_cl", u"");
    SysError_cl second = MakeError(61, u"", u"line one\r\nline two");
    first.Report(nullptr);
    // Read between the two reports, because its size tells where the second record must begin.
    std::string afterFirst = TempFolder::ReadFile(LogPath());
    second.Report(nullptr);

    std::string bytes = TempFolder::ReadFile(LogPath());
    EXPECT_EQ(afterFirst, Record(first.GetDescription().Std()));
    EXPECT_EQ(bytes, Record(first.GetDescription().Std()) + Record(second.GetDescription().Std()));
    // Starting at 2 skips the first record's own mark.
    EXPECT_EQ(bytes.find("\xFF\xFE", 2), afterFirst.size()) << "second record starts with FF FE";
    EXPECT_NE(bytes.find(Utf16Le(u"备注:    line one\r\n         line two\r\n")),
              std::string::npos);
    EXPECT_EQ(boxes_.Boxes().size(), 2u);
}

TEST_F(SysErrorReportTest, AppendsToAnExistingLog) {
    // Content that is not a record stays in front, and the new record follows its last byte
    // without a separator.
    folder_.WriteFile("Error.log", "earlier");
    SysError_cl error = MakeError(60, u"X_cl", u"");
    error.Report(nullptr);
    EXPECT_EQ(TempFolder::ReadFile(LogPath()), "earlier" + Record(error.GetDescription().Std()));
}

TEST_F(SysErrorReportTest, BoxIsShownEvenWhenNoLogCanBeWritten) {
    // The primary is a folder, and the state folder lies under a regular file.
    std::filesystem::create_directory(LogPath());
    folder_.WriteFile("plain-file", "x");
    ScopedVariable state("XDG_STATE_HOME", folder_ / "plain-file/state");

    MakeError(60, u"X_cl", u"").Report(nullptr);

    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(Utf8(boxes_.Boxes()[0].title), "系统错误");
    // It sends nobody to a log that is not there; what was lost is in the box.
    std::string text = Utf8(boxes_.Boxes()[0].text);
    EXPECT_EQ(text.find("请看日志"), std::string::npos) << text;
    EXPECT_NE(text.find("信息:    为列表控件新增项失败。"), std::string::npos) << text;
    // The failed attempt must leave nothing in the folder that took the log's name.
    EXPECT_TRUE(std::filesystem::is_empty(LogPath()));
}

// Where the record goes decides what the box says: the fixed text for the log
// beside the program, the fixed text and the path for the fallback log, and
// the record itself when no log could be written.
enum class LogState { Writable, PrimaryIsAFolder, PrimaryFull, NoLogAtAll };

// Files may not grow past this while the error is reported, as on a full disk;
// one record fits into a new file.
constexpr rlim_t kSizeLimit = 4096;

// What the box is expected to say; the test below turns each value into the exact text.
enum class BoxSays { SeeTheLog, SeeTheFallback, NoLogAndTheRecord };

struct BoxCase {
    const char* name;
    LogState state;
    BoxSays says;
};

TEST_F(SysErrorReportTest, BoxNamesTheLogWhenItIsNotTheOneBesideTheProgram) {
    const BoxCase cases[] = {
        {"log beside the program written", LogState::Writable, BoxSays::SeeTheLog},
        {"log beside the program cannot be opened", LogState::PrimaryIsAFolder,
         BoxSays::SeeTheFallback},
        {"write to the log beside the program fails", LogState::PrimaryFull,
         BoxSays::SeeTheFallback},
        {"no log could be written", LogState::NoLogAtAll, BoxSays::NoLogAndTheRecord},
    };
    for (const BoxCase& c : cases) {
        // A new folder for each case, so a fallback log holds a single record. Declared before
        // stateHome, it outlives the variable that points into it.
        TempFolder state;
        // Removes what the previous case left under this name, be it a file or a folder, so that
        // it cannot decide this case.
        std::filesystem::remove_all(LogPath());
        ScopedVariable stateHome("XDG_STATE_HOME", state / "state");
        if (c.state == LogState::PrimaryIsAFolder || c.state == LogState::NoLogAtAll)
            std::filesystem::create_directory(LogPath());
        // With the name taken by a regular file, no folder can be made beneath it, and the
        // fallback fails along with the primary.
        if (c.state == LogState::NoLogAtAll)
            state.WriteFile("state", "a file where the state folder should be");
        // At exactly 4096 bytes the file can still be opened, but not one more byte can be
        // written.
        if (c.state == LogState::PrimaryFull)
            folder_.WriteFile("Error.log", std::string(kSizeLimit, 'x'));
        // Boxes of earlier cases stay in the recorder, so the test expects one more than before.
        size_t boxesBefore = boxes_.Boxes().size();
        SysError_cl error = MakeError(60, u"X_cl", u"");
        {
            // In force for each case, though just PrimaryFull is set up to run into it; the block
            // ends before the files are read back.
            FileSizeLimit limit(kSizeLimit);
            ASSERT_TRUE(limit.Active());
            error.Report(nullptr);
        }

        std::string fallback = state / "state/Plovane/Error.log";
        std::string expected = "出现严重错误，详细信息请看日志。";
        // With no log the description itself follows the message, and with the fallback its path
        // does, so the user can still find the details.
        if (c.says == BoxSays::NoLogAndTheRecord)
            expected =
                "出现严重错误，且未能写入日志。详细信息：\r\n" + Utf8(error.GetDescription().Std());
        if (c.says == BoxSays::SeeTheFallback) {
            expected += "\r\n" + fallback;
            EXPECT_EQ(TempFolder::ReadFile(fallback), Record(error.GetDescription().Std()))
                << c.name;
        }
        ASSERT_EQ(boxes_.Boxes().size(), boxesBefore + 1) << c.name;
        EXPECT_EQ(Utf8(boxes_.Boxes().back().text), expected) << c.name;
        EXPECT_EQ(Utf8(boxes_.Boxes().back().title), "系统错误") << c.name;
    }
}

} // namespace
