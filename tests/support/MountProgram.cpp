/*
 * Starts a program in the background with its output in a log file, and recognises a mount point
 * by its device number differing from its parent's.
 */
#include "support/MountProgram.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

pid_t StartQuietly(const std::string& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& logFile) {
    // The argument array and the log path are built before the fork, which leaves the child only
    // system calls to make before execv.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::string log = logFile.string();
    pid_t child = fork();
    if (child == 0) {
        int input = open("/dev/null", O_RDONLY);
        int output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (input < 0 || output < 0)
            _exit(126);
        dup2(input, STDIN_FILENO);
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        // Keeps the program from inheriting the descriptors the tests have open, such as pipe
        // ends.
        close_range(3, ~0U, 0);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails; the caller already has the child's id and learns of it
        // through this exit status.
        _exit(127);
    }
    return child;
}

bool IsMountPoint(const std::filesystem::path& folder) {
    struct stat self {};
    struct stat parent {};
    if (stat(folder.c_str(), &self) != 0 || stat(folder.parent_path().c_str(), &parent) != 0)
        return false;
    return self.st_dev != parent.st_dev;
}

} // namespace TestSupport
