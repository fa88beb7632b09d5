#pragma once
// Texts for the terminal the program was started from: --help, --version and
// the complaint about a wrong option, written as UTF-8 at once.
#include <string>

namespace Platform_ns {

class ConsoleText {
public:
    enum class Stream { Output, Error };
    static void Print(Stream stream, const std::u16string& text);
};

} // namespace Platform_ns
