// Multiple launch over a series of loggers whose launches are scripted: the first of a
// model launches with its own settings, each next one with the last launch's, a new model
// starts a series of its own, and what is no logger or no device is told.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/DeviceError.h"
#include "devices/Event.h"
#include "devices/Logger.h"
#include "devices/State.h"
#include "devices/TimeStampIO.h"
#include "platform/Clock.h"
#include "shell/MultiLaunchDlg.h"
#include "shell/PXApp.h"
#include "sim/StampLogger.h"
#include "tests/devices/ScriptedDeviceUi.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/sim/SimPort.h"
#include "tests/support/TimeStampImage.h"
#include "tests/support/TzGuard.h"

namespace pallix {
namespace {

// What each launch saw: the model, whether it was told to use the stored settings, and
// the settings it had then.
struct SeenLaunch {
    // Template argument of the fake, so one shared list can show where a series passes from 'A' to
    // 'B'.
    char model;
    bool useStored;
    std::string description;
    // The interval on entry to the launch, before the fake's dialog changes it.
    int interval;
    // The defaulted comparison goes member by member and lets a test compare a whole run of
    // launches with one expected vector.
    bool operator==(const SeenLaunch&) const = default;
};

// A logger of model A or B whose launch dialog sets an interval of its own when it shows.
template <char Model>
class FakeLogger : public CLogger {
  public:
    class Parameters : public CLaunchParameters {
      public:
        // Each model has its own nested Parameters type, so the reference cast throws
        // std::bad_cast if settings of model A are ever assigned to a logger of model B.
        void Assign(const CLaunchParameters& other) override {
            const auto& same = dynamic_cast<const Parameters&>(other);
            description = same.description;
            interval = same.interval;
        }
        int interval = 0;
    };

    // The list is held by reference and must outlive the logger; with succeeds false the launch is
    // recorded but reports an error.
    FakeLogger(std::vector<SeenLaunch>& launches, int dialogInterval, bool succeeds = true)
        : CLogger(std::make_unique<Parameters>()),
          launches_(launches),
          dialogInterval_(dialogInterval),
          succeeds_(succeeds) {}

    // Records the settings first and only then lets the "dialog" change them, so each entry shows
    // what the logger was handed. A fresh logger with dialogInterval 600 is seen with 0 and leaves
    // 600 behind for the next one; with useStored true the interval stays as handed over.
    bool LaunchEx(bool useStored) override {
        auto& own = dynamic_cast<Parameters&>(*GetLaunchParameters());
        launches_.push_back({Model, useStored, own.description, own.interval});
        if (!useStored) own.interval = dialogInterval_;
        if (!succeeds_) SetErrorCode(kNoByteReturned);
        return succeeds_;
    }
    // The copy is a separate object, so it stays valid after the logger it came from is gone.
    std::unique_ptr<CLaunchParameters> CloneLaunchParameters() const override {
        auto copy = std::make_unique<Parameters>();
        copy->Assign(*GetLaunchParameters());
        return copy;
    }
    bool Readout() override { return false; }

  private:
    std::vector<SeenLaunch>& launches_;
    int dialogInterval_;
    bool succeeds_;
};

// A transfer device: no logger to launch.
class TransferDevice : public CDevice {
  public:
    // Succeeds, so a refusal in the test can't come from a failed launch.
    bool Launch() override { return true; }
    bool Readout() override { return true; }
};

class MultiLaunchTest : public test::ShellTest {
  protected:
    // The dialog, each Start connecting the next device of the queue.
    CMultiLaunchDlg& Dialog() {
        // Each call takes at most one entry from each queue. The two queues are independent: an
        // error queued while devices is empty gives a search that fails with that code, and an
        // empty errors queue gives code 0.
        dialog = std::make_unique<CMultiLaunchDlg>(
            [this](int& error) -> std::unique_ptr<CDevice> {
                error = errors.empty() ? 0 : errors.front();
                if (!errors.empty()) errors.pop_front();
                if (devices.empty()) return nullptr;
                // Ownership moves to the caller; pop_front then removes the emptied pointer left
                // in the queue.
                std::unique_ptr<CDevice> next = std::move(devices.front());
                devices.pop_front();
                return next;
            },
            [this] { ++connectingClosed; });
        dialog->OnInitDialog();
        return *dialog;
    }
    // Messages pile up over the whole test, so a later comparison also covers the earlier starts.
    std::vector<QString> Messages() const {
        std::vector<QString> texts;
        for (const auto& m : ui.messages) texts.push_back(m.text);
        return texts;
    }

