/*
 * Appends error records to a log file, trying the primary path first and the state folder second.
 * The chosen primary path is held once for the whole process and read again for each record, so a
 * change applies from the next one.
 */
#include "base/ErrorLog.h"

#include "platform/desktop/Locations.h"
#include "platform/files/AppendToFile.h"
#include "platform/text/Utf16Le.h"

#include <string>

namespace Base_ns {

namespace {

constexpr const char* kLogName = "Error.log";

std::string& ChosenPrimaryPath() {
    static std::string path;
    return path;
}

} // namespace

std::string ErrorLog::PrimaryPath() {
    const std::string& chosen = ChosenPrimaryPath();
    // No separator is added here, so the folder text has to end with one.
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
    std::string bytes;
    // The mark starts each record, not just the file: three records hold three marks.
    Platform_ns::AppendUtf16Le(bytes, u"\uFEFF");
    Platform_ns::AppendUtf16Le(bytes, description.View());
    Platform_ns::AppendUtf16Le(bytes, u"\r\n\r\n");
    return Platform_ns::AppendToFile(path, bytes);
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
