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
#include "platform/files/WholeFile.h"

#include <cstddef>
#include <functional>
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

// The bytes of the file that holds a list, made piece by piece from a list
// held elsewhere: the head, each entry in turn, then the end. An entry's display is used only when
// displayFrom is -1.
void AppendSavedListHead(std::string& out, std::size_t count, std::u16string_view baseFolder);
void AppendSavedEntry(std::string& out, std::u16string_view fullPath, int displayFrom,
                      std::u16string_view display, SavedEntry::Origin origin);
void AppendSavedListEnd(std::string& out);
// Hands piece to put once it has grown to about a megabyte, and empties it;
// false when put refused it. A large list's bytes are so made and written a
// piece at a time, never whole.
[[nodiscard]] bool PutWhenFull(std::string& piece, const Platform_ns::PutBytes& put);
// Makes the bytes of a list, piece by piece, into put (as WriteWholeFileFrom
// asks); false when put refused a piece. Holds what it needs of the list, so
// that it can run later, on another thread.
using SavedListBytes = std::function<bool(const Platform_ns::PutBytes& put)>;

// Where the bytes of a saved list come from, a piece at a time: puts at most
// room bytes at buffer and returns how many, 0 at the end, -1 on a failure.
using SavedListSource = std::function<long(char* buffer, std::size_t room)>;
// What receives a list as it is read: the base folder first, then each
// entry, to be moved from. A list that turns out broken later is refused all
// the same, so what was received must then be thrown away.
struct SavedListSink {
    std::function<void(std::size_t count, std::u16string baseFolder)> head;
    std::function<void(SavedEntry& entry)> entry;
};
// Reads a saved list of size bytes from source a piece at a time, so that a
// large one is never held whole as bytes; false when it is not a whole list.
[[nodiscard]] bool ReadSavedList(const SavedListSource& source, std::size_t size,
                                 const SavedListSink& sink);
// The list the bytes hold; false when they are not a whole saved list.
[[nodiscard]] bool DecodeSavedList(std::string_view bytes, SavedList& list);
// True when the bytes are a whole saved list, of count entries; cheaper than
// reading it, as nothing is kept.
[[nodiscard]] bool CheckSavedList(std::string_view bytes, std::size_t& count);
// Only the number of entries from the head of the file; false when even the
// head is not that of a saved list.
[[nodiscard]] bool SavedListCount(std::string_view bytes, std::size_t& count);

} // namespace App_ns
