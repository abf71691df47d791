// The multichannel launch dialog and its channel dialog against a simulated logger on a
// virtual clock with a fixed calendar "now": the ports and sensors chosen, the measurement
// list they give and the header the launch writes from them; the checks of Start and
// Apply; the live readings and the battery gauge; and launches through the real windows.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <optional>

#include "datamodel/ByteOrder.h"
#include "devices/M41.h"
#include "devices/ui/DelayIntervalCtrl.h"
#include "devices/ui/LaunchDlgParts.h"
#include "devices/ui/M41LaunchDlg.h"
#include "devices/ui/QtDeviceUi.h"
#include "services/GaugeCtrl.h"
#include "services/ListBoxCtrl.h"
#include "tests/devices/PlusRig.h"
#include "tests/devices/ScriptedDeviceUi.h"
#include "tests/support/PlusImage.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

using test::Control;

using Dlg = CM41LaunchDlg;
using platform::CalTime;
using test::PlusImage;
using Bytes = std::vector<std::uint8_t>;

// Back from the field: deployment 6, every port present and logged, every 5 s.
PlusImage Deployed() {
    // Interval 10 is in half-seconds, hence 5 s. Each record holds one byte for each of the four
    // ports, in port order.
    PlusImage image(0);
    image.Serial(5150).Deployment(6).Description("Walk-in").Interval(10);
    image.Records({{100, 90, 0x80, 0x40}, {101, 91, 0x80, 0x40}});
    return image;
}

// Ports 0 and 2 take a sensor from the built-in choice group (thermistors, voltage,
// current clamps ...); port 1 a humidity sensor, port 3 a 4-20 mA input.
std::vector<std::uint8_t> ChoiceDescription() {
    return {0x01, 0x00, 0x81, 0x81, 0x87, 0x81, 0x8F, 0x85};
}

PlusImage WithChoices() {
    PlusImage image = Deployed();
    // The flags hold one bit a port: 0x05 is bits 0 and 2, so those two ports let the user choose
    // a sensor and ports 1 and 3 do not.
    image.SensorDescription(ChoiceDescription()).SelectSensorFlags(0x05);
    image.SensorCode(0, 0x81).SensorCode(2, 0x84);
    return image;
}

// Pins the date formats so that texts do not depend on the machine's locale, and answers each
// confirmation with OK. If asked is given, it collects the keys in order; it is held as a pointer
// and must outlive the services.
DeviceDlgServices FixedServices(std::vector<std::string>* asked = nullptr) {
    DeviceDlgServices services;
    services.formats = [] { return DateTimeFormats{"%m/%d/%Y", "%H:%M:%S", ':'}; };
    services.confirm = [asked](const std::string& key, const QString&, const QString&, QWidget*) {
        if (asked) asked->push_back(key);
        return int{platform::kIdOk};
    };
    return services;
}

// The device on a simulated logger, "now" 15 January 2024, 10:00 EST.
class DlgRig {
  public:
    explicit DlgRig(const Bytes& memory, sim::M41Faults faults = {}) : line(memory, faults) {
        // The link moves into the device, while line keeps the simulated logger and the virtual
        // clock, through which the tests steer the other end.
        device.SetIO(std::move(line.link));
        device.SetName("Vexo");
        device.SetPort(1);
        // Captures this and reads now at each call, so the rig must not be moved once built.
        device.SetNow([this] { return now; });
    }
    // Connected with the header taken, as the launch holds it while the dialog is up.
    VexoPlusFile& Open() {
        // The order is needed: the header is read over the connection, and the file object that
        // GetFile returns is available after ExtractFile.
        EXPECT_TRUE(device.Connect());
        EXPECT_TRUE(device.GetHeaderBlock());
        EXPECT_TRUE(device.ExtractFile());
        image = dynamic_cast<VexoPlusFile*>(device.GetFile());
        EXPECT_NE(image, nullptr);
        return *image;
    }
    // A dialog filled as the launch fills it.
    std::unique_ptr<Dlg> MakeDialog(DeviceDlgServices services = FixedServices()) {
        // Opens the device only if the test has not done so already, which lets a test call Open
        // first and work with the image before there is a dialog. The choices are set before
        // OnInitDialog, which the caller runs.
        if (!image) Open();
        auto dialog = std::make_unique<Dlg>(&device, image, nullptr, std::move(services));
        dialog->SetChoices(device.MakeChoices(*image, false));
        return dialog;
    }
    // One second on, then the timer's tick.
    void Tick(Dlg& dialog) {
        // Only the virtual clock moves, and OnTimer is called directly, so no test waits for a
        // real timer. The calendar time in now stays as it is.
        line.clock.Advance(Dlg::kTimerPeriodMs);
        dialog.OnTimer();
    }

    // Declared before the device, since the constructor hands line.link over to it and the logger
    // behind the link has to outlive the device. In the same way desktop and ui each precede the
    // scope object that refers to them.
    test::PlusRig line;
    CalTime now = MakeTimeYMDHMSAutoDst(2024, 1, 15, 10, 0, 0);
    test::ScriptedUi desktop;
    platform::ScopedUi useDesktop{desktop};
    test::ScriptedDeviceUi ui;
    ScopedDeviceUi useUi{ui};
    CM41 device;
    // Null until Open has run, and borrowed from what the device's GetFile returns.
    VexoPlusFile* image = nullptr;
};

