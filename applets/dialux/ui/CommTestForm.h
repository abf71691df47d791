// "Communications Port Test": the check of the logger's serial cable. With the tip of its
// plug shorted to the ring, everything sent comes straight back; the test sends a pattern
// every 250 ms and reports a good connection when exactly the pattern came back.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <string>
#include <vector>

#include "applets/common/ui/PortSetupForm.h"
#include "applets/dialux/QserPort.h"

namespace pallix::applets::dialux {

class TCommTest : public QDialog {
    Q_OBJECT

  public:
    // Sent as it is, without a frame.
    static const std::string kTestPattern;
    static constexpr int kPortCount = 16;

    // openPort opens a port by name on the main window's serial component; link gives its
    // packet link; enumerate lists the ports that open.
    TCommTest(std::function<bool(const std::string&)> openPort, std::function<TQserPort&()> link,
              PortEnumerator enumerate, QWidget* parent = nullptr);

    void FormShow();
    void TestButtonClick();
    void Timer1Timer();
    void PortComboBoxDropDown();
    void PortComboBoxChange();
    void OKButtonClick();
    bool Running() const { return running_; }

    // Runs the test modally on a copy of a port list and selected index; true when it
    // closed with OK, its list and selection then in ports and index.
    bool Execute(std::vector<std::string>& ports, int& index);

    QLabel* Label1;
    QLabel* Image1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    TPortComboBox* PortComboBox;
    QPushButton* TestButton;
    QLabel* Label5;
    QLabel* Label6;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QTimer Timer1;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Esc closes with Cancel.
    void reject() override { done(2); }

  private:
    void Stop();
    void SendPattern();
    // Whether the pattern came back whole and unchanged since the last send.
    bool PatternEchoed();

    std::function<bool(const std::string&)> openPort_;
    std::function<TQserPort&()> link_;
    PortEnumerator enumerate_;
    bool running_ = false;
};

}  // namespace pallix::applets::dialux
