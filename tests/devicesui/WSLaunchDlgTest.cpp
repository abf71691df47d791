// The tagged logger's launch dialog against a scripted logger on a fixed calendar "now"
// (15 January 2024, 10:00 EST): what it shows from the image, the sensor rows its refresh
// fills from the bus, the battery, the duration the memory holds, what Start writes into
// the image, the sensor-location dialog, a logger that stops answering, and a tick that
// keeps the logger waiting while the window goes on.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "datamodel/ByteOrder.h"
#include "datamodel/TagStream.h"
#include "datamodel/TaggedFile.h"
#include "devices/Device.h"
#include "devices/QPTLaunchChoices.h"
#include "devices/ui/DelayIntervalCtrl.h"
#include "devices/ui/LaunchDialogs.h"
#include "devices/ui/QtDeviceUi.h"
#include "devices/ui/SensorLocation.h"
#include "devices/ui/WSLaunchDlg.h"
#include "services/GaugeCtrl.h"
#include "services/ListBoxCtrl.h"
#include "tests/devices/ScriptedDeviceUi.h"
#include "tests/support/TaggedImage.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

using test::Control;
using test::TaggedImage;
using test::TaggedSensor;
using Dlg = CWSLaunchDlg;

// The code a failing command answers with unless a test picks another. The failure test sets 1102
// to show that the dialog reports the code it was given, and the conversion test sets
// kTransferMisc, which the dialog treats differently.
constexpr int kLinkFailure = 1101;

// The logger on the other side: answers from its settings and writes down what was asked.
// The dialog's worker asks; the test reads once the tick is over.
class ScriptedLink final : public WSLaunchLink {
  public:
    // Both readings are scripted, as nothing here converts between units: base answers a plain
    // "C1", alternate answers "C1 alt". The temperature, for example, is 21.5 in *C and 70.7 in
    // *F, so a row shows at once which of the two was asked for.
    struct Reading {
        double base;
        double alternate;
    };

    // Ownership moves to the dialog, which leaves image null until SetImage brings it back. The
    // tests use that null to tell that a dialog is still open and holds the image.
    std::unique_ptr<TaggedFile> TakeImage() override {
        ++taken;
        return std::move(image);
    }
    void SetImage(std::unique_ptr<TaggedFile> back) override {
        ++handedBack;
        image = std::move(back);
    }
    // The level is written even when the command is scripted to fail, so the caller has to go by
    // the returned code and not by the value. The text and the presence mask below work the same
    // way.
    int GetBatteryByte(std::uint8_t& level) override {
        Log("G");
        level = battery;
        return Fails("G");
    }
    int GetBatteryText(std::string& text) override {
        Log("G text");
        text = batteryText;
        return Fails("G text");
    }
    // The gate is waited for before the request is logged and without holding the mutex. A worker
    // held here therefore shows a log that ends with "G text", and the test can still read the log
    // meanwhile. The valid() check is needed because waiting on an empty shared_future is
    // undefined.
    int GetSensorMask(std::uint16_t& answer) override {
        if (gate.valid()) gate.wait();
        Log("Q");
        answer = mask;
        return Fails("Q");
    }
    // The later mask replaces the current one once and is then cleared, so a second rescan finds
    // the same bus. The presence request that follows the rescan is the one that sees the new
    // sensors.
    int Rescan() override {
        Log("R");
        if (maskAfterRescan) mask = *std::exchange(maskAfterRescan, std::nullopt);
        return Fails("R");
    }
    // An address that has no entry still answers 0 and leaves the caller's descriptor as it was.
    // That is how a test scripts a sensor that is present in the mask yet shows as "No Sensor".
    int ReadSensorInfo(int address, LXLite& sensor) override {
        const std::string name = "P" + std::to_string(address);
        Log(name);
        if (const auto found = sensors.find(address); found != sensors.end())
            sensor = found->second;
        return Fails(name);
    }
    int ReadSensorValue(int address, const LXLite&, bool& valid, double& value,
                        bool alternate) override {
        const std::string name = "C" + std::to_string(address) + (alternate ? " alt" : "");
        Log(name);
        valid = false;
        if (const int code = Fails(name); code != 0) return code;
        if (const auto found = readings.find(address); found != readings.end()) {
            valid = true;
            value = alternate ? found->second.alternate : found->second.base;
        }
        return 0;
    }
    int TriggerReadings() override {
        Log("C0");
        return Fails("C0");
    }

    // Reading the log also empties it, so each expectation covers just the commands since the call
    // before. A test that wants to look without consuming uses LogSize or WaitForLog.
    std::vector<std::string> TakeLog() {
        std::lock_guard lock(mutex_);
        return std::exchange(log_, {});
    }
    std::size_t LogSize() {
        std::lock_guard lock(mutex_);
        return log_.size();
    }
    // Until the worker has asked that much, however busy the machine; false if it never
    // does.
    bool WaitForLog(std::size_t size) {
        // The predicate is checked under the lock before the first wait, so commands logged
        // earlier count too. After 60 seconds the answer is whether the log is long enough by
        // then.
        std::unique_lock lock(mutex_);
        return logged_.wait_for(lock, std::chrono::seconds(60),
                                [&] { return log_.size() >= size; });
    }

    // Null while a dialog has the image; holds the written image again once the dialog has handed
    // it back.
    std::unique_ptr<TaggedFile> image;
    int taken = 0;
    int handedBack = 0;
    // The level and its text are scripted separately and nothing ties them together, so a test
    // that changes one has to set the other as well.
    std::uint8_t battery = 64;
    std::string batteryText = "64%";
    // Bit n stands for bus address n, as Mask builds it. It is read on the dialog's worker without
    // a lock, so tests change it between ticks, when no worker is running.
    std::uint16_t mask = 0;
    // Sensors that only show once the bus is rescanned.
    std::optional<std::uint16_t> maskAfterRescan;
    std::map<int, LXLite> sensors;
    std::map<int, Reading> readings;
    // The command that fails, and with what.
    std::string failOn;
    int failCode = kLinkFailure;
    // Every presence request waits for it, when set.
    std::shared_future<void> gate;

  private:
    // The lock is given up before the notification, so a woken waiter does not run straight into a
    // mutex that is still held. The waiter's predicate reads the log again under the lock, so no
    // entry is lost by this.
    void Log(const std::string& command) {
        {
            std::lock_guard lock(mutex_);
            log_.push_back(command);
        }
        logged_.notify_all();
    }
    // The whole name is compared, so failing "C1 alt" leaves "C1" and "C5 alt" working, and
    // failing "G" leaves "G text" working.
    int Fails(const std::string& command) const { return command == failOn ? failCode : 0; }

    // Guards log_ and nothing else. The scripted answers are plain fields that rely on the tests
    // to touch them while no tick is running.
    std::mutex mutex_;
    std::condition_variable logged_;
    std::vector<std::string> log_;
};

// Brings the dialog a clock and no more: Rig sets the fixed time through SetNow. Launch and
// Readout have to be overridden for the class to be usable and answer false.
class ClockDevice final : public CDevice {
  public:
    bool Launch() override { return false; }
    bool Readout() override { return false; }
};

// Addresses 0 to 15 fit the 16 bits. {1, 2, 5}, for instance, gives 2 + 4 + 32 = 38.
std::uint16_t Mask(std::initializer_list<int> addresses) {
    std::uint16_t mask = 0;
    for (int address : addresses) mask |= static_cast<std::uint16_t>(1u << address);
    return mask;
}

// The descriptor a sensor of the bus gives of itself.
LXLite Describe(const TaggedSensor& sensor) {
    // The descriptor is obtained by building an image with this one sensor and letting TaggedFile
    // parse it, so the link answers with what the real parser produces and no test has to fill an
    // LXLite by hand. The result is a copy, as the file ends with the function.
    TaggedImage image;
    image.MemoryKB(8).Sensors({sensor});
    const std::vector<std::uint8_t> bytes = image.Build();
    TaggedFile file;
    EXPECT_EQ(file.SetImage(static_cast<std::uint32_t>(bytes.size()), bytes.data()), 0);
    EXPECT_EQ(file.GetSensorCount(), 1);
    return file.GetSensorItems()[0];
}

// Property, unit, bit width and range are left at TaggedSensor's defaults. The sensor-location
// test expects "Temperature", "*C", 12 and "-40 to 85" from them, so a change of those defaults
// shows up there.
TaggedSensor Temperature(std::uint32_t serial, std::uint8_t position) {
    TaggedSensor sensor;
    sensor.serial = serial;
    sensor.position = position;
    sensor.partNumber = "TS-12";
    sensor.productName = "Air Temp";
    return sensor;
}

