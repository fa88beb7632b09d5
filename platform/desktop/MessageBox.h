#pragma once
// The one way the program shows a message box: owner, text, title, one OK
// button, no icon. Until a window framework installs its own box, the text goes
// to standard error; tests install a recorder instead.
#include <functional>
#include <string>

namespace Platform_ns {

// Identifies the window that owns a modal box; null for none.
using WindowHandle = void*;

using MessageBoxFunction = std::function<void(WindowHandle owner, const std::u16string& text,
                                              const std::u16string& title)>;

// Shows the box and returns when the user has closed it.
void ShowMessageBox(WindowHandle owner, const std::u16string& text, const std::u16string& title);

// Installs the function that shows boxes from now on and returns the one it
// replaces. An empty function restores the standard-error fallback.
MessageBoxFunction SetMessageBoxFunction(MessageBoxFunction function);

} // namespace Platform_ns
