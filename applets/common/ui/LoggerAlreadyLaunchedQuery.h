// The launch's question when the logger is logging: relaunch (1), only show its status (6)
// or cancel (2).
#pragma once

#include "applets/common/ui/MessageForm.h"

namespace pallix::applets {

class TAlreadyLaunchedQueryForm : public TMessageForm {
  public:
    explicit TAlreadyLaunchedQueryForm(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
};

}  // namespace pallix::applets
