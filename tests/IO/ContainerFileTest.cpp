/*
 * Checks a buffered file container through its whole life: opening for reading, writing or
 * replacing, moving the position, closing, and being destroyed unclosed. Calls made in the wrong
 * mode or with a null pointer raise internal errors, and failed opens raise user errors with the
 * file name and the reason. Reads, writes and closes that fail on an open file return false
 * instead, and Error() holds the errno of a full disk. A file opened for writing survives only if
 * Close is called before destruction. Most tests work in a fresh temporary folder, and the disk
 * tests mount a small file system inside one.
 */
#include "IO/ContainerFile.h"

#include "IOTestSupport.h"
#include "support/ScratchDisk.h"
#include "support/TempFolder.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

using Base_ns::String_cl;
using IO_ns::ContainerFile_cl;
using IO_ns::IOError_cl;
using IOTest::Bytes;
using IOTest::Capture;
using IOTest::Text;
using TestSupport::TempFolder;

// Test paths are UTF-8 while the container takes UTF-16 names, so each path is converted here
// first.
String_cl Name(const std::string& path) {
    return String_cl(Platform_ns::Utf8ToUtf16(path));
}

class ContainerFileTest : public testing::Test {
protected:
    // A file holding bytes, opened for reading.
    std::unique_ptr<ContainerFile_cl> OpenWith(const std::string& bytes) {
        // The file is always in.bin, so a second call in the same test would overwrite the first
        // file.
        folder_.WriteFile("in.bin", bytes);
        auto container = std::make_unique<ContainerFile_cl>();
        container->OpenRead(Name(folder_ / "in.bin"));
        return container;
    }

    TempFolder folder_;
};

TEST_F(ContainerFileTest, WrittenBytesReadBackExactly) {
    // Zero, CR LF, a lone LF, 1A and bytes above 7F are values that a text mode or string handling
    // could change or stop at.
    std::string bytes = Bytes("00 0D 0A 0A 1A FF FE 80");
    {
        ContainerFile_cl out;
        out.OpenWrite(Name(folder_ / "a.bin"));
        EXPECT_TRUE(out.Write(bytes.data(), static_cast<int>(bytes.size())));
        // The position counts bytes accepted by Write, even though these eight still fit in the
        // buffer.
        EXPECT_EQ(out.GetPosition(), 8);
        EXPECT_TRUE(out.Close());
    }
    EXPECT_EQ(TempFolder::ReadFile(folder_ / "a.bin"), bytes);

    ContainerFile_cl in;
    in.OpenRead(Name(folder_ / "a.bin"));
    // Filled with question marks so that a byte Read failed to store would show up in the
    // comparison.
    std::string back(8, '?');
    EXPECT_TRUE(in.Read(back.data(), 8));
    EXPECT_EQ(back, bytes);
}

TEST_F(ContainerFileTest, WriteOfNoBytesSucceedsAndWritesNothing) {
    ContainerFile_cl out;
    out.OpenWrite(Name(folder_ / "empty.bin"));
    // A real address is needed even for a count of 0, because a null pointer raises an error
    // whatever the count.
    char byte = 'x';
    EXPECT_TRUE(out.Write(&byte, 0));
    out.Close();
    EXPECT_EQ(std::filesystem::file_size(folder_ / "empty.bin"), 0u);
}

TEST_F(ContainerFileTest, SmallFileReachesTheDiskOnlyAtClose) {
    ContainerFile_cl out;
    out.OpenWrite(Name(folder_ / "small.bin"));
    // Written in pieces, as the streams write, until the buffer is exactly full.
    std::string piece(1024, 'b');
    // The buffer holds 30720 bytes, so this is 30 pieces. The buffer size must stay a multiple of
    // 1024, or the loop would end with the buffer not quite full.
    const int pieces = ContainerFile_cl::kBufferSize / 1024;
    for (int i = 0; i < pieces; ++i)
        ASSERT_TRUE(out.Write(piece.data(), static_cast<int>(piece.size())));
    // A buffer that is exactly full is not yet written out; the flush waits for a byte that no
    // longer fits.
    EXPECT_EQ(std::filesystem::file_size(folder_ / "small.bin"), 0u);
    // Byte 30721 pushes the 30720 buffered bytes to disk and then waits in the buffer itself until
    // Close.
    ASSERT_TRUE(out.Write("c", 1));
    EXPECT_EQ(std::filesystem::file_size(folder_ / "small.bin"), 30720u);
    out.Close();
    EXPECT_EQ(std::filesystem::file_size(folder_ / "small.bin"), 30721u);
}

