#include "app/progress/CommandRunner.h"

#include "app/progress/ProgressWindow.h"

#include <QEventLoop>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace App_ns {

namespace {

// What the workers and the waiting UI thread share.
struct RunState {
    RunState(RunningCommand& commandIn, QEventLoop& loopIn) : command(commandIn), loop(loopIn) {}

    RunningCommand& command;
    QEventLoop& loop;
    std::atomic<int> running{0}; // workers not yet finished
    std::atomic<bool> finished{false};
    std::mutex failureMutex;
    std::exception_ptr failure; // the first error a worker met; guarded by failureMutex
};

void KeepFirstFailure(RunState& run) {
    {
        std::lock_guard<std::mutex> lock(run.failureMutex);
        if (!run.failure)
            run.failure = std::current_exception();
    }
    // An error ends the command: the other workers stop after their file.
    run.command.CancelFlag() = true;
}

void RunWorker(RunState& run) {
    try {
        run.command.Work();
    } catch (...) {
        KeepFirstFailure(run);
    }
    if (--run.running == 0) {
        run.finished = true;
        QMetaObject::invokeMethod(&run.loop, &QEventLoop::quit, Qt::QueuedConnection);
    }
}

// The worker threads of one run. However the run ends, even by an error while
// they are being started, every thread that started is asked to stop and
// joined before the run they share goes away.
class WorkerThreads {
public:
    WorkerThreads(RunState& run, const TransferSeam& seam) : run_(run), seam_(seam) {}
    ~WorkerThreads() {
        if (std::any_of(threads_.begin(), threads_.end(),
                        [](const std::thread& thread) { return thread.joinable(); }))
            run_.command.CancelFlag() = true;
        JoinAll();
    }
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Starts count workers; false when one could not be started. The error is
    // then the run's, and those started stop after their current file.
    bool Start(int count) {
        run_.running = count;
        try {
            // Room first: a started thread is never dropped unjoined.
            threads_.reserve(static_cast<size_t>(count));
            for (int worker = 0; worker < count; ++worker)
                threads_.push_back(seam_.StartThread([this] { RunWorker(run_); }));
        } catch (...) {
            KeepFirstFailure(run_);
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
    RunState& run_;
    const TransferSeam& seam_;
    std::vector<std::thread> threads_;
};

// The UI thread's side of a run: the progress window, shown after the delay and
// redrawn on every tick.
class ProgressView {
public:
    ProgressView(QWidget* owner, RunState& run, TransferSeam& seam)
        : owner_(owner), run_(run), seam_(seam), meter_(seam) {}
    ~ProgressView() { seam_.SetProgressShown(false); }
    ProgressView(const ProgressView&) = delete;
    ProgressView& operator=(const ProgressView&) = delete;

    void Tick() {
        seam_.Tick();
        if (run_.finished)
            return;
        if (!window_ && seam_.Now() - started_ >= CommandRunner::kProgressDelay)
            Show();
        if (!window_)
            return;
        RunningCommand& command = run_.command;
        meter_.Record(command.Counts());
        window_->Update(meter_, command.CurrentText());
        const QString countText = command.CountText();
        if (!countText.isEmpty())
            window_->CountLabel()->setText(countText);
    }

private:
    void Show() {
        RunningCommand& command = run_.command;
        window_ = std::make_unique<ProgressWindow>(owner_, command.Title());
        window_->SetCancelHandler([&command] { command.CancelFlag() = true; });
        window_->show();
        command.ProgressShown();
        seam_.SetProgressShown(true);
    }

    QWidget* owner_;
    RunState& run_;
    TransferSeam& seam_;
    std::chrono::steady_clock::time_point started_ = seam_.Now();
    TransferMeter meter_;
    std::unique_ptr<ProgressWindow> window_;
};

} // namespace

std::exception_ptr CommandRunner::Run(QWidget* owner, RunningCommand& command, int workers,
                                      TransferSeam& seam) {
    QEventLoop loop;
    RunState run(command, loop);
    TransferSeam::Attachment attachment(seam, command.CancelFlag());
    {
        ProgressView view(owner, run, seam);
        QTimer tick;
        tick.setInterval(kTick);
        QObject::connect(&tick, &QTimer::timeout, [&view] { view.Tick(); });
        WorkerThreads threads(run, seam);
        // Without all its workers the loop would wait for a quit that never
        // comes; those that started are joined at once.
        if (threads.Start(std::max(workers, 1))) {
            tick.start();
            loop.exec();
        }
        threads.JoinAll();
    }
    return run.failure;
}

} // namespace App_ns
