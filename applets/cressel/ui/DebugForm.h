// Cressel's "Debugging Messages" window: a detection test that finds every logger on the
// line by broadcast and confirmation pings, logs every frame in hexadecimal, and with Retry
// repeats every two seconds until something goes wrong or the user halts it.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>
#include <vector>

#include "applets/common/AppletUi.h"
#include "applets/common/ui/Console.h"
#include "applets/cressel/LoggerFunctions.h"

namespace pallix::applets {

class TDebugDialog : public QDialog {
  public:
    static constexpr int kMinTries = 1;
    static constexpr int kMaxTries = 500;
    static constexpr std::uint32_t kRetryWaitMs = 2000;

    // The session tested and the message loop waited in; neither owned.
    TDebugDialog(CresselSession& session, AppletUi& ui, QWidget* parent = nullptr);

    void FormShow();
    void Button1Click();  // Close
    void Button2Click();  // Full
    void Button3Click();  // Retry
    void Button4Click();  // Halt
    // One pass of the test.
    void RunDetectionTest();

    // The number an entry holds; 0 when it holds no whole number.
    static int EntryNumber(const QLineEdit& edit);

    bool Busy = false;
    bool HaltRequested = false;
    std::vector<std::string> FullLog;
    // Serial numbers as decimal texts.
    std::vector<std::string> FoundList;

    TConsole* Console1;
    QWidget* BottomPanel;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void SetButtonsEnabled(bool on);
    // A line for the console and the full log.
    void Report(const std::string& line);

    CresselSession& session_;
    AppletUi& ui_;
    // Close came while a pass ran in the loop below it: the pass closes the window.
    bool closeWhenIdle_ = false;
};

}  // namespace pallix::applets
