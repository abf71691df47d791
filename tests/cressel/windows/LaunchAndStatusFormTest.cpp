// The "Launch" dialog and the "Logger Status" window against a simulated logger on the
// line: the interval entry and its duration, the start modes and their times, the checks
// of the launch button, the live display and the status refresh.
#include <QTest>

#include "applets/common/ui/FormText.h"
#include "applets/cressel/LoggerHeader.h"
#include "applets/cressel/ui/LaunchForm.h"
#include "applets/cressel/ui/LoggerStatusForm.h"
#include "sim/CresselImage.h"
#include "sim/CresselLogger.h"
#include "tests/cressel/CresselFakes.h"
#include "tests/cressel/windows/CresselWindows.h"

namespace pallix::applets::test {
namespace {

using pallix::test::SaveScreenshot;

// 2024-01-15 12:00:00 UTC in logger seconds (winter: New York is UTC-5).
constexpr std::uint32_t kWinterNoon = 758635200;

// Gives the dialog tests a logger that has been identified and whose header has been read. Host
// clock and logger start from a fixed noon in winter, so the expected times can be written as
// constants, and `loggerSim` lets a test silence the logger or look at its state.
class LoggerFormTest : public CresselWindowTest {
  protected:
    void SetUp() override {
        CresselWindowTest::SetUp();
        clock.SetCalendar(LoggerTimeToCalTime(kWinterNoon));
        auto simulated = std::make_unique<sim::CresselLogger>(*sim::CresselMemory::From(
            sim::CresselImage().Serial(520117).Interval(3600).Wrap(true).Build()));
        // The plain pointer is taken before the logger is moved into the line, which owns it from
        // then on. It is valid as long as the line keeps the logger.
        loggerSim = simulated.get();
        // The logger runs 7 seconds behind the host; the time difference and the two clock
        // displays are checked against this.
        loggerSim->SetClock(kWinterNoon - 7);
        simLine.Add(std::move(simulated));
        logger = &simLine;
        session.SetUi(&ui);
        // The steps depend on each other: the line has to be open before a logger can be
        // identified, and the logger identified before its header can be read. A failed ASSERT
        // here keeps the test body from running on a half-made session.
        session.AdvancedCom1.SetPort(1);
        session.Link();
        session.AdvancedCom1.ComInit();
        ASSERT_TRUE(session.AdvancedCom1.Initialized());
        ASSERT_TRUE(session.Identify(520117));
        ASSERT_TRUE(ReadHeader(session, ui, header));
    }
    void TearDown() override {
        // As in the other fixture, the line is closed while the session and the simulated loggers
        // still exist.
        session.AdvancedCom1.ComClose();
        CresselWindowTest::TearDown();
    }

