#pragma once
// Named lists of recently used values in the settings store, newest first.
#include "Container/List.h"
#include "base/String.h"

namespace Storage_ns {

using Base_ns::String_cl;

// How many values each recent list keeps.
inline constexpr int kRecentLimit = 20;

class RecentRecord_cl {
public:
    // Puts value at the top of key's list; a value already in the list (exactly
    // equal, letter case counts) moves there instead of appearing twice. The
    // list keeps its kRecentLimit newest values. True when the change reached the
    // settings file; false when it is held in memory only.
    virtual bool AddRecord(const String_cl& key, const String_cl& value) = 0;
    // Key's list, newest first, or nullptr when nothing is recorded for it. The
    // list belongs to the store and lives as long as the store; each call for the
    // same key refills that same list with the values stored at that moment.
    virtual const Container_ns::List_tl<String_cl>* GetRecords(const String_cl& key) = 0;

protected:
    // The store owns this object; its users never delete it.
    virtual ~RecentRecord_cl() = default;
};

} // namespace Storage_ns
