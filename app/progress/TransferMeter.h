#pragma once
// What the progress window of a move or copy says: how many files and bytes
// are done, and, once the pace has settled, the rate and the time left. The
// runner records the counters a few times a second; the time of each record
// comes from the transfer's clock.
#include "app/progress/TransferSeam.h"

#include <QString>

#include <algorithm>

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
    // The bytes read back by verified copies; -1 when the run verifies nothing.
    std::int64_t bytesVerified = -1;

    // Whether the run reads its copies back: its work is then every byte
    // twice, once written and once read back.
    bool Verifying() const { return bytesVerified >= 0; }
    std::int64_t WorkDone() const { return bytesDone + std::max<std::int64_t>(bytesVerified, 0); }
    // -1 while bytes is not known.
    std::int64_t WorkTotal() const { return bytes < 0 ? -1 : (Verifying() ? 2 * bytes : bytes); }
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
    // ...measured over at most this much of its recent past, long enough that
    // a run of small files after a large one does not swing the time left...
    static constexpr std::chrono::seconds kRateWindow{10};
    // ...and over no less than this.
    static constexpr std::chrono::seconds kShortestSpan{1};
    // A file costs about as much as this many bytes besides its content
    // (opening, creating, closing, setting its times): the time left counts
    // both, so that many small files are not taken for no work.
    static constexpr double kBytesPerFile = 64.0 * 1024.0;

    // The seconds left at the pace of the recent past; negative while not
    // known.
    double SecondsLeft() const;

private:
    struct Sample {
        std::chrono::steady_clock::time_point at;
        TransferCounts counts;
    };

    bool Steady() const;
    double SpanSeconds() const;
    static QString PaceText(double bytesPerSecond, double filesPerSecond, int filesInSpan);
    static QString VerifiedBytesText(const TransferCounts& now);

    const TransferSeam& seam_;
    std::chrono::steady_clock::time_point started_;
    std::deque<Sample> samples_; // oldest first, never empty
};

} // namespace App_ns
