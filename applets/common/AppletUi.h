// What the applets' logger code asks of the window layer: message boxes, a turn of the
// window thread's message loop and a sleep in it. The Qt windows implement it; tests
// answer with a script.
//
// Texts: what the applets show or name files with is UTF-8, as the system's paths and
// regional formats are; the texts of a logger or a data file (descriptions, product and
// part names, the search list's entries) stay the code-page bytes they are there, and a
// window converts them through platform/qt/Windows1252.h where it shows them, as it
// converts what the user types for the logger. A readout's proposed name is made of ASCII
// only, so it is both.
#pragma once

#include <cstdint>
#include <string>

namespace pallix::applets {

class AppletUi {
  public:
    virtual ~AppletUi() = default;
    virtual void ShowError(const std::string& text) = 0;    // caption "Error", OK
    virtual void ShowWarning(const std::string& text) = 0;  // caption "Warning", OK
    virtual bool AskWarning(const std::string& text) = 0;   // "Warning", OK/Cancel: true on OK
    // The plain message box, captioned with the program's title.
    virtual void ShowMessage(const std::string& text) { ShowWarning(text); }
    virtual void ProcessMessages() {}  // keep the window thread's loop running
    // Sleeps in the window thread's event loop until an event comes (a hand-over of the
    // serial component, the user's input) or ms pass, and handles what came; false when
    // the layer has no event loop, and the caller waits by itself.
    virtual bool WaitForEvents(std::uint64_t ms) { return false; }
};

// The launch result window: each call sets its caption and text and offers or hides its
// "Done" and "Launch another" buttons; the launch sequence shows it afterwards.
class LaunchResult {
  public:
    virtual ~LaunchResult() = default;
    virtual void ShowConfirmation(const std::string& text, bool buttons) = 0;
    virtual void ShowWarning(const std::string& text, bool buttons) = 0;
    virtual void ShowError(const std::string& text, bool buttons) = 0;
};

}  // namespace pallix::applets
