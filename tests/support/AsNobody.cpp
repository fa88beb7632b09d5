/*
 * Forks a child that gives up root, runs work and writes the text to a pipe, while the parent
 * reads to end of file and then checks the exit status.
 */
#include "support/AsNobody.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

std::string RunAsNobody(const std::function<std::string()>& work) {
    if (geteuid() != 0)
        return work();
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return "child not started: no pipe";
    pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        // The groups and the group id go first: after setuid the child no longer has the right to
        // change them.
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(2);
        const std::string text = work();
        ssize_t written = write(pipeEnds[1], text.data(), text.size());
        _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 3);
    }
    // While this end stayed open here, the read loop below would never see end of file.
    close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child ended with " + std::to_string(status);
    return text;
}

} // namespace TestSupport
