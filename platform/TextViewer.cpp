#include "platform/TextViewer.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Platform_ns {

namespace {

pid_t StartXdgOpen(const std::string& path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The viewer has nothing to say to our terminal's input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const char* arguments[] = {"xdg-open", path.c_str(), nullptr};
    pid_t pid = -1;
    int failed = posix_spawnp(&pid, "xdg-open", &actions, nullptr,
                              const_cast<char* const*>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

TextViewerLauncher& CurrentLauncher() {
    static TextViewerLauncher launcher = StartXdgOpen;
    return launcher;
}

} // namespace

TextViewerLauncher SetTextViewerLauncher(TextViewerLauncher launcher) {
    TextViewerLauncher previous = CurrentLauncher();
    CurrentLauncher() = launcher ? std::move(launcher) : TextViewerLauncher(StartXdgOpen);
    return previous;
}

TextViewerSession::TextViewerSession(const std::string& path) {
    TextViewerLauncher launcher = CurrentLauncher();
    launcher_ = launcher(path);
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
