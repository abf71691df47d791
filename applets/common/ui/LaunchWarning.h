// The warning after the launch dialog's OK that a launch erases the logger's data: Yes (6)
// or No (7), with a box that switches the question off. Esc does nothing.
#pragma once

#include <QCheckBox>

#include "applets/common/ui/MessageForm.h"

namespace pallix::applets {

class TLaunchWarningDialog : public TMessageForm {
  public:
    explicit TLaunchWarningDialog(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QPushButton* Button1;
    QPushButton* Button2;
    QCheckBox* NeverShowAgainCheckBox;
};

}  // namespace pallix::applets