// "name|channels|unit" of each row.
QStringList Rows(const Dlg& dialog) {
    // Channel numbers in the list count from 1, so port 0 appears as 1. A star marks a port with
    // selectable sensors: "*1, 2" is a value computed from a selectable port 0 and a plain port 1.
    QStringList rows;
    const CListBoxCtrl& list = *dialog.GetMeasurementList();
    for (int row = 0; row < list.GetItemCount(); ++row)
        rows << list.GetItemText(row, Dlg::kColMeasurement) + '|' +
                    list.GetItemText(row, Dlg::kColChannels) + '|' +
                    list.GetItemText(row, Dlg::kColUnit);
    return rows;
}

QStringList Readings(const Dlg& dialog) {
    QStringList readings;
    const CListBoxCtrl& list = *dialog.GetMeasurementList();
    for (int row = 0; row < list.GetItemCount(); ++row)
        readings << list.GetItemText(row, Dlg::kColReading);
    return readings;
}

QStringList Entries(QComboBox* combo) {
    // Entries with equal texts are kept, so the position in the result is the sensor choice's
    // index.
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
    return entries;
}

// Clicks row k's check box in the channel dialog.
void Toggle(CChannelsDlg& channels, int k) {
    // click() toggles the box and emits clicked as a user's click does; setChecked would not emit
    // clicked.
    Control<QCheckBox>(channels, CChannelsDlg::kIdFirstCheck + k)->click();
}

// Picks sensor choice j in row k of the channel dialog.
void Pick(CChannelsDlg& channels, int k, int j) {
    auto* combo = Control<QComboBox>(channels, CChannelsDlg::kIdFirstSensor + k);
    // Setting the index from code does not emit activated, the signal of a user's choice, so the
    // handler is called explicitly afterwards.
    combo->setCurrentIndex(j);
    channels.OnSelChangeSensor(k);
}

// Checks the state right after OnInitDialog, before any tick. Eight rows come from four ports
// because temperature and dew point appear in two units each, and dew point and absolute humidity
// are computed from ports 0 and 1 together.
TEST(M41LaunchDlg, FillsItsControlsAndListsWhatTheLoggedPortsMeasure) {
    DlgRig rig(Deployed().Build());
    auto dialog = rig.MakeDialog();
    ASSERT_TRUE(dialog->OnInitDialog());

    EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdModelName)->text(), QStringLiteral("M41"));
    EXPECT_EQ(Control<QLineEdit>(*dialog, Dlg::kIdSerialNumber)->text(), QStringLiteral("5150"));
    // The image holds deployment 6, and the dialog proposes the next number.
    EXPECT_EQ(Control<QLineEdit>(*dialog, Dlg::kIdDeployment)->text(), QStringLiteral("7"));
    EXPECT_EQ(Control<QLineEdit>(*dialog, Dlg::kIdDescription)->text(), QStringLiteral("Walk-in"));
    EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdDateTime)->text(),
              QStringLiteral("01/15/2024  10:00:00"));
    EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdChannelLabel)->text(), QStringLiteral("1, 2, 3, 4"));
    auto* interval = Control<QComboBox>(*dialog, Dlg::kIdInterval);
    // The last entry is a command and not an interval; choosing it opens another dialog.
    EXPECT_EQ(interval->itemText(interval->count() - 1), QStringLiteral("Add Custom Interval..."));
    // The combo box and m_Intervals share their indices. The value is in half-seconds, so 10.0 is
    // the 5 s taken over from the logger.
    EXPECT_EQ(dialog->m_Intervals.GetAt(interval->currentIndex()).GetHalfSeconds(), 10.0);
    // One byte a port in 8K: 1986 records of four bytes, 5 s apart.
    EXPECT_TRUE(interval->currentText().startsWith(QStringLiteral("5.0 Secs")))
        << interval->currentText().toStdString();
    EXPECT_EQ(Rows(*dialog),
              (QStringList{"Temperature|1|*F", "Temperature|1|*C", "Dew Point|1, 2|*F",
                           "Dew Point|1, 2|*C", "Abs Humidity|1, 2|gm/M3", "RH|2|%", "Voltage|3|V",
                           "Current|4|mA"}));
    // The battery is the internal channel's measurement, which no port makes available.
    EXPECT_EQ(dialog->m_BatteryMeasurement, 8);
    EXPECT_TRUE(dialog->IsTimerRunning());
    // The start date and time can be edited only while the delayed start is ticked, so the click
    // below has to enable both.
    EXPECT_FALSE(Control<QDateTimeEdit>(*dialog, Dlg::kIdStartDate)->isEnabled());
    Control<QCheckBox>(*dialog, Dlg::kIdDelayedStart)->click();
    EXPECT_TRUE(Control<QDateTimeEdit>(*dialog, Dlg::kIdStartDate)->isEnabled());
    EXPECT_TRUE(Control<QDateTimeEdit>(*dialog, Dlg::kIdStartTime)->isEnabled());
}

