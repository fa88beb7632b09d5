/*
 * Breaks entry texts into relative paths and files them, without duplicates, in lists of
 * directories, files and folders. An entry with a ".." component is refused before anything is
 * added; otherwise its separators are unified, each folder above it is added, and then the entry
 * itself. Splitting a file also remembers its text, so that the next file in the same folders need
 * not add them again.
 */
#include "app/list/EntryLists.h"

#include <algorithm>
#include <utility>

namespace App_ns {

namespace {

bool Separates(char16_t unit, bool backslashSeparates) {
    return unit == u'/' || (backslashSeparates && unit == u'\\');
}

// The text from its first unit that is not a separator on, with every
// separator made the lists' own.
std::u16string RelativeFileOf(std::u16string_view text, const EntryLists& lists,
                              bool backslashSeparates) {
    // On Windows every backslash separates, whatever the entry's origin.
    backslashSeparates = backslashSeparates || lists.Form() == PathForm::Windows;
    std::size_t first = 0;
    while (first < text.size() && Separates(text[first], backslashSeparates))
        ++first;
    std::u16string file(text.substr(first));
    const char16_t separator = lists.Separator();
    for (char16_t& unit : file) {
        if (Separates(unit, backslashSeparates))
            unit = separator;
    }
    return file;
}

// How many units two texts share from their start.
std::size_t SharedLength(std::u16string_view left, std::u16string_view right) {
    // mismatch is given no end for right, so the range taken from left must not be longer than
    // right.
    const std::size_t common = std::min(left.size(), right.size());
    return static_cast<std::size_t>(
        std::mismatch(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(common),
                      right.begin())
            .first -
        left.begin());
}

} // namespace

std::u16string_view EntryLists::Add(StringList& list, TextSet& known, std::u16string text) {
    // The place found here is used again by Put below, so known must not change in between.
    const TextSet::Place place = known.Find(text);
    if (place.found)
        return known.At(place);
    // The view is of the text the list now holds, since the argument has been moved from.
    std::u16string_view held = list.Append(String_cl(std::move(text))).Value().View();
    known.Put(place, held);
    return held;
}

// Each list has its own set of known texts, so a text may stand in several lists but once in each.
std::u16string_view EntryLists::AddDirectory(std::u16string directory) {
    return Add(directories, knownDirectories_, std::move(directory));
}

std::u16string_view EntryLists::AddFile(std::u16string file) {
    return Add(files, knownFiles_, std::move(file));
}

std::u16string_view EntryLists::AddFolder(std::u16string folder) {
    return Add(folders, knownFolders_, std::move(folder));
}

bool HasTwoDotComponent(std::u16string_view text, bool backslashSeparates) {
    // Most texts hold no two dots in a row at all.
    if (text.find(u"..") == std::u16string_view::npos)
        return false;
    std::size_t componentStart = 0;
    // Runs one step past the end so that the last component is checked too: in "a/.." the step at
    // 4 finds a component of length 2 starting at 2. Names such as "a..b" or "..." pass.
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at == text.size() || Separates(text[at], backslashSeparates)) {
            if (at - componentStart == 2 && text[componentStart] == u'.' &&
                text[componentStart + 1] == u'.')
                return true;
            componentStart = at + 1;
        }
    }
    return false;
}

bool HasTwoDotComponent(const String_cl& text) {
    return HasTwoDotComponent(text.View());
}

void SplitEntry(EntryLists& lists, std::u16string_view text, bool backslashSeparates) {
    if (HasTwoDotComponent(text, backslashSeparates || lists.Form() == PathForm::Windows))
        return;
    std::u16string file = RelativeFileOf(text, lists, backslashSeparates);
    // A folder ending before the shared part does is a folder of the last text.
    const std::size_t known = SharedLength(file, lists.lastSplit);
    const char16_t separator = lists.Separator();
    // Counts units since the last separator, so a run of them ends only one folder: "a//b" adds
    // "a" once.
    std::size_t sinceSeparator = 0;
    for (std::size_t at = 0; at < file.size(); ++at) {
        if (file[at] != separator) {
            ++sinceSeparator;
        } else if (sinceSeparator > 0) {
            // After "a/b/c.txt", "a/b/d.txt" shares 4 units and its separators at 1 and 3 add
            // nothing. A separator exactly at the shared length must add: after the file "a/b",
            // "a/b/c" shares 3, and "a/b" is not yet a directory.
            if (at >= known)
                lists.AddDirectory(file.substr(0, at));
            sinceSeparator = 0;
        }
    }
    // Comes last because it moves file away; lastSplit gets the text AddFile returns instead.
    lists.lastSplit = lists.AddFile(std::move(file));
}

void SplitEntry(EntryLists& lists, const String_cl& text) {
    SplitEntry(lists, text.View());
}

void SplitFolderEntry(EntryLists& lists, std::u16string_view text, bool backslashSeparates) {
    if (HasTwoDotComponent(text, backslashSeparates || lists.Form() == PathForm::Windows))
        return;
    std::u16string folder = RelativeFileOf(text, lists, backslashSeparates);
    const char16_t separator = lists.Separator();
    std::size_t sinceSeparator = 0;
    for (std::size_t at = 0; at < folder.size(); ++at) {
        if (folder[at] != separator) {
            ++sinceSeparator;
        } else if (sinceSeparator > 0) {
            // No shortcut through lastSplit here: every parent is offered, and Add drops those
            // already known.
            lists.AddDirectory(folder.substr(0, at));
            sinceSeparator = 0;
        }
    }
    lists.AddFolder(std::move(folder));
}

// "a/b/c" gives "a/b", and a name without a separator gives an empty text. The result points into
// relative and must not outlive its text.
std::u16string_view ParentOf(std::u16string_view relative, char16_t separator) {
    std::size_t last = relative.rfind(separator);
    return last == std::u16string_view::npos ? std::u16string_view() : relative.substr(0, last);
}

} // namespace App_ns
