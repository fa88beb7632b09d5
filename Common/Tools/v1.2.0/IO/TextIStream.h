#pragma once
#include "IO/IContainer.h"
#include "IO/Stream.h"
#include "base/String.h"
#include "base/SysError.h"
#include "platform/text/CodePage.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace IO_ns {

// Text in, word by word. Reads UTF-16LE text that starts with the mark FF FE,
// and otherwise 8-bit text in the ANSI code page of the user's locale; the form
// is decided once, from the first two bytes.
//
// A token delimiter ends a word and is delivered on its own as the next word;
// a blank delimiter ends a word and is dropped, and blanks before a word are
// skipped.
class TextIStream_cl : public Stream_cl {
public:
    // The longest word delivered, in UTF-16 units: room for any path the
    // system allows (4,096 bytes) in a path list the program wrote itself.
    static constexpr int kMaxWordLength = 32767;

    explicit TextIStream_cl(IContainer_cl* container) : container_(container) {}
    TextIStream_cl(const TextIStream_cl&) = delete;
    TextIStream_cl& operator=(const TextIStream_cl&) = delete;

    Base_ns::String_cl ClassName() const { return Base_ns::String_cl(u"TextIStream_cl"); }

    // Empty at construction.
    void SetTokenDelimiters(const Base_ns::String_cl& set) { tokenDelimiters_.Assign(set.View()); }
    // " \t\r\n" at construction.
    void SetBlankDelimiters(const Base_ns::String_cl& set) { blankDelimiters_.Assign(set.View()); }

    // The next word, and the number of units collected for it; 0 and an empty
    // word at the end of the input. The word is cut at a NUL it contains, the
    // count is not.
    int ReadWord(Base_ns::String_cl& word);

private:
    // A set of delimiter units. The reader asks about every unit it reads, so
    // those below U+0080 (every usual delimiter) are found in a bitmap.
    class DelimiterSet {
    public:
        explicit DelimiterSet(std::u16string_view units) { Assign(units); }

        void Assign(std::u16string_view units) {
            ascii_[0] = ascii_[1] = 0;
            others_.clear();
            for (char16_t unit : units) {
                if (unit < 0x80)
                    ascii_[unit >> 6] |= std::uint64_t{1} << (unit & 63);
                else
                    others_ += unit;
            }
        }
        bool Contains(char16_t unit) const {
            if (unit < 0x80)
                return (ascii_[unit >> 6] >> (unit & 63) & 1) != 0;
            return others_.find(unit) != std::u16string::npos;
        }

    private:
        std::uint64_t ascii_[2] = {0, 0};
        std::u16string others_;
    };

    Base_ns::SysError_cl MakeError(int code, int line) const;

    // Decides the byte form and moves to the first character.
    void CheckHeader();
    // One character and the bytes it took; false at the end of the input.
    bool ReadCharacter(char16_t& unit, int& size);
    bool ReadEightBitCharacter(char16_t& unit, int& size);

    IContainer_cl* container_;
    DelimiterSet tokenDelimiters_{u""};
    DelimiterSet blankDelimiters_{u" \t\r\n"};
    bool eightBit_ = false;
    bool headerPending_ = true;
    // The ANSI code page's decoder, taken when the form is decided.
    const Platform_ns::CodePage::Decoder* decoder_ = nullptr;
    // The word being collected; kept between calls so its room is made once.
    std::u16string units_;
};

} // namespace IO_ns
