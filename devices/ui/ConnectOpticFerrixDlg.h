// The dialog that waits for the user to press the button on the optical transfer device:
// a locator thread connects and polls the port while the dialog shows where it looks, and
// Cancel asks the locator to stop. The dialog closes only once the locator has ended, so
// the record the locator works on outlives it.
#pragma once

#include <QDialog>
#include <QString>
#include <atomic>
#include <thread>

#include "devices/FerrixLocator.h"

class QLabel;
class QPushButton;

namespace pallix {

inline constexpr const char* kPressFerrixButtonText = "Press button on Optic Ferrix";

class CConnectOpticFerrixDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIdText = 10184;
    static constexpr int kIdCancel = 2;

    // param is not owned and must outlive the dialog; its port and link kind are set.
    explicit CConnectOpticFerrixDlg(FerrixLocatorThreadParam& param, QWidget* parent = nullptr);
    // Stops and waits for a locator that is still running.
    ~CConnectOpticFerrixDlg() override;

    // Runs the locator behind the dialog. QDialog::Accepted when the locator ended by
    // itself (found or failed), Rejected when the user cancelled or the loop ended early.
    // The locator has always ended when it returns.
    int DoModal();
    // 1 when the locator found the device; 0 until it has ended.
    unsigned GetExitCode() const { return exitCode_; }

    // Set by the caller before DoModal.
    QString text;

  protected:
    // Escape and the window's close box.
    void reject() override { OnCancel(); }
    // Enter does not end a wait for the button; once the locator has ended the dialog
    // ends by itself.
    void accept() override { OnOK(); }

  private:
    void OnCancel();
    void OnOK();
    // The locator asked to end the dialog.
    void OnLocatorEndsDialog();
    void OnLocatorEnded();
    void CloseWhenLocatorEnded();
    // Asks a running locator to stop and waits for it.
    void StopLocator();

    FerrixLocatorThreadParam& param_;
    QLabel* text_;
    QPushButton* cancel_;
    std::thread locator_;
    std::atomic<unsigned> exitCode_{0};
    // Window thread only. The answer the dialog ends with once the locator has ended.
    static constexpr int kStillOpen = -1;
    bool locatorEnded_ = false;
    int closeResult_ = kStillOpen;
};

}  // namespace pallix
