#pragma once
// Runs numbered jobs against one repository on several threads at once, so
// that the looks at a large working tree share the processor's cores. libgit2
// lets no two threads use one repository object, so each helper thread opens
// a handle of its own; the caller's thread works on the repository it already
// has open. The helpers open their handles and read the index as soon as the
// workers are made, while the caller still gets the jobs ready.
//
// The handles stay open until the workers go: what a job made with its
// repository (a diff, say) may be used after Run, by one thread at a time.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct git_repository;

namespace App_ns {

class GitWorkers {
public:
    // job(repository, number): 0, or libgit2's negative result.
    using Job = std::function<int(git_repository*, std::size_t)>;

    // Starts the helpers; folder is opened as own was, and own stays the caller's.
    GitWorkers(std::string folder, git_repository* own);
    ~GitWorkers();
    GitWorkers(const GitWorkers&) = delete;
    GitWorkers& operator=(const GitWorkers&) = delete;

    // Runs job for every number below count, each once, in rising order of
    // start. Gives 0, or the first failure's result with libgit2's message in
    // error; what a job throws is thrown here once every thread has ended.
    // The helpers take part in the first run only.
    [[nodiscard]] int Run(std::size_t count, const Job& job, std::string& error);

    // How many threads a run uses at most: one per core, within reason.
    static std::size_t Threads();

private:
    class Shared;

    void Help(git_repository** repository);
    void EndHelpers();

    std::string folder_;
    git_repository* own_;
    std::vector<git_repository*> opened_;
    std::vector<std::thread> helpers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    Shared* run_ = nullptr; // the run under way, guarded by mutex_
    bool ending_ = false;   // guarded by mutex_
};

} // namespace App_ns
