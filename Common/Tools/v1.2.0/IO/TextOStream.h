#pragma once
#include "IO/IContainer.h"
#include "IO/Stream.h"
#include "base/String.h"

namespace IO_ns {

// Text out to a container. The stream adds nothing to the text: line ends and
// separators come from the caller. Failures are thrown.
class TextOStream_cl : public Stream_cl {
public:
    virtual ~TextOStream_cl() = default;

    // The units of text before its first NUL, at most maxCount of them.
    virtual void Write(const char16_t* text, int maxCount) = 0;
    // "%.10f" with trailing zeros, then a trailing point, dropped.
    virtual void Write(double value);
    // "%u".
    virtual void Write(unsigned int value);
    // "%d".
    virtual void Write(int value);
    // All of text.
    virtual void Write(const Base_ns::String_cl& text) = 0;

protected:
    explicit TextOStream_cl(IContainer_cl* container) : container_(container) {}
    TextOStream_cl(const TextOStream_cl&) = delete;
    TextOStream_cl& operator=(const TextOStream_cl&) = delete;

    IContainer_cl* Container() const { return container_; }

private:
    IContainer_cl* container_;
};

} // namespace IO_ns
