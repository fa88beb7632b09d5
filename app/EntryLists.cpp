/*
 * Splits display texts into folders and files, each kept once. Hash sets decide what is new while
 * the lists keep the order, and lastSplit spares look-ups for folders shared with the previous
 * text.
 */
#include "app/EntryLists.h"

#include "app/Paths.h"

namespace App_ns {

namespace {

String_cl WithBackslashes(String_cl text) {
    text.Replace(String_cl(u"/"), String_cl(u"\\"));
    return text;
}

// How many units two texts share from their start.
int SharedLength(const String_cl& left, const String_cl& right) {
    std::u16string_view a = left.View();
    std::u16string_view b = right.View();
    size_t shared = 0;
    while (shared < a.size() && shared < b.size() && a[shared] == b[shared])
        ++shared;
    return static_cast<int>(shared);
}

} // namespace

void EntryLists::AddDirectory(const String_cl& directory) {
    if (knownDirectories_.insert(directory).second)
        directories.Append(directory);
}

void EntryLists::AddFile(const String_cl& file) {
    if (knownFiles_.insert(file).second)
        files.Append(file);
}

bool HasTwoDotComponent(const String_cl& text) {
    int componentStart = 0;
    // Runs one step past the end so that the last component is tested too: "a\.." is caught, while
    // "a..b" is not.
    for (int at = 0; at <= text.GetLength(); ++at) {
        if (at == text.GetLength() || IsSeparator(text[at])) {
            if (at - componentStart == 2 && text[componentStart] == u'.' &&
                text[componentStart + 1] == u'.')
                return true;
            componentStart = at + 1;
        }
    }
    return false;
}

void SplitEntry(EntryLists& lists, const String_cl& text) {
    if (HasTwoDotComponent(text))
        return;
    int first = 0;
    while (first < text.GetLength() && IsSeparator(text[first]))
        ++first;
    String_cl file = WithBackslashes(text.Mid(first));
    // A folder ending before the shared part does is a folder of the last text.
    int known = SharedLength(file, lists.lastSplit);
    int sinceSeparator = 0;
    for (int at = 0; at < file.GetLength(); ++at) {
        if (file[at] != u'\\') {
            ++sinceSeparator;
        } else if (sinceSeparator > 0) {
            // After "a\b\x.txt", the text "a\c\y.txt" shares 2 units: the separator at 1 is
            // skipped as known, and the one at 3 adds "a\c". The sinceSeparator test keeps doubled
            // separators from adding a folder twice.
            if (at >= known)
                lists.AddDirectory(file.Left(at));
            sinceSeparator = 0;
        }
    }
    lists.AddFile(file);
    // Moved last, since AddFile still needs the text.
    lists.lastSplit = std::move(file);
}

} // namespace App_ns
