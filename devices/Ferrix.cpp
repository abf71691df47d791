/*
 * Runs the launch and readout of the two transfer devices on top of their links. The image changes
 * hands: ExtractFile takes it from the link to be read or changed here, and InsertFile has to
 * return it before the link fills it or writes settings from it. A launch composes its report
 * while it holds the image, then WriteClock does the write and shows that report only on success.
 * A readout passes through RunReadout, which transfers the memory behind a progress dialog and has
 * WrapStoredFiles turn the stored memories into data files.
 */
#include "devices/Ferrix.h"

#include <initializer_list>

#include "datamodel/FerrixFile.h"
#include "datamodel/VexoFerrixFile.h"
#include "devices/DeviceUi.h"
#include "devices/FerrixIO.h"

namespace pallix {

namespace {

constexpr char kLaunchComplete[] = "Launch Complete.";  // string 12002
constexpr char kClockBehind[] =                         // string 12003
    "*Note:  The Ferrix's clock was behind the host computer's clock by %d seconds.";
constexpr char kClockAhead[] =  // string 12004
    "*Note:  The Ferrix's clock was ahead of the host computer's clock by %d seconds.";
constexpr char kResetTo[] = "It was reset to:  %s";               // string 12005
constexpr char kBatteryLevel[] = "Ferrix battery level is %d%%";  // string 12006
constexpr char kLaunchFailed[] = "Ferrix Launch Failed!";         // string 12007
constexpr char kCaption[] = "Ferrix #%d";                         // string 12008
constexpr char kWarningCaption[] = "WARNING";
constexpr char kLowBatteryWarning[] =
    "Pallix has detected that your Vexo Ferrix's battery voltage is getting low. Using a Vexo "
    "Ferrix with low batteries can result in data loss or corruption. You should replace your "
    "batteries with fresh ones, then launch the ferrix to re-synchronize the clock before using "
    "the ferrix to readout and relaunch data loggers.";
constexpr char kVexoOffload[] = "Vexo Ferrix Offload";              // string 12091
constexpr char kOpticOffload[] = "Optic Ferrix Offload";            // string 12093
constexpr char kConnectedTo[] = "Connected to %s #%d on Port: %d";  // string 11020
constexpr char kFileCount[] = "Ferrix contains %d file(s)";         // string 12021
constexpr char kOffloading[] = "Offloading...";
constexpr char kSkippedFiles[] = "These stored files were skipped; the others were read out:";

// The format with each %d or %s replaced by the next of the values, in order, and %% by %.
std::string Fill(const char* format, std::initializer_list<std::string> values) {
    // Inserted values are not scanned again, so a % inside one is harmless. A placeholder left
    // over when the values run out is copied as it stands, and surplus values are ignored. With
    // the value "85", "%d%%" becomes "85%".
    std::string text;
    auto next = values.begin();
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            text += '%';
            ++p;
        } else if (p[0] == '%' && (p[1] == 'd' || p[1] == 's') && next != values.end()) {
            text += *next++;
            ++p;
        } else {
            text += *p;
        }
    }
    return text;
}

}  // namespace

CFerrix::CFerrix() = default;

CFerrix::~CFerrix() { Close(); }

// The qualified call is needed: this class's own Disconnect does nothing, so an unqualified one
// would leave the device awake and the port taken.
bool CFerrix::Close() { return CDevice::Disconnect(true); }

std::string CFerrix::LaunchReport(const FerrixFile& image, const int* batteryLevel) const {
    int direction = 0;
    const std::uint32_t seconds = image.GetClockOffset(direction);
    std::string report = kLaunchComplete;
    // Only direction 1 reads as ahead; any other value, a zero offset's included, gets the
    // "behind" wording.
    report += "\n\n" + Fill(direction == 1 ? kClockAhead : kClockBehind, {std::to_string(seconds)});
    report += "\n\n" + Fill(kResetTo, {CurrentDeviceUi().FormatDateAndTime(Now())});
    if (batteryLevel) report += "\n\n" + Fill(kBatteryLevel, {std::to_string(*batteryLevel)});
    return report;
}

