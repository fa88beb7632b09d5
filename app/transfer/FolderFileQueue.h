#pragma once
// The files that folder entries' walks hand to the workers. A walk runs on
// the worker that took its entry and puts each file it finds here; idle
// workers take them, so that a single large folder keeps every worker busy.
// The queue holds a bounded number: when it is full the walking worker does
// the file itself, so memory stays small however large the folder.
#include "app/transfer/FolderFile.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace App_ns {

class FolderFileQueue : public FolderFileSink {
public:
    // do is called for every file, on whichever worker does it; stop is the
    // run's stop flag.
    using Work = std::function<void(const FolderFile& file, Platform_ns::FolderCursor& cursor)>;
    FolderFileQueue(Work work, const std::atomic<bool>& stop, std::size_t capacity = kCapacity);

    void Hand(FolderFile file, Platform_ns::FolderCursor& cursor) override;
    bool Stopped() const override { return stop_; }

    void WalkStarted() override;
    void WalkEnded() override;
    // A worker holds an entry from before it takes one from the list until it
    // is done with it. While any is held a walk may still begin and hand
    // files, so a worker that found the list taken waits for them.
    void EntryHeld();
    void EntryReleased();
    // How many walks have ended.
    int WalksEnded() const { return walksEnded_; }
    // Does one queued file on cursor. Returns false when none is queued; with
    // wait set, waits first while a walk or a held entry may still hand one,
    // and returns false once none will come or the run stops.
    bool DoOne(Platform_ns::FolderCursor& cursor, bool wait);
    // Takes out what is left after the run stopped, each once.
    template <typename Visit> void TakeLeft(Visit visit) {
        std::deque<FolderFile> left;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            left.swap(files_);
        }
        for (const FolderFile& file : left)
            visit(file);
    }

    static constexpr std::size_t kCapacity = 256;

private:
    Work work_;
    const std::atomic<bool>& stop_;
    std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<FolderFile> files_; // guarded by mutex_
    int walks_ = 0;                // running; guarded by mutex_
    int entriesHeld_ = 0;          // guarded by mutex_
    std::atomic<int> walksEnded_{0};
};

} // namespace App_ns
