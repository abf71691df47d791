// A message with an OK button, shown modally or modelessly; its callers set the text and
// whether the button is offered.
#pragma once

#include "applets/common/ui/MessageForm.h"

namespace pallix::applets {

class TConfirmationDialog : public TMessageForm {
  public:
    explicit TConfirmationDialog(QWidget* parent = nullptr);

    void OKButtonClick();

    QLabel* MainLabel;
    QPushButton* OKButton;
};

}  // namespace pallix::applets
