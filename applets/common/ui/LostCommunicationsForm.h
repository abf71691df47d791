// The small "Logger not responding" window the live displays show while their reads keep
// failing: from the second failure in a row until the next success.
#pragma once

#include <QDialog>
#include <QLabel>

namespace pallix::applets {

class TLostCommunicationsDisplay : public QDialog {
    Q_OBJECT

  public:
    explicit TLostCommunicationsDisplay(QWidget* parent = nullptr);

    // Stays on top, and each failure from the second brings it and the program to the front.
    void KeepInFront();
    // One more failed read; shown (modeless) from the second.
    void CountFailure();
    // A good read: the count starts again and the window goes.
    void HideDisplay();
    int FailureCount() const { return failures_; }

    QLabel* Label1;

  private:
    int failures_ = 0;
    bool inFront_ = false;
};

}  // namespace pallix::applets
