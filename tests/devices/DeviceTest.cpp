/*
 * Exercises the device layer without hardware: a scripted link supplies the codes, byte counts and
 * images, and a scripted UI records the dialogs. Tests of the device itself build a Rig, set the
 * link's script through its raw pointer, call the device and then compare return values, the
 * stored error code and the link's counters. The readout worker is tested apart from a device,
 * with a parameter block that carries the link in and the result out. The remaining tests cover
 * progress arithmetic, data file ownership and error texts.
 */
#include <gtest/gtest.h>

#include "devices/Device.h"
#include "devices/DeviceErrors.h"
#include "devices/StdLogger.h"
#include "tests/devices/ScriptedDeviceUi.h"
#include "tests/devices/ScriptedIO.h"

namespace pallix {
namespace {

using test::ScriptedDeviceUi;
using test::ScriptedIO;

// The smallest device there is: a logger without launch.
class PlainLogger : public CStdLogger {
  public:
    PlainLogger() : CStdLogger(nullptr) {}
    bool LaunchEx(bool) override { return false; }
    std::unique_ptr<CLaunchParameters> CloneLaunchParameters() const override { return nullptr; }
    using CDevice::AddDatafile;
};

// A device with a scripted link, and the dialogs it would have shown.
struct Rig {
    Rig() {
        // The pointer has to be taken before the move, because SetIO receives the ownership and
        // leaves owned empty.
        auto owned = std::make_unique<ScriptedIO>();
        link = owned.get();
        device.SetIO(std::move(owned));
        device.SetName("Vexo");
    }
    // Member order matters: useUi is built from ui, and destruction runs backwards, so the device
    // goes first, while the scripted dialogs are still in place.
    ScriptedDeviceUi ui;
    ScopedDeviceUi useUi{ui};
    PlainLogger device;
    // Not owned; it is usable only as long as the device keeps the link it was given.
    ScriptedIO* link = nullptr;
};

// The result is the share already moved, rounded down: 3 bytes with 2 left give 33, and a single
// byte left of 4'000'000'000 still gives 99, not 100. A total of 0 gives 0 instead of a division
// by zero.
TEST(TransferPercent, IsWideAndClamped) {
    struct Case {
        std::uint64_t total;
        std::uint64_t left;
        int percent;
    };
    // 32-bit arithmetic would wrap for the large transfers and for more left than total.
    for (const Case c : {Case{8192, 8192, 0}, Case{8192, 4096, 50}, Case{8192, 0, 100},
                         Case{3, 2, 33}, Case{100'000'000, 25'000'000, 75},
                         Case{4'000'000'000, 1, 99}, Case{8192, 9000, 0}, Case{0, 0, 0}}) {
        EXPECT_EQ(TransferPercent(c.total, c.left), c.percent) << c.total << " " << c.left;
    }
}

TEST(ReadoutProc, ReportsProgressOfLargeTransfersAndLeavesItsCode) {
    ScriptedIO link;
    link.total = 100'000'000;
    // These come to 1, 50, 0 and 100 percent. The third value exceeds the total, so the position
    // falls back to 0 rather than going negative.
    link.leftAfter = {99'000'000, 50'000'000, 150'000'000, 0};
    ScriptedDeviceUi ui;
    CDevice::CReadoutThreadParam param;
    param.link = &link;
    ASSERT_EQ(ui.RunThreadDlg(ReadoutProc, param, true, {}), kThreadDlgOk);
    EXPECT_EQ(param.GetResult(), 1);
    EXPECT_TRUE(param.IsDone());
    EXPECT_EQ(param.readoutError, kDeviceOk);
    const auto& run = ui.runs.at(0);
    EXPECT_EQ(run.low, 0);
    EXPECT_EQ(run.high, 100);
    EXPECT_EQ(run.positions, (std::vector<int>{1, 50, 0, 100}));
    EXPECT_EQ(run.cancelEnabled, 1);
    EXPECT_EQ(run.cancelDisabled, 1);

    // A failing first step finishes the worker with that code.
    ScriptedIO refusing;
    refusing.beginCode = kOutOfMemory;
    CDevice::CReadoutThreadParam failed;
    failed.link = &refusing;
    // The worker returns 0 although its first step failed, so the outcome has to be read from the
    // parameter block.
    EXPECT_EQ(ReadoutProc(&failed), 0u);
    EXPECT_EQ(failed.GetResult(), 0);
    EXPECT_EQ(failed.readoutError, kOutOfMemory);
}

TEST(ReadoutProc, CancelAfterTheLastStepStillEndsWith16) {
    ScriptedIO link;
    link.total = 2;
    link.leftAfter = {1, 0};
    ScriptedDeviceUi ui;
    // The condition turns true only once nothing is left to read, so the cancel arrives after the
    // final step. It still wins over the finished transfer: the result is 0, not 1.
    ui.cancelWhen = [&] { return link.GetBytesLeft() == 0; };
    CDevice::CReadoutThreadParam param;
    param.link = &link;
    EXPECT_EQ(ui.RunThreadDlg(ReadoutProc, param, true, {}), kThreadDlgCancel);
    EXPECT_EQ(param.readoutError, kUserCancelled);
    EXPECT_EQ(param.GetResult(), 0);
}

TEST(Device, ConnectTriesTheLinkTwiceAtMost) {
    struct Case {
        // One code per attempt: {4, 0} recovers on the second and leaves error 0, while {4, 9}
        // fails and keeps the second code, not the first.
        std::deque<int> codes;
        bool connected;
        int connects;
        int error;
    };
    for (const Case& c :
         {Case{{0}, true, 1, 0}, Case{{4, 0}, true, 2, 0}, Case{{4, 9}, false, 2, 9}}) {
        Rig rig;
        rig.link->connectCodes = c.codes;
        EXPECT_EQ(rig.device.Connect(), c.connected);
        EXPECT_EQ(rig.link->connects, c.connects);
        EXPECT_EQ(rig.device.GetErrorCode(), c.error);
    }
}

TEST(Device, HeaderIsReadOnceUntilTheFlagIsCleared) {
    Rig rig;
    EXPECT_TRUE(rig.device.GetHeaderBlock());
    EXPECT_TRUE(rig.device.GetHeaderBlock());
    EXPECT_EQ(rig.link->headerReads, 1);
    rig.device.ClearHeaderFlag();
    // A failed read does not set the flag, so both of the following calls go to the link again:
    // one earlier read plus two makes 3.
    rig.link->headerCode = kHeaderChecksum;
    EXPECT_FALSE(rig.device.GetHeaderBlock());
    EXPECT_FALSE(rig.device.GetHeaderBlock());
    EXPECT_EQ(rig.link->headerReads, 3);
    EXPECT_EQ(rig.device.GetErrorCode(), kHeaderChecksum);
}

TEST(Device, ImageMovesBetweenLinkAndDevice) {
    Rig rig;
    // Giving back nothing counts as success, whereas extracting fails when neither side has an
    // image.
    EXPECT_TRUE(rig.device.InsertFile());  // nothing held
    EXPECT_FALSE(rig.device.ExtractFile());
    rig.link->HoldImage(test::ReadVexo(4242));
    ASSERT_TRUE(rig.device.ExtractFile());
    // Extracting moves the image instead of copying it, so just one side holds it at a time.
    EXPECT_EQ(rig.link->GetImage(), nullptr);
    EXPECT_EQ(rig.device.GetFile()->GetSerialNumber(), 4242u);
    EXPECT_TRUE(rig.device.ExtractFile());  // already held
    EXPECT_TRUE(rig.device.InsertFile());
    EXPECT_EQ(rig.device.GetFile(), nullptr);
    EXPECT_NE(rig.link->GetImage(), nullptr);
    // The logger type is still available after the file has gone back to the link.
    EXPECT_EQ(rig.device.GetLoggerType(), 1);

    PlainLogger linkless;
    EXPECT_FALSE(linkless.ExtractFile());
    EXPECT_FALSE(linkless.GetHeaderBlock());
    EXPECT_FALSE(linkless.Connect());
}

TEST(Device, DisconnectStopsOnlyWhenToldAndAlwaysReminds) {
    Rig rig;
    EXPECT_TRUE(rig.device.Disconnect(false));
    EXPECT_EQ(rig.link->disconnects, 0);
    EXPECT_TRUE(rig.device.Disconnect(true));
    EXPECT_EQ(rig.link->disconnects, 1);
    EXPECT_EQ(rig.ui.reminders, 2);

    // Without a link there is nobody to unplug.
    PlainLogger linkless;
    EXPECT_TRUE(linkless.Disconnect(true));
    // The rig's dialogs are still installed here, so a reminder from the linkless device would
    // have raised the count to 3.
    EXPECT_EQ(rig.ui.reminders, 2);
}

TEST(Device, OwnsItsDataFilesAndDeletesThemNewestFirst) {
    // Declared outside the block below because the files write their ids to it from their
    // destructors, when the device goes out of scope.
    std::vector<int> deleted;
    class Counted : public CLoggerDatafile {
      public:
        Counted(std::vector<int>& log, int id) : log_(log), id_(id) {}
        ~Counted() override { log_.push_back(id_); }

      private:
        std::vector<int>& log_;
        int id_;
    };
    {
        PlainLogger device;
        for (int id = 1; id <= 3; ++id) device.AddDatafile(std::make_unique<Counted>(deleted, id));
        ASSERT_EQ(device.GetDatafileCount(), 3);
        EXPECT_EQ(static_cast<Counted*>(device.GetDatafile(0)), device.GetDatafiles().front());
        EXPECT_TRUE(deleted.empty());
    }
    EXPECT_EQ(deleted, (std::vector<int>{3, 2, 1}));
}

TEST(DeviceErrors, EveryDeviceCodeHasItsText) {
    for (int code = 0; code <= kLastDeviceErrorCode; ++code)
        EXPECT_FALSE(GetDeviceErrorText(code).empty()) << code;
    EXPECT_EQ(GetDeviceErrorText(0), "An undefined error has occurred");
    EXPECT_EQ(GetDeviceErrorText(16),
              "User canceled. You just canceled the operation that you were performing.");
    EXPECT_EQ(GetDeviceErrorText(27),
              "Logger's header has been corrupted.  Contact dealer for service.");
    EXPECT_EQ(GetDeviceErrorText(30), "LXPARSER Error Unexpected value. Cannot continue.");
    // Codes just past the table and below zero give an empty text; they do not fall back to the
    // generic text of code 0.
    EXPECT_EQ(GetDeviceErrorText(31), "");
    EXPECT_EQ(GetDeviceErrorText(-1), "");
    // Link codes share the same lookup, which gives the same text as the link's own function.
    EXPECT_EQ(GetDeviceErrorText(1005), GetLinkErrorText(1005));
    EXPECT_EQ(FormatLoggerErrorTitle(1005), "Logger Error: (1005)");
}

TEST(DeviceErrors, ShowLoggerErrorGoesToTheDialogs) {
    ScriptedDeviceUi ui;
    ScopedDeviceUi useUi(ui);
    ShowLoggerError(4);
    EXPECT_EQ(ui.errorsShown, std::vector<int>{4});
}

}  // namespace
}  // namespace pallix
