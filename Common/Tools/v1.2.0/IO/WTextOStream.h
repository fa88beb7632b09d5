#pragma once
#include "IO/IOError.h"
#include "IO/TextOStream.h"

namespace IO_ns {

// Text out as UTF-16LE, with the byte-order mark FF FE when the first write
// starts at the beginning of the container.
class WTextOStream_cl : public TextOStream_cl {
public:
    explicit WTextOStream_cl(IContainer_cl* container) : TextOStream_cl(container) {}

    Base_ns::String_cl ClassName() const { return Base_ns::String_cl(u"WTextOStream_cl"); }

    using TextOStream_cl::Write;
    // A null text reaches the container, which raises its null-pointer error.
    void Write(const char16_t* text, int maxCount) override;
    // Embedded NUL units are written too.
    void Write(const Base_ns::String_cl& text) override;

private:
    IOError_cl MakeError(int code, int line) const;

    void WriteHeader();
    void WriteUnits(const char16_t* units, int count, int line);

    bool headerPending_ = true;
};

} // namespace IO_ns