TEST_F(ContainerFileTest, ReadAtTheEndFailsForGood) {
    auto in = OpenWith("abc");
    char bytes[3];
    ASSERT_TRUE(in->Read(bytes, 3));
    // Reading exactly the last byte still succeeds; it is the next read, with nothing left, that
    // fails and marks the end as reached.
    EXPECT_FALSE(in->Read(bytes, 1));
    EXPECT_EQ(in->GetPosition(), 3);
    // True makes the offset absolute, false relative to the current position. Moving back changes
    // the position but does not clear the end mark.
    in->SetPosition(0, true);
    EXPECT_EQ(in->GetPosition(), 0);
    EXPECT_FALSE(in->Read(bytes, 1)) << "the end stays reached after moving back";
}

TEST_F(ContainerFileTest, ShortReadKeepsTheBytesAndThePosition) {
    auto in = OpenWith("xyz");
    char bytes[2] = {'-', '-'};
    ASSERT_TRUE(in->Read(bytes, 2));
    bytes[0] = bytes[1] = '-';
    // One byte is left and two are wanted: the z is stored, Read returns false, and the position
    // stays at 2 instead of moving to 3. Callers therefore cannot learn from the position how many
    // bytes arrived.
    EXPECT_FALSE(in->Read(bytes, 2));
    EXPECT_EQ(bytes[0], 'z');
    EXPECT_EQ(in->GetPosition(), 2);
}

// Before the failure a relative move works as usual, 2 + 3 = 5. After the failed read the base is
// -1 instead of 5, so the same move gives -1 + 3 = 2. Code that goes on after a failed read should
// use absolute positions.
TEST_F(ContainerFileTest, RelativeMoveCountsFromMinusOneOnceFailed) {
    auto in = OpenWith("abcdef");
    in->SetPosition(2, true);
    in->SetPosition(3, false);
    EXPECT_EQ(in->GetPosition(), 5);
    char bytes[4];
    EXPECT_FALSE(in->Read(bytes, 4));
    in->SetPosition(3, false);
    EXPECT_EQ(in->GetPosition(), 2);
}

TEST_F(ContainerFileTest, SeekToEndAndOverwrite) {
    ContainerFile_cl out;
    out.OpenWrite(Name(folder_ / "seek.bin"));
    out.Write("abcdef", 6);
    // Overwriting at 1 replaces the b and leaves the position at 2. SeekToEnd must then count the
    // six bytes written so far, although so little data may still be in the buffer, and the last
    // write lands at 6.
    out.SetPosition(1, true);
    out.Write("X", 1);
    out.SeekToEnd();
    EXPECT_EQ(out.GetPosition(), 6);
    out.Write("!", 1);
    out.Close();
    EXPECT_EQ(TempFolder::ReadFile(folder_ / "seek.bin"), "aXcdef!");
}

TEST_F(ContainerFileTest, PositionIsMinusOneWithoutAnOpenFile) {
    ContainerFile_cl container;
    EXPECT_EQ(container.GetPosition(), -1);
    container.OpenWrite(Name(folder_ / "p.bin"));
    EXPECT_EQ(container.GetPosition(), 0);
    // Close returns the container to the state it had before opening, so the position is -1 again,
    // not the last one reached.
    container.Close();
    EXPECT_EQ(container.GetPosition(), -1);
}

// One wrong call: how the container is opened beforehand, the call itself, and the message it must
// raise.
struct MisuseCase {
    const char* name;
    // 0: never opened, 'r': opened for reading, 'w': opened for writing.
    char opened;
    std::function<void(ContainerFile_cl&)> action;
    const char* message;
};

// Names the case in test lists and failure messages.
void PrintTo(const MisuseCase& c, std::ostream* out) {
    *out << c.name;
}

