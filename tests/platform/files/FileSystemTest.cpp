// The path-level questions (FileSystem), and the copies and moves the program runs (FolderHandle),
// each into the folder of a destination path as a command writes into its output folder.
#include "platform/files/FileSystem.h"

#include "IO/FailureWords.h"
#include "platform/files/FolderHandle.h"
#include "platform/text/Text.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using IO_ns::FailureWords;
using Platform_ns::CopyOptions;
using Platform_ns::FileAttributes;
using Platform_ns::FileOutcome;
using Platform_ns::FileSide;
using Platform_ns::FileSystem;
using Platform_ns::FolderHandle;
using TestSupport::TempFolder;

namespace {

namespace fs = std::filesystem;

// The tests build paths as UTF-8 bytes, while FileSystem takes UTF-16; this is the bridge between
// them.
std::u16string U(const std::string& utf8) {
    return Platform_ns::Utf8ToUtf16(utf8);
}

// Bytes that differ from position to position, so a shifted or torn copy shows.
std::string Pattern(size_t size, char seed) {
    std::string bytes(size, '\0');
    // The factor 7 makes neighbours differ but repeats every 256 bytes, so i / 4096 adds one for
    // each further 4 KiB block. With seed 'a', byte 0 is 'a', byte 1 is 'h' and byte 4096 is 'b',
    // so a block put in another's place shows as well.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 7 + i / 4096);
    return bytes;
}

struct stat StatOf(const std::string& path) {
    // lstat describes a link itself and not what it points to.
    struct stat status {};
    lstat(path.c_str(), &status);
    return status;
}

// Writes a file with the given permission bits and modification time.
void MakeFile(const std::string& path, const std::string& bytes, mode_t mode = 0644,
              timespec mtime = {1234567890, 123456789}) {
    // Missing parent folders are made too, so a test can name a file several levels deep without
    // preparing its folders.
    fs::create_directories(fs::path(path).parent_path());
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size()) << path;
    ASSERT_EQ(fclose(file), 0) << path;
    // Set after the file is written: fopen's own mode is cut by the umask, and a read-only mode
    // such as 0400 would stand in the way of opening the file for writing.
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
    // The time comes last, since writing would change it again. UTIME_OMIT leaves the access time
    // alone; it takes no part in the comparisons.
    const timespec times[2] = {{0, UTIME_OMIT}, mtime};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// What a file holds and carries, in one comparable line (the content by its
// size and hash, so that a failure message stays short).
std::string Describe(const std::string& path) {
    // Permission bits, modification time to the nanosecond, size and hash go into one string, so a
    // single EXPECT_EQ checks that a copy kept them all.
    struct stat status = StatOf(path);
    std::string content = TempFolder::ReadFile(path);
    char line[160];
    snprintf(line, sizeof line, "mode %03o, mtime %lld.%09ld, %zu bytes hashed %zx",
             status.st_mode & 0777, static_cast<long long>(status.st_mtim.tv_sec),
             status.st_mtim.tv_nsec, content.size(), std::hash<std::string>{}(content));
    return line;
}

// Everything under a folder: each file described, each folder and link named.
std::map<std::string, std::string> Snapshot(const std::string& root) {
    // The map sorts its keys, so two snapshots compare equal whatever order the folder was listed
    // in.
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string relative = fs::relative(entry.path(), root).string();
        // Links are asked about first, because is_directory and is_regular_file look through a
        // link at its target.
        if (entry.is_symlink())
            tree[relative] = "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            tree[relative] = "folder";
        else if (!entry.is_regular_file())
            tree[relative] = "special file";
        else
            tree[relative] = Describe(entry.path().string());
    }
    return tree;
}

// Opens the folder of destination and hands it with the last name to work; a
// folder that cannot be opened fails on the destination's side, as the output
// folder of a command does.
template <typename Work> FileOutcome IntoFolderOf(const std::string& destination, Work work) {
    fs::path path(destination);
    FolderHandle folder;
    // When this fails, work is not called at all: a missing or unsuitable destination folder is
    // reported before the source is looked at.
    if (int error = folder.Open(path.parent_path().string()))
        return {error, FileSide::Destination};
    return work(folder, path.filename().string());
}

