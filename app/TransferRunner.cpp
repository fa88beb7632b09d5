#include "app/TransferRunner.h"

#include "app/ProgressWindow.h"
#include "platform/Translation.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace App_ns {

namespace {

constexpr int kTickMilliseconds = 50;

TransferRunner::Clock& CurrentClock() {
    static TransferRunner::Clock clock;
    return clock;
}

TransferRunner::EntryHook& CurrentHook() {
    static TransferRunner::EntryHook hook;
    return hook;
}

std::chrono::steady_clock::time_point Now() {
    return CurrentClock() ? CurrentClock()() : std::chrono::steady_clock::now();
}

// What the worker and the waiting UI thread share.
struct Work {
    std::atomic<int> done{0};
    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false};
    std::mutex mutex;
    QString current; // guarded by mutex
    std::exception_ptr failure;
};

Work*& RunningWork() {
    static Work* work = nullptr;
    return work;
}

std::atomic<bool>& ShownFlag() {
    static std::atomic<bool> shown{false};
    return shown;
}

std::atomic<int>& TickCount() {
    static std::atomic<int> ticks{0};
    return ticks;
}

void DoEntries(Work& work, FileTransfer& transfer,
               const std::vector<TransferRunner::Entry>& entries, QEventLoop& loop) {
    try {
        for (size_t index = 0; index < entries.size() && !work.cancel; ++index) {
            {
                std::lock_guard<std::mutex> lock(work.mutex);
                work.current = QString::fromStdU16String(entries[index].displayText.Std());
            }
            if (CurrentHook())
                CurrentHook()(static_cast<int>(index));
            transfer.TransferEntry(entries[index]);
            ++work.done;
        }
    } catch (...) {
        work.failure = std::current_exception();
    }
    work.finished = true;
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
}

QString CurrentFile(Work& work) {
    std::lock_guard<std::mutex> lock(work.mutex);
    return work.current;
}

} // namespace

std::size_t TransferRunner::Run(QWidget* owner, FileTransfer& transfer,
                                const std::vector<Entry>& entries) {
    Work work;
    RunningWork() = &work;
    auto started = Now();
    std::unique_ptr<ProgressWindow> window;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(kTickMilliseconds);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++TickCount();
        if (work.finished)
            return;
        if (!window && Now() - started >= kProgressDelay) {
            window = std::make_unique<ProgressWindow>(
                owner, QString::fromStdU16String(transfer.GetKind() == FileTransfer::Kind::Copy
                                                     ? Platform_ns::Tr("ProgressWindow", "复制")
                                                     : Platform_ns::Tr("ProgressWindow", "移动")));
            window->SetCancelHandler([&work] { work.cancel = true; });
            window->show();
            ShownFlag() = true;
        }
        if (window)
            window->Update(work.done, static_cast<int>(entries.size()), CurrentFile(work));
    });
    std::thread worker(DoEntries, std::ref(work), std::ref(transfer), std::cref(entries),
                       std::ref(loop));
    tick.start();
    loop.exec();
    worker.join();
    tick.stop();
    window.reset();
    ShownFlag() = false;
    RunningWork() = nullptr;
    if (work.failure)
        std::rethrow_exception(work.failure);
    return static_cast<std::size_t>(work.done.load());
}

void TransferRunner::SetClock(Clock clock) {
    CurrentClock() = std::move(clock);
}

void TransferRunner::SetEntryHook(EntryHook hook) {
    CurrentHook() = std::move(hook);
}

bool TransferRunner::ProgressShown() {
    return ShownFlag();
}

int TransferRunner::Ticks() {
    return TickCount();
}

bool TransferRunner::CancelRequested() {
    Work* work = RunningWork();
    return work != nullptr && work->cancel;
}

void TransferRunner::RequestCancel() {
    if (RunningWork() != nullptr)
        RunningWork()->cancel = true;
}

} // namespace App_ns
