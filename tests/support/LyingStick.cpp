/*
 * Runs the file system program as a child process whose life is tied to the object's. The
 * constructor polls until the mount appears, the child ends or time runs out, and leaves either
 * mounted_ set or a reason to skip. Unmount releases the mount first and reaps the child second,
 * since the child runs until it is unmounted. server_ is above zero only while there is a child to
 * reap.
 */
#include "support/LyingStick.h"

#include "support/MountProgram.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace TestSupport {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

LyingStick::LyingStick(const fs::path& folder, const std::string& marker, int capacityMiB)
    : backing_(folder / "holds"), mountPoint_(folder / "mount") {
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        reason_ = "no /dev/fuse here";
        return;
    }
    fs::create_directories(backing_);
    fs::create_directories(mountPoint_);
    server_ = StartQuietly(PLOVANE_LYING_STICK,
                           {PLOVANE_LYING_STICK, backing_.string(), marker,
                            std::to_string(capacityMiB), mountPoint_.string()},
                           folder / "lying-stick.log");
    // The mount appears once the program has started; one that ends first
    // could not mount.
    for (int attempt = 0; attempt < 1000 && !mounted_; ++attempt) {
        if (IsMountPoint(mountPoint_)) {
            mounted_ = true;
            break;
        }
        int status = 0;
        if (server_ < 0 || waitpid(server_, &status, WNOHANG) == server_) {
            // The waitpid above has already reaped the child, so its id is forgotten here;
            // otherwise Unmount would wait for, or kill, a process that is no longer ours.
            server_ = -1;
            reason_ = "the lying stick could not be mounted (see lying-stick.log)";
            return;
        }
        // 1000 tries of 10 ms give the mount about ten seconds.
        std::this_thread::sleep_for(10ms);
    }
    if (!mounted_)
        reason_ = "the lying stick did not appear";
}

LyingStick::~LyingStick() {
    Unmount();
}

void LyingStick::Unmount() {
    // A file a test still holds open keeps the stick busy for a moment.
    for (int attempt = 0; attempt < 50 && IsMountPoint(mountPoint_); ++attempt) {
        if (umount2(mountPoint_.c_str(), 0) != 0)
            std::this_thread::sleep_for(100ms);
    }
    // Still busy after about five seconds: MNT_DETACH takes the mount out of the tree at once and
    // lets it go when its last user does.
    if (IsMountPoint(mountPoint_))
        umount2(mountPoint_.c_str(), MNT_DETACH);
    if (server_ > 0) {
        // Once unmounted, the program ends by itself.
        int status = 0;
        pid_t ended = 0;
        for (int attempt = 0; attempt < 500 && (ended = waitpid(server_, &status, WNOHANG)) == 0;
             ++attempt)
            std::this_thread::sleep_for(10ms);
        // Zero means the child is still running after 500 waits of 10 ms; once killed it is
        // certain to end, so the waitpid below may block.
        if (ended == 0) {
            kill(server_, SIGKILL);
            waitpid(server_, &status, 0);
        }
    }
    server_ = -1;
    mounted_ = false;
}

} // namespace TestSupport
