#pragma once
// UTF-16LE, the byte form of the program's text in the files it writes: every
// code unit as two bytes, low byte first, whatever the machine's own order.
#include <string>
#include <string_view>

namespace Platform_ns {

inline void AppendUtf16Le(std::string& bytes, std::u16string_view text) {
    bytes.reserve(bytes.size() + text.size() * 2);
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
}

} // namespace Platform_ns
