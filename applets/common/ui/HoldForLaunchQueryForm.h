// The launch's question when the logger holds its settings and waits for the command to
// start: start it as it is (4), go on to the launch dialog (1), only show its status (6)
// or cancel (2).
#pragma once

#include "applets/common/ui/MessageForm.h"

namespace pallix::applets {

class THoldForLaunchQuery : public TMessageForm {
  public:
    explicit THoldForLaunchQuery(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
};

}  // namespace pallix::applets
