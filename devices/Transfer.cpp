#include "devices/Transfer.h"

namespace pallix {

int RunTransfer(LoggerIO& link, TransferKind kind, int mode, CThreadParam& param) {
    const bool readout = kind == TransferKind::kReadout;
    ThreadProgress* dialog = param.GetDialog();

    if (const int code = readout ? link.BeginReadout() : link.BeginLaunch(mode); code != kDeviceOk)
        return code;
    const std::uint32_t total = link.GetBytesLeft();
    if (dialog) {
        dialog->SetProgressRange(0, 100);
        dialog->EnableCancel();
    }
    for (std::uint32_t left = total; left > 0;) {
        if (param.IsCancelRequested()) return kUserCancelled;
        if (const int code = readout ? link.ReadoutNext() : link.LaunchNext(); code != kDeviceOk)
            return code;
        left = link.GetBytesLeft();
        if (dialog) dialog->SetProgressPos(TransferPercent(total, left));
    }
    if (dialog) dialog->DisableCancel();
    if (param.IsCancelRequested()) return kUserCancelled;
    return readout ? link.EndReadout() : link.EndLaunch();
}

int RunTransfer(LoggerIO& link, TransferKind kind, int mode) {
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
