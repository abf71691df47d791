// Dialux's "Logger Status" window against the simulated logger: the header's part, the
// alert limits and parameters in their texts, each launch state, the memory by the
// sensors logged, the battery read once a show, the commands of a refresh, lost
// communications, and closing in the middle of a refresh.
#include <QTest>

#include "applets/common/LoggerTime.h"
#include "sim/DialuxMemory.h"
#include "tests/dialux/windows/DialuxWindows.h"

namespace pallix::applets::dialux::test {
namespace {

using pallix::test::SaveScreenshot;
using Letters = std::vector<std::string>;

// Tests change what the window shows in two ways. SetLaunchByte and SetLaunchWord alter the header
// copy the main window holds, so FormShow or show() must run before a label follows. Commands sent
// through the main window, and settings made on the simulated logger, change the logger itself,
// and RefreshStatus brings those in. Call Status() before either setter, because it reads the
// header they alter.
class StatusWindowTest : public DialuxWindowTest {
  protected:
    // The main window with the logger checked and its header read; the clocks in the
    // United States' short formats, whatever the desktop's are.
    TLoggerStatus& Status() {
        TMain& main = Main();
        // The # flag drops leading zeros, which is why the tests expect "1/15/2024 5:05:00" and
        // not "01/15/2024 05:05:00".
        main.LoggerStatus->DateTimeFormat = "%#m/%#d/%Y %#I:%M:%S %p";
        // EXPECT and not ASSERT: an ASSERT returns without a value, which a function returning a
        // reference cannot do. After a failed check the test therefore runs on with whatever
        // header there is.
        EXPECT_TRUE(main.ContactLogger());
        EXPECT_TRUE(main.ReadAndShowHeader());
        return *main.LoggerStatus;
    }
    // The position serves both as an index into the header copy, in the two setters, and as the
    // address given to WriteMemory when a test changes the logger's own launch block.
    int LaunchField(int field, int size) { return Main().Header.LaunchFieldPos(field, size); }
    void SetLaunchByte(int field, std::uint8_t value) {
        Main().Header.SetHeaderByte(LaunchField(field, 1), value);
    }
    void SetLaunchWord(int field, std::uint16_t value) {
        Main().Header.SetHeaderWord(LaunchField(field, 2), value);
    }
};

// Follows one window from show() through its first refresh: the header's labels are there at once,
// while the launch status, memory, readings and clocks are checked after RefreshStatus.
TEST_F(StatusWindowTest, ALoggingLoggerShowsItsHeaderReadingsAndMemory) {
    TLoggerStatus& status = Status();
    EXPECT_EQ(status.windowTitle(), QStringLiteral("Logger Status"));
    status.show();
    EXPECT_EQ(status.SerialNumberLabel->text(), QStringLiteral("630042"));
    EXPECT_EQ(status.DescriptionLabel->text(), QStringLiteral("Archive room"));
    EXPECT_EQ(status.SampleIntervalLabel->text(), QStringLiteral("10 minutes"));
    EXPECT_EQ(status.WrapEnabledLabel->text(), QStringLiteral("Enabled"));
    EXPECT_EQ(status.TimeZoneOffsetLabel->text(), QStringLiteral("-5:00"));
    EXPECT_TRUE(status.LocalTimeRadioButton->isChecked());
    EXPECT_TRUE(status.FahrenheitRadioButton->isChecked());
    EXPECT_TRUE(status.LoggingTimeLabel->text().startsWith(QStringLiteral("1/15/2024 5:05:00")))
        << status.LoggingTimeLabel->text().toStdString();
    // The same moment in UTC: with the offset of -5:00, 5:05:00 local becomes 10:05:00. The button
    // goes back to local time afterwards because the host and logger clocks below are expected in
    // local time.
    status.UTCRadioButton->click();
    EXPECT_TRUE(status.LoggingTimeLabel->text().startsWith(QStringLiteral("1/15/2024 10:05:00")))
        << status.LoggingTimeLabel->text().toStdString();
    status.LocalTimeRadioButton->click();
    // Still empty after show(), since the launch status comes from the logger and not from the
    // header.
    EXPECT_TRUE(status.LaunchStatusLabel->text().isEmpty());

    // The logger's clock runs 7 s behind the host's.
    dialux->SetClock(kWinterNoon - 7);
    status.RefreshStatus();
    EXPECT_EQ(status.LaunchStatusLabel->text(),
              QStringLiteral("Logger is launched and logging data"));
    EXPECT_EQ(status.BytesPerSample, 2);
    EXPECT_EQ(status.MemoryUsedLabel->text(), QStringLiteral("12"));
    // 8 KB less the 400-byte header, two bytes a sample.
    EXPECT_EQ(status.MemoryRemainingLabel->text(), QStringLiteral("3884"));
    // 12 of 3896 samples is about 0.3 percent, which shows as a whole 0.
    EXPECT_EQ(status.PercentUsedLabel->text(), QStringLiteral("0 %"));
    EXPECT_EQ(status.NumberOfWrapsLabel->text(), QStringLiteral("0"));
    EXPECT_TRUE(status.ReadingLabel->text().endsWith(QString::fromUtf8("\u00b0 F")));
    EXPECT_TRUE(status.HumidityLabel->text().endsWith(QStringLiteral(" %")));
    EXPECT_TRUE(status.HostTimeLabel->text().startsWith(QStringLiteral("1/15/2024 7:00:")))
        << status.HostTimeLabel->text().toStdString();
    // Host noon UTC is 7:00:00 local, so a clock 7 s behind reads 6:59:53. The last digit is left
    // out of the comparison. The difference below is positive when the logger is behind the host.
    EXPECT_TRUE(status.LoggerTimeLabel->text().startsWith(QStringLiteral("1/15/2024 6:59:5")))
        << status.LoggerTimeLabel->text().toStdString();
    EXPECT_EQ(status.TimeDifferenceLabel->text(), QStringLiteral("7"));
    status.hide();
}

// Each case starts from the same logging image with 12 samples and brings the logger into one
// state. Stopping keeps the 12 samples counted, while new parameters or a start still to come show
// 0 used and all 3896 remaining.
TEST_F(StatusWindowTest, EachStateHasItsTextAndNothingIsUsedBeforeTheStart) {
    struct Case {
        const char* name;
        std::function<void(TMain&)> make;
        const char* text;
        const char* used;
        const char* remaining;
    };
    const Case cases[] = {
        {"logging", [](TMain&) {}, "Logger is launched and logging data", "12", "3884"},
        {"stopped", [](TMain& main) { ASSERT_TRUE(main.StopLogging()); }, "Logger is not launched",
         "12", "3884"},
        {"parameters loaded",
         [this](TMain& main) {
             // An ASSERT inside these functions returns from the function alone. The failure is
             // reported, but the loop goes on to the window checks of the same case.
             ASSERT_TRUE(main.StopLogging());
             // The two bytes are the interval with the high byte first, 0x0258 = 600. Writing to
             // the stopped logger without launching it is what leaves it waiting for a launch.
             ASSERT_TRUE(main.WriteMemory(LaunchField(LaunchBlock::kInterval, 2),
                                          std::string("\x02\x58", 2)));
         },
         "Logger parameters loaded, awaiting launch", "0", "3896"},
        {"awaiting start",
         [this](TMain& main) {
             ASSERT_TRUE(main.StopLogging());
             // One hour past noon, the time these tests run at, so the launched logger has not
             // reached its start.
             const std::uint32_t start = kWinterNoon + 3600;
             // The start time goes out as four bytes, the highest first, as the interval does
             // above.
             const std::string at{static_cast<char>(start >> 24), static_cast<char>(start >> 16),
                                  static_cast<char>(start >> 8), static_cast<char>(start)};
             // The start time must be in the logger before StartLogging, or the launch would go by
             // the time already stored there.
             ASSERT_TRUE(main.WriteMemory(LaunchField(LaunchBlock::kStartTime, 4), at));
             ASSERT_TRUE(main.StartLogging());
         },
         "Logger is launched and awaiting start time", "0", "3896"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new logger for each case, because the functions in the table stop it and write to its
        // memory, and the next case would inherit that.
        UseLogger(LoggingImage());
        ASSERT_TRUE(Main().OpenPort("COM1"));
        TLoggerStatus& status = Status();
        // The change comes after Status(), so the logger is contacted and its header read while it
        // is still logging.
        c.make(Main());
        status.show();
        status.RefreshStatus();
        EXPECT_EQ(status.LaunchStatusLabel->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(status.MemoryUsedLabel->text(), QString::fromLatin1(c.used));
        EXPECT_EQ(status.MemoryRemainingLabel->text(), QString::fromLatin1(c.remaining));
        status.hide();
    }
}

// With the write pointer below the start of the data, the difference between the two would be
// negative. The window must count it as 0 used and leave all 3896 records free.
TEST_F(StatusWindowTest, ANeverLaunchedLoggerShowsNothingUsed) {
    auto memory = sim::DialuxMemory::From(sim::DialuxImage().Serial(630043).Build());
    ASSERT_TRUE(memory);
    // Its write pointer at 0, below the data start.
    memory->SetLaunch(sim::DialuxMemory::kDataEnd, 4, 0);
    // Replacing dialux lets go of the logger held before, so the raw pointer in logger has to be
    // set to the new one before the next command. The new logger also needs its clock set again.
    dialux = std::make_unique<sim::DialuxLogger>(*memory);
    dialux->SetClock(kWinterNoon);
    logger = dialux.get();
    TLoggerStatus& status = Status();
    status.show();
    status.RefreshStatus();
    EXPECT_EQ(status.LaunchStatusLabel->text(), QStringLiteral("Logger is not launched"));
    EXPECT_EQ(status.MemoryUsedLabel->text(), QStringLiteral("0"));
    EXPECT_EQ(status.PercentUsedLabel->text(), QStringLiteral("0 %"));
    // 8 KB less the 400-byte header, two bytes a record.
    EXPECT_EQ(status.MemoryRemainingLabel->text(), QStringLiteral("3896"));
    status.hide();
}

// The 8192 bytes less the 400-byte header leave 7792. With one sensor that is 7792 samples, less
// 12 used = 7780; with two it is 3896, less 12 = 3884. The number used stays 12 because it counts
// samples, not bytes.
TEST_F(StatusWindowTest, SamplesCountOneByteForEachSensorLogged) {
    struct Case {
        bool temperature;
        bool humidity;
        int bytes;
        const char* remaining;
    };
    const Case cases[] = {
        {true, false, 1, "7780"},
        {false, true, 1, "7780"},
        {true, true, 2, "3884"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.temperature << c.humidity);
        UseLogger(LoggingImage().Sensors(c.temperature, c.humidity));
        ASSERT_TRUE(Main().OpenPort("COM1"));
        TLoggerStatus& status = Status();
        status.show();
        status.RefreshStatus();
        EXPECT_EQ(status.BytesPerSample, c.bytes);
        EXPECT_EQ(status.MemoryUsedLabel->text(), QStringLiteral("12"));
        EXPECT_EQ(status.MemoryRemainingLabel->text(), QString::fromLatin1(c.remaining));
        status.hide();
    }
    // A header with neither sensor still divides by one.
    SetLaunchByte(LaunchBlock::kTemperature, 0);
    SetLaunchByte(LaunchBlock::kHumidity, 0);
    // FormShow alone works out the bytes per sample from the header, so no refresh is needed here.
    Main().LoggerStatus->FormShow();
    EXPECT_EQ(Main().LoggerStatus->BytesPerSample, 1);
}

// The two limit words are laid out in opposite ways. The temperature word has the low limit in its
// high byte and the high limit in its low byte; the humidity word has the high limit in its high
// byte. In both, 0xFF in the high byte and 0x00 in the low byte mean off.
TEST_F(StatusWindowTest, AlertLimitsShowTheirValuesOrOff) {
    const std::uint8_t cold = sim::DialuxLogger::RawForCelsius(15);
    const std::uint8_t warm = sim::DialuxLogger::RawForCelsius(30);
    struct Case {
        std::uint16_t temperature;
        std::uint16_t humidity;
        const char* tempHigh;
        const char* tempLow;
        const char* humidityHigh;
        const char* humidityLow;
    };
    // In the second row 0x5014 splits into 0x50 = 80% high and 0x14 = 20% low. In the last row a
    // humidity high byte of 0 is a real limit of 0%, while the low byte of 0 is off. A raw byte
    // has coarse steps, so 15 degrees comes back as 15.3C, which is 59.5F.
    const Case cases[] = {
        {0xFF00, 0xFF00, "Off", "Off", "Off", "Off"},
        {static_cast<std::uint16_t>(cold << 8 | warm), 0x5014, "86.6F", "59.5F", "80%", "20%"},
        {static_cast<std::uint16_t>(0xFF00 | warm), 0xFF01, "86.6F", "Off", "Off", "1%"},
        {static_cast<std::uint16_t>(cold << 8), 0x0000, "Off", "59.5F", "0%", "Off"},
    };
    TLoggerStatus& status = Status();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.temperature << " " << c.humidity);
        SetLaunchWord(LaunchBlock::kTemperatureLimits, c.temperature);
        SetLaunchWord(LaunchBlock::kHumidityLimits, c.humidity);
        status.FormShow();
        EXPECT_EQ(status.TempHighLabel->text(), QString::fromLatin1(c.tempHigh));
        EXPECT_EQ(status.TempLowLabel->text(), QString::fromLatin1(c.tempLow));
        EXPECT_EQ(status.HumidityHighLabel->text(), QString::fromLatin1(c.humidityHigh));
        EXPECT_EQ(status.HumidityLowLabel->text(), QString::fromLatin1(c.humidityLow));
    }

    // Celsius redraws the limits at once; the reading follows at the next refresh.
    status.show();
    // A refresh first, so that there is a Fahrenheit reading to compare with after the click.
    status.RefreshStatus();
    const QString reading = status.ReadingLabel->text();
    status.CelciusRadioButton->click();
    EXPECT_EQ(status.TempLowLabel->text(), QStringLiteral("15.3C"));
    EXPECT_EQ(status.ReadingLabel->text(), reading);
    status.RefreshStatus();
    EXPECT_TRUE(status.ReadingLabel->text().endsWith(QString::fromUtf8("\u00b0 C")));
    status.hide();

    // A logger launched in Celsius shows Celsius.
    SetLaunchByte(LaunchBlock::kMetric, 1);
    status.FormShow();
    EXPECT_TRUE(status.CelciusRadioButton->isChecked());
    EXPECT_EQ(status.TempLowLabel->text(), QStringLiteral("15.3C"));
}

// Any hold value other than 0 reads as held until the host makes contact, as the cases with 1 and
// 2 show. The delay is in seconds and leaves out units that are zero: 90 is "1 minute, 30 seconds"
// and 3600 is "1 hour".
TEST_F(StatusWindowTest, AlertParametersInWords) {
    struct Case {
        std::uint8_t lowBattery;
        std::uint8_t held;
        std::uint8_t closed;
        std::uint16_t delay;
        // In the order the checks below use: low battery alert, hold, contacts, delay.
        const char* texts[4];
    };
    const Case cases[] = {
        {0, 0, 0, 0, {"Disabled", "Sensor readings within limits", "Normally open", "None"}},
        {1,
         1,
         1,
         90,
         {"Enabled", "Host has contacted logger", "Normally closed", "1 minute, 30 seconds"}},
        {0, 2, 0, 3600, {"Disabled", "Host has contacted logger", "Normally open", "1 hour"}},
    };
    TLoggerStatus& status = Status();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        SetLaunchByte(LaunchBlock::kLowBatteryAlert, c.lowBattery);
        SetLaunchByte(LaunchBlock::kAlertHeld, c.held);
        SetLaunchByte(LaunchBlock::kNormallyClosed, c.closed);
        SetLaunchWord(LaunchBlock::kAlertDelay, c.delay);
        status.FormShow();
        EXPECT_EQ(status.SetAlertOnLowBatteryLabel->text(), QString::fromLatin1(c.texts[0]));
        EXPECT_EQ(status.MaintainUntilLabel->text(), QString::fromLatin1(c.texts[1]));
        EXPECT_EQ(status.AlertContactsLabel->text(), QString::fromLatin1(c.texts[2]));
        EXPECT_EQ(status.AlertDelayLabel->text(), QString::fromLatin1(c.texts[3]));
    }
}

// Two scales are covered. At version 70 and 72, and at version 60 with model byte 4, the battery
// byte is rescaled: 144 gives 0, 150 gives 6, 200 gives 68 and 255 gives 100. At version 69 with
// model byte 3 the byte is the gauge value as it stands, 40 for 40.
TEST_F(StatusWindowTest, TheBatteryGaugeByVersionAndModel) {
    struct Case {
        std::uint8_t battery;
        std::uint8_t version;
        std::uint8_t model2;
        int gauge;
    };
    const Case cases[] = {
        {200, 70, 0, 68}, {150, 70, 0, 6},   {144, 70, 0, 0}, {255, 72, 0, 100},
        {150, 60, 4, 6},  {100, 69, 3, 100}, {40, 69, 3, 40},
    };
    TLoggerStatus& status = Status();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int{c.battery} << " " << int{c.version} << " " << int{c.model2});
        dialux->SetBattery(c.battery);
        dialux->SetVersion(c.version);
        dialux->SetModel({0x00, 0x02, c.model2, 0x00});
        // The logger is contacted again after its version and model change. Hiding the window at
        // the end of each case matters too, since the battery is read once a show.
        ASSERT_TRUE(Main().ContactLogger());
        status.show();
        status.RefreshStatus();
        EXPECT_EQ(status.BatteryGauge->value(), c.gauge);
        status.hide();
    }
}