    test::ScriptedDeviceUi deviceUi;
    // Built from deviceUi, so it has to be declared after it; it is also destroyed before it.
    ScopedDeviceUi useDeviceUi{deviceUi};
    // Declared before devices, so it is still there when fake loggers left in the queue are
    // destroyed.
    std::vector<SeenLaunch> launches;
    std::deque<std::unique_ptr<CDevice>> devices;
    std::deque<int> errors;
    // Declared after the queues its connecting callback reads, and so destroyed before them.
    std::unique_ptr<CMultiLaunchDlg> dialog;
    // Goes up once per Start, whether or not a device was found.
    int connectingClosed = 0;
};

const QString kNewType = QString::fromLatin1(kNewLoggerType);

TEST_F(MultiLaunchTest, EachNextLoggerOfAModelGetsTheLastLaunchsSettings) {
    devices.push_back(std::make_unique<FakeLogger<'A'>>(launches, 600));
    devices.push_back(std::make_unique<FakeLogger<'A'>>(launches, 30));
    devices.push_back(std::make_unique<FakeLogger<'B'>>(launches, 120));
    devices.push_back(std::make_unique<FakeLogger<'B'>>(launches, 5));
    devices.push_back(std::make_unique<FakeLogger<'B'>>(launches, 5));
    CMultiLaunchDlg& d = Dialog();
    EXPECT_FALSE(test::Control<QLineEdit>(d, CMultiLaunchDlg::kIdDescription)->isEnabled());
    for (int i = 0; i < 5; ++i) d.OnStart();
    // The second A sees 600, the first one's dialog value, and its own 30 never applies because it
    // is told to use the stored settings. The first B starts from 0 and not from A's 600, and its
    // 120 then reaches both later B loggers.
    EXPECT_EQ(launches, (std::vector<SeenLaunch>{{'A', false, "", 0},
                                                 {'A', true, "", 600},
                                                 {'B', false, "", 0},
                                                 {'B', true, "", 120},
                                                 {'B', true, "", 120}}));
    // The first of each model, and the model change, are told.
    EXPECT_EQ(Messages(), (std::vector<QString>{kNewType, kNewType}));
    EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Information);
    EXPECT_EQ(connectingClosed, 5);
    EXPECT_FALSE(d.IsFirst());
    EXPECT_TRUE(deviceUi.errorsShown.empty());
}

TEST_F(MultiLaunchTest, AnEnteredDescriptionGoesToEveryLoggerTheFirstToo) {
    for (int i = 0; i < 3; ++i) devices.push_back(std::make_unique<FakeLogger<'A'>>(launches, 60));
    CMultiLaunchDlg& d = Dialog();
    test::Control<QRadioButton>(d, CMultiLaunchDlg::kIdEnteredDescription)->click();
    auto* edit = test::Control<QLineEdit>(d, CMultiLaunchDlg::kIdDescription);
    EXPECT_TRUE(edit->isEnabled());
    edit->setText(QStringLiteral("Freezer row"));
    for (int i = 0; i < 3; ++i) d.OnStart();
    // The first launch already has the description although useStored is false and its interval is
    // still 0: the text is put in before the launch, apart from the carried settings.
    EXPECT_EQ(launches, (std::vector<SeenLaunch>{{'A', false, "Freezer row", 0},
                                                 {'A', true, "Freezer row", 60},
                                                 {'A', true, "Freezer row", 60}}));
    test::Control<QRadioButton>(d, CMultiLaunchDlg::kIdOwnDescriptions)->click();
    EXPECT_FALSE(edit->isEnabled());
}

TEST_F(MultiLaunchTest, NoDeviceNoLoggerAndAFailedLaunchAreToldAndTheSeriesGoesOn) {
    // No device is queued yet, so each of the next two starts uses up one of these codes and gets
    // no device.
    errors = {kNoByteReturned, kUserCancelled};
    CMultiLaunchDlg& d = Dialog();
    d.OnStart();  // nothing found
    d.OnStart();  // the user gave up the search
    // Only the first code is shown; a cancelled search adds nothing.
    EXPECT_EQ(deviceUi.errorsShown, std::vector<int>{kNoByteReturned});

    // Both error codes are used up, so this device connects with code 0 and is turned down for its
    // type.
    devices.push_back(std::make_unique<TransferDevice>());
    d.OnStart();
    EXPECT_EQ(Messages(), std::vector<QString>{QString::fromLatin1(CPXApp::kNotSupported)});

    devices.push_back(std::make_unique<FakeLogger<'A'>>(launches, 60, false));
    devices.push_back(std::make_unique<FakeLogger<'A'>>(launches, 90));
    devices.push_back(std::make_unique<FakeLogger<'A'>>(launches, 10));
    for (int i = 0; i < 3; ++i) d.OnStart();
    // A failed launch stores nothing: the next logger is still the first of the series.
    EXPECT_EQ(deviceUi.errorsShown, (std::vector<int>{kNoByteReturned, kNoByteReturned}));
    // The failed logger had set its interval to 60, yet the second one sees 0 and is not told to
    // use stored settings. The third gets 90, from the first launch that succeeded.
    EXPECT_EQ(launches, (std::vector<SeenLaunch>{
                            {'A', false, "", 0}, {'A', false, "", 0}, {'A', true, "", 90}}));
    // Two searches without a device, one transfer device and three loggers.
    EXPECT_EQ(connectingClosed, 6);
}

// Three event loggers on simulated lines, a state logger among them: the second and third
// event loggers' dialogs open with the first one's event, and each logger is launched.
TEST_F(MultiLaunchTest, SimulatedLoggersOfAModelLaunchWithTheFirstOnesSettings) {
    test::TzGuard tz{test::kEastern};
    platform::VirtualClock clock{1000, 1};
    platform::ScopedClock useClock{clock};
    // A deque keeps references to its elements valid as more are added at the end; each port is
    // built on a reference to its logger, which a growing vector would move.
    std::deque<sim::StampLogger> loggers;
    const auto connect = [&](auto device, std::uint8_t type) {
        test::TimeStampImage image(type, 1);
        image.Serial(31337).Version(0x0102).LaunchSeconds(1367829000);
        image.Model(type == 6 ? "Vexo State" : "Vexo Event");
        // Every event logger starts out with "Rain" in its memory, so any other name offered later
        // must have come from an earlier launch.
        if (type == 7) image.EventName("Rain").EventValue(0.25f).Lockout(20);
        sim::StampLogger& logger = loggers.emplace_back(image.Build());
        auto link = std::make_unique<TimeStampIO>(std::make_unique<sim::SimPort>(clock, logger));
        link->SetPort(1);
        device->SetIO(std::move(link));
        device->SetName("Vexo");
        device->SetPort(1);
        device->SetNow([] { return MakeTimeYMDHMSAutoDst(2024, 1, 15, 10, 0, 0); });
        devices.push_back(std::move(device));
    };
    for (int i = 0; i < 4; ++i) {
        // The order is event, event, state, event.
        if (i == 2)
            connect(std::make_unique<CState>(), 6);
        else
            connect(std::make_unique<CEvent>(), 7);
    }
    std::vector<std::string> offered;
    // Runs for every launch, including one with carried settings. The name is noted before it is
    // changed, and size 1 picks out the first launch, the only one that renames its event. The
    // pointer cast gives null for the state logger's choices.
    deviceUi.launchScript = [&](CDevice&, LoggerFile&, LaunchChoices& choices) {
        if (auto* event = dynamic_cast<CEvent::CEventLaunchChoices*>(&choices)) {
            offered.push_back(event->eventName);
            if (offered.size() == 1) event->eventName = "Flush";
        } else {
            offered.push_back("(state)");
        }
        return kLaunchDlgOk;
    };
    CMultiLaunchDlg& d = Dialog();
    for (int i = 0; i < 4; ++i) d.OnStart();
    // The second logger is offered "Flush" although its memory says "Rain". The last is offered
    // "Rain" again, because the state logger in between ended the first event series.
    EXPECT_EQ(offered, (std::vector<std::string>{"Rain", "Flush", "(state)", "Rain"}));
    for (const sim::StampLogger& logger : loggers) EXPECT_EQ(logger.Launches(), 1);
    // One message for each series: event, state, and event once more.
    EXPECT_EQ(Messages(), (std::vector<QString>{kNewType, kNewType, kNewType}));
    EXPECT_TRUE(deviceUi.errorsShown.empty());
}

// Start is never pressed, so the empty device queue doesn't matter here.
TEST_F(MultiLaunchTest, LooksRight) {
    CMultiLaunchDlg& d = Dialog();
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Multiple Launch"));
    test::SaveScreenshot(d, QStringLiteral("multiple_launch_dialog"));
}

}  // namespace
}  // namespace pallix
