/*
 * Pins down the bytes of an error log record and the choice of the file that receives it. Some
 * tests hand AppendTo a path and look at layout, appending and failure. The fixture's tests call
 * Append, which tries the primary file, then the one under XDG_STATE_HOME, and returns the path it
 * wrote. The primary path, the environment and the file size limit belong to the whole process, so
 * the tests undo their changes.
 */
#include "base/ErrorLog.h"

#include "support/FileSizeLimit.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

using Base_ns::ErrorLog;
using Base_ns::String_cl;
using TestSupport::FileSizeLimit;
using TestSupport::ScopedVariable;
using TestSupport::TempFolder;

namespace {

// CR LF CR LF in UTF-16LE. The length is given because the text holds zero bytes; without it the
// string would end after the first \r.
const std::string kRecordEnd("\r\0\n\0\r\0\n\0", 8);

struct BytesCase {
    const char* name;
    std::u16string description;
    std::string expectedBody; // between FF FE and CR LF CR LF
};

TEST(ErrorLogTest, RecordIsByteOrderMarkUtf16LeTextAndTwoLineEnds) {
    // Bodies with zero bytes carry an explicit length. The pair traces as 0x1F600 - 0x10000 =
    // 0xF600, whose upper ten bits 0x3D give D83D and lower ten bits 0x200 give DE00, so the file
    // holds 3D D8 00 DE.
    const BytesCase cases[] = {
        {"ASCII", u"Ab", std::string("A\0b\0", 4)},
        {"Chinese, low byte first", u"时间", "\xF6\x65\xF4\x95"},
        {"line end inside", u"a\r\nb", std::string("a\0\r\0\n\0b\0", 8)},
        {"surrogate pair", u"\U0001F600", std::string("\x3D\xD8\x00\xDE", 4)},
        {"empty description", u"", ""},
    };
    for (const BytesCase& c : cases) {
        TempFolder folder;
        std::string path = folder / "Error.log";
        ASSERT_TRUE(ErrorLog::AppendTo(path, String_cl(c.description))) << c.name;
        std::string expected = "\xFF\xFE";
        expected.append(c.expectedBody.data(), c.expectedBody.size());
        expected += kRecordEnd;
        EXPECT_EQ(TempFolder::ReadFile(path), expected) << c.name;
    }
}

TEST(ErrorLogTest, RecordsAreAppendedNeverRewritten) {
    TempFolder folder;
    std::string path = folder / "Error.log";
    folder.WriteFile("Error.log", "old");
    ASSERT_TRUE(ErrorLog::AppendTo(path, String_cl(u"a")));
    ASSERT_TRUE(ErrorLog::AppendTo(path, String_cl(u"b")));
    // The literal is split after \xFE because a hex escape takes in the hex digits that follow,
    // and the letter a is one.
    std::string one = std::string("\xFF\xFE"
                                  "a\0",
                                  4) +
                      kRecordEnd;
    std::string two = std::string("\xFF\xFE"
                                  "b\0",
                                  4) +
                      kRecordEnd;
    EXPECT_EQ(TempFolder::ReadFile(path), "old" + one + two);
}

struct UnopenableCase {
    const char* name;
    std::string relative;
};

TEST(ErrorLogTest, AppendToFailsWhenTheFileCannotBeOpened) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "a-folder");
    folder.WriteFile("a-file", "x");
    // A folder cannot be opened for writing, a regular file cannot have children, and AppendTo
    // does not create a missing parent.
    const UnopenableCase cases[] = {
        {"name of an existing folder", "a-folder"},
        {"parent is a regular file", "a-file/Error.log"},
        {"parent folder missing", "missing/Error.log"},
    };
    for (const UnopenableCase& c : cases)
        EXPECT_FALSE(ErrorLog::AppendTo(folder / c.relative, String_cl(u"x"))) << c.name;
    EXPECT_EQ(TempFolder::ReadFile(folder / "a-file"), "x");
}

// Files this process may not grow past kSizeLimit bytes, as on a full disk;
// the record of "e" (12 bytes) fits into a new file.
constexpr rlim_t kSizeLimit = 64;

struct FailedWriteCase {
    const char* name;
    size_t bytesBefore; // what the file held before the record
};

// With 64 bytes present not one more fits. With 60, four of the record's twelve bytes fit, so a
// write can succeed in part before the failure shows.
const FailedWriteCase kFailedWrites[] = {
    {"file already at the limit", kSizeLimit},
    {"record crosses the limit", kSizeLimit - 4},
};

TEST(ErrorLogTest, AppendToFailsWhenTheRecordCannotBeWrittenWhole) {
    for (const FailedWriteCase& c : kFailedWrites) {
        TempFolder folder;
        std::string path = folder / "Error.log";
        folder.WriteFile("Error.log", std::string(c.bytesBefore, 'x'));
        bool appended = true;
        {
            FileSizeLimit limit(kSizeLimit);
            ASSERT_TRUE(limit.Active());
            appended = ErrorLog::AppendTo(path, String_cl(u"e"));
        }
        EXPECT_FALSE(appended) << c.name;
        // Just the old bytes are compared, since a partly written record may leave some of its own
        // behind them.
        EXPECT_EQ(TempFolder::ReadFile(path).substr(0, c.bytesBefore),
                  std::string(c.bytesBefore, 'x'))
            << c.name;
    }
}

