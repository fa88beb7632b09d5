/*
 * Passes files from walking threads to idle workers under one mutex. The counts of running walks
 * and held entries tell a waiting worker whether more files may come, and work_ is called with the
 * mutex released, so that files are done in parallel.
 */
#include "app/transfer/FolderFileQueue.h"

#include <chrono>
#include <utility>

namespace App_ns {

namespace {

// A waiting worker looks at the stop flag this often: the flag is set by the
// window without waking anyone.
constexpr std::chrono::milliseconds kStopLook{50};

} // namespace

FolderFileQueue::FolderFileQueue(Work work, const std::atomic<bool>& stop, std::size_t capacity)
    : work_(std::move(work)), stop_(stop), capacity_(capacity) {}

void FolderFileQueue::Hand(FolderFile file, Platform_ns::FolderCursor& cursor) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (files_.size() < capacity_) {
            files_.push_back(std::move(file));
            changed_.notify_one();
            return;
        }
    }
    work_(file, cursor);
}

void FolderFileQueue::WalkStarted() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++walks_;
}

void FolderFileQueue::WalkEnded() {
    std::lock_guard<std::mutex> lock(mutex_);
    --walks_;
    ++walksEnded_;
    // Wakes all waiters, since each must see for itself whether the counts now rule out further
    // files.
    changed_.notify_all();
}

void FolderFileQueue::EntryHeld() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++entriesHeld_;
}

void FolderFileQueue::EntryReleased() {
    std::lock_guard<std::mutex> lock(mutex_);
    --entriesHeld_;
    changed_.notify_all();
}

bool FolderFileQueue::DoOne(Platform_ns::FolderCursor& cursor, bool wait) {
    FolderFile file;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (files_.empty()) {
            // Looked at only while the queue is empty, so a file already queued is still taken
            // after the last walk ends.
            if (!wait || (walks_ == 0 && entriesHeld_ == 0) || stop_)
                return false;
            changed_.wait_for(lock, kStopLook);
        }
        file = std::move(files_.front());
        files_.pop_front();
    }
    work_(file, cursor);
    return true;
}

} // namespace App_ns