// The width of 8 bits matters to the duration test: fifteen of these make a record of 120 bits.
// The position also stays at its default, which is why the serial column shows "7001" without a
// suffix and the location is looked up at position 0.
TaggedSensor Wind(std::uint32_t serial) {
    TaggedSensor sensor;
    sensor.serial = serial;
    sensor.bitWidth = 8;
    sensor.property = "Wind Speed";
    sensor.unit = "m/s";
    sensor.rangeMin = sensor.a = 0;
    sensor.rangeMax = sensor.b = 50;
    return sensor;
}

// A weather station back from the field: 64 KB with the user area at 1024, every 12 hours,
// sampling every 30 s, English units, locations kept for sensor 5001-1 and one long gone.
TaggedImage Station() {
    // Each call returns a fresh image, so a test can change settings on top of it without touching
    // another test. The first sample time is midnight UTC on 1 January, which is 19:00 on 31
    // December in the dialog's EST.
    TaggedImage image;
    image.MemoryKB(64)
        .UserAreaStart(1024)
        .Serial(40123)
        .Tag24("Tulka Weather Systems")
        .ProductName("Q-Bus Station")
        .PartNumber("WS-100")
        .Deployment(6)
        .Description("Mast 2", 41)
        .Interval(43200)
        .Tag263(30)
        .WrapOn(true)
        .BatteryType(0)
        .Tag288(0)
        .ButtonStart(0)
        .FirstSampleTime(TaggedImage::TagTime(2024, 1, 1))
        .SensorLocation(5001, 1, "North mast")
        .SensorLocation(9999, 0, "Old shed")
        .Notes("Line one\r\nLine two");
    return image;
}

// A parse error is reported as a test failure here, yet the file is returned all the same, so the
// test goes on with whatever was loaded.
std::unique_ptr<TaggedFile> Load(const TaggedImage& image) {
    const std::vector<std::uint8_t> bytes = image.Build();
    auto file = std::make_unique<TaggedFile>();
    EXPECT_EQ(file->SetImage(static_cast<std::uint32_t>(bytes.size()), bytes.data()), 0);
    return file;
}

// The formats are fixed so that the expected texts do not depend on the machine's locale. The
// counter is kept as a raw pointer inside the services, so the int has to outlive the dialog that
// gets them.
DeviceDlgServices FixedServices(int* confirmations = nullptr) {
    DeviceDlgServices services;
    services.formats = [] { return DateTimeFormats{"%m/%d/%Y", "%H:%M:%S", ':'}; };
    // Every confirmation is counted, whatever its key, but just the launch question is answered
    // with OK. A question under another key gets 0 and would still show in the count.
    services.confirm = [confirmations](const std::string& key, const QString&, const QString&,
                                       QWidget*) {
        if (confirmations) ++*confirmations;
        return key == DeviceDlgServices::kLaunchKey ? int{platform::kIdOk} : 0;
    };
    return services;
}

// Owns everything a dialog leans on: the scripted desktop, the device UI, the clock and the link.
// Dialogs from Open keep pointers to the device and the link, so a test declares its Rig first and
// the dialog after it, which destroys them in the reverse order.
class Rig {
  public:
    // The image is loaded before any dialog exists, because OnInitDialog takes it from the link. A
    // test for a dialog without an image resets link.image after this.
    explicit Rig(const TaggedImage& image = Station()) {
        link.image = Load(image);
        device.SetNow([] { return MakeTimeYMDHMSAutoDst(2024, 1, 15, 10, 0, 0); });
    }
    // Three sensors with a gap: a temperature at 1, a humidity at 2 and a wind speed at 5.
    void Bus() {
        link.mask = Mask({1, 2, 5});
        link.sensors[1] = Describe(Temperature(5001, 1));
        link.sensors[2] = Describe(test::HumiditySensor(6001, 2));
        link.sensors[5] = Describe(Wind(7001));
        link.readings[1] = {21.5, 70.7};
        link.readings[5] = {3.25, 7.27};
    }
    // OnInitDialog is called directly, without showing the window or running its event loop. The
    // refresh has asked nothing yet when this returns; that takes a Tick.
    std::unique_ptr<Dlg> Open(DeviceDlgServices services = FixedServices()) {
        auto dialog = std::make_unique<Dlg>(&device, &link, nullptr, std::move(services));
        EXPECT_TRUE(dialog->OnInitDialog());
        return dialog;
    }
    // One second on: the tick and its answers.
    void Tick(Dlg& dialog) {
        // OnTimer starts the worker and returns at once; WaitForTick returns when the worker has
        // finished and its answers are in the controls. Reading the rows or the link's log between
        // the two calls would race with the worker.
        dialog.OnTimer();
        dialog.WaitForTick();
    }

    // The order of these members counts. Each scoped guard comes after the object it refers to, so
    // on destruction the guard goes first and does not outlive its target.
    test::ScriptedUi desktop;
    platform::ScopedUi useDesktop{desktop};
    test::ScriptedDeviceUi ui;
    ScopedDeviceUi useUi{ui};
    ClockDevice device;
    ScriptedLink link;
};

QString Cell(const Dlg& dialog, int row, int column) {
    return dialog.GetSensorList()->GetItemText(row, column);
}

// "serial|location|property|value|unit" of a row.
QString Row(const Dlg& dialog, int row) {
    // Relies on the columns from kColSerial to kColUnit having consecutive numbers. A row that was
    // never filled gives "||||", while an address without a sensor gives "-|-|-|-|-", so the two
    // can be told apart.
    QStringList cells;
    for (int column = Dlg::kColSerial; column <= Dlg::kColUnit; ++column)
        cells << Cell(dialog, row, column);
    return cells.join(QLatin1Char('|'));
}

QString TimeText(Dlg& dialog) {
    return Control<QDateTimeEdit>(dialog, Dlg::kIdIntervalTime)
        ->time()
        .toString(QStringLiteral("HH:mm:ss"));
}

// Covers the state straight after OnInitDialog, before any tick. The deployment shows 7 where the
// image holds 6, as the dialog presents the launch to come, and the CR LF in the kept notes
// appears as a single line break.
TEST(WSLaunchDlg, ShowsTheLoggerAndItsSettingsFromTheImage) {
    Rig rig;
    auto dialog = rig.Open();
    EXPECT_EQ(rig.link.taken, 1);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Launch"));
    EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdCompany)->text(),
              QStringLiteral("Tulka Weather Systems"));
    EXPECT_EQ(Control<QLineEdit>(*dialog, Dlg::kIdSerialNumber)->text(), QStringLiteral("40123"));
    EXPECT_EQ(Control<QLineEdit>(*dialog, Dlg::kIdProductName)->text(),
              QStringLiteral("Q-Bus Station"));
    EXPECT_EQ(Control<QLineEdit>(*dialog, Dlg::kIdPartNumber)->text(), QStringLiteral("WS-100"));
    EXPECT_EQ(Control<QLineEdit>(*dialog, Dlg::kIdMemoryKB)->text(), QStringLiteral("64"));
    EXPECT_EQ(Control<QLineEdit>(*dialog, Dlg::kIdDeployment)->text(), QStringLiteral("7"));
    EXPECT_EQ(Control<QLineEdit>(*dialog, Dlg::kIdDescription)->text(), QStringLiteral("Mast 2"));
    EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdClock)->text(),
              QStringLiteral("01/15/2024  10:00:00"));
    EXPECT_EQ(Control<QComboBox>(*dialog, Dlg::kIdSampling)->currentText(),
              QStringLiteral("30 Seconds"));
    EXPECT_TRUE(Control<QCheckBox>(*dialog, Dlg::kIdWrap)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(*dialog, Dlg::kIdAlkaline)->isChecked());
    EXPECT_FALSE(Control<CGaugeCtrl>(*dialog, Dlg::kIdGauge)->isHidden());
    EXPECT_TRUE(Control<QLabel>(*dialog, Dlg::kIdBatteryWide)->isHidden());
    EXPECT_TRUE(Control<QRadioButton>(*dialog, Dlg::kIdEnglish)->isChecked());
    EXPECT_EQ(Control<QPlainTextEdit>(*dialog, Dlg::kIdNotes)->toPlainText(),
              QStringLiteral("Line one\nLine two"));
    // No sensor is known before the logger has answered.
    EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdDuration)->text(), QStringLiteral("<no sensors>"));
    EXPECT_EQ(dialog->GetSensorList()->GetItemCount(), 15);
    EXPECT_EQ(dialog->GetSensorList()->GetColumnCount(), 5);
    EXPECT_TRUE(dialog->IsTimerRunning());
    // The refresh waits for the timer's first tick.
    EXPECT_EQ(rig.link.LogSize(), 0u);
}

// One stored interval and what the dialog makes of it: entry is the text selected in the list,
// time the picker's content, and timeEnabled whether the user may edit that time.
struct IntervalCase {
    const char* name;
    std::uint16_t seconds;
    QString entry;
    QString time;
    bool timeEnabled;
};

