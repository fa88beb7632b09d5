#include "app/gather/IndexStatCheck.h"

#include "platform/files/FileDescriptor.h"

#include <git2.h>

#include <algorithm>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <utility>

namespace App_ns {

namespace {

// The flags that ask libgit2 to treat an entry with care of its own: one git
// is told to assume unchanged, one added with intent only, one outside a
// sparse checkout.
constexpr unsigned int kCarefulFlags = GIT_INDEX_ENTRY_VALID;
constexpr unsigned int kCarefulExtendedFlags =
    GIT_INDEX_ENTRY_INTENT_TO_ADD | GIT_INDEX_ENTRY_SKIP_WORKTREE;

bool IsPlain(const git_index_entry& entry) {
    return GIT_INDEX_ENTRY_STAGE(&entry) == 0 && (entry.flags & kCarefulFlags) == 0 &&
           (entry.flags_extended & kCarefulExtendedFlags) == 0 &&
           (entry.mode == GIT_FILEMODE_BLOB || entry.mode == GIT_FILEMODE_BLOB_EXECUTABLE);
}

// The mode git records for a plain file of this status.
std::uint32_t RecordedMode(const struct stat& status) {
    return (status.st_mode & S_IXUSR) != 0 ? GIT_FILEMODE_BLOB_EXECUTABLE : GIT_FILEMODE_BLOB;
}

bool NotBefore(std::int64_t seconds, std::uint32_t nanoseconds, std::int64_t thanSeconds,
               std::uint32_t thanNanoseconds) {
    return seconds != thanSeconds ? seconds > thanSeconds : nanoseconds >= thanNanoseconds;
}

} // namespace

// The folders of the path looked at last, open from the top down, each
// without following a link: the next path in the same folder needs none
// opened, one in a sibling folder only the last.
class IndexStatCheck::Folders {
public:
    explicit Folders(int topFolder) : topFolder_(topFolder) {}

    // The folder holding path, open; -1 when some folder on the way cannot be
    // opened as a folder. name is set to what follows the last '/'.
    int Holding(std::string_view path, std::string_view& name) {
        const std::size_t slash = path.rfind('/');
        name = slash == std::string_view::npos ? path : path.substr(slash + 1);
        const std::string_view folder =
            slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
        KeepCommonFolders(folder);
        // What is open is a folder on the way to this one, or it.
        while (opened_.size() < folder.size())
            if (!OpenNext(folder))
                return -1;
        return open_.empty() ? topFolder_ : open_.back().Get();
    }

private:
    // Closes the folders that do not lead to folder.
    void KeepCommonFolders(std::string_view folder) {
        while (!open_.empty() &&
               !(folder.starts_with(opened_) &&
                 (folder.size() == opened_.size() || folder[opened_.size()] == '/'))) {
            open_.pop_back();
            const std::size_t slash = opened_.rfind('/');
            opened_.resize(slash == std::string::npos ? 0 : slash);
        }
    }

