/*
 * Runs a piece of work on a second thread while a local event loop keeps the window responsive,
 * and returns when the work has ended. A timer drives GatherProgress on the calling thread, which
 * opens a progress window once the work has taken long enough. The two threads share the stop
 * flag, the finished flag and whatever examined reads. Cancelling only sets stop: the work has to
 * look at it and end by itself.
 */
#include "app/GatherRunner.h"

#include "app/ProgressWindow.h"
#include "app/TransferMeter.h"
#include "app/TransferRunner.h"
#include "platform/Translation.h"

#include <QEventLoop>
#include <QLabel>
#include <QTimer>

#include <exception>
#include <memory>
#include <thread>

namespace App_ns {

namespace {

// Lives on the calling thread. examined_ and stop_ are references to Run's arguments, so it must
// not outlive that call; examined_ is called while the work is running, so it must bear being read
// from another thread.
class GatherProgress {
public:
    GatherProgress(QWidget* owner, const QString& title, const QString& folder,
                   const std::function<std::size_t()>& examined, std::atomic<bool>& stop,
                   TransferSeam& seam)
        : owner_(owner), title_(title), folder_(folder), examined_(examined), stop_(stop),
          seam_(seam), meter_(seam) {}
    ~GatherProgress() { seam_.SetProgressShown(false); }
    GatherProgress(const GatherProgress&) = delete;
    GatherProgress& operator=(const GatherProgress&) = delete;

    void Tick(bool finished) {
        seam_.Tick();
        // The work may end before the loop does; a tick in between must not open a window that
        // would close at once.
        if (finished)
            return;
        if (!window_ && seam_.Now() - started_ >= TransferRunner::kProgressDelay)
            Show();
        if (!window_)
            return;
        TransferCounts counts;
        counts.filesDone = static_cast<int>(examined_ ? examined_() : 0);
        // The total is not known, so it is set to the count so far.
        counts.files = counts.filesDone;
        counts.cancelled = stop_;
        meter_.Record(counts);
        window_->Update(meter_, folder_);
        // How many there will be is not known while looking: the count alone,
        // where the work counts at all.
        const std::u16string count = QString::number(counts.filesDone).toStdU16String();
        window_->CountLabel()->setText(QString::fromStdU16String(
            examined_ ? Platform_ns::FillIn(Platform_ns::TrN("GatherRunner", "已查看 %1 个文件",
                                                             nullptr, counts.filesDone),
                                            {count})
                      : Platform_ns::Tr("GatherRunner", "正在读取…")));
    }

private:
    void Show() {
        window_ = std::make_unique<ProgressWindow>(owner_, title_);
        window_->SetCancelHandler([this] { stop_ = true; });
        window_->show();
        seam_.SetProgressShown(true);
    }

    QWidget* owner_;
    QString title_;
    QString folder_;
    const std::function<std::size_t()>& examined_;
    std::atomic<bool>& stop_;
    TransferSeam& seam_;
    // Reads seam_, so it must stay declared after it.
    std::chrono::steady_clock::time_point started_ = seam_.Now();
    TransferMeter meter_;
    std::unique_ptr<ProgressWindow> window_;
};

} // namespace

bool GatherRunner::Run(QWidget* owner, const QString& title, const QString& folder,
                       const std::function<void()>& work,
                       const std::function<std::size_t()>& examined, std::atomic<bool>& stop,
                       TransferSeam& seam) {
    QEventLoop loop;
    std::atomic<bool> finished{false};
    std::exception_ptr failure;
    TransferSeam::Attachment attachment(seam, stop);
    {
        GatherProgress progress(owner, title, folder, examined, stop, seam);
        QTimer tick;
        tick.setInterval(TransferRunner::kTick);
        QObject::connect(&tick, &QTimer::timeout, [&] { progress.Tick(finished); });
        std::thread worker([&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            finished = true;
            // Queued, so that quit runs on the loop's own thread. If the work ends before exec
            // starts, the event waits and is delivered then.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        tick.start();
        loop.exec();
        // Must come before failure is read and before the locals the worker refers to go away.
        worker.join();
    }
    // Rethrown outside the block, when the timer and the progress window are already gone.
    if (failure)
        std::rethrow_exception(failure);
    // Tells whether a stop was asked for, so work that finished just as the user cancelled also
    // gives false.
    return !stop;
}

} // namespace App_ns