// An interval without an entry of its own selects "CUSTOM -->" and opens the time picker; a listed
// one fills the picker but keeps it locked. 61385 s is 17 x 3600 + 3 x 60 + 5, or 17:03:05, and
// lies above 32767, so a signed 16-bit value on the way would break it.
TEST(WSLaunchDlg, TheLoggingIntervalSelectsItsEntryOrTheCustomTime) {
    const IntervalCase cases[] = {
        {"12 hours", 43200, "12 Hours", "12:00:00", false},
        {"45 seconds", 45, "CUSTOM -->", "00:00:45", true},
        {"one second", 1, "1 Second", "00:00:01", false},
        {"90 minutes", 5400, "1 Hour, 30 Mins", "01:30:00", false},
        {"17 hours and more", 61385, "CUSTOM -->", "17:03:05", true},
    };
    for (const IntervalCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(Station().Interval(c.seconds));
        auto dialog = rig.Open();
        EXPECT_EQ(Control<QComboBox>(*dialog, Dlg::kIdLogging)->currentText(), c.entry);
        EXPECT_EQ(TimeText(*dialog), c.time);
        EXPECT_EQ(Control<QDateTimeEdit>(*dialog, Dlg::kIdIntervalTime)->isEnabled(),
                  c.timeEnabled);
        EXPECT_EQ(dialog->GetIntervalSeconds(), c.seconds);
    }
}

// An image and the controls it should lead to. lithium also decides the battery display: the gauge
// for false, the wide text field for true.
struct OpenCase {
    const char* name;
    TaggedImage image;
    int startMode;
    QString startButton;
    bool pickersEnabled;
    QString sampling;
    bool lithium;
    bool english;
    // Marked as UTC just to keep Qt from applying the machine's own time zone; its date and time
    // are compared with the pickers as they stand.
    QDateTime startAt;  // local wall clock
};

// A first sample time in the past opens as Start Now, one in the future as a delayed start, and a
// set button flag wins over both. Stored times are UTC: 08:00 on 20 January appears as 03:00 EST.
// The pickers show the stored time even when they are disabled.
TEST(WSLaunchDlg, StartModeSamplingBatteryAndUnitsComeFromTheImage) {
    const OpenCase cases[] = {
        {"started at once, long ago", Station(), Dlg::kStartNow, "Start", false, "30 Seconds",
         false, true, QDateTime(QDate(2023, 12, 31), QTime(19, 0), Qt::UTC)},
        {"a start still to come",
         Station().FirstSampleTime(TaggedImage::TagTime(2024, 1, 20, 8, 0, 0)).Tag263(240),
         Dlg::kStartDelayed, "Delayed Start", true, "4 Minutes", false, true,
         QDateTime(QDate(2024, 1, 20), QTime(3, 0), Qt::UTC)},
        {"the button, whatever the time",
         Station()
             .ButtonStart(1)
             .FirstSampleTime(TaggedImage::TagTime(2024, 1, 20, 8, 0, 0))
             .Tag263(7)
             .BatteryType(1)
             .Tag288(1),
         Dlg::kStartButton, "Button Start", false, "OFF", true, false,
         QDateTime(QDate(2024, 1, 20), QTime(3, 0), Qt::UTC)},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.image);
        auto dialog = rig.Open();
        EXPECT_EQ(dialog->m_StartMode, c.startMode);
        // Indexed by the start mode, so the order has to follow the values of kStartNow,
        // kStartDelayed, kStartButton and kStartSave.
        const int modeIds[] = {Dlg::kIdStartNow, Dlg::kIdDelayedStart, Dlg::kIdButtonStart,
                               Dlg::kIdSaveSettings};
        EXPECT_TRUE(Control<QRadioButton>(*dialog, modeIds[c.startMode])->isChecked());
        EXPECT_EQ(Control<QPushButton>(*dialog, Dlg::kIdStart)->text(), c.startButton);
        auto* date = Control<QDateTimeEdit>(*dialog, Dlg::kIdStartDate);
        auto* time = Control<QDateTimeEdit>(*dialog, Dlg::kIdStartTime);
        EXPECT_EQ(date->isEnabled(), c.pickersEnabled);
        EXPECT_EQ(time->isEnabled(), c.pickersEnabled);
        EXPECT_EQ(date->date(), c.startAt.date());
        EXPECT_EQ(time->time(), c.startAt.time());
        EXPECT_EQ(Control<QComboBox>(*dialog, Dlg::kIdSampling)->currentText(), c.sampling);
        EXPECT_EQ(Control<QRadioButton>(*dialog, Dlg::kIdLithium)->isChecked(), c.lithium);
        EXPECT_EQ(Control<CGaugeCtrl>(*dialog, Dlg::kIdGauge)->isHidden(), c.lithium);
        EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdBatteryWide)->isHidden(), !c.lithium);
        EXPECT_EQ(Control<QRadioButton>(*dialog, Dlg::kIdEnglish)->isChecked(), c.english);
        EXPECT_EQ(Control<QRadioButton>(*dialog, Dlg::kIdMetric)->isChecked(), !c.english);
    }
}

// Start Now is tried last because the station opens in that mode: clicking it first would change
// nothing and prove nothing.
TEST(WSLaunchDlg, StartModeButtonsRenameStartAndEnableThePickers) {
    Rig rig;
    auto dialog = rig.Open();
    const struct {
        int id;
        const char* text;
        bool pickers;
    } modes[] = {{Dlg::kIdDelayedStart, "Delayed Start", true},
                 {Dlg::kIdButtonStart, "Button Start", false},
                 {Dlg::kIdSaveSettings, "Save Settings", false},
                 {Dlg::kIdStartNow, "Start", false}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.text);
        Control<QRadioButton>(*dialog, mode.id)->click();
        EXPECT_EQ(Control<QPushButton>(*dialog, Dlg::kIdStart)->text(), QString(mode.text));
        EXPECT_EQ(Control<QDateTimeEdit>(*dialog, Dlg::kIdStartDate)->isEnabled(), mode.pickers);
        EXPECT_EQ(Control<QDateTimeEdit>(*dialog, Dlg::kIdStartTime)->isEnabled(), mode.pickers);
    }
}

// Walks one dialog through a series of ticks, so each step builds on the bus the one before left
// behind. A sensor at address n sits in row n - 1. The full round of rescan, second presence
// request and descriptions runs on the first tick, after a change of the mask and after Reset;
// otherwise the tick goes from presence straight to the readings.
TEST(WSLaunchDlg, TheRefreshFillsARowPerBusAddressAndReadsEverySensorPastAGap) {
    Rig rig;
    rig.Bus();
    auto dialog = rig.Open();
    rig.Tick(*dialog);
    // The first tick rescans and describes every present sensor, also past the gap at 3
    // and 4, then reads them in English units.
    EXPECT_EQ(rig.link.TakeLog(),
              (std::vector<std::string>{"G", "G text", "Q", "R", "Q", "P1", "P2", "P5", "C1 alt",
                                        "C2 alt", "C5 alt", "C0"}));
    EXPECT_EQ(Row(*dialog, 0), QStringLiteral("5001-1|North mast|Temperature|70.7|*F"));
    EXPECT_EQ(Row(*dialog, 1), QStringLiteral("6001-2|<edit>|RH|???|%"));
    EXPECT_EQ(Row(*dialog, 2), QStringLiteral("-|-|-|-|-"));
    EXPECT_EQ(Row(*dialog, 3), QStringLiteral("-|-|-|-|-"));
    EXPECT_EQ(Row(*dialog, 4), QStringLiteral("7001|<edit>|Wind Speed|7.27|mph"));
    for (int row = 5; row < 15; ++row) EXPECT_EQ(Row(*dialog, row), QStringLiteral("-|-|-|-|-"));
    EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdReadingCount)->text(), QStringLiteral("2"));
    EXPECT_TRUE(dialog->IsTimerRunning());

    // Unchanged, the bus is only asked for readings; the humidity has one now.
    rig.link.readings[2] = {55, 55};
    rig.Tick(*dialog);
    EXPECT_EQ(rig.link.TakeLog(),
              (std::vector<std::string>{"G", "G text", "Q", "C1 alt", "C2 alt", "C5 alt", "C0"}));
    EXPECT_EQ(Cell(*dialog, 1, Dlg::kColValue), QStringLiteral("55"));
    EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdReadingCount)->text(), QStringLiteral("3"));

    // Metric shows the sensors' own property, unit and readings.
    Control<QRadioButton>(*dialog, Dlg::kIdMetric)->click();
    rig.Tick(*dialog);
    EXPECT_EQ(rig.link.TakeLog(),
              (std::vector<std::string>{"G", "G text", "Q", "C1", "C2", "C5", "C0"}));
    EXPECT_EQ(Row(*dialog, 0), QStringLiteral("5001-1|North mast|Temperature|21.5|*C"));
    EXPECT_EQ(Row(*dialog, 4), QStringLiteral("7001|<edit>|Wind Speed|3.25|m/s"));

    // The wind sensor unplugged: its row empties; the others are described again.
    rig.link.mask = Mask({1, 2});
    rig.Tick(*dialog);
    EXPECT_EQ(rig.link.TakeLog(), (std::vector<std::string>{"G", "G text", "Q", "R", "Q", "P1",
                                                            "P2", "C1", "C2", "C0"}));
    EXPECT_EQ(Row(*dialog, 4), QStringLiteral("-|-|-|-|-"));
    EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdReadingCount)->text(), QStringLiteral("2"));

    // A sensor that does not describe itself.
    rig.link.mask = Mask({1, 2, 3});
    rig.Tick(*dialog);
    EXPECT_EQ(Cell(*dialog, 2, Dlg::kColProperty), QStringLiteral("No Sensor"));
    EXPECT_EQ(Cell(*dialog, 2, Dlg::kColValue), QStringLiteral("-"));

    // Reset describes the bus again though nothing changed.
    rig.link.TakeLog();
    Control<QPushButton>(*dialog, Dlg::kIdReset)->click();
    rig.Tick(*dialog);
    // Address 3 is asked for its description again but not for a reading: a sensor that did not
    // describe itself is left out of the "C" commands.
    EXPECT_EQ(rig.link.TakeLog(), (std::vector<std::string>{"G", "G text", "Q", "R", "Q", "P1",
                                                            "P2", "P3", "C1", "C2", "C0"}));
}

