#pragma once
// Carries a long command (a copy, a move, an archive, a gathering) on worker
// threads, so that the window stays painted while it runs. The caller waits
// in an event loop that refuses nothing but keeps the dialog busy; after one
// second the progress window appears, redrawn on every tick, and its "取消"
// sets the command's stop flag. However the run ends, even when a thread
// cannot be started, every thread that started is joined before Run returns.
#include "app/progress/RunningCommand.h"
#include "app/progress/TransferSeam.h"

#include <QWidget>

#include <chrono>
#include <exception>

namespace App_ns {

class CommandRunner {
public:
    // How long the work runs before the progress window shows.
    static constexpr std::chrono::milliseconds kProgressDelay{1000};
    // How often the waiting UI thread looks at the work and redraws the window.
    static constexpr std::chrono::milliseconds kTick{100};

    // Runs command.Work() on workers threads started through seam, which also
    // gives the clock and watches the run. Returns the first error a worker
    // met, or that a thread could not be started (the command is then
    // stopped); null when none did. The progress window is owned by owner.
    static std::exception_ptr Run(QWidget* owner, RunningCommand& command, int workers,
                                  TransferSeam& seam);
};

} // namespace App_ns
