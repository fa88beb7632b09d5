/*
 * Sends message boxes to one replaceable, process-wide function, which prints to standard error
 * until another is set.
 */
#include "platform/MessageBox.h"

#include "platform/Text.h"

#include <cstdio>

namespace Platform_ns {

namespace {

void PrintToStandardError(WindowHandle, const std::u16string& text, const std::u16string& title) {
    std::fprintf(stderr, "[%s] %s\n", Utf16ToUtf8(title).c_str(), Utf16ToUtf8(text).c_str());
}

// Built on first use, so it is ready even during static initialisation; the returned reference
// lets the setter assign to it.
MessageBoxFunction& CurrentFunction() {
    static MessageBoxFunction function = PrintToStandardError;
    return function;
}

} // namespace

void ShowMessageBox(WindowHandle owner, const std::u16string& text, const std::u16string& title) {
    // Copy first: the box may replace the function while it is shown.
    MessageBoxFunction function = CurrentFunction();
    function(owner, text, title);
}

MessageBoxFunction SetMessageBoxFunction(MessageBoxFunction function) {
    MessageBoxFunction previous = CurrentFunction();
    // An empty function brings the printing one back, so ShowMessageBox is not left with nothing
    // to call.
    CurrentFunction() = function ? std::move(function) : MessageBoxFunction(PrintToStandardError);
    return previous;
}

} // namespace Platform_ns
