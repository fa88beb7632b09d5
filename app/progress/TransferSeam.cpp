/*
 * Supplies the clock, hooks and thread starter of a transfer, falling back to the standard clock
 * and std::thread where none is set, and passes stop requests to the attached flag.
 */
#include "app/progress/TransferSeam.h"

namespace App_ns {

std::chrono::steady_clock::time_point TransferSeam::Now() const {
    return clock_ ? clock_() : std::chrono::steady_clock::now();
}

void TransferSeam::BeforeEntry(int index) const {
    if (hook_)
        hook_(index);
}

void TransferSeam::BeforeFolderFile() const {
    if (folderFileHook_)
        folderFileHook_();
}

std::thread TransferSeam::StartThread(std::function<void()> body) const {
    return threadStarter_ ? threadStarter_(std::move(body)) : std::thread(std::move(body));
}

bool TransferSeam::CancelRequested() const {
    // Loaded once, so a detach between the test and the read cannot turn the pointer null.
    std::atomic<bool>* cancel = cancel_;
    return cancel != nullptr && *cancel;
}

void TransferSeam::RequestCancel() {
    if (std::atomic<bool>* cancel = cancel_)
        *cancel = true;
}

} // namespace App_ns
