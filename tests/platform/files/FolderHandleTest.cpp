// Writing into a folder without half files, without following links inside
// it, without replacing read-only files, and cleaning up after killed runs.
#include "platform/files/FolderHandle.h"

#include "platform/files/WholeFileWriter.h"

#include "support/TempFolder.h"
#include "support/TemporaryName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

using Platform_ns::FileOutcome;
using Platform_ns::FileSide;
using Platform_ns::FileSystem;
using Platform_ns::FolderHandle;
using Platform_ns::WholeFileWriter;
using TestSupport::TempFolder;

namespace {

namespace fs = std::filesystem;

void WriteAt(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
    TempFolder::WriteAt(path, bytes);
    chmod(path.c_str(), mode);
}

class FolderHandleTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        FileSystem::EnableFastPaths(GetParam());
        out = root / "out";
        fs::create_directories(out);
        ASSERT_EQ(folder.Open(out), 0);
    }
    void TearDown() override { FileSystem::EnableFastPaths(true); }

    TempFolder root;
    std::string out;
    FolderHandle folder;
};

std::string PathsName(const testing::TestParamInfo<bool>& testCase) {
    return testCase.param ? "FastPaths" : "Fallbacks";
}

// Whether the copy looks before it writes (an old folder) or writes first and
// finds out when it names the copy (a folder this run made), what is there
// decides alike.
TEST_P(FolderHandleTest, WhatIsAtTheDestinationDecidesTheCopy) {
    enum class There { Nothing, File, Folder, Link };
    const struct {
        const char* name;
        There there;
        mode_t mode;
        int error;
        const char* after; // the content at the name afterwards
    } cases[] = {
        {"nothing there", There::Nothing, 0, 0, "new"},
        {"a writable file is replaced", There::File, 0644, 0, "new"},
        {"owner may not write", There::File, 0444, FileSystem::kErrorReadOnlyTarget, "old"},
        {"nobody may write", There::File, 0400, FileSystem::kErrorReadOnlyTarget, "old"},
        {"a folder stays", There::Folder, 0, EISDIR, nullptr},
        {"a link stays", There::Link, 0, FileSystem::kErrorLinkInOutputTree, nullptr},
    };
    std::string elsewhere = root / "elsewhere.txt";
    WriteAt(elsewhere, "outside");
    WriteAt(root / "source.txt", "new");
    for (bool likelyFree : {false, true}) {
        for (const auto& c : cases) {
            std::string name = std::string(likelyFree ? "write first, " : "look first, ") + c.name;
            std::string target = out + "/" + name;
            if (c.there == There::File)
                WriteAt(target, "old", c.mode);
            if (c.there == There::Folder)
                fs::create_directory(target);
            if (c.there == There::Link)
                fs::create_symlink(elsewhere, target);
            FileOutcome outcome = folder.CopyInto(root / "source.txt", name, {likelyFree});
            EXPECT_EQ(outcome.error, c.error) << name;
            if (c.after != nullptr) {
                EXPECT_EQ(TempFolder::ReadFile(target), c.after) << name;
            }
        }
    }
    EXPECT_TRUE(fs::is_directory(out + "/write first, a folder stays"));
    EXPECT_TRUE(fs::is_symlink(out + "/write first, a link stays"));
    EXPECT_EQ(TempFolder::ReadFile(elsewhere), "outside");
    for (const std::string& name : TempFolder::NamesIn(out))
        EXPECT_FALSE(TestSupport::IsTemporaryName(name)) << "left behind: " << name;
}

TEST_P(FolderHandleTest, FolderAtTheDestinationIsRefused) {
    fs::create_directories(out + "/taken");
    WriteAt(root / "source.txt", "s");
    EXPECT_EQ(folder.CopyInto(root / "source.txt", "taken").error, EISDIR);
    EXPECT_TRUE(fs::is_directory(out + "/taken"));
}

TEST_P(FolderHandleTest, NoWriteFollowsALinkInsideTheFolder) {
    std::string elsewhere = root / "elsewhere";
    WriteAt(elsewhere + "/x.txt", "outside");
    fs::create_directory_symlink(elsewhere, out + "/linked");
    fs::create_symlink(elsewhere + "/x.txt", out + "/file-link.txt");
    WriteAt(root / "source.txt", "new");

    FolderHandle child;
    EXPECT_EQ(folder.EnterChild("linked", true, child), FileSystem::kErrorLinkInOutputTree);
    EXPECT_FALSE(child.IsOpen());
    FileOutcome copy = folder.CopyInto(root / "source.txt", "file-link.txt");
    EXPECT_EQ(copy.error, FileSystem::kErrorLinkInOutputTree);
    FileOutcome move = folder.MoveInto(root / "source.txt", "file-link.txt");
    EXPECT_EQ(move.error, EEXIST);
    EXPECT_EQ(TempFolder::ReadFile(elsewhere + "/x.txt"), "outside");
    EXPECT_EQ(TempFolder::NamesIn(elsewhere), std::vector<std::string>{"x.txt"});
    EXPECT_TRUE(fs::is_symlink(out + "/file-link.txt"));
}

// Gives folder a default ACL that lets files made in it be read and written by
// their owner, read by their group and not at all by others, whatever the
// umask: a mode the umask alone would not give. False where the disk keeps no
// ACLs.
bool GiveDefaultAcl(const std::string& folder) {
    // The kernel's own form of an ACL: a version, then tag, permissions and
    // id for the owner, the group and the others.
    const std::uint32_t acl[] = {2, 0x0001 | (6u << 16), 0, 0x0004 | (4u << 16),
                                 0, 0x0020 | (0u << 16), 0};
    return setxattr(folder.c_str(), "system.posix_acl_default", acl, sizeof acl, 0) == 0;
}

