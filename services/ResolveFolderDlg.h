// "Resolve Folder": a folder could not be used; create it, browse for another, or cancel.
#pragma once

#include "services/RecoveryDlg.h"

namespace pallix {

class CResolveFolderDlg : public CRecoveryDlg {
    Q_OBJECT
  public:
    static constexpr int kIdCreate = 2161;
    static constexpr int kIdBrowse = 2159;

    explicit CResolveFolderDlg(QWidget* parent);

    // Fills the texts from the fields (false) or the fields from the texts (true).
    void UpdateData(bool saveAndValidate);

    QString m_Message;  // control 2157
    QString m_Folder;   // control 2158
};

}  // namespace pallix