class ContainerFileMisuseTest : public testing::TestWithParam<MisuseCase> {};

TEST_P(ContainerFileMisuseTest, RaisesTheInternalError) {
    const MisuseCase& c = GetParam();
    TempFolder folder;
    // The file has to exist for the rows that open it for reading, or OpenRead would raise its own
    // error outside Capture.
    folder.WriteFile("f.bin", "data");
    ContainerFile_cl container;
    if (c.opened == 'r')
        container.OpenRead(Name(folder / "f.bin"));
    if (c.opened == 'w')
        container.OpenWrite(Name(folder / "f.bin"));
    IOTest::RaisedError error = Capture([&] { c.action(container); });
    ASSERT_TRUE(error.raised);
    // Misuse by the calling code counts as a system error, unlike a failed open, which is meant
    // for the user and has this flag false.
    EXPECT_TRUE(error.isSysError);
    EXPECT_EQ(error.message, c.message);
    EXPECT_EQ(error.className, "ContainerFile_cl");
    EXPECT_EQ(error.remark, "");
    EXPECT_TRUE(error.file.ends_with("ContainerFile.cpp")) << error.file;
}

// A valid address for the rows whose pointer is not at fault. It has static storage, so the
// lambdas in the table can use it without a capture.
char gByte[4];
const char* const kNoRead = "在读模式没有开启的情况下进行了读相关操作。";
const char* const kNoWrite = "在写模式没有开启的情况下进行了写相关操作。";
const char* const kNull = "空指针。";

// The last two rows fix the order of the checks: on an unopened container a null pointer gives the
// null message, not the mode message, even with a count of 0. The pointer is tested first, then
// the mode.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContainerFileMisuseTest,
    testing::Values(
        MisuseCase{"WriteOnReader", 'r', [](ContainerFile_cl& c) { c.Write(gByte, 1); }, kNoWrite},
        MisuseCase{"ReadOnWriter", 'w', [](ContainerFile_cl& c) { c.Read(gByte, 1); }, kNoRead},
        MisuseCase{"WriteNeverOpened", 0, [](ContainerFile_cl& c) { c.Write(gByte, 1); }, kNoWrite},
        MisuseCase{"ReadNeverOpened", 0, [](ContainerFile_cl& c) { c.Read(gByte, 1); }, kNoRead},
        MisuseCase{"WriteNull", 'w', [](ContainerFile_cl& c) { c.Write(nullptr, 1); }, kNull},
        MisuseCase{"ReadNull", 'r', [](ContainerFile_cl& c) { c.Read(nullptr, 1); }, kNull},
        MisuseCase{"WriteNullNeverOpened", 0, [](ContainerFile_cl& c) { c.Write(nullptr, 0); },
                   kNull},
        MisuseCase{"ReadNullNeverOpened", 0, [](ContainerFile_cl& c) { c.Read(nullptr, 0); },
                   kNull}),
    [](const testing::TestParamInfo<MisuseCase>& testCase) { return testCase.param.name; });

