// The one loop that moves a readout or a launch through a link, byte by byte: the
// device workers run it behind the progress dialog, tools and tests run it as it is.
#pragma once

#include "devices/LoggerIO.h"
#include "devices/ThreadParam.h"

namespace pallix {

enum class TransferKind { kReadout, kLaunch };

// Begin, then Next while bytes are left, then End; the first code that is not 0 ends it.
// A cancel request is honoured before each step and once more before the end (16); the
// parameter's dialog, when it has one, gets the progress and the Cancel button's state.
// mode goes to BeginLaunch.
int RunTransfer(LoggerIO& link, TransferKind kind, int mode, CThreadParam& param);
// The same with nobody to cancel or watch.
int RunTransfer(LoggerIO& link, TransferKind kind, int mode = 0);

}  // namespace pallix
