/*
 * Runs the dialog in its own block, so its storage closes before the exports are removed.
 */
#include "app/CTrevixApp.h"

#include "app/CTrevixDlg.h"

namespace App_ns {

bool CTrevixApp::InitInstance() {
    PathListExport::RemoveAbandoned();
    {
        CTrevixDlg dialog(exports_);
        dialog.DoModal();
    }
    exports_.RemoveAll();
    return false;
}

} // namespace App_ns
