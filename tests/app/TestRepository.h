#pragma once
// A Git repository made by a test through libgit2 itself, so that the tests of
// the Git gathering need no git command: files written, staged and committed,
// tags, a linked worktree and a submodule.
#include <string>

struct git_repository;

namespace AppTest {

class TestRepository {
public:
    // Makes a repository with a working tree at top (created as needed).
    explicit TestRepository(const std::string& top);
    ~TestRepository();
    TestRepository(const TestRepository&) = delete;
    TestRepository& operator=(const TestRepository&) = delete;

    // Makes a bare repository at folder.
    static void MakeBare(const std::string& folder);

    const std::string& Top() const { return top_; }
    // Writes a file below the top folder, making its folders.
    void Write(const std::string& relative, const std::string& bytes) const;
    void Remove(const std::string& relative) const;
    // The file as it is now goes into the index; a file gone from disk leaves it.
    void Stage(const std::string& relative);
    // Every change of the working tree into the index, as `git add -A`.
    void StageAll();
    // Commits the index on HEAD and returns the commit's id in hex.
    std::string Commit(const std::string& message);
    // A lightweight tag on HEAD.
    void Tag(const std::string& name);
    // A linked worktree of HEAD's commit at folder on a new branch name; its
    // .git is a file.
    void AddWorktree(const std::string& name, const std::string& folder);
    // A repository with one commit at relative, registered in .gitmodules and
    // staged as a submodule.
    void AddSubmodule(const std::string& relative);

private:
    std::string top_;
    git_repository* repository_ = nullptr;
};

} // namespace AppTest
