// The applets' Qt window layer with a hook on every turn of the message loop, so that a
// test can act on the windows a command shows while it waits.
#pragma once

#include <functional>

#include "applets/common/ui/QtAppletUi.h"

namespace pallix::applets::test {

class HookedUi : public QtAppletUi {
  public:
    void ProcessMessages() override {
        QtAppletUi::ProcessMessages();
        ++turns;
        if (onTurn) onTurn();
    }
    int turns = 0;
    std::function<void()> onTurn;
};

}  // namespace pallix::applets::test
