#pragma once
// The real message box and report box: installed at start-up into the
// platform's hooks. Owner is the Dialog's WindowHandle; an empty title shows the
// application name.
namespace Platform_ns {

void InstallQtMessageBox();

} // namespace Platform_ns
