#pragma once
// Stands in for the message box and the report box while it lives: records
// what the user would have read instead of opening a window.
#include "platform/desktop/MessageBox.h"

#include <string>
#include <vector>

namespace TestSupport {

struct ShownBox {
    Platform_ns::WindowHandle owner;
    std::u16string text;
    std::u16string title;
    // A report's: its warning and its details area (empty: none).
    bool warning = false;
    std::u16string details;
};

class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    // Boxes and reports, in the order shown.
    const std::vector<ShownBox>& Boxes() const { return boxes_; }
    void Clear() { boxes_.clear(); }

private:
    std::vector<ShownBox> boxes_;
    Platform_ns::MessageBoxFunction previous_;
    Platform_ns::ReportFunction previousReport_;
};

} // namespace TestSupport
