// "Communications Port Test": checks a serial port and its cable without a logger. With
// the plug's tip shorted to its ring every byte sent comes straight back; the dialog sends
// 0x55 every 500 ms and says whether it returns.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

#include "devices/IOPort.h"
#include "devices/ui/ConnectRetryDlg.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace pallix {

inline constexpr const char* kCommTestInstructions =
    "Unplug the logger from the serial jack and use a paper clip or \r\nwire to short the tip "
    "to ring (see picture). Click test button \r\nand watch status field for connection "
    "status.";
inline constexpr const char* kCommTestIdle = "Status: Hit Test Button";
inline constexpr const char* kCommTestStarted = "Status: Test Started";
inline constexpr const char* kCommTestGood = "Status: Good Connection";
inline constexpr const char* kCommTestNone = "Status: No Connection";
inline constexpr const char* kCommTestGarbled = "Status: Garbled Connnection";
inline constexpr const char* kCommTestNotConfigured = "Status: Port: %d not configured";
inline constexpr const char* kCommTestOpenError = "Error opening port %d";

class CCommTestDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIdRetry = 1;
    static constexpr int kIdCancel = 2;
    static constexpr int kIdInstructions = 11027;
    static constexpr int kIdPort = 2026;
    static constexpr int kIdBaud = 10193;
    static constexpr int kIdPicture = 10194;
    static constexpr int kIdStatus = 11008;
    static constexpr int kIdTest = 11006;
    static constexpr int kIdHelp = 40017;
    static constexpr int kTestByte = 0x55;
    static constexpr int kStepMs = 500;

    using Help = std::function<void()>;

    // showRetry shows "&Retry using this port"; the port is made by RS232Port::Create
    // unless one is given (tests). Help stays disabled without its hook.
    explicit CCommTestDlg(bool showRetry, QWidget* parent = nullptr,
                          std::unique_ptr<IOPort> port = nullptr, Help help = {});
    ~CCommTestDlg() override;

    // Runs the dialog modally: QDialog::Accepted when the retry button ended it.
    int DoModal();
    void OnInitDialog();
    // Fills the controls from the members, or with save the members from the controls.
    bool UpdateData(bool save);
    // The Test button: starts a test, or stops the one that runs.
    void OnTest();
    // One step of a running test.
    void OnTimer();
    bool IsTesting() const { return !idle_; }

    // 1-based; may be set before DoModal, and is the chosen port after OK.
    int port = 1;
    QString baudText;
    QString status;

  private:
    void Start();
    void Stop();
    void OnOK();
    void ShowStatus(const QString& text);

    RetryPortMap map_;
    std::unique_ptr<IOPort> port_;
    int portInUse_ = 0;
    bool idle_ = true;
    bool configured_ = false;
    QTimer* timer_;
    QLabel* status_;
    QComboBox* ports_;
    QComboBox* bauds_;
    QPushButton* test_;
};

}  // namespace pallix
