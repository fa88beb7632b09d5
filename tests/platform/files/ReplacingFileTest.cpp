// A file that replaces another whole: until Commit, and after any failure, the
// old file is as it was; nothing is left beside it.
#include "platform/files/ReplacingFile.h"

#include "platform/files/FileSystem.h"
#include "platform/files/TemporaryJournal.h"
#include "platform/files/WholeFileWriter.h"
#include "platform/files/WriteRules.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"
#include "support/TemporaryName.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Platform_ns::ReplacingFile;
using TestSupport::TempFolder;

// Counts what lies directly in the folder, hidden names included but not "." and "..", so a
// forgotten temporary shows up as one too many. The default-made iterator is the end of the range.
size_t EntriesIn(const fs::path& folder) {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Writes bytes through the file's stream; true when the stream took them all.
bool WriteAll(ReplacingFile& file, const std::string& bytes) {
    // The stream is opened and closed here, while the file stays open for the caller, who still
    // has to call Commit or Abandon.
    std::FILE* stream = file.OpenStream();
    if (stream == nullptr)
        return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    // Buffered bytes may reach the disk only at fclose, so its result counts as much as that of
    // fwrite. It stands in a statement of its own so that the stream is closed even after a short
    // write.
    bool closed = std::fclose(stream) == 0;
    return written && closed;
}

TEST(ReplacingFileTest, OldContentStaysUntilCommit) {
    TempFolder folder;
    folder.WriteFile("a.bat", "old");
    ReplacingFile file;
    ASSERT_TRUE(file.Open(folder / "a.bat"));
    ASSERT_TRUE(WriteAll(file, "new content"));
    EXPECT_EQ(TempFolder::ReadFile(folder / "a.bat"), "old");
    EXPECT_EQ(EntriesIn(folder.Path()), 1u) << "the new file has no name yet";
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(TempFolder::ReadFile(folder / "a.bat"), "new content");
    EXPECT_EQ(EntriesIn(folder.Path()), 1u);
}

TEST(ReplacingFileTest, AbandonedOrDestroyedFileLeavesTheOldOne) {
    TempFolder folder;
    folder.WriteFile("a.bat", "old");
    {
        // The block ends without a Commit, so the destructor has to drop the new content. The
        // second half of the test does the same through Abandon.
        ReplacingFile file;
        ASSERT_TRUE(file.Open(folder / "a.bat"));
        ASSERT_TRUE(WriteAll(file, "never"));
    }
    ReplacingFile abandoned;
    ASSERT_TRUE(abandoned.Open(folder / "a.bat"));
    ASSERT_TRUE(WriteAll(abandoned, "never"));
    abandoned.Abandon();
    // Once abandoned, a file cannot be committed any more, even though its content was written in
    // full.
    EXPECT_FALSE(abandoned.Commit());
    EXPECT_EQ(TempFolder::ReadFile(folder / "a.bat"), "old");
    EXPECT_EQ(EntriesIn(folder.Path()), 1u);
}

// Where no unnamed file can be made, the new file waits under a temporary of
// the one form every writer of the program uses, and nothing stays after.
TEST(ReplacingFileTest, TemporaryHasTheProgramsOneForm) {
    // The switch holds for the whole process, so it is turned on again below. That happens after
    // Commit, so that the commit too runs without the fast paths.
    Platform_ns::FileSystem::EnableFastPaths(false);
    TempFolder folder;
    folder.WriteFile("a.bat", "old");
    ReplacingFile file;
    ASSERT_TRUE(file.Open(folder / "a.bat"));
    ASSERT_TRUE(WriteAll(file, "new"));
    std::vector<std::string> names = TempFolder::NamesIn(folder.Path());
    ASSERT_EQ(names.size(), 2u);
    // Relies on NamesIn giving the temporary before a.bat.
    EXPECT_TRUE(TestSupport::IsTemporaryName(names.front())) << names.front();
    EXPECT_EQ(TempFolder::ReadFile(folder / "a.bat"), "old");
    EXPECT_TRUE(file.Commit());
    Platform_ns::FileSystem::EnableFastPaths(true);
    EXPECT_EQ(TempFolder::ReadFile(folder / "a.bat"), "new");
    EXPECT_EQ(TempFolder::NamesIn(folder.Path()), std::vector<std::string>{"a.bat"});
}

// On a disk without unnamed files, a replacing file killed before its commit
// leaves a temporary that the next run removes: it was journaled first.
TEST(ReplacingFileTest, TemporaryLeftByAKillIsRemovedByTheNextRun) {
    TempFolder folder;
    folder.WriteFile("a.zip", "old");
    // The journals lie in the folder under test, so they count as one of its entries below.
    const std::string journals = folder / "journals";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Set after the fork, this changes the child alone, and the parent has nothing to restore.
        Platform_ns::FileSystem::EnableFastPaths(false);
        Platform_ns::TemporaryJournal journal(journals);
        Platform_ns::WriteRules rules;
        // The rules hold a plain pointer to the journal. It is declared before the file and so
        // would outlive it in an ordinary return.
        rules.journal = &journal;
        ReplacingFile file;
        bool written = file.Open(folder / "a.zip", rules) && WriteAll(file, "half");
        // The exit status is how the child tells the parent whether it got as far as a
        // half-written file. A failed check of GoogleTest in the child would not reach the parent.
        _exit(written ? 0 : 1); // a kill: no destructor runs
    }
    int status = 0;
    // The child has to be over before the cleanup, so that its temporary belongs to a run that has
    // ended.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(TempFolder::NamesIn(folder.Path()).size(), 3u) << "a.zip, the temporary, journals";
    // The count is that of the one temporary. The journals folder itself stays, as the next check
    // shows.
    EXPECT_EQ(Platform_ns::TemporaryJournal::CleanUp(journals), 1);
    EXPECT_EQ(TempFolder::NamesIn(folder.Path()), (std::vector<std::string>{"a.zip", "journals"}));
    EXPECT_EQ(TempFolder::ReadFile(folder / "a.zip"), "old");
}

