#pragma once
// What a long command tells the runner that carries it (CommandRunner): the
// work its threads do, how it is asked to stop, and what its progress window
// shows. Work and Cancel are called on any thread; the rest on the UI thread.
#include "app/progress/TransferMeter.h"

#include <QString>

#include <atomic>

namespace App_ns {

class RunningCommand {
public:
    virtual ~RunningCommand() = default;

    // The progress window's title.
    virtual QString Title() const = 0;
    // Runs on each worker thread until the command's work is done or stopped.
    virtual void Work() = 0;
    // The flag that stops the work; "取消" and a worker's error set it.
    virtual std::atomic<bool>& CancelFlag() = 0;
    // Called once the progress window shows: the moment to start what only
    // the window needs (the totals), so a short command never pays for it.
    virtual void ProgressShown() {}
    // What the window shows on each tick.
    virtual TransferCounts Counts() const = 0;
    virtual QString CurrentText() const = 0;
    // Replaces the window's count line when not empty (a command that cannot
    // know its total).
    virtual QString CountText() const { return {}; }
};

} // namespace App_ns
