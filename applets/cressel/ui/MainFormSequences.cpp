// Cressel's three logger commands: status, launch and readout, each finding the logger,
// checking its model and reading its header first.
#include <QCoreApplication>
#include <algorithm>

#include "applets/common/Utilities.h"
#include "applets/common/ui/LaunchPass.h"
#include "applets/cressel/ui/MainForm.h"
#include "platform/DateTimeFormat.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"

namespace pallix::applets {

namespace {

constexpr const char* kNotCressel = "Logger is not a Vexo Cressel";
constexpr const char* kHeaderError = "Error reading logger header";
constexpr int kCressel = 1;
constexpr std::uint8_t kUnknownModel = 0xFF;

}  // namespace

// The name is built from the header held in memory, so the logger's header must have been read
// before this is called.
std::string TMain::ProposedReadoutName(const std::tm& localNow) const {
    const HeaderFields fields = Header.Fields();
    return ReadoutFileName(fields.launchDescription, fields.serialNumber, fields.deploymentNumber,
                           localNow);
}

// Finds a logger, identifies it and checks its model. The launch flag sends the messages to the
// multi-launch confirmation window instead of the ordinary message boxes. A false result has
// already been reported, so callers simply return.
bool TMain::FindLogger(const std::string& operation, bool launch) {
    if (!ChooseLogger(operation)) {
        const char* text = LoggerSearchProgress->Cancelled ? kCanceled : kNoLoggerFound;
        if (launch)
            MultiLaunchConfirmationDialog->ShowWarning(text, true);
        else
            ShowWarning(text);
        return false;
    }
    Identify(FSerialNumber);
    // With 0xFF put in first, a model value kept from an earlier logger cannot pass the comparison
    // below unless ReadModel writes it anew.
    if (launch) FModel[1] = kUnknownModel;
    ReadModel();
    if (FModel[1] != kCressel) {
        if (launch)
            MultiLaunchConfirmationDialog->ShowError(kNotCressel, true);
        else
            ShowError(kNotCressel);
        return false;
    }
    return true;
}

// The launch dialog is filled only after a successful header read; when that read fails, the
// dialog is left untouched.
bool TMain::ReadAndShowHeader() {
    return ReadHeader(*this, *Ui, Header) && ShowHeaderInLaunchDialog();
}

// Fails only when no header bytes are held. A battery that cannot be read is no failure.
bool TMain::ShowHeaderInLaunchDialog() {
    if (Header.FHeader.empty()) return false;
    const HeaderFields fields = Header.Fields();
    TLaunchDialog& dialog = *LaunchDialog;
    Header.UpdateDerivedFields();
    dialog.ShowLoggerInformation({fields.productName, fields.description, fields.partNumber,
                                  fields.serialNumber, fields.ShownDeploymentNumber(),
                                  fields.launchDescription, Header.FMemorySize, fields.wrap,
                                  fields.intervalSeconds});
    dialog.StealthCheckBox->setChecked(fields.stealth);
    if (ReadBattery()) {
        dialog.BatteryGauge->setValue(FBatteryPercent);
        dialog.DefectiveLabel->setVisible(FBatteryFault);
    } else {
        // Without a battery reading the gauge keeps its earlier value, and a defect shown for
        // another logger is taken away.
        dialog.DefectiveLabel->hide();
    }
    return true;
}

void TMain::ShowLoggerStatus() {
    // The timer has to start before ExecDialog, which returns only once the window has been
    // closed.
    LoggerStatus->Timer1.start(1000);
    platform::CurrentUi().ExecDialog(*LoggerStatus);
}

void TMain::Status1Click() {
    LoggerStatus->ShowTemperatureLog = false;
    if (!FindLogger("Status", false)) return;
    ReadNistInformation();
    if (!ReadAndShowHeader()) {
        ShowError(kHeaderError);
        return;
    }
    ShowLoggerStatus();
}

// One launch attempt, run by RunLaunchSequence. It finds the logger, reads its header into the
// launch dialog, works out the logger's state, and hands that state with three callbacks to
// ContinueLaunchPass.
void TMain::LaunchPass() {
    TMultiLaunchConfirmationDialog& result = *MultiLaunchConfirmationDialog;
    // The result of an earlier pass is taken off the screen before the new search begins.
    result.hide();
    if (!FindLogger("Launch", true)) return;
    ReadNistInformation();
    if (!ReadAndShowHeader()) {
        result.ShowError(kHeaderError, true);
        return;
    }
    const LaunchState state = IsLogging()  ? LaunchState::Logging
                              : IsOnHold() ? LaunchState::OnHold
                                           : LaunchState::Stopped;
    LaunchPassSteps steps;
    steps.StopLogging = [this] { return StopLogging(); };
    steps.ShowStatus = [this] { ShowLoggerStatus(); };
    // The dialog's choices and the current time are taken when this step runs, not when the steps
    // are put together, so changes the user makes in between count.
    steps.LaunchLogger = [this, &result] {
        LaunchLogger(Header, *this, LaunchDialog->Choices(FHostSetsClock), result, GetUtcNow());
    };
    ContinueLaunchPass(*this, *LaunchDialog, *this, state, steps);
}

void TMain::Launch1Click() {
    RunLaunchSequence(*this, *LaunchDialog, [this] { LaunchPass(); });
}

// Appends the range to FReadoutData in pieces of at most 256 bytes: a count of 600 is read as 256,
// 256 and 88. The caller clears or trims the buffer first. On failure the pieces already read stay
// in it.
bool TMain::ReadMemoryRange(std::uint32_t start, std::uint32_t count, bool showProgress) {
    for (std::uint32_t address = start; address < start + count;) {
        const int chunk = static_cast<int>(std::min<std::uint32_t>(256, start + count - address));
        if (!ReadMemory(address, chunk)) return false;
        FReadoutData += FMemoryPayload;
        if (showProgress) ProgressDialog->SetPosition(static_cast<int>(address));
        address += static_cast<std::uint32_t>(chunk);
    }
    return true;
}

// How many bytes to read while logging: a byte begun but not full counts as one, five more are
// added, and the memory size is the limit. A pointer of 1000 with 3 bits gives 1006, with 0 bits
// 1005.
std::uint32_t TMain::WritePositionCount() const {
    return std::min(FDataPointer + (FDataPointerBits != 0 ? 1 : 0) + 5, Header.FMemorySize);
}

bool TMain::ReadLoggerData() {
    // Without the logger's state a logging logger would be read only to its stale end.
    if (!ReadStateFlags()) return false;
    const bool logging = FLaunched;
    const HeaderFields fields = Header.Fields();
    std::uint32_t count = 0;
    // After a wrap the whole memory holds data, so neither the write position nor the data end
    // matters.
    if (fields.wrapCount != 0) {
        count = Header.FMemorySize;
    } else if (logging) {
        if (!ReadDataPointer()) return false;
        count = WritePositionCount();
    } else {
        const std::uint32_t end = fields.dataEnd;
        // The low eight bits of dataEnd are a fraction of a byte, rounded up before the five extra
        // bytes are added: 2560 gives 15, 2561 gives 16.
        count = std::min(end / 256 + (end % 256 != 0 ? 1 : 0) + 5, Header.FMemorySize);
    }
    FReadoutData.clear();
    TProgressDialog& progress = *ProgressDialog;
    progress.Begin(static_cast<int>(count));
    bool ok = ReadMemoryRange(0, count, true);
    // What was read from the write position on may have been written since.
    const std::uint32_t from = std::min(FDataPointer, count);
    // A logging logger may have moved on during the long read. If the count was 1005 from pointer
    // 1000 and is now 1015, the buffer is cut back to 1000 bytes and 15 are read again from there.
    // After a wrap the count is already at its limit, so this never happens.
    if (ok && logging && ReadDataPointer()) {
        const std::uint32_t now = WritePositionCount();
        if (now > count) {
            FReadoutData.resize(from);
            ok = ReadMemoryRange(from, now - from, false);
        }
    }
    if (ok) progress.SetPosition(static_cast<int>(count));
    progress.CloseAfter(2000);
    return ok;
}

bool TMain::WriteDataFile(const std::string& path) {
    return TAppletMain::WriteDataFile(path, Header.FHeader.size());
}

// FReadoutPath is cleared first and set last, so it names a file only after a readout that went
// through to the end.
void TMain::Readout1Click() {
    FReadoutPath.clear();
    if (!FindLogger("Readout", false)) return;
    if (IsLogging()) {
        const int answer = platform::CurrentUi().ExecDialog(*StopLoggingQueryForm);
        // Answer 1 stops the logger before the readout, 6 reads it while it goes on logging, and
        // any other answer gives up.
        if (answer == 1) {
            if (!StopLogging()) {
                ShowError("Error stopping logger: " + LinkErrorText());
                return;
            }
        } else if (answer != 6) {
            return;
        }
    }
    // The header is read only after a possible stop, because ReadLoggerData takes the wrap count
    // and data end from it.
    ReadNistInformation();
    if (!ReadAndShowHeader()) {
        ShowError(kHeaderError);
        return;
    }
    std::tm local{};
    platform::ToLocal(GetUtcNow(), local);
    std::string path;
    // The file is chosen before the memory is read, so cancelling here does not waste a long
    // transfer.
    if (!ChooseReadoutFile(ProposedReadoutName(local), path)) return;
    if (!ReadLoggerData()) {
        ShowError("Error reading logger data: " + LinkErrorText());
        return;
    }
    if (!WriteDataFile(path)) return;
    RememberDataFolder(path);
    ConfirmReadout();
    FReadoutPath = path;
}

}  // namespace pallix::applets
