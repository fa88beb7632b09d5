#pragma once
// A stick that lies, mounted for one test (the FUSE program of
// LyingStickFs.cpp over a folder of its own): a file whose content begins
// with marker reads back with one byte flipped, writes past capacityMiB wrap
// around onto the start of their file, and a folder is listed only once the
// file ".stall" in it, if any, is removed from Holds(). The destructor
// unmounts it and waits for its program to end.
//
//     LyingStick stick(folder.Path() / "stick", "BAD", 1);
//     if (!stick.IsMounted())
//         GTEST_SKIP() << stick.SkipReason();
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace TestSupport {

class LyingStick {
public:
    LyingStick(const std::filesystem::path& folder, const std::string& marker, int capacityMiB);
    ~LyingStick();
    LyingStick(const LyingStick&) = delete;
    LyingStick& operator=(const LyingStick&) = delete;

    bool IsMounted() const { return mounted_; }
    const std::string& SkipReason() const { return reason_; }
    const std::filesystem::path& MountPoint() const { return mountPoint_; }
    // The folder the stick passes through to: what it really holds.
    const std::filesystem::path& Holds() const { return backing_; }

private:
    void Unmount();

    std::filesystem::path backing_;
    std::filesystem::path mountPoint_;
    pid_t server_ = -1;
    bool mounted_ = false;
    std::string reason_;
};

} // namespace TestSupport
