#pragma once
// What a folder entry's walk hands on: each file or link it finds, with the
// folder it lies in. A folder is finished (its times set, after a move its
// source removed) once the last thing it holds is done, whichever thread does
// it; so only the folders with work still open are held, never the tree.
#include "base/String.h"
#include "platform/files/FileDescriptor.h"
#include "platform/files/FolderCursor.h"
#include "platform/files/FolderWalk.h"

#include <atomic>
#include <fcntl.h>
#include <memory>
#include <string>
#include <vector>

namespace App_ns {

// The entry a walk belongs to.
struct FolderRoot {
    int index = 0;
    Base_ns::String_cl displayText;
    char16_t separator = u'/'; // between the entry's text and a name below it
};

// One folder of a folder entry, from its opening until what it holds is done.
// The source folder stays open as long: its files are opened and removed
// relative to it, however deep it lies and whatever is put in place of a
// folder on its path meanwhile.
struct FolderNode {
    std::shared_ptr<const FolderRoot> root;
    std::shared_ptr<FolderNode> parent;  // nullptr for the entry's folder itself
    std::string relative;                // below the entry's folder, '/'-separated
    std::string name;                    // in the parent's folder; the entry's path for the root
    Platform_ns::FileDescriptor source;  // the source folder, open
    std::vector<std::string> components; // destination below the output folder
    Platform_ns::FolderStatus status;
    bool made = false; // this run made the destination folder
    // Things not yet done: each file or folder handed on, and the listing
    // itself while it lasts.
    std::atomic<int> pending{1};

    // The folder this one lies in, to remove it from: the current folder for
    // the root, whose name is a path.
    int ParentFolder() const { return parent ? parent->source.Get() : AT_FDCWD; }
};

struct FolderFile {
    std::shared_ptr<FolderNode> folder;
    std::string name;
    bool link = false;
};

// Where a walk hands its files: a queue other workers take from, or the
// walking thread itself.
class FolderFileSink {
public:
    virtual ~FolderFileSink() = default;
    // Does the file, now or later; cursor is the walking thread's own.
    virtual void Hand(FolderFile file, Platform_ns::FolderCursor& cursor) = 0;
    // A walk begins or ends on the calling thread.
    virtual void WalkStarted() = 0;
    virtual void WalkEnded() = 0;
    // True once the run is asked to stop.
    virtual bool Stopped() const = 0;
};

} // namespace App_ns
