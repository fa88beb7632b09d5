#include "platform/text/Text.h"

namespace Platform_ns {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
// A byte that is not part of valid UTF-8 is kept as the lone low surrogate
// kEscapeBase + byte (U+DC80..U+DCFF), so that a file name the system gives
// survives the round trip through UTF-16 byte for byte. Valid UTF-8 never yields
// a lone surrogate, so the escapes cannot be confused with real text.
constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kFirstEscape = 0xDC80;
constexpr char16_t kLastEscape = 0xDCFF;

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// What a lead byte starts: the sequence's length (0 for a byte that cannot
// lead), the bits it contributes, and the range its second byte must lie in.
struct Sequence {
    size_t length;
    unsigned char leadMask;
    unsigned char secondLow;
    unsigned char secondHigh;
};

Sequence SequenceOf(unsigned char lead) {
    if (lead < 0x80)
        return {1, 0x7F, 0, 0};
    if (lead >= 0xC2 && lead <= 0xDF)
        return {2, 0x1F, 0x80, 0xBF};
    if (lead == 0xE0)
        return {3, 0x0F, 0xA0, 0xBF};
    if (lead == 0xED)
        return {3, 0x0F, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF)
        return {3, 0x0F, 0x80, 0xBF};
    if (lead == 0xF0)
        return {4, 0x07, 0x90, 0xBF};
    if (lead == 0xF4)
        return {4, 0x07, 0x80, 0x8F};
    if (lead >= 0xF1 && lead <= 0xF3)
        return {4, 0x07, 0x80, 0xBF};
    return {0, 0, 0, 0};
}

} // namespace

bool HasLoneSurrogate(std::u16string_view text) {
    for (size_t at = 0; at < text.size(); ++at) {
        if (IsHighSurrogate(text[at]) && at + 1 < text.size() && IsLowSurrogate(text[at + 1]))
            ++at;
        else if (IsHighSurrogate(text[at]) || IsLowSurrogate(text[at]))
            return true;
    }
    return false;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            char32_t c = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            AppendUtf8(out, c);
            ++i;
        } else if (unit >= kFirstEscape && unit <= kLastEscape) {
            out += static_cast<char>(unit - kEscapeBase);
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view bytes) {
    std::u16string out;
    Utf8ToUtf16(bytes, out);
    // Text that is not plain ASCII takes fewer units than bytes; the room left
    // over goes, as many of these strings are kept (a list's entries).
    if (out.capacity() - out.size() > out.size() / 8)
        out.shrink_to_fit();
    return out;
}

void Utf8ToUtf16(std::string_view bytes, std::u16string& out) {
    // Each byte gives at most one unit (a four-byte sequence gives two), so the
    // room is made once and filled through a cursor.
    out.resize(bytes.size());
    char16_t* cursor = out.data();
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) { // most of a path: no sequence to look at
            *cursor++ = lead;
            ++i;
            continue;
        }
        Sequence sequence = SequenceOf(lead);
        char32_t c = lead & sequence.leadMask;
        size_t used = 1;
        // The second byte's range rules out overlong forms, surrogates and values
        // past U+10FFFF; every later byte is a plain continuation byte.
        while (used < sequence.length && i + used < bytes.size()) {
            unsigned char next = static_cast<unsigned char>(bytes[i + used]);
            unsigned char low = used == 1 ? sequence.secondLow : 0x80;
            unsigned char high = used == 1 ? sequence.secondHigh : 0xBF;
            if (next < low || next > high)
                break;
            c = (c << 6) | (next & 0x3F);
            ++used;
        }
        if (sequence.length == 0 || used < sequence.length) {
            // Each byte of a broken sequence becomes its escape; the byte that
            // broke it starts the next one.
            for (size_t at = 0; at < used; ++at)
                *cursor++ =
                    static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[i + at]));
        } else if (c < 0x10000) {
            *cursor++ = static_cast<char16_t>(c);
        } else {
            c -= 0x10000;
            *cursor++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *cursor++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
        i += used;
    }
    out.resize(static_cast<size_t>(cursor - out.data()));
}

} // namespace Platform_ns
