#pragma once
// Runs the gathering of "添加 Git 改动…" and "添加有改动的文件…" on a thread of
// its own, so that the window stays painted while a large tree is read. The
// caller waits in an event loop; after the same delay as a copy the same
// progress window appears, with how many files have been looked at and
// "取消", which sets the stop flag the work watches.
#include "app/progress/TransferSeam.h"

#include <QString>
#include <QWidget>

#include <atomic>
#include <cstddef>
#include <functional>

namespace App_ns {

class GatherRunner {
public:
    // Runs work to its end and gives true, or false when the user asked to
    // stop (what the work found is then not to be used). examined tells how
    // many files the work has looked at so far; it may be called while the
    // work runs. Anything work throws is thrown again here.
    static bool Run(QWidget* owner, const QString& title, const QString& folder,
                    const std::function<void()>& work, const std::function<std::size_t()>& examined,
                    std::atomic<bool>& stop, TransferSeam& seam);
};

} // namespace App_ns
