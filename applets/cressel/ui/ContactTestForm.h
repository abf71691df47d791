// Cressel's "Contact Test" window: once started it selects a logger every five seconds and
// counts the passes and failures, until stopped.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "applets/cressel/LoggerFunctions.h"

namespace pallix::applets {

class TContactTest : public QDialog {
  public:
    static constexpr int kIntervalMs = 5000;

    // The session selected with; not owned.
    explicit TContactTest(CresselSession& session, QWidget* parent = nullptr);

    void FormShow();
    void Button1Click();
    void Timer1Timer();

    QLabel* Label1;
    QLabel* Label2;
    QLabel* PassLabel;
    QLabel* FailLabel;
    QPushButton* Button1;
    QTimer Timer1;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    CresselSession& session_;
};

}  // namespace pallix::applets
