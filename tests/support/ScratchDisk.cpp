#include "support/ScratchDisk.h"

#include "support/MountProgram.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace TestSupport {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Kind = ScratchDisk::Kind;

namespace {

struct KindFacts {
    Kind kind;
    const char* name;
    int usualMiB;
    int leastMiB; // what its mkfs accepts
    bool fuse;
    bool loop; // needs a loop device, so root
    std::vector<std::string> tools;
};

const std::vector<KindFacts>& AllFacts() {
    static const std::vector<KindFacts> facts = {
        {Kind::Fat, "fat", 64, 1, true, false, {"mkfs.vfat", "fusefat"}},
        {Kind::ExFat, "exfat", 64, 1, true, true, {"mkfs.exfat", "losetup", "mount.exfat-fuse"}},
        {Kind::Ntfs, "ntfs", 32, 2, true, false, {"mkfs.ntfs", "ntfs-3g"}},
        {Kind::Tmpfs, "tmpfs", 16, 1, false, false, {"mount"}},
        {Kind::Btrfs, "btrfs", 128, 110, false, true, {"mkfs.btrfs", "mount"}},
        {Kind::Xfs, "xfs", 300, 300, false, true, {"mkfs.xfs", "mount"}},
    };
    return facts;
}

const KindFacts& FactsOf(Kind kind) {
    for (const KindFacts& facts : AllFacts()) {
        if (facts.kind == kind)
            return facts;
    }
    return AllFacts().front();
}

// The tool's full path: PATH first, then the system folders a user's PATH
// often lacks (mkfs and losetup live there). Empty when it is not installed.
std::string Locate(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::string folders = std::string(path != nullptr ? path : "") +
                          ":/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";
    std::istringstream list(folders);
    for (std::string folder; std::getline(list, folder, ':');) {
        if (folder.empty())
            continue;
        folder += '/';
        folder += tool;
        if (access(folder.c_str(), X_OK) == 0)
            return folder;
    }
    return {};
}

std::string ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The last line with anything on it: where a tool says what went wrong.
std::string LastLine(const std::string& text) {
    std::istringstream lines(text);
    std::string last;
    for (std::string line; std::getline(lines, line);) {
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            last = line;
    }
    return last;
}

struct ToolRun {
    int status = -1; // the exit status; -1 when it did not start or was stopped
    std::string output;
};

// Runs a tool without a shell, its output in a file of its own: a FUSE
// program that goes on running in the background keeps what it inherited,
// and the test's own pipes must not be among that. A tool that does not end
// within the limit is killed.
ToolRun RunTool(const std::vector<std::string>& arguments, const fs::path& logFile,
                std::chrono::seconds limit = 120s) {
    ToolRun run;
    std::string program = Locate(arguments.front());
    if (program.empty()) {
        run.output = arguments.front() + " is missing";
        return run;
    }
    pid_t child = StartQuietly(program, arguments, logFile);
    if (child < 0) {
        run.output = "cannot start " + arguments.front();
        return run;
    }
    auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        run.output = arguments.front() + " did not end within " + std::to_string(limit.count()) +
                     " s and was stopped";
    } else {
        run.output = ReadWhole(logFile);
        if (ended == child && WIFEXITED(status))
            run.status = WEXITSTATUS(status);
    }
    std::error_code ignored;
    fs::remove(logFile, ignored);
    return run;
}

// Field 22 of /proc/PID/stat: when the process started, so that a number
// used again by another process is not taken for it. 0 when it is gone or
// a zombie, which has ended as far as its disk is concerned.
unsigned long long StartTimeOf(pid_t process) {
    std::string line = ReadWhole("/proc/" + std::to_string(process) + "/stat");
    // The name in parentheses may hold spaces; the fields follow the last ')'.
    size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(nameEnd + 1));
    std::string state;
    fields >> state;
    if (state == "Z" || state == "X")
        return 0;
    std::string skipped;
    for (int field = 4; field < 22; ++field)
        fields >> skipped;
    unsigned long long start = 0;
    fields >> start;
    return start;
}

