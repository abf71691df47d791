// The launch's result window, shown modelessly on top: a message and, when offered, "Done"
// and "Launch another", which tell the launch whether to run once more and hide it.
#pragma once

#include <functional>
#include <string>

#include "applets/common/AppletUi.h"
#include "applets/common/ui/MessageForm.h"

namespace pallix::applets {

class TMultiLaunchConfirmationDialog : public TMessageForm, public LaunchResult {
  public:
    explicit TMultiLaunchConfirmationDialog(QWidget* parent = nullptr);

    void ShowConfirmation(const std::string& text, bool buttons) override;
    void ShowWarning(const std::string& text, bool buttons) override;
    void ShowError(const std::string& text, bool buttons) override;

    void OKButtonClick();
    void MultiButtonClick();
    void FormShow();

    // Tells the launch dialog whether the launch runs once more.
    std::function<void(bool repeat)> SetRepeatLaunch;

    QLabel* MainLabel;
    QPushButton* OKButton;
    QPushButton* MultiButton;

  protected:
    void showEvent(QShowEvent* event) override;
    // Closed from outside once its buttons are offered, it counts as "Done"; before, the
    // launch still runs and it stays.
    void closeEvent(QCloseEvent* event) override;

  private:
    void Present(const char* caption, const std::string& text, bool buttons);
    void Finish(bool repeat);
};

}  // namespace pallix::applets
