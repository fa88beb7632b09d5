#pragma once
// "输出路径": the list's display texts written as Result.txt and shown in the
// desktop's text viewer. Each export lives in a private folder made for it, so
// no file of the user's is ever overwritten or deleted. The file stays there
// while the program runs (a viewer may read it at any time, more than once);
// the application removes every export before it ends, and at its next start
// the folders of a run that was killed.
#include "base/String.h"
#include "platform/desktop/TextViewer.h"
#include "platform/files/PrivateFolder.h"

#include <memory>
#include <string>
#include <vector>

namespace App_ns {

using Base_ns::String_cl;

class PathListExport {
public:
    PathListExport() = default;
    // Removes every export.
    ~PathListExport();
    PathListExport(const PathListExport&) = delete;
    PathListExport& operator=(const PathListExport&) = delete;

    // Writes lines as UTF-16LE with a byte-order mark, CR LF after each, and
    // starts the viewer; returns at once. Raises IOError_cl when no folder can be
    // made for it or the file cannot be written (nothing is left behind then
    // and no viewer starts).
    void Show(const std::vector<String_cl>& lines);

    // The exports whose files exist, oldest first.
    int Count() const { return static_cast<int>(exports_.size()); }
    std::string FileOf(int index) const;
    // Removes every export at once.
    void RemoveAll();

    // Removes the export folders of runs that ended without removing them;
    // returns how many.
    static int RemoveAbandoned();

private:
    struct Export {
        std::unique_ptr<Platform_ns::PrivateFolder> folder;
        std::unique_ptr<Platform_ns::TextViewerSession> session;
    };

    static void WriteResultFile(const std::string& file, const std::vector<String_cl>& lines);
    // Lets go of launchers that have ended.
    void ReapLaunchers();

    std::vector<Export> exports_;
};

} // namespace App_ns
