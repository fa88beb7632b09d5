#pragma once
// Tells which tracked files surely still hold what the index recorded, by
// their status alone, so that libgit2 need compare only the others. A file
// counts as unchanged when it is a plain file whose kind, mode, size, times,
// inode and owner all equal the index's record of it, and it was not written
// in the second the index was (such a file may have changed since without its
// status showing it). Anything in doubt (another kind of entry, a conflict, a
// path through a link, a status that cannot be read) is left to libgit2, which
// reads the file when it must; so this check can only save work, never decide
// that a changed file is unchanged where libgit2 would not.
//
// The index's records are copied when the check is made, on the thread that
// owns the index; the check itself may then run on several threads at once,
// each on its own range of entries. Each file is looked at through its folder,
// opened once for all the entries in it, so that the kernel does not walk the
// whole path again for every file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct git_index;

namespace Platform_ns {
class FolderCursor;
class FolderHandle;
} // namespace Platform_ns

namespace App_ns {

class IndexStatCheck {
public:
    // index must have been read; topFolder is the working tree's top folder,
    // open for as long as the check lives.
    IndexStatCheck(git_index* index, const Platform_ns::FolderHandle& topFolder);

    // How many entries the index holds.
    std::size_t Size() const { return entries_.size(); }

    // The paths of the entries numbered from up to before to that need a
    // closer look, in the index's order. Ranges looked at on threads of their
    // own must not overlap.
    std::vector<std::string> Doubtful(std::size_t from, std::size_t to);

    // Whether path (relative to the top folder) was found unchanged, a plain
    // file, when it was looked at; false for a path it never saw.
    bool FoundUnchanged(std::string_view path) const;

    // For a walk of the working tree, which finds the files itself: the
    // number of the first entry of path, or Size() when the index holds none
    // (a conflict holds the path at several numbers, side by side).
    std::size_t Find(std::string_view path) const;
    // The entries whose paths begin with prefix, as numbers from up to before.
    std::pair<std::size_t, std::size_t> Below(std::string_view prefix) const;
    std::string_view PathAt(std::size_t entry) const { return PathOf(entries_[entry]); }
    // The names of a relative path: its folders from the top, then its own.
    static std::vector<std::string> NamesOf(std::string_view path);
    // Looks at the entry's file as name in the open folder; true when unchanged.
    bool UnchangedIn(std::size_t entry, int folder, const char* name);

private:
    // What the index recorded of a file, as git keeps it: 32 bits each.
    struct Record {
        std::size_t pathAt = 0; // in paths_, ended by a NUL
        std::int64_t mtimeSeconds = 0;
        std::uint32_t mtimeNanoseconds = 0;
        std::int64_t ctimeSeconds = 0;
        std::uint32_t ctimeNanoseconds = 0;
        std::uint32_t mode = 0;
        std::uint32_t inode = 0;
        std::uint32_t owner = 0;
        std::uint32_t group = 0;
        std::uint32_t size = 0;
        bool plain = false; // a plain file at stage 0, with no flag that asks for care
    };
    bool Unchanged(const Record& record, Platform_ns::FolderCursor& folders) const;
    bool UnchangedStatus(const Record& record, int folder, const char* name) const;
    std::string_view PathOf(const Record& record) const { return paths_.c_str() + record.pathAt; }
    bool WrittenBeforeIndex(const Record& record) const;

    std::vector<Record> entries_;
    std::string paths_;
    // One for each entry, set when its range found it unchanged; each range
    // writes its own.
    std::vector<char> unchanged_;
    const Platform_ns::FolderHandle& topFolder_;
    // When the index file was last written; entries written at or after it
    // may be racily clean.
    std::int64_t indexSeconds_ = 0;
    std::uint32_t indexNanoseconds_ = 0;
    bool indexTimeKnown_ = false;
};

} // namespace App_ns
