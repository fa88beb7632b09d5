#include "platform/text/CodePage.h"

#include "platform/text/Text.h"
#include "platform/text/Utf16Le.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iconv.h>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform_ns {

namespace {

constexpr char16_t kUndefined = 0xFFFD;
// iconv_open's answer for a conversion it does not have.
// NOLINTNEXTLINE(performance-no-int-to-ptr): the value is iconv's interface.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

struct LanguageCodePage {
    const char* language;
    int codePage;
};

// Languages whose Windows locales share one code page, whatever the territory.
constexpr LanguageCodePage kLanguages[] = {
    {"ja", 932},  {"ko", 949},  {"th", 874},  {"cs", 1250}, {"pl", 1250}, {"hu", 1250},
    {"sk", 1250}, {"sl", 1250}, {"hr", 1250}, {"ro", 1250}, {"sq", 1250}, {"ru", 1251},
    {"uk", 1251}, {"be", 1251}, {"bg", 1251}, {"sr", 1251}, {"mk", 1251}, {"el", 1253},
    {"tr", 1254}, {"az", 1254}, {"he", 1255}, {"ar", 1256}, {"fa", 1256}, {"ur", 1256},
    {"et", 1257}, {"lv", 1257}, {"lt", 1257}, {"vi", 1258},
};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

int ChineseCodePage(const std::string& territory) {
    if (territory == "CN" || territory == "SG")
        return 936;
    if (territory == "TW" || territory == "HK" || territory == "MO")
        return 950;
    return 1252;
}

std::string IconvName(int codePage) {
    return "CP" + std::to_string(codePage);
}

// Converts bytes to exactly one UTF-16 unit, or gives kUndefined. The converter
// is reset before and flushed after, since some code pages (1258) hold a base
// letter back until they know whether a combining mark follows.
char16_t ConvertOne(iconv_t converter, const unsigned char* bytes, size_t count) {
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char input[2];
    std::copy(bytes, bytes + count, input);
    char output[16];
    char* in = input;
    size_t inLeft = count;
    char* out = output;
    size_t outLeft = sizeof output;
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
        return kUndefined;
    if (iconv(converter, nullptr, nullptr, &out, &outLeft) == static_cast<size_t>(-1))
        return kUndefined;
    if (out - output != 2)
        return kUndefined;
    auto low = static_cast<unsigned char>(output[0]);
    auto high = static_cast<unsigned char>(output[1]);
    return static_cast<char16_t>(low | (high << 8));
}

// One open iconv descriptor per code page and thread: a descriptor carries
// conversion state and may not be shared between threads.
class EncoderCache {
public:
    ~EncoderCache() {
        for (auto& [codePage, converter] : converters_) {
            if (converter != kNoConverter)
                iconv_close(converter);
        }
    }

    iconv_t For(int codePage) {
        auto found = converters_.find(codePage);
        if (found != converters_.end())
            return found->second;
        iconv_t converter = iconv_open(IconvName(codePage).c_str(), "UTF-16LE");
        converters_.emplace(codePage, converter);
        return converter;
    }

private:
    std::map<int, iconv_t> converters_;
};

iconv_t EncoderFor(int codePage) {
    thread_local EncoderCache cache;
    return cache.For(codePage);
}

// Units making up the character that starts at index: 2 for a surrogate pair.
size_t CharacterLength(std::u16string_view text, size_t index) {
    if (IsHighSurrogate(text[index]) && index + 1 < text.size() && IsLowSurrogate(text[index + 1]))
        return 2;
    return 1;
}

// Appends bytes to a sink; false when the sink is full.
class ByteSink {
public:
    ByteSink(char* buffer, size_t size) : buffer_(buffer), size_(size) {}

    bool Put(char byte) {
        if (used_ == size_)
            return false;
        buffer_[used_++] = byte;
        return true;
    }