// Takes whole paths as the tests write them, while CopyInto takes an open folder and one name in
// it; IntoFolderOf does the splitting. The options are passed on unchanged, such as the counter
// for copied bytes.
FileOutcome CopyTo(const std::string& source, const std::string& destination,
                   const CopyOptions& options = {}) {
    return IntoFolderOf(destination, [&](const FolderHandle& folder, const std::string& name) {
        return folder.CopyInto(source, name, options);
    });
}

// The counterpart of CopyTo for moves; the counter matters when a move has to copy across file
// systems.
FileOutcome MoveTo(const std::string& source, const std::string& destination,
                   std::atomic<std::int64_t>* copiedBytes = nullptr) {
    return IntoFolderOf(destination, [&](const FolderHandle& folder, const std::string& name) {
        return folder.MoveInto(source, name, copiedBytes);
    });
}

// The words depend on the error and on the side it arose on, so the tests check both through one
// text.
std::u16string Reason(const FileOutcome& outcome) {
    return FailureWords::Of(outcome.error, outcome.side);
}

class FileSystemTest : public testing::Test {
protected:
    std::string Path(const std::string& relative) const { return folder_ / relative; }
    std::u16string Native(const std::string& relative) const { return U(Path(relative)); }
    // Opens the folder of the test's own, to make and enter folders in it.
    FolderHandle Root() const {
        FolderHandle root;
        // EXPECT and not ASSERT, since ASSERT returns without a value and this function has to
        // return a handle.
        EXPECT_EQ(root.Open(folder_.Path().string()), 0);
        return root;
    }

    // Each test gets a fresh fixture and so a folder of its own; snapshots of it hold only what
    // that test made.
    TempFolder folder_;
};

// Runs a test once with the kernel's fast paths and once with the ways taken
// on file systems that lack them.
class FileSystemPathsTest : public FileSystemTest, public testing::WithParamInterface<bool> {
protected:
    // The switch is static and holds for the whole process, so TearDown puts it back to true for
    // the tests that run next.
    void SetUp() override { FileSystem::EnableFastPaths(GetParam()); }
    void TearDown() override { FileSystem::EnableFastPaths(true); }
};

// Gives each run a readable suffix in the test's name in place of gtest's index.
std::string PathsName(const testing::TestParamInfo<bool>& testCase) {
    return testCase.param ? "FastPaths" : "Fallbacks";
}

// ---------------------------------------------------------------- paths

