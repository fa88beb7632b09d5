#pragma once
// Shows a text file in the desktop's default viewer (xdg-open FILE, started
// without a shell and without waiting). Nothing tells when a viewer is done
// with the file (a launcher may read it to learn its type, a viewer may read it
// more than once), so the caller keeps the file while the program runs.
#include <functional>
#include <string>
#include <sys/types.h>

namespace Platform_ns {

// Starts a viewer on path; returns the launcher's process id, 0 when there is
// no launcher process to wait for, or -1 when nothing could be started.
using TextViewerLauncher = std::function<pid_t(const std::string& path)>;

// Installs a replacement launcher (tests) and returns the one it replaces; an
// empty function restores xdg-open.
TextViewerLauncher SetTextViewerLauncher(TextViewerLauncher launcher);

// One file handed to the viewer.
class TextViewerSession {
public:
    // Starts the viewer on path.
    explicit TextViewerSession(const std::string& path);
    ~TextViewerSession();
    TextViewerSession(const TextViewerSession&) = delete;
    TextViewerSession& operator=(const TextViewerSession&) = delete;

    bool Started() const { return launcher_ >= 0; }
    // Collects the launcher's exit status once it has ended, without waiting,
    // so that no finished launcher lingers; true when it has ended.
    bool ReapLauncher();

private:
    pid_t launcher_ = -1;
    bool launcherEnded_ = false;
};

} // namespace Platform_ns
