// Dialux's launch command run whole against a simulated Dialux logger on the line: the
// launch block the dialog's choices write into the logger's memory, the clock check after
// the writes, the hold, the queries for a logger that logs or holds, the header settings
// the dialog cannot show, and "Launch another".
#include <QRegularExpression>
#include <QTemporaryDir>

#include "applets/common/ui/AppletMain.h"
#include "applets/dialux/ui/LaunchSequence.h"
#include "platform/qt/SettingsStore.h"
#include "tests/dialux/windows/LaunchRig.h"

namespace pallix::applets::dialux::test {
namespace {

// The shared main window with Dialux's session, as the launch sees it.
class LaunchHost : public TAppletMain {
  public:
    // The labels matter to the test only in part: the main window is built from them, while the
    // "No Vexo Dialux Logger found" text comes from the check that Launch() passes in.
    static constexpr AppletIdentity kIdentity = {"Launch/Readout Software for Vexo Dialux",
                                                 "Vexo Dialux",
                                                 "Dialux",
                                                 "Temperature/RH logger",
                                                 "&Readout..",
                                                 TDebugQIRDialog::Variant::Qser};

    LaunchHost(DialuxSession& session, std::unique_ptr<QtAppletUi> ui)
        : TAppletMain(kIdentity, {}, nullptr, std::move(ui)), session_(session) {}
    // The menu handlers do nothing because Launch() runs TDialuxLaunch directly and never goes
    // through the window's own commands.
    void Status1Click() override {}
    void Launch1Click() override {}
    void Readout1Click() override {}
    void Export1Click() override {}
    void ExportDataFile(const std::string&) override {}

  protected:
    // The window works on the session's port, so whatever it does with the line reaches the
    // simulated logger that Connect() installed and not a second port.
    TAdvancedCom& Com() override { return session_.AdvancedCom1; }
    void CreateLink() override { session_.Link(); }

  private:
    // Not owned: the session belongs to the rig, and TearDown destroys the window while the
    // session is still alive.
    DialuxSession& session_;
};

// Runs a whole launch without a user. Answer() and AcceptLaunch() queue replies for the modal
// dialogs, Launch() then runs the launch through, and the hook on mainUi closes the result window
// and records its text. A test queues its replies before calling Launch(), in the order the
// dialogs will appear.
class DialuxLaunchSequenceTest : public LaunchRig {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        // What the dialogs store goes into a temporary folder, so that a run neither reads nor
        // changes the settings of the account it runs under.
        platform::SettingsStore::SetProfile(
            std::make_unique<platform::SettingsStore>(folder_.path(), "Dialux"));
        auto hooked = std::make_unique<HookedUi>();
        // The raw pointer is taken before the move, since the window owns the object from then on.
        // mainUi is therefore valid only until TearDown resets main.
        mainUi = hooked.get();
        main = std::make_unique<LaunchHost>(session, std::move(hooked));
        // Replaces the rig's own ui, so that waits inside the session turn the same loop as the
        // window and the dialogs, and the hook below sees them.
        session.SetUi(mainUi);
        main->FShowLaunchWarning = false;
        advanced = std::make_unique<TAdvancedOptions>(session, *mainUi, main.get());
        dialog = std::make_unique<TLaunchDialog>(
            session, header, *mainUi, *main->LostCommunicationsDisplay, *advanced, main.get());
        // Carries the choice made in the result window over to the launch dialog, which uses it to
        // show the accepted settings on the next pass instead of the header's.
        main->MultiLaunchConfirmationDialog->SetRepeatLaunch = [this](bool repeat) {
            dialog->RepeatLaunch = repeat;
        };
        // The result window's button once it offers them, "Launch another" while passes
        // are wanted, and its texts meanwhile.
        mainUi->onTurn = [this] {
            // The test's hook comes before the look at the result window, so a fault or clock
            // change it makes takes effect before any button is pressed.
            if (afterTurn) afterTurn();
            TMultiLaunchConfirmationDialog& result = *main->MultiLaunchConfirmationDialog;
            if (!result.isVisible() || !result.OKButton->isVisible()) return;
            // The text is recorded before the click, because the click lets the launch go on and
            // the window may then show something else. With passes at 1 the count drops to 0 and
            // OK is pressed; with 2 it drops to 1, "Launch another" is pressed, and the next
            // result gets OK. Further launches in the same test take it below 0, which still means
            // OK.
            results.push_back(result.MainLabel->text().toStdString());
            (--passes > 0 ? result.MultiButton : result.OKButton)->click();
        };
    }
    void TearDown() override {
        // The port is closed first, while the UI given to the session still exists. Then the
        // dialog goes before the advanced options it refers to, and main goes last, because it
        // owns mainUi and the LostCommunicationsDisplay that were handed to the others.
        session.AdvancedCom1.ComClose();
        dialog.reset();
        advanced.reset();
        main.reset();
        // The profile is dropped here because its folder is deleted with the fixture, after
        // TearDown.
        platform::SettingsStore::SetProfile(nullptr);
    }

