#pragma once
// Every text the user reads is written in Chinese, the program's source
// language, and reaches the screen through Tr. Until a translator is installed
// (the Qt half installs one for the user's locale at start), Tr gives the
// Chinese text back unchanged. Texts written to files (Error.log, batch files,
// settings) never pass through Tr.
//
// Tr's arguments are plain literals so that lupdate finds them (it is run with
// "-tr-function-alias translate+=Tr,translate+=TrCount,QT_TRANSLATE_NOOP+=PLOVANE_TR_NOOP"; see
// res/CMakeLists.txt).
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

// The text to show for source (UTF-8) in context that counts n things: a
// language with plural forms picks the one for n. The arguments come in the
// order of Qt's translate, so that lupdate finds the text as one with plural
// forms; disambiguation is null. The count itself is filled in by the caller
// (FillIn with its grouped digits), so the source names it %1, not %n.
std::u16string TrCount(const char* context, const char* source, const char* disambiguation,
                       long long n);

// Replaces %1, %2, ... %9 in pattern by the arguments in order, the way
// translated patterns are filled in; a translation may move them around.
std::u16string FillIn(std::u16string_view pattern, std::span<const std::u16string_view> arguments);
std::u16string FillIn(std::u16string_view pattern,
                      std::initializer_list<std::u16string_view> arguments);

using TranslateFunction = std::function<std::u16string(const char* context, const char* source)>;

// Installs the function Tr uses from now on and returns the one it replaces.
// An empty function restores the untranslated source.
TranslateFunction SetTranslateFunction(TranslateFunction function);

using CountTranslateFunction =
    std::function<std::u16string(const char* context, const char* source, long long n)>;
// The same for TrCount.
CountTranslateFunction SetCountTranslateFunction(CountTranslateFunction function);

} // namespace Platform_ns