TEST(FileSystemPathTest, NamesReachTheKernelByteForByte) {
    // The escape is 0xDC00 plus the byte: 0xDC00 + 0xE9 = 0xDCE9. That is a lone low surrogate,
    // which well-formed UTF-16 does not contain, so it cannot be mistaken for a real character.
    const char16_t e9 = 0xDCE9; // the escape of the byte 0xE9, which is not UTF-8
    // Backslashes and doubled slashes must come out as they went in: the conversion changes the
    // encoding and does not tidy the path.
    const struct {
        std::u16string path;
        std::string native;
    } cases[] = {
        {u"", ""},
        {u"plain/name.txt", "plain/name.txt"},
        {u"a\\b\\c.txt", "a\\b\\c.txt"},
        {u"\\a\\b.txt", "\\a\\b.txt"},
        {u"a//b\\x.txt", "a//b\\x.txt"},
        {u"中文/文件.txt", "中文/文件.txt"},
        {std::u16string(u"/d/caf") + e9 + u".txt", "/d/caf\xE9.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileSystem::ToNativePath(c.path), c.native) << c.native;
}

TEST_F(FileSystemTest, BackslashIsPartOfAName) {
    std::u16string base = U(folder_.Path().string());
    MakeFile(Path("中文.txt"), "content");
    // The bystander: if the backslash in "a\copy.txt" were taken for a separator, the copy below
    // would land on this file.
    MakeFile(Path("a/copy.txt"), "other");

    FolderHandle made;
    // One folder named "a\b" is made in the root, although a folder "a" is there that could have
    // taken a "b".
    ASSERT_EQ(Root().EnterChild("a\\b", true, made), 0);
    EXPECT_TRUE(fs::is_directory(Path("a\\b")));
    EXPECT_FALSE(fs::exists(Path("a/b")));
    ASSERT_FALSE(CopyTo(Path("中文.txt"), Path("a\\copy.txt")).Failed());
    EXPECT_EQ(TempFolder::ReadFile(Path("a\\copy.txt")), "content");
    EXPECT_EQ(TempFolder::ReadFile(Path("a/copy.txt")), "other");
    ASSERT_FALSE(MoveTo(Path("a\\copy.txt"), Path("a\\b/moved.txt")).Failed());
    EXPECT_EQ(FileSystem::GetAttributes(base + u"/a\\b/moved.txt"), FileAttributes::File);
    EXPECT_EQ(FileSystem::GetAttributes(base + u"/a\\b"), FileAttributes::Directory);
    // Appending "\a" only lengthens the base folder's own name, and no such entry exists. Read as
    // a separator, it would find the folder "a".
    EXPECT_EQ(FileSystem::GetAttributes(base + u"\\a"), FileAttributes::Missing);
    EXPECT_EQ(FileSystem::GetAttributes(base + u"/a\\copy.txt"), FileAttributes::Missing);
    EXPECT_EQ(TempFolder::ReadFile(Path("a/copy.txt")), "other");
}

TEST_F(FileSystemTest, NameThatIsNotUtf8IsFoundAndKept) {
    MakeFile(Path("caf\xE9.txt"), "latin-1 name");
    // EF BF BD is U+FFFD, which lossy decoders put in place of a bad byte. A conversion that lost
    // the 0xE9 that way would copy or move this file instead, and its content would give it away.
    MakeFile(Path("caf\xEF\xBF\xBD.txt"), "replacement character");
    // The name goes to the kernel through the one conversion, both ways.
    std::u16string name = Platform_ns::Utf8ToUtf16("caf\xE9.txt");
    std::string native = FileSystem::ToNativePath(name);
    ASSERT_FALSE(CopyTo(Path(native), Path("copy-" + native)).Failed());
    EXPECT_EQ(TempFolder::ReadFile(Path("copy-caf\xE9.txt")), "latin-1 name");
    ASSERT_FALSE(MoveTo(Path(native), Path("moved-" + native)).Failed());
    // The bytes of the name arrive unchanged in the destination as well as in the source.
    EXPECT_EQ(TempFolder::ReadFile(Path("moved-caf\xE9.txt")), "latin-1 name");
    EXPECT_EQ(TempFolder::ReadFile(Path("caf\xEF\xBF\xBD.txt")), "replacement character");
}

// ---------------------------------------------------------------- folders

// A folder of the output is made one level at a time, in a parent that is
// open already, as the commands enter the folders of a destination.
TEST_F(FileSystemTest, FolderIsMadeOneLevelUnderAnExistingParent) {
    MakeFile(Path("existing/keep.txt"), "kept");
    MakeFile(Path("file.txt"), "a file");
    const struct {
        const char* name;
        std::string path;
        bool made;
        int error;
    } cases[] = {
        {"new folder", "new", true, 0},
        {"existing folder is entered", "existing", false, 0},
        {"existing file", "file.txt", false, ENOTDIR},
        {"missing parent", "missing/child", false, ENOENT},
        {"parent is a file", "file.txt/child", false, ENOTDIR},
    };
    // Fixes the mask so that the expected mode does not depend on the user's settings: 0777
    // without 022 is 0755. The mask belongs to the process, so the old one is put back at the end.
    mode_t oldMask = umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, since the first one adds a folder that the later cases find
        // there.
        auto before = Snapshot(folder_.Path());
        fs::path path(Path(c.path));
        FolderHandle parent, child;
        bool made = false;
        int error = parent.Open(path.parent_path().string());
        // The last two cases fail already while the parent is opened, and that error is the
        // answer. "file.txt" passes that step, as its parent is the root, and fails in EnterChild.
        if (error == 0)
            error = parent.EnterChild(path.filename().string(), true, child, &made);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(made, c.made);
        if (c.made) {
            EXPECT_EQ(StatOf(Path(c.path)).st_mode & 07777, 0755u) << "0777 less the umask";
            // The new folder is the one change allowed; with it added, the old snapshot must equal
            // the new one.
            before[c.path] = "folder";
        }
        EXPECT_EQ(Snapshot(folder_.Path()), before);
    }
    umask(oldMask);
}

// ---------------------------------------------------------------- copy

TEST_P(FileSystemPathsTest, CopyGivesTheDestinationTheSourcesContentModeAndTime) {
    // The sizes cover no bytes, a few bytes and just over 3 MiB; the odd 7 keeps the large one off
    // a round block size. The read-only modes 0400 and 0444 check that a copy can end up
    // unwritable although it had to be written first.
    const struct {
        const char* name;
        size_t size;
        mode_t mode;
        bool destinationExists;
    } cases[] = {
        {"empty, new destination", 0, 0640, false},
        {"empty over a file", 0, 0640, true},
        {"small, new destination", 5, 0751, false},
        {"small over a file", 5, 0604, true},
        {"large, new destination", (3 << 20) + 7, 0400, false},
        {"large over a file", (3 << 20) + 7, 0444, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works on its own numbered pair, so an earlier result cannot help a later one.
        std::string source = Path("src" + std::to_string(n));
        std::string destination = Path("dest" + std::to_string(n));
        ++n;
        // n is already raised here, so the first source is dated 1000000001. Each source has its
        // own time, and its nanoseconds show whether the copy keeps the full precision.
        MakeFile(source, Pattern(c.size, 'a'), c.mode, {1000000000 + n, 987654321});
        if (c.destinationExists)
            MakeFile(destination, "an older, longer text that must vanish entirely", 0666);
        std::string sourceBefore = Describe(source);

        FileOutcome outcome = CopyTo(source, destination);
        ASSERT_EQ(outcome.error, 0);
        // Compared with the description taken before the copy, so a change to the source cannot
        // hide by showing on both sides.
        EXPECT_EQ(Describe(destination), sourceBefore);
        EXPECT_EQ(Describe(source), sourceBefore);
    }
    // Nothing beside the copies: no temporary file stays behind.
    EXPECT_EQ(Snapshot(folder_.Path()).size(), 2 * std::size(cases));
}

// Source and destination are one file here. Emptying the destination before reading would lose the
// content; instead the call reports success, and content, mode and time stay as they were.
TEST_P(FileSystemPathsTest, CopyOntoItselfKeepsTheFile) {
    MakeFile(Path("self.txt"), Pattern(100000, 's'), 0640);
    auto before = Snapshot(folder_.Path());
    EXPECT_EQ(CopyTo(Path("self.txt"), Path("self.txt")).error, 0);
    EXPECT_EQ(Snapshot(folder_.Path()), before);
}

// Bool() gives false and true, so every TEST_P of this suite runs twice, those declared further
// down included. The prefix is left empty on purpose of the macro's first argument.
INSTANTIATE_TEST_SUITE_P(, FileSystemPathsTest, testing::Bool(), PathsName);

TEST_F(FileSystemTest, RefusedCopyChangesNothing) {
    MakeFile(Path("src.txt"), "source");
    MakeFile(Path("dest.txt"), "old destination", 0600, {1111111111, 1});
    MakeFile(Path("folder/inside.txt"), "inside");
    MakeFile(Path("plain.txt"), "plain");
    // A pipe without a writer: opening it for reading in the blocking way would hang the test
    // instead of failing it.
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0644), 0);
    const struct {
        const char* name;
        std::string source;
        std::string destination;
        int error;
        // The side decides the wording: ENOENT on the source reads 源文件不存在, the same code on the
        // destination reads 目标文件夹不存在.
        FileSide side;
        std::u16string reason;
    } cases[] = {
        {"source is a folder", "folder", "dest.txt", EISDIR, FileSide::Source, u"是一个目录"},
        {"source is a folder, new destination", "folder", "new.txt", EISDIR, FileSide::Source,
         u"是一个目录"},
        {"source missing", "missing.txt", "dest.txt", ENOENT, FileSide::Source, u"源文件不存在"},
        {"destination folder missing", "src.txt", "nowhere/new.txt", ENOENT, FileSide::Destination,
         u"目标文件夹不存在"},
        {"destination is a folder", "src.txt", "folder", EISDIR, FileSide::Destination,
         u"是一个目录"},
        {"destination's parent is a file", "src.txt", "plain.txt/new.txt", ENOTDIR,
         FileSide::Destination, u"路径中有一项不是目录"},
        {"source is a pipe, which could block or never end", "pipe", "new.txt", EINVAL,
         FileSide::Source, u"参数无效"},
    };
    // One snapshot serves all cases, since none of them may change anything; what a case did wrong
    // would show at once under its own name.
    auto before = Snapshot(folder_.Path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileOutcome outcome = CopyTo(Path(c.source), Path(c.destination));
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.side, c.side);
        EXPECT_EQ(Reason(outcome), c.reason);
        EXPECT_EQ(Snapshot(folder_.Path()), before);
    }
}

