/*
 * Asks the system for the executable's path and cuts the application name out of it.
 */
#include "platform/desktop/ProcessInfo.h"

#include "platform/text/Text.h"

#include <climits>
#include <unistd.h>

namespace Platform_ns {

std::u16string ExecutablePath() {
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink cuts a long path without an error, so a completely filled buffer counts as failure.
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof buffer))
        return {};
    return Utf8ToUtf16(std::string_view(buffer, static_cast<size_t>(length)));
}

std::u16string ApplicationName() {
    std::u16string path = ExecutablePath();
    size_t slash = path.find_last_of(u'/');
    std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of(u'.');
    // A dot in first place starts the name, not an extension: ".tool" stays whole.
    if (dot != std::u16string::npos && dot > 0)
        name.erase(dot);
    return name;
}

} // namespace Platform_ns
