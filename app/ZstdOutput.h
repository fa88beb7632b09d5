#pragma once
// Compresses a stream into one zstd frame on zstd's worker threads and writes
// the frame to a file descriptor: the .tar.zst's last stage, fed the tar
// stream that libarchive writes.
//
// Its own stage rather than libarchive's zstd filter, for two reasons:
// - Memory: the workers' buffers add up to about 100 MiB, touched once each,
//   and the filter takes them from malloc a small page at a time. A page fault
//   costs several microseconds in a virtual machine, which came to a fifth of
//   the time of a large archive. Here the large buffers are mappings of their
//   own that the kernel may back with huge pages, so that they fault a few
//   hundred times instead of tens of thousands.
// - The thread that feeds zstd also reads every source and walks every
//   folder, and is the one the others wait for. The frame is written out on a
//   thread of its own, a buffer at a time, while the next is filled.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

struct ZSTD_CCtx_s;

namespace App_ns {

class ZstdOutput {
public:
    // level as zstd counts it (0 for its usual one); workers compress beside
    // the feeding thread, 0 compresses on it. A library built without threads
    // takes no workers and compresses on the feeding thread.
    ZstdOutput(int descriptor, int level, int workers);
    ~ZstdOutput();
    ZstdOutput(const ZstdOutput&) = delete;
    ZstdOutput& operator=(const ZstdOutput&) = delete;

    // Compresses the bytes, handing on what the frame has ready. 0, or the
    // error number of what failed, here or in a write before (ENOMEM, EINVAL
    // for a level zstd refuses, or the write's own).
    int Write(const void* bytes, std::size_t count);
    // Ends the frame and returns once all of it is written; 0 or an error
    // number as Write.
    int Finish();

    // Blocks from this size up are given mappings of their own.
    static constexpr std::size_t kMappedFrom = std::size_t{1} << 20;

private:
    using Buffer = std::vector<char>;

    // Compresses in (all of it, or the rest of the frame when ending), handing
    // every full output buffer to the writing thread; 0 or an error number.
    int Drive(const void* bytes, std::size_t count, bool end);
    // Hands the filled buffer over and takes an empty one; 0 or the error of a
    // write before.
    int HandOver();
    // Waits until every buffer handed over is written; 0 or the first write's
    // error.
    int WaitUntilWritten();
    // The writing thread's loop.
    void WriteBuffers();

    int descriptor_;
    ZSTD_CCtx_s* context_ = nullptr;
    // The first error the feeding side returned; every call returns it after.
    int error_ = 0;
    Buffer filling_;
    std::size_t used_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Buffer> full_;
    std::vector<Buffer> empty_;
    bool writing_ = false;
    bool stopping_ = false;
    int writeError_ = 0;
    std::thread writer_;
};

} // namespace App_ns
