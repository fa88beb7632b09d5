/*
 * In a test build, setter and call share one function-local seam, created on first use with a hook
 * that does nothing.
 */
#include "platform/files/MoveSeam.h"

#ifdef PLOVANE_TEST_HOOKS
#include "platform/text/HookSeam.h"

namespace Platform_ns {

namespace {

HookSeam<MoveSeam::Hook>& BeforeRemoval() {
    static HookSeam<MoveSeam::Hook> seam{[] {}};
    return seam;
}

} // namespace

MoveSeam::Hook MoveSeam::SetBeforeSourceRemoved(Hook hook) {
    return BeforeRemoval().Replace(std::move(hook));
}

void MoveSeam::BeforeSourceRemoved() {
    BeforeRemoval().Call();
}

} // namespace Platform_ns
#endif
