#pragma once
#include "app/PathListExport.h"

namespace App_ns {

// The application: runs the main dialog once and ends with it. It owns what the
// commands leave for other programs while it runs (the exported lists), and
// removes it before it goes.
class CTrevixApp {
public:
    // Removes exports that a killed run left behind, runs the dialog modally,
    // then removes this run's exports; returns false so that the program ends
    // after it.
    bool InitInstance();

private:
    PathListExport exports_;
};

} // namespace App_ns
