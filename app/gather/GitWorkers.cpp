#include "app/gather/GitWorkers.h"

#include <git2.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace App_ns {

namespace {

// What the threads of one run share.
class SharedRun {
public:
    SharedRun(std::size_t count, const GitWorkers::Job& job) : count_(count), job_(job) {}

    // Takes jobs until none is left or one has failed.
    void Work(git_repository* repository) {
        try {
            for (std::size_t number = next_++; number < count_ && !failed_; number = next_++) {
                const int result = job_(repository, number);
                if (result < 0)
                    Fail(result);
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!thrown_)
                thrown_ = std::current_exception();
            failed_ = true;
        }
    }

    int Result(std::string& error) {
        if (thrown_)
            std::rethrow_exception(thrown_);
        error = error_;
        return result_;
    }

private:
    // libgit2 keeps its message per thread: it is taken here, on the job's.
    void Fail(int result) {
        const git_error* last = git_error_last();
        std::lock_guard<std::mutex> lock(mutex_);
        if (result_ == 0) {
            result_ = result;
            error_ = last != nullptr && last->message != nullptr ? last->message : "";
        }
        failed_ = true;
    }

    const std::size_t count_;
    const GitWorkers::Job& job_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> failed_{false};
    std::mutex mutex_;
    int result_ = 0;
    std::string error_;
    std::exception_ptr thrown_;
};

} // namespace

GitWorkers::GitWorkers(std::string folder, git_repository* own)
    : folder_(std::move(folder)), own_(own) {}

GitWorkers::~GitWorkers() {
    for (git_repository* repository : opened_)
        git_repository_free(repository);
}

std::size_t GitWorkers::Threads() {
    // Beyond a few threads the looks wait on the disk and on each other.
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
}

int GitWorkers::Run(std::size_t count, const Job& job, std::string& error) {
    SharedRun run(count, job);
    const std::size_t helpers = std::min(Threads(), count) - (count > 0 ? 1 : 0);
    const std::size_t first = opened_.size();
    opened_.resize(first + helpers, nullptr);
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (std::size_t helper = 0; helper < helpers; ++helper) {
        git_repository** slot = &opened_[first + helper];
        // A thread that cannot start, or cannot open a handle, leaves its
        // share to the others: the caller's thread works to the end anyway.
        try {
            threads.emplace_back([this, slot, &run] {
                if (git_repository_open_ext(slot, folder_.c_str(), 0, nullptr) == 0)
                    run.Work(*slot);
            });
        } catch (const std::system_error&) {
            break;
        }
    }
    run.Work(own_);
    for (std::thread& thread : threads)
        thread.join();
    return run.Result(error);
}

} // namespace App_ns
