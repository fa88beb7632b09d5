#pragma once
// The relative folders and files that the file list's display texts name, each
// once, in order of first appearance. The written scripts are built from them.
#include "Container/List.h"
#include "app/list/TextSet.h"
#include "base/String.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace App_ns {

using Base_ns::String_cl;
using StringList = Container_ns::List_tl<String_cl>;

// How the lists write a relative path. The batch file is read on Windows,
// where every backslash separates and the separator is the backslash. The
// shell script is read here: its separator is the slash, and a backslash
// separates only in an entry loaded from a path list; in a name the system
// gave (a drop) it is part of the name.
enum class PathForm { Windows, Posix };

class EntryLists {
public:
    explicit EntryLists(PathForm form = PathForm::Windows) : form_(form) {}

    PathForm Form() const { return form_; }
    // Room for the files of so many entries, made at once.
    void Reserve(std::size_t entries) { knownFiles_.Reserve(entries); }
    // The separator of the texts the lists hold.
    char16_t Separator() const { return form_ == PathForm::Windows ? u'\\' : u'/'; }

    StringList directories;
    StringList files;
    // Entries that name a folder, each standing for its whole tree.
    StringList folders;
    // The file text SplitEntry added last, as held by files: the folders the
    // next text shares with it are in the lists already and need no second
    // look-up (a sorted list names the same folders entry after entry).
    std::u16string_view lastSplit;

    // Append the text unless the list already holds it (exact comparison). A hash
    // set beside each list keeps this from costing the square of the list;
    // it looks at the texts the list holds (a node of the list never moves),
    // so each text is kept once. Each returns the text as the list holds it.
    std::u16string_view AddDirectory(std::u16string directory);
    std::u16string_view AddFile(std::u16string file);
    std::u16string_view AddFolder(std::u16string folder);

private:
    static std::u16string_view Add(StringList& list, TextSet& known, std::u16string text);

    PathForm form_;
    TextSet knownDirectories_;
    TextSet knownFiles_;
    TextSet knownFolders_;
};

// True when a component of the text, split at every slash and, unless told
// otherwise, every backslash, is exactly "..": such an entry is never made,
// copied or moved.
bool HasTwoDotComponent(std::u16string_view text, bool backslashSeparates = true);
bool HasTwoDotComponent(const String_cl& text);

// Adds every folder prefix of a display text (shortest first) and the text
// itself, without leading separators, in the lists' form. backslashSeparates
// is false for a name the system gave: in the Posix form its backslashes stay
// part of its names (the Windows form has no other reading for them).
void SplitEntry(EntryLists& lists, std::u16string_view text, bool backslashSeparates = true);
void SplitEntry(EntryLists& lists, const String_cl& text);

// The same for an entry that names a folder: its folder prefixes become
// folders to make, the text itself a folder to copy whole.
void SplitFolderEntry(EntryLists& lists, std::u16string_view text, bool backslashSeparates = true);

// The folder a relative text of the lists lies in (before its last
// separator), empty for one at the top.
std::u16string_view ParentOf(std::u16string_view relative, char16_t separator);

} // namespace App_ns
