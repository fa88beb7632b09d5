/*
 * Works through queued batches of states on one background thread and tells this object's thread
 * when to look at them again. Add and Replace queue a batch under the mutex and wake Run, which
 * checks it with the mutex released, so queueing does not wait for a check. Report carries no
 * results, only a posted call.
 */
#include "platform/qt/EntryChecker.h"

#include <QMetaObject>

#include <chrono>
#include <pthread.h>
#include <sched.h>

namespace Platform_ns {

namespace {

// How often the window hears of states found while a long check goes on.
constexpr auto kReportEvery = std::chrono::milliseconds(250);

} // namespace

EntryChecker::EntryChecker(std::function<void()> reported, QObject* parent)
    : QObject(parent), reported_(std::move(reported)), thread_([this] { Run(); }) {}

EntryChecker::~EntryChecker() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        ending_ = true;
        waiting_.clear();
    }
    // Run clears this flag only under the mutex after seeing ending_ false, so setting it after
    // ending_ makes the stop final.
    stopCurrent_ = true;
    wake_.notify_all();
    thread_.join();
}

void EntryChecker::Add(Work work) {
    if (work.states.empty())
        return;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        waiting_.push_back(std::move(work));
    }
    wake_.notify_all();
}

void EntryChecker::Replace(Work work) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        waiting_.clear();
        // Set under the mutex, this stops only a batch already taken; Run clears it when it takes
        // the new one.
        stopCurrent_ = true;
        waiting_.push_back(std::move(work));
    }
    wake_.notify_all();
}

bool EntryChecker::Busy() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return busy_ || !waiting_.empty();
}

void EntryChecker::Run() {
    // Idle priority: the checks use only time nothing else wants.
    sched_param idle{};
    (void)pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
        if (ending_)
            return;
        Work work = std::move(waiting_.front());
        waiting_.pop_front();
        busy_ = true;
        stopCurrent_ = false;
        lock.unlock();
        auto lastReport = std::chrono::steady_clock::now();
        for (const EntryState::Held<>& state : work.states) {
            if (stopCurrent_)
                break;
            const std::string path = work.pathOf(*state);
            if (path.empty())
                state->Forget();
            else
                state->Check(path, stopCurrent_);
            // Looked at only between states: with checks of 100 ms each, the first report follows
            // the third, at 300 ms.
            if (std::chrono::steady_clock::now() - lastReport >= kReportEvery) {
                Report();
                lastReport = std::chrono::steady_clock::now();
            }
        }
        // Releases the batch outside the lock, while Busy still returns true.
        work = Work();
        lock.lock();
        busy_ = false;
        if (!ending_)
            Report();
    }
}

void EntryChecker::Report() {
    // One report waits at a time; the window reads every state anew anyway.
    if (reportPosted_.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the callback, so that a state found during it can post another
            // report.
            reportPosted_ = false;
            if (reported_)
                reported_();
        },
        Qt::QueuedConnection);
}

} // namespace Platform_ns
