#pragma once
// The desktop session a start belongs to, as the environment names its
// display: what keeps one window per session apart from another session's of
// the same user (another seat, a nested compositor, a remote desktop).
#include <string>

namespace Platform_ns {

// "wayland-NAME" from WAYLAND_DISPLAY, else "x11-NAME" from DISPLAY, else
// "none"; NAME keeps letters, digits, '.' and '-' and has '_' for every other
// byte, so that the key can name a file.
std::string DesktopSessionKey();

} // namespace Platform_ns
