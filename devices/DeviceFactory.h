// Finds out what answers on a COM port and builds the device of its family with the link
// of its protocol, as the table of the families says. The search shows its progress and, after
// every failed probe, lets the user try another port or give up, through the device dialogs in
// force.
#pragma once

#include <memory>

#include "devices/Device.h"
#include "devices/DeviceKinds.h"
#include "devices/Ferrix.h"
#include "devices/FerrixLocator.h"

namespace pallix {

inline constexpr const char* kConnectingText = "Connecting...";  // string 12025
inline constexpr const char* kDeviceFoundFormat = "%s Found";    // string 10000
inline constexpr const char* kLookingForOpticFerrixFormat =
    "Looking for Optic Ferrix on Port: %d";  // string 11018

// The device on COM<port>, owned by the caller, its name and port set; the port that
// answered is the device's GetPort(). Null with error 0 when the device found has no
// class, and with error 16 (kUserCancelled) when the user gave up the search. The
// connect-progress window stays open for the caller to close. error may be null.
std::unique_ptr<CDevice> CreateDeviceOnPort(int port, int* error);

// Waits on COM<port> for the optical transfer device to call in, behind the connect
// dialog; the link that answered, or null. error receives the locator's last code (4
// after the user cancelled the wait). error may be null.
std::unique_ptr<LoggerIO> LocateOpticFerrix(int port, int* error, FerrixLinkKind linkKind);

// The optical transfer device's link on the port of RS232Port::Create.
FerrixLinkKind OpticFerrixLinkKind();
// The optical transfer device on COM<port>, found behind the connect dialog once the user
// pressed its button, connected, its name and port set; owned by the caller. Null when
// none was found: a failure has been shown by then, and error is its code; a cancelled
// wait gives 16 (kUserCancelled). error may be null.
std::unique_ptr<COpticFerrix> ConnectOpticFerrix(int port, int* error);
std::unique_ptr<COpticFerrix> ConnectOpticFerrix(int port, int* error, FerrixLinkKind linkKind);

}  // namespace pallix
