/*
 * Sets up the start-up dialog for a readout log that could not be loaded, by giving the shared
 * recovery dialog its texts and ids; the caller fills the two fields, runs OnInitDialog, shows the
 * dialog and acts on its result.
 */
#include "shell/LogFindDlg.h"

#include <QLabel>
#include <QPushButton>

namespace pallix {

CLogFindDlg::CLogFindDlg(QWidget* parent)
    : CRecoveryDlg(parent,
                   {.title = QStringLiteral("Readout Log"),
                    .icon = QStyle::SP_MessageBoxCritical,
                    .heading = QStringLiteral("There was an error initializing the readout log!"),
                    .errorId = kIdError,
                    .pathId = kIdPath,
                    .createText = QStringLiteral("Create New Readout Log"),
                    .createId = kIdCreateNew,
                    .browseText = QStringLiteral("Browse for Readout Log"),
                    .browseId = kIdBrowse,
                    .cancelText = QStringLiteral("Quit Application"),
                    .cancelId = kIdQuit,
                    .minimumWidth = 420}) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // A long error text wraps, so that it does not widen the dialog far past its 420-pixel
    // minimum.
    ErrorLabel()->setWordWrap(true);
    // Enter quits, whichever button had the focus.
    for (int i = 0; i < 2; ++i) Button(i)->setAutoDefault(false);
}

void CLogFindDlg::UpdateData(bool saveAndValidate) {
    ExchangeTexts(saveAndValidate, m_Error, m_Path);
}

void CLogFindDlg::OnInitDialog() {
    UpdateData(false);
    CancelButton()->setFocus(Qt::OtherFocusReason);
}

void CLogFindDlg::showEvent(QShowEvent* event) {
    // The base class handles the show first, so that the focus set below is the one that stays.
    QDialog::showEvent(event);
    // The dialog may come up before any main window does; it must not hide behind others.
    CancelButton()->setFocus(Qt::OtherFocusReason);
    raise();
    activateWindow();
}

}  // namespace pallix
