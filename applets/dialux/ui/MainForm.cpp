/*
 * Builds the main window, joins its dialogs to the logger session by references and callbacks, and
 * starts the status and launch commands. The window is itself the session, so the dialogs receive
 * it as such, together with the one Header they share. Status and launch begin with CheckLogger,
 * which wakes the logger and compares its model. ReadAndShowHeader then refreshes Header and the
 * launch dialog, and for a status request this must succeed before the status window opens.
 */
#include "applets/dialux/ui/MainForm.h"

#include "applets/dialux/ui/LaunchSequence.h"
#include "platform/qt/UiServices.h"
#include "services/preferences/ControlPanelPreferences.h"

namespace pallix::applets::dialux {

namespace {

constexpr int kFoundShownMs = 2000;
constexpr std::uint8_t kUnknownModel = 0xFF;

}  // namespace

const AppletIdentity TMain::kIdentity = {kCaption,
                                         kTitle,
                                         kProgramKey,
                                         "Temperature and humidity logger",
                                         "&Readout..",
                                         TDebugQIRDialog::Variant::Qser,
                                         TDataChart::Variant::TemperatureHumidity};

TMain::TMain(QStringList parameters, QWidget* parent, std::unique_ptr<QtAppletUi> ui)
    : TAppletMain(kIdentity, std::move(parameters), parent, std::move(ui)) {
    // The session's messages and waits go through this window; received chunks reach it
    // while no wait takes them.
    SetUi(Ui.get());
    DeliverChunksOnWindowThread(AdvancedCom1, this);

    // Created before the launch dialog, whose constructor dereferences this pointer.
    AdvancedOptions = std::make_unique<TAdvancedOptions>(*this, *Ui, this);
    AdvancedOptions->OnHelp = [this] { Contents1Click(); };
    LaunchDialog = std::make_unique<TLaunchDialog>(*this, Header, *Ui, *LostCommunicationsDisplay,
                                                   *AdvancedOptions, this);
    LaunchDialog->OnHelp = [this] { Contents1Click(); };
    MultiLaunchConfirmationDialog->SetRepeatLaunch = [this](bool repeat) {
        LaunchDialog->RepeatLaunch = repeat;
    };
    // This window goes in twice, as the session and as the owner of the shared windows. The check
    // runs with launch false, so a failed readout reports in a message box.
    Readout = std::make_unique<TDialuxReadout>(
        DialuxReadoutContext{*this, Header, *Ui, *this, [this] { return CheckLogger(false); },
                             [this] { return ReadAndShowHeader(); },
                             [this] { ShowHeaderInLaunchDialog(Header, *LaunchDialog); }});
    CommTest =
        std::make_unique<TCommTest>([this](const std::string& port) { return OpenPort(port); },
                                    [this]() -> TQserPort& { return Link(); },
                                    [this](int count, std::vector<std::string>& list) {
                                        return EnumerateComPorts(count, list);
                                    },
                                    this);
    PortSet->OfferPortTest([this](std::vector<std::string>& ports, int& index) {
        return CommTest->Execute(ports, index);
    });
    LoggerStatus = std::make_unique<TLoggerStatus>(*this, Header, *LostCommunicationsDisplay, this);
    // The user may end a wake that finds no logger instead of waiting for all its tries.
    LoggerCheckMessage = std::make_unique<TLoggerCheckMessage>(
        [this] { Link().Abort(); }, this, TLoggerCheckMessage::Variant::Dialux);
    LostCommunicationsDisplay->KeepInFront();

    // Dates and clocks in the system's short date and time formats.
    CControlPanelPreferences regional;
    regional.Load({});
    // Both formats are needed: with either one empty the default pattern stays whole, instead of a
    // date or a time standing alone.
    if (!regional.GetShortDateFormat().empty() && !regional.GetTimeFormat().empty())
        FDateTimeFormat = regional.GetShortDateFormat() + " " + regional.GetTimeFormat();
    LoggerStatus->DateTimeFormat = FDateTimeFormat;
    LaunchDialog->DateTimeFormat = FDateTimeFormat;
}

TMain::~TMain() {
    // The reader thread ends before the window its chunks are posted to.
    FLink.reset();
    AdvancedCom1.ComClose();
    // Cleared once the port is closed, so that no notifier tied to this window stays behind.
    AdvancedCom1.SetNotifier({});
}

bool TMain::CheckLogger(bool launch) {
    TLoggerCheckMessage& check = *LoggerCheckMessage;
    // Takes the check window down at once, reports in the place that suits the command, and
    // returns false so that callers can return its result directly. For a launch the warning flag
    // has no effect.
    const auto fail = [&](const char* text, bool warning) {
        check.HideAfter(0);
        if (launch)
            MultiLaunchConfirmationDialog->ShowError(text, true);
        else if (warning)
            ShowWarning(text);
        else
            ShowError(text);
        return false;
    };
    check.show();
    if (!ContactLogger()) return fail(kNoLoggerFound, true);
    if (launch) {
        // Overwritten before the read, so that a model byte kept from an earlier logger cannot
        // pass the comparison below if ReadModel stores nothing.
        FModel[1] = kUnknownModel;
        ReadModel();
    }
    if (FModel[1] != kDialuxModel) return fail(kNotDialux, false);
    check.SetFound(true);
    check.HideAfter(kFoundShownMs);
    return true;
}

// The launch dialog is left alone when the read fails; a false from either step makes the whole
// call fail.
bool TMain::ReadAndShowHeader() {
    return ReadHeader(*this, *Ui, Header) && ShowHeaderInLaunchDialog(Header, *LaunchDialog);
}

void TMain::Launch1Click() {
    TDialuxLaunch({*this, Header, *Ui, *this, *LaunchDialog, [this] { return CheckLogger(true); },
                   [this] { ShowLoggerStatus(); }})
        .Launch1Click();
}

void TMain::ShowLoggerStatus() {
    // Started first, because the modal call below returns after the window has closed, and closing
    // stops the timer.
    LoggerStatus->Timer1.start();
    platform::CurrentUi().ExecDialog(*LoggerStatus);
}

void TMain::Status1Click() {
    // No message here: CheckLogger has already reported its failure.
    if (!CheckLogger(false)) return;
    if (!ReadAndShowHeader()) {
        ShowError(kHeaderError);
        return;
    }
    ShowLoggerStatus();
}

}  // namespace pallix::applets::dialux
