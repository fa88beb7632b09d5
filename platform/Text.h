#pragma once
// Conversions between the program's UTF-16 text and the UTF-8 bytes that the
// kernel, the environment and the terminal speak.
#include <string>
#include <string_view>

namespace Platform_ns {

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view bytes);

} // namespace Platform_ns
