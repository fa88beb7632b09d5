#pragma once
// Runs numbered jobs against one repository on several threads at once, so
// that the looks at a large working tree share the processor's cores. libgit2
// lets no two threads use one repository object, so each thread but the
// caller's opens a handle of its own; the caller's thread works on the
// repository it already has open.
//
// The handles stay open until the workers go: what a job made with its
// repository (a diff, say) may be used after Run, by one thread at a time.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct git_repository;

namespace App_ns {

class GitWorkers {
public:
    // job(repository, number): 0, or libgit2's negative result.
    using Job = std::function<int(git_repository*, std::size_t)>;

    // folder is opened as own was; own stays the caller's.
    GitWorkers(std::string folder, git_repository* own);
    ~GitWorkers();
    GitWorkers(const GitWorkers&) = delete;
    GitWorkers& operator=(const GitWorkers&) = delete;

    // Runs job for every number below count, each once, in rising order of
    // start. Gives 0, or the first failure's result with libgit2's message in
    // error; what a job throws is thrown here once every thread has ended.
    [[nodiscard]] int Run(std::size_t count, const Job& job, std::string& error);

    // How many threads a run uses at most: one per core, within reason.
    static std::size_t Threads();

private:
    std::string folder_;
    git_repository* own_;
    std::vector<git_repository*> opened_;
};

} // namespace App_ns
