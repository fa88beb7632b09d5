#pragma once
// Runs "保存为压缩包…" on a thread of its own, so that the window stays painted
// while a large archive is written. The caller waits in an event loop; after
// the same delay as a copy the same progress window appears, with files and
// bytes, the rate and the time left, and "取消", which abandons the archive.
#include "app/archive/ArchiveWriter.h"
#include "app/progress/TransferSeam.h"

#include <QWidget>

#include <string>
#include <vector>

namespace App_ns {

class ArchiveRunner {
public:
    // Writes the entries to target and returns what ArchiveWriter::Write
    // returned. seam gives the clock and the hook before each entry, and
    // shows the running work as it does for a copy.
    static bool Run(QWidget* owner, ArchiveWriter& writer, const std::string& target,
                    const std::vector<ArchiveWriter::Entry>& entries, TransferSeam& seam);
};

} // namespace App_ns
