// A USB stick that lies, as a FUSE file system for the tests: it passes every
// request through to a folder, but
// - a file whose content begins with a chosen marker reads back with the byte
//   just after the marker flipped (a worn stick returning other bytes), and
// - a write past the stick's capacity lands at its offset modulo the
//   capacity, over what the file holds there, while the file still grows to
//   the size written (a fake-capacity stick, whose controller wraps).
// Both are accepted without a complaint, as such sticks accept them. And
// - a folder holding a file named ".stall" is listed only once that file is
//   gone from the folder passed through to (a stick that stalls; the whole
//   stick waits, as one whose controller hangs). A minute at most.
//
//   plovane-lying-stick FOLDER MARKER CAPACITY_MIB MOUNTPOINT
//
// runs in the foreground until the mount point is unmounted.
#define FUSE_USE_VERSION 31

#include <fuse.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

int gFolder = -1;    // the folder passed through to
std::string gMarker; // a file beginning with it reads back one byte flipped
off_t gCapacity = 0; // writes past it wrap; 0: no limit

// The name below the folder of a path the kernel gives ("/a/b" -> "a/b").
std::string Below(const char* path) {
    std::string name = path + 1;
    return name.empty() ? std::string(".") : name;
}

int Answer(int result) {
    return result == 0 ? 0 : -errno;
}

bool StartsWithMarker(int fd) {
    if (gMarker.empty())
        return false;
    std::string start(gMarker.size(), '\0');
    return pread(fd, start.data(), start.size(), 0) == static_cast<ssize_t>(start.size()) &&
           start == gMarker;
}

int GetAttr(const char* path, struct stat* status, fuse_file_info* file) {
    if (file != nullptr)
        return Answer(fstat(static_cast<int>(file->fh), status));
    return Answer(fstatat(gFolder, Below(path).c_str(), status, AT_SYMLINK_NOFOLLOW));
}

