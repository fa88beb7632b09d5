#pragma once
// The chain of open folders from an output folder down to the folder the entry
// in hand goes into. The entries of a list mostly share their folders with the
// entry before them, so the chain stays open between entries and only the
// levels that differ are entered: one open per new folder rather than one per
// level for every file. Each level is entered as FolderHandle::EnterChild does,
// never through a link.
//
// A cursor belongs to one thread; several cursors may walk below the same root
// at once. It also keeps the folder its thread read the last listed source
// from (SourceFolder), for the same reason on the reading side.
#include "platform/files/FolderHandle.h"
#include "platform/files/SourceFolder.h"
#include "platform/files/TemporaryTopFolders.h"

#include <string>
#include <vector>

namespace Platform_ns {

class FolderCursor {
public:
    // root must outlive the cursor, and so must tops when given: the folders
    // directly in root are then entered, and made, through it.
    explicit FolderCursor(const FolderHandle& root, TemporaryTopFolders* tops = nullptr)
        : root_(root), tops_(tops) {}

    // Enters the folder below root named by the first count of names (the
    // others are ignored), making missing folders when make is set. Returns 0
    // or the reason the folder cannot be entered; the cursor is then back at
    // the deepest level it could enter.
    [[nodiscard]] int Enter(const std::vector<std::string>& names, size_t count, bool make);

    // Closes every level: the next Enter walks from root again.
    void Forget() { levels_.clear(); }

    // The folder entered last: root before anything was entered.
    const FolderHandle& Current() const;
    // True when this cursor made the folder entered last, so that whatever is
    // in it was put there during this run.
    bool CurrentIsNew() const;
    // Counts the folder entered last as made in this run: another cursor made
    // it, so whatever is in it was put there during this run too.
    void MarkCurrentNew();
    // True when the folder entered last lies in a tree this run builds under
    // a temporary name (TemporaryTopFolders).
    bool CurrentIsBuiltAside() const { return !levels_.empty() && levels_.front().builtAside; }
    // The name under which the folder name directly in root is on the disk now.
    std::string TopNameOnDisk(const std::string& name) const;
    // Where this cursor's thread opens listed sources.
    SourceFolder& Sources() { return sources_; }

private:
    struct Level {
        std::string name;
        FolderHandle folder;
        bool made = false;
        bool builtAside = false; // only on the first level
    };
    int EnterLevel(const std::string& name, bool make, Level& level) const;

    // How many of the open levels the names share, from the top.
    size_t SharedLevels(const std::vector<std::string>& names, size_t count) const;

    const FolderHandle& root_;
    TemporaryTopFolders* tops_;
    std::vector<Level> levels_;
    SourceFolder sources_;
};

} // namespace Platform_ns
