#pragma once
// The moment of a move across file systems between the finished copy and the
// removal of its source. The program does nothing there; a test build lets a
// test act in it (replace the source, as an editor saving over it would) to
// show that a move never removes a file it did not copy.
#ifdef PLOVANE_TEST_HOOKS
#include <functional>
#endif

namespace Platform_ns {

class MoveSeam {
public:
#ifdef PLOVANE_TEST_HOOKS
    using Hook = std::function<void()>;
    // Installs hook and returns the one it replaces; an empty one removes it.
    // Replaced while no move runs.
    static Hook SetBeforeSourceRemoved(Hook hook);
    static void BeforeSourceRemoved();
#else
    static void BeforeSourceRemoved() {}
#endif
};

} // namespace Platform_ns
