// A pseudo-terminal whose far side a test holds, with a COM port pointed at its device
// while it lives, so that the real serial port opens it.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/DevicePaths.h"

namespace pallix::test {

class Pseudoterminal {
  public:
    explicit Pseudoterminal(int port = 1) : master_(::posix_openpt(O_RDWR | O_NOCTTY)) {
        char name[128];
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
            ::ptsname_r(master_, name, sizeof name) != 0) {
            Close();
            return;
        }
        path_ = name;
        platform::SetDevicePaths({{port, path_}});
    }
    ~Pseudoterminal() {
        platform::SetDevicePaths({});
        Close();
    }
    Pseudoterminal(const Pseudoterminal&) = delete;
    Pseudoterminal& operator=(const Pseudoterminal&) = delete;

    bool IsOpen() const { return master_ >= 0; }
    // The far side, -1 once closed.
    int Master() const { return master_; }
    // The device a port opens.
    const std::string& Path() const { return path_; }
    // The far side goes, as a device that is unplugged.
    void Close() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

  private:
    int master_;
    std::string path_;
};

}  // namespace pallix::test
