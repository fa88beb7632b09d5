/*
 * Tells which index entries still match the disk by comparing the status recorded in the index
 * with that of the file, without reading any file's content. The constructor copies the entries
 * into records of its own, and Doubtful or UnchangedIn then looks at the files and notes each
 * answer in unchanged_. FoundUnchanged only reads those notes, so it has to come after the looks.
 * An answer of "unchanged" needs every test to pass; whatever is unusual or cannot be read counts
 * as doubtful.
 */
#include "app/gather/IndexStatCheck.h"

#include "platform/files/FolderCursor.h"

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

// Entries of a merge conflict have a stage above 0, and symbolic links and submodules have other
// modes, so none of these is plain.
bool IsPlain(const git_index_entry& entry) {
    return GIT_INDEX_ENTRY_STAGE(&entry) == 0 && (entry.flags & kCarefulFlags) == 0 &&
           (entry.flags_extended & kCarefulExtendedFlags) == 0 &&
           (entry.mode == GIT_FILEMODE_BLOB || entry.mode == GIT_FILEMODE_BLOB_EXECUTABLE);
}

// The mode git records for a plain file of this status.
std::uint32_t RecordedMode(const struct stat& status) {
    // Only the owner's execute bit counts: 0755 gives the executable mode, while 0644 and 0654
    // both give the ordinary one.
    return (status.st_mode & S_IXUSR) != 0 ? GIT_FILEMODE_BLOB_EXECUTABLE : GIT_FILEMODE_BLOB;
}

// Equal times count as not before: 100 s 5 ns against 100 s 5 ns gives true, against 100 s 6 ns
// false.
bool NotBefore(std::int64_t seconds, std::uint32_t nanoseconds, std::int64_t thanSeconds,
               std::uint32_t thanNanoseconds) {
    return seconds != thanSeconds ? seconds > thanSeconds : nanoseconds >= thanNanoseconds;
}

} // namespace

IndexStatCheck::IndexStatCheck(git_index* index, const Platform_ns::FolderHandle& topFolder)
    : topFolder_(topFolder) {
    const std::size_t count = git_index_entrycount(index);
    entries_.reserve(count);
    for (std::size_t at = 0; at < count; ++at) {
        const git_index_entry& entry = *git_index_get_byindex(index, at);
        Record record;
        // An offset is kept, not a pointer, because paths_ may move as it grows. With "a.c" first,
        // the next path starts at 4, past the closing zero.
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
    // An entry nobody has looked at yet must not pass as unchanged, so all start at 0.
    unchanged_.assign(entries_.size(), 0);
    struct stat status {};
    const char* indexPath = git_index_path(index);
    // An index that lives only in memory has no path, and so no time to compare with.
    if (indexPath != nullptr && stat(indexPath, &status) == 0) {
        indexSeconds_ = status.st_mtim.tv_sec;
        indexNanoseconds_ = static_cast<std::uint32_t>(status.st_mtim.tv_nsec);
        indexTimeKnown_ = true;
    }
}

// Looks at the entries from "from" up to but not including "to"; a "to" beyond the last entry is
// cut off there.
std::vector<std::string> IndexStatCheck::Doubtful(std::size_t from, std::size_t to) {
    std::vector<std::string> doubtful;
    // The folders of one entry are mostly those of the entry before it.
    Platform_ns::FolderCursor folders(topFolder_);
    for (std::size_t at = from; at < to && at < entries_.size(); ++at) {
        unchanged_[at] = Unchanged(entries_[at], folders) ? 1 : 0;
        if (unchanged_[at] == 0)
            doubtful.emplace_back(PathOf(entries_[at]));
    }
    return doubtful;
}

// For an unknown path Find gives the number of entries, which makes the answer false.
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

// Gives a half-open range, empty when nothing matches. With "a.c", "src/a.c", "src/b.c" and
// "src2/x", the prefix "src/" gives 1 to 3; without its slash it would take in "src2/x" too.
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

bool IndexStatCheck::Unchanged(const Record& record, Platform_ns::FolderCursor& folders) const {
    if (!record.plain || !WrittenBeforeIndex(record))
        return false;
    // NamesOf gives at least one name, so back() is valid. The emptied last name stays in the
    // vector, hence the count less one: "a/b/c.txt" enters two folders, "c.txt" none.
    std::vector<std::string> names = NamesOf(PathOf(record));
    const std::string name = std::move(names.back());
    return folders.Enter(names, names.size() - 1, false) == 0 &&
           UnchangedStatus(record, folders.Current().NativeHandle(), name.c_str());
}

std::vector<std::string> IndexStatCheck::NamesOf(std::string_view path) {
    std::vector<std::string> names;
    for (std::size_t begin = 0;;) {
        const std::size_t slash = path.find('/', begin);
        names.emplace_back(path.substr(begin, slash - begin));
        if (slash == std::string_view::npos)
            return names;
        begin = slash + 1;
    }
}

// For a caller that already has the entry's folder open: name is the last part of the path, and
// entry must be below the number of entries, as it is not checked here.
bool IndexStatCheck::UnchangedIn(std::size_t entry, int folder, const char* name) {
    const Record& record = entries_[entry];
    const bool unchanged =
        record.plain && WrittenBeforeIndex(record) && UnchangedStatus(record, folder, name);
    unchanged_[entry] = unchanged ? 1 : 0;
    return unchanged;
}

// Links are not followed, so a file replaced by a link to an identical one is still doubtful. The
// casts cut the disk's values as the recorded ones were: a size of 4294967301 bytes compares as 5.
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

// A file written at the same moment as the index, or later, could have changed again without its
// recorded times showing it, so matching status proves nothing there.
bool IndexStatCheck::WrittenBeforeIndex(const Record& record) const {
    return indexTimeKnown_ && !NotBefore(record.mtimeSeconds, record.mtimeNanoseconds,
                                         indexSeconds_, indexNanoseconds_);
}

} // namespace App_ns
