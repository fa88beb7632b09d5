#pragma once
// Fills a file list in a test the way the program fills it: entries are added
// in a batch, here often of one.
#include "CTL/FileListBox.h"

#include <string>
#include <utility>

namespace TestSupport {

// Adds one entry: its display text is the end of its full path where it is
// one, else a text of its own.
inline void AddEntry(CTL_ns::FileListBox_cl& list, const Base_ns::String_cl& display,
                     const Base_ns::String_cl& fullPath,
                     CTL_ns::EntryOrigin origin = CTL_ns::EntryOrigin::Drop) {
    CTL_ns::FileListBox_cl::NewEntries entries;
    const std::u16string& path = fullPath.Std();
    if (path.ends_with(display.Std()))
        entries.Add(fullPath, static_cast<int>(path.size() - display.Std().size()), origin);
    else
        entries.Add(fullPath, display.Std(), origin);
    list.AddEntries(std::move(entries));
}

} // namespace TestSupport
