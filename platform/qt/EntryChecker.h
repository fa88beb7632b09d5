#pragma once
// Checks the states of listed paths on a thread of its own, at the lowest
// priority, so that neither a list of a million entries nor a slow disk ever
// holds up the window. What it finds is reported to the window's thread from
// its event loop, at most a few times a second.
#include "platform/files/EntryState.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Platform_ns {

class EntryChecker : public QObject {
    Q_OBJECT
public:
    // States to fill in, and the path (UTF-8) each is of, asked on the
    // checking thread: an empty path leaves the state not known.
    struct Work {
        std::vector<EntryState::Held<>> states;
        std::function<std::string(const EntryState& state)> pathOf;
    };

    // reported: called on this object's thread after states changed.
    explicit EntryChecker(std::function<void()> reported, QObject* parent = nullptr);
    // Stops the checking under way and waits for the thread.
    ~EntryChecker() override;
    EntryChecker(const EntryChecker&) = delete;
    EntryChecker& operator=(const EntryChecker&) = delete;

    // Checks these states after those asked for before.
    void Add(Work work);
    // Checks these states instead of everything asked for before: the work
    // of a fresh look at the whole list.
    void Replace(Work work);
    // True while work is waiting or under way.
    bool Busy() const;

private:
    void Run();
    void Report();

    std::function<void()> reported_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Work> waiting_;
    std::atomic<bool> stopCurrent_{false};
    std::atomic<bool> reportPosted_{false};
    bool busy_ = false;
    bool ending_ = false;
    std::thread thread_; // last: starts once the rest is ready
};

} // namespace Platform_ns
