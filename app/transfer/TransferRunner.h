#pragma once
// Runs a move or copy over the list's entries on worker threads, so that the
// window stays painted during long work and the machine's cores share the
// files (WorkerCount tells how many workers). Each worker takes the next entry
// in list order from a shared index. CommandRunner carries the run: the
// progress window after one second, whose "取消" stops every worker after its
// current file.
#include "app/progress/CommandRunner.h"
#include "app/progress/TransferSeam.h"
#include "app/transfer/FileTransfer.h"

#include <QWidget>

#include <chrono>
#include <cstddef>
#include <exception>
#include <optional>
#include <vector>

namespace App_ns {

class TransferRunner {
public:
    using Entry = FileTransfer::Entry;

    // How long the work runs before the progress window shows.
    static constexpr std::chrono::milliseconds kProgressDelay = CommandRunner::kProgressDelay;
    // Workers beyond the core count only wait for each other; beyond this many
    // the file system's own locks stop them gaining.
    static constexpr int kMostWorkers = 4;

    struct Result {
        // The entries handled: the workers take entries in list order and
        // finish every one they take, so those are the first ones.
        std::size_t handled = 0;
        // The first error that stopped the work (one a worker met, or a
        // worker that could not be started); null when none did. The
        // failures the transfer recorded until then stand beside it.
        std::exception_ptr error;
        // The bytes the copies wrote.
        std::int64_t bytesDone = 0;
    };

    // Handles the entries and returns when all are done, the user cancelled
    // or an error stopped the work, with the folders the transfer built aside
    // in place (FileTransfer::FinishNewFolders). Raises nothing the workers met: every
    // thread started is joined and the seam detached before it returns.
    // The progress window, if shown, is owned by owner; seam gives the clock,
    // the number of workers and how their threads start, and shows the
    // running work. mayHoldAFolder tells whether any entry is, or may be, a
    // folder, as the caller knows (the list's own looks); without it every
    // entry is looked at before the work starts.
    static Result Run(QWidget* owner, FileTransfer& transfer, const std::vector<Entry>& entries,
                      TransferSeam& seam, std::optional<bool> mayHoldAFolder = std::nullopt);

    // The workers a list of this many entries gets: as the seam says, or else
    // as many as the output folder's disk wants (diskWants, when above 0), or
    // else one per core up to kMostWorkers; never more than entries.
    static int WorkerCount(size_t entries, const TransferSeam& seam, int diskWants = 0);
};

} // namespace App_ns