// ---------------------------------------------------------------- move

TEST_P(FileSystemPathsTest, MoveNeverReplacesAnExistingName) {
    MakeFile(Path("file.txt"), "file");
    MakeFile(Path("other.txt"), "other");
    MakeFile(Path("folder/inside.txt"), "inside");
    // A plain rename may replace an empty folder with another folder, so this destination tells
    // whether the move really asks for a free name.
    fs::create_directory(Path("empty"));
    const struct {
        const char* name;
        std::string source;
        std::string destination;
    } cases[] = {
        {"file onto a file", "file.txt", "other.txt"},
        {"file onto a folder", "file.txt", "empty"},
        {"folder onto a file", "folder", "other.txt"},
        {"folder onto an empty folder", "folder", "empty"},
        {"file onto itself", "file.txt", "file.txt"},
    };
    auto before = Snapshot(folder_.Path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileOutcome outcome = MoveTo(Path(c.source), Path(c.destination));
        // This holds for a file moved onto itself too, where a plain rename would report success
        // and do nothing.
        EXPECT_EQ(outcome.error, EEXIST);
        EXPECT_EQ(Reason(outcome), u"目标已存在");
        EXPECT_EQ(Snapshot(folder_.Path()), before);
    }
}

TEST_P(FileSystemPathsTest, MoveRenamesAFileWithinOneFileSystem) {
    MakeFile(Path("a/x.txt"), Pattern(5000, 'x'), 0604);
    fs::create_directory(Path("b"));
    std::string before = Describe(Path("a/x.txt"));
    // A rename keeps the inode. A copy made while the original still exists gets another, so the
    // number tells the two apart.
    ino_t inode = StatOf(Path("a/x.txt")).st_ino;

    ASSERT_EQ(MoveTo(Path("a/x.txt"), Path("b/y.txt")).error, 0);
    EXPECT_EQ(FileSystem::GetAttributes(Native("a/x.txt")), FileAttributes::Missing);
    EXPECT_EQ(Describe(Path("b/y.txt")), before);
    EXPECT_EQ(StatOf(Path("b/y.txt")).st_ino, inode) << "renamed, not copied";
}

