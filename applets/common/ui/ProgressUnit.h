// "Off-load Progress": the readout's modeless progress bar, on top of other windows.
#pragma once

#include "applets/common/ui/MessageForm.h"
#include "applets/common/ui/Progress.h"

namespace pallix::applets {

class TProgressDialog : public TMessageForm {
  public:
    explicit TProgressDialog(QWidget* parent = nullptr);

    // A readout's start: the maximum, no text, 0 % and position 0, shown.
    void Begin(int maximum);
    // Moves the bar to count and brings the dialog to the front.
    void SetPosition(int count);
    // Keeps the window thread's messages flowing for ms milliseconds of the process clock,
    // then hides the dialog.
    void CloseAfter(int ms);

    TProgress* ProgressBar1;
};

}  // namespace pallix::applets
