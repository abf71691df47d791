// The dialog through which every device failure reaches the user: the code in the title,
// its text as the message.
#pragma once

#include <QDialog>

class QLabel;

namespace pallix {

class CLoggerErrorDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIdMessage = 10180;
    static constexpr int kIdOk = 1;

    explicit CLoggerErrorDlg(QWidget* parent = nullptr);

    // Shows the dialog for a code, modally; returns when the user has closed it.
    void ShowError(int code);
    // Title and message for the stored code; ShowError calls it.
    void OnInitDialog();

    int GetCode() const { return code_; }
    void SetCode(int code) { code_ = code; }

  private:
    int code_ = 0;
    QLabel* message_;
};

}  // namespace pallix
