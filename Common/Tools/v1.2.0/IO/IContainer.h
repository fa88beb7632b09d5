#pragma once

namespace IO_ns {

// A positioned store of raw bytes. Failures the caller can expect (a short
// read, a write that could not be stored) come back as false; misuse raises.
class IContainer_cl {
public:
    // Appends size bytes at the current position.
    virtual bool Write(const void* data, int size) = 0;
    // Reads exactly size bytes from the current position. After a short read
    // the position is where it was and every later read fails.
    virtual bool Read(void* data, int size) = 0;
    // Bytes from the start of the data, or -1 when it cannot be had.
    virtual int GetPosition() = 0;
    // To position from the start when absolute, else from the current position.
    virtual void SetPosition(int position, bool absolute) = 0;
    virtual void SeekToEnd() = 0;
    virtual ~IContainer_cl() = default;

protected:
    IContainer_cl() = default;
    IContainer_cl(const IContainer_cl&) = default;
    IContainer_cl& operator=(const IContainer_cl&) = default;
};

} // namespace IO_ns
