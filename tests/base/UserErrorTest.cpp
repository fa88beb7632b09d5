/*
 * Checks how a UserError_cl turns a code, a message table and a remark into text, and how it
 * reports that text. The first test compares descriptions only; the second lets Report run against
 * a recorder in place of a real message box, with the log redirected into a temporary folder.
 */
#include "base/UserError.h"

#include "base/ErrorLog.h"
#include "platform/text/Text.h"
#include "support/MessageBoxRecorder.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

using Base_ns::ErrorItem_cl;
using Base_ns::ErrorLog;
using Base_ns::String_cl;
using Base_ns::UserError_cl;
using TestSupport::MessageBoxRecorder;
using TestSupport::TempFolder;

namespace {

std::string Utf8(std::u16string_view text) {
    return Platform_ns::Utf16ToUtf8(text);
}

// Holds only code 101, so any other code, such as 7 below, takes the fallback message.
const ErrorItem_cl kTable[] = {{101, String_cl(u"文件不存在。")}};

UserError_cl MakeError(int code, const std::u16string& remark) {
    return UserError_cl(40, String_cl(u"IO\\ContainerFile.cpp"), String_cl(u"ContainerFile_cl"),
                        code, kTable, static_cast<int>(std::size(kTable)), String_cl(remark));
}

struct DescriptionCase {
    const char* name;
    int code;
    std::u16string remark;
    std::u16string expected;
};

TEST(UserErrorTest, DescriptionIsTheMessageAndTheRemark) {
    const DescriptionCase cases[] = {
        {"no remark", 101, u"", u"文件不存在。"},
        {"remark on a second line", 101, u"C:\\data\\x.txt", u"文件不存在。\r\nC:\\data\\x.txt"},
        {"remark lines kept as given", 101, u"a\r\nb", u"文件不存在。\r\na\r\nb"},
        {"unknown code", 7, u"/tmp/y", u"Unexpected Error.\r\n/tmp/y"},
    };
    for (const DescriptionCase& c : cases)
        EXPECT_EQ(Utf8(MakeError(c.code, c.remark).GetDescription().Std()), Utf8(c.expected))
            << c.name;
}

TEST(UserErrorTest, ReportShowsTheDescriptionAndLogsNothing) {
    TempFolder folder;
    std::string log = folder / "Error.log";
    // The log path is global state; the old one is put back before the assertions, because a
    // failing ASSERT_EQ returns from the test at once.
    std::string previous = ErrorLog::SetPrimaryPath(log);
    MessageBoxRecorder boxes;
    // Only its address matters, as a recognisable owner to find again in the recorded box.
    int owner = 0;

    MakeError(101, u"C:\\data\\x.txt").Report(&owner);

    ErrorLog::SetPrimaryPath(previous);
    // Must stop the test on failure, since the lines below index the first box.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].owner, &owner);
    EXPECT_EQ(Utf8(boxes.Boxes()[0].title), "用户错误");
    EXPECT_EQ(Utf8(boxes.Boxes()[0].text), "文件不存在。\r\nC:\\data\\x.txt");
    // The log file does not exist beforehand, so its absence shows that Report wrote nothing
    // there.
    EXPECT_FALSE(std::filesystem::exists(log));
}

} // namespace
