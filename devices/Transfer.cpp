/*
 * Runs a readout or a launch on a LoggerIO by binding its begin, next, end and bytes-left calls to
 * the RunSteps template.
 */
#include "devices/Transfer.h"

namespace pallix {

int RunTransfer(LoggerIO& link, TransferKind kind, int mode, CThreadParam& param) {
    const bool readout = kind == TransferKind::kReadout;
    return RunSteps(
        param, [&] { return readout ? link.BeginReadout() : link.BeginLaunch(mode); },
        [&] { return readout ? link.ReadoutNext() : link.LaunchNext(); },
        [&] { return readout ? link.EndReadout() : link.EndLaunch(); },
        [&] { return link.GetBytesLeft(); });
}

int RunTransfer(LoggerIO& link, TransferKind kind, int mode) {
    // A parameter of its own lets the loop's cancel checks run unchanged, with nobody else holding
    // it to set the request.
    CThreadParam unwatched;
    return RunTransfer(link, kind, mode, unwatched);
}

int ReadOutLink(LoggerIO& link) {
    int code = link.Connect();
    if (code == kDeviceOk) code = link.GetHeaderBlock();
    if (code == kDeviceOk) code = RunTransfer(link, TransferKind::kReadout);
    return code;
}

}  // namespace pallix