TEST_F(ContainerFileTest, OpenReadOfAMissingFileNamesItAndCreatesNothing) {
    std::string path = folder_ / "missing.txt";
    ContainerFile_cl container;
    // The error is caught by its own type here to reach its errno. The message keeps the markers
    // %1 and %2; the description has them filled in, %1 with the remark, which is the path, and %2
    // with the words for the errno.
    try {
        container.OpenRead(Name(path));
        FAIL() << "no error raised";
    } catch (const IO_ns::IOError_cl& error) {
        EXPECT_FALSE(error.IsSysError());
        EXPECT_EQ(IOTest::Utf8(error.GetMessage()), "未能打开文件“%1”：%2");
        EXPECT_EQ(IOTest::Utf8(error.GetRemark()), path);
        EXPECT_EQ(error.GetErrorNumber(), ENOENT);
        EXPECT_EQ(IOTest::Utf8(error.GetDescription()), "未能打开文件“" + path + "”：源文件不存在");
        EXPECT_EQ(IOTest::Utf8(error.GetClassName()), "ContainerFile_cl");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    // A failed open leaves the container unopened, as the position shows.
    EXPECT_EQ(container.GetPosition(), -1);
}

// One open that must fail, with the path tried and the reason expected.
struct OpenFailureCase {
    const char* name;
    bool forWriting;
    // Path below the test folder; the folder holds a file "plain", a folder "dir",
    // a named pipe "pipe" (opening it must not wait for a writer) and a link
    // "loop" that leads to itself.
    std::string path;
    // The reason the box gives after the quoted name.
    const char* reason;
};

// Names the case in test lists and failure messages.
void PrintTo(const OpenFailureCase& c, std::ostream* out) {
    *out << c.name;
}

class ContainerFileOpenFailureTest : public testing::TestWithParam<OpenFailureCase> {};

// The error names the step, the file in quotes and the reason the system gave.
TEST_P(ContainerFileOpenFailureTest, RaisesTheUserErrorWithTheNameAndTheReason) {
    const OpenFailureCase& c = GetParam();
    TempFolder folder;
    folder.WriteFile("plain", "x");
    std::filesystem::create_directory(folder.Path() / "dir");
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    // The link target is relative to the folder that holds the link, so it resolves to the link
    // itself and the kernel gives up with ELOOP.
    std::filesystem::create_symlink("loop", folder.Path() / "loop");
    String_cl name = Name(folder / c.path);
    ContainerFile_cl container;
    IOTest::RaisedError error = Capture([&] {
        if (c.forWriting)
            container.OpenWrite(name);
        else
            container.OpenRead(name);
    });
    ASSERT_TRUE(error.raised);
    EXPECT_FALSE(error.isSysError);
    std::string step = c.forWriting ? "未能创建文件" : "未能打开文件";
    EXPECT_EQ(error.message, step + "“%1”：%2");
    EXPECT_EQ(error.remark, IOTest::Utf8(name));
    EXPECT_EQ(error.description, step + "“" + IOTest::Utf8(name) + "”：" + c.reason);
    // The failed open must not have touched the neighbouring file, which matters most for the rows
    // that write to a path below it.
    EXPECT_EQ(TempFolder::ReadFile(folder / "plain"), "x");
}

// 304 bytes, above the 255 that Linux file systems commonly allow for one name.
const std::string kOverlongName = std::string(300, 'n') + ".txt";

// A missing path is worded by direction: reading reports that the source file does not exist,
// writing that the destination folder does not, since a missing file is no obstacle to creating
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContainerFileOpenFailureTest,
    testing::Values(
        OpenFailureCase{"ReadMissing", false, "none.txt", "源文件不存在"},
        OpenFailureCase{"ReadMissingFolder", false, "nowhere/a.txt", "源文件不存在"},
        OpenFailureCase{"ReadBelowAFile", false, "plain/a.txt", "路径中有一项不是目录"},
        OpenFailureCase{"ReadFolder", false, "dir", "是一个目录"},
        OpenFailureCase{"ReadNamedPipe", false, "pipe", "不是普通文件（管道、套接字或设备）"},
        OpenFailureCase{"ReadLinkLoop", false, "loop", "符号链接层数过多"},
        OpenFailureCase{"ReadOverlongName", false, kOverlongName, "名称太长"},
        OpenFailureCase{"WriteMissingFolder", true, "nowhere/a.txt", "目标文件夹不存在"},
        OpenFailureCase{"WriteBelowAFile", true, "plain/a.txt", "路径中有一项不是目录"},
        OpenFailureCase{"WriteFolder", true, "dir", "是一个目录"},
        OpenFailureCase{"WriteLinkLoop", true, "loop", "符号链接层数过多"},
        OpenFailureCase{"WriteOverlongName", true, kOverlongName, "名称太长"}),
    [](const testing::TestParamInfo<OpenFailureCase>& testCase) { return testCase.param.name; });

TEST_F(ContainerFileTest, OpenWriteTruncates) {
    folder_.WriteFile("old.txt", "previous content");
    ContainerFile_cl out;
    out.OpenWrite(Name(folder_ / "old.txt"));
    // The old content is gone as soon as the file is opened, before the first write. OpenReplace
    // is the way to keep it until Close.
    EXPECT_EQ(std::filesystem::file_size(folder_ / "old.txt"), 0u);
    out.Write("new", 3);
    out.Close();
    EXPECT_EQ(TempFolder::ReadFile(folder_ / "old.txt"), "new");
}

