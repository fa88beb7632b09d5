// A file a command writes whole: when its last bytes cannot be stored, the
// error names the file and the reason the disk gave.
#include "app/scripts/WrittenFile.h"

#include "IO/IOError.h"
#include "platform/text/Text.h"
#include "support/FileSizeLimit.h"
#include "support/ScratchDisk.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using Base_ns::String_cl;
using TestSupport::FileSizeLimit;
using TestSupport::ScratchDisk;
using TestSupport::TempFolder;

// What stands in the way of the bytes.
enum class Obstacle { DiskFillsUp, FullDisk, FileSizeLimit };

struct CloseCase {
    const char* name;
    Obstacle obstacle;
    size_t bytes;
    int error;
    const char* reason;
};

// Fills the disk at folder until it takes no more.
void Fill(const std::filesystem::path& folder) {
    std::FILE* filler = std::fopen((folder / "filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    std::fclose(filler);
}

TEST(WrittenFileTest, CloseThatFailsNamesTheFileAndTheReason) {
    // The cases on a disk of their own come last: where no disk can be
    // mounted, the others have been checked before the test is skipped.
    const CloseCase cases[] = {
        {"a file-size limit", Obstacle::FileSizeLimit, 100, EFBIG,
         "文件太大，目标文件系统无法存放"},
        {"the disk fills up while it is written", Obstacle::DiskFillsUp, 3 << 20, ENOSPC,
         "磁盘空间不足"},
        {"only the last bytes, at close, do not fit", Obstacle::FullDisk, 100, ENOSPC,
         "磁盘空间不足"},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::filesystem::path target = folder.Path();
        std::optional<ScratchDisk> disk;
        if (c.obstacle != Obstacle::FileSizeLimit) {
            disk.emplace(ScratchDisk::Kind::Tmpfs, folder.Path(), 1);
            if (!disk->IsMounted())
                GTEST_SKIP() << disk->SkipReason();
            target = disk->MountPoint();
            if (c.obstacle == Obstacle::FullDisk)
                Fill(target);
        }
        std::string path = (target / "copy.bat").string();
        String_cl name(Platform_ns::Utf8ToUtf16(path));
        std::string bytes(c.bytes, 'b');
        std::optional<FileSizeLimit> limit;
        if (c.obstacle == Obstacle::FileSizeLimit) {
            limit.emplace(10);
            if (!limit->Active())
                GTEST_SKIP() << "the file-size limit cannot be set here";
        }
        IO_ns::ContainerFile_cl container;
        container.OpenReplace(name);
        container.Write(bytes.data(), static_cast<int>(bytes.size()));
        try {
            App_ns::CloseWrittenFile(container, name);
            ADD_FAILURE() << "no error raised";
        } catch (const IO_ns::IOError_cl& error) {
            EXPECT_EQ(error.GetErrorNumber(), c.error);
            EXPECT_EQ(error.GetRemark().Std(), name.Std());
            EXPECT_EQ(Platform_ns::Utf16ToUtf8(error.GetDescription().View()),
                      "未能写入文件“" + path + "”：" + c.reason);
        }
        limit.reset();
        EXPECT_FALSE(std::filesystem::exists(path)) << "nothing of the new file remains";
    }
}

} // namespace
