// What a killed run left is removed by the next one, and nothing else: not a
// user's file that merely looks like a temporary, not the finished file that
// took a claimed final name, not what a run still at work holds.
#include "platform/files/TemporaryJournal.h"

#include "platform/files/FileSystem.h"
#include "platform/files/FolderHandle.h"
#include "platform/files/WholeFileWriter.h"
#include "platform/files/WriteRules.h"
#include "support/ScratchDisk.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using Platform_ns::FileDescriptor;
using Platform_ns::FolderHandle;
using Platform_ns::TemporaryJournal;
using Platform_ns::WholeFileWriter;
using Platform_ns::WriteRules;
using TestSupport::TempFolder;

namespace {

namespace fs = std::filesystem;
using Kind = TemporaryJournal::Kind;

// Creates name in folder and records it as kind in journal.
void CreateAndRecord(TemporaryJournal& journal, const std::string& folder, const std::string& name,
                     const std::string& bytes, Kind kind) {
    FileDescriptor fd(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(fd.IsOpen());
    ASSERT_EQ(journal.Record(fd.Get(), name, kind), 0);
    TempFolder::WriteAt(folder + "/" + name, bytes);
}

// Runs work with a journal in a child process that then dies without ending
// the run, as a killed program does.
void InAKilledRun(const std::string& journals, const std::function<void(TemporaryJournal&)>& work) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto* journal = new TemporaryJournal(journals);
        work(*journal);
        _exit(journal->IsOpen() && !testing::Test::HasFailure() ? 0 : 1);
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
        FileDescriptor fd(open(out.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        ASSERT_EQ(journal.Record(fd.Get(), ".plovane-tmp-link01", Kind::Temporary), 0);
        fs::create_symlink("elsewhere", out + "/.plovane-tmp-link01");
        // A name drawn that proved taken by the user's own file.
        ASSERT_EQ(journal.Record(fd.Get(), ".plovane-tmp-notes1", Kind::Temporary), 0);
        ASSERT_EQ(journal.Record(fd.Get(), ".plovane-tmp-notes1", Kind::Forget), 0);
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

// A claimed final name goes after a kill only while it still holds the empty
// file the run made: the finished file renamed over it stays, empty or not,
// spent in the journal or not yet, and so does a user's file that held the
// name before the claim was asked for.
TEST(TemporaryJournalTest, AClaimGoesOnlyWhileItIsTheEmptyFileTheRunMade) {
    const struct {
        const char* name;
        bool usersBefore;     // the user's empty file held the name: the claim was refused
        bool seenMade;        // the run recorded the claim as made
        const char* finished; // what the run then renamed over the claim, if anything
        bool spent;           // and recorded the claim as spent
        bool removed;
    } cases[] = {
        {"made.txt", false, true, nullptr, false, true},
        {"made-unseen.txt", false, false, nullptr, false, true},
        {"finished.txt", false, true, "whole", false, false},
        {"finished-empty.txt", false, true, "", false, false},
        {"spent-empty.txt", false, true, "", true, false},
        {"users-empty.txt", true, false, nullptr, false, false},
    };
    TempFolder root;
    std::string journals = root / "journal";
    std::string out = root / "out";
    fs::create_directories(out);
    for (const auto& c : cases) {
        if (!c.usersBefore)
            continue;
        TempFolder::WriteAt(out + "/" + c.name, "");
        fs::last_write_time(out + "/" + c.name,
                            fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    InAKilledRun(journals, [&](TemporaryJournal& journal) {
        FileDescriptor folder(open(out.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(folder.IsOpen());
        for (const auto& c : cases) {
            ASSERT_EQ(journal.Record(folder.Get(), c.name, Kind::Claim), 0) << c.name;
            if (c.usersBefore)
                continue;
            TempFolder::WriteAt(out + "/" + c.name, "");
            struct stat made {};
            ASSERT_EQ(fstatat(folder.Get(), c.name, &made, 0), 0) << c.name;
            if (c.seenMade) {
                ASSERT_EQ(journal.RecordClaimed(folder.Get(), c.name, made), 0) << c.name;
            }
            if (c.finished == nullptr)
                continue;
            TempFolder::WriteAt(out + "/" + c.name + ".finished", c.finished);
            fs::rename(out + "/" + c.name + ".finished", out + "/" + c.name);
            if (c.spent) {
                ASSERT_EQ(journal.Record(folder.Get(), c.name, Kind::Forget), 0) << c.name;
            }
        }
    });

    EXPECT_EQ(TemporaryJournal::CleanUp(journals), 2);
    for (const auto& c : cases) {
        EXPECT_EQ(fs::exists(out + "/" + c.name), !c.removed) << c.name;
        if (c.finished != nullptr) {
            EXPECT_EQ(TempFolder::ReadFile(out + "/" + c.name), c.finished) << c.name;
        }
    }
}

// Makes the kernel forget the inodes it keeps of files no one holds open, as
// it does under memory pressure; false where this process may not.
bool ForgetUnusedInodes() {
    FileDescriptor knob(open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC));
    sync();
    return knob.IsOpen() && write(knob.Get(), "2", 1) == 1;
}

ino_t InodeOf(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// fusefat keeps no inode numbers of its own: once the kernel has forgotten a
// file, it numbers it anew, while the disk stays mounted. A killed run's
// claim must still go then, and the finished file over a claim the run
// spent must still stay.
TEST(TemporaryJournalTest, AClaimGoesWhereTheDiskNumbersItsFilesAnew) {
    TempFolder root;
    TestSupport::ScratchDisk stick(TestSupport::ScratchDisk::Kind::Fat, root / "stick");
    if (!stick.IsMounted())
        GTEST_SKIP() << stick.SkipReason();
    std::string out = stick.MountPoint();
    InAKilledRun(root / "journal", [&](TemporaryJournal& journal) {
        FileDescriptor folder(open(out.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(folder.IsOpen());
        for (const char* name : {"claim.txt", "spent.txt"}) {
            ASSERT_EQ(journal.Record(folder.Get(), name, Kind::Claim), 0) << name;
            FileDescriptor made(
                openat(folder.Get(), name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            struct stat status {};
            ASSERT_EQ(fstat(made.Get(), &status), 0) << name;
            ASSERT_EQ(journal.RecordClaimed(folder.Get(), name, status), 0) << name;
        }
        TempFolder::WriteAt(out + "/spent.txt.new", "");
        fs::rename(out + "/spent.txt.new", out + "/spent.txt");
        ASSERT_EQ(journal.Record(folder.Get(), "spent.txt", Kind::Forget), 0);
    });
    ino_t before = InodeOf(out + "/claim.txt");
    if (!ForgetUnusedInodes())
        GTEST_SKIP() << "the kernel's inode cache cannot be dropped here";
    ASSERT_NE(InodeOf(out + "/claim.txt"), before) << "fusefat kept the number";

    EXPECT_EQ(TemporaryJournal::CleanUp(root / "journal"), 1);
    EXPECT_FALSE(fs::exists(out + "/claim.txt"));
    EXPECT_TRUE(fs::exists(out + "/spent.txt"));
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

// A journal takes the name other runs look for only once it is locked. A
// start cut short by a kill leaves an empty file under its starting name,
// which the next clean-up removes; one still starting holds its lock and
// stays.
TEST(TemporaryJournalTest, AJournalIsNamedOnlyOnceLocked) {
    TempFolder root;
    std::string journals = root / "journal";
    TemporaryJournal live(journals);
    ASSERT_TRUE(live.IsOpen());
    std::vector<std::string> names = TempFolder::NamesIn(journals);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names.front().starts_with("run-")) << names.front();
    FileDescriptor named(open((journals + "/" + names.front()).c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(named.IsOpen());
    EXPECT_NE(flock(named.Get(), LOCK_EX | LOCK_NB), 0) << "named before it was locked";

    TempFolder::WriteAt(journals + "/new-killed01", "");
    TempFolder::WriteAt(journals + "/new-starting", "");
    FileDescriptor starting(open((journals + "/new-starting").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(flock(starting.Get(), LOCK_EX), 0);
    EXPECT_EQ(TemporaryJournal::CleanUp(journals), 0);
    EXPECT_EQ(TempFolder::NamesIn(journals),
              (std::vector<std::string>{"new-starting", names.front()}));
}

// A record the journal's disk cannot hold fails the write that needed it
// before anything is made, and every record after it: the clean-up would read
// none past a torn one.
TEST(TemporaryJournalTest, ARecordTheDiskCannotHoldFailsWhatNeededIt) {
    TempFolder root;
    TestSupport::ScratchDisk state(TestSupport::ScratchDisk::Kind::Tmpfs, root / "state", 1);
    if (!state.IsMounted())
        GTEST_SKIP() << state.SkipReason();
    TemporaryJournal journal(state.MountPoint() / "journal");
    ASSERT_TRUE(journal.IsOpen());
    const std::string filler = state.MountPoint() / "filler";
    FileDescriptor fill(open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(fill.IsOpen());
    const std::string block(64 << 10, 'x');
    while (Platform_ns::WriteAll(fill.Get(), block.data(), block.size()) == 0) {
    }
    std::string out = root / "out";
    fs::create_directories(out);
    FileDescriptor folder(open(out.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder.IsOpen());
    WriteRules rules;
    rules.journal = &journal;
    WholeFileWriter file(folder.Get(), rules);
    EXPECT_EQ(file.Start(0644, false), ENOSPC);
    EXPECT_TRUE(TempFolder::NamesIn(out).empty()) << "a temporary was made unrecorded";

    fill.Reset();
    fs::remove(filler);
    EXPECT_EQ(journal.Record(folder.Get(), ".plovane-tmp-later1", Kind::Temporary), ENOSPC);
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
// copy is never undone by the record; nor is an empty file moved onto a name
// claimed first, as on a disk without no-replace renames and hard links.
TEST(TemporaryJournalTest, TheWriterRecordsItsTemporaries) {
    TempFolder root;
    std::string journals = root / "journal";
    std::string out = root / "out";
    fs::create_directories(out);
    TempFolder::WriteAt(out + "/old.txt", "old");
    TempFolder::WriteAt(root / "new.txt", "new");
    TempFolder::WriteAt(root / "empty.txt", "");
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
        rules.refusesNoReplaceRename = true;
        rules.refusesHardLinks = true;
        if (folder.MoveInto(root / "empty.txt", "moved-empty.txt").Failed())
            _exit(4);
    });
    Platform_ns::FileSystem::EnableFastPaths(true);
    // The journal named the temporary, now renamed to its final name: the
    // finished copy is not taken for what a kill left.
    EXPECT_EQ(TemporaryJournal::CleanUp(journals), 0);
    EXPECT_EQ(TempFolder::ReadFile(out + "/fresh.txt"), "new");
    EXPECT_EQ(TempFolder::ReadFile(out + "/old.txt"), "old");
    EXPECT_FALSE(fs::exists(root / "empty.txt"));
    ASSERT_TRUE(fs::exists(out + "/moved-empty.txt"))
        << "the moved empty file was taken for a claim";
    EXPECT_EQ(fs::file_size(out + "/moved-empty.txt"), 0u);
}

} // namespace
