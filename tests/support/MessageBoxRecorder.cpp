/*
 * Swaps the platform's two box functions for lambdas that append to boxes_, and puts the previous
 * ones back on destruction.
 */
#include "support/MessageBoxRecorder.h"

namespace TestSupport {

MessageBoxRecorder::MessageBoxRecorder() {
    // Both lambdas hold this, so recorders that overlap must end in reverse order, or the later
    // one would put back a lambda of a destroyed recorder.
    previous_ = Platform_ns::SetMessageBoxFunction([this](Platform_ns::WindowHandle owner,
                                                          const std::u16string& text,
                                                          const std::u16string& title) {
        boxes_.push_back({owner, text, title, false, {}});
    });
    previousReport_ = Platform_ns::SetReportFunction(
        [this](Platform_ns::WindowHandle owner, const Platform_ns::Report& report) {
            boxes_.push_back({owner, report.text, report.title, true, report.details});
        });
}

MessageBoxRecorder::~MessageBoxRecorder() {
    Platform_ns::SetMessageBoxFunction(previous_);
    Platform_ns::SetReportFunction(previousReport_);
}

} // namespace TestSupport
