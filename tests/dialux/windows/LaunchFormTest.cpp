// Dialux's "Launch" dialog and its "Advanced Options" against a simulated Dialux logger on
// the line: the duration by sensors, the checks of the launch button, the alert limits the
// sliders hold and their labels, the header shown in both forms, the live display, the
// delay entry, Cancel and the alert output test.
#include <QAbstractButton>
#include <QGroupBox>
#include <QTest>

#include "applets/dialux/ui/AdvancedForm.h"
#include "applets/dialux/ui/LaunchForm.h"
#include "applets/dialux/ui/LaunchSequence.h"
#include "tests/dialux/windows/LaunchRig.h"

namespace pallix::applets::dialux::test {
namespace {

using pallix::test::SaveScreenshot;

// Cuts the header off the front of a complete memory image, so a test can show settings without
// reading them from the logger. The derived fields, such as the free memory, have to be worked out
// from the bytes before a form uses them.
DialuxHeader HeaderOf(const sim::DialuxImage& image) {
    const std::vector<std::uint8_t> bytes = image.Build();
    DialuxHeader header;
    header.FHeader.assign(bytes.begin(), bytes.begin() + kHeaderSize);
    header.UpdateDerivedFields();
    return header;
}

// Sends real key strokes one by one, so that the field's own key rules see them; setText() would
// go past those rules. With selectFirst the first key meets a selection covering the whole text.
void Type(QLineEdit* field, const QString& keys, bool selectFirst = false) {
    if (selectFirst) field->selectAll();
    for (const QChar key : keys) QTest::keyClick(field, key.toLatin1());
}

class DialuxLaunchFormTest : public LaunchRig {
  protected:
    void SetUp() override { Connect(); }
    // Puts the texts in directly, without key strokes, so a test can start from values that the
    // key rules are not asked about.
    void Fields(TTimeFields& fields, const QString& h, const QString& m, const QString& s) {
        fields.Hours->setText(h);
        fields.Minutes->setText(m);
        fields.SecondsField->setText(s);
    }

    // The dialog is given references to the display and the options form, so both are declared
    // before it and outlive it.
    TLostCommunicationsDisplay lost;
    TAdvancedOptions advanced{session, ui};
    TLaunchDialog dialog{session, header, ui, lost, advanced};
};

TEST_F(DialuxLaunchFormTest, TheDurationCountsOneByteOfMemoryPerSensorInARecord) {
    header = HeaderOf(sim::DialuxImage().MemoryKB(64).Interval(60).Wrap(true));
    ASSERT_TRUE(ShowHeaderInLaunchDialog(header, dialog));
    // 65536 bytes less the 400 that are not free for records leave 65136.
    ASSERT_EQ(header.FFreeMemory, 65536u - 400);
    EXPECT_EQ(dialog.MemorySizeLabel->text(), QStringLiteral("65536"));
    EXPECT_EQ(dialog.Edit3->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog.IntervalSeconds, 60u);
    EXPECT_EQ(dialog.Label30->text(), QStringLiteral("With this interval, logger wraps at:"));
    // One sensor takes one byte a record: 65136 records a minute apart last 65136 minutes, which
    // is 45 days, 5 hours and 36 minutes. Two sensors halve that to 32568 minutes, or 22 days, 14
    // hours and 48 minutes. Without a sensor there is nothing to count and the label stays empty.
    const struct {
        bool temperature, humidity;
        const char* duration;
    } cases[] = {
        {true, false, "45days 5hr 36min "},
        {false, true, "45days 5hr 36min "},
        // Both: half the records.
        {true, true, "22days 14hr 48min "},
        {false, false, ""},
    };
    for (const auto& c : cases) {
        dialog.TemperatureCheckBox->setChecked(c.temperature);
        dialog.HumidityCheckBox->setChecked(c.humidity);
        EXPECT_EQ(dialog.DurationLabel->text().toStdString(), c.duration)
            << c.temperature << c.humidity;
    }
    // A field that holds no number puts all three back to nothing.
    dialog.Edit3->setText(QStringLiteral("1x"));
    // "0", "00" and "00" joined. One bad field clears its neighbours too, so no part of the old
    // interval is left to launch with.
    EXPECT_EQ(dialog.Edit2->text() + dialog.Edit3->text() + dialog.Edit4->text(),
              QStringLiteral("00000"));
    EXPECT_EQ(dialog.IntervalSeconds, 0u);
}

TEST_F(DialuxLaunchFormTest, TheLaunchButtonWantsAnIntervalASensorAndTheLogger) {
    dialog.show();
    Fields(*dialog.IntervalFields, "0", "00", "00");
    dialog.TemperatureCheckBox->setChecked(false);
    dialog.HumidityCheckBox->setChecked(false);
    // The interval and the sensors are both missing here, yet a single message comes: the interval
    // is checked first and the checks stop at the first failure.
    dialog.LaunchButton->click();
    EXPECT_EQ(Messages(), std::vector<std::string>{TLaunchDialog::kZeroInterval});

    Fields(*dialog.IntervalFields, "0", "10", "00");
    dialog.LaunchButton->click();
    EXPECT_EQ(pallix::test::Last(Messages()), TLaunchDialog::kNoSensor);
    EXPECT_TRUE(dialog.isVisible());

    dialog.HumidityCheckBox->setChecked(true);
    // With the entries now in order the button goes on to the logger, and silence on '@' makes
    // that contact fail. The dialog has to stay open and must not count its settings as stored.
    logger->SetFaults({.command = '@', .silent = true});
    dialog.LaunchButton->click();
    EXPECT_EQ(pallix::test::Last(Messages()), "Vexo Dialux Logger not found.\nCheck connections.");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.SettingsStored);

