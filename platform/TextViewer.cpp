#include "platform/TextViewer.h"

#include "platform/DesktopHandler.h"

#include <cerrno>
#include <climits>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Platform_ns {

namespace {

TextViewerLauncher& CurrentLauncher() {
    static TextViewerLauncher launcher = StartDesktopHandler;
    return launcher;
}

} // namespace

TextViewerLauncher SetTextViewerLauncher(TextViewerLauncher launcher) {
    TextViewerLauncher previous = CurrentLauncher();
    CurrentLauncher() = launcher ? std::move(launcher) : TextViewerLauncher(StartDesktopHandler);
    return previous;
}

TextViewerSession::TextViewerSession(const std::string& path) {
    watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_ >= 0)
        inotify_add_watch(watch_, path.c_str(), IN_ACCESS | IN_CLOSE_NOWRITE);
    TextViewerLauncher launcher = CurrentLauncher();
    launcher_ = launcher(path);
    // Whatever the launcher itself did with the file is not the viewer's read.
    DrainEvents();
    launcherEnded_ = launcher_ == 0;
}

TextViewerSession::~TextViewerSession() {
    if (watch_ >= 0)
        close(watch_);
    // The launcher is not waited for here: a launcher still running when the
    // program ends is left to the system.
    if (launcher_ > 0 && !launcherEnded_)
        waitpid(launcher_, nullptr, WNOHANG);
}

void TextViewerSession::DrainEvents() {
    if (watch_ < 0)
        return;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        ssize_t length = read(watch_, buffer, sizeof buffer);
        if (length <= 0)
            return;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Only what happens after the launcher has ended is the viewer's.
            if (launcherEnded_) {
                if (event->mask & IN_ACCESS)
                    readAfterEnd_ = true;
                if ((event->mask & IN_CLOSE_NOWRITE) && readAfterEnd_)
                    closedAfterRead_ = true;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

void TextViewerSession::ReapLauncher() {
    if (launcherEnded_ || launcher_ <= 0)
        return;
    pid_t ended = waitpid(launcher_, nullptr, WNOHANG);
    if (ended == launcher_ || (ended < 0 && errno == ECHILD))
        launcherEnded_ = true;
}

bool TextViewerSession::HasBeenRead() {
    // Events first, then the launcher: events drained in this call may predate
    // the launcher's end, so they count only when the end was known before.
    DrainEvents();
    ReapLauncher();
    return closedAfterRead_;
}

} // namespace Platform_ns
