#include "app/TransferRunner.h"

#include "app/FolderFileQueue.h"
#include "app/ProgressWindow.h"
#include "app/TransferMeter.h"
#include "platform/TerminationRequest.h"
#include "platform/Translation.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace App_ns {

namespace {

// What the workers and the waiting UI thread share. The counters are bumped by
// the workers without locks and only read by the UI thread.
struct Work {
    Work(FileTransfer& transferIn, const std::vector<TransferRunner::Entry>& entriesIn,
         const TransferSeam& seamIn, QEventLoop& loopIn)
        : transfer(transferIn), entries(entriesIn), seam(seamIn), loop(loopIn),
          folderFiles(
              [this](const FolderFile& file, Platform_ns::FolderCursor& cursor) {
                  seam.BeforeFolderFile();
                  transfer.TransferFolderFile(file, cursor);
                  ++done;
              },
              cancel) {
        transfer.CountCopiedBytes(&bytesDone);
    }
    ~Work() { transfer.CountCopiedBytes(nullptr); }

    FileTransfer& transfer;
    const std::vector<TransferRunner::Entry>& entries;
    const TransferSeam& seam;
    QEventLoop& loop;

    std::atomic<size_t> next{0};  // the next entry a worker takes
    std::atomic<int> done{0};     // file entries and files below folder entries finished
    std::atomic<int> current{-1}; // the entry a worker took last
    std::atomic<std::int64_t> bytesDone{0};
    std::atomic<bool> cancel{false};
    std::atomic<int> running{0}; // workers not yet finished
    std::atomic<bool> finished{false};
    std::mutex failureMutex;
    std::exception_ptr failure;  // the first error a worker met; guarded by failureMutex
    FolderFileQueue folderFiles; // what the walks of folder entries found
};

// Files done, not counting the folder entries themselves: each walk that ended
// takes away its entry's count (for a moment, before the entry is counted,
// one too many).
int FilesDone(const Work& work) {
    return std::max(work.done - work.folderFiles.WalksEnded(), 0);
}

void KeepFirstFailure(Work& work) {
    std::lock_guard<std::mutex> lock(work.failureMutex);
    if (!work.failure)
        work.failure = std::current_exception();
}

// Holds an entry in the queue's count while this worker takes and handles it,
// however it ends. Held before the entry is taken from the list, so that the
// worker that takes the list's end sees every entry still in hand (a folder
// whose walk has not begun yet) and waits for its files.
class EntryHold {
public:
    explicit EntryHold(FolderFileQueue& queue) : queue_(queue) { queue_.EntryHeld(); }
    ~EntryHold() { Release(); }
    EntryHold(const EntryHold&) = delete;
    EntryHold& operator=(const EntryHold&) = delete;

    void Release() {
        if (held_)
            queue_.EntryReleased();
        held_ = false;
    }

private:
    FolderFileQueue& queue_;
    bool held_ = true;
};

void HandleEntries(Work& work) {
    const auto& entries = work.entries;
    Platform_ns::FolderCursor cursor = work.transfer.NewCursor();
    auto stopping = [&work] { return work.cancel || Platform_ns::TerminationRequest::Requested(); };
    while (!stopping()) {
        // Files a walk found come first: they keep its memory small.
        if (work.folderFiles.DoOne(cursor, false))
            continue;
        EntryHold hold(work.folderFiles);
        size_t index = work.next.fetch_add(1);
        if (index >= entries.size()) {
            hold.Release();
            // The list is taken: help the walks still running or to come.
            while (!stopping() && work.folderFiles.DoOne(cursor, true)) {
            }
            return;
        }
        work.current = static_cast<int>(index);
        work.seam.BeforeEntry(static_cast<int>(index));
        work.transfer.TransferEntry(static_cast<int>(index), entries[index], cursor,
                                    &work.folderFiles);
        ++work.done;
    }
}

void RunWorker(Work& work) {
    try {
        HandleEntries(work);
    } catch (...) {
        KeepFirstFailure(work);
        // An error ends the command: the other workers stop after their file.
        work.cancel = true;
    }
    if (--work.running == 0) {
        work.finished = true;
        QMetaObject::invokeMethod(&work.loop, &QEventLoop::quit, Qt::QueuedConnection);
    }
}

// The total files and bytes, summed on a thread of its own once the progress
// window shows: a command that ends within the delay never pays for it, and
// the window knows the total soon after it shows however long the list, with
// the UI thread never waiting on the file system. A folder entry counts what
// its tree holds. A move writes bytes only across file systems, and a rename
// writes none, so its bytes stay unknown.
class SourceSizes {
public:
    SourceSizes(const FileTransfer& transfer, const std::vector<TransferRunner::Entry>& entries)
        : transfer_(transfer), entries_(entries) {}
    ~SourceSizes() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    SourceSizes(const SourceSizes&) = delete;
    SourceSizes& operator=(const SourceSizes&) = delete;

    void Start() {
        if (thread_.joinable())
            return;
        try {
            thread_ = std::thread([this] { Sum(); });
        } catch (const std::system_error&) {
            // No thread to spare: the window goes without the totals, which
            // stay unknown, and the work itself is not disturbed.
        }
    }
    // -1 until every entry is counted.
    std::int64_t Total() const { return total_; }
    std::int64_t Files() const { return files_; }

private:
    void Sum() {
        FileTransfer::SourceCount sum;
        for (size_t index = 0; index < entries_.size(); ++index) {
            if (stop_)
                return;
            FileTransfer::SourceCount count =
                transfer_.CountOf(static_cast<int>(index), entries_[index], stop_);
            sum.files += count.files;
            sum.bytes += count.bytes;
        }
        if (stop_)
            return;
        files_ = sum.files;
        if (transfer_.GetKind() == FileTransfer::Kind::Copy)
            total_ = sum.bytes;
    }