TEST(ErrorLogTest, PrimaryIsBesideTheExecutableFallbackInTheStateFolder) {
    // On Linux this link names the running program. Cutting after the last slash keeps the slash,
    // so /opt/t/run gives /opt/t/.
    std::string executable = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string folder = executable.substr(0, executable.rfind('/') + 1);
    EXPECT_EQ(ErrorLog::PrimaryPath(), folder + "Error.log");

    ScopedVariable state("XDG_STATE_HOME", "/some/state");
    EXPECT_EQ(ErrorLog::FallbackPath(), "/some/state/Plovane/Error.log");
}

TEST(ErrorLogTest, SetPrimaryPathReturnsThePreviousSetting) {
    std::string defaultPath = ErrorLog::PrimaryPath();
    EXPECT_EQ(ErrorLog::SetPrimaryPath("/x/Error.log"), "");
    EXPECT_EQ(ErrorLog::PrimaryPath(), "/x/Error.log");
    EXPECT_EQ(ErrorLog::SetPrimaryPath(""), "/x/Error.log");
    EXPECT_EQ(ErrorLog::PrimaryPath(), defaultPath);
}

// Append with the primary file and the state folder chosen per test.
class ErrorLogAppendTest : public testing::Test {
protected:
    void TearDown() override { ErrorLog::SetPrimaryPath(previousPrimary_); }

    // Call this at most once in a test: a second call would store the test's own path as the
    // previous one, and TearDown would leave that path set for later tests.
    void PrimaryAt(const std::string& path) { previousPrimary_ = ErrorLog::SetPrimaryPath(path); }

    std::string FallbackFile() const { return folder_ / "state/Plovane/Error.log"; }

    TempFolder folder_;
    // Must stay below folder_, which its initializer reads. Members are destroyed in reverse
    // order, so the variable goes before the folder it points into.
    ScopedVariable state_{"XDG_STATE_HOME", folder_ / "state"};
    const std::string record_ = std::string("\xFF\xFE"
                                            "e\0",
                                            4) +
                                kRecordEnd;

private:
    std::string previousPrimary_;
};

TEST_F(ErrorLogAppendTest, WritesThePrimaryWhenItCanBeOpened) {
    PrimaryAt(folder_ / "Error.log");
    EXPECT_EQ(ErrorLog::Append(String_cl(u"e")), folder_ / "Error.log");
    EXPECT_EQ(TempFolder::ReadFile(folder_ / "Error.log"), record_);
    EXPECT_FALSE(std::filesystem::exists(FallbackFile()));
}

TEST_F(ErrorLogAppendTest, FallsBackToTheStateFolderWhenThePrimaryCannotBeOpened) {
    // A folder under the log's name makes the open fail even for root, whom permission bits would
    // not stop.
    std::filesystem::create_directory(folder_ / "Error.log");
    PrimaryAt(folder_ / "Error.log");

    EXPECT_EQ(ErrorLog::Append(String_cl(u"e")), FallbackFile());
    EXPECT_EQ(ErrorLog::Append(String_cl(u"e")), FallbackFile());

    EXPECT_EQ(TempFolder::ReadFile(FallbackFile()), record_ + record_);
    // The folders made for the log are the user's alone.
    auto permissions = std::filesystem::status(folder_ / "state/Plovane").permissions();
    // The mask keeps the nine permission bits, so a set-id or sticky bit does not matter; the rest
    // must be 0700.
    EXPECT_EQ(permissions & std::filesystem::perms::all, std::filesystem::perms::owner_all);
}

TEST_F(ErrorLogAppendTest, FallsBackToTheStateFolderWhenAWriteToThePrimaryFails) {
    PrimaryAt(folder_ / "Error.log");
    for (const FailedWriteCase& c : kFailedWrites) {
        // Clears the fallback log of the previous round; otherwise the second round would find two
        // records there.
        std::filesystem::remove_all(folder_ / "state");
        folder_.WriteFile("Error.log", std::string(c.bytesBefore, 'x'));
        std::string written;
        {
            FileSizeLimit limit(kSizeLimit);
            ASSERT_TRUE(limit.Active());
            written = ErrorLog::Append(String_cl(u"e"));
        }
        EXPECT_EQ(written, FallbackFile()) << c.name;
        EXPECT_EQ(TempFolder::ReadFile(FallbackFile()), record_) << c.name;
    }
}

TEST_F(ErrorLogAppendTest, ReportsNothingWrittenWhenNeitherFileCanBeOpened) {
    std::filesystem::create_directory(folder_ / "Error.log");
    PrimaryAt(folder_ / "Error.log");
    folder_.WriteFile("plain-file", "x");
    // Replaces the fixture's value until the test ends. No folder can be made beneath a regular
    // file, so the fallback fails too.
    ScopedVariable blocked("XDG_STATE_HOME", folder_ / "plain-file/state");

    EXPECT_EQ(ErrorLog::Append(String_cl(u"e")), "");
    EXPECT_TRUE(std::filesystem::is_empty(folder_ / "Error.log"));
}

} // namespace