// The process other than this one that holds path open, or -1.
pid_t HolderOf(const std::string& path) {
    DIR* processes = opendir("/proc");
    if (processes == nullptr)
        return -1;
    pid_t found = -1;
    while (dirent* process = readdir(processes)) {
        char* end = nullptr;
        long number = std::strtol(process->d_name, &end, 10);
        if (*end != '\0' || number <= 0 || number == getpid())
            continue;
        std::error_code error;
        fs::path fds = fs::path("/proc") / process->d_name / "fd";
        for (fs::directory_iterator fd(fds, error), last; !error && fd != last;
             fd.increment(error)) {
            if (fs::read_symlink(fd->path(), error) == path) {
                found = static_cast<pid_t>(number);
                break;
            }
        }
        if (found > 0)
            break;
    }
    closedir(processes);
    return found;
}

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    size_t last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

} // namespace

ScratchDisk::ScratchDisk(Kind kind, const fs::path& folder, int sizeMiB)
    : kind_(kind), folder_(folder) {
    const KindFacts& facts = FactsOf(kind);
    image_ = folder / (std::string(facts.name) + ".img");
    mountPoint_ = folder / facts.name;
    reason_ = MissingFor(kind);
    if (!reason_.empty())
        return;
    sizeMiB_ = std::max(sizeMiB > 0 ? sizeMiB : facts.usualMiB, facts.leastMiB);
    std::error_code error;
    fs::create_directories(mountPoint_, error);
    if (error) {
        Fail("cannot make the mount point " + mountPoint_.string() + ": " + error.message());
        return;
    }
    if (MakeImage(sizeMiB_))
        Mount();
}

ScratchDisk::~ScratchDisk() {
    Unmount();
    std::error_code ignored;
    fs::remove(image_, ignored);
    // Never recursive: were the disk still there, its files would go.
    if (!IsMountPoint(mountPoint_))
        fs::remove(mountPoint_, ignored);
}

bool ScratchDisk::Remount() {
    Unmount();
    reason_.clear();
    return Mount();
}

const char* ScratchDisk::NameOf(Kind kind) {
    return FactsOf(kind).name;
}

std::vector<Kind> ScratchDisk::AllKinds() {
    std::vector<Kind> kinds;
    for (const KindFacts& facts : AllFacts())
        kinds.push_back(facts.kind);
    return kinds;
}

std::string ScratchDisk::MissingFor(Kind kind) {
    const KindFacts& facts = FactsOf(kind);
    for (const std::string& tool : facts.tools) {
        if (Locate(tool).empty())
            return tool + " is missing (scripts/setup test installs it)";
    }
    if (facts.fuse && access("/dev/fuse", R_OK | W_OK) != 0)
        return std::string("no usable /dev/fuse: the ") + facts.name +
               " disk cannot be mounted through FUSE here";
    if ((facts.loop || kind == Kind::Tmpfs) && geteuid() != 0)
        return std::string("mounting a ") + facts.name + " disk needs root";
    if (facts.loop && access("/dev/loop-control", F_OK) != 0)
        return std::string("no /dev/loop-control: the ") + facts.name +
               " image cannot go on a loop device here";
    return {};
}

std::vector<Kind> ScratchDisk::AvailableKinds() {
    std::vector<Kind> kinds;
    for (Kind kind : AllKinds()) {
        if (MissingFor(kind).empty())
            kinds.push_back(kind);
    }
    return kinds;
}