    void Launch() {
        DialuxLaunchContext context{session,
                                    header,
                                    *mainUi,
                                    *main,
                                    *dialog,
                                    [this] {
                                        // Counted before the contact attempt, so a pass that finds
                                        // no logger counts as well. Returning false ends that
                                        // pass, with the error shown as its result.
                                        ++checks;
                                        if (session.ContactLogger()) return true;
                                        main->MultiLaunchConfirmationDialog->ShowError(
                                            "No Vexo Dialux Logger found", true);
                                        return false;
                                    },
                                    [this] { ++statusShown; }};
        TDialuxLaunch(context).Launch1Click();
    }
    // The next modal dialog: checked to be the one expected, then acted on.
    void Answer(QDialog* expected, int result, std::function<void(QDialog&)> act = {}) {
        // The lambda runs long after Answer() has returned, so it holds copies of its arguments.
        // The value returned stands for the button that closed the dialog. A dialog appearing out
        // of turn fails the EXPECT but is still answered, so the launch does not hang.
        desktop.dialogScripts.push_back([expected, result, act](QDialog& shown) {
            EXPECT_EQ(&shown, expected) << shown.windowTitle().toStdString();
            if (act) act(shown);
            return result;
        });
    }
    // The launch dialog, set up by the test and accepted.
    void AcceptLaunch(std::function<void(TLaunchDialog&)> setUp = {}) {
        // The dialog is shown by hand because the script stands in for its modal run. The real
        // Launch button is clicked, so the dialog's own acceptance code stores the choices; if it
        // were still visible afterwards, it would have refused them.
        Answer(dialog.get(), 1, [setUp](QDialog& shown) {
            auto& launch = static_cast<TLaunchDialog&>(shown);
            launch.show();
            if (setUp) setUp(launch);
            launch.LaunchButton->click();
            EXPECT_FALSE(launch.isVisible());
        });
    }
    // The header as the logger now holds it.
    DialuxHeaderFields LoggerFields() const {
        // Decoded from the logger's memory and not from the rig's header, so the values are those
        // that really arrived over the line.
        DialuxHeader held;
        held.FHeader = Memory(0, kHeaderSize);
        return held.Fields();
    }
    std::size_t BlockAt() const { return static_cast<std::size_t>(header.LaunchBlockPos(0)); }

    HookedUi* mainUi = nullptr;
    std::unique_ptr<LaunchHost> main;
    std::unique_ptr<TAdvancedOptions> advanced;
    std::unique_ptr<TLaunchDialog> dialog;
    // Called at each turn of the message loop, including turns made while a command waits for its
    // reply. What a hook does may itself turn the loop and call it again, so hooks set their
    // "done" flag before acting.
    std::function<void()> afterTurn;
    int passes = 1;
    int checks = 0;
    int statusShown = 0;
    // Grows over successive launches until a test clears it, so an expected list can begin with
    // results of earlier launches.
    std::vector<std::string> results;