// The first tick rescans even though the mask is 0 and has not changed, which gives slow sensors a
// chance to appear. The second tick finds the bus still empty and leaves the rescan out, so an
// empty bus is not rescanned every second.
TEST(WSLaunchDlg, AnEmptyBusIsRescannedOnceAndSensorsFoundThenAreDescribed) {
    Rig rig;
    auto dialog = rig.Open();
    rig.Tick(*dialog);
    EXPECT_EQ(rig.link.TakeLog(), (std::vector<std::string>{"G", "G text", "Q", "R", "Q", "C0"}));
    EXPECT_EQ(Row(*dialog, 0), QStringLiteral("-|-|-|-|-"));
    EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdDuration)->text(), QStringLiteral("<no sensors>"));
    rig.Tick(*dialog);
    EXPECT_EQ(rig.link.TakeLog(), (std::vector<std::string>{"G", "G text", "Q", "C0"}));

    // Sensors that only answer after a rescan are described at once.
    Rig late;
    late.Bus();
    late.link.mask = 0;
    late.link.maskAfterRescan = Mask({1});
    auto second = late.Open();
    late.Tick(*second);
    EXPECT_EQ(late.link.TakeLog(),
              (std::vector<std::string>{"G", "G text", "Q", "R", "Q", "P1", "C1 alt", "C0"}));
    EXPECT_EQ(Row(*second, 0), QStringLiteral("5001-1|North mast|Temperature|70.7|*F"));
}

// gauge says which of the two displays is in use: the gauge with its small text, or the wide field
// alone. position is where the gauge's bar should stand, checked even while the gauge is hidden.
struct BatteryCase {
    const char* name;
    std::uint8_t level;
    std::string text;
    bool gauge;
    int position;
    QString small;
    QString wide;
};

// Levels up to 100 in these cases are percentages, and the higher ones, 131 and 136, are states
// whose text goes to the wide field without its trailing line break. The bar stops at 98 for a
// level of 100, and is expected at 2 where a state is shown.
TEST(WSLaunchDlg, ABatteryLevelShowsOnTheGaugeAndAStateInTheWideField) {
    const BatteryCase cases[] = {
        {"a percentage", 64, "64%", true, 64, "64%", ""},
        {"full", 100, "100%", true, 98, "100%", ""},
        {"a lithium cell's state", 131, "Good", false, 2, "", "Good"},
        {"on external power", 136, "External Supply\n", false, 2, "", "External Supply"},
    };
    for (const BatteryCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.link.battery = c.level;
        rig.link.batteryText = c.text;
        auto dialog = rig.Open();
        rig.Tick(*dialog);
        auto* gauge = Control<CGaugeCtrl>(*dialog, Dlg::kIdGauge);
        EXPECT_EQ(!gauge->isHidden(), c.gauge);
        EXPECT_EQ(gauge->GetPos(), c.position);
        EXPECT_EQ(!Control<QLabel>(*dialog, Dlg::kIdBatteryText)->isHidden(), c.gauge);
        EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdBatteryText)->text(), c.small);
        EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdBatteryWide)->isHidden(), c.gauge);
        EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdBatteryWide)->text(), c.wide);
    }
}

// The first tick proves nothing by itself, so its log is thrown away; what counts is the tick
// after the change, which must ask neither "G" nor "G text" and must leave the notice in the wide
// field. The presence request and the trigger still go out.
TEST(WSLaunchDlg, ChangingTheBatteryTypeStopsTheBatteryRefresh) {
    Rig rig;
    auto dialog = rig.Open();
    rig.Tick(*dialog);
    rig.link.TakeLog();
    Control<QRadioButton>(*dialog, Dlg::kIdLithium)->click();
    ASSERT_EQ(rig.desktop.messages.size(), 1u);
    EXPECT_EQ(rig.desktop.messages[0].text,
              QStringLiteral("You have changed the battery type.\n\nThe battery status area will "
                             "not update until you \"Start\" or \"Save Settings\"\nto load this "
                             "change into the logger.  Doing this allows the logger to reset and "
                             "\nproperly read the battery charge on powerup."));
    EXPECT_EQ(rig.desktop.messages[0].icon, platform::MessageIcon::Information);
    EXPECT_TRUE(Control<CGaugeCtrl>(*dialog, Dlg::kIdGauge)->isHidden());
    EXPECT_TRUE(Control<QLabel>(*dialog, Dlg::kIdBatteryText)->isHidden());
    EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdBatteryWide)->text(),
              QStringLiteral("!! Type Has Changed !!"));
    rig.Tick(*dialog);
    EXPECT_EQ(rig.link.TakeLog(), (std::vector<std::string>{"Q", "C0"}));
    EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdBatteryWide)->text(),
              QStringLiteral("!! Type Has Changed !!"));
}

// The count is the bits after the user area, less 54272 reserved bits (6784 bytes), divided by the
// bits of a record and rounded down. For the first case: (65536 - 1024) x 8 = 516096, less 54272
// is 461824, and divided by 120 gives 3848. A negative rest or a record of no bits has to give 0.
TEST(WSLaunchDlg, RecordsFitAfterTheUserAreaAndNeverBelowNone) {
    const struct {
        const char* name;
        std::uint64_t memory;
        std::uint32_t userArea;
        std::uint32_t bits;
        std::int64_t records;
    } cases[] = {
        {"15 sensors of 8 bits in 64 KB", 65536, 1024, 120, 3848},
        {"a memory smaller than the reserved bits", 4096, 1024, 120, 0},
        {"a user area past the memory", 65536, 70000, 8, 0},
        // In 32 bits the count wrapped round for memories this small.
        {"exactly the reserved bits", 6784 + 1024, 1024, 1, 0},
        {"a byte more", 6784 + 1025, 1024, 8, 1},
        {"the largest memory", 65535ull * 1024, 0, 1, 65535ll * 1024 * 8 - 54272},
        {"no bits", 65536, 1024, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Dlg::RecordCount(c.memory, c.userArea, c.bits), c.records);
    }
}