// What a launch through the dialogs writes: the ports and sensors chosen in the channel
// dialog, and the rest of the header from the launch dialog.
struct ChannelCase {
    const char* name;
    // The logger's contents before the launch; each case builds its own simulated logger from it.
    PlusImage memory;
    // What the user does in the channel dialog; without it the dialog is not opened.
    std::function<void(CChannelsDlg&)> choose;
    // The expected list in the format that Rows produces, read after the channel dialog has closed
    // and before Start is clicked.
    QStringList rows;
    QString label;
    // Byte 193 and the sensor codes at 197 to 200 as the launch writes them.
    std::uint8_t options;
    Bytes codes;
};

// Byte 193 has one bit a port. Switching port 1 off turns 0x0F into 0x0D. With ports 1 to 3
// present and 0x06 logged, row 2 of the channel dialog is port 3, so ticking it adds 0x08 and
// gives 0x0E. The labels number the present ports from 1, whatever their port numbers are.
TEST(M41LaunchDlg, ChannelChoicesGiveTheMeasurementsAndTheHeader) {
    const ChannelCase cases[] = {
        {"every port as it was",
         Deployed(),
         nullptr,
         {"Temperature|1|*F", "Temperature|1|*C", "Dew Point|1, 2|*F", "Dew Point|1, 2|*C",
          "Abs Humidity|1, 2|gm/M3", "RH|2|%", "Voltage|3|V", "Current|4|mA"},
         "1, 2, 3, 4",
         0x0F,
         {0, 0, 0, 0}},
        {"the humidity port switched off",
         Deployed(),
         [](CChannelsDlg& channels) { Toggle(channels, 1); },
         {"Temperature|1|*F", "Temperature|1|*C", "Voltage|3|V", "Current|4|mA"},
         "1, 3, 4",
         0x0D,
         {0, 0, 0, 0}},
        {"selectable ports as the logger has them",
         WithChoices(),
         nullptr,
         {"Temperature|*1|*F", "Temperature|*1|*C", "Dew Point|*1, 2|*F", "Dew Point|*1, 2|*C",
          "Abs Humidity|*1, 2|gm/M3", "RH|2|%", "Voltage|*3|V", "Current|4|mA"},
         "1, 2, 3, 4",
         0x0F,
         {0x81, 0, 0x84, 0}},
        // Group member 6 is the voltage input (built-in sensor 4), member 0 the thermistor.
        {"sensors swapped on both selectable ports",
         WithChoices(),
         [](CChannelsDlg& channels) {
             // After the swap the voltage is on port 0 and the temperature on port 2. The dew
             // point and absolute humidity rows disappear, although temperature and humidity are
             // both still logged.
             Pick(channels, 0, 6);
             Pick(channels, 2, 0);
         },
         {"Voltage|*1|V", "RH|2|%", "Temperature|*3|*F", "Temperature|*3|*C", "Current|4|mA"},
         "1, 2, 3, 4",
         0x0F,
         {0x84, 0, 0x81, 0}},
        // Ports 1 to 3 are present and ports 1 and 2 logged: positions 1 and 2. Read as
        // port numbers, position 3's entry (port 3, off) would hide port 2's voltage.
        {"present ports that are not the first ones",
         Deployed().PresentPorts(0x0E).LoggedPorts(0x06).Records({{90, 0x80}}),
         nullptr,
         {"RH|1|%", "Voltage|2|V"},
         "1, 2",
         0x06,
         {0, 0, 0, 0}},
        {"a port switched on among present ports 1 to 3",
         Deployed().PresentPorts(0x0E).LoggedPorts(0x06).Records({{90, 0x80}}),
         [](CChannelsDlg& channels) { Toggle(channels, 2); },
         {"RH|1|%", "Voltage|2|V", "Current|3|mA"},
         "1, 2, 3",
         0x0E,
         {0, 0, 0, 0}},
    };
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(c.name);
        DlgRig rig(c.memory.Build());
        std::vector<std::string> asked;
        // Replaces the scripted answer with the real dialog function, so LaunchEx goes on with the
        // choices that the dialog makes. The reference casts throw if a type is not the expected
        // one.
        rig.ui.launchScript = [&](CDevice& device, LoggerFile& image, LaunchChoices& choices) {
            return RunLaunchDialogFor<CM41LaunchDlg>(
                device, image, dynamic_cast<CM41LaunchChoices&>(choices), FixedServices(&asked));
        };
        // Optional, so that a script that never ran differs from one that found an empty list.
        std::optional<QStringList> rows;
        std::optional<QString> label;
        rig.desktop.dialogScripts.push_back([&](QDialog& shown) {
            auto& dialog = dynamic_cast<Dlg&>(shown);
            if (c.choose) {
                // Queued from inside the outer script, just before the click that opens the
                // channel dialog, so that it serves that inner dialog and not the launch dialog.
                rig.desktop.dialogScripts.push_back([&](QDialog& inner) {
                    EXPECT_EQ(inner.windowTitle(), QStringLiteral("Channels"));
                    auto& channels = dynamic_cast<CChannelsDlg&>(inner);
                    c.choose(channels);
                    channels.OnOK();
                    return channels.result();
                });
                // The click returns only after the inner script has finished, so the rows and
                // label read below already reflect the new choice.
                Control<QPushButton>(dialog, Dlg::kIdChannels)->click();
            }
            // Read before Start, because the dialog is no longer available once LaunchEx returns.
            rows = Rows(dialog);
            label = Control<QLabel>(dialog, Dlg::kIdChannelLabel)->text();
            Control<QPushButton>(dialog, Dlg::kIdStart)->click();
            return dialog.result();
        });
        ASSERT_TRUE(rig.device.LaunchEx(false));
        EXPECT_EQ(rig.device.GetErrorCode(), kDeviceOk);
        EXPECT_EQ(rig.line.logger.Launches(), 1);
        // Two dialogs if the channel dialog was opened, otherwise the launch dialog alone; this
        // also catches a scripted dialog that did not appear.
        EXPECT_EQ(rig.desktop.dialogsRun, c.choose ? 2 : 1);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(label, c.label);
        // Both questions come in each case, the hint about the channels first and the launch
        // itself second.
        EXPECT_EQ(asked, (std::vector<std::string>{"M41EnblDisblChan", "Launch"}));

        const Bytes& memory = rig.line.logger.Memory();
        EXPECT_EQ(memory[193], c.options);
        EXPECT_EQ(Bytes(memory.begin() + 197, memory.begin() + 201), c.codes);
        // The interval is stored as 65536 minus its half-seconds, high byte first: 10 becomes
        // 65526.
        EXPECT_EQ(GetU16BE(&memory[194]), 65536 - 10);
        // The description is read up to its terminating zero, so bytes left behind a shorter text
        // would not show here.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&memory[201])), "Walk-in");
    }
}

