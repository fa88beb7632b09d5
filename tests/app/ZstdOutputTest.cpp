// The .tar.zst's last stage: what it writes is one frame that libzstd's own
// decoder turns back into the bytes given, and a write that fails is reported.
#include "app/ZstdOutput.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <zstd.h>

namespace {

using App_ns::ZstdOutput;
using TestSupport::TempFolder;

// Random bytes (kept as they are) then text (compressed well): together more
// than one output buffer, in the pieces of uneven size a tar stream comes in.
std::string Input() {
    std::string bytes;
    std::uint64_t state = 88172645463325252ULL;
    for (int i = 0; i < (3 << 20); ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        bytes += static_cast<char>(state);
    }
    for (int line = 0; line < 100000; ++line)
        bytes += "第 " + std::to_string(line) + " 行: the quick brown fox\n";
    return bytes;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Decompressed(const std::string& frame) {
    std::string bytes;
    ZSTD_DCtx* context = ZSTD_createDCtx();
    std::string chunk(ZSTD_DStreamOutSize(), '\0');
    ZSTD_inBuffer in{frame.data(), frame.size(), 0};
    std::size_t left = 1;
    while (in.pos < in.size) {
        ZSTD_outBuffer out{chunk.data(), chunk.size(), 0};
        left = ZSTD_decompressStream(context, &out, &in);
        if (ZSTD_isError(left))
            break;
        bytes.append(chunk.data(), out.pos);
    }
    ZSTD_freeDCtx(context);
    return left == 0 ? bytes : "(not one whole frame)";
}

class ZstdOutputTest : public testing::TestWithParam<int> {};

TEST_P(ZstdOutputTest, WritesOneFrameThatDecodesToTheBytesGiven) {
    TempFolder folder;
    std::string path = (folder.Path() / "out.zst").string();
    int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(descriptor, 0);
    std::string input = Input();
    {
        ZstdOutput output(descriptor, 3, GetParam());
        std::size_t at = 0;
        for (std::size_t piece = 1; at < input.size(); piece = piece * 7 % 1000003 + 512) {
            std::size_t count = std::min(piece, input.size() - at);
            ASSERT_EQ(output.Write(input.data() + at, count), 0);
            at += count;
        }
        ASSERT_EQ(output.Finish(), 0);
    }
    close(descriptor);
    std::string frame = ReadAll(path);
    EXPECT_GT(frame.size(), std::size_t{3} << 20);
    EXPECT_LT(frame.size(), input.size());
    EXPECT_EQ(ZSTD_findFrameCompressedSize(frame.data(), frame.size()), frame.size());
    EXPECT_TRUE(Decompressed(frame) == input);
}

// No workers: compressed on the writing thread; two: beside it.
INSTANTIATE_TEST_SUITE_P(Workers, ZstdOutputTest, testing::Values(0, 2));

TEST(ZstdOutputFullDiskTest, AFullDiskIsReportedWithItsReason) {
    int descriptor = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    std::string input = Input();
    int error = 0;
    {
        ZstdOutput output(descriptor, 3, 2);
        error = output.Write(input.data(), input.size());
        if (error == 0)
            error = output.Finish();
    }
    close(descriptor);
    EXPECT_EQ(error, ENOSPC);
}

} // namespace