// Two units are shown and the rest is dropped without rounding: 3848 s is 1 hour and 248 s, shown
// as 4 minutes, with 8 s left out. The smaller unit appears even when it is 0, as with 3600 s. The
// last case multiplies the largest record count by 64799 s, so the seconds need 64 bits.
TEST(WSLaunchDlg, TheDurationShowsTheLargestUnitAndTheNext) {
    const struct {
        std::int64_t seconds;
        const char* text;
    } cases[] = {
        {0, "0 Secs"},
        {59, "59 Sec(s)"},
        {61, "1 Min(s), 1 Sec(s)"},
        {3600, "1 Hr(s), 0 Min(s)"},
        {3848, "1 Hr(s), 4 Min(s)"},
        {90061, "1 Day(s), 1 Hr(s)"},
        // Far beyond 32 bits of seconds.
        {(65535ll * 1024 * 8 - 54272) * 64799, "402600122 Day(s), 22 Hr(s)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(Dlg::DurationText(c.seconds), c.text);
    }
}

// Fifteen wind sensors of 8 bits make records of 120 bits, hence the 3848 records of the count
// test. At 12 hours each that is 3848 x 43200 s, exactly 1924 days; at 10 s it is 38480 s, which
// is 10 hours and 41 minutes with 20 s dropped.
TEST(WSLaunchDlg, TheDurationLineFollowsTheSensorsAndTheInterval) {
    Rig rig(Station().Interval(1));
    // Fills all fifteen addresses the list has rows for. Each sensor gets its own serial number,
    // so no two of them share an identity.
    for (int address = 1; address <= 15; ++address) {
        TaggedSensor sensor = Wind(8000 + static_cast<std::uint32_t>(address));
        rig.link.sensors[address] = Describe(sensor);
        rig.link.mask |= Mask({address});
    }
    auto dialog = rig.Open();
    rig.Tick(*dialog);
    // 3848 records a second apart.
    auto* duration = Control<QLabel>(*dialog, Dlg::kIdDuration);
    EXPECT_EQ(duration->text(), QStringLiteral("1 Hr(s), 4 Min(s)"));
    auto* logging = Control<QComboBox>(*dialog, Dlg::kIdLogging);
    logging->setCurrentIndex(22);
    // The index is set from code, so the test calls the selection handler itself, as it does after
    // each such change in this file.
    dialog->OnSelChangeLogging();
    EXPECT_EQ(duration->text(), QStringLiteral("1924 Day(s), 0 Hr(s)"));
    EXPECT_FALSE(Control<QDateTimeEdit>(*dialog, Dlg::kIdIntervalTime)->isEnabled());
    EXPECT_EQ(TimeText(*dialog), QStringLiteral("12:00:00"));
    // A custom time counts as it is typed.
    logging->setCurrentIndex(Dlg::kCustomInterval);
    dialog->OnSelChangeLogging();
    auto* time = Control<QDateTimeEdit>(*dialog, Dlg::kIdIntervalTime);
    EXPECT_TRUE(time->isEnabled());
    // No handler is called after this one: the duration has to follow from the picker's own change
    // signal.
    time->setTime(QTime(0, 0, 10));
    EXPECT_EQ(duration->text(), QStringLiteral("10 Hr(s), 41 Min(s)"));
}

// 4 KB leaves (4096 - 1024) x 8 = 24576 bits, less than the 54272 reserved, so no record fits. The
// line then reads "0 Secs" and not "<no sensors>", since the bus does have sensors.
TEST(WSLaunchDlg, ASmallMemoryHoldsNothing) {
    Rig rig(Station().MemoryKB(4));
    rig.Bus();
    auto dialog = rig.Open();
    rig.Tick(*dialog);
    EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdDuration)->text(), QStringLiteral("0 Secs"));
}

// The dialog run as the device runs it, with a sensor's location named on the way.
struct LaunchRun {
    int result = kLaunchDlgCancel;
    CQPTLaunchChoices choices;
    int confirmations = 0;
};

// Runs the launch through RunWSLaunchDialog: the script ticks once, lets choose set the controls,
// and clicks Start. The script holds its captures by reference, which works because it runs inside
// the call below, while run and choose still exist. The single tick matters, since the locations
// written depend on the sensors found.
LaunchRun RunLaunch(Rig& rig, const std::function<void(Dlg&)>& choose) {
    LaunchRun run;
    rig.desktop.dialogScripts.push_back([&](QDialog& shown) {
        auto& dialog = dynamic_cast<Dlg&>(shown);
        rig.Tick(dialog);
        choose(dialog);
        Control<QPushButton>(dialog, Dlg::kIdStart)->click();
        return dialog.result();
    });
    run.result =
        RunWSLaunchDialog(&rig.device, rig.link, run.choices, FixedServices(&run.confirmations));
    return run;
}

// The mode is clicked first, since that is what enables the pickers. A date or time left at its
// default is invalid and leaves the picker as the dialog filled it.
void SetStart(Dlg& dialog, int modeId, QDate date = {}, QTime time = {}) {
    Control<QRadioButton>(dialog, modeId)->click();
    if (date.isValid()) Control<QDateTimeEdit>(dialog, Dlg::kIdStartDate)->setDate(date);
    if (time.isValid()) Control<QDateTimeEdit>(dialog, Dlg::kIdStartTime)->setTime(time);
}

// Every setting is changed away from what Station holds, so a value that was not written would
// show as the old one. The battery type change brings up its own message on the way, which is not
// checked here.
TEST(WSLaunchDlg, StartWritesEveryChoiceIntoTheImageAndHandsItBack) {
    Rig rig;
    rig.Bus();
    const LaunchRun run = RunLaunch(rig, [&](Dlg& dialog) {
        Control<QLineEdit>(dialog, Dlg::kIdDescription)->setText(QStringLiteral("Mast 3"));
        // The index is a position in the list of intervals, so a change to that list has to be
        // followed here; GetInterval() == 300 below confirms that it still means five minutes.
        Control<QComboBox>(dialog, Dlg::kIdLogging)->setCurrentIndex(10);  // 5 minutes
        dialog.OnSelChangeLogging();
        Control<QComboBox>(dialog, Dlg::kIdSampling)->setCurrentIndex(7);  // 1 minute
        Control<QCheckBox>(dialog, Dlg::kIdWrap)->setChecked(false);
        Control<QRadioButton>(dialog, Dlg::kIdMetric)->click();
        Control<QRadioButton>(dialog, Dlg::kIdLithium)->click();
        Control<QPlainTextEdit>(dialog, Dlg::kIdNotes)->setPlainText(QStringLiteral("Fence\nGate"));
        // The wind sensor gets a location; the humidity keeps none.
        rig.desktop.dialogScripts.push_back([](QDialog& shown) {
            auto& location = dynamic_cast<CSensorLocation&>(shown);
            Control<QLineEdit>(location, CSensorLocation::kIdLocation)
                ->setText(QStringLiteral("Roof"));
            location.OnOK();
            return location.result();
        });
        // Row 4 is the wind sensor at address 5. The script pushed above answers the dialog this
        // click opens, so it has to be in place before the click.
        dialog.OnSensorClick(4);
        SetStart(dialog, Dlg::kIdButtonStart);
    });
    ASSERT_EQ(run.result, kLaunchDlgOk);
    EXPECT_EQ(run.confirmations, 1);
    EXPECT_EQ(run.choices.startMode, Dlg::kStartButton);
    EXPECT_EQ(rig.link.handedBack, 1);
    ASSERT_NE(rig.link.image, nullptr);
    const TaggedFile& image = *rig.link.image;
    EXPECT_EQ(image.GetDescriptionText(), "Mast 3");
    EXPECT_EQ(image.GetInterval(), 300);
    EXPECT_EQ(image.GetTag263(), 60);
    EXPECT_FALSE(image.IsWrapEnabled());
    EXPECT_EQ(image.GetTag288(), 1);
    EXPECT_EQ(image.GetBatteryType(), 1);
    EXPECT_EQ(image.GetButtonStart(), 1);
    EXPECT_EQ(image.GetFirstSampleTime(), 0u);
    EXPECT_EQ(image.GetUserNotes(), "Fence\r\nGate");
    // The sensors on the bus keep or get their locations; the one long gone loses its own.
    ASSERT_EQ(image.GetSensorLocs().size(), 2u);
    EXPECT_EQ(image.FindSensorLoc(5001, 1)->location, "North mast");
    EXPECT_EQ(image.FindSensorLoc(7001, 0)->location, "Roof");
    EXPECT_EQ(image.FindSensorLoc(9999, 0), nullptr);
}

// choose sets up the start on the open dialog; the last three fields are what the launch should
// report and write. firstSample is in the image's own time, which is UTC, and is 0 for every start
// but a delayed one.
struct StartCase {
    const char* name;
    std::function<void(Dlg&)> choose;
    std::optional<int> pastAnswer;  // the answer to "in the past", when it is asked
    int startMode;
    std::uint32_t firstSample;
    std::uint8_t button;
};

// The logger keeps each line break of the notes as CR LF: the limit counts it as two.
TEST(WSLaunchDlg, NotesStopAtTheLimitTheLoggerCounts) {
    Rig rig;
    auto dialog = rig.Open();
    auto* notes = Control<QPlainTextEdit>(*dialog, Dlg::kIdNotes);
    const QString lines = QStringLiteral("line\n").repeated(500);  // 3000 kept as 2500
    notes->setPlainText(lines);
    // 333 full lines take 333 x 6 = 1998 in the logger's count, and "li" brings that to 2000, the
    // limit. On the screen the same text has 333 x 5 + 2 = 1667 characters.
    EXPECT_EQ(notes->toPlainText(), lines.left(1667));  // 333 lines and "li"
}

