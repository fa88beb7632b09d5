// What the count of a folder's tree holds: files and links once each, the
// bytes of the files only, links never followed; a folder passed over and a
// stopped count hold nothing of what they did not reach.
#include "platform/files/FolderCounter.h"
#include "platform/files/EntryState.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <sys/stat.h>

using Platform_ns::EntryKind;
using Platform_ns::EntryState;
using Platform_ns::FolderCount;
using Platform_ns::FolderCounter;
using Platform_ns::FolderStatus;
using Platform_ns::FolderWalk;
using TestSupport::TempFolder;

namespace {

namespace fs = std::filesystem;

// tree/ holds 100 + 20 + 3 bytes in three files, a link of 5 bytes ("a.txt"
// is not: "big.bin" is, outside the tree), a link to a folder outside and a
// pipe.
class FolderCounterTest : public ::testing::Test {
protected:
    void SetUp() override {
        TempFolder::WriteAt(root / "tree/a.txt", std::string(100, 'a'));
        TempFolder::WriteAt(root / "tree/sub/b.txt", std::string(20, 'b'));
        TempFolder::WriteAt(root / "tree/sub/deeper/c.txt", "ccc");
        TempFolder::WriteAt(root / "big.bin", std::string(10000, 'z'));
        TempFolder::WriteAt(root / "outside/d.txt", std::string(7000, 'd'));
        fs::create_symlink("../big.bin", root / "tree/sub/blink");
        fs::create_symlink(root / "outside", root / "tree/folderlink");
        ASSERT_EQ(mkfifo((root / "tree/pipe").c_str(), 0600), 0);
    }

    TempFolder root;
    std::atomic<bool> stop{false};
};

TEST_F(FolderCounterTest, CountsFilesAndLinksOnceAndNeverFollowsALink) {
    const FolderCount count = FolderCounter::Of(root / "tree", stop);
    EXPECT_EQ(count.files, 5); // three files, two links; the pipe is none
    EXPECT_EQ(count.bytes, 123);
    const std::int64_t linkBytes =
        static_cast<std::int64_t>(fs::read_symlink(root / "tree/sub/blink").string().size() +
                                  fs::read_symlink(root / "tree/folderlink").string().size());
    EXPECT_EQ(count.ownBytes, 123 + linkBytes);
}

TEST_F(FolderCounterTest, AFolderPassedOverIsNotCounted) {
    FolderStatus sub;
    ASSERT_EQ(FolderWalk::StatusOf(root / "tree/sub", sub), 0);
    const FolderCount count = FolderCounter::Of(root / "tree", stop, &sub);
    EXPECT_EQ(count.files, 2); // a.txt and the link to a folder
    EXPECT_EQ(count.bytes, 100);

    FolderStatus tree;
    ASSERT_EQ(FolderWalk::StatusOf(root / "tree", tree), 0);
    EXPECT_EQ(FolderCounter::Of(root / "tree", stop, &tree).files, 0);
}

TEST_F(FolderCounterTest, AStoppedCountEndsBeforeItsFirstItem) {
    stop = true;
    const FolderCount count = FolderCounter::Of(root / "tree", stop);
    EXPECT_EQ(count.files, 0);
    EXPECT_EQ(count.ownBytes, 0);
}

TEST_F(FolderCounterTest, AFoldersStateHoldsWhatItsTreeTakesLinksAsThemselves) {
    EntryState state;
    state.Check(root / "tree", stop);
    EXPECT_EQ(state.Kind(), EntryKind::Folder);
    EXPECT_EQ(state.Bytes(), FolderCounter::Of(root / "tree", stop).ownBytes);
    EXPECT_LT(state.Bytes(), 1000); // neither big.bin nor outside/ counted

    stop = true;
    EntryState stopped;
    stopped.Check(root / "tree", stop);
    EXPECT_EQ(stopped.Bytes(), -1) << "a sum cut short is no size";
}

} // namespace
