#pragma once
// Conversions between the program's UTF-16 text and the UTF-8 bytes that the
// kernel, the environment and the terminal speak. Bytes that are not valid
// UTF-8 become the lone surrogates U+DC80..U+DCFF and turn back into the same
// bytes, so Utf16ToUtf8(Utf8ToUtf16(b)) == b for every b: a file name from the
// system reaches the kernel unchanged. Other lone surrogates become U+FFFD.
#include <string>
#include <string_view>

namespace Platform_ns {

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view bytes);
// The same into out, whose room is used again: a caller converting many texts
// one after another makes its room once.
void Utf8ToUtf16(std::string_view bytes, std::u16string& out);

inline bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
inline bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
// True when text holds a surrogate without its partner: a name read from the
// system whose bytes were not UTF-8, which no other text can hold.
bool HasLoneSurrogate(std::u16string_view text);

} // namespace Platform_ns
