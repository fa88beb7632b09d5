#include "base/ErrorLog.h"

#include "platform/Locations.h"

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace Base_ns {

namespace {

constexpr const char* kLogName = "Error.log";

void AppendUtf16Le(std::string& bytes, std::u16string_view text) {
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
}

} // namespace

std::string ErrorLog::PrimaryPath() { return Platform_ns::ExecutableFolder() + kLogName; }

std::string ErrorLog::FallbackPath() {
    return Platform_ns::StateFolder() + "/" + kLogName;
}

bool ErrorLog::AppendTo(const std::string& path, const String_cl& description) {
    int file = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0)
        return false;
    std::string bytes;
    AppendUtf16Le(bytes, u"\uFEFF");
    AppendUtf16Le(bytes, description.View());
    AppendUtf16Le(bytes, u"\r\n\r\n");
    // Write errors are not checked: the record is best effort.
    ssize_t written = write(file, bytes.data(), bytes.size());
    (void)written;
    close(file);
    return true;
}

std::string ErrorLog::Append(const String_cl& description) {
    std::string primary = PrimaryPath();
    if (AppendTo(primary, description))
        return primary;
    if (!Platform_ns::MakeFolderPath(Platform_ns::StateFolder()))
        return {};
    std::string fallback = FallbackPath();
    return AppendTo(fallback, description) ? fallback : std::string();
}

} // namespace Base_ns