bool CFerrix::WriteClock(std::string report, std::uint32_t serial) {
    DeviceUi& ui = CurrentDeviceUi();
    int code = kDeviceOk;
    // The image must be back in the link by now, since the Vexo link takes the alarm and launch
    // values from it and fails without one. The 0 adds no seconds to the PC's time. This one call
    // also commits the clock and says goodbye to the device.
    ui.RunWhileWaiting([&] { code = GetIO()->BeginLaunch(0); });
    SetErrorCode(code);
    ui.CloseConnectProgressDlg();
    if (code != kDeviceOk) {
        ui.ShowMessage(kLaunchFailed);
        return false;
    }
    ui.ShowMessageBox(report, Fill(kCaption, {std::to_string(serial)}), MessageKind::kInformation);
    return true;
}

bool CFerrix::RunReadout(const OffloadTexts& offload) {
    DeviceUi& ui = CurrentDeviceUi();
    CReadoutThreadParam param;
    param.link = GetIO();
    param.readoutError = 0;
    ThreadDlgTexts texts;
    texts.title = offload.title;
    // The image is borrowed only to word the dialog, so failing to get it is not an error here:
    // the readout goes on with the fallback texts.
    if (ExtractFile()) {
        const auto* image = dynamic_cast<const FerrixFile*>(GetFile());
        texts.description =
            Fill(kConnectedTo, {GetName(), std::to_string(GetFile()->GetSerialNumber()),
                                std::to_string(GetIO()->GetPort())});
        texts.status = Fill(kFileCount, {std::to_string(image ? image->GetFileCount() : 0)});
        // The link fills the image during the readout.
        InsertFile();
    } else {
        texts.description = offload.fallbackDescription;
        texts.status = kOffloading;
    }

    // Emptied before the transfer, so that a cancelled or failed readout does not leave the names
    // of an earlier one behind.
    skippedFiles_.clear();
    ui.CloseConnectProgressDlg();
    // Leaving here skips WrapStoredFiles, so a cancelled readout adds no data files even if part
    // of the memory has arrived.
    if (ui.RunThreadDlg(ReadoutProc, param, true, texts) != kThreadDlgOk) {
        if (param.IsCancelRequested()) SetErrorCode(kUserCancelled);
        return true;
    }
    SetErrorCode(param.readoutError);
    if (param.readoutError != kDeviceOk) return false;
    if (!ExtractFile()) {
        // The link kept no image: there is nothing to save, and that is no success.
        SetErrorCode(kOutOfMemory);
        return false;
    }
    if (auto* image = dynamic_cast<FerrixFile*>(GetFile())) WrapStoredFiles(*image);
    // The image goes back even after its files were detached: an Optic Ferrix launch that follows
    // does not connect again and needs it for the serial number and clock offset.
    InsertFile();
    return true;
}

void CFerrix::WrapStoredFiles(FerrixFile& image) {
    const std::uint32_t serial = image.GetSerialNumber();
    const std::uint16_t count = image.GetFileCount();
    // One file that cannot be a data file costs that file only: the others are kept and
    // the user is told which one is missing.
    for (std::uint32_t i = 0; i < image.GetFileCount(); ++i) {
        // Ownership passes to this loop. The pointer is declared outside the try block because the
        // handler still reads the logger's serial number from it.
        const std::unique_ptr<LoggerFile> stored = image.DetachFile(i);
        // An empty place is passed over silently and does not count as a skipped file.
        if (!stored) continue;
        try {
            auto datafile = std::make_unique<CLoggerDatafile>(stored.get());
            datafile->SetCarrierSerial(static_cast<std::int32_t>(serial));
            AddDatafile(std::move(datafile));
        } catch (const CDfException&) {
            // Places are counted from 1 for the user: index 0 of three files is shown as "file 1
            // of 3".
            skippedFiles_.push_back("file " + std::to_string(i + 1) + " of " +
                                    std::to_string(count) + ", logger serial number " +
                                    std::to_string(stored->GetSerialNumber()));
        }
    }
    if (skippedFiles_.empty()) return;
    // The opening text is that of a default-constructed exception, whatever the individual
    // failures said.
    std::string warning = CDfException().what();
    warning += "\n\n";
    warning += kSkippedFiles;
    for (const std::string& name : skippedFiles_) warning += "\n" + name;
    CurrentDeviceUi().ShowMessage(warning);
}