// HeardCount marks a place in the commands heard and HeardFrom gives those after it. The second
// refresh of the same show leaves out the T at the start and the G at the end, so the gauge stays
// at 68 although the battery is now at 150.
TEST_F(StatusWindowTest, ARefreshAsksInItsOrderAndTheBatteryOnceAShow) {
    TLoggerStatus& status = Status();
    dialux->SetBattery(200);
    status.show();
    std::size_t heard = HeardCount();
    status.RefreshStatus();
    EXPECT_EQ(HeardFrom(heard), (Letters{"T", "C1", "C2", "K", "M", "O", "O", "E", "G"}));
    EXPECT_EQ(status.BatteryGauge->value(), 68);

    dialux->SetBattery(150);
    heard = HeardCount();
    status.RefreshStatus();
    EXPECT_EQ(HeardFrom(heard), (Letters{"C1", "C2", "K", "M", "O", "O", "E"}));
    EXPECT_EQ(status.BatteryGauge->value(), 68);

    // A failed battery read is tried again at the next refresh.
    status.hide();
    status.show();
    sim::DialuxFaults faults;
    // Only G goes unanswered; the rest of the refresh succeeds, and the battery read stays
    // pending.
    faults.command = 'G';
    faults.silent = true;
    dialux->SetFaults(faults);
    status.RefreshStatus();
    EXPECT_TRUE(status.BatteryPending);
    dialux->SetFaults({});
    heard = HeardCount();
    status.RefreshStatus();
    EXPECT_EQ(pallix::test::Last(HeardFrom(heard)), "G");
    EXPECT_EQ(status.BatteryGauge->value(), 6);
    status.hide();
}

