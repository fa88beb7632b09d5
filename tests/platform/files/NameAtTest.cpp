// The looks at a name: what it is without following a link, whether it
// exists, and an empty folder's removal that leaves anything else alone.
#include "platform/files/NameAt.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>

using Platform_ns::NameType;
using TestSupport::TempFolder;

namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so the removals and renames of one test do not
// reach the next.
class NameAtTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Five bytes, which the test of sizes counts on.
        TempFolder::WriteAt(root / "file.txt", "12345");
        fs::create_directories(root / "folder");
        TempFolder::WriteAt(root / "full/inside.txt", "x");
        // Both link targets are relative to the root. No test makes "nowhere", so the second link
        // leads to nothing.
        fs::create_symlink("folder", root / "folderlink");
        fs::create_symlink("nowhere", root / "dangling");
        // The pipe stands for whatever is neither file, folder nor link.
        ASSERT_EQ(mkfifo((root / "pipe").c_str(), 0600), 0);
    }

    TempFolder root;
};

// The type counts just where error is 0. In the failing rows it is a filler that is not compared.
struct LookCase {
    const char* name;
    int error;
    NameType type;
};

TEST_F(NameAtTest, TellsWhatANameIsWithoutFollowingALink) {
    const LookCase cases[] = {
        {"file.txt", 0, NameType::File},
        {"folder", 0, NameType::Folder},
        {"folderlink", 0, NameType::Link},
        {"dangling", 0, NameType::Link},
        {"pipe", 0, NameType::Other},
        {"missing", ENOENT, NameType::File},
        {"file.txt/below", ENOTDIR, NameType::File},
    };
    // Two of the functions take a name relative to this descriptor, the other two a full path.
    // Each row demands the same answer from both kinds.
    const int folder = open(root.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    for (const LookCase& c : cases) {
        NameType byName = NameType::File;
        NameType byPath = NameType::File;
        EXPECT_EQ(Platform_ns::LookAtName(folder, c.name, byName), c.error) << c.name;
        EXPECT_EQ(Platform_ns::LookAtPath(root / c.name, byPath), c.error) << c.name;
        // Existence means that the look succeeds, so a dangling link exists. A name below a file
        // does not, although its error is ENOTDIR and not ENOENT.
        EXPECT_EQ(Platform_ns::NameExists(folder, c.name), c.error == 0) << c.name;
        EXPECT_EQ(Platform_ns::PathExists(root / c.name), c.error == 0) << c.name;
        if (c.error == 0) {
            EXPECT_EQ(byName, c.type) << c.name;
            EXPECT_EQ(byPath, c.type) << c.name;
        }
    }
    close(folder);
}

TEST_F(NameAtTest, APathIsFollowedWhereItsSizeAndPlaceAreAskedFor) {
    fs::create_symlink("file.txt", root / "filelink");
    EXPECT_EQ(Platform_ns::SizeBehindPath(root / "filelink"), 5);
    // A size that cannot be found comes back as 0, the same as for an empty file, so a caller
    // cannot tell the two apart.
    EXPECT_EQ(Platform_ns::SizeBehindPath(root / "dangling"), 0);
    // The system follows folderlink before it applies "..", which leads from folder back to the
    // root. The expected side is made canonical too, because the temporary folder's own path may
    // contain links.
    EXPECT_EQ(Platform_ns::ResolvedPath(root / "folderlink/../file.txt"),
              fs::canonical(root / "file.txt").string());
    EXPECT_EQ(Platform_ns::ResolvedPath(root / "dangling"), "");
}

TEST_F(NameAtTest, OnlyAnEmptyFolderIsRemoved) {
    const int folder = open(root.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    EXPECT_EQ(Platform_ns::RemoveEmptyFolder(folder, "full"), ENOTEMPTY);
    // The link leads to an empty folder, yet it is refused, because the name itself is a link. Its
    // target must still be there for the successful removal below.
    EXPECT_EQ(Platform_ns::RemoveEmptyFolder(folder, "folderlink"), ENOTDIR);
    EXPECT_EQ(Platform_ns::RemoveEmptyFolder(folder, "file.txt"), ENOTDIR);
    EXPECT_EQ(Platform_ns::RemoveEmptyFolder(folder, "folder"), 0);
    close(folder);
    EXPECT_TRUE(fs::exists(root / "full/inside.txt"));
    // By now the link dangles, so it is asked about itself; fs::exists would follow it and say no.
    EXPECT_TRUE(fs::is_symlink(root / "folderlink"));
    EXPECT_FALSE(fs::exists(root / "folder"));
}

TEST_F(NameAtTest, ARenameReplacesAndARemovalTellsWhyItFailed) {
    TempFolder::WriteAt(root / "new.txt", "new");
    EXPECT_EQ(Platform_ns::RenamePath(root / "new.txt", root / "file.txt"), 0);
    EXPECT_EQ(TempFolder::ReadFile(root / "file.txt"), "new");
    // The first rename took new.txt away, so the same source is now missing.
    EXPECT_EQ(Platform_ns::RenamePath(root / "new.txt", root / "other.txt"), ENOENT);
    // A folder that holds something is refused and not emptied first.
    EXPECT_EQ(Platform_ns::RemovePath(root / "full"), ENOTEMPTY);
    EXPECT_EQ(Platform_ns::RemovePath(root / "file.txt"), 0);
    EXPECT_FALSE(fs::exists(root / "file.txt"));
}

} // namespace
