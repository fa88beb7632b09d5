#include "app/transfer/TransferRunner.h"

#include "app/progress/BackgroundTotals.h"
#include "app/progress/CommandRunner.h"
#include "app/progress/RunningCommand.h"
#include "app/transfer/FolderFileQueue.h"
#include "platform/desktop/TerminationRequest.h"
#include "platform/text/Text.h"
#include "platform/text/Translation.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <string>
#include <thread>

namespace App_ns {

namespace {

// What the workers share. The counters are bumped by the workers without
// locks and only read by the UI thread.
struct SharedWork {
    SharedWork(FileTransfer& transferIn, const std::vector<TransferRunner::Entry>& entriesIn,
               const TransferSeam& seamIn)
        : transfer(transferIn), entries(entriesIn), seam(seamIn),
          folderFiles(
              [this](const FolderFile& file, Platform_ns::FolderCursor& cursor) {
                  NoteFolderFile(file);
                  seam.BeforeFolderFile();
                  transfer.TransferFolderFile(file, cursor);
                  ++done;
              },
              cancel) {
        transfer.CountCopiedBytes(&bytesDone);
        transfer.CountVerifiedBytes(&bytesVerified);
    }
    ~SharedWork() {
        transfer.CountCopiedBytes(nullptr);
        transfer.CountVerifiedBytes(nullptr);
    }
    SharedWork(const SharedWork&) = delete;
    SharedWork& operator=(const SharedWork&) = delete;

    // What the window names as the current file: the entry a worker took
    // last, or the file below a folder entry that one took last, by its path
    // below the output folder.
    void NoteEntry(int index) {
        std::lock_guard<std::mutex> lock(currentMutex);
        current = index;
        currentFolderFile.clear();
    }
    void NoteFolderFile(const FolderFile& file) {
        std::string path;
        for (const std::string& component : file.folder->components)
            path.append(component).push_back('/');
        path += file.name;
        std::lock_guard<std::mutex> lock(currentMutex);
        currentFolderFile = std::move(path);
    }
    std::u16string CurrentFile() {
        std::lock_guard<std::mutex> lock(currentMutex);
        if (!currentFolderFile.empty())
            return Platform_ns::Utf8ToUtf16(currentFolderFile);
        if (current < 0)
            return {};
        return entries[static_cast<size_t>(current)].displayText.Std();
    }

    FileTransfer& transfer;
    const std::vector<TransferRunner::Entry>& entries;
    const TransferSeam& seam;

    std::atomic<size_t> next{0}; // the next entry a worker takes
    std::atomic<int> done{0};    // file entries and files below folder entries finished
    std::mutex currentMutex;
    int current = -1;              // the entry a worker took last; guarded by currentMutex
    std::string currentFolderFile; // below the output folder; guarded by currentMutex
    std::atomic<std::int64_t> bytesDone{0};
    std::atomic<std::int64_t> bytesVerified{0}; // read back by verified copies
    std::atomic<bool> cancel{false};
    FolderFileQueue folderFiles; // what the walks of folder entries found
};

// Files done, not counting the folder entries themselves: each walk that ended
// takes away its entry's count (for a moment, before the entry is counted,
// one too many).
int FilesDone(const SharedWork& work) {
    return std::max(work.done - work.folderFiles.WalksEnded(), 0);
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

void HandleEntries(SharedWork& work) {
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
        work.NoteEntry(static_cast<int>(index));
        work.seam.BeforeEntry(static_cast<int>(index));
        work.transfer.TransferEntry(static_cast<int>(index), entries[index], cursor,
                                    &work.folderFiles);
        ++work.done;
    }
}

// The totals of the entries: a folder entry counts what its tree holds. A move
// writes bytes only across file systems, and a rename writes none, so its
// bytes stay unknown.
BackgroundTotals::Totals SumSources(const FileTransfer& transfer,
                                    const std::vector<TransferRunner::Entry>& entries,
                                    const std::atomic<bool>& stop) {
    FileTransfer::SourceCount sum;
    for (size_t index = 0; index < entries.size() && !stop; ++index) {
        FileTransfer::SourceCount count =
            transfer.CountOf(static_cast<int>(index), entries[index], stop);
        sum.files += count.files;
        sum.bytes += count.bytes;
    }
    const bool copy = transfer.GetKind() == FileTransfer::Kind::Copy;
    return {sum.files, copy ? sum.bytes : -1};
}

// A copy or move as the runner carries it: every worker handles entries in
// list order, and the files the walks of folder entries find, until the list
// is done.
class TransferCommand : public RunningCommand {
public:
    explicit TransferCommand(SharedWork& work)
        : work_(work), sizes_([&work](const std::atomic<bool>& stop) {
              return SumSources(work.transfer, work.entries, stop);
          }) {}

    QString Title() const override {
        const bool copy = work_.transfer.GetKind() == FileTransfer::Kind::Copy;
        return QString::fromStdU16String(copy ? Platform_ns::Tr("ProgressWindow", "复制")
                                              : Platform_ns::Tr("ProgressWindow", "移动"));
    }
    void Work() override { HandleEntries(work_); }
    std::atomic<bool>& CancelFlag() override { return work_.cancel; }
    void ProgressShown() override { sizes_.Start(); }

    TransferCounts Counts() const override {
        TransferCounts counts;
        counts.filesDone = FilesDone(work_);
        std::int64_t files = sizes_.Files();
        counts.files = files < 0
                           ? static_cast<int>(work_.entries.size())
                           : static_cast<int>(std::max<std::int64_t>(files, counts.filesDone));
        counts.bytesDone = work_.bytesDone.load(std::memory_order_relaxed);
        if (work_.transfer.GetChoices().verify)
            counts.bytesVerified = work_.bytesVerified.load(std::memory_order_relaxed);
        counts.bytes = sizes_.Bytes();
        counts.cancelled = work_.cancel;
        return counts;
    }

    QString CurrentText() const override { return QString::fromStdU16String(work_.CurrentFile()); }

private:
    SharedWork& work_;
    BackgroundTotals sizes_;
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
                                           const std::vector<Entry>& entries, TransferSeam& seam,
                                           std::optional<bool> mayHoldAFolder) {
    SharedWork work(transfer, entries, seam);
    TransferCommand command(work);
    // A folder's files keep every worker busy, however short the list.
    const bool holdsAFolder = mayHoldAFolder ? *mayHoldAFolder
                                             : std::any_of(entries.begin(), entries.end(),
                                                           [&transfer](const Entry& entry) {
                                                               return transfer.IsFolderEntry(entry);
                                                           });
    const int workers =
        WorkerCount(holdsAFolder ? std::numeric_limits<size_t>::max() : entries.size(), seam,
                    transfer.WorkersWanted());
    std::exception_ptr failure = CommandRunner::Run(owner, command, workers, seam);
    // What was built aside goes into place, cancelled or not: each file in it
    // is whole.
    transfer.FinishNewFolders();
    // Files a walk found but nobody did before the stop.
    work.folderFiles.TakeLeft(
        [&transfer](const FolderFile& file) { transfer.NoteCancelled(file); });
    return {std::min(work.next.load(), entries.size()), failure, work.bytesDone.load()};
}

} // namespace App_ns
