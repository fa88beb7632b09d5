/*
 * Feeds bytes into one streaming XXH3 state and counts them beside it, so a digest can be taken
 * after any Add.
 */
#include "platform/files/ContentHash.h"

#include <new>
#include <xxhash.h>

namespace Platform_ns {

void ContentHash::StateDeleter::operator()(XXH3_state_s* state) const {
    XXH3_freeState(state);
}

ContentHash::ContentHash() : state_(XXH3_createState()) {
    if (!state_)
        throw std::bad_alloc();
    // A newly created state must be reset before the first update.
    XXH3_128bits_reset(state_.get());
}

ContentHash::~ContentHash() = default;

void ContentHash::Add(const void* bytes, std::size_t length) {
    XXH3_128bits_update(state_.get(), bytes, length);
    length_ += length;
}

ContentHash::Digest ContentHash::Value() const {
    const XXH128_hash_t hash = XXH3_128bits_digest(state_.get());
    return {hash.low64, hash.high64, length_};
}

} // namespace Platform_ns
