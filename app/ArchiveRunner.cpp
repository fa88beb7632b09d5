/*
 * Writes an archive on a worker thread while the calling thread runs an event loop, so that the
 * window stays live. A timer drives ArchiveProgress, which reads the writer's counters and opens a
 * window only when the work takes long enough. Results come back through plain variables that are
 * read after the join, and a failure is rethrown on the calling thread. The writer, entries and
 * seam are held by reference and must outlive the run.
 */
#include "app/ArchiveRunner.h"

#include "app/ProgressWindow.h"
#include "app/TransferMeter.h"
#include "app/TransferRunner.h"
#include "platform/Translation.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <thread>

namespace App_ns {

namespace {

using Entries = std::vector<ArchiveWriter::Entry>;

// The total files and bytes, counted on a thread of its own once the progress
// window shows, as a copy counts them.
class ArchiveSize {
public:
    ArchiveSize(const ArchiveWriter& writer, const Entries& entries)
        : writer_(writer), entries_(entries) {}
    ~ArchiveSize() {
        // Set before the join: it tells the count thread to give up, and that thread uses this
        // object's members until it ends.
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    ArchiveSize(const ArchiveSize&) = delete;
    ArchiveSize& operator=(const ArchiveSize&) = delete;

    void Start() {
        thread_ = std::thread([this] {
            ArchiveWriter::Count count = writer_.CountOf(entries_, stop_);
            // A stopped count may be partial, so the totals keep their -1.
            if (stop_)
                return;
            files_ = count.files;
            bytes_ = count.bytes;
        });
    }
    // -1 until every entry is counted.
    std::int64_t Files() const { return files_; }
    std::int64_t Bytes() const { return bytes_; }

private:
    const ArchiveWriter& writer_;
    const Entries& entries_;
    std::atomic<bool> stop_{false};
    std::atomic<std::int64_t> files_{-1};
    std::atomic<std::int64_t> bytes_{-1};
    std::thread thread_;
};

class ArchiveProgress {
public:
    ArchiveProgress(QWidget* owner, ArchiveWriter& writer, const Entries& entries,
                    TransferSeam& seam)
        : owner_(owner), writer_(writer), entries_(entries), seam_(seam), meter_(seam),
          size_(writer, entries) {}
    ~ArchiveProgress() { seam_.SetProgressShown(false); }
    ArchiveProgress(const ArchiveProgress&) = delete;
    ArchiveProgress& operator=(const ArchiveProgress&) = delete;

    void Tick(bool finished) {
        seam_.Tick();
        // A tick can still arrive once the worker is done; the window is left alone then.
        if (finished)
            return;
        // An archive finished within the delay shows no window and starts no counting thread.
        if (!window_ && seam_.Now() - started_ >= TransferRunner::kProgressDelay)
            Show();
        if (!window_)
            return;
        meter_.Record(Counts());
        int current = writer_.CurrentEntry();
        window_->Update(
            meter_, current < 0 ? QString()
                                : QString::fromStdU16String(
                                      entries_[static_cast<size_t>(current)].displayText.Std()));
    }

private:
    void Show() {
        window_ = std::make_unique<ProgressWindow>(
            owner_, QString::fromStdU16String(Platform_ns::Tr("ProgressWindow", "保存为压缩包")));
        window_->SetCancelHandler([this] { writer_.Cancel(); });
        window_->show();
        size_.Start();
        seam_.SetProgressShown(true);
    }

    TransferCounts Counts() const {
        TransferCounts counts;
        counts.filesDone = static_cast<int>(writer_.FilesDone());
        std::int64_t files = size_.Files();
        // Until the count is in, the number of listed entries serves as the total. Afterwards the
        // larger number wins: 10 counted but 12 done gives 12, so the done files don't pass the
        // total.
        counts.files = files < 0
                           ? static_cast<int>(entries_.size())
                           : static_cast<int>(std::max<std::int64_t>(files, counts.filesDone));
        counts.bytesDone = writer_.BytesDone();
        counts.bytes = size_.Bytes();
        counts.cancelled = writer_.Cancelled();
        return counts;
    }

    QWidget* owner_;
    ArchiveWriter& writer_;
    const Entries& entries_;
    TransferSeam& seam_;
    std::chrono::steady_clock::time_point started_ = seam_.Now();
    TransferMeter meter_;
    ArchiveSize size_;
    // Declared last and so destroyed first: the window is gone before size_ waits for its thread.
    std::unique_ptr<ProgressWindow> window_;
};

} // namespace

bool ArchiveRunner::Run(QWidget* owner, ArchiveWriter& writer, const std::string& target,
                        const Entries& entries, TransferSeam& seam) {
    QEventLoop loop;
    std::atomic<bool> finished{false};
    bool written = false;
    std::exception_ptr failure;
    writer.SetEntryHook([&seam](int index) { seam.BeforeEntry(index); });
    TransferSeam::Attachment attachment(seam, writer.CancelFlag());
    {
        ArchiveProgress progress(owner, writer, entries, seam);
        // Declared after progress, so the timer is destroyed before the object its handler calls.
        QTimer tick;
        tick.setInterval(TransferRunner::kTick);
        QObject::connect(&tick, &QTimer::timeout, [&] { progress.Tick(finished); });
        std::thread worker([&] {
            try {
                written = writer.Write(target, entries);
            } catch (...) {
                failure = std::current_exception();
            }
            finished = true;
            // Queued, because the worker may finish before exec starts: the posted quit waits for
            // the loop, where a direct call would be lost.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        tick.start();
        loop.exec();
        worker.join();
    }
    // The hook refers to seam, so it is taken off before either way out, the rethrow included.
    writer.SetEntryHook(nullptr);
    if (failure)
        std::rethrow_exception(failure);
    return written;
}

} // namespace App_ns