// ---- Vexo Ferrix ----

CVexoFerrix::CVexoFerrix() = default;

CVexoFerrix::~CVexoFerrix() = default;

bool CVexoFerrix::Launch() {
    if (!GetIO()) {
        SetErrorCode(kPortError);
        return false;
    }
    if (!Connect() || !GetHeaderBlock()) return false;
    if (!ExtractFile()) {
        ClearHeaderFlag();
        SetErrorCode(kOutOfMemory);
        return false;
    }
    auto* image = dynamic_cast<VexoFerrixFile*>(GetFile());
    // An image of another kind is handed back untouched before the launch is refused.
    if (!image) {
        InsertFile();
        ClearHeaderFlag();
        SetErrorCode(kUnsupportedModel);
        return false;
    }
    const int battery = image->GetBatteryLevel();
    const std::string report = LaunchReport(*image, &battery);
    // Copied now, because the image belongs to the link again after InsertFile and should not be
    // used through this pointer.
    const std::uint32_t serial = image->GetSerialNumber();
    // The device starts its next collection with its alarm at 30 % and no launch values.
    for (std::uint32_t i = 0; i < VexoFerrixFile::kLaunchValueCount; ++i)
        image->SetLaunchValue(i, 0);
    image->SetBatteryAlarmLevel(VexoFerrixIO::kLaunchAlarmLevel);
    // The alarm level and zeroed launch values reach the device only through the image the link
    // holds, so this has to come before WriteClock.
    InsertFile();

    const bool launched = WriteClock(report, serial);
    // The comparison is strict and uses the level read before the launch. At 60 the warning
    // appears with the flag clear (60 < 85) but not with it set (60 is not below 50); at exactly
    // 85 there is none.
    if (launched && battery < (batteryFlag_ ? kLowBatteryAfterReadout : kLowBattery))
        CurrentDeviceUi().ShowMessageBox(kLowBatteryWarning, kWarningCaption,
                                         MessageKind::kWarning);
    ClearHeaderFlag();
    return launched;
}

bool CVexoFerrix::Readout() {
    if (!GetIO()) {
        SetErrorCode(kPortError);
        return false;
    }
    if (!Connect() || !GetHeaderBlock()) return false;
    const bool done = RunReadout({kVexoOffload, Fill("Connected to %s", {GetName()})});
    // Cleared whatever the outcome, as in Launch.
    ClearHeaderFlag();
    return done;
}

// ---- Optic Ferrix ----

COpticFerrix::COpticFerrix() = default;

COpticFerrix::~COpticFerrix() = default;

bool COpticFerrix::Launch() {
    // The locator connected it; without a link there is nothing to set.
    if (!GetIO()) {
        SetErrorCode(kPortError);
        return false;
    }
    if (!GetHeaderBlock()) return false;
    if (!ExtractFile()) {
        SetErrorCode(kOutOfMemory);
        return false;
    }
    const auto* image = dynamic_cast<const FerrixFile*>(GetFile());
    if (!image) {
        InsertFile();
        SetErrorCode(kUnsupportedModel);
        return false;
    }
    // No battery level is passed: this device's link accepts only the status characters '0' to
    // '2', not a percentage, so the report leaves that line out.
    const std::string report = LaunchReport(*image, nullptr);
    const std::uint32_t serial = image->GetSerialNumber();
    // Unlike the Vexo Ferrix, nothing in the image is changed, as this launch sets the clock
    // alone.
    InsertFile();
    return WriteClock(report, serial);
}

bool COpticFerrix::Readout() {
    if (!GetIO()) {
        SetErrorCode(kPortError);
        return false;
    }
    // There is no Connect here: the device answers only after its button was pressed, so the
    // conversation must already be open.
    if (!GetHeaderBlock()) return false;
    return RunReadout({kOpticOffload, "Connected to Optic Ferrix"});
}

}  // namespace pallix