// One failed refresh is tolerated and the second in a row brings up the display. A refresh that
// succeeds hides it and starts the count again, so the clock fault below needs two failures as
// well.
TEST_F(StatusWindowTest, FailingRefreshesKeepTheValuesAndBringUpLostCommunications) {
    TLoggerStatus& status = Status();
    TLostCommunicationsDisplay& lost = *Main().LostCommunicationsDisplay;
    SetLaunchWord(LaunchBlock::kTemperatureLimits,
                  static_cast<std::uint16_t>(sim::DialuxLogger::RawForCelsius(15) << 8 |
                                             sim::DialuxLogger::RawForCelsius(30)));
    // 0x46 and 0x14 are limits of 70% and 20%. These launch values are set before show() so that
    // the screenshot has its limits and delay filled in.
    SetLaunchWord(LaunchBlock::kHumidityLimits, 0x4614);
    SetLaunchWord(LaunchBlock::kAlertDelay, 90);
    status.show();
    status.RefreshStatus();
    SaveScreenshot(status, QStringLiteral("dialux-logger-status"));
    sim::DialuxFaults faults;
    faults.silent = true;
    dialux->SetFaults(faults);
    status.RefreshStatus();
    EXPECT_FALSE(lost.isVisible());
    status.RefreshStatus();
    EXPECT_TRUE(lost.isVisible());
    EXPECT_EQ(status.MemoryUsedLabel->text(), QStringLiteral("12"));
    dialux->SetFaults({});
    status.RefreshStatus();
    EXPECT_FALSE(lost.isVisible());

    // A clock that does not answer counts too.
    faults.command = 'K';
    dialux->SetFaults(faults);
    status.RefreshStatus();
    status.RefreshStatus();
    EXPECT_TRUE(lost.isVisible());
    dialux->SetFaults({});
    status.hide();
}

