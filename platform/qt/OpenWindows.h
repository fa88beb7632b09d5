#pragma once
// The windows a running command may wait on: a message box, a picker, a
// progress window. When the program is asked to end they are closed, so that
// nothing the user would have to answer keeps it running.
class QWidget;

namespace Platform_ns {

// Closes every shown dialog window but main as its Escape key would: a box or
// a picker ends unanswered, a progress window asks its work to stop as its
// "取消" does.
void CloseWindowsOver(const QWidget* main);

} // namespace Platform_ns
