#include "app/gather/GitWorkers.h"

#include <git2.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>

namespace App_ns {

// What the threads of one run share.
class GitWorkers::Shared {
public:
    Shared(std::size_t count, const Job& job) : count_(count), job_(job) {}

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
    const Job& job_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> failed_{false};
    std::mutex mutex_;
    int result_ = 0;
    std::string error_;
    std::exception_ptr thrown_;
};

GitWorkers::GitWorkers(std::string folder, git_repository* own)
    : folder_(std::move(folder)), own_(own) {
    const std::size_t helpers = Threads() - 1;
    // Each helper writes only its own slot; the slots never move.
    opened_.resize(helpers, nullptr);
    helpers_.reserve(helpers);
    for (git_repository*& slot : opened_) {
        // A helper that cannot start leaves its share to the others: the
        // caller's thread works to the end anyway.
        try {
            helpers_.emplace_back([this, &slot] { Help(&slot); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

GitWorkers::~GitWorkers() {
    EndHelpers();
    for (git_repository* repository : opened_)
        git_repository_free(repository);
}

std::size_t GitWorkers::Threads() {
    // Beyond a few threads the looks wait on the disk and on each other.
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
}

int GitWorkers::Run(std::size_t count, const Job& job, std::string& error) {
    Shared run(count, job);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        run_ = &run;
    }
    wake_.notify_all();
    run.Work(own_);
    EndHelpers();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        run_ = nullptr;
    }
    return run.Result(error);
}

void GitWorkers::Help(git_repository** repository) {
    // A helper that cannot open a handle leaves its share to the others.
    if (git_repository_open_ext(repository, folder_.c_str(), 0, nullptr) < 0)
        return;
    // Every job compares with the index: it is read before there is a job.
    git_index* index = nullptr;
    if (git_repository_index(&index, *repository) == 0)
        git_index_free(index);
    Shared* run = nullptr;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return run_ != nullptr || ending_; });
        run = run_;
    }
    if (run != nullptr)
        run->Work(*repository);
}

void GitWorkers::EndHelpers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    for (std::thread& helper : helpers_)
        if (helper.joinable())
            helper.join();
}

} // namespace App_ns