// Local times are written as UTC with the offset of the chosen date and not of today: 06:30 in
// January becomes 11:30, with five hours added, while noon in July becomes 16:00, with four. A
// start in the past that the user agrees to is launched as Start Now, and the reported mode
// changes with it.
TEST(WSLaunchDlg, EachStartModeWritesItsStart) {
    const StartCase cases[] = {
        {"now", [](Dlg& d) { SetStart(d, Dlg::kIdStartNow); }, {}, Dlg::kStartNow, 0, 0},
        {"delayed",
         [](Dlg& d) { SetStart(d, Dlg::kIdDelayedStart, QDate(2024, 1, 16), QTime(6, 30)); },
         {},
         Dlg::kStartDelayed,
         TaggedImage::TagTime(2024, 1, 16, 11, 30, 0),
         0},
        {"delayed into summer time",
         [](Dlg& d) { SetStart(d, Dlg::kIdDelayedStart, QDate(2024, 7, 1), QTime(12, 0)); },
         {},
         Dlg::kStartDelayed,
         TaggedImage::TagTime(2024, 7, 1, 16, 0, 0),
         0},
        {"a delay a minute in the past, launched at once",
         [](Dlg& d) { SetStart(d, Dlg::kIdDelayedStart, QDate(2024, 1, 15), QTime(9, 59)); },
         platform::kIdYes, Dlg::kStartNow, 0, 0},
        {"the button",
         [](Dlg& d) { SetStart(d, Dlg::kIdButtonStart); },
         {},
         Dlg::kStartButton,
         0,
         1},
        {"settings saved for later",
         [](Dlg& d) { SetStart(d, Dlg::kIdSaveSettings); },
         {},
         Dlg::kStartSave,
         0,
         0},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The image starts out with the button flag set and a first sample time in February, so
        // the zeros expected below must have been written and cannot be left over.
        Rig rig(Station().ButtonStart(1).FirstSampleTime(TaggedImage::TagTime(2024, 2, 1)));
        if (c.pastAnswer) rig.desktop.messageAnswers.push_back(*c.pastAnswer);
        const LaunchRun run = RunLaunch(rig, c.choose);
        ASSERT_EQ(run.result, kLaunchDlgOk);
        EXPECT_EQ(run.choices.startMode, c.startMode);
        EXPECT_EQ(rig.desktop.messages.size(), c.pastAnswer ? 1u : 0u);
        if (c.pastAnswer) {
            EXPECT_EQ(rig.desktop.messages[0].text,
                      QStringLiteral("The delay you have chosen occurs in the past!\n\nDo you "
                                     "want to launch immediately?"));
            EXPECT_EQ(rig.desktop.messages[0].buttons, platform::MessageButtons::YesNo);
            EXPECT_EQ(rig.desktop.messages[0].icon, platform::MessageIcon::Warning);
        }
        ASSERT_NE(rig.link.image, nullptr);
        EXPECT_EQ(rig.link.image->GetFirstSampleTime(), c.firstSample);
        EXPECT_EQ(rig.link.image->GetButtonStart(), c.button);
    }
}

// The confirmation has been given by the time the past start is noticed, hence the count of 1.
// After No the image must not go back to the link, and the mode stays delayed so that the user can
// correct the time.
TEST(WSLaunchDlg, NoToAStartInThePastKeepsTheDialogOpen) {
    Rig rig;
    int confirmations = 0;
    auto dialog = rig.Open(FixedServices(&confirmations));
    test::Endings ended(*dialog);
    SetStart(*dialog, Dlg::kIdDelayedStart, QDate(2024, 1, 15), QTime(9, 59));
    rig.desktop.messageAnswers.push_back(platform::kIdNo);
    dialog->OnOK();
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(rig.desktop.messages.size(), 1u);
    EXPECT_EQ(ended.count(), 0u);
    EXPECT_EQ(rig.link.image, nullptr);
    EXPECT_EQ(dialog->m_StartMode, Dlg::kStartDelayed);
}

// No tick has run, so the dialog does not know which sensors are on the bus. It must not drop any
// location then: both are written back, including the one for 9999 that a launch after a tick
// removes.
TEST(WSLaunchDlg, StartBeforeTheFirstAnswerKeepsTheLocationsKept) {
    Rig rig;
    rig.desktop.dialogScripts.push_back([&](QDialog& shown) {
        Control<QPushButton>(shown, Dlg::kIdStart)->click();
        return shown.result();
    });
    CQPTLaunchChoices choices;
    ASSERT_EQ(RunWSLaunchDialog(&rig.device, rig.link, choices, FixedServices()), kLaunchDlgOk);
    ASSERT_NE(rig.link.image, nullptr);
    EXPECT_EQ(rig.link.image->GetSensorLocs().size(), 2u);
}

// Opens the location dialog for a sensor with a place and for one without, and checks what each
// leaves in the dialog's list of locations. The first tick has dropped the one for 9999 already,
// so clearing the place of 5001-1 leaves the list empty.
TEST(WSLaunchDlg, TheSensorLocationDialogShowsTheSensorAndNamesItsPlace) {
    Rig rig;
    rig.Bus();
    auto dialog = rig.Open();
    rig.Tick(*dialog);
    // Stays empty unless the script runs, so the check after the click also catches a location
    // dialog that did not open.
    std::optional<QStringList> shown;
    rig.desktop.dialogScripts.push_back([&](QDialog& opened) {
        auto& location = dynamic_cast<CSensorLocation&>(opened);
        EXPECT_EQ(location.windowTitle(), QStringLiteral("Sensor Location"));
        using L = CSensorLocation;
        shown = QStringList{};
        for (int id : {L::kIdLocation, L::kIdSerialNumber, L::kIdChannel, L::kIdPart, L::kIdName,
                       L::kIdProperty, L::kIdUnit, L::kIdResolution, L::kIdRange})
            *shown << Control<QLineEdit>(location, id)->text();
        location.show();
        test::SaveScreenshot(location, QStringLiteral("ws_sensor_location_dialog"));
        // Clear empties the place: the sensor has none any more.
        Control<QPushButton>(location, L::kIdClear)->click();
        EXPECT_EQ(Control<QLineEdit>(location, L::kIdLocation)->text(), QString());
        Control<QPushButton>(location, L::kIdOk)->click();
        return location.result();
    });
    dialog->OnSensorClick(0);
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, (QStringList{"North mast", "5001", "1", "TS-12", "Air Temp", "Temperature",
                                   "*C", "12", "-40 to 85"}));
    EXPECT_TRUE(dialog->GetLocations().empty());
    rig.Tick(*dialog);
    EXPECT_EQ(Cell(*dialog, 0, Dlg::kColLocation), QStringLiteral("<edit>"));

    // A sensor without a place offers "<edit>"; left so, it still has none.
    rig.desktop.dialogScripts.push_back([](QDialog& opened) {
        auto& location = dynamic_cast<CSensorLocation&>(opened);
        EXPECT_EQ(Control<QLineEdit>(location, CSensorLocation::kIdLocation)->text(),
                  QStringLiteral("<edit>"));
        location.OnOK();
        return location.result();
    });
    dialog->OnSensorClick(1);
    EXPECT_TRUE(dialog->GetLocations().empty());

    // Rows without a described sensor open nothing.
    dialog->OnSensorClick(2);
    dialog->OnSensorClick(14);
    EXPECT_EQ(rig.desktop.dialogsRun, 2);
}

// The limit is kept twice. The validator holds back what is typed, but QLineEdit::setText does not
// consult it, so OK has to check the length again. Thirty characters pass and thirty-one do not.
TEST(WSLaunchDlg, ALocationTakesAtMostThirtyCharacters) {
    test::ScriptedUi desktop;
    platform::ScopedUi useDesktop{desktop};
    CSensorLocation dialog;
    dialog.m_Location = "Shed";
    dialog.UpdateData(false);
    auto* location = Control<QLineEdit>(dialog, CSensorLocation::kIdLocation);
    // Not const, because QValidator::validate takes its text and its cursor position by reference.
    QString typed(31, QLatin1Char('x'));
    int at = 0;
    EXPECT_EQ(location->validator()->validate(typed, at), QValidator::Invalid);
    QString thirty(30, QLatin1Char('x'));
    EXPECT_EQ(location->validator()->validate(thirty, at), QValidator::Acceptable);

    // A longer text put in some other way is refused at OK.
    test::Endings endings(dialog);
    location->setText(typed);
    dialog.OnOK();
    EXPECT_EQ(endings.count(), 0u);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, QStringLiteral("Please enter no more than 30 characters."));
    location->setText(thirty);
    dialog.OnOK();
    EXPECT_EQ(endings.results, (std::vector<int>{QDialog::Accepted}));
    EXPECT_EQ(dialog.m_Location, std::string(30, 'x'));
}

struct FailureCase {
    const char* name;
    std::string command;
};

