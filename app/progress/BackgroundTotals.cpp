/*
 * Runs the count function on one thread and publishes its totals through atomics that the getters
 * read without waiting.
 */
#include "app/progress/BackgroundTotals.h"

#include <system_error>

namespace App_ns {

BackgroundTotals::~BackgroundTotals() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

void BackgroundTotals::Start() {
    if (thread_.joinable())
        return;
    try {
        thread_ = std::thread([this] {
            const Totals totals = count_(stop_);
            // A stopped count may be partial, so its result is dropped and both totals stay -1.
            if (stop_)
                return;
            files_ = totals.files;
            bytes_ = totals.bytes;
        });
    } catch (const std::system_error&) {
        // No thread to spare: the totals stay unknown.
    }
}

} // namespace App_ns