// Three of four ports are present and ports 0 and 2 are logged. The rows are examined inside the
// script, while the channel dialog is up, and the script then cancels to show that nothing was
// written back.
TEST(M41LaunchDlg, TheChannelDialogShowsEachPresentPortsRow) {
    DlgRig rig(WithChoices().PresentPorts(0x07).LoggedPorts(0x05).Records({{100, 0x80}}).Build());
    auto dialog = rig.MakeDialog();
    ASSERT_TRUE(dialog->OnInitDialog());
    std::optional<QStringList> sensors;
    rig.desktop.dialogScripts.push_back([&](QDialog& shown) {
        auto& channels = dynamic_cast<CChannelsDlg&>(shown);
        using C = CChannelsDlg;
        EXPECT_EQ(Control<QLabel>(channels, C::kIdMaxPoints)->text(), QStringLiteral("3971"));
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            // isHidden is used because the dialog has not been shown yet: isVisible would be false
            // for each control, whatever its own state.
            EXPECT_FALSE(Control<QCheckBox>(channels, C::kIdFirstCheck + k)->isHidden());
        }
        EXPECT_TRUE(Control<QCheckBox>(channels, C::kIdFirstCheck + 3)->isHidden());
        // The label counts from 1, so port 1 reads 2; the ampersand makes the digit its keyboard
        // shortcut.
        EXPECT_EQ(Control<QCheckBox>(channels, C::kIdFirstCheck + 1)->text(), QStringLiteral("&2"));
        EXPECT_FALSE(Control<QCheckBox>(channels, C::kIdFirstCheck + 1)->isChecked());
        // A port without a choice names its sensor; a selectable one offers its group,
        // enabled only while the port is logged.
        EXPECT_TRUE(Control<QComboBox>(channels, C::kIdFirstSensor + 1)->isHidden());
        EXPECT_EQ(Control<QLabel>(channels, C::kIdFirstDescription + 1)->text(),
                  QStringLiteral("Humidity"));
        auto* first = Control<QComboBox>(channels, C::kIdFirstSensor);
        EXPECT_FALSE(first->isHidden());
        EXPECT_TRUE(first->isEnabled());
        sensors = Entries(first);
        auto* third = Control<QComboBox>(channels, C::kIdFirstSensor + 2);
        // The image has sensor code 0x84 on port 2, which selects member 6 of the group; the same
        // 6 is checked in m_Channels below.
        EXPECT_EQ(third->currentText(), QStringLiteral("Voltage []"));

        // With port 0 off, one logged port remains and each record takes one byte, so the capacity
        // rises from 3971 to 7943. Ticking port 1 afterwards makes two ports again and brings back
        // 3971.
        Toggle(channels, 0);
        EXPECT_FALSE(first->isEnabled());
        EXPECT_EQ(Control<QLabel>(channels, C::kIdMaxPoints)->text(), QStringLiteral("7943"));
        Toggle(channels, 1);
        EXPECT_EQ(Control<QLabel>(channels, C::kIdMaxPoints)->text(), QStringLiteral("3971"));
        channels.show();
        test::SaveScreenshot(channels, QStringLiteral("m41_channels_dialog"));
        return int{QDialog::Rejected};
    });
    dialog->OnChannels();
    // Stops the test here if the script did not run, because the next line dereferences the
    // optional.
    ASSERT_TRUE(sensors);
    EXPECT_EQ(*sensors, (QStringList{"Temperature []", "-40 F to +212 F []", "+32 F to +110 F []",
                                     "-40 F to +212 F []", "-40 F to +212 F []",
                                     "1T Thermistor Adapter []", "Voltage []",
                                     "4-20mA Input Cable []", "0-20 Amp AC []", "0-50 Amp AC []",
                                     "0-100 Amp AC []", "0-200 Amp AC []", "0-600 Amp AC []"}));
    // Cancel leaves the image and the launch dialog's list as they were.
    EXPECT_EQ(rig.image->GetEnabledOptions(), 0x05);
    EXPECT_EQ(dialog->m_Channels.size(), 3u);
    // Port 0 was unticked and port 1 ticked in the dialog, so these two values would be reversed
    // if Cancel had kept the edits.
    EXPECT_EQ(dialog->m_Channels[0].logged, 1);
    EXPECT_EQ(dialog->m_Channels[1].logged, 0);
    EXPECT_EQ(dialog->m_Channels[0].hasChoice, 1);
    EXPECT_EQ(dialog->m_Channels[2].choice, 6);
    EXPECT_TRUE(dialog->IsTimerRunning());
}

