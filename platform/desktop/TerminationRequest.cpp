/*
 * Turns termination signals into a flag for working code to poll and a byte in a pipe that wakes
 * an event loop. The pipe is made before the handlers are set, because the handler writes to it.
 */
#include "platform/desktop/TerminationRequest.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace Platform_ns {

namespace {

std::atomic<bool> requested{false};
int wakePipe[2] = {-1, -1};

// Only what is safe in a signal handler: a lock-free store and a write.
void OnSignal(int) {
    requested.store(true, std::memory_order_relaxed);
    // The interrupted code may be about to read errno, which write can change.
    int saved = errno;
    char byte = 1;
    // A full pipe refuses the byte without blocking, and is readable already.
    [[maybe_unused]] ssize_t written = write(wakePipe[1], &byte, 1);
    errno = saved;
}

} // namespace

void TerminationRequest::Install() {
    static_assert(std::atomic<bool>::is_always_lock_free);
    if (wakePipe[0] >= 0 || pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaction(signal, &action, nullptr);
}

bool TerminationRequest::Requested() {
    return requested.load(std::memory_order_relaxed);
}

int TerminationRequest::WakeDescriptor() {
    return wakePipe[0];
}

} // namespace Platform_ns