// A copy gets its source's permission bits, each of a run of files through one
// handle, whether the umask alone gave them at creation or not, and also
// where a default ACL of the folder decides what files are made with.
TEST_P(FolderHandleTest, EveryCopyGetsItsSourcesMode) {
    const mode_t modes[] = {0644, 0640, 0444, 0777, 0600, 0755, 0644};
    const mode_t oldMask = umask(022);
    for (const bool withAcl : {false, true}) {
        const std::string target = root / (withAcl ? "acl" : "plain");
        fs::create_directories(target);
        if (withAcl && !GiveDefaultAcl(target)) {
            ADD_FAILURE() << "the disk keeps no ACLs: the folder with one is not tried";
            continue;
        }
        FolderHandle handle;
        ASSERT_EQ(handle.Open(target), 0);
        int n = 0;
        for (const mode_t mode : modes) {
            // Appended in two steps: GCC 12 warns falsely of an overlap in "f" + text.
            std::string name = "f";
            name += std::to_string(n++);
            WriteAt(root / name, "bytes", mode);
            ASSERT_EQ(handle.CopyInto(root / name, name).error, 0) << name;
            struct stat copied {};
            ASSERT_EQ(stat((fs::path(target) / name).c_str(), &copied), 0);
            EXPECT_EQ(copied.st_mode & 07777, mode)
                << name << (withAcl ? " in the folder with an ACL" : "");
        }
    }
    umask(oldMask);
}

TEST_P(FolderHandleTest, TheFolderItselfMayBeALink) {
    fs::create_directory_symlink(out, root / "out-link");
    FolderHandle linked;
    ASSERT_EQ(linked.Open(root / "out-link"), 0);
    WriteAt(root / "source.txt", "s");
    EXPECT_EQ(linked.CopyInto(root / "source.txt", "x.txt").error, 0);
    EXPECT_EQ(TempFolder::ReadFile(out + "/x.txt"), "s");
}

TEST_P(FolderHandleTest, EnterChildMakesMissingFoldersOnlyWhenAsked) {
    FolderHandle child;
    EXPECT_EQ(folder.EnterChild("a", false, child), ENOENT);
    EXPECT_FALSE(fs::exists(out + "/a"));
    ASSERT_EQ(folder.EnterChild("a", true, child), 0);
    EXPECT_TRUE(fs::is_directory(out + "/a"));
    WriteAt(out + "/file", "f");
    EXPECT_EQ(folder.EnterChild("file", true, child), ENOTDIR);
}

TEST_P(FolderHandleTest, EnterChildTellsWhetherItMadeTheFolder) {
    FolderHandle child;
    bool made = false;
    ASSERT_EQ(folder.EnterChild("a", true, child, &made), 0);
    EXPECT_TRUE(made);
    ASSERT_EQ(folder.EnterChild("a", true, child, &made), 0);
    EXPECT_FALSE(made);
}

TEST_P(FolderHandleTest, CopyStopsAtTheSizeTheSourceHadAndReadsWhenTheKernelKnowsNone) {
    std::string big(3 << 20, 'b');
    WriteAt(root / "big.bin", big);
    ASSERT_EQ(folder.CopyInto(root / "big.bin", "big.bin").error, 0);
    EXPECT_EQ(TempFolder::ReadFile(out + "/big.bin"), big);
    // procfs reports a size of 0 for a file that has content.
    ASSERT_EQ(folder.CopyInto("/proc/self/mountinfo", "mountinfo").error, 0);
    EXPECT_NE(TempFolder::ReadFile(out + "/mountinfo").find(" / "), std::string::npos);
}

TEST_P(FolderHandleTest, MoveNeverReplacesAndLeavesNoTemporary) {
    WriteAt(root / "a.txt", "a");
    WriteAt(out + "/taken.txt", "old");
    EXPECT_EQ(folder.MoveInto(root / "a.txt", "taken.txt").error, EEXIST);
    EXPECT_EQ(TempFolder::ReadFile(out + "/taken.txt"), "old");
    EXPECT_EQ(folder.MoveInto(root / "a.txt", "new.txt").error, 0);
    EXPECT_EQ(TempFolder::ReadFile(out + "/new.txt"), "a");
    FileOutcome again = folder.MoveInto(root / "a.txt", "again.txt");
    EXPECT_EQ(again.error, ENOENT);
    EXPECT_EQ(again.side, FileSide::Source);
    EXPECT_EQ(TempFolder::NamesIn(out), (std::vector<std::string>{"new.txt", "taken.txt"}));
}

// Holes stay holes, wherever they lie (first, between data, last), and the
// size comes out right.
TEST_P(FolderHandleTest, HolesOfASparseFileStayHoles) {
    const off_t kMiB = off_t{1} << 20;
    std::string sparse = root / "sparse.bin";
    {
        int fd = open(sparse.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, "middle", 6, 2 * kMiB), 6);
        ASSERT_EQ(pwrite(fd, "later", 5, 5 * kMiB), 5);
        ASSERT_EQ(ftruncate(fd, 9 * kMiB), 0);
        close(fd);
    }
    ASSERT_EQ(folder.CopyInto(sparse, "sparse.bin").error, 0);
    std::string copy = out + "/sparse.bin";
    EXPECT_EQ(TempFolder::ReadFile(copy), TempFolder::ReadFile(sparse));
    struct stat status {};
    ASSERT_EQ(stat(copy.c_str(), &status), 0);
    EXPECT_EQ(status.st_size, 9 * kMiB);
    EXPECT_LT(status.st_blocks * 512, kMiB) << "the holes were filled";
}

INSTANTIATE_TEST_SUITE_P(, FolderHandleTest, testing::Bool(), PathsName);

} // namespace
