// A command the user waits for (a device command, an export) holds a scope while it runs;
// whatever must not happen in its middle, such as opening a file another program handed
// over, waits until the last scope ends. Used on the window thread only.
#pragma once

#include <functional>

namespace pallix {

class BusyScope {
  public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    static bool IsBusy();
    // Runs action now when no scope is open; otherwise from the event loop once the last
    // one has ended, after the actions that waited before it.
    static void WhenIdle(std::function<void()> action);
};

}  // namespace pallix
