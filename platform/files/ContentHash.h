#pragma once
// The 128-bit XXH3 hash of a stream of bytes, fed piece by piece: what a
// verified copy compares between the bytes read from the source and those
// read back from the destination's disk.
#include <cstddef>
#include <cstdint>
#include <memory>

struct XXH3_state_s;

namespace Platform_ns {

class ContentHash {
public:
    ContentHash();
    ~ContentHash();
    ContentHash(const ContentHash&) = delete;
    ContentHash& operator=(const ContentHash&) = delete;

    void Add(const void* bytes, std::size_t length);
    // The hash of what was added so far, and how many bytes that was.
    struct Digest {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        std::uint64_t length = 0;
        bool operator==(const Digest&) const = default;
    };
    Digest Value() const;

private:
    struct StateDeleter {
        void operator()(XXH3_state_s* state) const;
    };
    std::unique_ptr<XXH3_state_s, StateDeleter> state_;
    std::uint64_t length_ = 0;
};

} // namespace Platform_ns
