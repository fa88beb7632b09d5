#pragma once

namespace IO_ns {

// Root of every stream. A stream turns text into bytes or bytes into text
// through one container, which it refers to and never owns.
class Stream_cl {
protected:
    Stream_cl() = default;
    ~Stream_cl() = default;
};

} // namespace IO_ns