// With all four ports off, Apply shows a message and the dialog stays open. The image keeps 0x0F
// and the list its eight rows, so a refused Apply has no partial effect.
TEST(M41LaunchDlg, ApplyWithoutALoggedChannelIsRefused) {
    DlgRig rig(Deployed().Build());
    auto dialog = rig.MakeDialog();
    ASSERT_TRUE(dialog->OnInitDialog());
    rig.desktop.dialogScripts.push_back([&](QDialog& shown) {
        auto& channels = dynamic_cast<CChannelsDlg&>(shown);
        for (int k = 0; k < 4; ++k) Toggle(channels, k);
        // No logged port means a record of no bytes; the capacity is then shown as 0.
        EXPECT_EQ(Control<QLabel>(channels, CChannelsDlg::kIdMaxPoints)->text(),
                  QStringLiteral("0"));
        // Counts the finished signal: a refused Apply must not end the dialog, and the count is
        // read before the script itself ends it with Cancel.
        int ended = 0;
        QObject::connect(&channels, &QDialog::finished, [&ended] { ++ended; });
        Control<QPushButton>(channels, CChannelsDlg::kIdApply)->click();
        EXPECT_EQ(ended, 0);
        EXPECT_EQ(rig.desktop.messages.size(), 1u);
        return int{QDialog::Rejected};
    });
    dialog->OnChannels();
    ASSERT_EQ(rig.desktop.messages.size(), 1u);
    EXPECT_EQ(rig.desktop.messages[0].text,
              QStringLiteral("You must enable at least one channel."));
    EXPECT_EQ(rig.desktop.messages[0].icon, platform::MessageIcon::None);
    EXPECT_EQ(rig.image->GetEnabledOptions(), 0x0F);
    EXPECT_EQ(Rows(*dialog).size(), 8);
}

// What Start checks, in order, and what it answers.
struct StartCase {
    const char* name;
    PlusImage memory;
    // What the user enters before Start; null leaves the dialog as it was filled.
    std::function<void(Dlg&)> fill;
    // The message shown, or empty when the launch goes ahead.
    QString message;
    // The confirmation keys in the order asked. It is empty where a check refuses the launch,
    // since the checks come before the questions.
    std::vector<std::string> asked;
    bool started;
    // The answer to the first question.
    int firstAnswer = platform::kIdOk;
};

