#pragma once
// A copy that is checked against the disk before it may take its name. The
// source's bytes are hashed as they are read and written; then the written
// file is flushed to the disk, its cached pages are dropped and it is read
// back and hashed again. Only a file whose bytes came back as they went may
// be named: a stick that accepts writes and returns other bytes later (a
// worn or fake-capacity one) is caught here, not by the user weeks later.
//
// A disk whose program keeps a cache of its own (some FUSE programs) may
// answer the read-back from there; the read-back still runs.
#include <atomic>
#include <cstdint>
#include <sys/stat.h>

namespace Platform_ns {

class ContentHash;

class VerifiedCopy {
public:
    // writtenBytes and readBackBytes (either may be null) receive every byte
    // written and every byte read back, as they happen: the progress of both
    // phases.
    VerifiedCopy(std::atomic<std::int64_t>* writtenBytes, std::atomic<std::int64_t>* readBackBytes);
    ~VerifiedCopy();
    VerifiedCopy(const VerifiedCopy&) = delete;
    VerifiedCopy& operator=(const VerifiedCopy&) = delete;

    // Copies the file open as in, whose status is source, into out (which
    // must be open for reading too), to the end of in. Where the source may
    // hold holes, runs of zeros are left unwritten, so that they stay holes
    // where the disk keeps them. 0 or errno.
    [[nodiscard]] int Copy(int in, int out, const struct stat& source);
    // Reads out back from its disk and compares it with what Copy read: 0,
    // FileSystem::kErrorVerifyFailed when the bytes differ, or errno.
    [[nodiscard]] int Check(int out) const;

private:
    std::atomic<std::int64_t>* writtenBytes_;
    std::atomic<std::int64_t>* readBackBytes_;
    ContentHash* sourceHash_;
};

} // namespace Platform_ns
