#include "devices/Logger.h"

#include "devices/DeviceErrors.h"
#include "devices/DeviceUi.h"

namespace pallix {

namespace {

constexpr char kOffloadTitle[] = "Offload";
constexpr char kOffloadStatus[] = "Offloading...";
constexpr char kUnknownLogger[] = "Connected to Logger";
constexpr char kLaunchTitle[] = "Launch";

// "Connected to %s #%d on Port: %d"
std::string ConnectedText(const std::string& name, std::uint32_t serial, int port) {
    return "Connected to " + name + " #" + std::to_string(serial) +
           " on Port: " + std::to_string(port);
}

unsigned FinishLaunch(CLogger::CLaunchThreadParam& param, int code) {
    param.launchError = code;
    const int result = code == kDeviceOk ? 1 : 0;
    param.Finish(result);
    return static_cast<unsigned>(result);
}

}  // namespace

CLogger::CLogger(std::unique_ptr<CLaunchParameters> parameters)
    : launchParameters_(std::move(parameters)) {}

CLogger::~CLogger() = default;

void CLogger::SetLaunchParameters(const CLaunchParameters& parameters) {
    if (launchParameters_) launchParameters_->Assign(parameters);
}

bool CLogger::Readout() {
    return RunReadout([] { return std::string(kOffloadStatus); });
}

bool CLogger::RunReadout(const std::function<std::string()>& status) {
    if (!Connect()) return false;
    if (!GetHeaderBlock()) {
        Disconnect(true);
        return false;
    }

    CReadoutThreadParam param;
    param.link = GetIO();
    param.readoutError = 0;
    ThreadDlgTexts texts;
    texts.title = kOffloadTitle;
    if (ExtractFile()) {
        texts.description =
            ConnectedText(GetName(), GetFile()->GetSerialNumber(), GetIO()->GetPort());
        texts.status = status();
        // The link fills the image during the readout.
        InsertFile();
    } else {
        texts.description = kUnknownLogger;
        texts.status = kOffloadStatus;
    }

    DeviceUi& ui = CurrentDeviceUi();
    ui.CloseConnectProgressDlg();
    if (ui.RunThreadDlg(ReadoutProc, param, true, texts) != kThreadDlgOk) {
        SetErrorCode(kUserCancelled);
        ClearHeaderFlag();
        Disconnect(true);
        return true;
    }

    SetErrorCode(param.readoutError);
    // A data-file checksum failure still leaves a readout worth keeping.
    if (param.readoutError != kDeviceOk && param.readoutError != kDatafileChecksum) {
        ClearHeaderFlag();
        Disconnect(true);
        return false;
    }

    if (!ExtractFile()) {
        // The link kept no image: there is nothing to save, and that is no success.
        SetErrorCode(kOutOfMemory);
        ClearHeaderFlag();
        Disconnect(true);
        return false;
    }
    try {
        AddDatafile(std::make_unique<CLoggerDatafile>(GetFile()));
    } catch (const CDfException& e) {
        ui.ShowMessage(e.what());
        InsertFile();
        SetErrorCode(kDatafileCorrupt);
        ClearHeaderFlag();
        Disconnect(true);
        return false;
    }
    InsertFile();

    ClearHeaderFlag();
    Disconnect(true);
    return true;
}

bool CLogger::OpenForLaunch() {
    if (!Connect()) return false;
    if (!GetHeaderBlock()) {
        Disconnect(true);
        return false;
    }
    if (!ExtractFile()) {
        ClearHeaderFlag();
        Disconnect(true);
        return false;
    }
    return true;
}

bool CLogger::CancelLaunch() {
    InsertFile();
    ClearHeaderFlag();
    Disconnect(true);
    SetErrorCode(kUserCancelled);
    return true;
}

bool CLogger::WriteLaunch(int mode) {
    LoggerFile* image = GetFile();
    if (!image) {
        // Nothing to write: the image was never taken or is already back with the link.
        SetErrorCode(kOutOfMemory);
        ClearHeaderFlag();
        Disconnect(true);
        return false;
    }
    CLaunchThreadParam param;
    param.link = GetIO();
    param.launchMode = static_cast<std::int16_t>(mode);
    ThreadDlgTexts texts;
    texts.title = kLaunchTitle;
    // "%s\nSerial Number: %ld"
    texts.description =
        image->GetModelName() + "\nSerial Number: " + std::to_string(image->GetSerialNumber());
    // "Launching %s..."
    texts.status = "Launching " + GetName() + "...";
    InsertFile();

    if (CurrentDeviceUi().RunThreadDlg(LaunchProc, param, false, texts) != kThreadDlgOk) {
        ClearHeaderFlag();
        Disconnect(true);
        return false;
    }
    SetErrorCode(param.launchError);
    ClearHeaderFlag();
    if (param.launchError == kDeviceOk) {
        // The logger is logging now; a stop command would end that.
        Disconnect(false);
        return true;
    }
    Disconnect(true);
    return false;
}

unsigned LaunchProc(CThreadParam* threadParam) {
    auto& param = static_cast<CLogger::CLaunchThreadParam&>(*threadParam);
    LoggerIO& link = *param.link;
    ThreadProgress* dialog = param.GetDialog();

    if (const int code = link.BeginLaunch(param.launchMode); code != kDeviceOk)
        return FinishLaunch(param, code);
    const std::uint32_t total = link.GetBytesLeft();
    if (dialog) {
        dialog->SetProgressRange(0, 100);
        dialog->EnableCancel();
    }
    for (std::uint32_t left = total; left > 0;) {
        if (param.IsCancelRequested()) return FinishLaunch(param, kUserCancelled);
        if (const int code = link.LaunchNext(); code != kDeviceOk) return FinishLaunch(param, code);
        left = link.GetBytesLeft();
        if (dialog) dialog->SetProgressPos(TransferPercent(total, left));
    }
    if (dialog) dialog->DisableCancel();
    if (param.IsCancelRequested()) return FinishLaunch(param, kUserCancelled);
    return FinishLaunch(param, link.EndLaunch());
}

}  // namespace pallix
