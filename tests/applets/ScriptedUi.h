// The window layer as the applets' logger code sees it, answered by a script: errors and
// warnings are kept, and a test acts on a given turn of the message loop.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "applets/common/AppletUi.h"

namespace pallix::applets::test {

class ScriptedUi : public AppletUi {
  public:
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void ShowWarning(const std::string& text) override { warnings.push_back(text); }
    bool AskWarning(const std::string& text) override {
        warnings.push_back(text);
        return true;
    }
    void ProcessMessages() override {
        ++turns;
        if (onTurn) onTurn(turns);
    }

    int turns = 0;
    std::function<void(int turn)> onTurn;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

}  // namespace pallix::applets::test
