#include "IO/WTextOStream.h"

#include "base/ErrorItem.h"
#include "platform/text/Translation.h"
#include "platform/text/Utf16Le.h"

#include <bit>
#include <iterator>
#include <string>
#include <string_view>

namespace IO_ns {

using Base_ns::ErrorItem_cl;
using Base_ns::String_cl;

namespace {

const ErrorItem_cl kErrorTable[] = {
    {101, String_cl(PLOVANE_TR_NOOP("Error", "没有足够的空间写。"))},
};

} // namespace

void WTextOStream_cl::Write(const char16_t* text, int maxCount) {
    WriteHeader();
    int count = 0;
    while (text != nullptr && count < maxCount && text[count] != 0)
        ++count;
    WriteUnits(text, count, __LINE__);
}

void WTextOStream_cl::Write(const String_cl& text) {
    WriteHeader();
    WriteUnits(text.GetString(), text.GetLength(), __LINE__);
}

// The mark goes only at the very start of the data, and only once.
void WTextOStream_cl::WriteHeader() {
    if (!headerPending_)
        return;
    if (Container()->GetPosition() == 0) {
        const unsigned char mark[2] = {0xFF, 0xFE};
        if (!Container()->Write(mark, 2))
            throw MakeError(101, __LINE__);
    }
    headerPending_ = false;
}

// On a little-endian machine the units already are UTF-16LE and go to the
// container as they are; elsewhere they are laid out byte by byte.
void WTextOStream_cl::WriteUnits(const char16_t* units, int count, int line) {
    bool stored;
    if constexpr (std::endian::native == std::endian::little) {
        stored = Container()->Write(units, count * 2);
    } else {
        std::string bytes;
        Platform_ns::AppendUtf16Le(bytes, std::u16string_view(units, static_cast<size_t>(count)));
        stored = Container()->Write(bytes.data(), count * 2);
    }
    if (!stored)
        throw MakeError(101, line);
}

IOError_cl WTextOStream_cl::MakeError(int code, int line) const {
    return IOError_cl(line, String_cl(u"" __FILE__), ClassName(), code, kErrorTable,
                      static_cast<int>(std::size(kErrorTable)), String_cl());
}

} // namespace IO_ns