  private:
    QTemporaryDir folder_;
};

// Each launch is checked in three ways: the logger's state and commands, the decoded header
// fields, and the raw bytes of the launch block, which would also show a wrong byte that no
// decoded field covers.
TEST_F(DialuxLaunchSequenceTest, TheDialogsChoicesAreWrittenIntoTheLoggersLaunchBlock) {
    struct Case {
        const char* what;
        std::function<void(TLaunchDialog&)> choose;
        const char* result;
        const char* tail;  // the commands from the clock setting on
        // Loaded alone is a logger on hold, logging alone is one started at once, and both
        // together are one started but waiting for its delayed start.
        std::uint8_t state;
        bool temperature, humidity, metric;
        // Each word packs two limits. Temperatures are stored negated with the high limit in the
        // low byte: track values -90 and -180 become 0x5A and 0xB4, giving 0xB45A. Humidity is
        // stored as it is with the high limit in the high byte: 80 and 30 give 0x501E. 0xFF00 is
        // both limits Off in either word.
        std::uint16_t temperatureLimits, humidityLimits;
        bool normallyClosed, held, lowBattery;
        std::uint16_t delay;
        // In seconds: the fields "0", "15", "00" make 900 and "1", "00", "00" make 3600. The last
        // case leaves the fields alone and expects 600.
        unsigned interval;
        // The distance from load time to start time, 0 unless the start is delayed. It is relative
        // because the load time itself depends on how long the passes took.
        std::uint32_t startAfterLoad;
    };
    const std::uint8_t loaded = sim::DialuxLogger::kLoaded;
    const std::uint8_t logging = sim::DialuxLogger::kLogging;
    const Case cases[] = {
        {"temperature alone in Celsius, held, every alert option",
         [](TLaunchDialog& d) {
             d.TemperatureCheckBox->setChecked(true);
             d.HumidityCheckBox->setChecked(false);
             d.MetricRadioButton->click();
             SetTrackValues(*d.RangeTrack2, {-90, -180});
             SetTrackValues(*d.RangeTrack1, {101, 0});
             d.AdvancedOptions.NormallyClosedRadioButton->setChecked(true);
             d.AdvancedOptions.MomentaryAlertRadioButton->setChecked(true);
             d.AdvancedOptions.LowBatteryAlarmCheckBox->setChecked(true);
             d.AdvancedOptions.SetAlertDelay(600);
             d.IntervalFields->Set("0", "15", "00");
             d.HoldRadioButton->click();
         },
         "Logger on hold for launch", "LBBBBBBBKI", loaded, true, false, true, 0xB45A, 0xFF00, true,
         false, true, 600, 900, 0},
        {"both sensors in Fahrenheit, started at once",
         [](TLaunchDialog& d) {
             d.TemperatureCheckBox->setChecked(true);
             d.HumidityCheckBox->setChecked(true);
             SetTrackValues(*d.RangeTrack2, {-16, -251});
             SetTrackValues(*d.RangeTrack1, {80, 30});
             d.AdvancedOptions.MaintainAlertRadioButton->setChecked(true);
             d.IntervalFields->Set("1", "00", "00");
         },
         "Logger launched", "LBBBBBBBKFI", logging, true, true, false, 0xFF00, 0x501E, false, true,
         false, 0, 3600, 0},
        {"humidity alone, two hours later",
         [](TLaunchDialog& d) {
             d.TemperatureCheckBox->setChecked(false);
             d.HumidityCheckBox->setChecked(true);
             d.DelayedRadioButton->click();
             d.DateTimePicker2->setTime(d.DateTimePicker2->time().addSecs(7200));
         },
         "Logger launched", "LBBBBBBBKFI", loaded | logging, false, true, false, 0xFF00, 0xFF00,
         false, false, false, 0, 600, 7200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Still holding the records of its last launch, which the new one must end.
        Connect(sim::DialuxImage().Records(std::vector<sim::DialuxRecord>(40, {150, 40})));
        // Makes sure there are records to end. If the data area already began with FF FF, the
        // check for the terminator below would pass even if the launch wrote nothing there.
        ASSERT_NE(Memory(400, 2), std::string("\xFF\xFF", 2));
        results.clear();
        const std::size_t mark = logger->Commands().size();
        AcceptLaunch(c.choose);
        Launch();
        EXPECT_EQ(results, std::vector<std::string>{c.result});
        const std::string letters = Letters(mark);
        // Guards the subtraction in the next check, which would wrap around if fewer commands than
        // the tail had been heard.
        ASSERT_GE(letters.size(), std::string(c.tail).size()) << letters;
        // Only the end is compared, because the commands before the clock setting depend on the
        // contact check and on how many readings the dialog took while it was open.
        EXPECT_EQ(letters.substr(letters.size() - std::string(c.tail).size()), c.tail) << letters;
        EXPECT_EQ(logger->StateFlags(), c.state);

        const DialuxHeaderFields f = LoggerFields();
        EXPECT_EQ(f.temperature, c.temperature);
        EXPECT_EQ(f.humidity, c.humidity);
        EXPECT_EQ(f.metric, c.metric);
        EXPECT_EQ(f.temperatureLimits, c.temperatureLimits);
        EXPECT_EQ(f.humidityLimits, c.humidityLimits);
        EXPECT_EQ(f.normallyClosed, c.normallyClosed);
        EXPECT_EQ(f.alertHeldUntilContact, c.held);
        EXPECT_EQ(f.lowBatteryAlert, c.lowBattery);
        EXPECT_EQ(f.alertDelaySeconds, c.delay);
        EXPECT_EQ(f.intervalSeconds, c.interval);
        // Loaded at the host's now, which the passes have moved on by a few seconds.
        EXPECT_GE(f.loadTime, kWinterNoon);
        EXPECT_LT(f.loadTime, kWinterNoon + 60);
        // Holds for a logger on hold too: its start time equals its load time, although no start
        // command was sent.
        EXPECT_EQ(f.startTime, f.loadTime + c.startAfterLoad);
        // New York's winter offset, five hours west of UTC: -5 * 60 = -300.
        EXPECT_EQ(f.utcOffsetMinutes, -300);
        // The logger set its own launch time and data end once started; every other byte of
        // the block is the one built.
        std::string block = Memory(BlockAt(), LaunchBlock::kSize);
        // The launch builds the new block in the rig's header and sends it from there, so this
        // copy is what the logger should have received.
        std::string built = header.FHeader.substr(BlockAt(), LaunchBlock::kSize);
        for (const int at : {LaunchBlock::kLaunchTime, LaunchBlock::kDataEnd})
            for (int i = 0; i < 4; ++i) block[at + i] = built[at + i] = 0;
        EXPECT_EQ(block, built);
        // Until the first record the data area's first bytes are the terminator.
        if (c.state != logging) {
            EXPECT_EQ(Memory(400, 2), std::string("\xFF\xFF", 2));
        }
    }
    EXPECT_TRUE(Messages().empty());
}

// The logger's texts are bytes of its code page: the dialog shows them through it, and the
// description typed goes into the logger in it, with '?' for a character it lacks.
TEST_F(DialuxLaunchSequenceTest, TheDescriptionTypedIsWrittenInTheLoggersCodePage) {
    Connect(sim::DialuxImage().ProductName("Hygrom\xE8tre").Description("Cave \xB0"));
    AcceptLaunch([](TLaunchDialog& d) {
        EXPECT_EQ(d.ProductNameLabel->text(), QString::fromUtf8("Hygrom\u00e8tre"));
        EXPECT_EQ(d.LaunchDescriptionEdit->text(), QString::fromUtf8("Cave \u00b0"));
        d.LaunchDescriptionEdit->setText(QString::fromUtf8("K\u00fcche \u20ac \u0416"));
    });
    Launch();
    EXPECT_EQ(results, std::vector<std::string>{"Logger launched"});
    // The literal is split after \xFC because a hex escape takes in all hex digits that follow,
    // and the "c" of "che" is one. The euro sign becomes byte 0x80, and the Cyrillic letter, which
    // the code page lacks, becomes '?'.
    EXPECT_EQ(LoggerFields().launchDescription,
              "K\xFC"
              "che \x80 ?");
}

// The launch dialog's timer fires at every turn of the message loop while it runs, as on
// a busy desktop, and Launch is pressed while a tick waits for a reading. From the press on
// the logger hears the launch's check, the clock setting, the writes, the clock's read,
// "F" and "I", each once, and nothing more: no tick runs inside the check or the writes,
// or after the dialog has ended.
TEST_F(DialuxLaunchSequenceTest, LaunchPressedDuringAReadingWaitsForNoMoreReadings) {
    const struct {
        const char* what;
        sim::DialuxFaults faults;
    } cases[] = {
        {"the sensors silent", {.command = 'C', .silent = true}},
        // Later than the first wait for them, so that a reply may meet the next request.
        {"readings answered late", {.command = 'C', .lateMs = 150}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Connect();
        results.clear();
        bool ticking = false;
        std::size_t pressedAt = 0;
        afterTurn = [&] {
            // True only in a turn nested inside Timer1Timer, after the reading command went out
            // and before its wait ended. pressedAt is set before the click because the click sends
            // commands and turns the loop itself; without that the button would be pressed again
            // from within.
            if (ticking && pressedAt == 0 && Letters().ends_with('C')) {
                pressedAt = logger->Commands().size();
                dialog->LaunchButton->click();
            }
            // A tick at each outer turn. The ticking flag keeps a nested turn from starting a
            // second tick inside the first.
            if (dialog->Timer1.isActive() && !ticking) {
                ticking = true;
                dialog->Timer1Timer();
                ticking = false;
            }
        };
        desktop.dialogScripts.push_back([&](QDialog& shown) {
            EXPECT_EQ(&shown, dialog.get());
            dialog->TemperatureCheckBox->setChecked(true);
            logger->SetFaults(c.faults);
            dialog->show();
            // The dialog's own message loop, until it ends.
            for (int turn = 0; dialog->isVisible() && turn < 100000; ++turn)
                mainUi->ProcessMessages();
            // The fault covers only the time the dialog is open; the clock setting and the writes
            // that follow meet a logger that answers normally.
            logger->SetFaults({});
            return dialog->result();
        });
        Launch();
        afterTurn = nullptr;
        ASSERT_NE(pressedAt, 0u);
        // The contact check may be sent more than once, hence @+; the rest must match letter for
        // letter, so one stray C from a late tick fails the test.
        const std::string after = Letters(pressedAt);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^@+LBBBBBBBKFI$"))
                        .match(QString::fromStdString(after))
                        .hasMatch())
            << after;
        EXPECT_EQ(results, std::vector<std::string>{"Logger launched"});
        EXPECT_FALSE(dialog->Timer1.isActive());
        // Readings cut short by the press must not be counted as lost communications.
        EXPECT_EQ(main->LostCommunicationsDisplay->FailureCount(), 0);
        EXPECT_FALSE(main->LostCommunicationsDisplay->isVisible());
    }
    EXPECT_TRUE(Messages().empty()) << Messages().front();
}

// The limit is exclusive and the same in both directions: 4 seconds ahead or behind passes, 5
// fails. A failure comes after the writes, so the logger is left loaded but is never sent the
// start.
TEST_F(DialuxLaunchSequenceTest, TheLoggerClockMustReadBackWithinFiveSecondsOfTheHosts) {
    const struct {
        int hostAhead;
        const char* result;
    } cases[] = {
        {0, "Logger launched"},
        {4, "Logger launched"},
        {-4, "Logger launched"},
        {5, "Logger time incorrect\r\nTry relaunching"},
        {-5, "Logger time incorrect\r\nTry relaunching"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hostAhead);
        Connect();
        results.clear();
        bool moved = false;
        // The host's clock moves while the logger answers the read of its clock.
        afterTurn = [&] {
            // Acts once, in the first turn after K has gone out. Moving the host's clock earlier
            // would be undone, since the launch sets the logger's clock from it.
            if (moved || logger->Commands().empty() || logger->Commands().back()[0] != 'K') return;
            moved = true;
            // The host is set relative to the logger's present time, so the difference is
            // hostAhead itself, whatever time the launch has used up.
            clock.SetCalendar(LoggerTimeToCalTime(logger->ClockNow()) + c.hostAhead);
        };
        const std::size_t mark = logger->Commands().size();
        AcceptLaunch([](TLaunchDialog& d) { d.TemperatureCheckBox->setChecked(true); });
        Launch();
        afterTurn = nullptr;
        EXPECT_EQ(results, std::vector<std::string>{c.result});
        const bool started = std::string(c.result) == "Logger launched";
        EXPECT_EQ(Letters(mark).find('F') != std::string::npos, started) << Letters(mark);
        EXPECT_EQ(logger->StateFlags(),
                  started ? sim::DialuxLogger::kLogging : sim::DialuxLogger::kLoaded);
    }
}

// Shows that K is sent in either setting, but a silent reply is an error only if the host set the
// clock. A refused clock setting ends the launch before the first write.
TEST_F(DialuxLaunchSequenceTest, TheClockIsCheckedOnlyWhenTheHostSetsIt) {
    const struct {
        const char* what;
        bool hostSetsClock;
        sim::DialuxFaults faults;
        // Null where the message goes on with the reason for the refusal; then only its beginning
        // is checked.
        const char* result;
        const char* tail;
    } cases[] = {
        {"not set, not read",
         false,
         {.command = 'K', .silent = true},
         "Logger on hold for launch",
         "BBBBBBBKI"},
        {"set, not read",
         true,
         {.command = 'K', .silent = true},
         "Error checking logger time",
         "LBBBBBBBK"},
        {"not settable", true, {.command = 'L', .majorRefusal = 9}, nullptr, "L"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Connect();
        results.clear();
        const std::string before = Memory(0, kHeaderSize);
        AcceptLaunch([&c](TLaunchDialog& d) {
            d.TemperatureCheckBox->setChecked(true);
            d.HoldRadioButton->click();
            d.HostSetsLoggerClockCheckBox->setChecked(c.hostSetsClock);
        });
        std::size_t mark = 0;
        // Faults set earlier would also hit the contact check or the dialog's readings. A mark of
        // 0 can mean "not yet" because Connect() has already sent commands to read the header, so
        // the count is above 0 by now.
        afterTurn = [&] {
            // The faults once the dialog is accepted.
            if (mark == 0 && !dialog->isVisible() && dialog->SettingsStored) {
                mark = logger->Commands().size();
                logger->SetFaults(c.faults);
            }
        };
        Launch();
        afterTurn = nullptr;
        logger->SetFaults({});
        ASSERT_EQ(results.size(), 1u);
        if (c.result) {
            EXPECT_EQ(results[0], c.result);
        } else {
            EXPECT_EQ(results[0].rfind("Error setting logger clock:\r\n", 0), 0u) << results[0];
            // Nothing was written.
            EXPECT_EQ(Memory(0, kHeaderSize), before);
        }
        const std::string letters = Letters(mark);
        std::string squeezed;
        // A silent K may be repeated, and the number of tries is not the point here. Runs of K are
        // folded into one, so LBBBBBBBKKK is compared as LBBBBBBBK; repeated B's stay, because
        // their number matters.
        for (const char letter : letters)
            if (squeezed.empty() || letter != 'K' || squeezed.back() != 'K') squeezed += letter;
        EXPECT_EQ(squeezed.substr(squeezed.size() - std::string(c.tail).size()), c.tail) << letters;
    }
}

TEST_F(DialuxLaunchSequenceTest, AFailedPieceStopsTheLaunchAfterEveryPieceWasTried) {
    Connect();
    AcceptLaunch([](TLaunchDialog& d) { d.TemperatureCheckBox->setChecked(true); });
    std::size_t mark = 0;
    afterTurn = [&] {
        if (mark == 0 && !dialog->isVisible() && dialog->SettingsStored) {
            mark = logger->Commands().size();
            logger->SetFaults({.command = 'B', .majorRefusal = 10});
        }
    };
    Launch();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].rfind("Error writing header to logger:\r\n", 0), 0u) << results[0];
    // A good launch sends seven B's. Here six are sent although the first was refused, and then
    // the launch stops: no seventh write, no clock read, no start and no release.
    EXPECT_EQ(Letters(mark), "LBBBBBB");
    EXPECT_EQ(logger->StateFlags(), 0);
}

TEST_F(DialuxLaunchSequenceTest, HoldSendsTheReleaseButNoStart) {
    Connect();
    AcceptLaunch([](TLaunchDialog& d) {
        d.HumidityCheckBox->setChecked(true);
        d.HoldRadioButton->click();
    });
    Launch();
    EXPECT_EQ(results, std::vector<std::string>{"Logger on hold for launch"});
    // Taken from the first command on, without a mark, so the absence of F covers the reading of
    // the header as well.
    const std::string letters = Letters();
    EXPECT_EQ(letters.find('F'), std::string::npos) << letters;
    EXPECT_EQ(pallix::test::Last(letters), 'I');
}

TEST_F(DialuxLaunchSequenceTest, ALoggerThatLogsOrHoldsIsAskedAbout) {
    // Logging: stopped first, then launched. Awaiting its start: the same.
    for (const bool delayed : {false, true}) {
        SCOPED_TRACE(delayed ? "awaiting its start" : "logging");
        Connect();
        results.clear();
        if (delayed) {
            // Alters the block in the logger's memory directly, so that the start below leaves the
            // logger waiting instead of logging.
            ASSERT_TRUE(session.WriteMemory(header.LaunchBlockPos(8), "\x7f\0\0\0"));
        }
        ASSERT_TRUE(session.StartLogging());
        // Only the logging bit is compared, since a logger waiting for its start may carry the
        // loaded bit besides.
        ASSERT_EQ(logger->StateFlags() & sim::DialuxLogger::kLogging, sim::DialuxLogger::kLogging);
        const std::size_t mark = logger->Commands().size();
        Answer(main->AlreadyLaunchedQueryForm.get(), 1);
        AcceptLaunch([](TLaunchDialog& d) { d.TemperatureCheckBox->setChecked(true); });
        Launch();
        EXPECT_EQ(results, std::vector<std::string>{"Logger launched"});
        const std::string letters = Letters(mark);
        // If D were missing, find would return npos, the largest value, and the comparison would
        // fail as it should.
        EXPECT_LT(letters.find('D'), letters.find('B')) << letters;
    }

    // "View Status Only" and "Cancel".
    Connect();
    ASSERT_TRUE(session.StartLogging());
    Answer(main->AlreadyLaunchedQueryForm.get(), 6);
    Launch();
    Answer(main->AlreadyLaunchedQueryForm.get(), 2);
    Launch();
    EXPECT_EQ(statusShown, 1);
    // The first entry is left from the last pass of the loop above, because results was not
    // cleared after it.
    EXPECT_EQ(results,
              (std::vector<std::string>{"Logger launched", "Status shown", "Launch canceled"}));

    // On hold: started with what it holds; nothing is written.
    Connect();
    results.clear();
    // The bytes 0E 10 are 3600 seconds, high byte first. They go to the logger behind the rig's
    // header, which was read before, so finding 3600 at the end shows the launch did not write an
    // older copy back.
    ASSERT_TRUE(session.WriteMemory(header.LaunchBlockPos(LaunchBlock::kInterval), "\x0e\x10"));
    const std::string before = Memory(0, kHeaderSize);
    const std::size_t mark = logger->Commands().size();
    Answer(main->HoldForLaunchQuery.get(), 4);
    Launch();
    EXPECT_EQ(results, std::vector<std::string>{"Logger launched"});
    EXPECT_EQ(Letters(mark).substr(Letters(mark).size() - 2), "FI");
    EXPECT_EQ(Letters(mark).find('B'), std::string::npos);
    // Compared only up to the first four bytes of the block, because the logger itself sets its
    // launch time and data end when it starts.
    EXPECT_EQ(Memory(0, kHeaderSize).substr(0, BlockAt() + 4), before.substr(0, BlockAt() + 4));
    EXPECT_EQ(LoggerFields().intervalSeconds, 3600u);
}

TEST_F(DialuxLaunchSequenceTest, CancelAndAMissingLoggerWriteNothing) {
    Connect();
    const std::string before = Memory(0, kHeaderSize);
    Answer(dialog.get(), 2);
    Launch();
    EXPECT_EQ(results, std::vector<std::string>{"Launch canceled"});

    // With the contact check unanswered the launch ends before any dialog, so no reply is queued
    // for this pass.
    logger->SetFaults({.command = '@', .silent = true});
    Launch();
    EXPECT_EQ(results,
              (std::vector<std::string>{"Launch canceled", "No Vexo Dialux Logger found"}));
    EXPECT_EQ(Memory(0, kHeaderSize), before);
    EXPECT_EQ(checks, 2);
}

// The temperature word's low byte, 10, is its high limit, and the humidity word's high byte, 0x96,
// is 150 %. Both are replaced by Off on launch, giving 0xFF00 and 0xFF14; the humidity low limit,
// 0x14 or 20 %, can be shown and so is kept.
TEST_F(DialuxLaunchSequenceTest, HeaderLimitsTheDialogCannotShowAreNamedBeforeItShows) {
    Connect(sim::DialuxImage().Limits(0xFF0A, 0x9614));
    bool warned = false;
    Answer(dialog.get(), 1, [&](QDialog& shown) {
        // The warning came first.
        warned = Messages().size() == 1;
        shown.show();
        static_cast<TLaunchDialog&>(shown).LaunchButton->click();
    });
    Launch();
    EXPECT_TRUE(warned);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], std::string(TDialuxLaunch::kValuesReplaced) +
                                 "Temperature high limit: " + LimitToFahrenheitText(10) +
                                 " F is shown as Off\r\nHumidity high limit: 150 % is shown as "
                                 "Off\r\n");
    EXPECT_EQ(desktop.messages[0].caption, QStringLiteral("Warning"));
    EXPECT_EQ(results, std::vector<std::string>{"Logger launched"});
    EXPECT_EQ(LoggerFields().temperatureLimits, 0xFF00);
    EXPECT_EQ(LoggerFields().humidityLimits, 0xFF14);
}

