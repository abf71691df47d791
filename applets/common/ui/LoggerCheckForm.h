// Cressel's "Logger Check" message window with its Cancel button, which ends the
// transaction in progress. Cressel creates it and never shows it.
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
    // abortLink sets the link's abort flag.
    explicit TLoggerCheckMessage(std::function<void()> abortLink, QWidget* parent = nullptr);

    void FormShow();
    void Timer1Timer();
    void CancelButtonClick();
    bool TimerFired() const { return timerFired_; }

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