TEST_F(ContainerFileTest, SecondOpenFailsAndKeepsTheFirstFile) {
    ContainerFile_cl out;
    out.OpenWrite(Name(folder_ / "first.txt"));
    // The container handles one file at a time. The second open raises before creating anything,
    // and the first file stays open and can be closed normally.
    EXPECT_TRUE(Capture([&] { out.OpenWrite(Name(folder_ / "second.txt")); }).raised);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "second.txt"));
    out.Close();
    EXPECT_TRUE(std::filesystem::exists(folder_ / "first.txt"));
}

TEST_F(ContainerFileTest, WrittenFileIsKeptAfterClose) {
    {
        ContainerFile_cl out;
        out.OpenWrite(Name(folder_ / "kept.txt"));
        out.Write("k", 1);
        out.Close();
    }
    EXPECT_EQ(TempFolder::ReadFile(folder_ / "kept.txt"), "k");
}

TEST_F(ContainerFileTest, FileBeingWrittenIsDeletedWhenDestroyedUnclosed) {
    {
        ContainerFile_cl out;
        out.OpenWrite(Name(folder_ / "gone.txt"));
        std::string block(40000, 'g'); // more than the buffer: part is on disk
        out.Write(block.data(), static_cast<int>(block.size()));
        // Shows that the file was there before the destructor ran, so its absence below means it
        // was deleted and not simply never created.
        ASSERT_TRUE(std::filesystem::exists(folder_ / "gone.txt"));
    }
    EXPECT_FALSE(std::filesystem::exists(folder_ / "gone.txt"));
}

// OpenReplace: the old file stays whole until Close has put the new one in its
// place; unclosed or failing, the new one never appears.
TEST_F(ContainerFileTest, ReplacingFileAppearsWholeAtClose) {
    folder_.WriteFile("r.bat", "old");
    ContainerFile_cl out;
    out.OpenReplace(Name(folder_ / "r.bat"));
    std::string block(40000, 'n'); // more than the buffer: part is written out
    ASSERT_TRUE(out.Write(block.data(), static_cast<int>(block.size())));
    // More than a buffer has been written out by now, yet the target still reads as old, so the
    // new bytes must be going to another file until Close.
    EXPECT_EQ(TempFolder::ReadFile(folder_ / "r.bat"), "old");
    EXPECT_TRUE(out.Close());
    EXPECT_EQ(TempFolder::ReadFile(folder_ / "r.bat"), block);
}