// OnOK runs against one obstacle at a time. A refused check gives one message and no question; a
// No to the hint ends the attempt without a message and before the launch question. In each of
// these cases the dialog stays open.
TEST(M41LaunchDlg, StartChecksTheDelayTheListAndAsksTwice) {
    // The returned closure copies the three numbers, since it runs long after this call. It ticks
    // the delayed start first, which enables the date and time controls.
    auto delayTo = [](int days, int hour, int minute) {
        return [=](Dlg& dialog) {
            Control<QCheckBox>(dialog, Dlg::kIdDelayedStart)->click();
            const QDate date = QDate(2024, 1, 15).addDays(days);
            Control<CDelayDateTimeCtrl>(dialog, Dlg::kIdStartDate)->setDate(date);
            Control<CDelayDateTimeCtrl>(dialog, Dlg::kIdStartTime)->setTime(QTime(hour, minute));
        };
    };
    // Both ends are included, and 15 January plus 97 days is 21 April in the leap year 2024. The
    // upper end keeps 10:00 on the wall clock although daylight saving time begins in between, so
    // the limit counts calendar days and not multiples of 86400 s.
    const QString bounds = QStringLiteral(
        "Invalid launch delay!  Delay must be between:\n\n[01/15/2024  10:00:00]  And  "
        "[04/21/2024  10:00:00]");
    // Port 0 alone is logged and its sensor (built-in 0) measures nothing.
    const PlusImage nothingMeasured =
        Deployed()
            .SensorDescription({0x01, 0x00, 0x81, 0x86, 0x87, 0x84, 0x8F, 0x85})
            .LoggedPorts(0x01)
            .Records({{100}});
    const StartCase cases[] = {
        {"nothing in the way", Deployed(), nullptr, {}, {"M41EnblDisblChan", "Launch"}, true},
        {"delayed exactly 97 days",
         Deployed(),
         delayTo(97, 10, 0),
         {},
         {"M41EnblDisblChan", "Launch"},
         true},
        {"delayed a minute more", Deployed(), delayTo(97, 10, 1), bounds, {}, false},
        {"delayed into the past", Deployed(), delayTo(0, 9, 59), bounds, {}, false},
        {"an empty measurement list",
         nothingMeasured,
         nullptr,
         QStringLiteral("You must enable at least one channel."),
         {},
         false},
        {"a description too long",
         Deployed(),
         [](Dlg& dialog) {
             // One character more than the 40 allowed.
             Control<QLineEdit>(dialog, Dlg::kIdDescription)->setText(QString(41, 'x'));
         },
         QStringLiteral("Please enter no more than 40 characters."),
         {},
         false},
        {"the hint answered No",
         Deployed(),
         nullptr,
         {},
         {"M41EnblDisblChan"},
         false,
         platform::kIdNo},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        DlgRig rig(c.memory.Build());
        std::vector<std::string> asked;
        DeviceDlgServices services = FixedServices();
        services.confirm = [&](const std::string& key, const QString&, const QString&, QWidget*) {
            asked.push_back(key);
            // The key has just been added, so a size of 1 identifies the first question. Later
            // ones are answered with OK.
            return asked.size() == 1 ? c.firstAnswer : int{platform::kIdOk};
        };
        auto dialog = rig.MakeDialog(services);
        ASSERT_TRUE(dialog->OnInitDialog());
        // Collects each finished signal, so the comparison below also catches a dialog that ends
        // twice or ends when it should stay open.
        std::vector<int> endings;
        QObject::connect(dialog.get(), &QDialog::finished, [&](int r) { endings.push_back(r); });
        if (c.fill) c.fill(*dialog);
        dialog->OnOK();
        EXPECT_EQ(asked, c.asked);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(rig.desktop.messages.empty());
        } else {
            ASSERT_EQ(rig.desktop.messages.size(), 1u);
            EXPECT_EQ(rig.desktop.messages[0].text, c.message);
        }
        EXPECT_EQ(endings, c.started ? std::vector<int>{QDialog::Accepted} : std::vector<int>{});
    }
}

TEST(M41LaunchDlg, ReadingsAndTheBatteryFollowTheLoggersStatus) {
    DlgRig rig(Deployed().Build());
    // Opened before the dialog is made, because the expected texts and the battery bytes are
    // computed with the same image that the dialog uses.
    VexoPlusFile& image = rig.Open();
    // The battery is the last measurement, index 8 of nine with four ports logged, and is
    // converted from the fifth status byte.
    const int battery = image.GetMeasurementCount() - 1;
    // Raw bytes whose battery reading lies above 100 % and below 0 %.
    std::optional<std::uint8_t> full;
    std::optional<std::uint8_t> empty;
    // Searches the conversion instead of assuming its curve: full keeps the first byte giving 100
    // % or more, empty the last one giving a level between -50 % and 0 %. The lower bound leaves
    // out readings far below the scale.
    for (int raw = 1; raw < 256; ++raw) {
        const VexoPlusFile::SlotBytes bytes{0, 0, 0, 0, static_cast<std::uint8_t>(raw)};
        const float level = image.ConvertInputs(battery, bytes);
        if (level >= 100 && !full) full = static_cast<std::uint8_t>(raw);
        if (level < 0 && level > -50) empty = static_cast<std::uint8_t>(raw);
    }
    ASSERT_TRUE(full);
    ASSERT_TRUE(empty);

    // Four port bytes followed by the battery byte. The values differ, so a reading taken from the
    // wrong slot would show up.
    const VexoPlusFile::SlotBytes status{0x90, 0xA0, 0xB0, 0x60, 0x96};
    rig.line.logger.SetStatus(status);
    auto dialog = rig.MakeDialog();
    ASSERT_TRUE(dialog->OnInitDialog());
    // The first poll only asks; the answer is there at the first tick.
    EXPECT_EQ(dialog->GetFailureCount(), 0);
    rig.Tick(*dialog);
    ASSERT_TRUE(dialog->HasReadingSucceeded());
    QStringList expected;
    // The item data holds the row's measurement index, which need not equal the row number when
    // ports are switched off.
    for (int row = 0; row < dialog->GetMeasurementList()->GetItemCount(); ++row)
        expected << QString::fromStdString(image.FormatInputs(
            static_cast<int>(dialog->GetMeasurementList()->GetItemData(row)), status));
    EXPECT_EQ(Readings(*dialog), expected);
    // Without this, the comparison above would also pass if the readings were all blank.
    EXPECT_NE(expected[0], QString());
    // The gauge takes whole percents, with the fraction cut off.
    EXPECT_EQ(dialog->GetGauge()->GetPos(), static_cast<int>(image.ConvertInputs(battery, status)));

    // Beyond the ends of the scale the gauge stops short of its limits: a level of 100 % or more
    // is drawn at 98 and one below 0 % at 2.
    for (const auto& [raw, position] : {std::pair{*full, 98}, std::pair{*empty, 2}}) {
        SCOPED_TRACE(raw);
        rig.line.logger.SetStatus({0x80, 0x80, 0x80, 0x80, raw});
        rig.Tick(*dialog);
        EXPECT_EQ(dialog->GetGauge()->GetPos(), position);
    }
}

