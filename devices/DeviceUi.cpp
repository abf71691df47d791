/*
 * Keeps the device UI in force as one atomic pointer, with a headless fallback for when it is
 * null, and supplies default behaviour that needs no windows.
 */
#include "devices/DeviceUi.h"

#include <atomic>

#include "devices/FerrixLocator.h"
#include "platform/DateTimeFormat.h"

namespace pallix {

namespace {

HeadlessDeviceUi& Headless() {
    static HeadlessDeviceUi ui;
    return ui;
}

std::atomic<DeviceUi*> g_current{nullptr};

}  // namespace

int HeadlessDeviceUi::RunThreadDlg(ThreadProc proc, CThreadParam& param, bool cancellable,
                                   const ThreadDlgTexts& texts) {
    return RunThreadHeadless(proc, param);
}

bool DeviceUi::RunConnectOpticFerrix(FerrixLocatorThreadParam& param, const std::string& text) {
    FerrixLocatorProc(param);
    return true;
}

std::string DeviceUi::FormatDateAndTime(platform::CalTime t) {
    std::tm tm{};
    // A time that cannot be converted to local time gives an empty string.
    if (!platform::ToLocal(t, tm)) return {};
    return platform::FormatDateTime(tm, "%#m/%#d/%Y") + "  " +
           platform::FormatDateTime(tm, "%#I:%M:%S %p");
}

DeviceUi& CurrentDeviceUi() {
    DeviceUi* current = g_current.load();
    return current ? *current : Headless();
}

// Also replaces the thread runner, so a caller that needs a different runner must set it after
// this call.
void SetCurrentDeviceUi(DeviceUi* ui) {
    g_current = ui;
    SetCurrentThreadRunner(ui);
}

}  // namespace pallix
