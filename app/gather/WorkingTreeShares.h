#pragma once
// A repository's working tree cut into shares of about the same number of
// tracked files, so that several threads can each compare one share with the
// index. A share is a list of paths as libgit2 takes them literally (a file,
// or a folder with all it holds): the names at the top of the working tree,
// and in place of a folder holding more than a share, the names inside it.
// Names come from the index and from the listing of each folder cut, so that
// untracked files are in a share too; together the shares name every path of
// the index and of the working tree exactly once.
#include <cstddef>
#include <string>
#include <vector>

struct git_index;

namespace App_ns {

class WorkingTreeShares {
public:
    using Share = std::vector<std::string>;

    // About wanted shares of the working tree at topFolder, never none. A
    // single empty share stands for the whole tree: so it is when the tree
    // holds nothing, or when its names compare without case.
    static std::vector<Share> Of(git_index* index, const std::string& topFolder,
                                 std::size_t wanted);
};

} // namespace App_ns
