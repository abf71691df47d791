#include "devices/Logger.h"

#include "devices/DeviceErrors.h"
#include "devices/DeviceUi.h"
#include "devices/Transfer.h"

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

CLogger::LetGo::~LetGo() {
    if (!logger_) return;
    logger_->ClearHeaderFlag();
    logger_->Disconnect(stop_);
}

bool CLogger::Readout() {
    return RunReadout([] { return std::string(kOffloadStatus); });
}

bool CLogger::RunReadout(const std::function<std::string()>& status) {
    if (!Connect()) return false;
    // However the readout ends, the header is read afresh next time and the logger is
    // told to sleep and let go.
    LetGo letGo(*this);
    if (!GetHeaderBlock()) return false;

    CReadoutThreadParam param;
    param.link = GetIO();
    param.readoutError = 0;
    ThreadDlgTexts texts;
    texts.title = kOffloadTitle;
    DeviceUi& ui = CurrentDeviceUi();
    if (ExtractFile()) {
        texts.description =
            ConnectedText(GetName(), GetFile()->GetSerialNumber(), GetIO()->GetPort());
        ui.RunWhileWaiting([&] { texts.status = status(); });
        // The link fills the image during the readout.
        InsertFile();
    } else {
        texts.description = kUnknownLogger;
        texts.status = kOffloadStatus;
    }

    ui.CloseConnectProgressDlg();
    if (ui.RunThreadDlg(ReadoutProc, param, true, texts) != kThreadDlgOk) {
        SetErrorCode(kUserCancelled);
        return true;
    }

    SetErrorCode(param.readoutError);
    // A data-file checksum failure still leaves a readout worth keeping.
    if (param.readoutError != kDeviceOk && param.readoutError != kDatafileChecksum) return false;

    if (!ExtractFile()) {
        // The link kept no image: there is nothing to save, and that is no success.
        SetErrorCode(kOutOfMemory);
        return false;
    }
    try {
        AddDatafile(std::make_unique<CLoggerDatafile>(GetFile()));
    } catch (const CDfException& e) {
        ui.ShowMessage(e.what());
        InsertFile();
        SetErrorCode(kDatafileCorrupt);
        return false;
    }
    InsertFile();
    return true;
}

void CLogger::RefuseLaunchImage() {
    InsertFile();
    ClearHeaderFlag();
    Disconnect(true);
    SetErrorCode(kUnsupportedModel);
}

void CLogger::MakeTitleChoices(LoggerFile& image, const CLaunchParameters* parameters,
                               LaunchChoices& choices) {
    choices.description = parameters && !parameters->description.empty() ? parameters->description
                                                                         : image.GetDescription();
    choices.modelName = image.GetModelName();
    choices.serialNumber = image.GetSerialNumber();
}

bool CLogger::AskLaunchChoices(LoggerFile& image, LaunchChoices& choices) {
    DeviceUi& ui = CurrentDeviceUi();
    ui.CloseConnectProgressDlg();
    return ui.RunLaunchDialog(*this, image, choices) == kLaunchDlgOk;
}

bool CLogger::OpenForLaunch() {
    // Every failure leaves a code the error dialog can name, also one before any traffic.
    if (!GetIO()) {
        SetErrorCode(kPortError);
        return false;
    }
    if (!Connect()) return false;
    LetGo letGo(*this);
    if (!GetHeaderBlock()) return false;
    if (!ExtractFile()) {
        // The link made no image for the logger it found.
        SetErrorCode(kOutOfMemory);
        return false;
    }
    // The launch dialog talks to the logger; the launch lets it go.
    letGo.Keep();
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
    LetGo letGo(*this);
    LoggerFile* image = GetFile();
    if (!image) {
        // Nothing to write: the image was never taken or is already back with the link.
        SetErrorCode(kOutOfMemory);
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
        // The dialog ended before the worker had its say.
        SetErrorCode(param.launchError != kDeviceOk ? param.launchError : kUserCancelled);
        return false;
    }
    SetErrorCode(param.launchError);
    // The logger is logging now; a stop command would end that.
    if (param.launchError == kDeviceOk) letGo.WithoutStop();
    return param.launchError == kDeviceOk;
}

unsigned LaunchProc(CThreadParam* threadParam) {
    auto& param = static_cast<CLogger::CLaunchThreadParam&>(*threadParam);
    return FinishLaunch(param,
                        RunTransfer(*param.link, TransferKind::kLaunch, param.launchMode, param));
}

}  // namespace pallix
