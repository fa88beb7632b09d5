#pragma once
// A small disk of its own for one test: an image of the chosen file system,
// made under a folder the test gives and mounted there the way a desktop
// mounts a USB stick (FAT, exFAT and NTFS through FUSE, btrfs and xfs on a
// loop device) or a tmpfs. Its root is writable by everyone where the file
// system allows it. The destructor unmounts it, waits until its FUSE program
// has written everything and ended, detaches its loop device and removes the
// image, also after a failed test; declare the disk before anything that
// keeps a file or folder on it open.
//
// A disk that cannot be had here (a tool missing, no /dev/fuse, no loop
// device, no right to mount) says why in one line:
//
//     ScratchDisk disk(ScratchDisk::Kind::ExFat, folder.Path());
//     if (!disk.IsMounted())
//         GTEST_SKIP() << disk.SkipReason();
//
// fusefat hangs, and damages its image, when a file is unlinked or renamed
// under a name that differs from its own only in case: FAT fixtures keep such
// steps out.
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace TestSupport {

class ScratchDisk {
public:
    enum class Kind { Fat, ExFat, Ntfs, Tmpfs, Btrfs, Xfs };

    // sizeMiB 0 takes the kind's usual size; btrfs and xfs are never made
    // smaller than their tools accept (110 and 300 MiB). Images are sparse.
    ScratchDisk(Kind kind, const std::filesystem::path& folder, int sizeMiB = 0);
    ~ScratchDisk();
    ScratchDisk(const ScratchDisk&) = delete;
    ScratchDisk& operator=(const ScratchDisk&) = delete;

    bool IsMounted() const { return mounted_; }
    // Why the disk is not mounted; empty while it is.
    const std::string& SkipReason() const { return reason_; }
    Kind GetKind() const { return kind_; }
    const std::filesystem::path& MountPoint() const { return mountPoint_; }
    const std::filesystem::path& Image() const { return image_; }

    // Unmounts the disk, lets go of it as the destructor does, and mounts the
    // same image again: what survives was really written to the image (a
    // tmpfs, which has none, comes back empty). False, with SkipReason() set,
    // when the second mount fails.
    bool Remount();

    // "fat", "exfat", "ntfs", "tmpfs", "btrfs", "xfs".
    static const char* NameOf(Kind kind);
    static std::vector<Kind> AllKinds();
    // What this machine lacks for kind (a tool, a device, the right to
    // mount), without trying it; empty when nothing is missing.
    static std::string MissingFor(Kind kind);
    // The kinds MissingFor finds nothing missing for.
    static std::vector<Kind> AvailableKinds();

private:
    bool MakeImage(int sizeMiB);
    bool Mount();
    void Unmount();
    // The FUSE program serving the disk, found by the image or device it holds.
    void FindServer();
    void WaitForServerToEnd();
    void DetachLoopDevice();
    bool Fail(const std::string& reason);

    Kind kind_;
    std::filesystem::path folder_;
    std::filesystem::path image_;
    std::filesystem::path mountPoint_;
    std::string loopDevice_;
    int sizeMiB_ = 0;
    bool mounted_ = false;
    pid_t server_ = -1;
    unsigned long long serverStart_ = 0;
    std::string reason_;
};

} // namespace TestSupport
