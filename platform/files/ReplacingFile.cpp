#include "platform/files/ReplacingFile.h"

#include "platform/files/NameAt.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform_ns {

namespace {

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
    std::string resolved = ResolvedPath(target);
    return resolved.empty() ? target : resolved;
}

} // namespace

ReplacingFile::~ReplacingFile() {
    Abandon();
}

bool ReplacingFile::Open(const std::string& target, const WriteRules& rules) {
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
    writer_.emplace(folder_, rules);
    if (int error = writer_->Start(0666)) {
        CloseDescriptors();
        errno = error;
        return false;
    }
    return true;
}

std::FILE* ReplacingFile::OpenStream() {
    if (!IsOpen())
        return nullptr;
    int copy = fcntl(writer_->Descriptor(), F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return nullptr;
    std::FILE* stream = fdopen(copy, "wb");
    if (stream == nullptr)
        close(copy);
    return stream;
}

void ReplacingFile::ApplyMode() {
    const int descriptor = writer_->Descriptor();
    struct stat info {};
    if (fstat(descriptor, &info) != 0)
        return;
    mode_t mode = hadTarget_ ? keptMode_ : info.st_mode & 07777;
    if (executable_)
        mode |= (mode & 0444) >> 2;
    if (mode != (info.st_mode & 07777))
        fchmod(descriptor, mode);
}

bool ReplacingFile::Commit() {
    if (!IsOpen()) {
        errno = EBADF;
        return false;
    }
    ApplyMode();
    int error = !flushedBeforeCommit_ || fsync(writer_->Descriptor()) == 0
                    ? writer_->NameReplacing(name_)
                    : errno;
    if (error != 0) {
        Abandon();
        errno = error;
        return false;
    }
    // The new name on the disk too; a file system that cannot sync a folder
    // has nothing more to do.
    if (flushedBeforeCommit_)
        fsync(folder_);
    CloseDescriptors();
    return true;
}

void ReplacingFile::Abandon() {
    CloseDescriptors();
}

// The writer goes first: what it did not name is removed through folder_.
void ReplacingFile::CloseDescriptors() {
    writer_.reset();
    if (folder_ >= 0)
        close(folder_);
    folder_ = -1;
}

} // namespace Platform_ns
