// The "Disconnect Logger" reminder shown after talking to a logger, unless the user
// switched it off (the "SerialUnplug" confirmation).
#pragma once

#include <QDialog>

namespace pallix {

class CACPIPowerDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIdMoreInfo = 2033;

    explicit CACPIPowerDlg(QWidget* parent = nullptr);
    // 1 for OK, 2 when closed otherwise; 1 at once when the reminder is switched off.
    int DoModal();
    bool Skip() const { return skip_; }
    // Opens MoreInfo.htm beside the program; the dialog stays.
    void OnMoreInfo();

  private:
    bool skip_;
};

}  // namespace pallix
