// The message boxes the applets' logger code shows; the windows implement it and tests
// replace it with scripted answers.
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
