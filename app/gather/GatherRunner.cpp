/*
 * Wraps the caller's callbacks in a command that CommandRunner runs, and turns the outcome into a
 * bool or an exception. The work, the progress display and the final result share one stop flag,
 * which belongs to the caller.
 */
#include "app/gather/GatherRunner.h"

#include "app/progress/CommandRunner.h"
#include "app/progress/RunningCommand.h"
#include "platform/text/Translation.h"

#include <exception>

namespace App_ns {

namespace {

// A gathering: one worker looks, and tells how many files it has looked at.
class GatherCommand : public RunningCommand {
public:
    GatherCommand(const QString& title, const QString& folder, const std::function<void()>& work,
                  const std::function<std::size_t()>& examined, std::atomic<bool>& stop)
        : title_(title), folder_(folder), work_(work), examined_(examined), stop_(stop) {}

    QString Title() const override { return title_; }
    void Work() override { work_(); }
    std::atomic<bool>& CancelFlag() override { return stop_; }

    TransferCounts Counts() const override {
        TransferCounts counts;
        counts.filesDone = static_cast<int>(examined_ ? examined_() : 0);
        // The total is unknown, so it follows the number done: after 120 files both are 120, and
        // without a counter both are 0.
        counts.files = counts.filesDone;
        counts.cancelled = stop_;
        return counts;
    }
    QString CurrentText() const override { return folder_; }

    // How many there will be is not known while looking: the count alone,
    // where the work counts at all.
    QString CountText() const override {
        // Calling an empty std::function would throw, so work without a counter gets a fixed text.
        if (!examined_)
            return QString::fromStdU16String(Platform_ns::Tr("GatherRunner", "正在读取…"));
        const std::u16string count = QString::number(examined_()).toStdU16String();
        return QString::fromStdU16String(
            Platform_ns::FillIn(Platform_ns::Tr("GatherRunner", "已查看 %1 个文件"), {count}));
    }

private:
    // References only: the caller's arguments must stay alive until the run is over.
    const QString& title_;
    const QString& folder_;
    const std::function<void()>& work_;
    const std::function<std::size_t()>& examined_;
    std::atomic<bool>& stop_;
};

} // namespace

bool GatherRunner::Run(QWidget* owner, const QString& title, const QString& folder,
                       const std::function<void()>& work,
                       const std::function<std::size_t()>& examined, std::atomic<bool>& stop,
                       TransferSeam& seam) {
    GatherCommand command(title, folder, work, examined, stop);
    // Rethrown before the flag is read, so a failure is reported even when the user also
    // cancelled.
    if (std::exception_ptr failure = CommandRunner::Run(owner, command, 1, seam))
        std::rethrow_exception(failure);
    // The flag is not cleared here, so one already set on entry also gives false.
    return !stop;
}

} // namespace App_ns
