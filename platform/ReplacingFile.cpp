#include "platform/ReplacingFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform_ns {

namespace {

constexpr int kNameAttempts = 100;

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a link leads to, so that replacing keeps the link; the path itself
// for anything else (also for a link that leads nowhere).
std::string ResolvedTarget(const std::string& target) {
    struct stat info {};
    if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return target;
    char* resolved = realpath(target.c_str(), nullptr);
    if (resolved == nullptr)
        return target;
    std::string path(resolved);
    std::free(resolved);
    return path;
}

// ".NAME.plovane-XXXXXX": hidden, and marked as the program's own.
std::string TemporaryName(const std::string& name) {
    static thread_local std::mt19937 generator{std::random_device{}()};
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::uniform_int_distribution<int> pick(0, 35);
    std::string suffix(6, '0');
    for (char& c : suffix)
        c = kDigits[pick(generator)];
    // A hidden name must not grow past what a name may hold.
    std::string base = name.substr(0, NAME_MAX - 24);
    return "." + base + ".plovane-" + suffix;
}

} // namespace

ReplacingFile::~ReplacingFile() {
    Abandon();
}

bool ReplacingFile::Open(const std::string& target) {
    Abandon();
    std::string resolved = ResolvedTarget(target);
    struct stat info {};
    hadTarget_ = stat(resolved.c_str(), &info) == 0;
    if (hadTarget_ && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    // A file the user may not write is not replaced behind their back.
    if (hadTarget_ && access(resolved.c_str(), W_OK) != 0)
        return false;
    keptMode_ = info.st_mode & 07777;
    folder_ = open(FolderOf(resolved).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0)
        return false;
    name_ = NameOf(resolved);
    if (OpenUnnamed() || OpenNamed())
        return true;
    int error = errno;
    CloseDescriptors();
    errno = error;
    return false;
}

// O_TMPFILE: a kill before Commit leaves nothing behind at all.
bool ReplacingFile::OpenUnnamed() {
    descriptor_ = openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    return descriptor_ >= 0;
}

bool ReplacingFile::OpenNamed() {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = TemporaryName(name_);
        descriptor_ = openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor_ >= 0) {
            temporary_ = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

std::FILE* ReplacingFile::OpenStream() {
    if (descriptor_ < 0)
        return nullptr;
    int copy = fcntl(descriptor_, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return nullptr;
    std::FILE* stream = fdopen(copy, "wb");
    if (stream == nullptr)
        close(copy);
    return stream;
}

void ReplacingFile::ApplyMode() {
    struct stat info {};
    if (fstat(descriptor_, &info) != 0)
        return;
    mode_t mode = hadTarget_ ? keptMode_ : info.st_mode & 07777;
    if (executable_)
        mode |= (mode & 0444) >> 2;
    if (mode != (info.st_mode & 07777))
        fchmod(descriptor_, mode);
}

// Links the unnamed file in under a hidden name; linkat through /proc needs no
// privilege, the empty path is the way where /proc is not mounted.
bool ReplacingFile::GiveTemporaryName() {
    if (!temporary_.empty())
        return true;
    std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = TemporaryName(name_);
        if (linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            (errno == ENOENT &&
             linkat(descriptor_, "", folder_, name.c_str(), AT_EMPTY_PATH) == 0)) {
            temporary_ = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool ReplacingFile::Commit() {
    if (descriptor_ < 0) {
        errno = EBADF;
        return false;
    }
    ApplyMode();
    if (fsync(descriptor_) != 0 || !GiveTemporaryName() ||
        renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
        int error = errno;
        Abandon();
        errno = error;
        return false;
    }
    temporary_.clear();
    // The new name on the disk too; a file system that cannot sync a folder
    // has nothing more to do.
    fsync(folder_);
    CloseDescriptors();
    return true;
}

void ReplacingFile::Abandon() {
    if (!temporary_.empty())
        unlinkat(folder_, temporary_.c_str(), 0);
    temporary_.clear();
    CloseDescriptors();
}

void ReplacingFile::CloseDescriptors() {
    if (descriptor_ >= 0)
        close(descriptor_);
    if (folder_ >= 0)
        close(folder_);
    descriptor_ = folder_ = -1;
}

} // namespace Platform_ns