// Without free memory a percentage would divide by zero, so a dash stands in its place. The
// remaining count stops at 0 where 0 - 12 would be negative, and the 12 samples are still shown as
// used.
TEST_F(StatusWindowTest, AMemoryWithoutFreeBytesShowsNothingUsed) {
    TLoggerStatus& status = Status();
    Main().Header.FFreeMemory = 0;
    status.show();
    status.RefreshStatus();
    EXPECT_EQ(status.PercentUsedLabel->text(), QStringLiteral("-"));
    EXPECT_EQ(status.MemoryUsedLabel->text(), QStringLiteral("12"));
    EXPECT_EQ(status.MemoryRemainingLabel->text(), QStringLiteral("0"));
    status.hide();
}

// Closing must end the refresh after the command in progress: of the whole sequence only T is
// heard, the timer stops, and the unfinished refresh does not count as a lost communication.
TEST_F(StatusWindowTest, OKInTheMiddleOfARefreshEndsItAndTheTimer) {
    TLoggerStatus& status = Status();
    TLostCommunicationsDisplay& lost = *Main().LostCommunicationsDisplay;
    // One failure is counted beforehand to show that show() sets the count back to 0.
    lost.CountFailure();
    status.show();
    EXPECT_EQ(lost.FailureCount(), 0);
    status.Timer1.start();
    const std::size_t heard = HeardCount();
    // Presses OK once the refresh has sent its first command. The visibility check keeps it from
    // pressing again after the window has closed.
    hooks->onTurn = [&] {
        if (status.isVisible() && HeardCount() > heard) status.OKButton->click();
    };
    status.Timer1Timer();
    // The hook refers to local variables of this test, so it must not stay behind.
    hooks->onTurn = nullptr;
    EXPECT_FALSE(status.isVisible());
    EXPECT_EQ(status.result(), 1);
    EXPECT_FALSE(status.Timer1.isActive());
    EXPECT_EQ(lost.FailureCount(), 0);
    EXPECT_EQ(HeardFrom(heard), Letters{"T"});

    // Esc closes with 2 and stops the timer.
    status.show();
    status.Timer1.start();
    QTest::keyClick(&status, Qt::Key_Escape);
    EXPECT_EQ(status.result(), 2);
    EXPECT_FALSE(status.Timer1.isActive());
}

TEST_F(StatusWindowTest, TheStatusCommandShowsTheWindowAfterTheCheck) {
    TMain& main = Main();
    // The script takes the place of the user while the dialog runs. It calls the timer's method
    // directly and so does not wait for an interval to pass. The timer must already be running
    // when the dialog opens and be stopped once it has closed.
    desktop.dialogScripts.push_back([&](QDialog& dialog) {
        auto& status = dynamic_cast<TLoggerStatus&>(dialog);
        EXPECT_TRUE(status.Timer1.isActive());
        EXPECT_FALSE(main.LoggerCheckMessage->isVisible());
        status.show();
        status.Timer1Timer();
        EXPECT_EQ(status.LaunchStatusLabel->text(),
                  QStringLiteral("Logger is launched and logging data"));
        status.OKButton->click();
        return status.result();
    });
    main.StatusButton->click();
    EXPECT_EQ(desktop.dialogsRun, 1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(main.LoggerStatus->Timer1.isActive());
}

}  // namespace
}  // namespace pallix::applets::dialux::test
