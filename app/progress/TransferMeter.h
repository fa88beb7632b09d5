#pragma once
// What the progress window of a move or copy says: how many files and bytes
// are done, and, once the pace has settled, the rate and the time left. The
// runner records the counters a few times a second; the time of each record
// comes from the transfer's clock.
#include "app/progress/TransferSeam.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>

namespace App_ns {

struct TransferCounts {
    int filesDone = 0;
    int files = 0;
    std::int64_t bytesDone = 0;
    // -1 while not known: still being summed, or a move (a rename writes nothing).
    std::int64_t bytes = -1;
    bool cancelled = false;
};

class TransferMeter {
public:
    // The work starts now, by the seam's clock.
    explicit TransferMeter(const TransferSeam& seam);

    void Record(const TransferCounts& counts);

    // "已完成 n / m 个文件，x / y MB"; the bytes part only where bytes count.
    QString CountText() const;
    // The rate and the time left once steady, a note while they are not, and
    // nothing once the work has been asked to stop.
    QString RateText() const;
    // How far the work has come, in thousandths: by bytes where their total is
    // known, by files otherwise.
    int Permille() const;

    // The rate is shown once the work has run this long...
    static constexpr std::chrono::seconds kSteadyAfter{2};
    // ...measured over at most this much of its recent past...
    static constexpr std::chrono::seconds kRateWindow{3};
    // ...and over no less than this.
    static constexpr std::chrono::seconds kShortestSpan{1};

private:
    struct Sample {
        std::chrono::steady_clock::time_point at;
        TransferCounts counts;
    };

    bool Steady() const;
    double SpanSeconds() const;
    QString BytesRateText(double bytesPerSecond) const;
    QString FilesRateText(double filesPerSecond) const;

    const TransferSeam& seam_;
    std::chrono::steady_clock::time_point started_;
    std::deque<Sample> samples_; // oldest first, never empty
};

} // namespace App_ns
