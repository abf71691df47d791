// The small window that stays up while the device factory looks for a device on a port:
// no caption, one centred status line ("Connecting...", then the device found). It does
// not take the user's input; the shell keeps the one instance and closes it.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;

namespace pallix {

class CConnectProgressDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIdStatus = 11051;

    explicit CConnectProgressDlg(QWidget* parent = nullptr);

    // Shows the window without waiting, its status line reading "Connecting...".
    void Create();
    void SetStatus(const QString& text);
    QString GetStatus() const;

  private:
    QLabel* status_;
};

}  // namespace pallix