TEST_P(FileSystemPathsTest, MoveTakesAFolderWithEverythingInIt) {
    MakeFile(Path("tree/sub/x.txt"), "x");
    MakeFile(Path("tree/y.txt"), "y");
    // Taken relative to the tree itself, so the keys stay the same when the folder has another
    // name after the move.
    auto inside = Snapshot(Path("tree"));

    ASSERT_EQ(MoveTo(Path("tree"), Path("moved")).error, 0);
    EXPECT_EQ(FileSystem::GetAttributes(Native("tree")), FileAttributes::Missing);
    EXPECT_EQ(Snapshot(Path("moved")), inside);
}

TEST_P(FileSystemPathsTest, FailedMoveChangesNothing) {
    MakeFile(Path("x.txt"), "x");
    MakeFile(Path("tree/sub/y.txt"), "y");
    const struct {
        const char* name;
        std::string source;
        std::string destination;
        int error;
        FileSide side;
    } cases[] = {
        {"source missing", "missing.txt", "new.txt", ENOENT, FileSide::Source},
        {"destination folder missing", "x.txt", "nowhere/x.txt", ENOENT, FileSide::Destination},
        {"folder into itself", "tree", "tree/sub/tree", EINVAL, FileSide::Destination},
    };
    auto before = Snapshot(folder_.Path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileOutcome outcome = MoveTo(Path(c.source), Path(c.destination));
        EXPECT_EQ(outcome.error, c.error);
        // A wrong side would lead to the wrong words for the user, even with the right error code.
        EXPECT_EQ(outcome.side, c.side);
        EXPECT_EQ(Snapshot(folder_.Path()), before);
    }
}

TEST_P(FileSystemPathsTest, SecondMoveOfTheSameFileFails) {
    MakeFile(Path("x.txt"), "x");
    ASSERT_EQ(MoveTo(Path("x.txt"), Path("y.txt")).error, 0);
    // Now the source is gone and the destination taken, so two complaints are possible; the
    // missing source is the one that must be reported.
    FileOutcome again = MoveTo(Path("x.txt"), Path("y.txt"));
    EXPECT_TRUE(again.Failed());
    EXPECT_EQ(Reason(again), u"源文件不存在");
    EXPECT_EQ(TempFolder::ReadFile(Path("y.txt")), "x");
}

