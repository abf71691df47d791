/*
 * Carries out launch, readout and status as conversations over the packet link. Each command
 * starts in BeginConversation, which connects, reads the header into the link's image and decides
 * whether the command goes on. The image belongs to the link; readout and status take it out while
 * they work and put it back before they finish. What a command knows about the logger being
 * stopped decides which closing call it makes, and errors are left in the device's error code for
 * the caller. Long link calls run inside the user interface's waiting or thread dialog helpers.
 */
#include "devices/QPTLogger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "datamodel/SensorDescriptor.h"
#include "datamodel/TagStream.h"
#include "devices/DeviceUi.h"
#include "devices/QPTLaunchChoices.h"
#include "devices/Transfer.h"
#include "platform/DateTimeFormat.h"
#include "platform/LocalTime.h"
#include "platform/NumberText.h"
#include "platform/PrintfText.h"

namespace pallix {

namespace {

constexpr std::uint8_t kStandardStatus = 3;
// The start mode after which LaunchEx leaves the logger stopped and its clock unset.
constexpr int kSaveForLaterLaunch = 3;

constexpr char kOffloadTitle[] = "Offload";                                 // string 12092
constexpr char kConnectedFormat[] = "Connected to %s #%d on Port: %d";      // string 11020
constexpr char kOffloadingFormat[] = "Offloading... [Battery Status: %s]";  // string 12095

std::string UnableText(const char* command) {
    return std::string("This logger is unable to use the standard Pallix ") + command +
           " command.\nIf the name of your logger is listed near the bottom of the Logger "
           "menu,\nuse the menu commands in that submenu to work with your logger.\n\nIf "
           "your logger's name is not listed, Pallix may require an update or a new\napplet "
           "in the PlugIns folder.\n";
}

// A tag time as UTC or as local time; empty when it cannot be shown.
std::string TimeText(std::uint32_t tagTime, bool local) {
    // Tag times count seconds from TagTimeEpoch, so the epoch is added before either conversion.
    const CalTime t = CalTime{tagTime} + TagTimeEpoch;
    std::tm tm{};
    if (local) {
        if (!platform::ToLocal(t, tm)) return {};
    } else {
        const std::time_t seconds = static_cast<std::time_t>(t);
        if (!gmtime_r(&seconds, &tm)) return {};
    }
    return platform::FormatDateTime(tm, "%m/%d/%Y %H:%M:%S");
}

// "%0.2g" of a share, but a full memory is 100 and not 1e+02.
std::string PercentText(double percent) {
    // With two significant digits 99.4 still prints as 99, but 99.5 would round up to 1e+02.
    if (percent >= 99.5) return "100";
    return platform::GeneralText(percent, 2);
}

}  // namespace

CQPTLogger::CQPTLogger() : link_(std::make_unique<QPacketIO>()) {}

CQPTLogger::~CQPTLogger() = default;

// Returns false so that the five overrides below can report failure in one line, without touching
// the link.
bool CQPTLogger::InternalError(const char* operation) {
    CurrentDeviceUi().ShowMessageBox(
        std::string("Internal ERROR: CQPTLogger::") + operation + "() Shouldn't Be Called.", "",
        MessageKind::kInformation);
    return false;
}

bool CQPTLogger::InsertFile() { return InternalError("InsertFile"); }
bool CQPTLogger::ExtractFile() { return InternalError("ExtractFile"); }
bool CQPTLogger::GetHeaderBlock() { return InternalError("GetHeaderBlock"); }
bool CQPTLogger::Connect() { return InternalError("Connect"); }
bool CQPTLogger::Disconnect(bool) { return InternalError("Disconnect"); }

// Every way out of a conversation closes it: "H" for a logger that was stopped, "I" for one
// left logging.
bool CQPTLogger::Fail(int code, bool stopped) {
    // The result is false in every case, which lets callers leave with "return Fail(...)".
    SetErrorCode(code);
    CurrentDeviceUi().CloseConnectProgressDlg();
    if (stopped)
        link_->EndStopped();
    else
        link_->EndResume();
    return false;
}

// Has three outcomes. False with goOn false is a failure, true with goOn false is a logger that
// lacks the standard commands, and true with goOn true means the conversation is open and the
// caller must close it.
bool CQPTLogger::BeginConversation(const char* command, bool& goOn) {
    goOn = false;
    DeviceUi& ui = CurrentDeviceUi();
    if (!link_) {
        ui.CloseConnectProgressDlg();
        return false;
    }
    link_->SetPortNumber(GetPort());
    int code = kDeviceOk;
    // The result comes back through the captured local, so the work has to be finished when
    // RunWhileWaiting returns.
    ui.RunWhileWaiting([&] { code = link_->Connect(); });
    SetErrorCode(code);
    // A failed connect returns here and not through Fail, so no closing command is sent after it.
    if (code != kDeviceOk) {
        ui.CloseConnectProgressDlg();
        return false;
    }
    ui.RunWhileWaiting([&] { code = link_->ReadHeader(); });
    // Nothing has asked the logger for its state yet, so it is closed as one that may be logging
    // and should carry on.
    if (code != kDeviceOk) return Fail(code, false);
    const TaggedFile* image = link_->GetImage();
    // The error code is still kDeviceOk from the connect, so the caller sees a command that
    // succeeded once the user has read the message.
    if (!image || image->GetStatusSupport() != kStandardStatus) {
        ui.ShowMessageBox(UnableText(command), "", MessageKind::kInformation);
        ui.CloseConnectProgressDlg();
        link_->EndResume();
        return true;
    }
    goOn = true;
    return true;
}

// Stops the logger before the dialog opens. From then on a cancel or a failure closes with
// EndStopped, and only a completed launch ends with EndResume.
bool CQPTLogger::LaunchEx(bool) {
    bool goOn = false;
    // The initializer runs before the condition, so !goOn tests the value BeginConversation has
    // just set.
    if (const bool ran = BeginConversation("Launch", goOn); !goOn) return ran;
    DeviceUi& ui = CurrentDeviceUi();
    std::uint8_t state = 0;
    if (const int code = link_->GetState(state); code != kDeviceOk) return Fail(code, true);
    // Any answer but Yes is a cancel: the logger has not been stopped yet, so it resumes, and the
    // command returns true with kUserCancelled.
    if (QPacketIO::IsLogging(state) &&
        ui.AskQuestion("Logger is currently launched and running.\n\nStop current logger "
                       "operations and launch?\n",
                       false) != Answer::kYes) {
        ui.CloseConnectProgressDlg();
        SetErrorCode(kUserCancelled);
        link_->EndResume();
        return true;
    }
    // Sent whatever the state was, also when IsLogging said no and no question was asked.
    if (const int code = link_->StopLogging(); code != kDeviceOk) return Fail(code, true);
    ui.CloseConnectProgressDlg();

    CQPTLaunchChoices choices;
    choices.link = link_.get();
    // BeginConversation ends the command when there is no image, which is why it is dereferenced
    // here without a test.
    choices.modelName = link_->GetImage()->GetModelName();
    choices.serialNumber = link_->GetImage()->GetSerialNumber();
    choices.description = link_->GetImage()->GetDescriptionText();
    // Unlike the cancel above, this one comes after StopLogging, so the conversation must not
    // close with a resume.
    if (ui.RunLaunchDialog(*this, *link_->GetImage(), choices) != kLaunchDlgOk) {
        SetErrorCode(kUserCancelled);
        link_->EndStopped();
        return true;
    }
    ui.ShowConnectProgressDlg();
    ui.SetConnectStatus("Loading Parameters");
    int code = kDeviceOk;
    ui.RunWhileWaiting([&] { code = link_->WriteLaunch(); });
    if (code != kDeviceOk) return Fail(code, true);
    // The parameters are in the logger by now, but this mode ends stopped and skips SetClock.
    if (choices.startMode == kSaveForLaterLaunch) {
        ui.CloseConnectProgressDlg();
        link_->EndStopped();
        SetErrorCode(kDeviceOk);
        return true;
    }
    // Comes after the parameters and before EndResume, so a clock that cannot be set leaves the
    // logger stopped.
    ui.RunWhileWaiting([&] { code = link_->SetClock(); });
    if (code != kDeviceOk) return Fail(code, true);
    link_->EndResume();
    ui.CloseConnectProgressDlg();
    SetErrorCode(kDeviceOk);
    return true;
}

// Fetches the logger's memory into the link's image with a worker thread, then builds a data file
// from it. The logger may go on logging meanwhile if the user wishes.
bool CQPTLogger::Readout() {
    bool goOn = false;
    if (const bool ran = BeginConversation("Readout", goOn); !goOn) return ran;
    DeviceUi& ui = CurrentDeviceUi();
    std::uint8_t state = 0;
    if (const int code = link_->GetState(state); code != kDeviceOk) return Fail(code, true);
    // Decides between EndStopped and EndResume on the ways out below, so it must change together
    // with a StopLogging.
    bool stopped = !QPacketIO::IsLogging(state);
    if (!stopped) {
        switch (
            ui.AskQuestion("Logger is currently launched and running.\n\nDo you wish to stop "
                           "logger operations before readout?\n\nStopping before readout "
                           "will decrease readout time.",
                           true)) {
            case Answer::kYes:
                stopped = true;
                if (const int code = link_->StopLogging(); code != kDeviceOk)
                    return Fail(code, true);
                break;
            // The logger keeps logging during the transfer, and close() will resume it at the end.
            case Answer::kNo:
                break;
            case Answer::kCancel:
                ui.CloseConnectProgressDlg();
                SetErrorCode(kUserCancelled);
                link_->EndResume();
                return true;
        }
    }
    ui.CloseConnectProgressDlg();
    // Every return below calls this once before leaving; a new exit has to do the same, or the
    // conversation stays open.
    const auto close = [&] { stopped ? link_->EndStopped() : link_->EndResume(); };

    std::string battery;
    // Read before the transfer because the dialog's status line shows it.
    if (const int code = link_->GetBatteryText(battery); code != kDeviceOk) {
        SetErrorCode(code);
        close();
        return false;
    }
    const TaggedFile* image = link_->GetImage();
    if (!image) {
        close();
        return false;
    }
    ThreadDlgTexts texts;
    texts.title = kOffloadTitle;
    texts.description =
        platform::PrintfText(kConnectedFormat, image->GetProductName().c_str(),
                             static_cast<int>(image->GetSerialNumber()), link_->GetPortNumber());
    texts.status = platform::PrintfText(kOffloadingFormat, battery.c_str());
    // Lives in this stack frame while the worker writes to it, so RunThreadDlg must not return
    // before the worker is done with it.
    CQPTReadoutThread param;
    param.link = link_.get();
    // Any result but kThreadDlgOk counts as a cancel; the worker's own error is looked at only
    // after the dialog ended normally.
    if (ui.RunThreadDlg(QPTReadoutProc, param, true, texts) != kThreadDlgOk) {
        SetErrorCode(kUserCancelled);
        close();
        return true;
    }
    SetErrorCode(param.readoutError);
    if (param.readoutError != kDeviceOk) {
        close();
        return false;
    }
    // Ownership leaves the link here, so from this point the image has to be handed back with
    // SetImage.
    std::unique_ptr<TaggedFile> taken = link_->TakeImage();
    if (!taken) {
        close();
        return false;
    }
    bool saved = true;
    try {
        // The data file gets a bare pointer while taken keeps ownership. The same image object
        // returns to the link below, whether or not the file was kept.
        auto datafile = std::make_unique<CLoggerDatafile>(taken.get());
        // Bad data shows up in two ways, as an unparsed file or as a CDfException. Both only clear
        // saved, so control still reaches SetImage and close().
        if (!datafile->IsParsed()) {
            SetErrorCode(datafile->GetParseError());
            saved = false;
        } else {
            AddDatafile(std::move(datafile));
        }
    } catch (const CDfException& e) {
        ui.ShowMessage(e.what());
        SetErrorCode(kDatafileCorrupt);
        saved = false;
    }
    link_->SetImage(std::move(taken));
    close();
    return saved;
}

// Zero parts are left out, so 90 gives "1 Minute 30 Seconds " with a trailing space, and 30 gives
// "30 Seconds ".
std::string CQPTLogger::IntervalText(std::uint32_t seconds) {
    const std::uint32_t parts[3] = {(seconds / 3600) % 24, (seconds / 60) % 60, seconds % 60};
    const char* const names[3] = {"Hour", "Minute", "Second"};
    std::string text;
    int nonZero = 0;
    for (int i = 0; i < 3; ++i) {
        if (parts[i] == 0) continue;
        ++nonZero;
        // The "s" after %s in the second format is the plural ending: 2 hours become "2 Hours ".
        text += parts[i] == 1
                    ? platform::PrintfText("1 %s ", names[i])
                    : platform::PrintfText("%ld %ss ", static_cast<long>(parts[i]), names[i]);
    }
    if (nonZero == 0) return "0 Secs";
    // Two or more parts move to an indented line of their own: 5400 has the parts 1, 30 and 0, so
    // "1 Hour 30 Minutes " follows a line break.
    return nonZero >= 2 ? "\r\n              " + text : text;
}

// Works from its arguments alone and never talks to the logger. The state picks the sections:
// state 0 leaves out description, launch time and notes, and only state 1 adds memory use, first
// sample and sensor values.
std::string CQPTLogger::BuildStatusReport(const TaggedFile& image, std::uint8_t state,
                                          const std::string& battery, std::uint32_t pointer,
                                          std::uint32_t clock,
                                          const std::vector<std::string>& values) {
    const bool logging = state == 1;
    std::string report = platform::PrintfText(
        "              %s %s (SN:%lu)\r\n              "
        "---------------------------------------------\r\n",
        image.GetProductName().c_str(), image.GetPartNumber().c_str(),
        static_cast<unsigned long>(image.GetSerialNumber()));
    std::string status;
    // States 2 and 4 share the idle text with 0 but still get the sections that test for state !=
    // 0.
    switch (state) {
        case 0:
        case 2:
        case 4:
            status = "Idle and awaiting Launch or Readout command.";
            break;
        case 1:
            status = "Launched & logging data every " + IntervalText(image.GetInterval());
            break;
        case 3:
            status =
                "Launched & waiting for Button Start\r\n\r\n<<<<<PRESS AND HOLD BUTTON ON "
                "WEATHER STATION TO START>>>>>\r\n";
            break;
        case 5:
            status = "Launched & waiting for Delayed start at\r\n              " +
                     TimeText(image.GetFirstSampleTime(), true) + " (Local Time)";
            break;
        default:
            status = platform::PrintfText("Unknown State: %d", state);
    }
    report += "      Status: " + status + "\r\n";
    const std::uint8_t type = image.GetBatteryType();
    report += "     Battery: " + battery + " (" +
              (type == 0   ? std::string("Alkaline")
               : type == 1 ? std::string("Lithium")
                           : platform::PrintfText("Type %d", type)) +
              ")\r\n";
    if (state != 0)
        report += platform::PrintfText(" Description: \"%s\"\r\n  Deployment: %hu\r\n",
                                       image.GetDescriptionText().c_str(), image.GetDeployment());
    if (logging) {
        const bool wrapOn = image.IsWrapEnabled();
        // After a wrap the pointer no longer tells how much is stored, so the count is shown in
        // place of a percentage.
        if (image.GetWrapCount() != 0) {
            report += platform::PrintfText("      Memory: Wrapped %ld Times\r\n",
                                           static_cast<long>(image.GetWrapCount()));
        } else {
            // A data area of no size is full.
            const double size = static_cast<double>(image.GetMemorySize()) - image.GetDataStart();
            // In doubles a pointer below the data start gives a negative number, not a huge
            // unsigned one, and the clamp turns it into 0. With size 32768, data start 1024 and
            // pointer 8960, used is 7936 of 31744, which prints as 25% Full.
            const double used = static_cast<double>(pointer) - image.GetDataStart();
            const double percent = size > 0 ? std::clamp(100 * used / size, 0.0, 100.0) : 100.0;
            report += "      Memory: " + PercentText(percent) + "% Full (Wrap around when full " +
                      (wrapOn ? "ON" : "OFF") + ")\r\n";
        }
    }
    report += "\r\n              GMT                   Local\r\n";
    if (state != 0)
        report += " Launched At: " + TimeText(image.GetLaunchedAt(), false) + "   " +
                  TimeText(image.GetLaunchedAt(), true) + "\r\n";
    if (logging)
        report += "First Sample: " + TimeText(image.GetFirstSampleTime(), false) + "   " +
                  TimeText(image.GetFirstSampleTime(), true) + "\r\n";
    report += "Logger Clock: " + TimeText(clock, false) + "   " + TimeText(clock, true) + "\r\n";
    if (logging) {
        report +=
            "\r\nLast Logged Values:\r\n\r\n #)    Serial# \"Location\" Property Value (Unit)\r\n"
            "----------------------------------------------------------\r\n";
        // Must be the same test as in GetStatusText, which reads the values by it; otherwise a
        // value would stand beside the wrong unit.
        const bool english = image.GetTag288() == 0;
        for (int s = 0; s < image.GetSensorCount(); ++s) {
            const LXLite& sensor = image.GetSensorItems()[s];
            // Sensors are numbered from 1 here, as in the calls to ReadSensorValue.
            const auto n = static_cast<unsigned long>(s + 1);
            report +=
                sensor.GetLocation().empty()
                    ? platform::PrintfText("%2lu) %10s ", n, sensor.GetIdentifier().c_str())
                    : platform::PrintfText("%2lu) %10s \"%s\" ", n, sensor.GetIdentifier().c_str(),
                                           sensor.GetLocation().c_str());
            const std::string& property = english ? sensor.GetAltProperty() : sensor.GetProperty();
            const std::string& unit = english ? sensor.GetAltUnit() : sensor.GetUnit();
            // A list shorter than the sensor count is allowed: with three sensors and two values,
            // the third shows <ERROR>.
            const std::string value =
                static_cast<std::size_t>(s) < values.size() ? values[s] : "<ERROR>";
            report += property + " " + value + " (" + unit + ")\r\n";
        }
        report += "\r\n";
    }
    if (state != 0) {
        const std::string& notes = image.GetUserNotes();
        report += notes.empty() ? std::string("  User Notes: <none>\r\n")
                                : "\r\n  User Notes:\r\n"
                                  "----------------------------------------------------------\r\n" +
                                      notes + "\r\n";
    }
    return report;
}

// Gathers everything over the link first and formats it afterwards. The logger is not stopped, so
// every way out after BeginConversation closes with a resume.
bool CQPTLogger::GetStatusText() {
    bool goOn = false;
    if (const bool ran = BeginConversation("Status", goOn); !goOn) return ran;
    DeviceUi& ui = CurrentDeviceUi();
    ui.CloseConnectProgressDlg();
    std::string battery;
    std::uint8_t state = 0;
    std::uint32_t pointer = 0, clock = 0;
    // Each request is sent only if the one before succeeded, so code holds the first failure.
    int code = link_->GetBatteryText(battery);
    if (code == kDeviceOk) code = link_->GetState(state);
    if (code == kDeviceOk) code = link_->GetMemoryPointer(pointer);
    if (code == kDeviceOk) code = link_->GetClock(clock);
    if (code == kDeviceOk && state == 1) code = link_->ReadSensorArea();
    if (code != kDeviceOk) return Fail(code, false);
    // Only a logging logger is still needed for sensor values; the others are released before the
    // report is built.
    if (state != 1) link_->EndResume();

    // ReadSensorValue below is called while the link is without its image, and gets the sensor's
    // descriptor as an argument.
    std::unique_ptr<TaggedFile> image = link_->TakeImage();
    std::vector<std::string> values;
    if (state == 1) {
        const bool english = image->GetTag288() == 0;
        for (int s = 0; s < image->GetSensorCount(); ++s) {
            bool valid = false;
            double value = 0;
            const int read =
                link_->ReadSensorValue(s + 1, image->GetSensorItems()[s], valid, value, english);
            // One entry is added per sensor even on failure, which keeps values in step with the
            // sensor index. A bad sensor marks its own line and does not end the command.
            values.push_back(read != kDeviceOk ? "<ERROR>"
                             : !valid          ? "<BUSY>"
                                               : platform::GeneralText(value));
        }
    }
    const std::string report = BuildStatusReport(*image, state, battery, pointer, clock, values);
    link_->SetImage(std::move(image));
    // The conversation was kept open for the sensor reads and is closed before the report is
    // shown.
    if (state == 1) link_->EndResume();
    ui.ShowStatusReport(report);
    SetErrorCode(kDeviceOk);
    return true;
}

// The worker behind Readout's dialog. The cast is unchecked, so it may be started only with a
// CQPTReadoutThread whose link is set.
unsigned QPTReadoutProc(CThreadParam* threadParam) {
    auto& param = static_cast<CQPTLogger::CQPTReadoutThread&>(*threadParam);
    QPacketIO& link = *param.link;
    const int code = RunSteps(
        param, [&] { return link.BeginReadout(); }, [&] { return link.ReadoutNext(); },
        [&] { return link.EndReadout(); }, [&] { return link.GetBytesLeft(); });
    // Stored before Finish, so that whoever reacts to the finish finds the error in place.
    param.readoutError = code;
    param.Finish(code == kDeviceOk ? 1 : 0);
    return code == kDeviceOk ? 1u : 0u;
}

}  // namespace pallix
