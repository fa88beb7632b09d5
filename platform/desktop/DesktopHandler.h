#pragma once
// The desktop's default handler for a file or folder: xdg-open PATH, started
// without a shell and without waiting for it.
#include <functional>
#include <string>
#include <sys/types.h>

namespace Platform_ns {

// Starts xdg-open on path (bytes as the file system names it); returns its
// process id, or -1 when it could not be started.
pid_t StartDesktopHandler(const std::string& path);

// Shows a folder in the desktop's file manager. The launcher is left to run;
// it is reaped by a later call or left to the system when the program ends.
// Returns false when nothing could be started.
bool OpenFolder(const std::string& path);

// Replaces what OpenFolder starts (tests) and returns the one it replaces; an
// empty function restores xdg-open. The replacement returns the launcher's
// process id, 0 when there is none to reap, or -1 when it could not start.
using FolderOpener = std::function<pid_t(const std::string& path)>;
FolderOpener SetFolderOpener(FolderOpener opener);

} // namespace Platform_ns
