/*
 * Converts a text to UTF-8, writes it by length to standard output or error, and flushes so it
 * appears at once.
 */
#include "platform/desktop/ConsoleText.h"

#include "platform/text/Text.h"

#include <cstdio>

namespace Platform_ns {

void ConsoleText::Print(Stream stream, const std::u16string& text) {
    std::FILE* file = stream == Stream::Output ? stdout : stderr;
    const std::string bytes = Utf16ToUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fflush(file);
}

} // namespace Platform_ns
