#pragma once
// The gathered list as the program keeps it on disk between runs: the base
// folder and, for each entry, its full path, its display text and where it
// came from. The file is text with length-prefixed fields, so that any name
// (a newline in it, bytes that are not UTF-8) comes back unchanged:
//
//   Plovane list 1
//   entries COUNT
//   base LENGTH:BYTES
//   ORIGIN FROM LENGTH:PATH          one line an entry; ORIGIN d (system) or p
//   ORIGIN x LENGTH:PATH LENGTH:TEXT (path list); FROM: where in the path the
//   ...                              display text starts; x: a text of its own
//   end
//
// A file that does not follow this to its last byte is not a saved list.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace App_ns {

struct SavedEntry {
    enum class Origin { Drop, PathList };

    std::u16string fullPath;
    // The display text is the end of the full path from unit displayFrom on;
    // -1 when the text is not such an end and is kept in display.
    int displayFrom = 0;
    std::u16string display;
    Origin origin = Origin::Drop;

    bool operator==(const SavedEntry&) const = default;
};

struct SavedList {
    std::u16string baseFolder;
    std::vector<SavedEntry> entries;

    bool operator==(const SavedList&) const = default;
};

// The bytes of the file that holds list.
std::string EncodeSavedList(const SavedList& list);
// The list the bytes hold; false when they are not a whole saved list.
[[nodiscard]] bool DecodeSavedList(std::string_view bytes, SavedList& list);
// True when the bytes are a whole saved list, of count entries; cheaper than
// reading it, as nothing is kept.
[[nodiscard]] bool CheckSavedList(std::string_view bytes, std::size_t& count);
// Only the number of entries from the head of the file; false when even the
// head is not that of a saved list.
[[nodiscard]] bool SavedListCount(std::string_view bytes, std::size_t& count);

} // namespace App_ns
