/*
 * Runs the Recaster window modally through the current UI services and returns once it closes.
 */
#include "utilities/recaster/RecasterApp.h"

#include "platform/qt/UiServices.h"
#include "utilities/recaster/RecasterDlg.h"

namespace pallix {

bool CRecasterApp::InitInstance() {
    CRecasterDlg dialog;
    platform::CurrentUi().ExecDialog(dialog);
    return false;
}

}  // namespace pallix
