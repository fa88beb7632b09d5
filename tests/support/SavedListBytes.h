#pragma once
// The bytes of the file that holds a whole saved list, made at once from the
// pieces the program writes a list in (app/list/SavedList.h). For the app tests
// only: it needs plovane_app.
#include "app/list/SavedList.h"

#include <string>

namespace TestSupport {

inline std::string EncodeSavedList(const App_ns::SavedList& list) {
    std::string out;
    App_ns::AppendSavedListHead(out, list.entries.size(), list.baseFolder);
    for (const App_ns::SavedEntry& entry : list.entries)
        App_ns::AppendSavedEntry(out, entry.fullPath, entry.displayFrom, entry.display,
                                 entry.origin);
    App_ns::AppendSavedListEnd(out);
    return out;
}

} // namespace TestSupport
