#pragma once
#include "IO/IOError.h"
#include "IO/TextOStream.h"

namespace IO_ns {

// Text out as 8-bit text in the ANSI code page of the user's locale, with no
// mark. Characters the code page cannot hold become '?'; text after an
// embedded NUL is not written.
class ATextOStream_cl : public TextOStream_cl {
public:
    // Writes in codePage (a Windows code page number such as 936): the
    // caller decides it, usually CodePage::Active() read once for the command.
    ATextOStream_cl(IContainer_cl* container, int codePage);

    Base_ns::String_cl ClassName() const { return Base_ns::String_cl(u"ATextOStream_cl"); }

    using TextOStream_cl::Write;
    // A null text, an empty one or a maxCount of 0 writes nothing.
    void Write(const char16_t* text, int maxCount) override;
    void Write(const Base_ns::String_cl& text) override;
    // Bytes the caller has already encoded (in CodePageNumber(), say), as they
    // are; raises as Write does when they cannot be stored.
    void WriteBytes(const char* bytes, int size) { WriteBytes(bytes, size, __LINE__); }

    int CodePageNumber() const { return codePage_; }

private:
    IOError_cl MakeError(int code, int line) const;

    void WriteBytes(const char* bytes, int size, int line);

    int codePage_;
};

} // namespace IO_ns
