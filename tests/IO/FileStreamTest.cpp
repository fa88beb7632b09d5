/*
 * Checks streams that carry their own file container, so that one object both converts text and
 * owns the file. GetContainer() opens and closes the file, while Write and ReadWord work on the
 * stream. What happens to the file depends on how the stream ends: closed it is kept, destroyed
 * unclosed after writing it is deleted, and a file being read is left alone. Tests with a file
 * size limit cover writes that fail during the stream's work and at Close.
 */
#include "IO/FileStream.h"

#include "IO/ATextOStream.h"
#include "IO/TextIStream.h"
#include "IO/WTextOStream.h"
#include "IOTestSupport.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/resource.h>

namespace {

using Base_ns::String_cl;
using IO_ns::ATextOStream_cl;
using IO_ns::FileStream_tl;
using IO_ns::TextIStream_cl;
using IO_ns::WTextOStream_cl;
using IOTest::Capture;
using IOTest::Text;
using TestSupport::FileSizeLimit;
using TestSupport::TempFolder;

String_cl Name(const std::string& path) {
    return String_cl(Platform_ns::Utf8ToUtf16(path));
}

TEST(FileStreamTest, ClosedFileIsKept) {
    TempFolder folder;
    {
        FileStream_tl<WTextOStream_cl> stream;
        // The test writes a single letter, yet the file starts with FF FE: the wide stream adds
        // the byte order mark itself, and the letter follows as 61 00.
        stream.GetContainer().OpenWrite(Name(folder / "Result.txt"));
        stream.Write(Text(u"a"));
        stream.GetContainer().Close();
    }
    EXPECT_EQ(IOTest::Hex(TempFolder::ReadFile(folder / "Result.txt")), "FF FE 61 00");
}

// A command that fails while writing leaves no file behind.
TEST(FileStreamTest, FileOfAFailedCommandIsDeleted) {
    TempFolder folder;
    std::string path = folder / "batch.bat";
    // The exception unwinds the block and destroys the stream without Close, which is what deletes
    // the file. The check before the throw shows that it existed.
    EXPECT_THROW(
        {
            FileStream_tl<ATextOStream_cl> stream(936);
            stream.GetContainer().OpenWrite(Name(path));
            stream.Write(Text(u"md \"Out\"\r\n"));
            ASSERT_TRUE(std::filesystem::exists(path));
            throw std::runtime_error("the command failed");
        },
        std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(FileStreamTest, FileBeingReadIsKeptUnclosed) {
    TempFolder folder;
    folder.WriteFile("PathInfo.txt", "a\r\n");
    {
        FileStream_tl<TextIStream_cl> stream;
        stream.GetContainer().OpenRead(Name(folder / "PathInfo.txt"));
        String_cl word;
        EXPECT_EQ(stream.ReadWord(word), 1);
    }
    EXPECT_EQ(TempFolder::ReadFile(folder / "PathInfo.txt"), "a\r\n");
}

// A file stream of each kind; the 8-bit one writes in code page 936.
template <typename Stream> struct StreamOnFile : FileStream_tl<Stream> {};
// The typed test creates its stream without arguments, but the 8-bit stream needs a code page, so
// this specialization supplies it.
template <> struct StreamOnFile<ATextOStream_cl> : FileStream_tl<ATextOStream_cl> {
    StreamOnFile() : FileStream_tl<ATextOStream_cl>(936) {}
};

template <typename Stream> class FileStreamFullDiskTest : public testing::Test {};
using OutputStreams = testing::Types<WTextOStream_cl, ATextOStream_cl>;
TYPED_TEST_SUITE(FileStreamFullDiskTest, OutputStreams);

// A real file whose writes fail once the buffer goes to disk: the user is told
// there is no room, and the partly written file is gone.
TYPED_TEST(FileStreamFullDiskTest, NoRoomRaisesAndLeavesNoFile) {
    TempFolder folder;
    std::string path = folder / "out.txt";
    // Declared outside the block so that the result outlives the limit, which is in force only
    // while the stream works.
    IOTest::RaisedError error;
    {
        FileSizeLimit limit(1000);
        if (!limit.Active())
            GTEST_SKIP() << "the file size limit cannot be set here";
        error = Capture([&] {
            // Living inside the lambda, the stream is destroyed as the error leaves it, so the
            // file is already gone when the checks run.
            StreamOnFile<TypeParam> stream;
            stream.GetContainer().OpenWrite(Name(path));
            // A line takes 18 bytes in code page 936 and 28 in UTF-16, so 10000 lines far exceed
            // the container's 30720-byte buffer and the failure comes from Write, not from Close.
            for (int line = 0; line < 10000; ++line)
                stream.Write(Text(u"C:\\目录\\文件.txt\r\n"));
            stream.GetContainer().Close();
        });
    }
    ASSERT_TRUE(error.raised);
    EXPECT_FALSE(error.isSysError);
    EXPECT_EQ(error.message, "没有足够的空间写。");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(FileStreamTest, ContainerReportsBytesLostAtClose) {
    TempFolder folder;
    FileSizeLimit limit(10);
    if (!limit.Active())
        GTEST_SKIP() << "the file size limit cannot be set here";
    FileStream_tl<ATextOStream_cl> stream(936);
    stream.GetContainer().OpenWrite(Name(folder / "short.txt"));
    // These 19 bytes fit in the buffer, so Write succeeds and the limit of 10 is first met at
    // Close. Close raises nothing; its result is the sign of the loss, so callers have to check
    // it.
    stream.Write(Text(u"more than ten bytes"));
    EXPECT_FALSE(stream.GetContainer().Close());
}

} // namespace
