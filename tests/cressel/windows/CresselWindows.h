// What the tests of Cressel's windows share: the applets' window fixture with Cressel's
// settings key and its loggers answering behind COM1, 2, 3 and 5.
#pragma once

#include "tests/applets/AppletWindows.h"
#include "tests/applets/CresselPeer.h"

namespace pallix::applets::test {

class CresselWindowTest : public AppletWindowTest {
  protected:
    CresselWindowTest() : AppletWindowTest("Cressel") {
        logger = &peer;
        openPorts = {1, 2, 3, 5};
    }

    CresselPeer peer;
};

}  // namespace pallix::applets::test
