#pragma once
// Stands in for the message box while it lives: records what the user would
// have read instead of opening a window.
#include "platform/desktop/MessageBox.h"

#include <string>
#include <vector>

namespace TestSupport {

struct ShownBox {
    Platform_ns::WindowHandle owner;
    std::u16string text;
    std::u16string title;
};

class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    const std::vector<ShownBox>& Boxes() const { return boxes_; }

private:
    std::vector<ShownBox> boxes_;
    Platform_ns::MessageBoxFunction previous_;
};

} // namespace TestSupport
