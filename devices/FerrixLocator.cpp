#include "devices/FerrixLocator.h"

namespace pallix {

unsigned FerrixLocatorProc(FerrixLocatorThreadParam& param) {
    param.link = param.linkKind.make();
    param.link->SetPort(param.port);
    int code = param.link->Connect();
    for (;;) {
        param.error = code;
        if (code != kLoggerNotFound) break;
        if (param.cancel) {
            // The dialog is closing on Cancel and ends itself once this thread has.
            param.link.reset();
            return 0;
        }
        code = param.linkKind.answerCall(*param.link);
    }
    const bool found = code == kDeviceOk;
    if (!found) param.link.reset();
    if (param.endDialog) param.endDialog();
    return found ? 1 : 0;
}

}  // namespace pallix
