// The one loop that moves a readout or a launch through a link, byte by byte: the
// device workers run it behind the progress dialog, tools and tests run it as it is.
#pragma once

#include <cstdint>

#include "datamodel/DeviceError.h"
#include "devices/LoggerIO.h"
#include "platform/ThreadParam.h"

namespace pallix {

enum class TransferKind { kReadout, kLaunch };

// Begin, then next while bytes are left, then end, for any link that counts what it has
// left: the first code that is not 0 ends it. A cancel request is honoured before each
// step and once more before the end (16); the parameter's dialog, when it has one, gets
// the progress and the Cancel button's state.
template <class Begin, class Next, class End, class Left>
int RunSteps(CThreadParam& param, Begin begin, Next next, End end, Left bytesLeft) {
    ThreadProgress* dialog = param.GetDialog();
    if (const int code = begin(); code != 0) return code;
    const std::uint32_t total = bytesLeft();
    if (dialog) {
        dialog->SetProgressRange(0, 100);
        dialog->EnableCancel();
    }
    for (std::uint32_t left = total; left > 0;) {
        if (param.IsCancelRequested()) return kUserCancelled;
        if (const int code = next(); code != 0) return code;
        left = bytesLeft();
        if (dialog) dialog->SetProgressPos(TransferPercent(total, left));
    }
    if (dialog) dialog->DisableCancel();
    if (param.IsCancelRequested()) return kUserCancelled;
    return end();
}

// Begin, then Next while bytes are left, then End; the first code that is not 0 ends it.
// A cancel request is honoured before each step and once more before the end (16); the
// parameter's dialog, when it has one, gets the progress and the Cancel button's state.
// mode goes to BeginLaunch.
int RunTransfer(LoggerIO& link, TransferKind kind, int mode, CThreadParam& param);
// The same with nobody to cancel or watch.
int RunTransfer(LoggerIO& link, TransferKind kind, int mode = 0);
// Connect, header, then the readout, for a tool that drives a link by itself: the first
// code that is not 0. The port stays open for the caller to release.
int ReadOutLink(LoggerIO& link);

}  // namespace pallix
