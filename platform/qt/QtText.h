#pragma once
// The program's UTF-16 text and Qt's QString are the same code units.
#include <QString>

#include <string>

namespace Platform_ns {

inline QString ToQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::u16string ToU16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

} // namespace Platform_ns
