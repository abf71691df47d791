// The wait for the optical transfer device: it answers only once the user presses its
// button, so a locator connects its link and then polls for the call until the device
// answers, the line fails or the user cancels. It runs on a thread of its own behind the
// connect dialog, which it ends itself when it is done.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "datamodel/DeviceError.h"
#include "devices/LoggerIO.h"

namespace pallix {

// How the locator makes its link and polls it for the device's call; both answer 4
// (kLoggerNotFound) while the device has not called yet.
struct FerrixLinkKind {
    std::function<std::unique_ptr<LoggerIO>()> make;
    std::function<int(LoggerIO&)> answerCall;
};

// Shared by the locator and the dialog that waits for it. Until the dialog has seen the
// locator end, the locator alone writes link and error and the dialog alone writes cancel.
struct FerrixLocatorThreadParam {
    // Ends the dialog with OK; called on the locator's thread.
    std::function<void()> endDialog;
    std::atomic<int> error{kDeviceOk};
    // The link of a device that answered; null otherwise.
    std::unique_ptr<LoggerIO> link;
    std::uint16_t port = 0;
    FerrixLinkKind linkKind;
    std::atomic<bool> cancel{false};
};

// 1 when the device answered (its link stays in param), 0 otherwise. Ends the dialog
// unless it was the dialog's cancel that stopped it.
unsigned FerrixLocatorProc(FerrixLocatorThreadParam& param);

}  // namespace pallix
