#include "platform/desktop/DesktopSession.h"

#include <cstdlib>

namespace Platform_ns {

namespace {

std::string FileNameSafe(const char* value) {
    std::string safe;
    for (const char* at = value; *at != '\0'; ++at) {
        const char byte = *at;
        const bool kept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                          (byte >= '0' && byte <= '9') || byte == '.' || byte == '-';
        safe += kept ? byte : '_';
    }
    return safe;
}

} // namespace

std::string DesktopSessionKey() {
    // A Wayland session usually sets DISPLAY too, for XWayland; its own
    // display is the one that tells it apart.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland != nullptr && wayland[0] != '\0')
        return "wayland-" + FileNameSafe(wayland);
    const char* x11 = std::getenv("DISPLAY");
    if (x11 != nullptr && x11[0] != '\0')
        return "x11-" + FileNameSafe(x11);
    return "none";
}

} // namespace Platform_ns
