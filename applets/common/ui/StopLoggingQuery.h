// The readout's question when the logger is still logging: stop it first (1), read while
// it logs (6) or cancel (2).
#pragma once

#include "applets/common/ui/MessageForm.h"

namespace pallix::applets {

class TStopLoggingQueryForm : public TMessageForm {
  public:
    explicit TStopLoggingQueryForm(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
};

}  // namespace pallix::applets
