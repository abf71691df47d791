// The launch dialog of each kind a model's launch record names: the one table the desktop's
// device dialogs consult to run a launch.
#pragma once

#include "devices/DeviceUi.h"

namespace pallix {

class CDevice;
class DeviceDlgServices;
class LoggerFile;

// Runs a dialog for the device and its image, filled from choices and, after Start, writing
// back to them: kLaunchDlgOk, or kLaunchDlgCancel (also for an image or a record of a
// family the dialog is not for).
using LaunchDialogRunner = int (*)(CDevice& device, LoggerFile& image, LaunchChoices& choices,
                                   const DeviceDlgServices& services);

// Null for kNone.
LaunchDialogRunner FindLaunchDialog(LaunchDialogKind kind);

}  // namespace pallix
