#include "app/EntryLists.h"

#include "app/Paths.h"

namespace App_ns {

namespace {

String_cl WithBackslashes(String_cl text) {
    text.Replace(String_cl(u"/"), String_cl(u"\\"));
    return text;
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
    int sinceSeparator = 0;
    for (int at = first; at < text.GetLength(); ++at) {
        if (!IsSeparator(text[at])) {
            ++sinceSeparator;
        } else if (sinceSeparator > 0) {
            lists.AddDirectory(WithBackslashes(text.Mid(first, at - first)));
            sinceSeparator = 0;
        }
    }
    lists.AddFile(WithBackslashes(text.Mid(first)));
}

} // namespace App_ns