// ---------------------------------------------------------------- across file systems

// A folder in /dev/shm (a tmpfs) beside the test's folder, which must lie on
// another file system for these tests to mean anything.
class CrossFileSystemTest : public FileSystemPathsTest {
protected:
    // The base part runs first, so the choice of fast paths is made whether or not the test is
    // skipped below.
    void SetUp() override {
        FileSystemPathsTest::SetUp();
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // Xs.
        char pattern[] = "/dev/shm/plovane-fs-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            GTEST_SKIP() << "no folder can be made in /dev/shm (" << strerror(errno)
                         << "); moves across file systems are not tested";
        // Kept before the next check, so that TearDown removes the folder even when that check
        // skips the test.
        other_ = pattern;
        if (StatOf(other_).st_dev == StatOf(folder_.Path()).st_dev)
            GTEST_SKIP() << "/dev/shm and " << folder_.Path()
                         << " are one file system; moves across file systems are not tested";
    }
    void TearDown() override {
        // Still empty when no folder could be made; TearDown runs after a skip as well.
        if (!other_.empty())
            fs::remove_all(other_);
        FileSystemPathsTest::TearDown();
    }

    std::string Other(const std::string& relative) const { return other_ + "/" + relative; }

    std::string other_;
};

TEST_P(CrossFileSystemTest, MovedFileKeepsContentModeAndTimeAndLeavesItsPlace) {
    // Both directions are tried, since each side has its own kind of file system.
    const struct {
        const char* name;
        bool fromOther;
    } cases[] = {{"into /dev/shm", false}, {"out of /dev/shm", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string here = Path("x.bin");
        std::string there = Other("x.bin");
        const std::string& source = c.fromOther ? there : here;
        const std::string& destination = c.fromOther ? here : there;
        MakeFile(source, Pattern((1 << 20) + 3, 'm'), 0640, {1500000000, 42});
        std::string before = Describe(source);

        // A rename would copy no bytes. Across file systems the content has to be copied, so the
        // counter must reach the whole size, 1048576 + 3 = 1048579.
        std::atomic<std::int64_t> copied{0};
        ASSERT_EQ(MoveTo(source, destination, &copied).error, 0);
        EXPECT_EQ(copied.load(), (1 << 20) + 3) << "the copy across is counted";
        EXPECT_EQ(FileSystem::GetAttributes(U(source)), FileAttributes::Missing);
        EXPECT_EQ(Describe(destination), before);
        // Leaves both places free for the next case, which moves the other way.
        fs::remove(destination);
    }
}

TEST_P(CrossFileSystemTest, RefusedMoveChangesNothingOnEitherSide) {
    MakeFile(Path("x.txt"), "here");
    MakeFile(Path("folder/inside.txt"), "inside");
    MakeFile(Other("x.txt"), "there");
    // The paths are whole ones here, because the two ends of a move lie under different roots.
    const struct {
        const char* name;
        std::string source;
        std::string destination;
        int error;
        std::u16string reason;
    } cases[] = {
        {"existing destination", Path("x.txt"), Other("x.txt"), EEXIST, u"目标已存在"},
        {"folder", Path("folder"), Other("folder"), EXDEV, u"不能跨文件系统移动目录"},
        {"destination folder missing", Path("x.txt"), Other("nowhere/x.txt"), ENOENT,
         u"目标文件夹不存在"},
    };
    // A copy that was begun and then refused would show on the far side, a source removed too
    // early on the near one, so both are watched.
    auto here = Snapshot(folder_.Path());
    auto there = Snapshot(other_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileOutcome outcome = MoveTo(c.source, c.destination);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(Reason(outcome), c.reason);
        EXPECT_EQ(Snapshot(folder_.Path()), here);
        EXPECT_EQ(Snapshot(other_), there);
    }
}

TEST_P(CrossFileSystemTest, MovedLinkStaysALink) {
    MakeFile(Path("target.txt"), "target");
    // The target is an absolute path, so the link means the same from its new folder.
    fs::create_symlink(Path("target.txt"), Path("link"));

    ASSERT_EQ(MoveTo(Path("link"), Other("link")).error, 0);
    // symlink_status looks at the link itself; a check that followed it would ask about the target
    // instead.
    EXPECT_FALSE(fs::exists(fs::symlink_status(Path("link"))));
    EXPECT_EQ(fs::read_symlink(Other("link")), Path("target.txt"));
    EXPECT_EQ(TempFolder::ReadFile(Path("target.txt")), "target");
}

// Parameters are given per suite, so the tests of this derived class need an instantiation of
// their own.
INSTANTIATE_TEST_SUITE_P(, CrossFileSystemTest, testing::Bool(), PathsName);

// ---------------------------------------------------------------- a full disk

// A tmpfs of 64 KiB mounted for one test under its folder, to fill a disk for
// real. Needs the right to mount (root in these tests); skipped without it.
class FullDiskTest : public FileSystemTest {
protected:
    void SetUp() override {
        disk_ = Path("small");
        fs::create_directory(disk_);
        if (mount("tmpfs", disk_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=64k") !=
            0)
            GTEST_SKIP() << "mounting a 64 KiB tmpfs is not permitted here (" << strerror(errno)
                         << "); the full-disk cases are not tested";
        // Set once the mount has succeeded, so that TearDown does not unmount after a skip.
        mounted_ = true;
    }
    void TearDown() override {
        // Runs while folder_ still exists, so the mount is gone before the folder beneath it. If
        // something keeps the disk busy, MNT_DETACH takes it out of the tree now and finishes when
        // it is free.
        if (mounted_ && umount(disk_.c_str()) != 0)
            umount2(disk_.c_str(), MNT_DETACH);
    }

    std::string OnDisk(const std::string& name) const { return disk_ + "/" + name; }

    std::string disk_;
    bool mounted_ = false;
};

TEST_F(FullDiskTest, CopyThatFillsTheDiskLeavesNoTrace) {
    // The four cases cross the two places of the source with a new and an existing destination, as
    // a copy within one file system may take another way than one between two.
    const struct {
        const char* name;
        bool sourceOnDisk;
        bool destinationExists;
    } cases[] = {
        {"from another disk, new destination", false, false},
        {"from another disk, over a file", false, true},
        {"on the same disk, new destination", true, false},
        {"on the same disk, over a file", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Too big for the disk beside anything else, or, on the disk, too
        // big to be there twice.
        std::string source = c.sourceOnDisk ? OnDisk("src.bin") : Path("src.bin");
        // The disk holds 64 KiB. From outside, 256 KiB cannot fit at all; on the disk, 40 KiB fit
        // once, even beside the 4 KiB destination, but 40 + 40 = 80 do not.
        MakeFile(source, Pattern(c.sourceOnDisk ? 40 << 10 : 256 << 10, 'f'));
        std::string destination = OnDisk("dest.bin");
        if (c.destinationExists)
            MakeFile(destination, Pattern(4 << 10, 'o'), 0604, {1300000000, 7});
        // Taken after both files are in place, so an old destination must survive with its
        // content, mode 0604 and time.
        auto disk = Snapshot(disk_);
        std::string sourceBefore = Describe(source);

        FileOutcome outcome = CopyTo(source, destination);
        EXPECT_EQ(outcome.error, ENOSPC);
        EXPECT_EQ(Reason(outcome), u"磁盘空间不足");
        EXPECT_EQ(Snapshot(disk_), disk) << "a partial file or an altered destination";
        EXPECT_EQ(Describe(source), sourceBefore);
        // Frees the space for the next case. Removing a destination that was not made is no error
        // for fs::remove.
        fs::remove(source);
        fs::remove(destination);
    }
}

TEST_F(FullDiskTest, MoveOntoAFullDiskKeepsTheSource) {
    // On one file system the move would be a rename and need no space, so the test first makes
    // sure that there are two.
    ASSERT_NE(StatOf(disk_).st_dev, StatOf(folder_.Path()).st_dev);
    MakeFile(Path("big.bin"), Pattern(256 << 10, 'b'), 0640);
    std::string before = Describe(Path("big.bin"));

    EXPECT_EQ(MoveTo(Path("big.bin"), OnDisk("big.bin")).error, ENOSPC);
    // The source may go only after the copy is complete; here the copy fails part way, and the
    // file must still be whole.
    EXPECT_EQ(Describe(Path("big.bin")), before);
    EXPECT_TRUE(Snapshot(disk_).empty()) << "a partial destination remained";
}

// ---------------------------------------------------------------- the rest

class CurrentDirectoryTest : public FileSystemTest {
protected:
    // The working folder belongs to the process. It is restored before folder_ is destroyed, so
    // the next test does not start in a folder that is gone.
    void TearDown() override { fs::current_path(saved_); }

    // Set when the fixture is constructed, before the test body changes the folder.
    fs::path saved_ = fs::current_path();
};

TEST_F(CurrentDirectoryTest, ReadsTheWorkingFolderAsTheKernelNamesIt) {
    MakeFile(Path("base/a/x.txt"), "x");
    fs::current_path(Path("base"));
    // The kernel gives the path with links resolved, so the expected path is made canonical too,
    // in case the temporary folder is reached through a link.
    EXPECT_EQ(FileSystem::GetCurrentDirectory(), U(fs::canonical(Path("base")).string()));
}

TEST_F(CurrentDirectoryTest, RemovedWorkingFolderReadsAsEmpty) {
    fs::create_directories(Path("gone"));
    fs::current_path(Path("gone"));
    // Linux lets a process's working folder be removed; the folder then has no path, which is
    // reported as an empty string.
    fs::remove(Path("gone"));
    EXPECT_EQ(FileSystem::GetCurrentDirectory(), u"");
}

TEST_F(FileSystemTest, AttributesTellMissingFolderAndFile) {
    MakeFile(Path("file.txt"), "f");
    fs::create_directory(Path("folder"));
    fs::create_symlink(Path("file.txt"), Path("link-to-file"));
    fs::create_symlink(Path("folder"), Path("link-to-folder"));
    fs::create_symlink(Path("gone"), Path("dangling"));
    // Links are judged by their target, so a dangling one counts as missing. A path that goes on
    // below a plain file counts as missing too, not as an error of its own.
    const struct {
        std::string path;
        FileAttributes attributes;
    } cases[] = {
        {"missing", FileAttributes::Missing},
        {"folder", FileAttributes::Directory},
        {"file.txt", FileAttributes::File},
        {"link-to-file", FileAttributes::File},
        {"link-to-folder", FileAttributes::Directory},
        {"dangling", FileAttributes::Missing},
        {"file.txt/child", FileAttributes::Missing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileSystem::GetAttributes(Native(c.path)), c.attributes) << c.path;
}

// ---------------------------------------------------------- byte progress

// The copy loops count every chunk they write, a new file or a replaced one,
// in the counter the copy is given, so that the progress of a big file shows;
// a copy given none counts nowhere.
TEST_P(FileSystemPathsTest, CopiesCountTheirBytesInTheCounterTheyAreGiven) {
    std::string content = Pattern((size_t{20} << 20) + 123, 'c'); // more than one chunk
    MakeFile(Path("big.bin"), content);
    std::atomic<std::int64_t> copied{0};
    ASSERT_EQ(CopyTo(Path("big.bin"), Path("new.bin"), {false, &copied}).error, 0);
    // The second copy replaces the file made by the first and adds to the same counter, which is
    // not reset: 2 × 20971643 = 41943286.
    ASSERT_EQ(CopyTo(Path("big.bin"), Path("new.bin"), {false, &copied}).error, 0);
    std::atomic<std::int64_t> other{0};
    // A copy on another thread with its own counter must not add to the first one. It is joined at
    // once, so the copies do not overlap.
    std::thread elsewhere([&] {
        EXPECT_EQ(CopyTo(Path("big.bin"), Path("other.bin"), {false, &other}).error, 0);
    });
    elsewhere.join();
    // Without a counter the copy must still work, and both totals below must stay as they were.
    ASSERT_EQ(CopyTo(Path("big.bin"), Path("after.bin")).error, 0);
    EXPECT_EQ(copied.load(), 2 * static_cast<std::int64_t>(content.size()));
    EXPECT_EQ(other.load(), static_cast<std::int64_t>(content.size()));
    EXPECT_EQ(TempFolder::ReadFile(Path("after.bin")), content);
}

TEST_F(FileSystemTest, FileSizeOfAFileOnly) {
    MakeFile(Path("five.txt"), "12345");
    fs::create_directories(Path("folder"));
    EXPECT_EQ(FileSystem::FileSize(U(Path("five.txt"))), 5);
    // -1 stands for no size, as 0 is the true size of an empty file; a folder gets it as well as a
    // missing path.
    EXPECT_EQ(FileSystem::FileSize(U(Path("folder"))), -1);
    EXPECT_EQ(FileSystem::FileSize(U(Path("missing.txt"))), -1);
}

} // namespace
