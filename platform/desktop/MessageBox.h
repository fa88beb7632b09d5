#pragma once
// The one way the program shows a message box: owner, text, title, one OK
// button, no icon. Until a window framework installs its own box, the text goes
// to standard error; tests install a recorder instead.
//
// The end of a command that did not do all it was asked to shows a report
// instead: a warning, its title, a short text, and every name it concerns in a
// details area that can be selected, copied and saved as a list.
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

struct Report {
    std::u16string title;
    // Lines end in CR LF, as in a message box.
    std::u16string text;
    // Every name with its reason, one a line ending in LF; what "保存列表…"
    // writes. Empty: the report has no details area.
    std::u16string details;
};

using ReportFunction = std::function<void(WindowHandle owner, const Report& report)>;

// Shows the report and returns when the user has closed it.
void ShowReport(WindowHandle owner, const Report& report);

// As SetMessageBoxFunction, for reports; the fallback prints to standard error.
ReportFunction SetReportFunction(ReportFunction function);

} // namespace Platform_ns
