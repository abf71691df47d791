/*
 * Puts the logger's dialogs together and connects them. TMain is the session as well as the
 * window, so dialogs that talk to the logger get *this, and the launch and status windows share
 * its Header. Callbacks carry what one window needs from another, such as readings for the
 * temperature log. ChooseLogger runs the search window and then addresses the logger picked there.
 */
#include "applets/cressel/ui/MainForm.h"

#include <charconv>

#include "platform/qt/UiServices.h"
#include "services/preferences/ControlPanelPreferences.h"

namespace pallix::applets {

const AppletIdentity TMain::kIdentity = {kCaption,      kTitle,
                                         kProgramKey,   "Water temperature logger",
                                         "&Readout...", TDebugQIRDialog::Variant::Qir};

namespace {

// The decimal number at the start of text; 0 when there is none.
std::uint32_t LeadingNumber(std::string_view text) {
    // from_chars stops at the first character that is not a digit: "1234: Pump" gives 1234.
    // Without leading digits value stays 0.
    unsigned long long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // On overflow from_chars leaves value untouched, so the largest number has to be returned
    // here. The line below limits smaller excesses: 5000000000 becomes 4294967295.
    if (result.ec == std::errc::result_out_of_range) return 0xFFFFFFFF;
    return static_cast<std::uint32_t>(std::min<unsigned long long>(value, 0xFFFFFFFF));
}

}  // namespace

TMain::TMain(QStringList parameters, QWidget* parent, std::unique_ptr<QtAppletUi> ui)
    : TAppletMain(kIdentity, std::move(parameters), parent, std::move(ui)) {
    // The session's messages and waits go through this window; received chunks reach it
    // while no wait takes them.
    SetUi(Ui.get());
    DeliverChunksOnWindowThread(AdvancedCom1, this);

    LaunchDialog =
        std::make_unique<TLaunchDialog>(*this, Header, *Ui, *LostCommunicationsDisplay, this);
    LaunchDialog->OnHelp = [this] { Contents1Click(); };
    LoggerCheckMessage = std::make_unique<TLoggerCheckMessage>([this] { Link().Abort(); }, this);
    LoggerStatus =
        std::make_unique<TLoggerStatus>(*this, Header, *Ui, *LostCommunicationsDisplay, this);
    TemperatureUnitsSelection = std::make_unique<TTemperatureUnitsSelection>(this);
    MultiLaunchConfirmationDialog->SetRepeatLaunch = [this](bool repeat) {
        LaunchDialog->RepeatLaunch = repeat;
    };
    TemperatureLog = std::make_unique<TTemperatureLog>(this);
    LoggerStatus->ShowLogWindow = [this] { TemperatureLog->show(); };
    LoggerStatus->HideLogWindow = [this] { TemperatureLog->hide(); };
    LoggerStatus->AddLogReading = [this](double reading, bool fahrenheit) {
        TemperatureLog->AddReading(reading, fahrenheit);
    };
    DebugDialog = std::make_unique<TDebugDialog>(*this, *Ui, this);
    ContactTest = std::make_unique<TContactTest>(*this, this);
    MultipleLoggersDialog = std::make_unique<TMultipleLoggersDialog>(this);
    LoggerSearchProgress = std::make_unique<TLoggerSearchProgress>(*this, *Ui, this);
    ChooseAmongLoggers = [this](const std::vector<std::string>& entries) -> std::size_t {
        MultipleLoggersDialog->SetEntries(entries);
        platform::CurrentUi().ExecDialog(*MultipleLoggersDialog);
        const int chosen = MultipleLoggersDialog->SelectedIndex();
        // With nothing selected the first entry is taken; cast directly, -1 would become a huge
        // index.
        return chosen < 0 ? 0 : static_cast<std::size_t>(chosen);
    };

    // Dates and clocks in the system's short date and time formats.
    CControlPanelPreferences regional;
    regional.Load({});
    // An empty format leaves the default in place. The combined format is set only when a time
    // format was found.
    if (!regional.GetShortDateFormat().empty()) ShortDateFormat = regional.GetShortDateFormat();
    if (!regional.GetTimeFormat().empty()) {
        LaunchDialog->DateTimeFormat = ShortDateFormat + " " + regional.GetTimeFormat();
        LoggerStatus->DateTimeFormat = LaunchDialog->DateTimeFormat;
    }
}

TMain::~TMain() {
    // The reader thread ends before the window its chunks are posted to.
    FLink.reset();
    AdvancedCom1.ComClose();
    AdvancedCom1.SetNotifier({});
}

bool TMain::ChooseLogger(const std::string& operation) {
    if (!LoggerSearchProgress->Execute(operation)) return false;
    const std::optional<std::string> entry = LoggerSearchProgress->SelectedEntry();
    // The user can accept while the list is empty or nothing is selected.
    if (!entry) return false;
    // The release goes out with the broadcast number set, before the chosen logger alone is
    // pinged; the result tells whether that ping succeeded.
    FSerialNumber = kBroadcast;
    SendRelease();
    const std::uint32_t serial = LeadingNumber(*entry);
    return Ping(serial, 50);
}

}  // namespace pallix::applets