TEST_F(ContainerFileTest, ReplacingFileDestroyedUnclosedLeavesTheOldOne) {
    folder_.WriteFile("r.bat", "old");
    {
        ContainerFile_cl out;
        out.OpenReplace(Name(folder_ / "r.bat"), true);
        std::string block(40000, 'n');
        out.Write(block.data(), static_cast<int>(block.size()));
    }
    EXPECT_EQ(TempFolder::ReadFile(folder_ / "r.bat"), "old");
    // Counts the folder's entries: r.bat alone may remain, so the unfinished new file must be
    // removed as well and not just left unused.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

// Both problems are reported by OpenReplace itself, before any data is written, and in the same
// words as OpenWrite uses.
TEST_F(ContainerFileTest, ReplacingAFolderOrInAMissingFolderRaises) {
    std::filesystem::create_directory(folder_.Path() / "dir");
    const struct {
        const char* path;
        const char* reason;
    } cases[] = {{"dir", "是一个目录"}, {"nowhere/r.bat", "目标文件夹不存在"}};
    for (const auto& c : cases) {
        ContainerFile_cl out;
        IOTest::RaisedError error = Capture([&] { out.OpenReplace(Name(folder_ / c.path)); });
        ASSERT_TRUE(error.raised) << c.path;
        EXPECT_EQ(error.message, "未能创建文件“%1”：%2") << c.path;
        EXPECT_EQ(error.remark, folder_ / c.path) << c.path;
        EXPECT_EQ(error.description, "未能创建文件“" + (folder_ / c.path) + "”：" + c.reason)
            << c.path;
    }
}

// A disk of 1 MiB mounted for the test: a file larger than it does not fit,
// and remounted read-only it takes no new file at all.
class ContainerFileDiskTest : public testing::Test {
protected:
    // Mounting can fail, for instance without the rights for it. Skipping in SetUp keeps the test
    // body from running against the ordinary disk.
    void SetUp() override {
        if (!disk_.IsMounted())
            GTEST_SKIP() << disk_.SkipReason();
    }

    std::string OnDisk(const char* name) const { return (disk_.MountPoint() / name).string(); }
    // A remount changes the flags of the existing mount, so source and type can be null. It
    // returns false if the kernel refuses.
    bool MakeReadOnly() const {
        return mount(nullptr, disk_.MountPoint().c_str(), nullptr, MS_REMOUNT | MS_RDONLY,
                     nullptr) == 0;
    }

    // The order of these two members matters: disk_ mounts inside folder_, so folder_ must be
    // built first, and in reverse order the disk goes before the folder that contains it.
    TempFolder folder_;
    TestSupport::ScratchDisk disk_{TestSupport::ScratchDisk::Kind::Tmpfs, folder_.Path(), 1};
};

TEST_F(ContainerFileDiskTest, CreatingOnAReadOnlyDiskNamesTheFileAndTheCause) {
    ASSERT_TRUE(MakeReadOnly());
    // Creating and replacing must both fail at the open, and the description names the path asked
    // for in either case.
    for (bool replacing : {false, true}) {
        std::string path = OnDisk("Result.txt");
        ContainerFile_cl out;
        IOTest::RaisedError error = Capture([&] {
            if (replacing)
                out.OpenReplace(Name(path));
            else
                out.OpenWrite(Name(path));
        });
        ASSERT_TRUE(error.raised) << replacing;
        EXPECT_EQ(error.description, "未能创建文件“" + path + "”：文件系统只读") << replacing;
    }
}

// Bytes that do not fit make the close fail, and Error() keeps why.
TEST_F(ContainerFileDiskTest, BytesThatDoNotFitLeaveTheReasonForTheOwner) {
    // 3 MiB, three times the size of the disk and far more than the buffer, so Write itself
    // already meets the full disk.
    std::string block(3 << 20, 'b');
    for (bool replacing : {false, true}) {
        ContainerFile_cl out;
        if (replacing)
            out.OpenReplace(Name(OnDisk("r.bat")));
        else
            out.OpenWrite(Name(OnDisk("w.bat")));
        EXPECT_EQ(out.Error(), 0) << replacing;
        EXPECT_FALSE(out.Write(block.data(), static_cast<int>(block.size()))) << replacing;
        // Close must report the failure again for callers that ignored the result of Write, and
        // the errno has to remain readable after it.
        EXPECT_FALSE(out.Close()) << replacing;
        EXPECT_EQ(out.Error(), ENOSPC) << replacing;
    }
}

TEST_F(ContainerFileTest, FileBeingReadIsKeptWhenDestroyedUnclosed) {
    // Destroys the container without Close. Deletion on destruction applies to files being
    // written, so a source file must survive it.
    OpenWith("keep me").reset();
    EXPECT_EQ(TempFolder::ReadFile(folder_ / "in.bin"), "keep me");
}

// A name from a picker is the file system's own: a backslash in it is part of
// the name, not a separator.
TEST_F(ContainerFileTest, NamesReachTheKernelAsUtf8ByteForByte) {
    std::filesystem::create_directories(folder_.Path() / "目录");
    String_cl name = Name(folder_.Path().string()) + Text(u"/目录/子\\文件.txt");
    ContainerFile_cl out;
    out.OpenWrite(name);
    out.Write("z", 1);
    out.Close();
    EXPECT_EQ(TempFolder::ReadFile(folder_ / "目录/子\\文件.txt"), "z");
    // Had the backslash been taken as a separator, a folder with the first part of the name would
    // exist here.
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "目录/子"));
}

} // namespace
