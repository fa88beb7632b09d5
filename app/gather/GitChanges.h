#pragma once
// The files a Git working copy has changed, read through libgit2 so that no
// git command needs to be installed: either what is not yet committed
// (modified, staged, added, the new name of a rename, untracked files that are
// not ignored), or every file that differs between a commit and the working
// tree. What cannot be gathered as a file is kept apart: files deleted in the
// change set, submodules (and repositories nested inside the working copy),
// and paths the change set names but the disk lacks.
//
// Plain C++ without Qt: it runs on a worker thread (and, for a large working
// tree, on a few more of its own, GitWorkers), and the window turns its
// problem into text through the translations.
#include <string>
#include <vector>

namespace App_ns {

class GitChanges {
public:
    enum class Problem {
        None,
        NoRepository, // the folder lies in no working copy
        Bare,         // the repository has no working tree
        NotACommit,   // the name given resolves to no commit
        Failed,       // libgit2 reported an error; Detail() says which
    };

    // What changed and is not committed yet, below the working copy holding folder.
    static GitChanges Uncommitted(const std::string& folder);
    // What differs between the commit named reference and the working tree
    // (the index counts as the working tree's), as `git diff REF` sees it.
    static GitChanges Since(const std::string& folder, const std::string& reference);

    // Completions for a reference field: local and remote branches, tags, and
    // the latest commits reachable from HEAD as "SHORTID SUBJECT", newest first.
    // Empty when folder lies in no repository.
    static std::vector<std::string> ReferenceNames(const std::string& folder, int commits = 50);
    // The reference a completion stands for: its first word.
    static std::string ReferenceOf(const std::string& completion);

    Problem What() const { return problem_; }
    // libgit2's message for Failed; the name given for NotACommit.
    const std::string& Detail() const { return detail_; }
    // The working copy's top folder, without a trailing '/'.
    const std::string& TopFolder() const { return topFolder_; }
    // Full paths (native bytes), sorted: files to add, and what could not be.
    const std::vector<std::string>& Files() const { return files_; }
    const std::vector<std::string>& Deleted() const { return deleted_; }
    const std::vector<std::string>& Submodules() const { return submodules_; }
    const std::vector<std::string>& Missing() const { return missing_; }

private:
    class Session;

    // Sorts a path relative to the top folder into the list it belongs to;
    // topFolder is the top folder open, or -1.
    void AddChanged(const std::string& relative, int topFolder);
    void AddDeleted(const std::string& relative);
    void AddSubmodule(const std::string& relative);
    // Adds what part found (with the same top folder) to these lists.
    void Take(GitChanges&& part);
    void Clear();
    void Sort();

    Problem problem_ = Problem::None;
    std::string detail_;
    std::string topFolder_;
    std::vector<std::string> files_;
    std::vector<std::string> deleted_;
    std::vector<std::string> submodules_;
    std::vector<std::string> missing_;
};

} // namespace App_ns
