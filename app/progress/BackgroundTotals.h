#pragma once
// The total files and bytes of a long command, summed on a thread of its own
// once the progress window shows: a command that ends within the delay never
// pays for it, and the window knows the totals soon after it shows however
// long the list, with the UI thread never waiting on the file system.
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace App_ns {

class BackgroundTotals {
public:
    struct Totals {
        std::int64_t files = -1;
        std::int64_t bytes = -1; // -1: not known
    };
    // Sums the totals, giving up (with any result) once stop is set.
    using Count = std::function<Totals(const std::atomic<bool>& stop)>;

    explicit BackgroundTotals(Count count) : count_(std::move(count)) {}
    // Stops the sum and waits for its thread.
    ~BackgroundTotals();
    BackgroundTotals(const BackgroundTotals&) = delete;
    BackgroundTotals& operator=(const BackgroundTotals&) = delete;

    // Starts the sum, once. Without a thread to spare the totals stay
    // unknown, and the command itself is not disturbed.
    void Start();
    // -1 until the sum is done.
    std::int64_t Files() const { return files_; }
    std::int64_t Bytes() const { return bytes_; }

private:
    Count count_;
    std::atomic<bool> stop_{false};
    std::atomic<std::int64_t> files_{-1};
    std::atomic<std::int64_t> bytes_{-1};
    std::thread thread_;
};

} // namespace App_ns
