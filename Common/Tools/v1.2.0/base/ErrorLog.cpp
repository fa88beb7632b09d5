#include "base/ErrorLog.h"

#include "platform/Locations.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace Base_ns {

namespace {

constexpr const char* kLogName = "Error.log";

std::string& ChosenPrimaryPath() {
    static std::string path;
    return path;
}

void AppendUtf16Le(std::string& bytes, std::u16string_view text) {
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
}

// Write errors end the record silently: the log is best effort, and the user
// is told about the error by its box in any case.
void WriteAll(int file, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = write(file, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        done += static_cast<size_t>(written);
    }
}

} // namespace

std::string ErrorLog::PrimaryPath() {
    const std::string& chosen = ChosenPrimaryPath();
    return chosen.empty() ? Platform_ns::ExecutableFolder() + kLogName : chosen;
}

std::string ErrorLog::FallbackPath() {
    return Platform_ns::StateFolder() + "/" + kLogName;
}

std::string ErrorLog::SetPrimaryPath(std::string path) {
    std::string previous = std::move(ChosenPrimaryPath());
    ChosenPrimaryPath() = std::move(path);
    return previous;
}

bool ErrorLog::AppendTo(const std::string& path, const String_cl& description) {
    int file = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0)
        return false;
    std::string bytes;
    AppendUtf16Le(bytes, u"\uFEFF");
    AppendUtf16Le(bytes, description.View());
    AppendUtf16Le(bytes, u"\r\n\r\n");
    WriteAll(file, bytes);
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
