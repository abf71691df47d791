// What the applets' logger code asks of the window layer: message boxes and a turn of the
// window thread's message loop. The Qt windows implement it; tests answer with a script.
#pragma once

#include <string>

namespace pallix::applets {

class AppletUi {
  public:
    virtual ~AppletUi() = default;
    virtual void ShowError(const std::string& text) = 0;    // caption "Error", OK
    virtual void ShowWarning(const std::string& text) = 0;  // caption "Warning", OK
    virtual bool AskWarning(const std::string& text) = 0;   // "Warning", OK/Cancel: true on OK
    virtual void ProcessMessages() {}                       // keep the window thread's loop running
};

}  // namespace pallix::applets
