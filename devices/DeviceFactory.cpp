/*
 * Finds the logger on a port and builds a connected device for it, in two ways. CreateDeviceOnPort
 * probes until something answers or the user gives up, then looks the type up in the family table
 * and joins the new device with its link. ConnectOpticFerrix instead waits for the device to call
 * in, through LocateOpticFerrix, and wraps the link that answered. In both, the device takes over
 * the link and the caller takes over the device.
 */
#include "devices/DeviceFactory.h"

#include <cstdio>
#include <string>

#include "devices/DeviceUi.h"
#include "devices/Ferrix.h"
#include "devices/FerrixIO.h"
#include "devices/LoggerIDer.h"
#include "devices/PacketProbe.h"

namespace pallix {

namespace {

// The packet-protocol probe first, then the byte-protocol identification; each leaves
// its port closed.
int ProbePort(int port, std::uint16_t& type) {
    // The code of a failed packet probe is dropped, so the error the user sees is the one from the
    // byte-protocol identification that follows.
    int code = DetectPacketLogger(port, type, true);
    if (code == kDeviceOk) return code;
    std::uint16_t model = 0;
    LoggerIDer ider;
    return ider.Identify(port, type, model);
}

// The format must contain "%s": without it find returns npos and replace throws std::out_of_range.
std::string Format(const char* format, const std::string& name) {
    std::string text = format;
    text.replace(text.find("%s"), 2, name);
    return text;
}

}  // namespace

std::unique_ptr<CDevice> CreateDeviceOnPort(int port, int* error) {
    DeviceUi& ui = CurrentDeviceUi();
    int code = kDeviceOk;
    const auto report = [&](int value) {
        if (error) *error = value;
    };
    report(kDeviceOk);
    ui.ShowConnectProgressDlg();

    std::uint16_t type = 0;
    for (;;) {
        ui.RunWhileWaiting([&] { code = ProbePort(port, type); });
        report(code);
        if (code == kDeviceOk) break;
        ui.ShowLoggerError(code);
        // The dialog changes port through the reference, so the next probe and the final SetPort
        // use the user's choice, not the port first passed in.
        if (!ui.RunConnectRetry(port)) {
            report(kUserCancelled);
            return nullptr;
        }
        ui.SetConnectStatus(kConnectingText);
    }

    const DeviceKind* kind = FindDeviceKind(type);
    // error still holds kDeviceOk here, which is how a caller tells a device without a maker, such
    // as type 4, from a cancelled search.
    if (!kind || !kind->makeDevice) return nullptr;
    std::unique_ptr<CDevice> device = kind->makeDevice();
    if (kind->makeLink) {
        std::unique_ptr<LoggerIO> link = kind->makeLink();
        link->SetPort(port);
        device->SetIO(std::move(link));
    }
    device->SetName(kind->name);
    device->SetPort(static_cast<std::uint16_t>(port));
    ui.SetConnectStatus(Format(kDeviceFoundFormat, kind->name));
    return device;
}

std::unique_ptr<LoggerIO> LocateOpticFerrix(int port, int* error, FerrixLinkKind linkKind) {
    FerrixLocatorThreadParam param;
    param.port = static_cast<std::uint16_t>(port);
    param.linkKind = std::move(linkKind);
    char text[64];
    std::snprintf(text, sizeof text, kLookingForOpticFerrixFormat, port);
    const bool ended = CurrentDeviceUi().RunConnectOpticFerrix(param, text);
    if (error) *error = param.error;
    // A device that answered just as the user cancelled is let go with its port.
    if (!ended) param.link.reset();
    return std::move(param.link);
}

FerrixLinkKind OpticFerrixLinkKind() {
    // The second function casts without a check, so it may only be given a link made by the first.
    return {[] { return std::make_unique<OpticFerrixIO>(); },
            [](LoggerIO& link) { return static_cast<OpticFerrixIO&>(link).AnswerCall(); }};
}

std::unique_ptr<COpticFerrix> ConnectOpticFerrix(int port, int* error) {
    return ConnectOpticFerrix(port, error, OpticFerrixLinkKind());
}

std::unique_ptr<COpticFerrix> ConnectOpticFerrix(int port, int* error, FerrixLinkKind linkKind) {
    int code = kDeviceOk;
    std::unique_ptr<LoggerIO> link = LocateOpticFerrix(port, &code, std::move(linkKind));
    if (!link) {
        // The wait ends without a device by itself only on a failure, which is shown here;
        // otherwise the user cancelled it.
        if (code == kDeviceOk || code == kLoggerNotFound)
            code = kUserCancelled;
        else
            CurrentDeviceUi().ShowLoggerError(code);
        // Written after the mapping above, so a locator code of kLoggerNotFound reaches the caller
        // as kUserCancelled.
        if (error) *error = code;
        return nullptr;
    }
    if (error) *error = code;
    auto device = std::make_unique<COpticFerrix>();
    device->SetIO(std::move(link));
    device->SetName("Ferrix");
    device->SetPort(static_cast<std::uint16_t>(port));
    return device;
}

}  // namespace pallix
