#include "platform/desktop/DesktopHandler.h"

#include "platform/text/HookSeam.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace Platform_ns {

namespace {

HookSeam<FolderOpener>& Opener() {
    static HookSeam<FolderOpener> seam{StartDesktopHandler};
    return seam;
}

// Launchers started by OpenFolder and not yet seen to end.
std::vector<pid_t>& RunningLaunchers() {
    static std::vector<pid_t> running;
    return running;
}

// xdg-open hands the folder to the file manager and ends soon: reaping the ones
// that have ended keeps them from lingering as zombies without ever waiting.
void ReapEndedLaunchers() {
    std::vector<pid_t>& running = RunningLaunchers();
    std::erase_if(running, [](pid_t pid) {
        pid_t ended = waitpid(pid, nullptr, WNOHANG);
        return ended != 0;
    });
}

} // namespace

pid_t StartDesktopHandler(const std::string& path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The handler has nothing to say to our terminal's input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const char* arguments[] = {"xdg-open", path.c_str(), nullptr};
    pid_t pid = -1;
    int failed = posix_spawnp(&pid, "xdg-open", &actions, nullptr,
                              const_cast<char* const*>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

bool OpenFolder(const std::string& path) {
    ReapEndedLaunchers();
    pid_t launcher = Opener().Current()(path);
    if (launcher > 0)
        RunningLaunchers().push_back(launcher);
    return launcher >= 0;
}

FolderOpener SetFolderOpener(FolderOpener opener) {
    return Opener().Replace(std::move(opener));
}

} // namespace Platform_ns
