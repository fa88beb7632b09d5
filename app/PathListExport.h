#pragma once
// "输出路径": the list's display texts written as Result.txt and shown in the
// desktop's text viewer. The file lives in a private folder made for this one
// export, so no file of the user's is ever overwritten or deleted; file and
// folder are removed once the viewer has read the file, after a time-out, or
// when the program ends, whichever comes first.
#include "base/String.h"
#include "platform/TextViewer.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace App_ns {

using Base_ns::String_cl;

class PathListExport : public QObject {
    Q_OBJECT
public:
    static PathListExport& Instance();
    ~PathListExport() override;

    // Writes lines as UTF-16LE with a byte-order mark, CR LF after each, and
    // starts the viewer; returns at once. Raises IOError_cl when the file cannot
    // be written (nothing is left behind then and no viewer starts).
    void Show(const std::vector<String_cl>& lines);

    // The exports whose files still exist.
    int PendingCount() const { return static_cast<int>(pending_.size()); }
    // Checks every pending export now (also done by a timer).
    void CheckPending();
    void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    // Removes every pending export at once.
    void RemoveAll();

private:
    PathListExport();

    struct Pending {
        std::string folder;
        std::string file;
        std::unique_ptr<Platform_ns::TextViewerSession> session;
        std::chrono::steady_clock::time_point started;
    };

    static std::string MakePrivateFolder();
    static void WriteResultFile(const std::string& file, const std::vector<String_cl>& lines);
    static void Remove(const Pending& pending);

    std::vector<Pending> pending_;
    QTimer poll_;
    std::chrono::milliseconds timeout_{60000};
};

} // namespace App_ns
