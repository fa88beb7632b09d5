// The one owner of a descriptor: opening to read with or without following a
// link, a duplicate that outlives the original, a move that hands it on, and a
// read that fills what it can.
#include "platform/files/FileDescriptor.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <utility>

using Platform_ns::FileDescriptor;
using TestSupport::TempFolder;

namespace {

namespace fs = std::filesystem;

TEST(FileDescriptorTest, OpensToReadFollowingALinkOnlyWhenAsked) {
    TempFolder root;
    TempFolder::WriteAt(root / "file.txt", "content");
    fs::create_symlink("file.txt", root / "link");
    FileDescriptor file;
    // Without following, a link as the last part of the path is refused with ELOOP, and the object
    // stays closed.
    EXPECT_EQ(file.OpenToRead(AT_FDCWD, (root / "link").c_str(), false), ELOOP);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.OpenToRead(AT_FDCWD, (root / "missing").c_str(), true), ENOENT);
    ASSERT_EQ(file.OpenToRead(AT_FDCWD, (root / "link").c_str(), true), 0);
    struct stat status {};
    ASSERT_EQ(FileDescriptor::StatusOf(file.Get(), status), 0);
    // 7 is the length of "content"; the link itself would report 8, the length of "file.txt", so
    // the size shows that the target was opened.
    EXPECT_EQ(status.st_size, 7);
    EXPECT_EQ(FileDescriptor::StatusOf(-1, status), EBADF);
}

TEST(FileDescriptorTest, ADuplicateReadsOnAfterTheOriginalIsClosed) {
    TempFolder root;
    TempFolder::WriteAt(root / "file.txt", "0123456789");
    FileDescriptor original;
    ASSERT_EQ(original.OpenToRead(AT_FDCWD, (root / "file.txt").c_str(), false), 0);
    FileDescriptor copy;
    // A duplicate is another descriptor number on the same open file, offset included. Nothing was
    // read through the original, so the duplicate starts at byte 0.
    ASSERT_EQ(copy.Duplicate(original.Get()), 0);
    EXPECT_NE(copy.Get(), original.Get());
    EXPECT_EQ(original.Close(), 0);

    // Both kinds of move must pass on this very number and not make another duplicate.
    const int held = copy.Get();
    FileDescriptor moved(std::move(copy));
    EXPECT_EQ(moved.Get(), held);
    EXPECT_FALSE(copy.IsOpen()); // NOLINT(bugprone-use-after-move): the move empties it
    copy = std::move(moved);
    EXPECT_EQ(copy.Get(), held);

    std::string bytes(4, '\0');
    // The ten bytes go in three reads: 4 leave the offset at 4, a request for 100 gets the
    // remaining 6, and the next gets 0 at the end of the file.
    EXPECT_EQ(Platform_ns::ReadUpTo(copy.Get(), bytes.data(), bytes.size()), 4);
    EXPECT_EQ(bytes, "0123");
    bytes.assign(100, '\0');
    EXPECT_EQ(Platform_ns::ReadUpTo(copy.Get(), bytes.data(), bytes.size()), 6)
        << "the end of the file ends the read";
    EXPECT_EQ(bytes.substr(0, 6), "456789");
    EXPECT_EQ(Platform_ns::ReadUpTo(copy.Get(), bytes.data(), bytes.size()), 0);

    // The object held an open descriptor until now; a failed duplication leaves it closed.
    EXPECT_EQ(copy.Duplicate(-1), EBADF);
    EXPECT_FALSE(copy.IsOpen());
}

TEST(FileDescriptorTest, AReadFillsFromAPipeAcrossShortReads) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    FileDescriptor reading(ends[0]);
    FileDescriptor writing(ends[1]);
    ASSERT_EQ(Platform_ns::WriteAll(writing.Get(), "abc", 3), 0);
    ASSERT_EQ(Platform_ns::WriteAll(writing.Get(), "de", 2), 0);
    // Without this close the read below would wait for the three bytes missing from its eight;
    // with the writing end gone, the pipe ends after five.
    ASSERT_EQ(writing.Close(), 0);
    std::string bytes(8, '\0');
    EXPECT_EQ(Platform_ns::ReadUpTo(reading.Get(), bytes.data(), bytes.size()), 5);
    EXPECT_EQ(bytes.substr(0, 5), "abcde");
    // A failure gives -1 with the reason in errno, distinct from the 0 of an end of file.
    EXPECT_EQ(Platform_ns::ReadUpTo(-1, bytes.data(), 1), -1);
    EXPECT_EQ(errno, EBADF);
}

} // namespace
