#include "app/CTrevixApp.h"

#include "app/CTrevixDlg.h"

namespace App_ns {

bool CTrevixApp::InitInstance() {
    CTrevixDlg dialog;
    dialog.DoModal();
    return false;
}

} // namespace App_ns
