#include "platform/desktop/TextViewer.h"

#include "platform/desktop/DesktopHandler.h"
#include "platform/text/HookSeam.h"

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace Platform_ns {

namespace {

HookSeam<TextViewerLauncher>& Launcher() {
    static HookSeam<TextViewerLauncher> seam{StartDesktopHandler};
    return seam;
}

} // namespace

TextViewerLauncher SetTextViewerLauncher(TextViewerLauncher launcher) {
    return Launcher().Replace(std::move(launcher));
}

TextViewerSession::TextViewerSession(const std::string& path) {
    launcher_ = Launcher().Current()(path);
    launcherEnded_ = launcher_ <= 0;
}

TextViewerSession::~TextViewerSession() {
    // The launcher is not waited for here: a launcher still running when the
    // program ends is left to the system.
    ReapLauncher();
}

bool TextViewerSession::ReapLauncher() {
    if (launcherEnded_)
        return true;
    pid_t ended = waitpid(launcher_, nullptr, WNOHANG);
    if (ended == launcher_ || (ended < 0 && errno == ECHILD))
        launcherEnded_ = true;
    return launcherEnded_;
}

} // namespace Platform_ns
