#pragma once
// A set of texts held elsewhere, for telling at once whether an equal text is
// in it: open addressing in one array, so that the hundred thousand names of
// a long list cost no allocation each, and a look-up touches one place of
// memory before the text itself. Each view must stay valid as long as the set.
#include <cstddef>
#include <string_view>
#include <vector>

namespace App_ns {

class TextSet {
public:
    // Room for count texts without growing.
    void Reserve(std::size_t count);

    // Where text is in the set, or where it would go. Valid until the next
    // Put or Reserve.
    struct Place {
        std::size_t slot = 0;
        std::size_t hash = 0;
        bool found = false;
    };
    Place Find(std::u16string_view text);
    // The text the set holds at a place that was found.
    std::u16string_view At(const Place& place) const { return slots_[place.slot].text; }
    // Puts held, equal to the text Find did not find, at place.
    void Put(const Place& place, std::u16string_view held);

private:
    struct Slot {
        std::u16string_view text; // empty data pointer: a free slot
        std::size_t hash = 0;
    };
    // Grows so that one more text keeps the set at most half full.
    void MakeRoomForOne();
    void Rehash(std::size_t slots);

    std::vector<Slot> slots_; // a power of two of them, or none
    std::size_t count_ = 0;
};

} // namespace App_ns
