/*
 * Finds equal texts by open addressing with linear probing over one array. Find makes room first,
 * then gives the matching slot or the first free one, and Put fills that slot without probing
 * again. The array stays at most half full, so a probe always ends at a free slot.
 */
#include "app/list/TextSet.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace App_ns {

void TextSet::Reserve(std::size_t count) {
    // Leaves room for one more Find after count texts: 7 gives 16 slots, and 8 * 2 does not exceed
    // 16.
    const std::size_t slots = std::bit_ceil(count * 2 + 2);
    if (slots > slots_.size())
        Rehash(slots);
}

TextSet::Place TextSet::Find(std::u16string_view text) {
    MakeRoomForOne();
    Place place;
    place.hash = std::hash<std::u16string_view>()(text);
    const std::size_t mask = slots_.size() - 1;
    for (place.slot = place.hash & mask;; place.slot = (place.slot + 1) & mask) {
        const Slot& slot = slots_[place.slot];
        if (slot.text.data() == nullptr)
            return place;
        if (slot.hash == place.hash && slot.text == text) {
            place.found = true;
            return place;
        }
    }
}

void TextSet::Put(const Place& place, std::u16string_view held) {
    // A held text always points somewhere, even when it is empty.
    if (held.data() == nullptr)
        held = std::u16string_view(u"");
    slots_[place.slot] = {held, place.hash};
    ++count_;
}

void TextSet::MakeRoomForOne() {
    if ((count_ + 1) * 2 > slots_.size())
        Rehash(std::max<std::size_t>(slots_.size() * 2, 16));
}

void TextSet::Rehash(std::size_t slots) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(slots, Slot());
    const std::size_t mask = slots - 1;
    for (const Slot& slot : old) {
        if (slot.text.data() == nullptr)
            continue;
        // The kept hash is reused, so no text is read again.
        std::size_t at = slot.hash & mask;
        while (slots_[at].text.data() != nullptr)
            at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

} // namespace App_ns
