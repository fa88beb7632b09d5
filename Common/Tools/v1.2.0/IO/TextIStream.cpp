/*
 * Splits a container's bytes into words, decoding one character at a time. The first ReadWord
 * settles the byte form and the decoder through CheckHeader, and later calls rely on that choice.
 * ReadWord then pulls units from ReadCharacter until a delimiter or the end of input, and moves
 * the container back when a token delimiter must be delivered separately.
 */
#include "IO/TextIStream.h"

#include "base/ErrorItem.h"
#include "platform/text/CodePage.h"

#include <iterator>

namespace IO_ns {

using Base_ns::ErrorItem_cl;
using Base_ns::String_cl;
using Platform_ns::CodePage;

namespace {

const ErrorItem_cl kErrorTable[] = {
    {1, String_cl(u"多字符转化成宽字符失败，无法找到配对字节。")},
    {2, String_cl(u"太长的单词。")},
};

} // namespace

int TextIStream_cl::ReadWord(String_cl& word) {
    // Left until the first read because a stream can be constructed before its container has a
    // file open.
    if (headerPending_)
        CheckHeader();
    word.Empty();
    units_.clear();
    // Where the character being read starts, so that a token delimiter that
    // ends a word can be read again by the next call.
    int position = container_->GetPosition();
    for (;;) {
        int mark = position;
        char16_t unit;
        int size;
        if (!ReadCharacter(unit, size))
            break;
        // Adding up sizes saves asking the container before each character; an unavailable
        // position stays -1.
        if (position >= 0)
            position += size;
        // Tested before blanks, so a unit in both sets is delivered as a token.
        if (tokenDelimiters_.Contains(unit)) {
            if (units_.empty()) {
                word = String_cl(&unit, 1);
                return 1;
            }
            // For "ab;" in 8-bit text with token ";", this returns to offset 2.
            container_->SetPosition(mark, true);
            break;
        }
        if (blankDelimiters_.Contains(unit)) {
            if (units_.empty())
                continue;
            break;
        }
        // Checked before appending: a word of exactly 32767 units passes, one more raises.
        if (units_.size() == kMaxWordLength)
            throw MakeError(2, __LINE__);
        units_ += unit;
    }
    int count = static_cast<int>(units_.size());
    word = String_cl(units_.data(), count);
    return count;
}

void TextIStream_cl::CheckHeader() {
    int position = container_->GetPosition();
    if (position != 0)
        container_->SetPosition(0, true);
    unsigned char mark[2] = {0, 0};
    bool utf16 = container_->Read(mark, 2) && mark[0] == 0xFF && mark[1] == 0xFE;
    eightBit_ = !utf16;
    int start = position;
    // UTF-16 units start at even offsets: 0 or 1 becomes 2, past the mark, and 5 becomes 6.
    if (utf16 && (position == 0 || position == 1))
        start = 2;
    else if (utf16 && position % 2 != 0)
        start = position + 1;
    container_->SetPosition(start, true);
    decoder_ = &CodePage::DecoderFor(CodePage::Active());
    headerPending_ = false;
}

bool TextIStream_cl::ReadCharacter(char16_t& unit, int& size) {
    if (eightBit_)
        return ReadEightBitCharacter(unit, size);
    unsigned char bytes[2];
    if (!container_->Read(bytes, 2))
        return false;
    // Low byte first: 2D 4E gives U+4E2D.
    unit = static_cast<char16_t>(bytes[0] | bytes[1] << 8);
    size = 2;
    return true;
}

// A byte starts a pair only where the code page says it is a lead byte; in a
// single-byte code page every byte is a character of its own.
bool TextIStream_cl::ReadEightBitCharacter(char16_t& unit, int& size) {
    unsigned char lead;
    if (!container_->Read(&lead, 1))
        return false;
    if (!decoder_->IsLeadByte(lead)) {
        unit = decoder_->Single(lead);
        size = 1;
        return true;
    }
    unsigned char trail;
    // Input ending after a lead byte raises instead of counting as a normal end.
    if (!container_->Read(&trail, 1))
        throw MakeError(1, __LINE__);
    unit = decoder_->Pair(lead, trail);
    size = 2;
    return true;
}

Base_ns::SysError_cl TextIStream_cl::MakeError(int code, int line) const {
    return Base_ns::SysError_cl(line, String_cl(u"" __FILE__), ClassName(), code, kErrorTable,
                                static_cast<int>(std::size(kErrorTable)), String_cl());
}

} // namespace IO_ns
