/*
 * Passes message boxes and reports to whichever function is installed for them, which at first
 * prints to standard error. Boxes and reports have a seam each, so replacing one function leaves
 * the other in place. The function is looked up at every call, so a replacement takes effect from
 * the next box or report.
 */
#include "platform/desktop/MessageBox.h"

#include "platform/text/HookSeam.h"
#include "platform/text/Text.h"

#include <cstdio>

namespace Platform_ns {

namespace {

void PrintToStandardError(WindowHandle, const std::u16string& text, const std::u16string& title) {
    std::fprintf(stderr, "[%s] %s\n", Utf16ToUtf8(title).c_str(), Utf16ToUtf8(text).c_str());
}

void PrintReportToStandardError(WindowHandle, const Report& report) {
    // No line break is added after the details, because their lines bring their own.
    std::fprintf(stderr, "[%s] %s\n%s", Utf16ToUtf8(report.title).c_str(),
                 Utf16ToUtf8(report.text).c_str(), Utf16ToUtf8(report.details).c_str());
}

// Built on first use, so it is ready even for a caller that runs during static initialisation.
HookSeam<MessageBoxFunction>& BoxShower() {
    static HookSeam<MessageBoxFunction> seam{PrintToStandardError};
    return seam;
}

HookSeam<ReportFunction>& ReportShower() {
    static HookSeam<ReportFunction> seam{PrintReportToStandardError};
    return seam;
}

} // namespace

void ShowMessageBox(WindowHandle owner, const std::u16string& text, const std::u16string& title) {
    // A copy: the box may replace the function while it is shown.
    BoxShower().Current()(owner, text, title);
}

MessageBoxFunction SetMessageBoxFunction(MessageBoxFunction function) {
    return BoxShower().Replace(std::move(function));
}

void ShowReport(WindowHandle owner, const Report& report) {
    ReportShower().Current()(owner, report);
}

ReportFunction SetReportFunction(ReportFunction function) {
    return ReportShower().Replace(std::move(function));
}

} // namespace Platform_ns
