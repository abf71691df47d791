// Device error codes and their texts. Codes below 1000 belong to the devices and links;
// 1000 and up to the packet link and the tagged data format. Every device failure reaches
// the user through the logger error dialog, under the title "Logger Error: (code)".
#pragma once

#include <string>

#include "datamodel/DeviceError.h"

namespace pallix {

// The message the error dialog shows for a code: the device texts below 1000, the link
// texts from 1000, and an empty text for a device code without one.
std::string GetDeviceErrorText(int code);
// The packet link's and tagged data's texts, "Undocumented Error" for a code without one.
std::string GetLinkErrorText(int code);
// "Logger Error: (code)".
std::string FormatLoggerErrorTitle(int code);

// Shows the logger error dialog for a code, without a parent window, and returns when
// the user has closed it.
void ShowLoggerError(int code);

}  // namespace pallix