TEST(M41LaunchDlg, ALoggerThatStopsAnsweringEndsTheDialog) {
    struct Case {
        const char* name;
        // Ticks that are answered before the logger falls silent.
        int answered;
        // Silent ticks until the dialog ends.
        int silentTicks;
    };
    // The first poll only asks; of a logger that never answered the fourth failure in a
    // row ends it, after an answer the first failure does.
    for (const Case& c : {Case{"never answers", 0, 4}, Case{"answered before", 2, 1}}) {
        SCOPED_TRACE(c.name);
        sim::M41Faults faults;
        // Set before the connection for the logger that never answers, so that the dialog's first
        // poll already meets silence.
        faults.statusNeverReady = c.answered == 0;
        DlgRig rig(Deployed().Build(), faults);
        auto dialog = rig.MakeDialog();
        ASSERT_TRUE(dialog->OnInitDialog());
        std::vector<int> endings;
        QObject::connect(dialog.get(), &QDialog::finished, [&](int r) { endings.push_back(r); });
        for (int i = 0; i < c.answered; ++i) rig.Tick(*dialog);
        EXPECT_EQ(dialog->HasReadingSucceeded(), c.answered > 0);
        // Changes the running simulation through the reference, which silences the logger that has
        // answered until now; in the other case it is already set.
        rig.line.logger.GetFaults().statusNeverReady = true;
        // Runs one tick fewer than the limit, during which the dialog must stay open. For four
        // silent ticks that is three here and the deciding one below; for one it does not run at
        // all.
        for (int i = 1; i < c.silentTicks; ++i) {
            rig.Tick(*dialog);
            EXPECT_TRUE(endings.empty()) << i;
        }
        rig.Tick(*dialog);
        EXPECT_EQ(endings, std::vector<int>{QDialog::Rejected});
        // The timer has to stop with the dialog, or it would go on polling a logger already given
        // up. The error is shown once, through the device UI.
        EXPECT_FALSE(dialog->IsTimerRunning());
        ASSERT_EQ(rig.ui.errorsShown.size(), 1u);
    }
}

TEST(M41LaunchDlg, AOnePortLoggerHasNoChannelRowButTheListStillOffersTheChannels) {
    DlgRig rig(Deployed().PresentPorts(0x01).LoggedPorts(0x01).Records({{100}}).Build());
    auto dialog = rig.MakeDialog();
    ASSERT_TRUE(dialog->OnInitDialog());
    // Needed for the next two checks: the children of a window that is not shown are never
    // visible, so they would pass without proving anything.
    dialog->show();
    EXPECT_FALSE(Control<QPushButton>(*dialog, Dlg::kIdChannels)->isVisible());
    EXPECT_FALSE(Control<QLabel>(*dialog, Dlg::kIdChannelLabel)->isVisible());
    EXPECT_EQ(Rows(*dialog), (QStringList{"Temperature|1|*F", "Temperature|1|*C"}));
    test::SaveScreenshot(*dialog, QStringLiteral("m41_launch_dialog_one_port"));

    // A click clears the selection; a double-click offers the channel dialog.
    dialog->GetMeasurementList()->SelectItem(0);
    // The list serves as a display, so a click must not leave a row selected.
    dialog->OnListClick();
    EXPECT_FALSE(dialog->GetMeasurementList()->IsItemSelected(0));
    for (const int answer : {platform::kIdNo, platform::kIdYes}) {
        SCOPED_TRACE(answer);
        rig.desktop.messages.clear();
        rig.desktop.messageAnswers = {answer};
        // The counter runs on over both rounds, so each round looks at the difference.
        const int before = rig.desktop.dialogsRun;
        // A script is queued only for Yes; the channel dialog it cancels must not appear after No.
        if (answer == platform::kIdYes)
            rig.desktop.dialogScripts.push_back([](QDialog&) { return int{QDialog::Rejected}; });
        dialog->OnListDblClick();
        ASSERT_EQ(rig.desktop.messages.size(), 1u);
        EXPECT_EQ(rig.desktop.messages[0].text, QString::fromLatin1(Dlg::kChangeChannelsQuestion));
        EXPECT_EQ(rig.desktop.messages[0].buttons, platform::MessageButtons::YesNo);
        EXPECT_EQ(rig.desktop.messages[0].icon, platform::MessageIcon::Question);
        EXPECT_EQ(rig.desktop.dialogsRun - before, answer == platform::kIdYes ? 1 : 0);
    }
    dialog->hide();
}

