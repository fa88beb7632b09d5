#include "app/ZstdOutput.h"

#include "platform/FileDescriptor.h"

#include <cerrno>
#include <cstdlib>
#include <sys/mman.h>

// The allocation hooks are among the functions zstd keeps out of its stable
// interface; they have not changed since they came.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>
#include <zstd_errors.h>

namespace App_ns {

namespace {

// Written out a mebibyte at a time: fewer writes than zstd's suggested size.
// One buffer is filled while the others wait for or go through the writing
// thread.
constexpr std::size_t kOutSize = std::size_t{1} << 20;
constexpr int kBuffers = 3;

// Every block starts with a header holding its mapping's length, or 0 for a
// block from malloc. A cache line long, so the block keeps malloc's alignment.
constexpr std::size_t kHeader = 64;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

void* TakeBlock(void* /*opaque*/, std::size_t size) {
    if (size < ZstdOutput::kMappedFrom) {
        void* taken = std::malloc(size + kHeader);
        if (taken == nullptr)
            return nullptr;
        *static_cast<std::size_t*>(taken) = 0;
        return static_cast<char*>(taken) + kHeader;
    }
    // A whole number of huge pages: the kernel places such a mapping on a huge
    // page's boundary, and only the pages touched are ever taken.
    std::size_t length = (size + kHeader + kHugePage - 1) / kHugePage * kHugePage;
    void* mapped =
        mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    // Refused where the kernel has no huge pages: small pages serve then.
    (void)madvise(mapped, length, MADV_HUGEPAGE);
    *static_cast<std::size_t*>(mapped) = length;
    return static_cast<char*>(mapped) + kHeader;
}

void GiveBack(void* /*opaque*/, void* block) {
    if (block == nullptr)
        return;
    char* start = static_cast<char*>(block) - kHeader;
    std::size_t length = *reinterpret_cast<std::size_t*>(start);
    if (length == 0)
        std::free(start);
    else
        munmap(start, length);
}

int ErrorNumberOf(std::size_t result) {
    switch (ZSTD_getErrorCode(result)) {
    case ZSTD_error_memory_allocation:
        return ENOMEM;
    case ZSTD_error_parameter_unsupported:
    case ZSTD_error_parameter_outOfBound:
        return EINVAL;
    default:
        return EIO;
    }
}

} // namespace

ZstdOutput::ZstdOutput(int descriptor, int level, int workers)
    : descriptor_(descriptor), filling_(kOutSize) {
    context_ = ZSTD_createCCtx_advanced(ZSTD_customMem{TakeBlock, GiveBack, nullptr});
    if (context_ == nullptr) {
        error_ = ENOMEM;
        return;
    }
    // Level 0 is zstd's own usual level.
    std::size_t set = ZSTD_CCtx_setParameter(context_, ZSTD_c_compressionLevel, level);
    if (ZSTD_isError(set))
        error_ = ErrorNumberOf(set);
    if (workers > 0)
        (void)ZSTD_CCtx_setParameter(context_, ZSTD_c_nbWorkers, workers);
    for (int more = 1; more < kBuffers; ++more)
        empty_.emplace_back(kOutSize);
    writer_ = std::thread([this] { WriteBuffers(); });
}

ZstdOutput::~ZstdOutput() {
    if (writer_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        writer_.join();
    }
    ZSTD_freeCCtx(context_);
}

int ZstdOutput::Write(const void* bytes, std::size_t count) {
    return Drive(bytes, count, false);
}

int ZstdOutput::Finish() {
    return Drive(nullptr, 0, true);
}

int ZstdOutput::Drive(const void* bytes, std::size_t count, bool end) {
    if (error_ != 0)
        return error_;
    ZSTD_inBuffer in{bytes, count, 0};
    for (;;) {
        ZSTD_outBuffer out{filling_.data(), filling_.size(), used_};
        std::size_t left =
            ZSTD_compressStream2(context_, &out, &in, end ? ZSTD_e_end : ZSTD_e_continue);
        used_ = out.pos;
        if (ZSTD_isError(left))
            return error_ = ErrorNumberOf(left);
        bool done = end ? left == 0 : in.pos == in.size;
        if (used_ == filling_.size() || (end && done)) {
            if (int error = HandOver())
                return error_ = error;
        }
        if (done)
            return end ? error_ = WaitUntilWritten() : 0;
    }
}

int ZstdOutput::HandOver() {
    filling_.resize(used_);
    std::unique_lock lock(mutex_);
    full_.push_back(std::move(filling_));
    changed_.notify_all();
    changed_.wait(lock, [this] { return !empty_.empty() || writeError_ != 0; });
    if (writeError_ != 0)
        return writeError_;
    filling_ = std::move(empty_.back());
    empty_.pop_back();
    used_ = 0;
    return 0;
}

int ZstdOutput::WaitUntilWritten() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return (full_.empty() && !writing_) || writeError_ != 0; });
    return writeError_;
}

void ZstdOutput::WriteBuffers() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !full_.empty() || stopping_; });
        // Stopped before the frame's end: what is left belongs to an archive
        // given up.
        if (stopping_)
            return;
        Buffer buffer = std::move(full_.front());
        full_.pop_front();
        writing_ = true;
        bool failed = writeError_ != 0;
        lock.unlock();
        int error = failed ? 0 : Platform_ns::WriteAll(descriptor_, buffer.data(), buffer.size());
        buffer.resize(kOutSize);
        lock.lock();
        writing_ = false;
        if (writeError_ == 0)
            writeError_ = error;
        empty_.push_back(std::move(buffer));
        changed_.notify_all();
    }
}

} // namespace App_ns
