#pragma once
// Runs a move or copy over the list's entries on a worker thread, so that the
// window stays painted during long work. The caller waits in an event loop that
// refuses nothing but keeps the dialog busy; after one second a progress window
// appears, and its "取消" stops the work after the current file.
#include "app/FileTransfer.h"

#include <QWidget>

#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

namespace App_ns {

class TransferRunner {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Called on the worker thread before each entry (tests pace the work with it).
    using EntryHook = std::function<void(int index)>;

    using Entry = FileTransfer::Entry;

    // How long the work runs before the progress window shows.
    static constexpr std::chrono::milliseconds kProgressDelay{1000};

    // Handles the entries in order and returns when all are done or the user
    // cancelled, with the number of entries handled. The progress window, if
    // shown, is owned by owner.
    static std::size_t Run(QWidget* owner, FileTransfer& transfer,
                           const std::vector<Entry>& entries);

    // Seams for tests; an empty function restores the default.
    static void SetClock(Clock clock);
    static void SetEntryHook(EntryHook hook);
    // True while a progress window is on screen.
    static bool ProgressShown();
    // How often the waiting UI thread has looked at the work so far.
    static int Ticks();
    // True once the running work has been asked to stop.
    static bool CancelRequested();
    // Asks the running work to stop, as the window's "取消" does.
    static void RequestCancel();
};

} // namespace App_ns