// Waits while the folder holds ".stall".
void StallWhileMarked(int folder) {
    for (int waited = 0;
         waited < 6000 && faccessat(folder, ".stall", F_OK, AT_SYMLINK_NOFOLLOW) == 0; ++waited)
        usleep(10000);
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
    int fd = openat(gFolder, Below(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    StallWhileMarked(fd);
    DIR* folder = fdopendir(fd);
    if (folder == nullptr) {
        close(fd);
        return -ENOMEM;
    }
    while (dirent* entry = readdir(folder))
        fill(buffer, entry->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    closedir(folder);
    return 0;
}

int MakeDir(const char* path, mode_t mode) {
    return Answer(mkdirat(gFolder, Below(path).c_str(), mode));
}

int Unlink(const char* path) {
    return Answer(unlinkat(gFolder, Below(path).c_str(), 0));
}

int RemoveDir(const char* path) {
    return Answer(unlinkat(gFolder, Below(path).c_str(), AT_REMOVEDIR));
}

int Rename(const char* from, const char* to, unsigned int flags) {
    return Answer(renameat2(gFolder, Below(from).c_str(), gFolder, Below(to).c_str(), flags));
}

int Link(const char* from, const char* to) {
    return Answer(linkat(gFolder, Below(from).c_str(), gFolder, Below(to).c_str(), 0));
}

int Symlink(const char* target, const char* path) {
    return Answer(symlinkat(target, gFolder, Below(path).c_str()));
}

int ReadLink(const char* path, char* buffer, size_t size) {
    ssize_t length = readlinkat(gFolder, Below(path).c_str(), buffer, size - 1);
    if (length < 0)
        return -errno;
    buffer[length] = '\0';
    return 0;
}

int ChangeMode(const char* path, mode_t mode, fuse_file_info* file) {
    if (file != nullptr)
        return Answer(fchmod(static_cast<int>(file->fh), mode));
    return Answer(fchmodat(gFolder, Below(path).c_str(), mode, 0));
}

int ChangeOwner(const char* path, uid_t user, gid_t group, fuse_file_info* file) {
    if (file != nullptr)
        return Answer(fchown(static_cast<int>(file->fh), user, group));
    return Answer(fchownat(gFolder, Below(path).c_str(), user, group, AT_SYMLINK_NOFOLLOW));
}

int Truncate(const char* path, off_t size, fuse_file_info* file) {
    if (file != nullptr)
        return Answer(ftruncate(static_cast<int>(file->fh), size));
    int fd = openat(gFolder, Below(path).c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    int result = Answer(ftruncate(fd, size));
    close(fd);
    return result;
}

int SetTimes(const char* path, const timespec times[2], fuse_file_info* file) {
    if (file != nullptr)
        return Answer(futimens(static_cast<int>(file->fh), times));
    return Answer(utimensat(gFolder, Below(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

// Every file is opened for reading and writing, whatever the caller asked:
// a read of a file opened for writing must see what the stick holds.
int OpenFlags(int flags) {
    return (flags & ~(O_ACCMODE | O_NOFOLLOW)) | O_RDWR | O_CLOEXEC;
}

int Create(const char* path, mode_t mode, fuse_file_info* file) {
    int fd = openat(gFolder, Below(path).c_str(), OpenFlags(file->flags) | O_CREAT, mode | 0600);
    if (fd < 0)
        return -errno;
    fchmod(fd, mode);
    file->fh = static_cast<uint64_t>(fd);
    return 0;
}

int Open(const char* path, fuse_file_info* file) {
    int fd = openat(gFolder, Below(path).c_str(), OpenFlags(file->flags));
    if (fd < 0 && errno == EACCES)
        fd = openat(gFolder, Below(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    file->fh = static_cast<uint64_t>(fd);
    return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* file) {
    const int fd = static_cast<int>(file->fh);
    ssize_t got = pread(fd, buffer, size, offset);
    if (got < 0)
        return -errno;
    const auto flipAt = static_cast<off_t>(gMarker.size());
    if (StartsWithMarker(fd) && offset <= flipAt && flipAt < offset + got)
        buffer[flipAt - offset] ^= 0x20;
    return static_cast<int>(got);
}

int Write(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* file) {
    const int fd = static_cast<int>(file->fh);
    const off_t at = gCapacity > 0 ? offset % gCapacity : offset;
    // A write that would cross the capacity is cut there; the rest comes again.
    if (gCapacity > 0)
        size = std::min(size, static_cast<size_t>(gCapacity - at));
    ssize_t written = pwrite(fd, buffer, size, at);
    if (written < 0)
        return -errno;
    const off_t end = offset + written;
    struct stat status {};
    if (fstat(fd, &status) == 0 && status.st_size < end && ftruncate(fd, end) != 0)
        return -errno;
    return static_cast<int>(written);
}

int StatFs(const char*, struct statvfs* status) {
    return Answer(fstatvfs(gFolder, status));
}

int Release(const char*, fuse_file_info* file) {
    close(static_cast<int>(file->fh));
    return 0;
}

int Sync(const char*, int dataOnly, fuse_file_info* file) {
    const int fd = static_cast<int>(file->fh);
    return Answer(dataOnly != 0 ? fdatasync(fd) : fsync(fd));
}

void* Init(fuse_conn_info*, fuse_config* config) {
    // Attributes and pages as the kernel caches them for any FUSE disk; only
    // the inode numbers are the folder's, so that a test can tell files apart.
    config->use_ino = 1;
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s FOLDER MARKER CAPACITY_MIB MOUNTPOINT\n", argv[0]);
        return 2;
    }
    gFolder = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (gFolder < 0) {
        std::perror(argv[1]);
        return 1;
    }
    gMarker = argv[2];
    gCapacity = static_cast<off_t>(std::atoll(argv[3])) << 20;
    fuse_operations operations{};
    operations.getattr = GetAttr;
    operations.readdir = ReadDir;
    operations.mkdir = MakeDir;
    operations.unlink = Unlink;
    operations.rmdir = RemoveDir;
    operations.rename = Rename;
    operations.link = Link;
    operations.symlink = Symlink;
    operations.readlink = ReadLink;
    operations.chmod = ChangeMode;
    operations.chown = ChangeOwner;
    operations.truncate = Truncate;
    operations.utimens = SetTimes;
    operations.create = Create;
    operations.open = Open;
    operations.read = Read;
    operations.write = Write;
    operations.statfs = StatFs;
    operations.release = Release;
    operations.fsync = Sync;
    operations.init = Init;
    std::vector<char*> arguments = {argv[0],
                                    argv[4],
                                    const_cast<char*>("-f"),
                                    const_cast<char*>("-s"),
                                    const_cast<char*>("-o"),
                                    const_cast<char*>("fsname=lyingstick")};
    return fuse_main(static_cast<int>(arguments.size()), arguments.data(), &operations, nullptr);
}
