// The "Logger Check" message window with its Cancel button, which ends the transaction in
// progress. Cressel creates it and never shows it; Dialux shows it while it wakes the
// logger, then "Found logger" for a moment.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace pallix::applets {

class TLoggerCheckMessage : public QDialog {
    Q_OBJECT

  public:
    // Dialux's has no second label and a larger message.
    enum class Variant { Cressel, Dialux };

    // abortLink sets the link's abort flag.
    explicit TLoggerCheckMessage(std::function<void()> abortLink, QWidget* parent = nullptr,
                                 Variant variant = Variant::Cressel);

    void FormShow();
    void Timer1Timer();
    void CancelButtonClick();
    bool TimerFired() const { return timerFired_; }
    // "Found logger", or "Checking for logger".
    void SetFound(bool found);
    // Keeps the window thread's messages flowing for ms milliseconds of the process clock
    // (none for 0), then hides the window.
    void HideAfter(int ms);

    QLabel* Label1;
    QLabel* Label2;
    QPushButton* CancelButton;
    QTimer Timer1;

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::function<void()> abortLink_;
    bool timerFired_ = false;
};

}  // namespace pallix::applets
