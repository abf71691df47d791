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
#include "devices/Logger.h"
#include "shell/MultiLaunchDlg.h"
#include "shell/PXApp.h"
#include "tests/devices/ScriptedDeviceUi.h"
#include "tests/shell/ShellTestSupport.h"

namespace pallix {
namespace {

// What each launch saw: the model, whether it was told to use the stored settings, and
// the settings it had then.
struct SeenLaunch {
    char model;
    bool useStored;
    std::string description;
    int interval;
    bool operator==(const SeenLaunch&) const = default;
};

// A logger of model A or B whose launch dialog sets an interval of its own when it shows.
template <char Model>
class FakeLogger : public CLogger {
  public:
    class Parameters : public CLaunchParameters {
      public:
        void Assign(const CLaunchParameters& other) override {
            const auto& same = dynamic_cast<const Parameters&>(other);
            description = same.description;
            interval = same.interval;
        }
        int interval = 0;
    };

    FakeLogger(std::vector<SeenLaunch>& launches, int dialogInterval, bool succeeds = true)
        : CLogger(std::make_unique<Parameters>()),
          launches_(launches),
          dialogInterval_(dialogInterval),
          succeeds_(succeeds) {}

    bool LaunchEx(bool useStored) override {
        auto& own = dynamic_cast<Parameters&>(*GetLaunchParameters());
        launches_.push_back({Model, useStored, own.description, own.interval});
        if (!useStored) own.interval = dialogInterval_;
        if (!succeeds_) SetErrorCode(kNoByteReturned);
        return succeeds_;
    }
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
    bool Launch() override { return true; }
    bool Readout() override { return true; }
};

class MultiLaunchTest : public test::ShellTest {
  protected:
    // The dialog, each Start connecting the next device of the queue.
    CMultiLaunchDlg& Dialog() {
        dialog = std::make_unique<CMultiLaunchDlg>(
            [this](int& error) -> std::unique_ptr<CDevice> {
                error = errors.empty() ? 0 : errors.front();
                if (!errors.empty()) errors.pop_front();
                if (devices.empty()) return nullptr;
                std::unique_ptr<CDevice> next = std::move(devices.front());
                devices.pop_front();
                return next;
            },
            [this] { ++connectingClosed; });
        dialog->OnInitDialog();
        return *dialog;
    }
    std::vector<QString> Messages() const {
        std::vector<QString> texts;
        for (const auto& m : ui.messages) texts.push_back(m.text);
        return texts;
    }

    test::ScriptedDeviceUi deviceUi;
    ScopedDeviceUi useDeviceUi{deviceUi};
    std::vector<SeenLaunch> launches;
    std::deque<std::unique_ptr<CDevice>> devices;
    std::deque<int> errors;
    std::unique_ptr<CMultiLaunchDlg> dialog;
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
    EXPECT_EQ(launches, (std::vector<SeenLaunch>{{'A', false, "Freezer row", 0},
                                                 {'A', true, "Freezer row", 60},
                                                 {'A', true, "Freezer row", 60}}));
    test::Control<QRadioButton>(d, CMultiLaunchDlg::kIdOwnDescriptions)->click();
    EXPECT_FALSE(edit->isEnabled());
}

TEST_F(MultiLaunchTest, NoDeviceNoLoggerAndAFailedLaunchAreToldAndTheSeriesGoesOn) {
    errors = {kNoByteReturned, kUserCancelled};
    CMultiLaunchDlg& d = Dialog();
    d.OnStart();  // nothing found
    d.OnStart();  // the user gave up the search
    EXPECT_EQ(deviceUi.errorsShown, std::vector<int>{kNoByteReturned});

    devices.push_back(std::make_unique<TransferDevice>());
    d.OnStart();
    EXPECT_EQ(Messages(), std::vector<QString>{QString::fromLatin1(CPXApp::kNotSupported)});

    devices.push_back(std::make_unique<FakeLogger<'A'>>(launches, 60, false));
    devices.push_back(std::make_unique<FakeLogger<'A'>>(launches, 90));
    devices.push_back(std::make_unique<FakeLogger<'A'>>(launches, 10));
    for (int i = 0; i < 3; ++i) d.OnStart();
    // A failed launch stores nothing: the next logger is still the first of the series.
    EXPECT_EQ(deviceUi.errorsShown, (std::vector<int>{kNoByteReturned, kNoByteReturned}));
    EXPECT_EQ(launches, (std::vector<SeenLaunch>{
                            {'A', false, "", 0}, {'A', false, "", 0}, {'A', true, "", 90}}));
    EXPECT_EQ(connectingClosed, 6);
}

TEST_F(MultiLaunchTest, LooksRight) {
    CMultiLaunchDlg& d = Dialog();
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Multiple Launch"));
    test::SaveScreenshot(d, QStringLiteral("multiple_launch_dialog"));
}

}  // namespace
}  // namespace pallix
