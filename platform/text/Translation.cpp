/*
 * Looks up display texts through two replaceable functions, one for plain texts and one for
 * counted ones, and fills numbered places in a pattern. Until other functions are installed, both
 * lookups give the UTF-8 source back as UTF-16. Filling in is a separate step on the looked-up
 * text, so a translation can reorder the places.
 */
#include "platform/text/Translation.h"

#include "platform/text/HookSeam.h"
#include "platform/text/Text.h"

namespace Platform_ns {

namespace {

std::u16string Untranslated(const char*, const char* source) {
    return Utf8ToUtf16(source);
}

HookSeam<TranslateFunction>& Translator() {
    static HookSeam<TranslateFunction> seam{Untranslated};
    return seam;
}

std::u16string UntranslatedCount(const char*, const char* source, long long) {
    return Utf8ToUtf16(source);
}

HookSeam<CountTranslateFunction>& CountTranslator() {
    static HookSeam<CountTranslateFunction> seam{UntranslatedCount};
    return seam;
}

} // namespace

std::u16string Tr(const char* context, const char* source) {
    return Translator().Call(context, source);
}

std::u16string Tr(const char* context, std::u16string_view source) {
    // The converted string lives only until this call ends, so a translate function must not keep
    // the pointer.
    return Tr(context, Utf16ToUtf8(source).c_str());
}

std::u16string TrCount(const char* context, const char* source, const char*, long long n) {
    return CountTranslator().Call(context, source, n);
}

std::u16string FillIn(std::u16string_view pattern, std::span<const std::u16string_view> arguments) {
    std::u16string text;
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        if (pattern[at] == u'%' && at + 1 < pattern.size() && pattern[at + 1] >= u'1' &&
            pattern[at + 1] <= u'9') {
            // %1 gives index 0 and %9 index 8. One digit is read, so %12 is the first argument
            // followed by 2.
            std::size_t index = static_cast<std::size_t>(pattern[at + 1] - u'1');
            if (index < arguments.size()) {
                text += arguments[index];
                ++at;
                continue;
            }
        }
        // A place without an argument stays as written: with two arguments, %3 comes out as %3.
        text += pattern[at];
    }
    return text;
}

std::u16string FillIn(std::u16string_view pattern,
                      std::initializer_list<std::u16string_view> arguments) {
    return FillIn(pattern,
                  std::span<const std::u16string_view>(arguments.begin(), arguments.size()));
}

TranslateFunction SetTranslateFunction(TranslateFunction function) {
    return Translator().Replace(std::move(function));
}

CountTranslateFunction SetCountTranslateFunction(CountTranslateFunction function) {
    return CountTranslator().Replace(std::move(function));
}

} // namespace Platform_ns
