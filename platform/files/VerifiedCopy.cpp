#include "platform/files/VerifiedCopy.h"

#include "platform/desktop/TerminationRequest.h"
#include "platform/files/ContentHash.h"
#include "platform/files/DiskRules.h"
#include "platform/files/FileDescriptor.h"
#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace Platform_ns {

namespace {

// Large enough that the calls cost nothing beside the bytes, small enough that
// the progress of a big file moves.
constexpr size_t kBufferSize = size_t{1} << 20;

int LastErrno() {
    return errno != 0 ? errno : EIO;
}

void Count(std::atomic<std::int64_t>* counter, std::int64_t bytes) {
    if (counter != nullptr)
        counter->fetch_add(bytes, std::memory_order_relaxed);
}

bool MayHoldHoles(const struct stat& source) {
    return source.st_size > 0 && static_cast<off_t>(source.st_blocks) * 512 < source.st_size;
}

bool AllZero(const char* bytes, size_t length) {
    return std::all_of(bytes, bytes + length, [](char byte) { return byte == 0; });
}

int WriteAllAt(int out, const char* bytes, size_t length, off_t at) {
    for (size_t written = 0; written < length;) {
        ssize_t now =
            pwrite(out, bytes + written, length - written, at + static_cast<off_t>(written));
        if (now < 0 && errno == EINTR)
            continue;
        if (now <= 0)
            return LastErrno();
        written += static_cast<size_t>(now);
    }
    return 0;
}

// Reads from at into buffer: the bytes read, 0 at the end, -errno on failure.
ssize_t ReadAt(int fd, char* buffer, size_t length, off_t at) {
    for (;;) {
        ssize_t got = pread(fd, buffer, length, at);
        if (got >= 0)
            return got;
        if (errno != EINTR)
            return -LastErrno();
    }
}

// Reads fd from its start to its end a piece at a time, handing each piece
// and where it lies to take, which gives 0 or an errno that stops the read.
// Gives 0 or the first errno; a request to end the program stops it with
// ECANCELED between pieces.
int ReadThrough(int fd, const std::function<int(const char*, size_t, off_t)>& take) {
    std::unique_ptr<char[]> buffer(new char[kBufferSize]);
    off_t at = 0;
    for (;;) {
        const ssize_t got = ReadAt(fd, buffer.get(), kBufferSize, at);
        if (got < 0)
            return static_cast<int>(-got);
        if (got == 0)
            return 0;
        if (int error = take(buffer.get(), static_cast<size_t>(got), at))
            return error;
        at += got;
        if (TerminationRequest::Requested())
            return ECANCELED;
    }
}

// The written file opened afresh for reading, through the process's own
// descriptor table: an unnamed file has no other name. A FUSE program hands
// what it was written to its disk only once a descriptor is opened or closed
// (fusefat answers a read on the writing descriptor from what it has not
// written yet); the descriptor that wrote serves where /proc is missing.
FileDescriptor ReopenForReading(int out) {
    std::string self = "/proc/self/fd/";
    self += std::to_string(out);
    return FileDescriptor(open(self.c_str(), O_RDONLY | O_CLOEXEC));
}

// Puts the file's data on its disk and waits until it is there, so that once
// its pages are dropped a read asks the disk. The data alone is enough for
// that: fdatasync also waits for the file system's journal, a wait per file
// that made a verified copy of many small files several times slower. A move
// still flushes everything before its source goes. A FUSE program keeps
// buffers of its own, which only fdatasync asks it to flush.
int FlushData(int out) {
    if (OnFuseDisk(out))
        return fdatasync(out) == 0 ? 0 : LastErrno();
    constexpr unsigned int kWriteAndWait =
        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
    return sync_file_range(out, 0, 0, kWriteAndWait) == 0 ? 0 : LastErrno();
}

} // namespace

VerifiedCopy::VerifiedCopy(std::atomic<std::int64_t>* writtenBytes,
                           std::atomic<std::int64_t>* readBackBytes)
    : writtenBytes_(writtenBytes), readBackBytes_(readBackBytes), sourceHash_(new ContentHash) {}

VerifiedCopy::~VerifiedCopy() {
    delete sourceHash_;
}

int VerifiedCopy::Copy(int in, int out, const struct stat& source) {
    const bool keepHoles = MayHoldHoles(source);
    bool skipped = false;
    off_t end = 0;
    const int error = ReadThrough(in, [&](const char* bytes, size_t length, off_t at) {
        sourceHash_->Add(bytes, length);
        if (keepHoles && AllZero(bytes, length))
            skipped = true;
        else if (int failed = WriteAllAt(out, bytes, length, at))
            return failed;
        end = at + static_cast<off_t>(length);
        Count(writtenBytes_, static_cast<std::int64_t>(length));
        return 0;
    });
    if (error != 0)
        return error;
    // Zeros left unwritten at the end are made by the size.
    if (skipped && ftruncate(out, end) != 0)
        return LastErrno();
    return 0;
}

int VerifiedCopy::Check(int out) const {
    // On the disk first, then out of the page cache, so that the read below
    // asks the disk and not the memory the bytes were written from.
    if (int error = FlushData(out))
        return error;
    FileDescriptor reopened = ReopenForReading(out);
    const int in = reopened.IsOpen() ? reopened.Get() : out;
    (void)posix_fadvise(in, 0, 0, POSIX_FADV_DONTNEED);
    ContentHash readBack;
    const int error = ReadThrough(in, [&](const char* bytes, size_t length, off_t) {
        readBack.Add(bytes, length);
        Count(readBackBytes_, static_cast<std::int64_t>(length));
        return 0;
    });
    if (error != 0)
        return error;
    return readBack.Value() == sourceHash_->Value() ? 0 : FileSystem::kErrorVerifyFailed;
}

} // namespace Platform_ns
