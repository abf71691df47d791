// Revalor's application object: the dialog is the program.
#pragma once

namespace pallix {

class CRevalorApp {
  public:
    // Runs the dialog as the main window; false, so the program ends with it.
    bool InitInstance();
};

}  // namespace pallix
