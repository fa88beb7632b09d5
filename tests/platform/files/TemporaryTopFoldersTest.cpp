// A folder a copy makes in the output folder is built under a temporary name
// and appears under its own only whole; a name taken meanwhile, by a folder
// or by a link, loses nothing of what is there and is never written through;
// a killed run's folder goes with the next run's clean-up.
#include "platform/files/TemporaryTopFolders.h"

#include "platform/files/FolderHandle.h"
#include "platform/files/TemporaryJournal.h"
#include "platform/files/WriteRules.h"
#include "support/TempFolder.h"
#include "support/TemporaryName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using Platform_ns::FolderHandle;
using Platform_ns::TemporaryJournal;
using Platform_ns::TemporaryTopFolders;
using Platform_ns::WriteRules;
using TestSupport::TempFolder;

namespace {

namespace fs = std::filesystem;

std::string Lowered(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char letter) { return static_cast<char>(std::tolower(letter)); });
    return name;
}

std::vector<std::string> TemporariesIn(const std::string& folder) {
    std::vector<std::string> found;
    for (const std::string& name : TempFolder::NamesIn(folder))
        if (TestSupport::IsTemporaryName(name))
            found.push_back(name);
    return found;
}

class TemporaryTopFoldersTest : public testing::Test {
protected:
    void SetUp() override {
        out = root / "out";
        fs::create_directories(out);
        ASSERT_EQ(output.Open(out), 0);
        output.SetWriteRules(&rules);
    }

    // Writes bytes to relative (below the folder entered) through tops, as a
    // copy's worker does.
    void WriteThrough(TemporaryTopFolders& tops, const std::string& top,
                      const std::string& relative, const std::string& bytes) {
        FolderHandle folder;
        bool built = false;
        ASSERT_EQ(tops.Enter(top, true, folder, built), 0);
        EXPECT_TRUE(built);
        TempFolder::WriteAt(out + "/" + tops.NameOnDisk(top) + "/" + relative, bytes);
    }

    TempFolder root;
    std::string out;
    WriteRules rules;
    FolderHandle output;
};

TEST_F(TemporaryTopFoldersTest, AFolderAppearsOnlyWholeOnceTheRunIsOver) {
    TemporaryTopFolders tops(output, rules, Lowered);
    WriteThrough(tops, "Top", "one.txt", "1");
    // Another worker enters the same folder, in the case the disk may ignore.
    WriteThrough(tops, "top", "two.txt", "2");
    EXPECT_FALSE(fs::exists(out + "/Top"));
    EXPECT_EQ(TemporariesIn(out).size(), 1u);
    EXPECT_TRUE(tops.Finish().empty());
    EXPECT_EQ(TempFolder::NamesIn(out), std::vector<std::string>{"Top"});
    EXPECT_EQ(TempFolder::NamesIn(out + "/Top"), (std::vector<std::string>{"one.txt", "two.txt"}));
}

TEST_F(TemporaryTopFoldersTest, AnExistingFolderIsEnteredAsItIs) {
    TempFolder::WriteAt(out + "/there/old.txt", "old");
    TemporaryTopFolders tops(output, rules, Lowered);
    FolderHandle folder;
    bool built = true;
    ASSERT_EQ(tops.Enter("there", true, folder, built), 0);
    EXPECT_FALSE(built);
    EXPECT_EQ(tops.NameOnDisk("there"), "there");
    EXPECT_TRUE(TemporariesIn(out).empty());
    // Not there, and not to be made: nothing is made.
    EXPECT_EQ(tops.Enter("missing", false, folder, built), ENOENT);
    EXPECT_TRUE(TemporariesIn(out).empty());
}

TEST_F(TemporaryTopFoldersTest, ANameTakenMeanwhileGetsWhatItLacksAndKeepsWhatItHolds) {
    TemporaryTopFolders tops(output, rules, Lowered);
    WriteThrough(tops, "top", "same.txt", "ours");
    WriteThrough(tops, "top", "new.txt", "ours too");
    TempFolder::WriteAt(out + "/top/same.txt", "theirs");
    const std::vector<TemporaryTopFolders::Failure> failures = tops.Finish();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].path, "top/same.txt");
    EXPECT_EQ(failures[0].error, EEXIST);
    EXPECT_EQ(TempFolder::ReadFile(out + "/top/same.txt"), "theirs");
    EXPECT_EQ(TempFolder::ReadFile(out + "/top/new.txt"), "ours too");
    EXPECT_TRUE(TemporariesIn(out).empty());
}

TEST_F(TemporaryTopFoldersTest, ALinkPutInPlaceIsNeverWrittenThrough) {
    fs::create_directories(root / "elsewhere");
    TemporaryTopFolders tops(output, rules, Lowered);
    WriteThrough(tops, "top", "a.txt", "a");
    fs::create_directory_symlink(root / "elsewhere", out + "/top");
    const std::vector<TemporaryTopFolders::Failure> failures = tops.Finish();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].path, "top/a.txt");
    EXPECT_TRUE(TempFolder::NamesIn(root / "elsewhere").empty());
    EXPECT_TRUE(fs::is_symlink(out + "/top"));
    EXPECT_TRUE(TemporariesIn(out).empty());
}

// What a killed run built goes with the next run's clean-up, links inside it
// as links: what they lead to stays.
TEST_F(TemporaryTopFoldersTest, AKilledRunsFolderGoesWholeWithTheCleanUp) {
    const std::string journals = root / "journal";
    TempFolder::WriteAt(root / "kept/precious.txt", "keep me");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto* journal = new TemporaryJournal(journals);
        rules.journal = journal;
        auto* tops = new TemporaryTopFolders(output, rules, Lowered);
        FolderHandle folder;
        bool built = false;
        if (tops->Enter("top", true, folder, built) != 0 || !built)
            _exit(1);
        const std::string inside = out + "/" + tops->NameOnDisk("top");
        TempFolder::WriteAt(inside + "/sub/deep.txt", "half");
        fs::create_directory_symlink(root / "kept", inside + "/link");
        _exit(0); // killed: neither Finish nor the journal's end
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(TemporariesIn(out).size(), 1u);
    EXPECT_EQ(TemporaryJournal::CleanUp(journals), 1);
    EXPECT_TRUE(TempFolder::NamesIn(out).empty());
    EXPECT_EQ(TempFolder::ReadFile(root / "kept/precious.txt"), "keep me");
}

} // namespace
