#pragma once
// A walk of a share of the working tree that names what libgit2 must still
// look at for its status: tracked files whose status differs from the index's
// record, tracked files the walk did not find, and every name the index does
// not hold (an untracked file or folder, which libgit2 then weighs against
// the ignore rules). A tracked file whose status is the index's record is
// left out: libgit2 would find it unchanged, after walking its whole path.
//
// Folders are entered without following a link; a folder that holds no
// tracked file is named whole, not entered. Several shares may be walked at
// once, each on its own thread, when no two overlap.
#include "app/gather/IndexStatCheck.h"
#include "app/gather/WorkingTreeShares.h"

#include <string>
#include <vector>

namespace App_ns {

class WorkingTreeLook {
public:
    // topFolder is the working tree's top folder, open; check was made from
    // the index of the same tree.
    WorkingTreeLook(IndexStatCheck& check, int topFolder);

    // The paths of the share (the whole tree for an empty one) that libgit2
    // must look at, each as a path list names it literally; an empty path
    // among them stands for the whole tree, when its top cannot be listed.
    std::vector<std::string> PathsToAsk(const WorkingTreeShares::Share& share);

private:
    class ShareWalk;

    IndexStatCheck& check_;
    int topFolder_;
    // One for each entry of the index, set when a walk met its file; each
    // share's walk writes only its own entries.
    std::vector<char> met_;
};

} // namespace App_ns