    char* Cursor() { return buffer_ + used_; }
    size_t Room() const { return size_ - used_; }
    void Advance(size_t count) { used_ += count; }
    size_t Used() const { return used_; }

private:
    char* buffer_;
    size_t size_;
    size_t used_ = 0;
};

// Converts as far as the sink allows; false when it ran out of room. A
// character the code page cannot hold becomes '?', or, where lacking is given,
// ends the conversion with *lacking set.
bool Encode(int codePage, std::u16string_view text, ByteSink& sink, bool* lacking = nullptr) {
    iconv_t converter = EncoderFor(codePage);
    size_t index = 0;
    if (converter == kNoConverter) {
        for (; index < text.size(); index += CharacterLength(text, index)) {
            if (text[index] >= 0x80 && lacking != nullptr) {
                *lacking = true;
                return true;
            }
            if (!sink.Put(text[index] < 0x80 ? static_cast<char>(text[index]) : '?'))
                return false;
        }
        return true;
    }
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    // iconv reads bytes; the units are laid out little-endian explicitly.
    std::string input;
    AppendUtf16Le(input, text);
    char* in = input.data();
    size_t inLeft = input.size();
    while (inLeft > 0) {
        char* out = sink.Cursor();
        size_t outLeft = sink.Room();
        size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
        sink.Advance(sink.Room() - outLeft);
        if (result != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            return false;
        if (lacking != nullptr) {
            *lacking = true;
            return true;
        }
        // A character the code page cannot hold (or a broken surrogate): '?'.
        size_t consumed = input.size() - inLeft;
        size_t units = CharacterLength(text, consumed / 2);
        size_t skip = std::min(inLeft, units * 2);
        in += skip;
        inLeft -= skip;
        if (!sink.Put('?'))
            return false;
    }
    char* out = sink.Cursor();
    size_t outLeft = sink.Room();
    bool flushed = iconv(converter, nullptr, nullptr, &out, &outLeft) != static_cast<size_t>(-1);
    sink.Advance(sink.Room() - outLeft);
    return flushed;
}

// The bytes of each UTF-16 unit in one code page, worked out by iconv the first
// time the unit is met: a line of a batch file then costs a table look-up per
// unit instead of a pass through iconv, which takes several times as long per
// character. This gives what converting the whole text gives only where the
// converter takes each character on its own, so code pages 1255 and 1258,
// whose converters combine a letter with marks that follow it, are left to
// iconv, and so are the surrogates (a pair is one character).
class UnitEncoder {
public:
    enum class Result { Converted, Lacking, NeedsWholeText };

    static bool Covers(int codePage) { return codePage != 1255 && codePage != 1258; }

    explicit UnitEncoder(iconv_t converter) : converter_(converter), table_(0x10000, kUnknown) {
        // Checked rather than assumed, unit by unit.
        for (char16_t unit = 0; unit < 0x80 && asciiKept_; ++unit)
            asciiKept_ = EntryOf(unit) == (std::uint32_t{1} << 24 | unit);
    }

    // The text's bytes into bytes (whose room is used again); bytes is empty
    // unless the result is Converted.
    Result Convert(std::u16string_view text, std::string& bytes) {
        // Three bytes of room per unit: each unit's three are written, and the
        // cursor moves on by as many as the unit has.
        bytes.resize(text.size() * kMostBytes);
        char* cursor = bytes.data();
        for (char16_t unit : text) {
            // Most units of a path are ASCII, which every covered code page
            // keeps as the same single byte.
            if (unit < 0x80 && asciiKept_) {
                *cursor++ = static_cast<char>(unit);
                continue;
            }
            std::uint32_t entry = EntryOf(unit);
            if (entry == kLacking || entry == kTooLong) {
                bytes.clear();
                return entry == kLacking ? Result::Lacking : Result::NeedsWholeText;
            }
            cursor[0] = static_cast<char>(entry & 0xFF);
            cursor[1] = static_cast<char>(entry >> 8 & 0xFF);
            cursor[2] = static_cast<char>(entry >> 16 & 0xFF);
            cursor += entry >> 24;
        }
        bytes.resize(static_cast<size_t>(cursor - bytes.data()));
        return Result::Converted;
    }

private:
    // An entry is the byte count in its top byte and up to three bytes below,
    // the first lowest; or one of these. kTooLong also stands for a surrogate.
    static constexpr std::uint32_t kUnknown = 0;
    static constexpr std::uint32_t kLacking = 0xFFFFFFFF;
    static constexpr std::uint32_t kTooLong = 0xFFFFFFFE;

    static constexpr std::uint32_t kMostBytes = 3;

    std::uint32_t EntryOf(char16_t unit) {
        if (IsHighSurrogate(unit) || IsLowSurrogate(unit))
            return kTooLong;
        std::uint32_t& entry = table_[unit];
        if (entry == kUnknown)
            entry = ConvertOne(unit);
        return entry;
    }

    std::uint32_t ConvertOne(char16_t unit) {
        iconv(converter_, nullptr, nullptr, nullptr, nullptr);
        char input[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        char output[16];
        char* in = input;
        size_t inLeft = sizeof input;
        char* out = output;
        size_t outLeft = sizeof output;
        if (iconv(converter_, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) ||
            iconv(converter_, nullptr, nullptr, &out, &outLeft) == static_cast<size_t>(-1))
            return kLacking;
        const auto count = static_cast<std::uint32_t>(out - output);
        if (count == 0 || count > kMostBytes)
            return kTooLong;
        std::uint32_t entry = count << 24;
        for (std::uint32_t at = 0; at < count; ++at)
            entry |= static_cast<std::uint32_t>(static_cast<unsigned char>(output[at])) << (8 * at);
        return entry;
    }

    iconv_t converter_;
    std::vector<std::uint32_t> table_;
    // Every unit below U+0080 is the one byte of the same value.
    bool asciiKept_ = true;
};

// The unit encoder of a code page for this thread (it shares the thread's
// iconv descriptor); null where iconv has no converter or the code page is not
// covered.
UnitEncoder* UnitEncoderFor(int codePage) {
    thread_local std::map<int, std::unique_ptr<UnitEncoder>> encoders;
    auto found = encoders.find(codePage);
    if (found != encoders.end())
        return found->second.get();
    iconv_t converter = EncoderFor(codePage);
    std::unique_ptr<UnitEncoder>& encoder = encoders[codePage];
    if (converter != kNoConverter && UnitEncoder::Covers(codePage))
        encoder = std::make_unique<UnitEncoder>(converter);
    return encoder.get();
}

} // namespace

CodePage::Decoder::Decoder(int codePage) : codePage_(codePage) {
    std::fill(std::begin(singles_), std::end(singles_), kUndefined);
    bool doubleByte = false;
    for (int byte = 0; byte < 256; ++byte) {
        lead_[byte] = CodePage::IsLeadByte(codePage, static_cast<unsigned char>(byte));
        doubleByte = doubleByte || lead_[byte];
    }
    iconv_t converter = iconv_open("UTF-16LE", IconvName(codePage).c_str());
    if (converter == kNoConverter) {
        for (int byte = 0; byte < 0x80; ++byte)
            singles_[byte] = static_cast<char16_t>(byte);
        return;
    }
    for (int byte = 0; byte < 256; ++byte) {
        auto value = static_cast<unsigned char>(byte);
        if (!lead_[byte])
            singles_[byte] = ConvertOne(converter, &value, 1);
    }
    if (doubleByte) {
        pairs_.assign(65536, kUndefined);
        for (int lead = 0; lead < 256; ++lead) {
            if (!lead_[lead])
                continue;
            for (int trail = 0; trail < 256; ++trail) {
                const unsigned char pair[2] = {static_cast<unsigned char>(lead),
                                               static_cast<unsigned char>(trail)};
                pairs_[static_cast<size_t>(lead) << 8 | trail] = ConvertOne(converter, pair, 2);
            }
        }
    }
    iconv_close(converter);
}

const CodePage::Decoder& CodePage::DecoderFor(int codePage) {
    // The last decoder asked for on this thread answers without a lock: a text
    // is read in one code page.
    thread_local const Decoder* last = nullptr;
    if (last != nullptr && last->CodePageNumber() == codePage)
        return *last;
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<Decoder>> decoders;
    std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<Decoder>& decoder = decoders[codePage];
    if (!decoder)
        decoder = std::make_unique<Decoder>(codePage);
    last = decoder.get();
    return *last;
}

int CodePage::Active() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return ForLocale(value);
    }
    return ForLocale("C");
}

