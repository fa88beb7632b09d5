// The threads that read one repository at once: every job runs once, on an
// open repository of the working copy, and a failure or a throw in any of
// them reaches the caller.
#include "app/gather/GitWorkers.h"

#include "TestRepository.h"
#include "support/TempFolder.h"

#include <git2.h>
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

using App_ns::GitWorkers;
using AppTest::TestRepository;
using TestSupport::TempFolder;

namespace {

// A repository of one commit, opened as the gathering opens it.
class GitWorkersTest : public ::testing::Test {
protected:
    // The repository is built and committed before own_ opens it, so own_ finds a finished commit.
    // A failed open is a fatal failure: GoogleTest then skips the test body but still calls
    // TearDown.
    void SetUp() override {
        TestRepository repository(root_ / "repo");
        repository.Write("a.txt", "one\n");
        repository.StageAll();
        repository.Commit("first");
        git_libgit2_init();
        ASSERT_EQ(git_repository_open_ext(&own_, Folder().c_str(), 0, nullptr), 0);
    }
    // own_ is freed before libgit2 is shut down, because a repository must not outlive the
    // library. When SetUp could not open it, own_ is still null, which git_repository_free
    // accepts.
    void TearDown() override {
        git_repository_free(own_);
        git_libgit2_shutdown();
    }

    std::string Folder() const { return root_ / "repo"; }

    TempFolder root_;
    git_repository* own_ = nullptr;
};

// Each job counts itself in its own slot, so a job left out shows as 0 and one run twice as 2.
// Forty jobs give several threads something to share.
TEST_F(GitWorkersTest, EveryJobRunsOnceOnAnOpenRepository) {
    constexpr std::size_t kJobs = 40;
    std::mutex mutex;
    std::vector<int> runs(kJobs, 0);
    std::vector<std::string> tops(kJobs);
    std::string error;
    {
        // The inner block destroys the workers before the results are compared.
        GitWorkers workers(Folder(), own_);
        ASSERT_EQ(workers.Run(
                      kJobs,
                      [&](git_repository* repository, std::size_t number) {
                          // Jobs may run on different threads, and a gtest comparison later reads
                          // both vectors, so writes go under one lock.
                          const std::lock_guard<std::mutex> lock(mutex);
                          ++runs[number];
                          tops[number] = git_repository_workdir(repository);
                          return 0;
                      },
                      error),
                  0)
            << error;
    }
    EXPECT_EQ(runs, std::vector<int>(kJobs, 1));
    // libgit2 ends a working folder's path with a slash, hence the one added to Folder().
    EXPECT_EQ(tops, std::vector<std::string>(kJobs, Folder() + '/'));
}

TEST_F(GitWorkersTest, AFailingJobGivesLibgit2sResultAndMessage) {
    GitWorkers workers(Folder(), own_);
    std::string error;
    // Seven of the eight jobs return 0, so the result must come from job 5 alone and must not be
    // overwritten by a job that succeeds.
    const int result = workers.Run(
        8,
        [](git_repository* repository, std::size_t number) {
            if (number != 5)
                return 0;
            git_object* object = nullptr;
            return git_revparse_single(&object, repository, "no-such-branch");
        },
        error);
    EXPECT_EQ(result, GIT_ENOTFOUND);
    // libgit2 keeps its error message per thread, so the text has to be taken on the thread where
    // the job failed; the name looked up shows that it is this job's message.
    EXPECT_NE(error.find("no-such-branch"), std::string::npos) << error;
}

TEST_F(GitWorkersTest, WhatAJobThrowsIsThrownToTheCaller) {
    GitWorkers workers(Folder(), own_);
    std::string error;
    // The exception has to leave Run on the calling thread with its type intact.
    EXPECT_THROW((void)workers.Run(
                     8,
                     [](git_repository*, std::size_t number) -> int {
                         if (number == 3)
                             throw std::runtime_error("job three");
                         return 0;
                     },
                     error),
                 std::runtime_error);
}

} // namespace
