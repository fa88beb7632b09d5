#include "IO/ATextOStream.h"

#include "base/ErrorItem.h"
#include "base/Trusteeship.h"
#include "platform/text/CodePage.h"
#include "platform/text/Translation.h"

#include <iterator>
#include <string_view>

namespace IO_ns {

using Base_ns::ErrorItem_cl;
using Base_ns::String_cl;
using Platform_ns::CodePage;

namespace {

const ErrorItem_cl kErrorTable[] = {
    {101, String_cl(PLOVANE_TR_NOOP("Error", "没有足够的空间写。"))},
};

// Two bytes per unit, plus room for a terminator: enough for every double-byte
// code page.
void PrepareBuffer(Base_ns::Trusteeship_tl<char>& buffer, int units) {
    buffer.SetSize(units * 2 + 2);
    buffer.Fill(0);
}

// The converted text ends at its first zero byte.
int TextLength(const Base_ns::Trusteeship_tl<char>& buffer) {
    const char* bytes = buffer.GetData();
    int length = 0;
    while (length < buffer.GetSize() && bytes[length] != 0)
        ++length;
    return length;
}

} // namespace

ATextOStream_cl::ATextOStream_cl(IContainer_cl* container, int codePage)
    : TextOStream_cl(container), codePage_(codePage) {}

void ATextOStream_cl::Write(const String_cl& text) {
    int units = text.GetLength();
    if (units == 0)
        return;
    Base_ns::Trusteeship_tl<char> buffer;
    PrepareBuffer(buffer, units);
    // The terminator goes along, so that a code page that needs more than two
    // bytes per unit shows as a conversion that did not fit.
    std::u16string_view withTerminator(text.GetString(), static_cast<size_t>(units) + 1);
    if (CodePage::FromUtf16(codePage_, withTerminator, buffer.GetData(), buffer.GetSize()) < 0)
        buffer.GetData()[buffer.GetSize() - 1] = 0;
    WriteBytes(buffer.GetData(), TextLength(buffer), __LINE__);
}

void ATextOStream_cl::Write(const char16_t* text, int maxCount) {
    if (text == nullptr || maxCount <= 0)
        return;
    int units = 0;
    while (units < maxCount && text[units] != 0)
        ++units;
    if (units == 0)
        return;
    Base_ns::Trusteeship_tl<char> buffer;
    PrepareBuffer(buffer, units);
    CodePage::FromUtf16(codePage_, std::u16string_view(text, static_cast<size_t>(units)),
                        buffer.GetData(), buffer.GetSize());
    WriteBytes(buffer.GetData(), TextLength(buffer), __LINE__);
}

void ATextOStream_cl::WriteBytes(const char* bytes, int size, int line) {
    if (!Container()->Write(bytes, size))
        throw MakeError(101, line);
}

IOError_cl ATextOStream_cl::MakeError(int code, int line) const {
    return IOError_cl(line, String_cl(u"" __FILE__), ClassName(), code, kErrorTable,
                      static_cast<int>(std::size(kErrorTable)), String_cl());
}

} // namespace IO_ns
