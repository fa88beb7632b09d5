// A listed source opened through the folder kept from the source before it
// is the file, or the failure, that opening its whole path gives.
#include "platform/files/SourceFolder.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using Platform_ns::SourceFile;
using Platform_ns::SourceFolder;
using TestSupport::TempFolder;

namespace {

namespace fs = std::filesystem;

// What opening a source to read gives: the file's device and inode, or the
// errno of the failure.
struct Opened {
    int error = 0;
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Opened&) const = default;
};

Opened Open(const SourceFile& source) {
    const int fd = openat(source.folder, source.name.c_str(),
                          O_RDONLY | O_CLOEXEC | O_NONBLOCK | (source.followLink ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return {errno};
    struct stat status {};
    fstat(fd, &status);
    close(fd);
    return {0, status.st_dev, status.st_ino};
}

class SourceFolderTest : public testing::Test {
protected:
    void SetUp() override {
        root.WriteFile("a/one.txt", "1");
        root.WriteFile("a/two.txt", "2");
        root.WriteFile("b/three.txt", "3");
        root.WriteFile("b/deep/four.txt", "4");
        fs::create_symlink(root / "a", root / "linked-folder");
        fs::create_symlink(root / "b/three.txt", root / "a/link-to-three");
        fs::create_symlink(root / "nowhere", root / "a/dangling");
        fs::create_directories(root / "closed");
        root.WriteFile("closed/five.txt", "5");
    }

    TempFolder root;
};

TEST_F(SourceFolderTest, OpensWhatTheWholePathOpensWhateverCameBefore) {
    const fs::path before = fs::current_path();
    fs::current_path(root.Path());
    const std::string paths[] = {
        root / "a/one.txt",
        root / "a/two.txt",             // the same folder, kept
        root / "b/three.txt",           // another folder
        root / "b/deep/four.txt",       // deeper
        root / "a/link-to-three",       // a link as the last name is followed
        root / "linked-folder/one.txt", // a link in the folder part is followed
        root / "a/dangling",            // ENOENT, as the path gives
        root / "a/missing.txt",         // ENOENT
        root / "missing/one.txt",       // a folder that is not there
        root / "a/one.txt/x",           // ENOTDIR
        root / "b/deep",                // a folder opens, as the path does
        root / "b/deep/",               // given whole
        root / "a/../b/three.txt",      // dots resolved as the path resolves them
        "a/one.txt",                    // relative to the current folder
        "b/three.txt",
        "one-without-folder.txt",
    };
    SourceFolder sources;
    for (const std::string& path : paths) {
        SourceFile whole = SourceFile::Path(path);
        EXPECT_EQ(Open(sources.Of(path)), Open(whole)) << path;
    }
    fs::current_path(before);
}

TEST_F(SourceFolderTest, AFolderIsLookedUpAfreshOnceAnotherCameBetween) {
    SourceFolder sources;
    ASSERT_EQ(Open(sources.Of(root / "a/one.txt")).error, 0);
    // Another folder's path in between looks the first one up afresh.
    ASSERT_EQ(Open(sources.Of(root / "b/three.txt")).error, 0);
    fs::rename(root / "a", root / "old-a");
    root.WriteFile("a/one.txt", "new");
    const Opened now = Open(sources.Of(root / "a/one.txt"));
    EXPECT_EQ(now, Open(SourceFile::Path(root / "a/one.txt")));
}

} // namespace
