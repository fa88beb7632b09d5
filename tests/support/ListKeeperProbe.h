#pragma once
// What the app tests read of a ListKeeper beyond what the window uses: whether
// the list on offer has been looked at, and the file the window's list is
// kept in. For the app tests only: it needs plovane_app.
#include "app/list/ListKeeper.h"

#include <string>

namespace App_ns {

class ListKeeperProbe {
public:
    // True once the list on offer has been looked at (or set aside).
    static bool OfferChecked(const ListKeeper& keeper) { return keeper.offerChecked_; }
    // The file of the window's list; empty when no file is kept.
    static const std::string& ListPath(const ListKeeper& keeper) { return keeper.listPath_; }
};

} // namespace App_ns
