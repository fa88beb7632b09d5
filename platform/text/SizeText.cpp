/*
 * Builds both texts from plain ASCII digits widened to UTF-16. Sizes below 1024 go through the
 * digit grouping; larger ones are scaled by 1024 until they suit a unit.
 */
#include "platform/text/SizeText.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace Platform_ns {

std::u16string GroupedNumber(std::size_t number) {
    const std::string digits = std::to_string(number);
    std::u16string grouped;
    for (std::size_t at = 0; at < digits.size(); ++at) {
        // A comma goes in when the digits left are a multiple of three: 1234567 gets one at 6 left
        // and one at 3.
        if (at > 0 && (digits.size() - at) % 3 == 0)
            grouped += u',';
        grouped += static_cast<char16_t>(digits[at]);
    }
    return grouped;
}

std::u16string SizeText(std::int64_t bytes) {
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB", "PB"};
    constexpr double kUnit = 1024.0;
    // A negative size reads "0 B".
    if (bytes < 1024)
        return GroupedNumber(static_cast<std::size_t>(std::max<std::int64_t>(bytes, 0))) + u" B";
    double value = static_cast<double>(bytes) / kUnit;
    std::size_t unit = 0;
    // Rounded as shown: 1023.96 KB reads "1.0 MB", not "1024.0 KB".
    while (value >= 1023.95 && unit + 1 < std::size(kUnits)) {
        value /= kUnit;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

} // namespace Platform_ns