    // Opens the next folder on the way to folder; false when it cannot be.
    bool OpenNext(std::string_view folder) {
        const std::size_t begin = opened_.empty() ? 0 : opened_.size() + 1;
        std::size_t end = folder.find('/', begin);
        if (end == std::string_view::npos)
            end = folder.size();
        const std::string name(folder.substr(begin, end - begin));
        const int from = open_.empty() ? topFolder_ : open_.back().Get();
        Platform_ns::FileDescriptor next(
            openat(from, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.IsOpen())
            return false;
        open_.push_back(std::move(next));
        opened_.assign(folder.substr(0, end));
        return true;
    }

    int topFolder_;
    std::string opened_; // the path of the deepest folder open
    std::vector<Platform_ns::FileDescriptor> open_;
};

IndexStatCheck::IndexStatCheck(git_index* index, int topFolder) : topFolder_(topFolder) {
    const std::size_t count = git_index_entrycount(index);
    entries_.reserve(count);
    for (std::size_t at = 0; at < count; ++at) {
        const git_index_entry& entry = *git_index_get_byindex(index, at);
        Record record;
        record.pathAt = paths_.size();
        paths_.append(entry.path).push_back('\0');
        record.mtimeSeconds = entry.mtime.seconds;
        record.mtimeNanoseconds = entry.mtime.nanoseconds;
        record.ctimeSeconds = entry.ctime.seconds;
        record.ctimeNanoseconds = entry.ctime.nanoseconds;
        record.mode = entry.mode;
        record.inode = entry.ino;
        record.owner = entry.uid;
        record.group = entry.gid;
        record.size = entry.file_size;
        record.plain = IsPlain(entry);
        entries_.push_back(record);
    }
    unchanged_.assign(entries_.size(), 0);
    struct stat status {};
    const char* indexPath = git_index_path(index);
    if (indexPath != nullptr && stat(indexPath, &status) == 0) {
        indexSeconds_ = status.st_mtim.tv_sec;
        indexNanoseconds_ = static_cast<std::uint32_t>(status.st_mtim.tv_nsec);
        indexTimeKnown_ = true;
    }
}

std::vector<std::string> IndexStatCheck::Doubtful(std::size_t from, std::size_t to) {
    std::vector<std::string> doubtful;
    Folders folders(topFolder_);
    for (std::size_t at = from; at < to && at < entries_.size(); ++at) {
        unchanged_[at] = Unchanged(entries_[at], folders) ? 1 : 0;
        if (unchanged_[at] == 0)
            doubtful.emplace_back(PathOf(entries_[at]));
    }
    return doubtful;
}

bool IndexStatCheck::FoundUnchanged(std::string_view path) const {
    const std::size_t found = Find(path);
    return found < entries_.size() && unchanged_[found] != 0;
}

std::size_t IndexStatCheck::Find(std::string_view path) const {
    // The index keeps its entries sorted by path, unless it ignores case:
    // then a path may not be found, and only costs a closer look.
    const auto found = std::lower_bound(
        entries_.begin(), entries_.end(), path,
        [this](const Record& record, std::string_view wanted) { return PathOf(record) < wanted; });
    return found != entries_.end() && PathOf(*found) == path
               ? static_cast<std::size_t>(found - entries_.begin())
               : entries_.size();
}

std::pair<std::size_t, std::size_t> IndexStatCheck::Below(std::string_view prefix) const {
    const auto first = std::lower_bound(
        entries_.begin(), entries_.end(), prefix,
        [this](const Record& record, std::string_view wanted) { return PathOf(record) < wanted; });
    // Those that begin with prefix follow it side by side.
    const auto last = std::partition_point(first, entries_.end(), [&](const Record& record) {
        return PathOf(record).starts_with(prefix);
    });
    return {static_cast<std::size_t>(first - entries_.begin()),
            static_cast<std::size_t>(last - entries_.begin())};
}

bool IndexStatCheck::Unchanged(const Record& record, Folders& folders) const {
    if (!record.plain || !WrittenBeforeIndex(record))
        return false;
    std::string_view name;
    const int folder = folders.Holding(PathOf(record), name);
    return folder >= 0 && UnchangedStatus(record, folder, std::string(name).c_str());
}

bool IndexStatCheck::UnchangedIn(std::size_t entry, int folder, const char* name) {
    const Record& record = entries_[entry];
    const bool unchanged =
        record.plain && WrittenBeforeIndex(record) && UnchangedStatus(record, folder, name);
    unchanged_[entry] = unchanged ? 1 : 0;
    return unchanged;
}

bool IndexStatCheck::UnchangedStatus(const Record& record, int folder, const char* name) const {
    struct stat status {};
    if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
        return false;
    // git keeps each of these in 32 bits: they are compared as it wrote them.
    return RecordedMode(status) == record.mode &&
           static_cast<std::uint32_t>(status.st_size) == record.size &&
           static_cast<std::int32_t>(status.st_mtim.tv_sec) == record.mtimeSeconds &&
           static_cast<std::uint32_t>(status.st_mtim.tv_nsec) == record.mtimeNanoseconds &&
           static_cast<std::int32_t>(status.st_ctim.tv_sec) == record.ctimeSeconds &&
           static_cast<std::uint32_t>(status.st_ctim.tv_nsec) == record.ctimeNanoseconds &&
           static_cast<std::uint32_t>(status.st_ino) == record.inode &&
           static_cast<std::uint32_t>(status.st_uid) == record.owner &&
           static_cast<std::uint32_t>(status.st_gid) == record.group;
}

bool IndexStatCheck::WrittenBeforeIndex(const Record& record) const {
    return indexTimeKnown_ && !NotBefore(record.mtimeSeconds, record.mtimeNanoseconds,
                                         indexSeconds_, indexNanoseconds_);
}

} // namespace App_ns
