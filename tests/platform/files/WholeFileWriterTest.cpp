// The one whole-file writer: its temporaries have one form, are journaled
// before they are made, and never outlive a writer that did not name them.
#include "platform/files/WholeFileWriter.h"

#include "platform/files/FileSystem.h"
#include "platform/files/TemporaryJournal.h"
#include "platform/files/WriteRules.h"
#include "support/AsNobody.h"
#include "support/TempFolder.h"
#include "support/TemporaryName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using Platform_ns::FileDescriptor;
using Platform_ns::FileSystem;
using Platform_ns::TemporaryJournal;
using Platform_ns::WholeFileWriter;
using Platform_ns::WriteRules;
using TestSupport::TempFolder;

namespace {

namespace fs = std::filesystem;

std::string PathsName(const testing::TestParamInfo<bool>& testCase) {
    return testCase.param ? "FastPaths" : "Fallbacks";
}

int Write(WholeFileWriter& file, const std::string& bytes) {
    return Platform_ns::WriteAll(file.Descriptor(), bytes.data(), bytes.size());
}

TEST(WholeFileWriterNamesTest, TemporariesAreRecognisedByTheirWholeName) {
    const struct {
        const char* name;
        bool temporary;
    } cases[] = {
        {".plovane-tmp-a1B2c3", true}, {".plovane-Xy12Zq", false},
        {".plovane-tmp-a1B2c", false}, {".plovane-tmp-a1B2c3d", false},
        {"plovane-tmp-a1B2c3", false}, {".plovane-a-b-cd", false},
        {".plovane-abcde", false},     {"x.txt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TestSupport::IsTemporaryName(c.name), c.temporary) << c.name;
}

// With the fast paths and without them (a disk without O_TMPFILE), new and
// replaced, the final name shows only the whole file and nothing else stays.
class WholeFileWriterTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        FileSystem::EnableFastPaths(GetParam());
        out = root / "out";
        fs::create_directories(out);
        folder.Reset(open(out.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(folder.IsOpen());
    }
    void TearDown() override { FileSystem::EnableFastPaths(true); }

    TempFolder root;
    std::string out;
    FileDescriptor folder;
};

TEST_P(WholeFileWriterTest, FileAppearsOnlyWholeAndOnlyUnderItsName) {
    TempFolder::WriteAt(out + "/old.txt", "old");
    const WriteRules& rules = WholeFileWriter::NoRules();
    {
        WholeFileWriter file(folder.Get(), rules);
        ASSERT_EQ(file.Start(0644), 0);
        ASSERT_EQ(Write(file, "new"), 0);
        EXPECT_EQ(TempFolder::ReadFile(out + "/old.txt"), "old");
        EXPECT_EQ(file.NameNew("old.txt"), EEXIST) << "a new name never replaces";
    }
    WholeFileWriter replacing(folder.Get(), rules);
    ASSERT_EQ(replacing.Start(0644), 0);
    ASSERT_EQ(Write(replacing, "replaced"), 0);
    ASSERT_EQ(replacing.NameReplacing("old.txt"), 0);
    WholeFileWriter fresh(folder.Get(), rules);
    ASSERT_EQ(fresh.Start(0644), 0);
    ASSERT_EQ(Write(fresh, "fresh"), 0);
    ASSERT_EQ(fresh.NameNew("fresh.txt"), 0);
    {
        WholeFileWriter abandoned(folder.Get(), rules);
        ASSERT_EQ(abandoned.Start(0644, false), 0);
        ASSERT_EQ(Write(abandoned, "never"), 0);
    }
    EXPECT_EQ(TempFolder::ReadFile(out + "/old.txt"), "replaced");
    EXPECT_EQ(TempFolder::ReadFile(out + "/fresh.txt"), "fresh");
    EXPECT_EQ(TempFolder::NamesIn(out), (std::vector<std::string>{"fresh.txt", "old.txt"}));
}

// A writer killed before it names its file leaves a temporary the next run
// removes: every temporary name is in the journal before the file exists.
TEST_P(WholeFileWriterTest, TemporaryIsJournaledBeforeItIsMade) {
    const std::string journals = root / "journals";
    WriteRules rules;
    auto journal = std::make_unique<TemporaryJournal>(journals);
    rules.journal = journal.get();
    WholeFileWriter file(folder.Get(), rules);
    ASSERT_EQ(file.Start(0644, false), 0);
    ASSERT_EQ(Write(file, "half"), 0);
    std::vector<std::string> names = TempFolder::NamesIn(out);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(TestSupport::IsTemporaryName(names.front())) << names.front();
    // What a kill leaves: the journal without the lock of a living run.
    const std::string kept = root / "kept";
    fs::create_directories(kept);
    fs::copy_file(journals + "/" + TempFolder::NamesIn(journals).front(), kept + "/run-killed");
    EXPECT_EQ(TemporaryJournal::CleanUp(kept), 1);
    EXPECT_TRUE(TempFolder::NamesIn(out).empty());
}

INSTANTIATE_TEST_SUITE_P(, WholeFileWriterTest, testing::Bool(), PathsName);

// A folder moved into itself is that move's failure, as renameat2 answers it
// (EINVAL, the answer some disks give its no-replace flag), and a folder is
// never linked: neither teaches the run anything of its disk, whose later
// files are named as before, without claims.
TEST(WholeFileWriterRulesTest, AFolderMovedIntoItselfTeachesNothingOfTheDisk) {
    TempFolder root;
    const std::string entry = root / "entry";
    fs::create_directories(entry + "/out");
    TempFolder::WriteAt(entry + "/kept.txt", "kept");
    FileDescriptor top(open(root.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    FileDescriptor inside(open((entry + "/out").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(top.IsOpen() && inside.IsOpen());
    WriteRules rules;
    EXPECT_EQ(
        WholeFileWriter::RenameWithoutReplacing(top.Get(), "entry", inside.Get(), rules, "entry"),
        EINVAL);
    EXPECT_FALSE(rules.refusesNoReplaceRename);
    EXPECT_FALSE(rules.refusesHardLinks);
    EXPECT_TRUE(TempFolder::NamesIn(entry + "/out").empty());

    WholeFileWriter file(inside.Get(), rules);
    ASSERT_EQ(file.Start(0644, false), 0);
    ASSERT_EQ(Write(file, "new"), 0);
    ASSERT_EQ(file.NameNew("new.txt"), 0);
    EXPECT_FALSE(rules.NewNamesNeedClaims());
    EXPECT_EQ(TempFolder::ReadFile(entry + "/out/new.txt"), "new");
    EXPECT_EQ(TempFolder::ReadFile(entry + "/kept.txt"), "kept");
}

// An unnamed file is named straight from its descriptor where the kernel
// allows it, and through /proc where it does not: kernels before 6.10 refuse
// an unprivileged process, newer ones a process whose credentials changed
// since the file was opened, as here.
TEST(WholeFileWriterLinkTest, AnUnnamedFileIsNamedWhereItsDescriptorCannotBeLinked) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to open the file under credentials the namer lacks";
    TempFolder root;
    const std::string out = root / "out";
    fs::create_directories(out);
    fs::permissions(out, fs::perms::all);
    FileDescriptor folder(open(out.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder.IsOpen());
    WholeFileWriter file(folder.Get(), WholeFileWriter::NoRules());
    ASSERT_EQ(file.Start(0644), 0);
    ASSERT_EQ(Write(file, "whole"), 0);
    // Hard links to another user's file are refused unless it may be written.
    ASSERT_EQ(fchmod(file.Descriptor(), 0666), 0);
    std::string named = TestSupport::RunAsNobody([&file] {
        // A process that gave up root may not look into its own /proc/self
        // until it says so.
        prctl(PR_SET_DUMPABLE, 1);
        return std::to_string(file.NameNew("named.txt"));
    });
    EXPECT_EQ(named, "0");
    EXPECT_EQ(TempFolder::ReadFile(out + "/named.txt"), "whole");
    EXPECT_EQ(TempFolder::NamesIn(out), std::vector<std::string>{"named.txt"});
}

} // namespace