    sim::CresselLine simLine;
    sim::CresselLogger* loggerSim = nullptr;
    CresselSession session;
    HookedUi ui;
    LoggerHeader header;
    TLostCommunicationsDisplay lost;
};

class LaunchFormTest : public LoggerFormTest {
  protected:
    // Keys are sent one at a time so that they pass through the field's own key rules; setText
    // would put the text in without them. With `selectFirst` the first accepted key replaces the
    // old content.
    void Type(QLineEdit* field, const QString& keys, bool selectFirst = false) {
        if (selectFirst) field->selectAll();
        for (const QChar key : keys) QTest::keyClick(field, key.toLatin1());
    }
    // The members of a fixture are built before SetUp runs, so the dialog is given the header
    // before ReadHeader has filled it.
    TLaunchDialog dialog{session, header, ui, lost};
};

// Each case sets the three fields, types into one of them and checks all three, because a key in
// one field can change the others, as the clamp at nine hours may. The interval is checked with
// them: 9 hours are 32400 seconds.
TEST_F(LaunchFormTest, IntervalFieldsTakeDigitsByTheirRules) {
    struct Case {
        const char* name;
        QString hours, minutes, seconds;  // set first
        int field;                        // 2, 3 or 4
        QString keys;
        bool selectFirst;
        QString expectHours, expectMinutes, expectSeconds;
        std::uint32_t interval;
    };
    // In the "78" case the 7 is taken and the 8 dropped, as 78 would be above 59, which leaves 7
    // minutes or 420 seconds. Empty fields count as zero, so "12" in the seconds alone gives 12.
    const Case cases[] = {
        {"over nine hours clamps", "9", "00", "00", 3, "1", true, "9", "00", "00", 32400},
        {"hours take one digit", "0", "00", "00", 2, "5", false, "0", "00", "00", 0},
        {"hours replace the selection", "0", "00", "00", 2, "5", true, "5", "00", "00", 18000},
        {"a tens digit above five stands alone", "0", "", "00", 3, "78", false, "0", "7", "00",
         420},
        {"two digits of minutes", "0", "", "00", 3, "59", false, "0", "59", "00", 3540},
        {"a third digit is dropped", "0", "", "", 4, "123", false, "0", "", "12", 12},
        {"letters are dropped", "0", "", "", 4, "a1b", false, "0", "", "1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting the text directly gives the starting state; the key rules come into play with
        // Type below.
        dialog.Edit2->setText(c.hours);
        dialog.Edit3->setText(c.minutes);
        dialog.Edit4->setText(c.seconds);
        QLineEdit* field = c.field == 2 ? dialog.Edit2 : c.field == 3 ? dialog.Edit3 : dialog.Edit4;
        Type(field, c.keys, c.selectFirst);
        EXPECT_EQ(dialog.Edit2->text(), c.expectHours);
        EXPECT_EQ(dialog.Edit3->text(), c.expectMinutes);
        EXPECT_EQ(dialog.Edit4->text(), c.expectSeconds);
        EXPECT_EQ(dialog.IntervalSeconds, c.interval);
    }
    // The arrows do not move inside a field; a click selects it whole.
    dialog.Edit3->setText(QStringLiteral("12"));
    dialog.Edit3->setCursorPosition(2);
    // The cursor stays at the end, so a digit cannot be slipped in before another one by moving
    // back.
    QTest::keyClick(dialog.Edit3, Qt::Key_Left);
    EXPECT_EQ(dialog.Edit3->cursorPosition(), 2);
    QTest::mouseClick(dialog.Edit3, Qt::LeftButton);
    EXPECT_EQ(dialog.Edit3->selectedText(), QStringLiteral("12"));
}

TEST_F(LaunchFormTest, DurationTexts) {
    // Exactly one minute, hour or day is still told in the next smaller unit: 60 gives "60sec" and
    // 86400 gives "24hr ". Units of zero are left out, as in "1days 1sec". 100000 is one day and
    // 13600 seconds, which are 3 hours, 46 minutes and 40 seconds. The space after min and hr is
    // part of the text.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, ""},
        {59, "59sec"},
        {60, "60sec"},
        {3600, "60min "},
        {86400, "24hr "},
        {86401, "1days 1sec"},
        {100000, "1days 3hr 46min 40sec"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(TLaunchDialog::DurationText(seconds), text) << seconds;
}

TEST_F(LaunchFormTest, TheDurationIsTheTimeUntilMemoryIsFull) {
    // 8 KB from byte 400: 7792 free bytes, 5194 samples of 12 bits.
    ASSERT_EQ(header.FFreeMemory, 7792u);
    // Ten minutes are 600 seconds, times 5194 samples 3116400 seconds, or 36 days, 1 hour and 40
    // minutes. The partial sample left over from 7792 × 8 / 12 is not counted.
    dialog.Edit2->setText(QStringLiteral("0"));
    dialog.Edit3->setText(QStringLiteral("10"));
    dialog.Edit4->setText(QStringLiteral("00"));
    EXPECT_EQ(dialog.DurationLabel->text().toStdString(),
              TLaunchDialog::DurationText(600ULL * 5194));
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("With this interval, logger wraps at:"));
    const QString duration = dialog.DurationLabel->text();
    // Switching wrap off changes the wording only. The time to fill the memory is the same,
    // whether the logger then stops or starts over.
    dialog.WrapCheckBox->click();
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("With this interval, the duration is:"));
    EXPECT_EQ(dialog.DurationLabel->text(), duration);
}

TEST_F(LaunchFormTest, StartModesSetTheButtonAndThePickers) {
    EXPECT_EQ(dialog.LaunchButton->text(), QStringLiteral("Launch Immediately"));
    EXPECT_FALSE(dialog.DateTimePicker1->isEnabled());
    dialog.DelayedRadioButton->click();
    EXPECT_EQ(dialog.LaunchButton->text(), QStringLiteral("Launch With Delayed Start"));
    EXPECT_TRUE(dialog.DateTimePicker1->isEnabled());
    EXPECT_TRUE(dialog.DateTimePicker2->isEnabled());
    // Hold needs no start time, so the pickers enabled by the delayed mode are disabled again.
    dialog.HoldRadioButton->click();
    EXPECT_EQ(dialog.LaunchButton->text(), QStringLiteral("Hold for Later Launch"));
    EXPECT_FALSE(dialog.DateTimePicker2->isEnabled());
}

TEST_F(LaunchFormTest, SwitchingToUtcShiftsThePickersByTheHostsOffsetOnTheirDate) {
    dialog.DelayedRadioButton->click();
    dialog.DateTimePicker1->setDate(QDate(2024, 1, 15));
    // At 21:30 the five hours to UTC run past midnight, so the date picker has to move along with
    // the time picker: 02:30 on the 16th.
    dialog.DateTimePicker2->setTime(QTime(21, 30, 0));
    dialog.UtcRadioButton->click();
    EXPECT_FALSE(dialog.LocalTimeShown);
    EXPECT_EQ(dialog.DateTimePicker1->date(), QDate(2024, 1, 16));
    EXPECT_EQ(dialog.DateTimePicker2->time(), QTime(2, 30, 0));
    // Going back has to give the exact values set at first, so switching to and fro must not make
    // the start drift.
    dialog.LocalRadioButton->click();
    EXPECT_TRUE(dialog.LocalTimeShown);
    EXPECT_EQ(dialog.DateTimePicker1->date(), QDate(2024, 1, 15));
    EXPECT_EQ(dialog.DateTimePicker2->time(), QTime(21, 30, 0));

    // A start in summer, chosen in winter, is converted at its own date's offset.
    dialog.DateTimePicker1->setDate(QDate(2024, 7, 4));
    dialog.UtcRadioButton->click();
    // In July New York is four hours behind UTC, not five, so 21:30 becomes 01:30. Using today's
    // winter offset would give 02:30.
    EXPECT_EQ(dialog.DateTimePicker1->date(), QDate(2024, 7, 5));
    EXPECT_EQ(dialog.DateTimePicker2->time(), QTime(1, 30, 0));
    dialog.LocalRadioButton->click();
    EXPECT_EQ(dialog.DateTimePicker1->date(), QDate(2024, 7, 4));
    EXPECT_EQ(dialog.DateTimePicker2->time(), QTime(21, 30, 0));
}

// The checks run in a fixed order: the interval, then the start time, then whether the logger
// answers. Each step below clears one obstacle and leaves the next, and the dialog has to stay
// open until none is left.
TEST_F(LaunchFormTest, TheLaunchButtonChecksTheEntriesAndTheLogger) {
    dialog.show();
    // A zero interval.
    dialog.Edit2->setText(QStringLiteral("0"));
    dialog.Edit3->setText(QString());
    dialog.Edit4->setText(QStringLiteral("00"));
    dialog.LaunchButton->click();
    // The whole list is compared, so a zero interval gives this one message and the later checks
    // are not reached.
    EXPECT_EQ(Messages(), (std::vector<std::string>{TLaunchDialog::kZeroInterval}));
    EXPECT_TRUE(dialog.isVisible());

    // A delayed start now counts as passed; Cancel keeps the dialog open.
    dialog.Edit4->setText(QStringLiteral("30"));
    dialog.DelayedRadioButton->click();
    dialog.DateTimePicker1->setDate(QDate(2024, 1, 15));
    // 7:00:00 in New York is 12:00:00 UTC, the very second the calendar was set to. A start equal
    // to the present time counts as passed.
    dialog.DateTimePicker2->setTime(QTime(7, 0, 0));
    desktop.messageAnswers = {platform::kIdCancel};
    dialog.LaunchButton->click();
    EXPECT_EQ(pallix::test::Last(Messages()), TLaunchDialog::kStartPassed);
    EXPECT_TRUE(dialog.isVisible());
    // Settings are stored on acceptance only; a cancelled try must leave nothing for a repeated
    // launch to restore.
    EXPECT_FALSE(dialog.SettingsStored);

    // A logger that no longer answers.
    const std::uint32_t serial = session.FSerialNumber;
    // No logger on the line has this number, so the check for the logger gets no answer.
    session.FSerialNumber = 777;
    // The start still counts as passed, and OK to that message lets the button go on to the check
    // of the logger, whose message is then the last one.
    desktop.messageAnswers = {platform::kIdOk};
    dialog.LaunchButton->click();
    EXPECT_EQ(pallix::test::Last(Messages()), TLaunchDialog::kNotFound);
    EXPECT_TRUE(dialog.isVisible());

    // Accepted: the settings are remembered and the dialog answers OK.
    session.FSerialNumber = serial;
    dialog.DateTimePicker2->setTime(QTime(7, 0, 1));
    dialog.LaunchButton->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_TRUE(dialog.SettingsStored);
    // The entries are stored as they stood in the dialog, the seconds as text, ready to be put
    // back into the fields by a repeated launch.
    EXPECT_EQ(dialog.StoredStartMode, StartMode::Delayed);
    EXPECT_EQ(dialog.StoredSeconds, "30");
    EXPECT_EQ(dialog.StoredStartTime, QTime(7, 0, 1));
}

// Accepting the dialog once fills the stored settings. The fields are then changed as if for
// another logger, and showing the dialog again with RepeatLaunch set has to bring the accepted
// entries back over them.
TEST_F(LaunchFormTest, ARepeatedPassRestoresTheAcceptedSettings) {
    dialog.LaunchDescriptionEdit->setText(QStringLiteral("Pond 3"));
    dialog.Edit3->setText(QStringLiteral("15"));
    dialog.HoldRadioButton->click();
    dialog.StealthCheckBox->setChecked(true);
    dialog.show();
    dialog.LaunchButton->click();
    ASSERT_TRUE(dialog.SettingsStored);

    // The sequence sets the dialog up for the next logger.
    dialog.LaunchDescriptionEdit->setText(QStringLiteral("from the header"));
    dialog.Edit3->setText(QStringLiteral("00"));
    dialog.ImmediateRadioButton->setChecked(true);
    dialog.StealthCheckBox->setChecked(false);
    // The flag has to be set before show(), as the entries are checked right after it with no
    // further call in between.
    dialog.RepeatLaunch = true;
    dialog.show();
    EXPECT_EQ(dialog.LaunchDescriptionEdit->text(), QStringLiteral("Pond 3"));
    EXPECT_EQ(dialog.Edit3->text(), QStringLiteral("15"));
    EXPECT_TRUE(dialog.HoldRadioButton->isChecked());
    // The button's text must follow the restored mode, or it would announce an immediate launch
    // while Hold is chosen.
    EXPECT_EQ(dialog.LaunchButton->text(), QStringLiteral("Hold for Later Launch"));
    EXPECT_TRUE(dialog.StealthCheckBox->isChecked());
    const LaunchChoices choices = dialog.Choices(true);
    EXPECT_EQ(choices.Start, StartMode::Hold);
    // 15 minutes are 900 seconds. This shows that the restored fields also reach the interval
    // handed to the launch, not just the screen.
    EXPECT_EQ(choices.IntervalSeconds, 900u);
    EXPECT_EQ(choices.Description, "Pond 3");
    dialog.CancelButton->click();
    // Cancel ends the dialog with 2 and acceptance with 1, so the caller can tell them apart by
    // the result.
    EXPECT_EQ(dialog.result(), 2);
}

TEST_F(LaunchFormTest, TheLiveDisplayShowsTheReadingAndBothClocks) {
    dialog.show();
    // The tick is called directly and does one round of reading the logger and refreshing the
    // labels, without waiting for the timer.
    dialog.Timer1Timer();
    EXPECT_FALSE(dialog.ReadingLabel->text().isEmpty());
    EXPECT_EQ(dialog.UnitsLabel->text(), QString::fromUtf8("\u00b0 F"));
    // Local time in New York, the logger 7 s behind.
    EXPECT_TRUE(dialog.HostTimeLabel->text().startsWith(QStringLiteral("1/15/2024 7:00:0")))
        << dialog.HostTimeLabel->text().toStdString();
    EXPECT_TRUE(dialog.LoggerTimeLabel->text().startsWith(QStringLiteral("1/15/2024 6:59:5")))
        << dialog.LoggerTimeLabel->text().toStdString();
    // The timer is running again after the tick, and this is expected after a failed tick too, so
    // the display recovers by itself once the logger answers.
    EXPECT_TRUE(dialog.Timer1.isActive());
    SaveScreenshot(dialog, QStringLiteral("cressel-launch-dialog"));

    // Failed ticks are counted; the window shows from the second.
    loggerSim->Faults().silent = true;
    dialog.Timer1Timer();
    EXPECT_EQ(lost.FailureCount(), 1);
    EXPECT_FALSE(lost.isVisible());
    dialog.Timer1Timer();
    EXPECT_TRUE(lost.isVisible());
    EXPECT_TRUE(dialog.Timer1.isActive());
    loggerSim->Faults().silent = false;
    // A single good tick hides the window again. The count checked further down is 0, so the
    // earlier failures are forgotten as well.
    dialog.Timer1Timer();
    EXPECT_FALSE(lost.isVisible());

    // Cancel during a tick's wait ends it without counting, and leaves the timer off.
    ui.onTurn = [&] {
        // The visibility check keeps Cancel from being pressed again on later turns, after the
        // dialog has closed.
        if (dialog.isVisible()) dialog.CancelButton->click();
    };
    dialog.Timer1Timer();
    // The hook is removed once it has done its work, so that later turns do not run it.
    ui.onTurn = nullptr;
    // A tick ended by the user is not a lost connection, so it must not add to the count.
    EXPECT_EQ(lost.FailureCount(), 0);
    EXPECT_FALSE(dialog.Timer1.isActive());
    EXPECT_EQ(dialog.result(), 2);
}

class StatusFormTest : public LoggerFormTest {
  protected:
    TLoggerStatus status{session, header, ui, lost};

