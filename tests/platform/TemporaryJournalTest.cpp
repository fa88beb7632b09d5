// What a killed run left is removed by the next one, and nothing else: not a
// user's file that merely looks like a temporary, not the finished file that
// took a claimed final name, not what a run still at work holds.
#include "platform/TemporaryJournal.h"

#include "platform/FileSystem.h"
#include "platform/FolderHandle.h"
#include "platform/WriteRules.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Platform_ns::FolderHandle;
using Platform_ns::TemporaryJournal;
using TestSupport::TempFolder;

namespace {

namespace fs = std::filesystem;
using Kind = TemporaryJournal::Kind;

// Creates name in folder and records it as kind in journal.
void CreateAndRecord(TemporaryJournal& journal, const std::string& folder, const std::string& name,
                     const std::string& bytes, Kind kind) {
    int fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    journal.Record(fd, name, kind);
    TempFolder::WriteAt(folder + "/" + name, bytes);
    close(fd);
}

// Runs work with a journal in a child process that then dies without ending
// the run, as a killed program does.
void InAKilledRun(const std::string& journals, const std::function<void(TemporaryJournal&)>& work) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto* journal = new TemporaryJournal(journals);
        work(*journal);
        _exit(journal->IsOpen() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(TemporaryJournalTest, OnlyWhatAKilledRunRecordedIsRemoved) {
    TempFolder root;
    std::string journals = root / "state/journal";
    std::string out = root / "out";
    fs::create_directories(out + "/sub");
    // The user's own files, named as temporaries are.
    for (const char* name : {".plovane-config", ".plovane-backup", ".plovane-tmp-notes1",
                             "sub/.plovane-README", "sub/.plovane-tmp-Abc123"})
        TempFolder::WriteAt(out + "/" + name, "the user's");
    InAKilledRun(journals, [&](TemporaryJournal& journal) {
        CreateAndRecord(journal, out, ".plovane-tmp-half01", "half", Kind::Temporary);
        CreateAndRecord(journal, out + "/sub", ".plovane-tmp-half02", "half", Kind::Temporary);
        CreateAndRecord(journal, out, "claimed.txt", "", Kind::Claim);
        CreateAndRecord(journal, out, "finished.txt", "", Kind::Claim);
        // A link that was to replace another, made under a temporary name.
        int fd = open(out.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        journal.Record(fd, ".plovane-tmp-link01", Kind::Temporary);
        fs::create_symlink("elsewhere", out + "/.plovane-tmp-link01");
        // A name drawn that proved taken by the user's own file.
        journal.Record(fd, ".plovane-tmp-notes1", Kind::Temporary);
        journal.Record(fd, ".plovane-tmp-notes1", Kind::Forget);
        close(fd);
    });
    // After the kill: the finished file took its claim's place.
    TempFolder::WriteAt(out + "/finished.txt.new", "whole");
    fs::rename(out + "/finished.txt.new", out + "/finished.txt");

    EXPECT_EQ(TemporaryJournal::CleanUp(journals), 4);
    EXPECT_FALSE(fs::exists(out + "/.plovane-tmp-half01"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(out + "/.plovane-tmp-link01")));
    EXPECT_FALSE(fs::exists(out + "/sub/.plovane-tmp-half02"));
    EXPECT_FALSE(fs::exists(out + "/claimed.txt"));
    EXPECT_EQ(TempFolder::ReadFile(out + "/finished.txt"), "whole");
    for (const char* name : {".plovane-config", ".plovane-backup", ".plovane-tmp-notes1",
                             "sub/.plovane-README", "sub/.plovane-tmp-Abc123"})
        EXPECT_EQ(TempFolder::ReadFile(out + "/" + name), "the user's") << name;
    EXPECT_TRUE(fs::is_empty(journals)) << "the undone journal stays";
}

TEST(TemporaryJournalTest, ARunStillAtWorkIsLeftAlone) {
    TempFolder root;
    std::string journals = root / "journal";
    TemporaryJournal live(journals);
    ASSERT_TRUE(live.IsOpen());
    CreateAndRecord(live, root.Path(), ".plovane-tmp-busy01", "being written", Kind::Temporary);
    EXPECT_EQ(TemporaryJournal::CleanUp(journals), 0);
    EXPECT_TRUE(fs::exists(root / ".plovane-tmp-busy01"));
}

TEST(TemporaryJournalTest, ARunThatEndsLeavesNoJournal) {
    TempFolder root;
    std::string journals = root / "journal";
    {
        TemporaryJournal journal(journals);
        ASSERT_TRUE(journal.IsOpen());
        EXPECT_FALSE(fs::is_empty(journals));
    }
    EXPECT_TRUE(fs::is_empty(journals));
}

// The writer records what it creates under a temporary name, and a finished
// copy is never undone by the record.
TEST(TemporaryJournalTest, TheWriterRecordsItsTemporaries) {
    TempFolder root;
    std::string journals = root / "journal";
    std::string out = root / "out";
    fs::create_directories(out);
    TempFolder::WriteAt(out + "/old.txt", "old");
    TempFolder::WriteAt(root / "new.txt", "new");
    Platform_ns::FileSystem::EnableFastPaths(false);
    InAKilledRun(journals, [&](TemporaryJournal& journal) {
        FolderHandle folder;
        if (folder.Open(out) != 0)
            _exit(2);
        Platform_ns::WriteRules rules;
        rules.journal = &journal;
        folder.SetWriteRules(&rules);
        if (folder.CopyInto(root / "new.txt", "fresh.txt").Failed())
            _exit(3);
    });
    Platform_ns::FileSystem::EnableFastPaths(true);
    // The journal named the temporary, now renamed to its final name: the
    // finished copy is not taken for what a kill left.
    EXPECT_EQ(TemporaryJournal::CleanUp(journals), 0);
    EXPECT_EQ(TempFolder::ReadFile(out + "/fresh.txt"), "new");
    EXPECT_EQ(TempFolder::ReadFile(out + "/old.txt"), "old");
}

} // namespace
