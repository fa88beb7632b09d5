#pragma once
// A walk of a share of the working tree that names what libgit2 must still
// look at for its status: tracked files whose status differs from the index's
// record, tracked files the walk did not find, and the folders and other
// names the index does not hold. A tracked file whose status is the index's
// record is left out: libgit2 would find it unchanged, after walking its whole
// path. An untracked plain file or link is weighed against the ignore rules
// here, one path at a time, instead of being looked at by libgit2 again.
//
// Folders are entered without following a link; a folder that holds no
// tracked file is named whole, not entered. Several shares may be walked at
// once, each on its own thread, when no two overlap.
#include "app/gather/IndexStatCheck.h"
#include "app/gather/WorkingTreeShares.h"

#include <string>
#include <vector>

struct git_repository;

namespace App_ns {

class WorkingTreeLook {
public:
    // topFolder is the working tree's top folder, open for as long as the
    // look lives; check was made from the index of the same tree.
    WorkingTreeLook(IndexStatCheck& check, const Platform_ns::FolderHandle& topFolder);

    struct Found {
        // The paths that libgit2 must look at, each as a path list names it
        // literally; an empty path stands for the whole tree, when its top
        // cannot be listed.
        std::vector<std::string> toAsk;
        // Untracked files and links that no ignore rule leaves out.
        std::vector<std::string> untracked;
    };

    // Walks the share (the whole tree for an empty one); repository, the
    // walking thread's own, has its ignore rules read.
    Found Walk(const WorkingTreeShares::Share& share, git_repository* repository);

private:
    class ShareWalk;

    IndexStatCheck& check_;
    const Platform_ns::FolderHandle& topFolder_;
    // One for each entry of the index, set when a walk met its file; each
    // share's walk writes only its own entries.
    std::vector<char> met_;
};

} // namespace App_ns
