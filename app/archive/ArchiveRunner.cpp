/*
 * Lets an ArchiveWriter run under the same progress machinery as a copy. Run wraps the writer,
 * target and entries in a command on its own stack and passes it to CommandRunner with one worker.
 * Work keeps the writer's answer, which Run returns after the command ends; progress is read from
 * the writer's counters, while the totals come from a separate count.
 */
#include "app/archive/ArchiveRunner.h"

#include "app/progress/BackgroundTotals.h"
#include "app/progress/CommandRunner.h"
#include "app/progress/RunningCommand.h"
#include "platform/text/Translation.h"

#include <algorithm>
#include <atomic>
#include <exception>

namespace App_ns {

namespace {

using Entries = std::vector<ArchiveWriter::Entry>;

// One archive, written by one worker: the archive is one stream.
class ArchiveCommand : public RunningCommand {
public:
    ArchiveCommand(ArchiveWriter& writer, const std::string& target, const Entries& entries)
        : writer_(writer), target_(target), entries_(entries),
          size_([&writer, &entries](const std::atomic<bool>& stop) {
              const ArchiveWriter::Count count = writer.CountOf(entries, stop);
              return BackgroundTotals::Totals{count.files, count.bytes};
          }) {}

    bool Written() const { return written_; }

    QString Title() const override {
        return QString::fromStdU16String(Platform_ns::Tr("ProgressWindow", "保存为压缩包"));
    }
    void Work() override { written_ = writer_.Write(target_, entries_); }
    std::atomic<bool>& CancelFlag() override { return writer_.CancelFlag(); }
    // Counting walks the listed folders a second time, so it waits until progress is shown.
    void ProgressShown() override { size_.Start(); }

    TransferCounts Counts() const override {
        TransferCounts counts;
        counts.filesDone = static_cast<int>(writer_.FilesDone());
        std::int64_t files = size_.Files();
        // A negative total means none is known yet, and the number of listed entries stands in. A
        // known one is raised to what is done: 10 counted but 12 written gives 12.
        counts.files = files < 0
                           ? static_cast<int>(entries_.size())
                           : static_cast<int>(std::max<std::int64_t>(files, counts.filesDone));
        counts.bytesDone = writer_.BytesDone();
        counts.bytes = size_.Bytes();
        counts.cancelled = writer_.Cancelled();
        return counts;
    }

    QString CurrentText() const override {
        // Read once, so that the check and the index use the same value while the worker moves on.
        int current = writer_.CurrentEntry();
        if (current < 0)
            return {};
        return QString::fromStdU16String(entries_[static_cast<size_t>(current)].displayText.Std());
    }

private:
    ArchiveWriter& writer_;
    const std::string& target_;
    const Entries& entries_;
    BackgroundTotals size_;
    bool written_ = false;
};

} // namespace

bool ArchiveRunner::Run(QWidget* owner, ArchiveWriter& writer, const std::string& target,
                        const Entries& entries, TransferSeam& seam) {
    writer.SetEntryHook([&seam](int index) { seam.BeforeEntry(index); });
    ArchiveCommand command(writer, target, entries);
    std::exception_ptr failure = CommandRunner::Run(owner, command, 1, seam);
    // The hook refers to seam, so it is removed before Run returns or rethrows.
    writer.SetEntryHook(nullptr);
    if (failure)
        std::rethrow_exception(failure);
    return command.Written();
}

} // namespace App_ns
