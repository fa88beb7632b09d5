// The small disks the copy tests write to: each is a real mount of its file
// system, open to everyone, what is written to it reaches its image, and once
// it is gone no mount, image or loop device is left behind.
#include "support/ScratchDisk.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using TestSupport::ScratchDisk;
using TestSupport::TempFolder;

// A name of the kernel's mount table with its octal escapes (\040 for a
// space) undone.
std::string Unescaped(const std::string& field) {
    std::string text;
    for (size_t at = 0; at < field.size(); ++at) {
        if (field[at] == '\\' && at + 3 < field.size()) {
            text += static_cast<char>(std::stoi(field.substr(at + 1, 3), nullptr, 8));
            at += 3;
        } else {
            text += field[at];
        }
    }
    return text;
}

// The type of the file system mounted at folder, or empty when none is.
std::string MountTypeAt(const fs::path& folder) {
    std::ifstream table("/proc/self/mountinfo");
    std::string found;
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point, field;
        fields >> id >> parent >> device >> root >> point;
        while (fields >> field && field != "-") {
        }
        std::string type;
        fields >> type;
        if (Unescaped(point) == folder.string())
            found = type; // the last mount there is the one seen
    }
    return found;
}

// True when a loop device still reads the image.
bool LoopDeviceHolds(const fs::path& image) {
    std::error_code error;
    for (fs::directory_iterator device("/sys/block", error), end; !error && device != end;
         device.increment(error)) {
        std::ifstream backing(device->path() / "loop" / "backing_file");
        std::string file;
        if (std::getline(backing, file) && file.rfind(image.string(), 0) == 0)
            return true;
    }
    return false;
}

std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t at = 0; at < size; ++at)
        bytes[at] = static_cast<char>('a' + (at * 7 + at / 4093) % 26);
    return bytes;
}

const char* ExpectedType(ScratchDisk::Kind kind) {
    switch (kind) {
    case ScratchDisk::Kind::Fat:
        return "fuse.fusefat";
    case ScratchDisk::Kind::ExFat:
        return "fuseblk"; // exfat-fuse on its loop device
    case ScratchDisk::Kind::Ntfs:
        return "fuse"; // ntfs-3g on the image file
    case ScratchDisk::Kind::Tmpfs:
        return "tmpfs";
    case ScratchDisk::Kind::Btrfs:
        return "btrfs";
    case ScratchDisk::Kind::Xfs:
        return "xfs";
    }
    return "";
}

class ScratchDiskTest : public testing::TestWithParam<ScratchDisk::Kind> {};

TEST_P(ScratchDiskTest, WrittenFilesSurviveARemountAndNothingStaysBehind) {
    TempFolder folder;
    fs::path point;
    fs::path image;
    // Several clusters on every kind, and not a multiple of any.
    const std::string content = Pattern((300 << 10) + 17);
    {
        ScratchDisk disk(GetParam(), folder.Path());
        if (!disk.IsMounted())
            GTEST_SKIP() << disk.SkipReason();
        point = disk.MountPoint();
        image = disk.Image();
        EXPECT_EQ(MountTypeAt(point), ExpectedType(GetParam()));
        struct stat root {};
        ASSERT_EQ(stat(point.c_str(), &root), 0);
        EXPECT_EQ(root.st_mode & 0777, 0777u) << "the disk's root is open to everyone";

        TempFolder::WriteAt((point / "folder" / "file.bin").string(), content);
        ASSERT_TRUE(disk.Remount()) << disk.SkipReason();
        EXPECT_EQ(MountTypeAt(point), ExpectedType(GetParam()));
        std::string read = TempFolder::ReadFile((point / "folder" / "file.bin").string());
        // A tmpfs has no image: its files go with its mount.
        if (GetParam() != ScratchDisk::Kind::Tmpfs)
            EXPECT_TRUE(read == content) << read.size() << " bytes read";
        else
            EXPECT_EQ(read, "");
    }
    EXPECT_EQ(MountTypeAt(point), "") << "still mounted";
    EXPECT_FALSE(fs::exists(image));
    EXPECT_FALSE(LoopDeviceHolds(image));
    EXPECT_FALSE(fs::exists(point));
}

std::string KindName(const testing::TestParamInfo<ScratchDisk::Kind>& kind) {
    return ScratchDisk::NameOf(kind.param);
}

INSTANTIATE_TEST_SUITE_P(, ScratchDiskTest, testing::ValuesIn(ScratchDisk::AllKinds()), KindName);

} // namespace
