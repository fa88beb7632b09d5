#include "app/archive/ArchiveRunner.h"

#include "app/progress/CommandRunner.h"
#include "app/progress/RunningCommand.h"
#include "platform/text/Translation.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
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
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    ArchiveSize(const ArchiveSize&) = delete;
    ArchiveSize& operator=(const ArchiveSize&) = delete;

    void Start() {
        if (thread_.joinable())
            return;
        try {
            thread_ = std::thread([this] {
                ArchiveWriter::Count count = writer_.CountOf(entries_, stop_);
                if (stop_)
                    return;
                files_ = count.files;
                bytes_ = count.bytes;
            });
        } catch (const std::system_error&) {
            // No thread to spare: the window goes without the totals, which
            // stay unknown, and the archive itself is not disturbed.
        }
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

// One archive, written by one worker: the archive is one stream.
class ArchiveCommand : public RunningCommand {
public:
    ArchiveCommand(ArchiveWriter& writer, const std::string& target, const Entries& entries)
        : writer_(writer), target_(target), entries_(entries), size_(writer, entries) {}

    bool Written() const { return written_; }

    QString Title() const override {
        return QString::fromStdU16String(Platform_ns::Tr("ProgressWindow", "保存为压缩包"));
    }
    void Work() override { written_ = writer_.Write(target_, entries_); }
    std::atomic<bool>& CancelFlag() override { return writer_.CancelFlag(); }
    void ProgressShown() override { size_.Start(); }

    TransferCounts Counts() const override {
        TransferCounts counts;
        counts.filesDone = static_cast<int>(writer_.FilesDone());
        std::int64_t files = size_.Files();
        counts.files = files < 0
                           ? static_cast<int>(entries_.size())
                           : static_cast<int>(std::max<std::int64_t>(files, counts.filesDone));
        counts.bytesDone = writer_.BytesDone();
        counts.bytes = size_.Bytes();
        counts.cancelled = writer_.Cancelled();
        return counts;
    }

    QString CurrentText() const override {
        int current = writer_.CurrentEntry();
        if (current < 0)
            return {};
        return QString::fromStdU16String(entries_[static_cast<size_t>(current)].displayText.Std());
    }

private:
    ArchiveWriter& writer_;
    const std::string& target_;
    const Entries& entries_;
    ArchiveSize size_;
    bool written_ = false;
};

} // namespace

bool ArchiveRunner::Run(QWidget* owner, ArchiveWriter& writer, const std::string& target,
                        const Entries& entries, TransferSeam& seam) {
    writer.SetEntryHook([&seam](int index) { seam.BeforeEntry(index); });
    ArchiveCommand command(writer, target, entries);
    std::exception_ptr failure = CommandRunner::Run(owner, command, 1, seam);
    writer.SetEntryHook(nullptr);
    if (failure)
        std::rethrow_exception(failure);
    return command.Written();
}

} // namespace App_ns
