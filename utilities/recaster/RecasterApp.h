// Recaster's application: its one window, run modally as the main window.
#pragma once

namespace pallix {

class CRecasterApp {
  public:
    // Runs the window until it is closed; false, as there is nothing left to run.
    bool InitInstance();
};

}  // namespace pallix