// Wrap-around is requested in both rounds. On the fast link the box is hidden and disabled, and
// the choice read back after OnOK is 0 even though 1 went in.
TEST(M41LaunchDlg, AFastLinkOffersNoWrapAround) {
    for (const bool fast : {true, false}) {
        SCOPED_TRACE(fast);
        DlgRig rig(Deployed().Build());
        auto dialog = rig.MakeDialog();
        CM41LaunchChoices choices = rig.device.MakeChoices(*rig.image, false);
        choices.wrapAround = 1;
        choices.fastLink = fast;
        // Replaces the choices that MakeDialog set. This has to come before OnInitDialog, which
        // fills the controls from them.
        dialog->SetChoices(choices);
        ASSERT_TRUE(dialog->OnInitDialog());
        auto* wrap = Control<QCheckBox>(*dialog, Dlg::kIdWrap);
        EXPECT_EQ(wrap->isHidden(), fast);
        EXPECT_EQ(wrap->isEnabled(), !fast);
        dialog->OnOK();
        dialog->GetChoices(choices);
        EXPECT_EQ(choices.wrapAround, fast ? 0 : 1);
    }
}

TEST(M41LaunchDlg, ACancelledCustomIntervalKeepsTheChosenOne) {
    DlgRig rig(Deployed().Build());
    auto dialog = rig.MakeDialog();
    ASSERT_TRUE(dialog->OnInitDialog());
    auto* interval = Control<QComboBox>(*dialog, Dlg::kIdInterval);
    const int chosen = interval->currentIndex();
    rig.desktop.dialogScripts.push_back([](QDialog&) { return int{QDialog::Rejected}; });
    // Selects the command at the end of the list, as a user would, and the handler called next
    // opens the custom interval dialog, which the script cancels.
    interval->setCurrentIndex(interval->count() - 1);
    dialog->OnSelChangeInterval();
    EXPECT_EQ(rig.desktop.dialogsRun, 1);
    // Both the selection and the stored interval have to return to the old choice; otherwise the
    // command entry would stay selected although it stands for no interval.
    EXPECT_EQ(interval->currentIndex(), chosen);
    EXPECT_EQ(dialog->m_Interval, 10.0);
}

// Runs a whole launch through QtDeviceUi, from the dialog's controls to the bytes in the logger.
// The start chosen, 16 January 08:30, lies 22.5 hours after now. Less 3 s that is 80997 s or
// 161994 half-seconds, stored as 0xFFFFFF minus that count.
TEST(M41LaunchDlg, LaunchesThroughTheRealWindows) {
    DlgRig rig(WithChoices().Build());
    QtDeviceUi qt;
    qt.SetDateTimeFormats([] { return DateTimeFormats{"%m/%d/%Y", "%I:%M:%S %p", ':'}; });
    qt.SetConfirm([](const std::string&, const QString&, const QString&, QWidget*) {
        return int{platform::kIdOk};
    });
    // The launch dialog through the application's dialogs; the progress dialog inline.
    rig.ui.launchScript = [&](CDevice& device, LoggerFile& image, LaunchChoices& choices) {
        return qt.RunLaunchDialog(device, image, choices);
    };
    // Stays empty if the list offers no interval of 120 half-seconds, and the comparison with
    // 120.0 then fails.
    std::optional<double> minute;
    rig.desktop.dialogScripts.push_back([&](QDialog& shown) {
        EXPECT_EQ(shown.windowTitle(), QStringLiteral("Launch"));
        auto& dialog = dynamic_cast<Dlg&>(shown);
        // Ticks before the window is shown, so that the logger's answers have arrived and the
        // screenshot has readings in it.
        rig.Tick(dialog);
        rig.Tick(dialog);
        dialog.show();
        test::SaveScreenshot(dialog, QStringLiteral("m41_launch_dialog"));
        Control<QLineEdit>(dialog, Dlg::kIdDescription)->setText(QStringLiteral("Boiler room"));
        auto* interval = Control<QComboBox>(dialog, Dlg::kIdInterval);
        for (int i = 0; i < dialog.m_Intervals.GetSize(); ++i)
            if (dialog.m_Intervals.GetAt(i).GetHalfSeconds() == 120) {
                // Selecting by value keeps the test independent of where the one-minute entry
                // stands in the list.
                interval->setCurrentIndex(i);
                dialog.OnSelChangeInterval();
                minute = dialog.m_Interval;
            }
        Control<QCheckBox>(dialog, Dlg::kIdDelayedStart)->click();
        Control<CDelayDateTimeCtrl>(dialog, Dlg::kIdStartDate)->setDate(QDate(2024, 1, 16));
        Control<CDelayDateTimeCtrl>(dialog, Dlg::kIdStartTime)->setTime(QTime(8, 30));
        Control<QPushButton>(dialog, Dlg::kIdStart)->click();
        dialog.hide();
        return dialog.result();
    });
    ASSERT_TRUE(rig.device.LaunchEx(false));
    EXPECT_EQ(rig.device.GetErrorCode(), kDeviceOk);
    EXPECT_EQ(minute, 120.0);
    const Bytes& memory = rig.line.logger.Memory();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&memory[201])), "Boiler room");
    // One minute is 120 half-seconds, so the stored value is 65416.
    EXPECT_EQ(GetU16BE(&memory[194]), 65536 - 120);
    // 22.5 hours on, less the fast link's 3 s, in half-seconds.
    EXPECT_EQ(0xFFFFFFu - GetU24BE(&memory[190]), 2u * (22 * 3600 + 1800 - 3));
}

}  // namespace
}  // namespace pallix
