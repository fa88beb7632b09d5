#pragma once

namespace App_ns {

// The application: runs the main dialog once and ends with it.
class CTrevixApp {
public:
    // Runs the dialog modally; returns false so that the program ends after it.
    bool InitInstance();
};

} // namespace App_ns
