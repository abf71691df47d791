// The reading or status a launch dialog asks its logger for once a second. The first
// request only asks; its answer is read at the next tick. A logger that has answered ends
// the dialog at its first failure, one that never answered after four.
#pragma once

#include "datamodel/DeviceError.h"

namespace pallix {

class LiveRequests {
  public:
    static constexpr int kFailuresAllowed = 3;

    // One tick: request() gives the link's code, show() takes a good answer. kDeviceOk
    // while the dialog goes on; the failing code when it must close.
    template <class Request, class Show>
    int Tick(Request&& request, Show&& show) {
        if (primed_) {
            request();
            primed_ = false;
            return kDeviceOk;
        }
        const int code = request();
        if (code == kDeviceOk) {
            show();
            failures_ = 0;
            succeeded_ = true;
            return kDeviceOk;
        }
        ++failures_;
        if (!succeeded_ && failures_ <= kFailuresAllowed) return kDeviceOk;
        primed_ = true;
        failures_ = 0;
        return code;
    }

    bool IsPrimed() const { return primed_; }
    bool HasSucceeded() const { return succeeded_; }
    int GetFailureCount() const { return failures_; }

  private:
    bool primed_ = true;
    bool succeeded_ = false;
    int failures_ = 0;
};

}  // namespace pallix
