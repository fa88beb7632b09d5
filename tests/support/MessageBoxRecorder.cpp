#include "support/MessageBoxRecorder.h"

namespace TestSupport {

MessageBoxRecorder::MessageBoxRecorder() {
    previous_ = Platform_ns::SetMessageBoxFunction([this](Platform_ns::WindowHandle owner,
                                                          const std::u16string& text,
                                                          const std::u16string& title) {
        boxes_.push_back({owner, text, title});
    });
}

MessageBoxRecorder::~MessageBoxRecorder() {
    Platform_ns::SetMessageBoxFunction(previous_);
}

} // namespace TestSupport
