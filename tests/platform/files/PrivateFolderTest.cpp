// The program's private folders: made private, removed with what they hold, and
// those a killed run left behind removed at the next start, never a folder that
// is not clearly the program's or whose process still runs.
#include "platform/files/PrivateFolder.h"

#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Platform_ns::PrivateFolder;

const char kPrefix[] = "plovane-test-folder";

TEST(PrivateFolderTest, MadePrivateInTheRuntimeFolderAndRemovedWithItsFiles) {
    std::string path;
    {
        PrivateFolder folder(kPrefix);
        path = folder.Path();
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(PrivateFolder::RuntimeFolder()));
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_all);
        std::ofstream(path + "/Result.txt") << "x";
        std::ofstream(path + "/.Result.txt.plovane-abcdef") << "y";
        EXPECT_EQ(PrivateFolder::RemoveAbandoned(kPrefix), 0) << "this process holds it";
        EXPECT_TRUE(fs::exists(path + "/Result.txt"));
    }
    EXPECT_FALSE(fs::exists(path));
}

// A child makes a folder and is killed, as a crash would end the program.
std::string FolderOfAKilledRun(bool kill) {
    int report[2];
    int release[2];
    if (pipe(report) != 0 || pipe(release) != 0)
        return {};
    pid_t child = fork();
    if (child == 0) {
        PrivateFolder folder(kPrefix);
        std::ofstream(folder.Path() + "/Result.txt") << "left";
        std::string path = folder.Path() + "\n";
        (void)!write(report[1], path.data(), path.size());
        char byte;
        (void)!read(release[0], &byte, 1);
        _exit(0); // no destructor runs, as in a kill
    }
    std::string path;
    char c;
    while (read(report[0], &c, 1) == 1 && c != '\n')
        path += c;
    if (kill) {
        ::kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    } else {
        // Still running: its folder is kept.
        EXPECT_EQ(PrivateFolder::RemoveAbandoned(kPrefix), 0);
        EXPECT_TRUE(fs::exists(path + "/Result.txt"));
        (void)!write(release[1], "x", 1);
        waitpid(child, nullptr, 0);
    }
    for (int end : {report[0], report[1], release[0], release[1]})
        close(end);
    return path;
}

// A folder that cannot be made leaves the reason the system gave.
TEST(PrivateFolderTest, FolderThatCannotBeMadeTellsWhy) {
    TestSupport::TempFolder work;
    work.WriteFile("plain", "x");
    const struct {
        const char* name;
        std::string runtime;
        int error;
    } cases[] = {
        {"missing runtime folder", work / "missing", ENOENT},
        {"a file in its place", work / "plain", ENOTDIR},
    };
    // Not absolute: the runtime folder is taken from TMPDIR.
    TestSupport::ScopedVariable runtime("XDG_RUNTIME_DIR", "relative");
    for (const auto& c : cases) {
        TestSupport::ScopedVariable temporary("TMPDIR", c.runtime);
        PrivateFolder folder(kPrefix);
        EXPECT_TRUE(folder.Path().empty()) << c.name;
        EXPECT_EQ(folder.Error(), c.error) << c.name;
    }
    PrivateFolder made(kPrefix);
    EXPECT_FALSE(made.Path().empty());
    EXPECT_EQ(made.Error(), 0);
}

TEST(PrivateFolderTest, FoldersOfEndedRunsAreRemovedAtTheNextStart) {
    std::string ended = FolderOfAKilledRun(false);
    std::string killed = FolderOfAKilledRun(true);
    ASSERT_TRUE(fs::exists(killed + "/Result.txt"));
    ASSERT_TRUE(fs::exists(ended + "/Result.txt"));
    EXPECT_EQ(PrivateFolder::RemoveAbandoned(kPrefix), 2);
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_FALSE(fs::exists(ended));
}

TEST(PrivateFolderTest, FoldersNotClearlyOursStay) {
    PrivateFolder::RemoveAbandoned(kPrefix); // what earlier tests may have left
    std::string runtime = PrivateFolder::RuntimeFolder();
    std::string open = runtime + "/" + kPrefix + "-open01";
    std::string otherName = runtime + "/" + kPrefix + "-toolong1";
    std::string link = runtime + "/" + kPrefix + "-link01";
    std::string target = runtime + "/elsewhere";
    fs::create_directories(open);
    fs::permissions(open, fs::perms(0755));
    fs::create_directories(otherName);
    fs::permissions(otherName, fs::perms(0700));
    fs::create_directories(target);
    fs::permissions(target, fs::perms(0700));
    std::ofstream(target + "/keep.txt") << "k";
    fs::create_directory_symlink(target, link);
    EXPECT_EQ(PrivateFolder::RemoveAbandoned(kPrefix), 0);
    EXPECT_TRUE(fs::exists(open)) << "others may enter it: not made by the program";
    EXPECT_TRUE(fs::exists(otherName)) << "not the program's name";
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::exists(target + "/keep.txt"));
    for (const std::string& path : {open, otherName, link, target})
        fs::remove_all(path);
}

} // namespace
