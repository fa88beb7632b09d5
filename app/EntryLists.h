#pragma once
// The relative folders and files that the file list's display texts name, each
// once, in order of first appearance. Move, copy and the batch file are built
// from them.
#include "Container/List.h"
#include "base/String.h"

#include <unordered_set>

namespace App_ns {

using Base_ns::String_cl;
using StringList = Container_ns::List_tl<String_cl>;

class EntryLists {
public:
    StringList directories;
    StringList files;
    // The file text SplitEntry added last: the folders the next text shares
    // with it are in the lists already and need no second look-up (a sorted
    // list names the same folders entry after entry).
    String_cl lastSplit;

    // Append the text unless the list already holds it (exact comparison). A hash
    // index beside each list keeps this from costing the square of the list.
    void AddDirectory(const String_cl& directory);
    void AddFile(const String_cl& file);

private:
    std::unordered_set<String_cl> knownDirectories_;
    std::unordered_set<String_cl> knownFiles_;
};

// True when a component of the text, split at every backslash and slash, is
// exactly "..": such an entry is never made, copied or moved.
bool HasTwoDotComponent(const String_cl& text);

// Adds every folder prefix of a display text (shortest first) and the text
// itself, without leading separators and with slashes made backslashes.
void SplitEntry(EntryLists& lists, const String_cl& text);

} // namespace App_ns