// One target that Open must refuse, with the errno it must leave.
struct OpenFailureCase {
    const char* name;
    const char* target; // below the folder, which holds "plain" and "dir/"
    int error;
};

TEST(ReplacingFileTest, OpenRefusesWhatCannotBeReplaced) {
    const OpenFailureCase cases[] = {
        {"missing folder", "nowhere/a.bat", ENOENT},
        {"below a file", "plain/a.bat", ENOTDIR},
        {"a folder", "dir", EISDIR},
    };
    for (const OpenFailureCase& c : cases) {
        // A new folder for each row, so that the count of 2 below means exactly "plain" and "dir",
        // with no temporary from this or an earlier row.
        TempFolder folder;
        folder.WriteFile("plain", "x");
        fs::create_directory(folder.Path() / "dir");
        ReplacingFile file;
        // Cleared so that the value checked below cannot be left over from an earlier call.
        errno = 0;
        EXPECT_FALSE(file.Open(folder / c.target)) << c.name;
        EXPECT_EQ(errno, c.error) << c.name;
        EXPECT_FALSE(file.IsOpen()) << c.name;
        EXPECT_EQ(EntriesIn(folder.Path()), 2u) << c.name;
    }
}

TEST(ReplacingFileTest, NewFileGetsTheUsualModeAndAnOldOneKeepsItsOwn) {
    TempFolder folder;
    folder.WriteFile("kept.sh", "old");
    // Mode 0600 is narrower than the umask below would give, which shows whether the old bits or
    // the usual ones are used.
    fs::permissions(folder.Path() / "kept.sh", fs::perms::owner_read | fs::perms::owner_write);
    // A fixed umask makes the expected modes certain: 0666 without 022 is 0644, and 0777 without
    // 022 is 0755. It belongs to the whole process, so the old one is put back at the end.
    mode_t mask = umask(022);
    struct Case {
        const char* name;
        const char* target;
        bool executable;
        fs::perms expected;
    } cases[] = {
        {"new", "new.txt", false, fs::perms(0644)},
        {"new executable", "new.sh", true, fs::perms(0755)},
        {"old keeps its bits", "kept.sh", true, fs::perms(0700)},
    };
    for (const Case& c : cases) {
        ReplacingFile file;
        ASSERT_TRUE(file.Open(folder / c.target)) << c.name;
        // For kept.sh this turns 0600 into 0700: the owner gains the right to execute, while group
        // and others, who had no rights, still get none.
        file.SetExecutable(c.executable);
        ASSERT_TRUE(WriteAll(file, "x")) << c.name;
        ASSERT_TRUE(file.Commit()) << c.name;
        EXPECT_EQ(fs::status(folder / c.target).permissions() & fs::perms::all, c.expected)
            << c.name;
    }
    umask(mask);
}

TEST(ReplacingFileTest, LinkStaysAndTheFileItLeadsToIsReplaced) {
    TempFolder folder;
    folder.WriteFile("real/a.bat", "old");
    fs::create_symlink(folder.Path() / "real/a.bat", folder.Path() / "link.bat");
    ReplacingFile file;
    ASSERT_TRUE(file.Open(folder / "link.bat"));
    ASSERT_TRUE(WriteAll(file, "new"));
    ASSERT_TRUE(file.Commit());
    // Both checks are needed: a rename onto link.bat itself would give the right content under
    // that name, but would turn the link into a file and leave real/a.bat old.
    EXPECT_TRUE(fs::is_symlink(folder.Path() / "link.bat"));
    EXPECT_EQ(TempFolder::ReadFile(folder / "real/a.bat"), "new");
}

// A full disk: the write fails, nothing is committed and nothing left behind.
TEST(ReplacingFileTest, FullDiskLeavesTheOldFile) {
    TempFolder folder;
    folder.WriteFile("a.bat", "old");
    ReplacingFile file;
    ASSERT_TRUE(file.Open(folder / "a.bat"));
    {
        // The limit stands in for a full disk. It is set after Open and lives just for this block,
        // so it bears on the write alone.
        TestSupport::FileSizeLimit limit(4);
        if (!limit.Active())
            GTEST_SKIP() << "the file-size limit cannot be set here";
        // 100 bytes do not fit into 4. They usually fit into the stream's buffer, though, so
        // fwrite may report success and the failure show at fclose, which WriteAll checks as well.
        EXPECT_FALSE(WriteAll(file, std::string(100, 'n')));
    }
    file.Abandon();
    EXPECT_EQ(TempFolder::ReadFile(folder / "a.bat"), "old");
    EXPECT_EQ(EntriesIn(folder.Path()), 1u);
}

} // namespace