int CodePage::ForLocale(const std::string& locale) {
    std::string name = locale.substr(0, locale.find_first_of(".@"));
    size_t underscore = name.find('_');
    std::string language = Lower(name.substr(0, underscore));
    std::string territory =
        underscore == std::string::npos ? "" : Upper(name.substr(underscore + 1));
    if (language == "zh")
        return ChineseCodePage(territory);
    for (const LanguageCodePage& entry : kLanguages) {
        if (language == entry.language)
            return entry.codePage;
    }
    return 1252;
}

std::string CodePage::FromUtf16(int codePage, std::u16string_view text) {
    // Two bytes per unit hold every double-byte code page; grow if one needs more.
    std::string bytes(text.size() * 2 + 16, '\0');
    for (;;) {
        ByteSink sink(bytes.data(), bytes.size());
        if (Encode(codePage, text, sink)) {
            bytes.resize(sink.Used());
            return bytes;
        }
        bytes.resize(bytes.size() * 2);
    }
}

int CodePage::FromUtf16(int codePage, std::u16string_view text, char* buffer, int size) {
    if (buffer == nullptr || size <= 0)
        return text.empty() ? 0 : -1;
    ByteSink sink(buffer, static_cast<size_t>(size));
    bool complete = Encode(codePage, text, sink);
    return complete ? static_cast<int>(sink.Used()) : -1;
}

bool CodePage::FromUtf16Exactly(int codePage, std::u16string_view text, std::string& bytes) {
    if (UnitEncoder* encoder = UnitEncoderFor(codePage)) {
        switch (encoder->Convert(text, bytes)) {
        case UnitEncoder::Result::Converted:
            return true;
        case UnitEncoder::Result::Lacking:
            return false;
        case UnitEncoder::Result::NeedsWholeText:
            break;
        }
    }
    // Two bytes per unit hold every double-byte code page; grow if one needs more.
    size_t room = std::max(bytes.capacity(), text.size() * 2 + 16);
    for (;;) {
        bytes.resize(room);
        ByteSink sink(bytes.data(), bytes.size());
        bool lacking = false;
        if (Encode(codePage, text, sink, &lacking)) {
            bytes.resize(lacking ? 0 : sink.Used());
            return !lacking;
        }
        room *= 2;
    }
}

bool CodePage::IsLeadByte(int codePage, unsigned char byte) {
    switch (codePage) {
    case 932:
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
        return byte >= 0x81 && byte <= 0xFE;
    default:
        return false;
    }
}

char16_t CodePage::ToUtf16Unit(int codePage, const unsigned char* bytes, int count) {
    if (bytes == nullptr || count <= 0)
        return kUndefined;
    const Decoder& decoder = DecoderFor(codePage);
    if (count == 1)
        return decoder.Single(bytes[0]);
    if (count == 2 && decoder.IsLeadByte(bytes[0]))
        return decoder.Pair(bytes[0], bytes[1]);
    return kUndefined;
}

} // namespace Platform_ns
