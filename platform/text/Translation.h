#pragma once
// Every text the user reads is written in Chinese, the program's source
// language, and reaches the screen through Tr. Until a translator is installed
// (the Qt half installs one for the user's locale at start), Tr gives the
// Chinese text back unchanged. Texts written to files (Error.log, batch files,
// settings) never pass through Tr.
//
// Tr's arguments are plain literals so that lupdate finds them (it is run with
// "-tr-function-alias translate+=Tr,translate+=TrN,QT_TRANSLATE_NOOP+=PLOVANE_TR_NOOP"; see
// res/CMakeLists.txt).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// Marks a text of a table that is translated later, when it is shown (with Tr
// on the stored text and the same context); gives the UTF-16 literal.
#define PLOVANE_TR_NOOP(context, source) u"" source

namespace Platform_ns {

// The text to show for source (UTF-8) in context.
std::u16string Tr(const char* context, const char* source);
// The same for a text held in UTF-16, such as a message of an error table.
std::u16string Tr(const char* context, std::u16string_view source);

// The text to show for a source that counts something: the translation's form
// for count ("%1 entry", "%1 entries" in English), where the Chinese source
// has one form for every count. The caller fills in the number (FillIn on %1),
// so that it keeps its grouping in every language. disambiguation is there
// because lupdate reads a call as context, source, disambiguation, count; it
// is nullptr.
std::u16string TrN(const char* context, const char* source, const char* disambiguation,
                   std::int64_t count);

// Replaces %1, %2, ... %9 in pattern by the arguments in order, the way
// translated patterns are filled in; a translation may move them around.
std::u16string FillIn(std::u16string_view pattern, std::span<const std::u16string_view> arguments);
std::u16string FillIn(std::u16string_view pattern,
                      std::initializer_list<std::u16string_view> arguments);

using TranslateFunction = std::function<std::u16string(const char* context, const char* source)>;

using CountingTranslateFunction =
    std::function<std::u16string(const char* context, const char* source, int count)>;

// Installs the function Tr uses from now on and returns the one it replaces.
// An empty function restores the untranslated source.
TranslateFunction SetTranslateFunction(TranslateFunction function);
// The same for TrN.
CountingTranslateFunction SetCountingTranslateFunction(CountingTranslateFunction function);

} // namespace Platform_ns
