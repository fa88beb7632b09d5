#include "platform/desktop/Locations.h"

#include "ProductInfo.h"
#include "platform/desktop/ProcessInfo.h"
#include "platform/text/Text.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform_ns {

namespace {

// $HOME, or the home folder of the user's account when HOME is not set: never a
// folder that other users can write, such as /tmp.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return found->pw_dir;
    return "/";
}

// The program's folder is named after the product.
std::string ProductFolder() {
    // Built by appending: GCC 12 warns falsely of an overlap in "/" + text.
    std::string folder(1, '/');
    folder += Utf16ToUtf8(Product_ns::kProductName);
    return folder;
}

// Qt names the state folder only from 6.7 on; the program builds on 6.4, so
// the XDG rule is followed here.
std::string XdgFolder(const char* variable, const char* fallbackUnderHome) {
    const char* value = std::getenv(variable);
    // The XDG rules ignore relative values.
    if (value != nullptr && value[0] == '/')
        return std::string(value) + ProductFolder();
    return HomeFolder() + fallbackUnderHome + ProductFolder();
}

} // namespace

std::string StateFolder() {
    return XdgFolder("XDG_STATE_HOME", "/.local/state");
}

std::string ExecutableFolder() {
    std::string path = Utf16ToUtf8(ExecutablePath());
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool MakeFolderPath(const std::string& folder) {
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at == folder.size() || folder[at] == '/') {
            std::string part = folder.substr(0, at);
            // Private to the user, as the XDG rules ask for the folders they name.
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
    }
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace Platform_ns