    // The status of a logger whose 5194 samples are all still free.
    void ExpectNothingUsed(const char* launchStatus) {
        // With nothing used, the share is 0 % and the remaining number is the full capacity of
        // 5194 samples.
        EXPECT_EQ(status.LaunchStatusLabel->text(), QString::fromUtf8(launchStatus));
        EXPECT_EQ(status.MemoryUsedLabel->text(), QStringLiteral("0"));
        EXPECT_EQ(status.PercentUsedLabel->text(), QStringLiteral("0 %"));
        EXPECT_EQ(status.MemoryRemainingLabel->text(), QStringLiteral("5194"));
    }
};

TEST_F(StatusFormTest, IntervalAndOffsetTexts) {
    // Parts that are zero are left out, even between two others: 3601 seconds have no minutes. A
    // part of one takes the singular, and an interval of 0 gives an empty text.
    const std::pair<unsigned, const char*> intervals[] = {
        {0, ""},
        {3600, "1 hour"},
        {5400, "1 hour, 30 minutes"},
        {3601, "1 hour, 1 second"},
        {7320, "2 hours, 2 minutes"},
        {59, "59 seconds"},
        {61, "1 minute, 1 second"},
    };
    for (const auto& [seconds, text] : intervals) EXPECT_EQ(IntervalText(seconds), text) << seconds;
    // The sign has to be worked out apart from the hours: -30 minutes have an hour part of 0,
    // which by itself would lose the minus. Zero is written with a plus.
    const std::pair<int, const char*> offsets[] = {
        {-300, "-5:00"}, {330, "+5:30"}, {-30, "-0:30"},
        {-330, "-5:30"}, {60, "+1:00"},  {0, "+0:00"},
    };
    for (const auto& [minutes, text] : offsets) EXPECT_EQ(OffsetText(minutes), text) << minutes;
}

TEST_F(StatusFormTest, ALoggerOnHoldShowsNothingUsed) {
    // Writing a launch block loads a setup without starting the logger.
    ASSERT_TRUE(
        session.WriteMemory(header.LaunchBlockPos(kIntervalPos), std::string("\x0e\x10", 2)));
    // The two bytes just written are an interval of 3600 seconds, 0E10 in hex, with the high byte
    // first. The image had this interval already, so it is the write into the launch block that
    // puts the logger on hold, not the value.
    status.show();
    status.RefreshStatus();
    ExpectNothingUsed("Logger setup loaded, awaiting launch");
    EXPECT_EQ(status.NumberOfWrapsLabel->text(), QStringLiteral("0"));
    // The host is 7 seconds ahead of the logger, as set up by the fixture.
    EXPECT_EQ(status.TimeDifferenceLabel->text(), QStringLiteral("7"));
    EXPECT_FALSE(lost.isVisible());
}

TEST_F(StatusFormTest, ANeverLaunchedLoggerShowsNothingUsed) {
    auto memory = sim::CresselMemory::From(sim::CresselImage().Serial(520118).Build());
    ASSERT_TRUE(memory);
    // Its write pointer at 0, below the data start.
    memory->SetLaunch(sim::CresselMemory::kDataEnd, 4, 0);
    // The second logger joins the one already on the line, so the session has to identify it by
    // number before it is talked to.
    simLine.Add(std::make_unique<sim::CresselLogger>(*memory));
    ASSERT_TRUE(session.Identify(520118));
    // The status window works from the shared header, which still describes the first logger until
    // it is read again.
    ASSERT_TRUE(ReadHeader(session, ui, header));
    status.show();
    status.RefreshStatus();
    // Taking the data start from a write pointer of 0 would give a negative amount, so the number
    // used has to come out as 0 and the remainder as the full capacity.
    ExpectNothingUsed("Logger is not launched");
    EXPECT_FALSE(lost.isVisible());
}

// Launched for a start an hour on, the logger says it awaits the start and has used
// nothing; once the start has passed it logs.
TEST_F(StatusFormTest, ALoggerAwaitingItsStartSaysSoUntilItLogs) {
    LaunchChoices choices;
    choices.IntervalSeconds = 600;
    choices.Start = StartMode::Delayed;
    // The start is given in UTC, so 13:00 is one hour after the fixture's noon, whatever the
    // host's time zone.
    choices.LocalTimeShown = false;
    // A tm structure counts its years from 1900 and its months from 0, so month 0 is January.
    choices.StartDateTime.tm_year = 2024 - 1900;
    choices.StartDateTime.tm_mon = 0;
    choices.StartDateTime.tm_mday = 15;
    choices.StartDateTime.tm_hour = 13;
    FakeResult result;
    LaunchLogger(header, session, choices, result, LoggerTimeToCalTime(kWinterNoon));
    ASSERT_FALSE(result.entries.empty());
    // The launch changed the logger's memory, so the header is read again before the status is
    // built on it.
    ASSERT_TRUE(ReadHeader(session, ui, header));
    EXPECT_EQ(loggerSim->StateFlags() & sim::CresselLogger::kAwaitingStart,
              sim::CresselLogger::kAwaitingStart);

    // Awaiting the start and being on hold are different states. This logger counts as launched
    // although it has not taken a sample.
    EXPECT_FALSE(session.IsOnHold());
    EXPECT_TRUE(session.FAwaitingStart);
    EXPECT_TRUE(session.FLaunched);
    status.show();
    status.RefreshStatus();
    ExpectNothingUsed("Logger launched, awaiting start time");
    SaveScreenshot(status, QStringLiteral("cressel-logger-status-awaiting-start"));

    // Twenty-five minutes past the start: three samples.
    clock.Advance((3600 + 1500) * 1000);
    status.RefreshStatus();
    EXPECT_FALSE(session.FAwaitingStart);
    EXPECT_EQ(status.LaunchStatusLabel->text(),
              QStringLiteral("Logger is launched and logging data"));
    // At an interval of 600 seconds the samples fall at 0, 600 and 1200 seconds after the start,
    // and the next one would come at 1800, past the 1500 reached here.
    EXPECT_EQ(status.MemoryUsedLabel->text(), QStringLiteral("3"));
    EXPECT_FALSE(lost.isVisible());
}

TEST_F(StatusFormTest, ALoggingLoggerShowsItsSamplesAndItsHeader) {
    // Launched an hour and a half ago with a one-hour interval: two samples so far.
    LaunchChoices choices;
    choices.IntervalSeconds = 3600;
    choices.Description = "Pond 3";
    FakeResult result;
    // Host and logger are both set back 5400 seconds before the launch, so they agree when it is
    // made. The clock is then moved forward to noon again.
    clock.SetCalendar(LoggerTimeToCalTime(kWinterNoon - 5400));
    loggerSim->SetClock(kWinterNoon - 5400);
    LaunchLogger(header, session, choices, result, LoggerTimeToCalTime(kWinterNoon - 5400));
    ASSERT_FALSE(result.entries.empty());
    ASSERT_EQ(result.entries.back().text, "Logger launched");
    // The simulated logger follows this clock, so moving it on makes the samples at 0 and 3600
    // seconds come due; the third would be at 7200.
    clock.Advance(5400 * 1000);
    ASSERT_TRUE(ReadHeader(session, ui, header));

    status.show();
    EXPECT_EQ(status.SerialNumberLabel->text(), QStringLiteral("520117"));
    EXPECT_EQ(status.DescriptionLabel->text(), QStringLiteral("Pond 3"));
    EXPECT_EQ(status.SampleIntervalLabel->text(), QStringLiteral("1 hour"));
    EXPECT_EQ(status.WrapEnabledLabel->text(), QStringLiteral("Enabled"));
    EXPECT_EQ(status.StealthModeLabel->text(), QStringLiteral("Disabled"));
    EXPECT_EQ(status.TimeZoneOffsetLabel->text(), QStringLiteral("-5:00"));
    // Launched at 10:30 UTC, which is 5:30 in New York. The choice of UTC below changes the same
    // label without a new exchange being asked for by the test.
    EXPECT_TRUE(status.LoggingTimeLabel->text().startsWith(QStringLiteral("1/15/2024 5:30:0")))
        << status.LoggingTimeLabel->text().toStdString();
    status.UTCRadioButton->click();
    EXPECT_TRUE(status.LoggingTimeLabel->text().startsWith(QStringLiteral("1/15/2024 10:30:0")))
        << status.LoggingTimeLabel->text().toStdString();
    // Local time is chosen again because the host's time is checked further down as 7:00.
    status.LocalTimeRadioButton->click();

    status.RefreshStatus();
    EXPECT_EQ(status.LaunchStatusLabel->text(),
              QStringLiteral("Logger is launched and logging data"));
    EXPECT_EQ(status.MemoryUsedLabel->text(), QStringLiteral("2"));
    // Two of 5194 samples are used, which leaves 5192. The share is about 0.04 percent and shows
    // as 0.
    EXPECT_EQ(status.MemoryRemainingLabel->text(), QStringLiteral("5192"));
    EXPECT_EQ(status.PercentUsedLabel->text(), QStringLiteral("0 %"));
    EXPECT_TRUE(status.ReadingLabel->text().endsWith(QString::fromUtf8("\u00b0 F")));
    EXPECT_TRUE(status.HostTimeLabel->text().startsWith(QStringLiteral("1/15/2024 7:00:")));
    SaveScreenshot(status, QStringLiteral("cressel-logger-status"));

    // Failed refreshes keep the values and are counted; Done aborts and closes.
    loggerSim->Faults().silent = true;
    status.RefreshStatus();
    status.RefreshStatus();
    EXPECT_TRUE(lost.isVisible());
    // The last good values stay on the screen while the logger does not answer, so a failed
    // refresh is not mistaken for an empty memory.
    EXPECT_EQ(status.MemoryUsedLabel->text(), QStringLiteral("2"));
    status.DoneButton->click();
    EXPECT_FALSE(status.isVisible());
    // Done also takes down the window about lost communications, which would otherwise remain with
    // nothing left to update it.
    EXPECT_FALSE(lost.isVisible());
    EXPECT_FALSE(status.Timer1.isActive());
}

TEST_F(StatusFormTest, TheCalibrationTextsShowTheDegreeSignAndTheRegionalDate) {
    // The reference is 25.0 °C, shown as 77.00 in Fahrenheit: 25 × 9 / 5 + 32.
    loggerSim->SetNist(
        sim::CresselNist{25.0f, sim::CresselLogger::RawForCelsius(25.0), 9511, 4417});
    // A regional date format with a letter outside ASCII, as the system gives it.
    session.ShortDateFormat = "%d.%m.%Y \xD0\xB3.";
    ASSERT_TRUE(session.ReadNistInformation());
    status.show();
    // The format carries the letter as the two UTF-8 bytes D0 B3. The label has to decode them
    // into one character; read as Latin-1 they would show as two.
    EXPECT_TRUE(status.NISTTestDateLabel->text().endsWith(QString::fromUtf8(" \u0433.")))
        << status.NISTTestDateLabel->text().toStdString();
    EXPECT_EQ(status.NISTReferenceTemperatureLabel->text(), QString::fromUtf8("77.00\u00b0 F"));
    EXPECT_TRUE(status.NISTLoggerTemperatureLabel->text().endsWith(QString::fromUtf8("\u00b0 F")))
        << status.NISTLoggerTemperatureLabel->text().toStdString();
    // Choosing Celsius has to rewrite both temperatures at once, with no refresh of the status in
    // between.
    status.CelciusRadioButton->click();
    EXPECT_EQ(status.NISTReferenceTemperatureLabel->text(), QString::fromUtf8("25.00\u00b0 C"));
    EXPECT_TRUE(status.NISTLoggerTemperatureLabel->text().endsWith(QString::fromUtf8("\u00b0 C")))
        << status.NISTLoggerTemperatureLabel->text().toStdString();
    status.hide();
}

TEST_F(StatusFormTest, AHiddenWindowsTimerStopsAtItsNextTick) {
    status.show();
    // The timer is started here so that it is surely running when the window closes.
    status.Timer1.start(1000);
    QTest::keyClick(&status, Qt::Key_Escape);
    // Escape gives 2, not the 0 that a plain QDialog reports when it is rejected.
    EXPECT_EQ(status.result(), 2);
    EXPECT_TRUE(status.Timer1.isActive());
    const std::size_t frames = session.FLastFrame.size();
    // The last frame is cleared so that any exchange made by the coming tick would leave a trace.
    // It must stay empty, since a hidden window has no reason to use the line.
    session.FLastFrame.clear();
    status.Timer1Timer();
    EXPECT_FALSE(status.Timer1.isActive());
    EXPECT_TRUE(session.FLastFrame.empty()) << frames;
}

TEST_F(StatusFormTest, ShiftCtrlOnTheBatteryShowsItsByte) {
    // The byte has to be read first, because the message shows the value held in the session.
    ASSERT_TRUE(session.ReadBattery());
    status.GroupBox10Click(Qt::ShiftModifier);
    EXPECT_TRUE(Messages().empty());
    // Shift alone did nothing above; both keys together are needed. The byte is shown as two hex
    // digits, so a value of 10 would read 0A.
    status.GroupBox10Click(Qt::ShiftModifier | Qt::ControlModifier);
    char expected[32];
    std::snprintf(expected, sizeof expected, "Battery state: %02X", session.FBatteryPercent);
    EXPECT_EQ(Messages(), (std::vector<std::string>{expected}));
}

}  // namespace
}  // namespace pallix::applets::test
