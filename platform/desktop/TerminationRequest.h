#pragma once
// A request from outside to end the program: SIGTERM when the session logs
// out, SIGHUP when its terminal goes, SIGINT (Ctrl+C). The program then ends
// as if closed: a copy in progress stops within its current file, whose
// temporary is removed, and the program's own files are cleaned up; nothing
// is left half-written. Until Install is called the signals keep their
// default action.
namespace Platform_ns {

class TerminationRequest {
public:
    // Catches the three signals. Called once, early in main.
    static void Install();
    // Whether a request came. Cheap: copy loops ask it between chunks.
    static bool Requested();
    // A descriptor that becomes readable when a request comes, for the event
    // loop to watch; -1 before Install.
    static int WakeDescriptor();
};

} // namespace Platform_ns