    logger->SetFaults({});
    dialog.LaunchButton->click();
    // Still the three messages from before: the click that succeeds adds none.
    EXPECT_EQ(Messages().size(), 3u);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_TRUE(dialog.SettingsStored);
}

TEST_F(DialuxLaunchFormTest, TheLimitLabelsShowWhatTheSlidersHold) {
    struct Case {
        const char* what;
        TRangeTrack* track;
        bool thumbA;
        // The temperature track holds the raw limit negated, because a higher raw value means a
        // colder limit: raw 128 stands at -128, and the top of the track is the hot end. The
        // humidity track holds the percentage itself. The end positions -16 and -251, and 101 and
        // 0, mean that the limit is off.
        int value;
        bool english;
        QLabel* label;
        const char* text;
    };
    const Case cases[] = {
        {"temperature high at the top", dialog.RangeTrack2, true, -16, true,
         dialog.TemperatureHighLimit, "Off"},
        {"temperature high, raw 128", dialog.RangeTrack2, true, -128, true,
         dialog.TemperatureHighLimit, "77.4 F"},
        {"the same in Celsius", dialog.RangeTrack2, true, -128, false, dialog.TemperatureHighLimit,
         "25.2 C"},
        {"temperature low at the bottom", dialog.RangeTrack2, false, -251, true,
         dialog.TemperatureLowLimit, "Off"},
        {"humidity high", dialog.RangeTrack1, true, 75, true, dialog.HumidityHighLimit, "75 %"},
        {"humidity high at the top", dialog.RangeTrack1, true, 101, true, dialog.HumidityHighLimit,
         "Off"},
        {"humidity low at the bottom", dialog.RangeTrack1, false, 0, true, dialog.HumidityLowLimit,
         "Off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (c.english ? dialog.EnglishRadioButton : dialog.MetricRadioButton)->setChecked(true);
        // The unit is chosen before the thumb moves, so the text is the one made for that unit.
        // Thumb A is the upper limit and thumb B the lower one.
        c.thumbA ? c.track->SetValueA(c.value) : c.track->SetValueB(c.value);
        EXPECT_EQ(c.label->text().toStdString(), c.text);
    }
    // Both humidity ends off, as the launch block stores them.
    const AlertLimits limits = dialog.Choices(true).Limits;
    // The last cases left the humidity thumbs at 101 and 0. The upper limit goes into the high
    // byte, where off is stored as 255 and not as the slider's 101; the lower limit goes into the
    // low byte, where off is 0.
    EXPECT_EQ(limits.HumidityWord() >> 8, 255);
    EXPECT_EQ(limits.HumidityWord() & 0xFF, 0);

    // The units relabel the temperature limits and leave the sliders.
    dialog.EnglishRadioButton->setChecked(true);
    dialog.RangeTrack2->SetValueA(-128);
    dialog.MetricRadioButton->click();
    EXPECT_EQ(dialog.TemperatureHighLimit->text(), QStringLiteral("25.2 C"));
    // The slider keeps raw units whatever the label shows, so switching units back and forth
    // cannot shift a limit by rounding.
    EXPECT_EQ(dialog.RangeTrack2->ValueA(), -128);
    EXPECT_EQ(dialog.Choices(true).Limits.highTemperatureRaw, 128);

    // A value the slider will not take: the label shows the value it keeps, which the
    // launch block stores.
    SetTrackValues(*dialog.RangeTrack1, {50, 0});
    // The lower thumb is at 0, so the upper one stops one step above it, at 1.
    dialog.RangeTrack1->SetValueA(0);
    EXPECT_EQ(dialog.RangeTrack1->ValueA(), 1);
    EXPECT_EQ(dialog.HumidityHighLimit->text(), QStringLiteral("1 %"));
    EXPECT_EQ(dialog.Choices(true).Limits.highHumidity, 1);
}

TEST_F(DialuxLaunchFormTest, SpinButtonsMoveTheirThumbsByOne) {
    // The cases below work on the same two tracks one after the other, so each expected value
    // starts from where the case before it left that thumb. Their order must be kept.
    SetTrackValues(*dialog.RangeTrack2, {-100, -251});
    SetTrackValues(*dialog.RangeTrack1, {101, 40});
    const struct {
        TCSpinButton* spin;
        bool up;
        TRangeTrack* track;
        bool thumbA;
        int after;
    } cases[] = {
        {dialog.CSpinButton1, true, dialog.RangeTrack2, true, -99},
        {dialog.CSpinButton1, false, dialog.RangeTrack2, true, -100},
        {dialog.CSpinButton2, true, dialog.RangeTrack2, false, -250},
        {dialog.CSpinButton2, false, dialog.RangeTrack2, false, -251},
        // Past the end of the scale nothing moves.
        {dialog.CSpinButton2, false, dialog.RangeTrack2, false, -251},
        {dialog.CSpinButton3, true, dialog.RangeTrack1, true, 101},
        {dialog.CSpinButton3, false, dialog.RangeTrack1, true, 100},
        {dialog.CSpinButton4, true, dialog.RangeTrack1, false, 41},
        {dialog.CSpinButton4, false, dialog.RangeTrack1, false, 40},
    };
    // Counted for the failure text only, as the cases carry no names.
    int step = 0;
    for (const auto& c : cases) {
        (c.up ? c.spin->UpButton : c.spin->DownButton)->click();
        EXPECT_EQ(c.thumbA ? c.track->ValueA() : c.track->ValueB(), c.after) << "step " << step;
        ++step;
    }
    // The last moves left the humidity thumbs at 40 and 100; the labels must have followed the
    // buttons as they follow the sliders.
    EXPECT_EQ(dialog.HumidityLowLimit->text(), QStringLiteral("40 %"));
    EXPECT_EQ(dialog.HumidityHighLimit->text(), QStringLiteral("100 %"));
}

TEST_F(DialuxLaunchFormTest, AStoredDeploymentOfMinusOneShowsTheNextAsZero) {
    // 0xFFFF is -1 in 16 bits. The dialog shows the number of the coming deployment, one more than
    // the stored one, and that must come out as 0 and not as 65536.
    header = HeaderOf(sim::DialuxImage().Deployment(0xFFFF));
    ASSERT_TRUE(ShowHeaderInLaunchDialog(header, dialog));
    EXPECT_EQ(dialog.DeploymentNumberLabel->text(), QStringLiteral("0"));
}

TEST_F(DialuxLaunchFormTest, TheHeaderFillsTheDialogAndItsAlertOptions) {
    // In the temperature word the low byte is the upper limit and the high byte the lower one:
    // 0xC864 gives raw 100 and raw 200. The humidity word is the other way round: 0x4614 gives 70
    // % above and 20 % below.
    header = HeaderOf(sim::DialuxImage()
                          .Serial(63077)
                          .Deployment(4)
                          .Description("Cellar")
                          .Interval(3725)
                          .Sensors(false, true)
                          .Metric(true)
                          .Limits(0xC864, 0x4614));
    // The alert options are written straight into the launch block of the header. This has to
    // happen before the header is shown, since the forms are filled from it at that moment.
    header.SetHeaderByte(header.LaunchBlockPos(LaunchBlock::kNormallyClosed), 1);
    header.SetHeaderByte(header.LaunchBlockPos(LaunchBlock::kAlertHeld), 0);
    header.SetHeaderWord(header.LaunchBlockPos(LaunchBlock::kAlertDelay), 90);
    header.SetHeaderByte(header.LaunchBlockPos(LaunchBlock::kLowBatteryAlert), 1);
    ASSERT_TRUE(ShowHeaderInLaunchDialog(header, dialog));

    EXPECT_EQ(dialog.ProductNameLabel->text(), QStringLiteral("Vexo Dialux"));
    EXPECT_EQ(dialog.PartNumberLabel->text(), QStringLiteral("M63-001"));
    EXPECT_EQ(dialog.SerialNumberLabel->text(), QStringLiteral("63077"));
    // The stored deployment is 4, and the launch being prepared will be the fifth.
    EXPECT_EQ(dialog.DeploymentNumberLabel->text(), QStringLiteral("5"));
    EXPECT_EQ(dialog.LaunchDescriptionEdit->text(), QStringLiteral("Cellar"));
    // 3725 seconds are 3600 + 120 + 5. The fields are filled without leading zeros.
    EXPECT_EQ(dialog.Edit2->text() + ":" + dialog.Edit3->text() + ":" + dialog.Edit4->text(),
              QStringLiteral("1:2:5"));
    EXPECT_TRUE(dialog.MetricRadioButton->isChecked());
    EXPECT_EQ(dialog.UnitLetter, 'C');
    EXPECT_FALSE(dialog.TemperatureCheckBox->isChecked());
    EXPECT_TRUE(dialog.HumidityCheckBox->isChecked());
    // The raw limits 100 and 200 appear negated on the temperature track; the humidity limits
    // below appear as they are.
    EXPECT_EQ(dialog.RangeTrack2->ValueA(), -100);
    EXPECT_EQ(dialog.RangeTrack2->ValueB(), -200);
    EXPECT_EQ(dialog.RangeTrack1->ValueA(), 70);
    EXPECT_EQ(dialog.RangeTrack1->ValueB(), 20);
    EXPECT_EQ(dialog.HumidityHighLimit->text(), QStringLiteral("70 %"));
    EXPECT_EQ(dialog.TemperatureHighLimit->text().toStdString(), LimitToCelsiusText(100) + " C");
    // An empty text means that the forms could hold the whole header and had to change nothing.
    EXPECT_TRUE(dialog.HeaderValuesReplaced.empty()) << dialog.HeaderValuesReplaced;

    // Showing the header in the launch dialog fills the options form as well, though it has not
    // been opened.
    EXPECT_TRUE(advanced.NormallyClosedRadioButton->isChecked());
    EXPECT_TRUE(advanced.MomentaryAlertRadioButton->isChecked());
    EXPECT_TRUE(advanced.LowBatteryAlarmCheckBox->isChecked());
    EXPECT_TRUE(advanced.TimeDelayRadioButton->isChecked());
    EXPECT_TRUE(advanced.Edit2->isEnabled());
    EXPECT_EQ(advanced.Edit2->text() + ":" + advanced.Edit3->text() + ":" + advanced.Edit4->text(),
              QStringLiteral("0:1:30"));
    EXPECT_EQ(advanced.AlertDelay(), 90u);

    // Read back, the choices give the header's block.
    const DialuxLaunchChoices choices = dialog.Choices(true);
    const DialuxHeaderFields fields = header.Fields();
    EXPECT_EQ(choices.Limits, fields.limits);
    EXPECT_EQ(choices.AlertDelaySeconds, 90);
    EXPECT_TRUE(choices.NormallyClosed);
    EXPECT_FALSE(choices.AlertHeldUntilContact);
    EXPECT_TRUE(choices.LowBatteryAlert);
    EXPECT_TRUE(choices.Metric);
    EXPECT_EQ(choices.IntervalSeconds, 3725u);
    EXPECT_EQ(choices.Description, "Cellar");
}

TEST_F(DialuxLaunchFormTest, HeaderSettingsTheFormsCannotHoldAreNamed) {
    // The expected texts come from the same conversion functions the product offers, so the cases
    // fix the wording and the replacement, not the temperature scale.
    const std::string hot = LimitToFahrenheitText(10) + " F";
    const struct {
        const char* what;
        std::uint16_t temperature, humidity, delay;
        // What the sliders must stand at afterwards, upper thumb first. Raw 10 lies beyond the -16
        // end and raw 252 beyond the -251 end, so both turn into off. For the crossed limits
        // 0x283C, 40 % above and 60 % below, the upper one stays and the lower one is moved to 39.
        RangeTrackValues temperatureTrack, humidityTrack;
        std::string replaced;
    } cases[] = {
        {"all within the sliders", 0xC864, 0x4614, 0, {-100, -200}, {70, 20}, ""},
        {"every limit off", 0xFF00, 0xFF00, 0, {-16, -251}, {101, 0}, ""},
        {"hotter than the scale",
         0xFF0A,
         0xFF00,
         0,
         {-16, -251},
         {101, 0},
         "Temperature high limit: " + hot + " is shown as Off\r\n"},
        {"colder than the scale",
         0xFC64,
         0xFF00,
         0,
         {-100, -251},
         {101, 0},
         "Temperature low limit: " + LimitToFahrenheitText(252) + " F is shown as Off\r\n"},
        {"over 100 %",
         0xFF00,
         0x9600,
         0,
         {-16, -251},
         {101, 0},
         "Humidity high limit: 150 % is shown as Off\r\n"},
        {"crossed humidity limits",
         0xFF00,
         0x283C,
         0,
         {-16, -251},
         {40, 39},
         "Humidity low limit: 60 % is shown as 39 %\r\n"},
        {"an upper limit of 0 %",
         0xFF00,
         0x0000,
         0,
         {-16, -251},
         {1, 0},
         "Humidity high limit: 0 % is shown as 1 %\r\n"},
        {"a delay over two hours",
         0xFF00,
         0xFF00,
         9000,
         {-16, -251},
         {101, 0},
         "Alert delay: 2:30:00 is shown as 2:00:00\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same dialog shows one header after another, so the list of replaced values has to
        // start empty with each header; the exact comparison below would catch a line left from
        // the case before.
        header = HeaderOf(sim::DialuxImage().Limits(c.temperature, c.humidity));
        header.SetHeaderWord(header.LaunchBlockPos(LaunchBlock::kAlertDelay), c.delay);
        ASSERT_TRUE(ShowHeaderInLaunchDialog(header, dialog));
        EXPECT_EQ(dialog.RangeTrack2->ValueA(), c.temperatureTrack.valueA);
        EXPECT_EQ(dialog.RangeTrack2->ValueB(), c.temperatureTrack.valueB);
        EXPECT_EQ(dialog.RangeTrack1->ValueA(), c.humidityTrack.valueA);
        EXPECT_EQ(dialog.RangeTrack1->ValueB(), c.humidityTrack.valueB);
        EXPECT_EQ(dialog.HeaderValuesReplaced, c.replaced);
        // What is shown is what the launch block gets.
        EXPECT_EQ(dialog.Choices(true).Limits, dialog.Limits());
        // 7200 seconds are the two hours the form can hold: the stored 9000 is cut back, and the
        // zero of the other cases passes unchanged.
        EXPECT_EQ(dialog.Choices(true).AlertDelaySeconds, std::min<unsigned>(c.delay, 7200));
    }
    // The fields still show the last case, the delay that was cut back.
    EXPECT_EQ(advanced.Edit2->text() + ":" + advanced.Edit3->text() + ":" + advanced.Edit4->text(),
              QStringLiteral("2:0:0"));
}

TEST_F(DialuxLaunchFormTest, TheLiveDisplayReadsTheSensorsTheClocksAndOnceTheBattery) {
    // The 128 given here as the temperature is shown as 76.6, while a limit of raw 128 reads 77.4
    // F on its label. The two texts are not interchangeable.
    logger->SetSensors([](std::uint32_t) { return sim::DialuxRecord{128, 47}; });
    logger->SetBattery(200);
    logger->SetVersion(72);
    ASSERT_TRUE(ShowHeaderInLaunchDialog(header, dialog));
    // A value the battery reading cannot produce here, so that the 68 expected below proves that
    // the gauge was set by the tick.
    dialog.BatteryGauge->setValue(100);
    dialog.show();
    // Marked after the dialog is shown, so that only the commands of the tick are counted.
    const std::size_t mark = logger->Commands().size();
    dialog.Timer1Timer();
    // The version, both sensors, the clock and the battery, in this order. The later checks rely
    // on the battery coming last and on the clock following the sensors.
    EXPECT_EQ(Letters(mark), "TCCKG");
    EXPECT_EQ(dialog.ReadingLabel->text(), QStringLiteral("76.6"));
    EXPECT_EQ(dialog.UnitsLabel->text(), QString::fromUtf8("\u00b0 F"));
    EXPECT_EQ(dialog.HumidityLabel->text(), QStringLiteral("47"));
    EXPECT_EQ(dialog.HUnitsLabel->text(), QStringLiteral("%"));
    // The gauge does not show the raw 200 but a value derived from it.
    EXPECT_EQ(dialog.BatteryGauge->value(), 68);
    // Local time in New York, the logger 7 s behind.
    EXPECT_TRUE(dialog.HostTimeLabel->text().startsWith(QStringLiteral("1/15/2024 7:00:0")))
        << dialog.HostTimeLabel->text().toStdString();
    EXPECT_TRUE(dialog.LoggerTimeLabel->text().startsWith(QStringLiteral("1/15/2024 6:59:5")))
        << dialog.LoggerTimeLabel->text().toStdString();
    EXPECT_TRUE(dialog.Timer1.isActive());
    SaveScreenshot(dialog, QStringLiteral("dialux-launch-dialog"));

    // The version and the battery once per show; a failed battery read is tried again.
    const std::size_t second = logger->Commands().size();
    dialog.Timer1Timer();
    EXPECT_EQ(Letters(second), "CCK");
    // Hiding and showing again starts a new round, in which the version and the battery are due
    // once more.
    dialog.hide();
    logger->SetFaults({.command = 'G', .silent = true});
    dialog.show();
    dialog.Timer1Timer();
    EXPECT_TRUE(dialog.BatteryPending);
    // A missed battery reading only stays pending. It does not count towards lost communications,
    // and the timer goes on.
    EXPECT_EQ(lost.FailureCount(), 0);
    EXPECT_TRUE(dialog.Timer1.isActive());
    logger->SetFaults({});
    const std::size_t third = logger->Commands().size();
    dialog.Timer1Timer();
    // No 'T' this time: the version was read in the tick whose battery reading failed, and just
    // the missing part is made up.
    EXPECT_EQ(Letters(third), "CCKG");
    EXPECT_FALSE(dialog.BatteryPending);

    // A failed humidity read alone counts, after the clock is read all the same.
    logger->SetFaults({.command = 'C', .silent = true});
    // Both 'C' commands go unanswered in this tick, yet the count rises by one and not by two.
    dialog.Timer1Timer();
    logger->SetFaults({});
    EXPECT_EQ(lost.FailureCount(), 1);
    EXPECT_EQ(pallix::test::Last(Letters()), 'K');
    EXPECT_TRUE(dialog.Timer1.isActive());
    dialog.Timer1Timer();
    // A single good tick clears the count, so it measures failures in a row.
    EXPECT_EQ(lost.FailureCount(), 0);

    // Cancel while the humidity is read ends the tick there, uncounted, the timer off.
    ui.onTurn = [&] {
        // Looks for the moment when the reading of sensor 2 is the last command heard. Once the
        // click has closed the dialog, the visibility test keeps the hook from clicking again.
        const auto& heard = logger->Commands();
        if (dialog.isVisible() && !heard.empty() &&
            heard.back() == std::vector<std::uint8_t>{'C', 2})
            dialog.CancelButton->click();
    };
    const std::size_t cancelled = logger->Commands().size();
    dialog.Timer1Timer();
    // Taken off before the checks, so that no later turn of the loop runs it.
    ui.onTurn = nullptr;
    // The clock command is missing: after a cancel the tick must not go on talking to the logger.
    EXPECT_EQ(Letters(cancelled), "CC");
    EXPECT_EQ(lost.FailureCount(), 0);
    EXPECT_FALSE(dialog.Timer1.isActive());
    EXPECT_EQ(dialog.result(), 2);
}

TEST_F(DialuxLaunchFormTest, ARepeatedPassRestoresTheSensorsLimitsAndAlertOptions) {
    // The values chosen here differ from those in the header that is shown later, so that
    // restoring them can be told from leaving the header's in place.
    dialog.Edit3->setText(QStringLiteral("15"));
    dialog.MetricRadioButton->setChecked(true);
    dialog.TemperatureCheckBox->setChecked(true);
    dialog.HumidityCheckBox->setChecked(false);
    SetTrackValues(*dialog.RangeTrack2, {-90, -180});
    SetTrackValues(*dialog.RangeTrack1, {80, 30});
    advanced.NormallyClosedRadioButton->setChecked(true);
    advanced.SetAlertDelay(600);
    dialog.show();
    dialog.LaunchButton->click();
    ASSERT_TRUE(dialog.SettingsStored);
    // A copy taken before the next header overwrites the fields, to compare the restored settings
    // with.
    const DialuxLaunchChoices accepted = dialog.Choices(true);

    // The next logger's header fills the forms, then the pass puts the settings back.
    ASSERT_TRUE(ShowHeaderInLaunchDialog(header, dialog));
    // Guards the test itself: if the header had the same limits, the comparison after the repeated
    // pass would prove nothing.
    ASSERT_NE(dialog.Choices(true).Limits, accepted.Limits);
    // The settings are put back when the dialog is shown, so the flag has to be set before show().
    dialog.RepeatLaunch = true;
    dialog.show();
    const DialuxLaunchChoices restored = dialog.Choices(true);
    EXPECT_EQ(restored.IntervalSeconds, 900u);
    EXPECT_TRUE(restored.Metric);
    EXPECT_TRUE(restored.Temperature);
    EXPECT_FALSE(restored.Humidity);
    EXPECT_EQ(restored.Limits, accepted.Limits);
    EXPECT_TRUE(restored.NormallyClosed);
    EXPECT_EQ(restored.AlertDelaySeconds, 600);
    // The label has to follow the restored unit too, not just the radio button.
    EXPECT_TRUE(dialog.TemperatureHighLimit->text().endsWith(QLatin1Char('C')));
    dialog.CancelButton->click();
}

class DialuxAdvancedOptionsTest : public DialuxLaunchFormTest {};

TEST_F(DialuxAdvancedOptionsTest, TheDelayFieldsTakeDigitsByTheirRules) {
    // The fields are disabled while "No Delay" is chosen and would ignore the keys.
    advanced.TimeDelayRadioButton->click();
    struct Case {
        const char* name;
        // Put in without the key rules, before the keys are typed into one of the fields. An empty
        // text leaves room for typing.
        QString hours, minutes, seconds;  // set first
        int field;                        // 2, 3 or 4
        QString keys;
        bool selectFirst;
        QString expect;
    };
    const Case cases[] = {
        {"three hours are refused", "", "00", "00", 2, "3", false, ":00:00"},
        {"two are taken", "", "00", "00", 2, "2", false, "2:00:00"},
        {"over the selection: refused, the hour stays", "1", "00", "00", 2, "3", true, "1:00:00"},
        {"over the selection: taken", "1", "00", "00", 2, "2", true, "2:00:00"},
        {"past two hours is cut back", "2", "", "00", 3, "30", false, "2:00:00"},
        {"a tens digit above five stands alone", "0", "", "00", 3, "75", false, "0:7:00"},
        {"letters are dropped", "0", "00", "", 4, "a4b5", false, "0:00:45"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fields(*advanced.DelayFields, c.hours, c.minutes, c.seconds);
        QLineEdit* field = c.field == 2   ? advanced.Edit2
                           : c.field == 3 ? advanced.Edit3
                                          : advanced.Edit4;
        // The limit of two hours applies to the fields together: with the hour at 2, typing 30
        // minutes ends at 2:00:00. In the case "75" the 7 is taken and the 5 after it refused, as
        // 75 is no number of minutes.
        Type(field, c.keys, c.selectFirst);
        EXPECT_EQ(
            advanced.Edit2->text() + ":" + advanced.Edit3->text() + ":" + advanced.Edit4->text(),
            c.expect);
    }
    advanced.Edit4->setText(QStringLiteral("12"));
    advanced.Edit4->setCursorPosition(2);
    QTest::keyClick(advanced.Edit4, Qt::Key_Left);
    // The arrow key leaves the cursor at the end, and the mouse click below selects the whole
    // text, so new digits replace the number instead of landing in its middle.
    EXPECT_EQ(advanced.Edit4->cursorPosition(), 2);
    QTest::mouseClick(advanced.Edit4, Qt::LeftButton);
    EXPECT_EQ(advanced.Edit4->selectedText(), QStringLiteral("12"));
    advanced.NoDelayRadioButton->click();
    EXPECT_FALSE(advanced.Edit3->isEnabled());
}

TEST_F(DialuxAdvancedOptionsTest, OkStoresTheDelayAndRefusesAZeroDelay) {
    advanced.show();
    advanced.TimeDelayRadioButton->click();
    // "Time Delay" with nothing in the fields contradicts itself, so OK must refuse it and keep
    // the form open.
    Fields(*advanced.DelayFields, "0", "00", "00");
    advanced.OKButton->click();
    EXPECT_EQ(Messages(), std::vector<std::string>{TAdvancedOptions::kZeroDelay});
    EXPECT_EQ(pallix::test::Last(desktop.messages).caption, QStringLiteral("Error"));
    EXPECT_TRUE(advanced.isVisible());

    Fields(*advanced.DelayFields, "0", "1", "30");
    advanced.OKButton->click();
    EXPECT_FALSE(advanced.isVisible());
    EXPECT_EQ(advanced.result(), 1);
    // One minute and 30 seconds, in seconds.
    EXPECT_EQ(advanced.AlertDelay(), 90u);

    advanced.show();
    advanced.NoDelayRadioButton->click();
    advanced.OKButton->click();
    // "No Delay" gives 0 whatever the fields held, and this zero is accepted without a second
    // message.
    EXPECT_EQ(advanced.AlertDelay(), 0u);
    EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(DialuxAdvancedOptionsTest, CancelAndEscapePutBackWhatTheFormShowed) {
    advanced.SetAlertDelay(90);
    // The state to compare with after both passes. The second pass also starts from it, so it
    // depends on Cancel having restored everything.
    const TAdvancedOptions::Settings before = advanced.Current();
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Esc" : "Cancel");
        advanced.show();
        advanced.NoDelayRadioButton->click();
        Fields(*advanced.DelayFields, "1", "00", "00");
        // These clicks change the options away from the shown ones, so a setting that Cancel
        // forgot would show up in the comparison.
        advanced.NormallyClosedRadioButton->click();
        advanced.MomentaryAlertRadioButton->click();
        advanced.LowBatteryAlarmCheckBox->click();
        if (escape)
            QTest::keyClick(&advanced, Qt::Key_Escape);
        else
            advanced.CancelButton->click();
        EXPECT_FALSE(advanced.isVisible());
        EXPECT_EQ(advanced.result(), 2);
        EXPECT_EQ(advanced.Current(), before);
        // Enabled fields show that "Time Delay" is in force again, not merely that its radio
        // button is checked.
        EXPECT_TRUE(advanced.Edit2->isEnabled());
        EXPECT_EQ(advanced.AlertDelay(), 90u);
    }
}

TEST_F(DialuxAdvancedOptionsTest, TheAlertTestDrivesTheOutputAndReportsAFailure) {
    const struct {
        bool normallyClosed;
        // The level for an alert depends on the contacts: false with normally open ones, true with
        // normally closed ones. "Reset Alert" gives the opposite level.
        bool firstLevel;  // after "Set Alert"
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.normallyClosed ? "normally closed" : "normally open");
        (c.normallyClosed ? advanced.NormallyClosedRadioButton : advanced.NormallyOpenRadioButton)
            ->setChecked(true);
        const std::size_t mark = logger->Commands().size();
        advanced.Button1->click();
        EXPECT_EQ(advanced.Button1->text(), QStringLiteral("Reset Alert"));
        EXPECT_EQ(logger->AlertOutput(), c.firstLevel);
        advanced.Button1->click();
        EXPECT_EQ(advanced.Button1->text(), QStringLiteral("Set Alert"));
        EXPECT_EQ(logger->AlertOutput(), !c.firstLevel);
        // One command for each click, with nothing sent in between.
        EXPECT_EQ(Letters(mark), "PP");
    }

    // A logger that refuses the command: the caption stays and the user is told.
    logger->SetFaults({.command = 'P', .majorRefusal = 7});
    advanced.Button1->click();
    EXPECT_EQ(advanced.Button1->text(), QStringLiteral("Set Alert"));
    ASSERT_EQ(Messages().size(), 1u);
    // rfind() from position 0 finds the text only at the very beginning, so this tests how the
    // message starts. The next check wants something after it, the detail of the failure.
    EXPECT_EQ(Messages()[0].rfind(TAdvancedOptions::kOutputFailed, 0), 0u) << Messages()[0];
    EXPECT_GT(Messages()[0].size(), std::string(TAdvancedOptions::kOutputFailed).size());
    // The last case ended with normally closed contacts after a reset, which is false. A "Set
    // Alert" that got through would have made it true.
    EXPECT_EQ(logger->AlertOutput(), false);
}

// The mean column of the field's dark pixels, its digits' (the edges of a glyph are blended
// with the field, so few have the text's colour exactly), and how many there are.
std::pair<double, int> Ink(QLineEdit& field) {
    const QImage image = field.grab().toImage();
    double sum = 0;
    int count = 0;
    // Inside the frame.
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x)
            if (qGray(image.pixel(x, y)) < 110) {
                // Adding up the columns gives their mean at the end: dark pixels in columns 10, 12
                // and 14 have their centre at 12.
                sum += x;
                ++count;
            }
    // A field without dark pixels gives 0 and not a division by zero; the caller tells this from a
    // real centre by the count.
    return {count ? sum / count : 0.0, count};
}

TEST_F(DialuxAdvancedOptionsTest, Screenshot) {
    advanced.TimeDelayRadioButton->click();
    // 5445 seconds are 3600 + 1800 + 45, so the three fields get different numbers.
    advanced.DelayFields->SetSeconds(5445);
    advanced.show();
    SaveScreenshot(advanced, QStringLiteral("dialux-advanced-options"));
    // The delay stands in its fields, each number drawn against the field's right edge.
    EXPECT_EQ(advanced.Edit2->text() + ":" + advanced.Edit3->text() + ":" + advanced.Edit4->text(),
              QStringLiteral("1:30:45"));
    for (QLineEdit* field : {advanced.Edit2, advanced.Edit3, advanced.Edit4}) {
        SCOPED_TRACE(field->text().toStdString());
        EXPECT_TRUE(field->isEnabled());
        const auto [centre, count] = Ink(*field);
        EXPECT_GT(count, 0);
        // Text drawn against the left edge would have its centre in the left half, so a centre
        // beyond the middle shows the right alignment.
        EXPECT_GT(centre, field->width() / 2.0) << field->width();
    }
    // Every caption of the form is shown.
    QStringList shown;
    // Hidden buttons and group boxes are left out, so a caption that exists but cannot be seen
    // fails the test below.
    for (const QAbstractButton* button : advanced.findChildren<QAbstractButton*>())
        if (button->isVisible()) shown << button->text();
    for (const QGroupBox* group : advanced.findChildren<QGroupBox*>())
        if (group->isVisible()) shown << group->title();
    // Texts are compared as a whole, including the space at the end of "Time Delay (hour:min:sec):
    // ".
    for (const char* caption :
         {"Alert Delay", "No Delay", "Time Delay (hour:min:sec): ", "Contacts", "Normally Open",
          "Normally Closed", "Set Alert", "Maintain Alert Until:", "Host has contacted logger",
          "Sensor readings within limits", "Set Alert On Low Battery", "OK", "Cancel", "Help"})
        EXPECT_TRUE(shown.contains(QString::fromLatin1(caption))) << caption;
    advanced.CancelButton->click();
}

}  // namespace
}  // namespace pallix::applets::dialux::test