// Fails each kind of command in turn and expects the same end: the timer stopped, the code shown
// once, the image handed back and the caller's choices untouched. The sensor at 5 is the last one
// asked, so a failure there also shows that the trigger "C0" is left out.
TEST(WSLaunchDlg, ALoggerThatStopsAnsweringEndsTheDialogWithItsError) {
    const FailureCase cases[] = {
        {"battery", "G"}, {"battery text", "G text"}, {"presence", "Q"},
        {"rescan", "R"},  {"a description", "P5"},    {"a reading", "C5 alt"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.Bus();
        rig.link.failOn = c.command;
        rig.link.failCode = 1102;
        rig.desktop.dialogScripts.push_back([&](QDialog& shown) {
            auto& dialog = dynamic_cast<Dlg&>(shown);
            rig.Tick(dialog);
            EXPECT_FALSE(dialog.IsTimerRunning());
            return dialog.result();
        });
        CQPTLaunchChoices choices;
        // A value other than the usual start, so that a cancelled dialog writing its own mode into
        // the choices would be noticed.
        choices.startMode = 2;
        EXPECT_EQ(RunWSLaunchDialog(&rig.device, rig.link, choices, FixedServices()),
                  kLaunchDlgCancel);
        EXPECT_EQ(rig.ui.errorsShown, std::vector<int>{1102});
        EXPECT_EQ(choices.startMode, 2);
        EXPECT_EQ(rig.link.handedBack, 1);
        EXPECT_NE(rig.link.image, nullptr);
        // Nothing more is asked after the failure.
        EXPECT_EQ(rig.link.TakeLog().back(), c.command);
    }
}

// The trigger goes out after all values of the round have been read, so its failure costs nothing
// that is already on the screen. It is the one command whose error does not end the dialog.
TEST(WSLaunchDlg, AFailedTriggerOfTheNextReadingsGoesUnnoticed) {
    Rig rig;
    rig.Bus();
    rig.link.failOn = "C0";
    auto dialog = rig.Open();
    rig.Tick(*dialog);
    EXPECT_TRUE(rig.ui.errorsShown.empty());
    EXPECT_TRUE(dialog->IsTimerRunning());
    EXPECT_EQ(Cell(*dialog, 0, Dlg::kColValue), QStringLiteral("70.7"));
}

// An open or shorted probe gives a reading its conversion refuses: that row has none,
// and the dialog goes on with the others.
TEST(WSLaunchDlg, AReadingItsSensorCannotConvertShowsAsNone) {
    Rig rig;
    rig.Bus();
    rig.link.failOn = "C1 alt";
    // This code is what makes the difference: the same command failing with another code, as "C5
    // alt" does in the failure test, ends the dialog.
    rig.link.failCode = kTransferMisc;
    auto dialog = rig.Open();
    rig.Tick(*dialog);
    EXPECT_TRUE(rig.ui.errorsShown.empty());
    EXPECT_TRUE(dialog->IsTimerRunning());
    EXPECT_EQ(Cell(*dialog, 0, Dlg::kColValue), QStringLiteral("???"));
    EXPECT_EQ(Cell(*dialog, 4, Dlg::kColValue), QStringLiteral("7.27"));
}

// The gate holds the worker at its presence request, which lets the test act on the dialog in the
// middle of a tick. The timer is stopped while a tick runs and starts again when its answers are
// in.
TEST(WSLaunchDlg, TheWindowGoesOnWhileTheLoggerTakesItsTime) {
    Rig rig;
    rig.Bus();
    std::promise<void> release;
    rig.link.gate = release.get_future().share();
    auto dialog = rig.Open();

    // The tick hands the conversation to its worker and returns.
    dialog->OnTimer();
    // "G" and "G text" are logged before the gate, so two entries mean that the worker is at the
    // gate or about to reach it. Nothing more can be logged until the promise is set, which makes
    // the exact comparison of the log below reliable.
    EXPECT_TRUE(rig.link.WaitForLog(2));
    EXPECT_TRUE(dialog->IsTickRunning());
    EXPECT_FALSE(dialog->IsTimerRunning());
    // Another tick meanwhile starts nothing.
    dialog->OnTimer();
    // The window still answers the user.
    Control<QRadioButton>(*dialog, Dlg::kIdMetric)->click();
    EXPECT_TRUE(Control<QRadioButton>(*dialog, Dlg::kIdMetric)->isChecked());
    EXPECT_EQ(rig.link.TakeLog(), (std::vector<std::string>{"G", "G text"}));

    release.set_value();
    dialog->WaitForTick();
    EXPECT_FALSE(dialog->IsTickRunning());
    EXPECT_TRUE(dialog->IsTimerRunning());
    // One conversation, in English as it began; the switch shows at once in the names,
    // and the readings wait for the next tick rather than show under the wrong unit.
    EXPECT_EQ(rig.link.TakeLog(), (std::vector<std::string>{"Q", "R", "Q", "P1", "P2", "P5",
                                                            "C1 alt", "C2 alt", "C5 alt", "C0"}));
    EXPECT_EQ(Row(*dialog, 0), QStringLiteral("5001-1|North mast|Temperature|???|*C"));
    rig.Tick(*dialog);
    EXPECT_EQ(Cell(*dialog, 0, Dlg::kColValue), QStringLiteral("21.5"));
}

// OnCancel has to wait for the worker, which is still using the link; ending earlier would hand
// the link back to the caller while a second thread is talking to it.
TEST(WSLaunchDlg, CancelWhileTheLoggerIsAskedWaitsForItBeforeTheLinkGoesBack) {
    Rig rig;
    rig.Bus();
    std::promise<void> release;
    rig.link.gate = release.get_future().share();
    auto dialog = rig.Open();
    test::Endings endings(*dialog);
    dialog->OnTimer();
    ASSERT_TRUE(dialog->IsTickRunning());
    // The release has to come from another thread, because OnCancel blocks this one until the
    // worker is done. The short sleep makes it likely that OnCancel is already waiting when the
    // gate opens.
    std::thread later([&release] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release.set_value();
    });
    dialog->OnCancel();
    later.join();
    EXPECT_FALSE(dialog->IsTickRunning());
    EXPECT_EQ(endings.results, (std::vector<int>{QDialog::Rejected}));
    EXPECT_EQ(rig.link.handedBack, 1);
    EXPECT_NE(rig.link.image, nullptr);
    // The answers that came after the end are not shown.
    EXPECT_EQ(Row(*dialog, 0), QStringLiteral("||||"));
    EXPECT_TRUE(rig.ui.errorsShown.empty());
}

// Checked both ways: OnInitDialog refuses and starts no timer, and RunWSLaunchDialog returns
// Cancel without a dialog having been run.
TEST(WSLaunchDlg, WithoutAnImageTheDialogEndsAtOnce) {
    Rig rig;
    rig.link.image.reset();
    Dlg dialog(&rig.device, &rig.link, nullptr, FixedServices());
    EXPECT_FALSE(dialog.OnInitDialog());
    EXPECT_FALSE(dialog.IsTimerRunning());
    CQPTLaunchChoices choices;
    EXPECT_EQ(RunWSLaunchDialog(&rig.device, rig.link, choices, FixedServices()), kLaunchDlgCancel);
    EXPECT_EQ(rig.desktop.dialogsRun, 0);
}

TEST(WSLaunchDlg, TheTaggedRecordHasItsRowInTheTable) {
    test::ScriptedUi desktop;
    platform::ScopedUi useDesktop{desktop};
    QtDeviceUi qtUi;
    ClockDevice device;
    TaggedFile image;
    CQPTLaunchChoices choices;
    EXPECT_EQ(choices.GetLaunchDialog(), LaunchDialogKind::kTagged);
    EXPECT_NE(FindLaunchDialog(LaunchDialogKind::kTagged), nullptr);
    // Without its link the record brings up nothing.
    EXPECT_EQ(qtUi.RunLaunchDialog(device, image, choices), kLaunchDlgCancel);
    EXPECT_EQ(desktop.dialogsRun, 0);
}

// Checks the drawn pixels and not just the controls' values, on a grab of the whole dialog.
// Expected places are therefore mapped from each widget into the dialog's coordinates.
TEST(WSLaunchDlg, LooksTidyWithItsSensors) {
    Rig rig;
    rig.Bus();
    rig.link.readings[2] = {48.2, 48.2};
    auto dialog = rig.Open();
    rig.Tick(*dialog);
    dialog->show();
    test::SaveScreenshot(*dialog, QStringLiteral("ws_launch_dialog"));
    const QImage shown = dialog->grab().toImage();

    // The gauge's bar, in the colour of a battery over half full, ends at 64 % of its
    // width; the white field goes on to its edge.
    const auto* gauge = Control<CGaugeCtrl>(*dialog, Dlg::kIdGauge);
    ASSERT_TRUE(gauge->isVisible());
    // A strip one pixel high across the gauge, leaving out the outermost pixel at either end so
    // that the edge is not counted. Counting along a single line turns the number of coloured
    // pixels directly into the bar's length.
    const QRect bar(gauge->mapTo(dialog.get(), QPoint(1, 2)), QSize(gauge->width() - 2, 1));
    const int filled = test::CountPixels(shown, bar, CGaugeCtrl::BarColour(64));
    EXPECT_NEAR(filled, gauge->width() * 0.64, 3) << gauge->width();
    EXPECT_NEAR(test::CountPixels(shown, bar, Qt::white), bar.width() - filled, 3);

    // The sensors' rows show their readings, drawn in the list; the rows of no sensor a dash.
    EXPECT_EQ(Row(*dialog, 1), QStringLiteral("6001-2|<edit>|RH|48.2|%"));
    CListBoxCtrl& list = *dialog->GetSensorList();
    const QColor ink = list.palette().color(QPalette::Text);
    // Counts the text-coloured pixels of one cell. The item's rectangle gives the row, the header
    // gives the column, and both are relative to the list's viewport, so the result is moved by
    // the viewport's place in the dialog. setLeft comes before setWidth, because the width is
    // measured from the left edge.
    const auto inked = [&](int row, int column) {
        QRect cell = list.visualItemRect(list.topLevelItem(row));
        cell.setLeft(list.header()->sectionViewportPosition(column));
        cell.setWidth(list.header()->sectionSize(column));
        return test::CountPixels(
            shown, cell.translated(list.viewport()->mapTo(dialog.get(), QPoint())), ink);
    };
    // Three digits and a point outweigh a dash.
    for (const int row : {0, 1, 4}) {
        SCOPED_TRACE(row);
        EXPECT_GT(inked(row, Dlg::kColValue), 2 * inked(2, Dlg::kColValue));
        EXPECT_GT(inked(2, Dlg::kColValue), 0);
    }
}

