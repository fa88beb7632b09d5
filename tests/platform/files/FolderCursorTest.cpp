// Walking below an output folder entry after entry, keeping the shared folders
// open, with the same refusals as entering each folder afresh.
#include "platform/files/FolderCursor.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using Platform_ns::FileSystem;
using Platform_ns::FolderCursor;
using Platform_ns::FolderHandle;
using TestSupport::TempFolder;

namespace {

namespace fs = std::filesystem;

// One name per path component: "a/b/1.txt" gives "a", "b", "1.txt", and a bare "6.txt" gives just
// itself.
std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& part : fs::path(path))
        names.push_back(part.string());
    return names;
}

class FolderCursorTest : public testing::Test {
protected:
    void SetUp() override {
        out = root / "out";
        fs::create_directories(out);
        ASSERT_EQ(output.Open(out), 0);
        root.WriteFile("source.txt", "content");
    }

    // Enters the folder of path (the last name is the file) and copies the
    // source there under that name.
    int CopyTo(FolderCursor& cursor, const std::string& path) {
        std::vector<std::string> names = Split(path);
        // The count leaves out the file name, so "a/b/1.txt" enters two folders and "6.txt" none,
        // which puts the file in the output folder itself. An error returns before Current() is
        // used, so nothing is copied after a refused Enter.
        if (int error = cursor.Enter(names, names.size() - 1, true))
            return error;
        return cursor.Current().CopyInto(root / "source.txt", names.back()).error;
    }

    TempFolder root;
    std::string out;
    // Opened once in SetUp. The cursors are built on this handle and are locals of the test
    // bodies, so it outlives them.
    FolderHandle output;
};

TEST_F(FolderCursorTest, EntriesLandInTheirFoldersWhateverTheyShareWithTheOneBefore) {
    // The order is the test: same folder again, a sibling (c to d), up and across (a/e), a new top
    // folder, no folder at all, back down into a/b/c which already exists, up two levels, then
    // down one.
    const char* const paths[] = {
        "a/b/c/1.txt", "a/b/c/2.txt", "a/b/d/3.txt", "a/e/4.txt", "f/5.txt",
        "6.txt",       "a/b/c/7.txt", "a/8.txt",     "a/b/9.txt",
    };
    FolderCursor cursor(output);
    for (const char* path : paths)
        EXPECT_EQ(CopyTo(cursor, path), 0) << path;
    for (const char* path : paths)
        EXPECT_EQ(TempFolder::ReadFile(out + "/" + path), "content") << path;
}

TEST_F(FolderCursorTest, ALinkAtAnyLevelIsRefusedAndTheCursorGoesOn) {
    fs::create_directories(root / "elsewhere");
    fs::create_directories(out + "/a");
    fs::create_directory_symlink(root / "elsewhere", out + "/a/linked");
    FolderCursor cursor(output);
    EXPECT_EQ(CopyTo(cursor, "a/b/1.txt"), 0);
    EXPECT_EQ(CopyTo(cursor, "a/linked/2.txt"), FileSystem::kErrorLinkInOutputTree);
    // Here the link is in the middle of the path, not its last folder; the empty "elsewhere" below
    // shows that c was not made through it either.
    EXPECT_EQ(CopyTo(cursor, "a/linked/c/3.txt"), FileSystem::kErrorLinkInOutputTree);
    EXPECT_EQ(CopyTo(cursor, "a/b/4.txt"), 0);
    EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
    EXPECT_EQ(TempFolder::ReadFile(out + "/a/b/4.txt"), "content");
}

TEST_F(FolderCursorTest, OnlyAFolderThisCursorMadeCountsAsNew) {
    fs::create_directories(out + "/old");
    FolderCursor cursor(output);
    FolderCursor other(output);
    EXPECT_FALSE(cursor.CurrentIsNew()) << "the output folder itself";
    ASSERT_EQ(cursor.Enter({"old"}, 1, true), 0);
    EXPECT_FALSE(cursor.CurrentIsNew());
    ASSERT_EQ(cursor.Enter({"old", "new"}, 2, true), 0);
    EXPECT_TRUE(cursor.CurrentIsNew());
    // Making is allowed here too, but the folder already exists by now.
    ASSERT_EQ(other.Enter({"old", "new"}, 2, true), 0);
    EXPECT_FALSE(other.CurrentIsNew()) << "made by the other cursor";
    ASSERT_EQ(cursor.Enter({"old"}, 1, true), 0);
    EXPECT_FALSE(cursor.CurrentIsNew());
}

TEST_F(FolderCursorTest, WithoutMakeAMissingFolderStaysMissing) {
    FolderCursor cursor(output);
    EXPECT_EQ(cursor.Enter({"a", "b"}, 2, false), ENOENT);
    EXPECT_FALSE(fs::exists(out + "/a"));
    // Compares addresses: after the failure the cursor stands on the very handle it was built
    // with.
    EXPECT_EQ(&cursor.Current(), &output);
}

TEST_F(FolderCursorTest, AfterForgetARemovedFolderIsMadeAgain) {
    FolderCursor cursor(output);
    ASSERT_EQ(CopyTo(cursor, "a/b/1.txt"), 0);
    fs::remove_all(out + "/a");
    // The first copy left a/b open in the cursor, and the same path reuses it although its name is
    // gone from the disk. Only after Forget() does Enter start again from the output folder, which
    // was not removed, and make a and b anew.
    EXPECT_NE(CopyTo(cursor, "a/b/2.txt"), 0) << "the open folder is gone";
    cursor.Forget();
    EXPECT_EQ(CopyTo(cursor, "a/b/2.txt"), 0);
    EXPECT_EQ(TempFolder::ReadFile(out + "/a/b/2.txt"), "content");
}

} // namespace
