#pragma once
// Shows a text file in the desktop's default viewer (xdg-open FILE, started
// without a shell and without waiting) and tells when the viewer has read it.
// A launcher such as xdg-open may read the file itself and may end before or
// after the viewer has read it, so the file counts as read at the first close
// after a read that comes after the launcher process has ended.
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
    // Watches path, then starts the viewer on it.
    explicit TextViewerSession(const std::string& path);
    ~TextViewerSession();
    TextViewerSession(const TextViewerSession&) = delete;
    TextViewerSession& operator=(const TextViewerSession&) = delete;

    bool Started() const { return launcher_ >= 0; }
    // Looks, without blocking, at what happened since the last call; true once
    // the viewer has read the file.
    bool HasBeenRead();

private:
    void DrainEvents();
    void ReapLauncher();

    int watch_ = -1; // inotify descriptor
    pid_t launcher_ = -1;
    bool launcherEnded_ = false;
    bool readAfterEnd_ = false;
    bool closedAfterRead_ = false;
};

} // namespace Platform_ns
