#include "devices/DeviceUi.h"

#include <atomic>

#include "devices/FerrixLocator.h"
#include "platform/DateTimeFormat.h"

namespace pallix {

namespace {

class SilentProgress final : public ThreadProgress {
  public:
    void SetProgressRange(int, int) override {}
    void SetProgressPos(int) override {}
    void EnableCancel() override {}
    void DisableCancel() override {}
};

HeadlessDeviceUi& Headless() {
    static HeadlessDeviceUi ui;
    return ui;
}

std::atomic<DeviceUi*> g_current{nullptr};

}  // namespace

int HeadlessDeviceUi::RunThreadDlg(ThreadProc proc, CThreadParam& param, bool cancellable,
                                   const ThreadDlgTexts& texts) {
    SilentProgress progress;
    param.SetDialog(&progress);
    proc(&param);
    param.SetDialog(nullptr);
    return param.IsCancelRequested() ? kThreadDlgCancel : kThreadDlgOk;
}

bool DeviceUi::RunConnectOpticFerrix(FerrixLocatorThreadParam& param, const std::string& text) {
    FerrixLocatorProc(param);
    return true;
}

std::string DeviceUi::FormatDateAndTime(platform::CalTime t) {
    std::tm tm{};
    if (!platform::ToLocal(t, tm)) return {};
    return platform::FormatDateTime(tm, "%#m/%#d/%Y") + "  " +
           platform::FormatDateTime(tm, "%#I:%M:%S %p");
}

DeviceUi& CurrentDeviceUi() {
    DeviceUi* current = g_current.load();
    return current ? *current : Headless();
}

void SetCurrentDeviceUi(DeviceUi* ui) { g_current = ui; }

}  // namespace pallix