TEST_F(DialuxLaunchSequenceTest, LaunchAnotherRepeatsWithTheAcceptedSettings) {
    Connect();
    // Two passes need three replies: the launch dialog, the question about the logger that the
    // first pass has just set logging, and the launch dialog again.
    passes = 2;
    AcceptLaunch([](TLaunchDialog& d) {
        d.TemperatureCheckBox->setChecked(true);
        d.HumidityCheckBox->setChecked(false);
        SetTrackValues(*d.RangeTrack1, {90, 10});
        d.AdvancedOptions.SetAlertDelay(45);
        d.IntervalFields->Set("0", "05", "00");
    });
    // The second pass shows what the first accepted, not the header.
    Answer(main->AlreadyLaunchedQueryForm.get(), 1);
    AcceptLaunch([](TLaunchDialog& d) {
        EXPECT_FALSE(d.HumidityCheckBox->isChecked());
        EXPECT_EQ(d.RangeTrack1->ValueA(), 90);
        EXPECT_EQ(d.AdvancedOptions.AlertDelay(), 45u);
        EXPECT_EQ(d.Edit3->text(), QStringLiteral("05"));
    });
    Launch();
    EXPECT_EQ(results, (std::vector<std::string>{"Logger launched", "Logger launched"}));
    // The logger is looked for again on the second pass, since another one may have been connected
    // in between.
    EXPECT_EQ(checks, 2);
    // 90 and 10 are 0x5A and 0x0A. The limits are written even though the humidity sensor is
    // switched off.
    EXPECT_EQ(LoggerFields().humidityLimits, 0x5A0A);
    EXPECT_EQ(LoggerFields().alertDelaySeconds, 45u);
    EXPECT_EQ(LoggerFields().intervalSeconds, 300u);
}

}  // namespace
}  // namespace pallix::applets::dialux::test
