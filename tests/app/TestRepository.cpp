/*
 * Builds real git repositories for the tests through libgit2: files are written, staged and then
 * committed. One repository stays open for the object's lifetime, while the index, tree and HEAD
 * objects are fetched anew in each method and freed before it returns. A failed call is reported
 * as a test failure but does not end the method.
 */
#include "TestRepository.h"

#include "support/TempFolder.h"

#include <git2.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace AppTest {

namespace {

// Fails the test with libgit2's message when a call did not succeed.
void Check(int result, const char* what) {
    // libgit2 returns negative values for errors; zero and positive results are successes.
    if (result >= 0)
        return;
    const git_error* error = git_error_last();
    ADD_FAILURE() << what << ": " << (error != nullptr ? error->message : "?");
}

// The name and time are fixed, so a commit id depends only on the content, message and parent. The
// caller frees the signature.
git_signature* Author() {
    git_signature* signature = nullptr;
    Check(git_signature_new(&signature, "Tester", "tester@example.org", 1700000000, 0),
          "signature");
    return signature;
}

} // namespace

TestRepository::TestRepository(const std::string& top) : top_(top) {
    // libgit2 counts its init calls, so several repositories can be open at once as long as each
    // init has its shutdown.
    git_libgit2_init();
    std::filesystem::create_directories(top);
    Check(git_repository_init(&repository_, top.c_str(), 0), "init");
}

TestRepository::~TestRepository() {
    // The repository is freed while the library is still initialised.
    git_repository_free(repository_);
    git_libgit2_shutdown();
}

void TestRepository::MakeBare(const std::string& folder) {
    // Has its own init and shutdown, so it works without any TestRepository alive.
    git_libgit2_init();
    git_repository* repository = nullptr;
    Check(git_repository_init(&repository, folder.c_str(), 1), "init bare");
    git_repository_free(repository);
    git_libgit2_shutdown();
}

void TestRepository::Write(const std::string& relative, const std::string& bytes) const {
    TestSupport::TempFolder::WriteAt(top_ + '/' + relative, bytes);
}

void TestRepository::Remove(const std::string& relative) const {
    std::filesystem::remove(top_ + '/' + relative);
}

void TestRepository::Stage(const std::string& relative) {
    git_index* index = nullptr;
    Check(git_repository_index(&index, repository_), "index");
    // What is on disk decides: a file that was removed has its index entry dropped, so a deletion
    // is staged through the same call.
    if (std::filesystem::exists(top_ + '/' + relative))
        Check(git_index_add_bypath(index, relative.c_str()), "add");
    else
        Check(git_index_remove_bypath(index, relative.c_str()), "remove");
    Check(git_index_write(index), "write index");
    git_index_free(index);
}

void TestRepository::StageAll() {
    git_index* index = nullptr;
    Check(git_repository_index(&index, repository_), "index");
    Check(git_index_add_all(index, nullptr, GIT_INDEX_ADD_DEFAULT, nullptr, nullptr), "add all");
    // Covers the tracked files that are gone from the folder, whose entries leave the index here.
    Check(git_index_update_all(index, nullptr, nullptr, nullptr), "update all");
    Check(git_index_write(index), "write index");
    git_index_free(index);
}

std::string TestRepository::Commit(const std::string& message) {
    git_index* index = nullptr;
    Check(git_repository_index(&index, repository_), "index");
    git_oid treeId{};
    // The tree comes from the index, not from the folder, so a file written but not staged is not
    // in the commit.
    Check(git_index_write_tree(&treeId, index), "write tree");
    // As a commit does, the index keeps the tree ids of its folders from now on.
    Check(git_index_write(index), "write index");
    git_index_free(index);
    git_tree* tree = nullptr;
    Check(git_tree_lookup(&tree, repository_, &treeId), "tree");
    git_object* head = nullptr;
    // Before the first commit HEAD leads to no object. That is expected, so the result is not
    // passed to Check; head stays null and the commit gets no parent.
    const bool hasParent = git_revparse_single(&head, repository_, "HEAD") == 0;
    const git_commit* parents[] = {reinterpret_cast<git_commit*>(head)};
    git_signature* author = Author();
    git_oid commitId{};
    // Naming HEAD as the reference moves the current branch to the new commit.
    Check(git_commit_create(&commitId, repository_, "HEAD", author, author, nullptr,
                            message.c_str(), tree, hasParent ? 1 : 0, parents),
          "commit");
    git_signature_free(author);
    git_object_free(head);
    git_tree_free(tree);
    // The text lies in a buffer that libgit2 reuses, so it is copied into the returned string.
    return git_oid_tostr_s(&commitId);
}

void TestRepository::Tag(const std::string& name) {
    git_object* head = nullptr;
    Check(git_revparse_single(&head, repository_, "HEAD"), "HEAD");
    git_oid tagId{};
    // The final 0 means no overwriting: a tag name that already exists fails the test.
    Check(git_tag_create_lightweight(&tagId, repository_, name.c_str(), head, 0), "tag");
    git_object_free(head);
}

void TestRepository::AddWorktree(const std::string& name, const std::string& folder) {
    git_worktree* worktree = nullptr;
    git_worktree_add_options options{};
    (void)git_worktree_add_options_init(&options, GIT_WORKTREE_ADD_OPTIONS_VERSION);
    // With the default options libgit2 makes a new branch of this name from HEAD, so there has to
    // be a commit already.
    Check(git_worktree_add(&worktree, repository_, name.c_str(), folder.c_str(), &options),
          "worktree");
    git_worktree_free(worktree);
}

void TestRepository::AddSubmodule(const std::string& relative) {
    {
        // The inner repository needs a commit, since that commit's id is what the outer index
        // records for the folder. The block closes it before the outer one stages.
        TestRepository inner(top_ + '/' + relative);
        inner.Write("inner.txt", "inner\n");
        inner.Stage("inner.txt");
        inner.Commit("inner");
    }
    Write(".gitmodules", "[submodule \"" + relative + "\"]\n\tpath = " + relative + "\n\turl = ./" +
                             relative + "\n");
    Stage(".gitmodules");
    // The folder is a repository, so it is staged as a single link to its commit and inner.txt
    // gets no entry. The outer commit is left to the caller.
    Stage(relative);
}

} // namespace AppTest