// A user area that holds the locations of the sensors on the bus and 100 characters of
// notes: 4 + ("North mast" 10 + 6) + 3 + (100 + 1) + FF FF = 126 bytes.
TaggedImage TightStation() { return Station().DataStart(1024 + 126); }

// Notes that do not fit before the data are told, with how much to shorten them, before
// the launch is confirmed; the dialog stays open, and notes that fit launch.
TEST(WSLaunchDlg, NotesThatDoNotFitAreToldBeforeTheLaunchIsConfirmed) {
    Rig rig(TightStation());
    rig.Bus();
    int confirmations = 0;
    auto dialog = rig.Open(FixedServices(&confirmations));
    // Needed before OK: until the bus has answered, the location of 9999 is kept too and would
    // take up room in the user area.
    rig.Tick(*dialog);
    test::Endings ended(*dialog);
    auto* notes = Control<QPlainTextEdit>(*dialog, Dlg::kIdNotes);
    // 99 characters and a line break, which the logger keeps as two.
    notes->setPlainText(QString(99, QLatin1Char('n')) + QLatin1Char('\n'));
    dialog->OnOK();
    ASSERT_EQ(rig.desktop.messages.size(), 1u);
    // 99 characters and a break count as 101, so the area would need 4 + 16 + 3 + 102 + 2 = 127
    // bytes where 126 fit. The message has to ask for one character less.
    EXPECT_EQ(rig.desktop.messages[0].text, QString::fromLatin1(Dlg::kUserAreaTooLong).arg(1));
    EXPECT_EQ(rig.desktop.messages[0].icon, platform::MessageIcon::Warning);
    EXPECT_EQ(confirmations, 0);
    EXPECT_EQ(ended.count(), 0u);
    EXPECT_EQ(rig.link.image, nullptr);

    notes->setPlainText(QString(100, QLatin1Char('n')));
    dialog->OnOK();
    EXPECT_EQ(rig.desktop.messages.size(), 1u);
    EXPECT_EQ(confirmations, 1);
    ASSERT_EQ(ended.count(), 1u);
    ASSERT_NE(rig.link.image, nullptr);
    EXPECT_EQ(rig.link.image->GetUserNotes(), std::string(100, 'n'));
    std::vector<std::uint8_t> block;
    // Building the area from the written image must succeed as well, which shows that the dialog's
    // check and the image agree on notes that fill the space to the last byte.
    EXPECT_EQ(rig.link.image->BuildUserArea(block), 0);
}

// A memory with room for no record of the bus's sensors is told before the launch; the
// user may launch it all the same.
TEST(WSLaunchDlg, AMemoryWithRoomForNoRecordIsToldBeforeTheLaunch) {
    for (const int answer : {platform::kIdNo, platform::kIdYes}) {
        SCOPED_TRACE(answer);
        Rig rig(Station().MemoryKB(4));
        rig.Bus();
        int confirmations = 0;
        auto dialog = rig.Open(FixedServices(&confirmations));
        rig.Tick(*dialog);
        test::Endings ended(*dialog);
        rig.desktop.messageAnswers.push_back(answer);
        dialog->OnOK();
        ASSERT_EQ(rig.desktop.messages.size(), 1u);
        EXPECT_EQ(rig.desktop.messages[0].text, QString::fromLatin1(Dlg::kNoRecordFits));
        EXPECT_EQ(rig.desktop.messages[0].buttons, platform::MessageButtons::YesNo);
        EXPECT_EQ(confirmations, answer == platform::kIdYes ? 1 : 0);
        EXPECT_EQ(ended.count(), answer == platform::kIdYes ? 1u : 0u);
    }
    // With room for records nothing is said.
    Rig roomy;
    roomy.Bus();
    auto dialog = roomy.Open();
    roomy.Tick(*dialog);
    dialog->OnOK();
    EXPECT_TRUE(roomy.desktop.messages.empty());
}

// The trial profile's weather station: a memory with room for records at every interval,
// and for its notes and locations.
TEST(WSLaunchDlg, TheTrialSampleHoldsRecordsAtEveryInterval) {
    std::ifstream in(PALLIX_SAMPLES_DIR "/Roof weather station.dtf", std::ios::binary);
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(bytes.empty());
    auto file = std::make_unique<TaggedFile>();
    ASSERT_EQ(file->SetImage(static_cast<std::uint32_t>(bytes.size()), bytes.data()), 0);
    Rig rig;
    // The file's own sensors are put on the bus at addresses 1 upwards, in the order the file
    // lists them. This has to happen before the file is moved into the link, which leaves the
    // local pointer null.
    for (int s = 0; s < file->GetSensorCount(); ++s) {
        rig.link.sensors[s + 1] = file->GetSensorItems()[s];
        rig.link.mask |= Mask({s + 1});
    }
    rig.link.image = std::move(file);
    int confirmations = 0;
    auto dialog = rig.Open(FixedServices(&confirmations));
    rig.Tick(*dialog);
    auto* logging = Control<QComboBox>(*dialog, Dlg::kIdLogging);
    // Begins at entry 1, so the first entry of the list is not tried. The interval just multiplies
    // the record count, so "0 Secs" at any of them would mean that the memory holds no record.
    for (int index = 1; index < logging->count(); ++index) {
        logging->setCurrentIndex(index);
        dialog->OnSelChangeLogging();
        EXPECT_NE(Control<QLabel>(*dialog, Dlg::kIdDuration)->text(), QStringLiteral("0 Secs"))
            << logging->currentText().toStdString();
    }
    dialog->OnOK();
    EXPECT_TRUE(rig.desktop.messages.empty());
    EXPECT_EQ(confirmations, 1);
}

// The warning over the dialog, as the desktop shows it.
TEST(WSLaunchDlg, TheFitWarningLooksTidyOverTheDialog) {
    Rig rig(TightStation());
    rig.Bus();
    auto dialog = rig.Open();
    rig.Tick(*dialog);
    Control<QPlainTextEdit>(*dialog, Dlg::kIdNotes)
        ->setPlainText(QStringLiteral("Mounted on the north mast, two metres above the roof.\n") +
                       QString(60, QLatin1Char('x')));
    dialog->OnOK();
    ASSERT_EQ(rig.desktop.messages.size(), 1u);
    dialog->show();
    QMessageBox box(QMessageBox::Warning, rig.desktop.messages[0].caption,
                    rig.desktop.messages[0].text, QMessageBox::Ok, dialog.get());
    box.show();
    EXPECT_TRUE(box.text().contains(QStringLiteral("Shorten them by 15 character(s).")));
    // The dialog and the message box are separate windows, and grab() draws one widget with its
    // children. The warning is therefore painted into the dialog's picture, centred, to show the
    // two together.
    QImage shot = dialog->grab().toImage();
    const QImage warning = box.grab().toImage();
    const QPoint at((shot.width() - warning.width()) / 2, (shot.height() - warning.height()) / 2);
    {
        // The inner scope ends the painter before the picture is saved and its pixels are counted.
        QPainter painter(&shot);
        painter.drawImage(at, warning);
        painter.setPen(box.palette().color(QPalette::Dark));
        // drawRect draws its right and bottom lines one pixel beyond the rectangle's size, so
        // moving just the left and top edges out by one puts the frame outside the warning on all
        // four sides.
        painter.drawRect(QRect(at, warning.size()).adjusted(-1, -1, 0, 0));
    }
    test::SaveImage(shot, QStringLiteral("ws_launch_notes_do_not_fit"));
    // The warning's words are drawn where it lies.
    const QColor ink = box.palette().color(QPalette::WindowText);
    EXPECT_GT(test::CountPixels(shot, QRect(at, warning.size()), ink), 50);
    test::ExpectTidyLayout(box);
}

}  // namespace
}  // namespace pallix