    const FileTransfer& transfer_;
    const std::vector<TransferRunner::Entry>& entries_;
    std::atomic<bool> stop_{false};
    std::atomic<std::int64_t> total_{-1};
    std::atomic<std::int64_t> files_{-1};
    std::thread thread_;
};

// The UI thread's side of a run: the progress window, shown after the delay and
// redrawn on every tick.
class ProgressView {
public:
    ProgressView(QWidget* owner, Work& work, TransferSeam& seam)
        : owner_(owner), work_(work), seam_(seam), meter_(seam),
          sizes_(work.transfer, work.entries) {}
    ~ProgressView() { seam_.SetProgressShown(false); }

    void Tick() {
        seam_.Tick();
        if (work_.finished)
            return;
        if (!window_ && seam_.Now() - started_ >= TransferRunner::kProgressDelay)
            Show();
        if (window_) {
            meter_.Record(Counts());
            window_->Update(meter_, CurrentFile());
        }
    }

private:
    void Show() {
        bool copy = work_.transfer.GetKind() == FileTransfer::Kind::Copy;
        window_ = std::make_unique<ProgressWindow>(
            owner_, QString::fromStdU16String(copy ? Platform_ns::Tr("ProgressWindow", "复制")
                                                   : Platform_ns::Tr("ProgressWindow", "移动")));
        window_->SetCancelHandler([this] { work_.cancel = true; });
        window_->show();
        sizes_.Start();
        seam_.SetProgressShown(true);
    }

    TransferCounts Counts() const {
        TransferCounts counts;
        counts.filesDone = FilesDone(work_);
        std::int64_t files = sizes_.Files();
        counts.files = files < 0
                           ? static_cast<int>(work_.entries.size())
                           : static_cast<int>(std::max<std::int64_t>(files, counts.filesDone));
        counts.bytesDone = work_.bytesDone.load(std::memory_order_relaxed);
        counts.bytes = sizes_.Total();
        counts.cancelled = work_.cancel;
        return counts;
    }

    QString CurrentFile() const {
        int index = work_.current;
        if (index < 0)
            return {};
        return QString::fromStdU16String(
            work_.entries[static_cast<size_t>(index)].displayText.Std());
    }

    QWidget* owner_;
    Work& work_;
    TransferSeam& seam_;
    std::chrono::steady_clock::time_point started_ = seam_.Now();
    TransferMeter meter_;
    SourceSizes sizes_;
    std::unique_ptr<ProgressWindow> window_;
};

// The worker threads of one run. However the run ends, even by an error while
// they are being started, every thread that started is asked to stop and
// joined before the work they share goes away.
class WorkerThreads {
public:
    explicit WorkerThreads(Work& work) : work_(work) {}
    ~WorkerThreads() {
        if (std::any_of(threads_.begin(), threads_.end(),
                        [](const std::thread& thread) { return thread.joinable(); }))
            work_.cancel = true;
        JoinAll();
    }
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Starts count workers; false when one could not be started. The error is
    // then the run's, and those started stop after their current file.
    bool Start(int count) {
        work_.running = count;
        try {
            // Room first: a started thread is never dropped unjoined.
            threads_.reserve(static_cast<size_t>(count));
            for (int worker = 0; worker < count; ++worker)
                threads_.push_back(work_.seam.StartThread([this] { RunWorker(work_); }));
        } catch (...) {
            KeepFirstFailure(work_);
            work_.cancel = true;
            return false;
        }
        return true;
    }

    void JoinAll() {
        for (std::thread& thread : threads_)
            if (thread.joinable())
                thread.join();
    }

private:
    Work& work_;
    std::vector<std::thread> threads_;
};

} // namespace

int TransferRunner::WorkerCount(size_t entries, const TransferSeam& seam, int diskWants) {
    int workers = seam.Workers();
    if (workers <= 0 && diskWants > 0)
        workers = diskWants;
    if (workers <= 0)
        workers = std::min(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())),
                           kMostWorkers);
    return static_cast<int>(std::min(static_cast<size_t>(workers), std::max<size_t>(entries, 1)));
}

TransferRunner::Result TransferRunner::Run(QWidget* owner, FileTransfer& transfer,
                                           const std::vector<Entry>& entries, TransferSeam& seam) {
    QEventLoop loop;
    Work work(transfer, entries, seam, loop);
    TransferSeam::Attachment attachment(seam, work.cancel);
    {
        ProgressView view(owner, work, seam);
        QTimer tick;
        tick.setInterval(kTick);
        QObject::connect(&tick, &QTimer::timeout, [&view] { view.Tick(); });
        // A folder's files keep every worker busy, however short the list.
        const bool holdsAFolder =
            std::any_of(entries.begin(), entries.end(),
                        [&transfer](const Entry& entry) { return transfer.IsFolderEntry(entry); });
        int count = WorkerCount(holdsAFolder ? std::numeric_limits<size_t>::max() : entries.size(),
                                seam, transfer.WorkersWanted());
        WorkerThreads workers(work);
        // Without all its workers the loop would wait for a quit that never
        // comes; those that started are joined at once.
        if (workers.Start(count)) {
            tick.start();
            loop.exec();
        }
        workers.JoinAll();
    }
    // Files a walk found but nobody did before the stop.
    work.folderFiles.TakeLeft(
        [&transfer](const FolderFile& file) { transfer.NoteCancelled(file); });
    return {std::min(work.next.load(), entries.size()), work.failure, work.bytesDone.load()};
}

} // namespace App_ns
