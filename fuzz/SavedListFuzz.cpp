// Feeds arbitrary bytes, as a kept list's file, to its reader. Besides the
// sanitizers it checks what the window relies on when it brings a list back:
// a list read is one whose bytes say the same when written again (so nothing
// was made up or lost), its display starts lie within their paths, and the
// count read from the head alone agrees with the whole, and so does the
// check made at start-up.
#include "app/list/SavedList.h"
#include "support/SavedListBytes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    App_ns::SavedList list;
    std::size_t checked = 0;
    const bool passes = App_ns::CheckSavedList(bytes, checked);
    if (!App_ns::DecodeSavedList(bytes, list))
        return 0;
    // The check at start-up never refuses what the restore would read.
    if (!passes || checked != list.entries.size())
        Broken("the check refused a list the reader takes");
    for (const App_ns::SavedEntry& entry : list.entries) {
        if (entry.displayFrom > static_cast<int>(entry.fullPath.size()))
            Broken("a display text starts past its path");
        if (entry.displayFrom >= 0 && !entry.display.empty())
            Broken("a display text both lent and kept");
    }
    std::size_t count = 0;
    if (!App_ns::SavedListCount(bytes, count) || count != list.entries.size())
        Broken("the head's count differs from the entries read");
    App_ns::SavedList again;
    if (!App_ns::DecodeSavedList(TestSupport::EncodeSavedList(list), again) || !(again == list))
        Broken("a list read does not come back the same");
    return 0;
}
