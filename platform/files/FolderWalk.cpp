#include "platform/files/FolderWalk.h"

#include "platform/files/FolderListing.h"
#include "platform/files/NameAt.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform_ns {

namespace {

FolderStatus StatusFrom(const struct stat& status) {
    return {status.st_dev, status.st_ino, status.st_mode, status.st_atim, status.st_mtim};
}

// One open folder of the walk: its listing, where its name ends in the
// relative path, and, files first, which of its two passes runs: the first
// hands over what the folder holds besides folders, the second (only when the
// first saw a folder) enters its folders. As listed, there is one pass.
struct Level {
    FolderListing listing;
    FolderStatus status;
    size_t relativeLength = 0;
    bool foldersPass = false;
    bool holdsFolders = false;
};

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The type of an entry, from the listing where the file system tells it.
int TypeOf(int folder, const dirent64& entry) {
    return entry.d_type != DT_UNKNOWN ? entry.d_type : ListedTypeAt(folder, entry.d_name);
}

// Opens fd as a listing; takes fd.
int OpenListing(int fd, Level& level) {
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        int error = errno;
        close(fd);
        return error;
    }
    level.status = StatusFrom(status);
    level.listing = FolderListing(fd);
    return 0;
}

class Walker {
public:
    Walker(FolderVisitor& visitor, WalkOrder order) : visitor_(visitor), order_(order) {}

    int Run(const std::string& root) {
        int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return errno;
        Level level;
        if (int error = OpenListing(fd, level))
            return error;
        if (visitor_.FolderOpened(relative_, level.status, level.listing.Descriptor()))
            levels_.push_back(std::move(level));
        while (!levels_.empty() && !visitor_.Stopped())
            Step();
        return 0;
    }

private:
    // Handles the next entry of the deepest open folder, or leaves it.
    void Step() {
        Level& level = levels_.back();
        int error = 0;
        const dirent64* entry = level.listing.Next(error);
        if (entry == nullptr) {
            relative_.resize(level.relativeLength);
            if (error != 0) {
                visitor_.Unreadable(relative_, error);
            } else if (!level.foldersPass && level.holdsFolders) {
                level.foldersPass = true;
                level.listing.Rewind();
                return;
            }
            Leave();
            return;
        }
        if (IsDotOrDotDot(entry->d_name))
            return;
        int folder = level.listing.Descriptor();
        int type = TypeOf(folder, *entry);
        if (order_ == WalkOrder::FilesFirst && (type == DT_DIR) != level.foldersPass) {
            level.holdsFolders = level.holdsFolders || type == DT_DIR;
            return;
        }
        SetRelative(level.relativeLength, entry->d_name);
        if (type == DT_DIR)
            return Enter(folder, entry->d_name);
        WalkItemType itemType = type == DT_REG   ? WalkItemType::File
                                : type == DT_LNK ? WalkItemType::Link
                                                 : WalkItemType::Other;
        visitor_.Found({relative_, entry->d_name, folder, itemType});
    }

    void Enter(int folder, const char* name) {
        int fd = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return visitor_.Unreadable(relative_, errno);
        Level level;
        if (int error = OpenListing(fd, level))
            return visitor_.Unreadable(relative_, error);
        level.relativeLength = relative_.size();
        if (visitor_.FolderOpened(relative_, level.status, level.listing.Descriptor()))
            levels_.push_back(std::move(level));
    }

    void Leave() {
        Level& level = levels_.back();
        relative_.resize(level.relativeLength);
        FolderStatus status = level.status;
        levels_.pop_back();
        visitor_.FolderLeft(relative_, status);
    }

    // relative_ becomes the folder's relative path (its first length
    // characters) followed by name.
    void SetRelative(size_t length, const char* name) {
        relative_.resize(length);
        if (length > 0)
            relative_ += '/';
        relative_ += name;
    }

    FolderVisitor& visitor_;
    const WalkOrder order_;
    std::vector<Level> levels_;
    std::string relative_;
};

} // namespace

int FolderWalk::Walk(const std::string& root, FolderVisitor& visitor, WalkOrder order) {
    return Walker(visitor, order).Run(root);
}

int FolderWalk::StatusOf(const std::string& path, FolderStatus& status) {
    struct stat found {};
    if (stat(path.c_str(), &found) != 0)
        return errno;
    if (!S_ISDIR(found.st_mode))
        return ENOTDIR;
    status = StatusFrom(found);
    return 0;
}

bool FolderWalk::IsFolder(const std::string& path) {
    FolderStatus status;
    return StatusOf(path, status) == 0;
}

} // namespace Platform_ns
