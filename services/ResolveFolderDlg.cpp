/*
 * Supplies the wording and ids for a folder that cannot be used and ties the two public fields to
 * the base dialog's labels. Set the fields, then call UpdateData(false) before showing the dialog.
 */
#include "services/ResolveFolderDlg.h"

namespace pallix {

// cancelId keeps its default of 2, but that only names the button; cancelling returns
// QDialog::Rejected.
CResolveFolderDlg::CResolveFolderDlg(QWidget* parent)
    : CRecoveryDlg(parent, {.title = QStringLiteral("Resolve Folder"),
                            .icon = QStyle::SP_MessageBoxWarning,
                            .heading = QStringLiteral("There was an error accessing the folder!"),
                            .errorId = 2157,
                            .pathId = 2158,
                            .createText = QStringLiteral("Create The Folder"),
                            .createId = kIdCreate,
                            .browseText = QStringLiteral("Browse For A Folder"),
                            .browseId = kIdBrowse,
                            .cancelText = QStringLiteral("Cancel"),
                            .minimumWidth = 480}) {}

void CResolveFolderDlg::UpdateData(bool saveAndValidate) {
    ExchangeTexts(saveAndValidate, m_Message, m_Folder);
}

}  // namespace pallix
