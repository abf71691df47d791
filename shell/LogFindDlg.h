// "Readout Log": the readout log could not be loaded at start-up; create a new one, browse
// for another, or quit.
#pragma once

#include "services/RecoveryDlg.h"

namespace pallix {

class CLogFindDlg : public CRecoveryDlg {
    Q_OBJECT
  public:
    // Button ids, which are also the dialog's results; Quit Application ends it with
    // QDialog::Rejected.
    static constexpr int kIdCreateNew = 2144;
    static constexpr int kIdBrowse = 2143;
    static constexpr int kIdQuit = 2;
    // Text controls.
    static constexpr int kIdError = 2156;
    static constexpr int kIdPath = 2142;

    explicit CLogFindDlg(QWidget* parent = nullptr);

    // Fills the texts from the fields (false) or the fields from the texts (true).
    void UpdateData(bool saveAndValidate);
    // Shows the fields and gives the keyboard focus to Quit Application; run before the
    // dialog is shown.
    void OnInitDialog();

    QString m_Error;  // control 2156
    QString m_Path;   // control 2142

  protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace pallix
