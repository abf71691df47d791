/*
 * Sets the application's names before the dialog is built, then runs that dialog modally until it
 * is closed.
 */
#include "utilities/revalor/RevalorApp.h"

#include <QApplication>

#include "utilities/revalor/RevalorDlg.h"

namespace pallix {

bool CRevalorApp::InitInstance() {
    QApplication::setApplicationName(QStringLiteral("Revalor"));
    QApplication::setApplicationDisplayName(QString::fromUtf8(CRevalorDlg::kCaption));
    CRevalorDlg dialog;
    dialog.DoModal();
    return false;
}

}  // namespace pallix