bool ScratchDisk::MakeImage(int sizeMiB) {
    if (kind_ == Kind::Tmpfs)
        return true;
    int file = open(image_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool sized = file >= 0 && ftruncate(file, static_cast<off_t>(sizeMiB) << 20) == 0;
    if (file >= 0)
        close(file);
    if (!sized)
        return Fail("cannot make the image " + image_.string());
    std::string image = image_.string();
    std::vector<std::string> command;
    switch (kind_) {
    case Kind::Fat:
        // FAT32, as sticks come, wherever the size allows it.
        command = sizeMiB >= 64 ? std::vector<std::string>{"mkfs.vfat", "-F", "32", image}
                                : std::vector<std::string>{"mkfs.vfat", image};
        break;
    case Kind::ExFat:
        command = {"mkfs.exfat", image};
        break;
    case Kind::Ntfs:
        command = {"mkfs.ntfs", "-F", "-Q", image};
        break;
    case Kind::Btrfs:
        command = {"mkfs.btrfs", "-q", image};
        break;
    case Kind::Xfs:
        command = {"mkfs.xfs", "-q", image};
        break;
    case Kind::Tmpfs:
        break;
    }
    ToolRun run = RunTool(command, folder_ / (std::string(NameOf(kind_)) + "-mkfs.log"));
    if (run.status != 0)
        return Fail(command.front() + " could not make the image: " + LastLine(run.output));
    return true;
}

bool ScratchDisk::Mount() {
    const KindFacts& facts = FactsOf(kind_);
    std::string image = image_.string();
    std::string point = mountPoint_.string();
    fs::path logFile = folder_ / (std::string(facts.name) + "-mount.log");
    if (kind_ == Kind::ExFat) {
        // exfat-fuse reads a block device only.
        ToolRun attach = RunTool({"losetup", "-f", "--show", image}, logFile);
        if (attach.status != 0)
            return Fail("losetup could not attach the exfat image: " + LastLine(attach.output));
        loopDevice_ = Trimmed(attach.output);
    }
    std::vector<std::string> command;
    switch (kind_) {
    case Kind::Fat:
        command = {"fusefat", "-o", "rw+,umask=0,allow_other", image, point};
        break;
    case Kind::ExFat:
        command = {"mount.exfat-fuse", "-o", "umask=0", loopDevice_, point};
        break;
    case Kind::Ntfs:
        command = {"ntfs-3g", "-o", "umask=0", image, point};
        break;
    case Kind::Tmpfs:
        command = {"mount", "-t", "tmpfs", "-o", "size=" + std::to_string(sizeMiB_) + "m,mode=0777",
                   "tmpfs", point};
        break;
    case Kind::Btrfs:
    case Kind::Xfs:
        command = {"mount", "-o", "loop", image, point};
        break;
    }
    ToolRun run = RunTool(command, logFile, 60s);
    if (run.status != 0 || !IsMountPoint(mountPoint_)) {
        std::string why = LastLine(run.output);
        Unmount();
        return Fail(command.front() + " could not mount the " + facts.name + " image" +
                    (why.empty() ? std::string() : ": " + why));
    }
    mounted_ = true;
    if (facts.fuse)
        FindServer();
    // The kernel's own file systems keep their root's mode on the image.
    if (kind_ == Kind::Btrfs || kind_ == Kind::Xfs)
        chmod(mountPoint_.c_str(), 0777);
    return true;
}

void ScratchDisk::Unmount() {
    const KindFacts& facts = FactsOf(kind_);
    std::string point = mountPoint_.string();
    fs::path logFile = folder_ / (std::string(facts.name) + "-umount.log");
    // A file a test still holds open keeps the disk busy for a moment.
    bool gone = !IsMountPoint(mountPoint_);
    for (int attempt = 0; attempt < 30 && !gone; ++attempt) {
        if (umount2(point.c_str(), 0) == 0)
            gone = true;
        else if (errno == EPERM && facts.fuse)
            gone = RunTool({"fusermount", "-u", point}, logFile, 30s).status == 0;
        if (!gone)
            std::this_thread::sleep_for(100ms);
        gone = gone || !IsMountPoint(mountPoint_);
    }
    if (!gone && umount2(point.c_str(), MNT_DETACH) != 0 && facts.fuse)
        RunTool({"fusermount", "-u", "-z", point}, logFile, 30s);
    mounted_ = false;
    WaitForServerToEnd();
    DetachLoopDevice();
}

void ScratchDisk::FindServer() {
    std::error_code error;
    std::string held =
        kind_ == Kind::ExFat ? loopDevice_ : fs::weakly_canonical(image_, error).string();
    server_ = HolderOf(held);
    serverStart_ = server_ > 0 ? StartTimeOf(server_) : 0;
}

// After the unmount a FUSE program may still be writing what it kept back;
// the image is complete only once it has ended. One that hangs (fusefat does
// on a case-variant rename) is ended: it was started here.
void ScratchDisk::WaitForServerToEnd() {
    if (server_ <= 0)
        return;
    auto alive = [this] { return serverStart_ != 0 && StartTimeOf(server_) == serverStart_; };
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (alive() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    if (alive()) {
        kill(server_, SIGKILL);
        for (int wait = 0; wait < 200 && alive(); ++wait)
            std::this_thread::sleep_for(10ms);
    }
    server_ = -1;
    serverStart_ = 0;
}

void ScratchDisk::DetachLoopDevice() {
    if (loopDevice_.empty())
        return;
    fs::path logFile = folder_ / (std::string(NameOf(kind_)) + "-losetup.log");
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (RunTool({"losetup", "-d", loopDevice_}, logFile, 30s).status == 0)
            break;
        std::this_thread::sleep_for(100ms);
    }
    loopDevice_.clear();
}

bool ScratchDisk::Fail(const std::string& reason) {
    reason_ = reason;
    return false;
}

} // namespace TestSupport
