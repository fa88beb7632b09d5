/*
 * Turns one settings value into times per folder and back. Recording fetches the stored text,
 * builds a new one with the folder's line first and stores it; looking up fetches it and parses
 * the matching line's time. Both read lines the same way, and the writer and parser of times must
 * agree on nine digits after the dot.
 */
#include "app/gather/LastCopyTimes.h"

#include "app/list/SettingsKeys.h"
#include "storage/FileStorage.h"

#include <string>
#include <string_view>

namespace App_ns {

namespace {

struct Line {
    std::u16string_view time;
    std::u16string_view folder;
};

// Calls visit for every well-formed line of the stored value.
template <typename Visit> void ForEachLine(std::u16string_view stored, Visit visit) {
    while (!stored.empty()) {
        const std::size_t end = stored.find(u'\n');
        const std::u16string_view line = stored.substr(0, end);
        // At the last line end is npos and end + 1 would wrap to 0, reading the same text forever.
        stored = end == std::u16string_view::npos ? std::u16string_view() : stored.substr(end + 1);
        const std::size_t tab = line.find(u'\t');
        if (tab != std::u16string_view::npos)
            visit(Line{line.substr(0, tab), line.substr(tab + 1)});
    }
}

std::u16string TimeText(timespec at) {
    std::string nanoseconds = std::to_string(at.tv_nsec);
    // Pads to the nine digits ParseTime demands: 5000000 becomes 005000000. The min keeps the
    // subtraction from wrapping.
    nanoseconds.insert(0, 9 - std::min<std::size_t>(9, nanoseconds.size()), '0');
    const std::string text = std::to_string(at.tv_sec) + '.' + nanoseconds;
    return std::u16string(text.begin(), text.end());
}

std::optional<timespec> ParseTime(std::u16string_view text) {
    const std::size_t dot = text.find(u'.');
    // The dot and nine digits make 10 units: for "12.005000000", size 12 less dot 2.
    if (dot == std::u16string_view::npos || dot == 0 || text.size() - dot != 10)
        return std::nullopt;
    timespec at{};
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (index == dot)
            continue;
        const char16_t unit = text[index];
        if (unit < u'0' || unit > u'9')
            return std::nullopt;
        if (index < dot)
            at.tv_sec = at.tv_sec * 10 + (unit - u'0');
        else
            at.tv_nsec = at.tv_nsec * 10 + (unit - u'0');
    }
    return at;
}

} // namespace

std::optional<timespec> LastCopyTimes::Of(const String_cl& folder) {
    return Find(Storage_ns::GetCustomFromFile()->GetCustom(kKeyLastCopyTimes), folder);
}

void LastCopyTimes::Record(const String_cl& folder, timespec at) {
    Storage_ns::Custom_cl* custom = Storage_ns::GetCustomFromFile();
    // Not checked: a time the file cannot take is kept in memory for this run;
    // the copy itself has succeeded.
    custom->SetCustom(kKeyLastCopyTimes, With(custom->GetCustom(kKeyLastCopyTimes), folder, at));
}

String_cl LastCopyTimes::With(const String_cl& stored, const String_cl& folder, timespec at) {
    std::u16string value = TimeText(at) + u'\t' + folder.Std();
    int lines = 1;
    // The count starts at 1 for the new line. The folder's old line is left out, and once kFolders
    // lines stand, the remaining, older ones are dropped.
    ForEachLine(stored.View(), [&](const Line& line) {
        if (line.folder == folder.View() || lines >= kFolders)
            return;
        value += u'\n';
        value += line.time;
        value += u'\t';
        value += line.folder;
        ++lines;
    });
    return String_cl(std::move(value));
}

std::optional<timespec> LastCopyTimes::Find(const String_cl& stored, const String_cl& folder) {
    std::optional<timespec> found;
    ForEachLine(stored.View(), [&](const Line& line) {
        // A time that does not parse leaves found empty, so a later line for the same folder can
        // still answer.
        if (!found && line.folder == folder.View())
            found = ParseTime(line.time);
    });
    return found;
}

} // namespace App_ns
