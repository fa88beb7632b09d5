#include "platform/files/PrivateFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform_ns {

namespace {

constexpr int kMakeAttempts = 10;
constexpr size_t kSuffixLength = 7; // "-XXXXXX"

bool IsFolder(const char* path) {
    struct stat info {};
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// Opens and locks a folder without following a link; -1 when it is not a
// folder or another open holds the lock.
int OpenLocked(int parent, const char* name) {
    int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return -1;
    if (flock(folder, LOCK_EX | LOCK_NB) != 0) {
        close(folder);
        return -1;
    }
    return folder;
}

// Removes what a folder holds, one level: the program puts files there only.
void EmptyFolder(int folder) {
    int listing = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (listing < 0)
        return;
    DIR* entries = fdopendir(listing);
    if (entries == nullptr) {
        close(listing);
        return;
    }
    while (const dirent* entry = readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (unlinkat(folder, entry->d_name, 0) != 0 && errno == EISDIR)
            unlinkat(folder, entry->d_name, AT_REMOVEDIR);
    }
    closedir(entries);
}

bool HasOurShape(const std::string& name, const std::string& prefix) {
    return name.size() == prefix.size() + kSuffixLength &&
           name.compare(0, prefix.size(), prefix) == 0 && name[prefix.size()] == '-';
}

// Ours: a folder, owned by this user, that nobody else may enter.
bool IsOurs(int folder) {
    struct stat info {};
    return fstat(folder, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0;
}

} // namespace

std::string PrivateFolder::RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && IsFolder(runtime))
        return runtime;
    const char* temporary = std::getenv("TMPDIR");
    return temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp";
}

PrivateFolder::PrivateFolder(const std::string& prefix) {
    for (int attempt = 0; attempt < kMakeAttempts && path_.empty(); ++attempt) {
        if (!Make(prefix))
            break;
    }
}

PrivateFolder::~PrivateFolder() {
    Remove();
}

// False when no folder can be made at all; true also when the folder made was
// taken away before it was locked (Path() stays empty then, and it is tried
// again).
bool PrivateFolder::Make(const std::string& prefix) {
    std::string pattern = RuntimeFolder() + "/" + prefix + "-XXXXXX";
    // mkdtemp makes the folder readable by its owner only.
    if (mkdtemp(pattern.data()) == nullptr) {
        error_ = errno;
        return false;
    }
    int folder = OpenLocked(AT_FDCWD, pattern.c_str());
    struct stat info {};
    // Another run's clean-up may have seen it unlocked and removed it.
    if (folder < 0 || fstat(folder, &info) != 0 || info.st_nlink == 0) {
        error_ = folder < 0 ? errno : ENOENT;
        if (folder >= 0)
            close(folder);
        return true;
    }
    lock_ = folder;
    path_ = pattern;
    error_ = 0;
    return true;
}

void PrivateFolder::Remove() {
    if (lock_ < 0)
        return;
    EmptyFolder(lock_);
    rmdir(path_.c_str());
    close(lock_);
    lock_ = -1;
    path_.clear();
}

int PrivateFolder::RemoveAbandoned(const std::string& prefix) {
    std::string runtime = RuntimeFolder();
    DIR* entries = opendir(runtime.c_str());
    if (entries == nullptr)
        return 0;
    int removed = 0;
    while (const dirent* entry = readdir(entries)) {
        if (!HasOurShape(entry->d_name, prefix))
            continue;
        int folder = OpenLocked(dirfd(entries), entry->d_name);
        if (folder < 0)
            continue;
        if (IsOurs(folder)) {
            EmptyFolder(folder);
            if (unlinkat(dirfd(entries), entry->d_name, AT_REMOVEDIR) == 0)
                ++removed;
        }
        close(folder);
    }
    closedir(entries);
    return removed;
}

} // namespace Platform_ns
