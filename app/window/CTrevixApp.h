#pragma once
#include "app/scripts/PathListExport.h"
#include "base/String.h"

#include <memory>
#include <string>
#include <vector>

namespace Platform_ns {
class SingleInstance;
}

namespace App_ns {

using Base_ns::String_cl;

class CTrevixDlg;

// The application: one window per desktop session. A start with files lists
// them; a start while the window is open hands its files to that window,
// brings it to the front and ends. It owns what the commands leave for other programs while
// it runs (the exported lists), and removes it before it goes.
class CTrevixApp {
public:
    // files: what the start was given, as full paths (FilesFromArguments);
    // socketPath: where the window listens for later starts (empty: nowhere).
    CTrevixApp(std::vector<String_cl> files, std::string socketPath);
    ~CTrevixApp();
    CTrevixApp(const CTrevixApp&) = delete;
    CTrevixApp& operator=(const CTrevixApp&) = delete;

    // Hands the files to a running window, or removes exports that a killed
    // run left behind, runs the dialog with the files until it ends and then
    // removes this run's exports. Returns false so that the program ends after
    // it.
    bool InitInstance();

    // The two halves of InitInstance. True when a running window took the files.
    bool HandOverToRunningWindow();
    // The window opens with the changes of the Git working copy holding
    // folder gathered (since reference, or the uncommitted ones when it is
    // empty). Such a start opens a window of its own.
    void GatherGitChangesAtStart(String_cl folder, std::string reference);

    // Lets later starts reach dialog for as long as this object lives.
    void ServeLaterStarts(CTrevixDlg& dialog);

    // The start-up arguments (argv[1] on, as the system gave them) as full
    // paths: a relative one is taken from currentFolder, with "." steps and
    // doubled separators left out.
    static std::vector<String_cl> FilesFromArguments(const std::vector<std::string>& arguments,
                                                     const String_cl& currentFolder);

private:
    std::vector<String_cl> files_;
    bool gitChanges_ = false;
    String_cl gitFolder_;
    std::string gitReference_;
    std::unique_ptr<Platform_ns::SingleInstance> instance_;
    PathListExport exports_;
};

} // namespace App_ns
