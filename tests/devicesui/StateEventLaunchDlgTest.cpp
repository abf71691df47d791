// The state and event launch dialogs against a simulated logger on a virtual clock with a
// fixed calendar "now": their data exchange without showing them, the status tick by tick,
// the delayed start's 97-day check, and a launch of each through the real windows.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "datamodel/ByteOrder.h"
#include "datamodel/TimeStampEventFile.h"
#include "datamodel/TimeStampStateFile.h"
#include "devices/Event.h"
#include "devices/State.h"
#include "devices/TimeStampIO.h"
#include "devices/ui/DelayIntervalCtrl.h"
#include "devices/ui/EventLaunchDlg.h"
#include "devices/ui/QtDeviceUi.h"
#include "devices/ui/StateLaunchDlg.h"
#include "devices/ui/TriangleCtrl.h"
#include "platform/Clock.h"
#include "sim/StampLogger.h"
#include "tests/devices/ScriptedDeviceUi.h"
#include "tests/sim/SimPort.h"
#include "tests/support/TimeStampImage.h"
#include "tests/support/TzGuard.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

using test::Control;
using test::Endings;

using platform::CalTime;
using test::TimeStampImage;

// Runs the state and event launch dialogs on a simulated logger whose memory image Deployed
// builds. DlgRig connects a device, reads its header and makes a dialog from it; a test then calls
// OnInitDialog, moves time with Tick and reads the controls or m_ members. The device, the clocks
// and the scripted interfaces belong to the rig, so it has to outlive the dialog. The tests
// through the real windows first let go of the connection, then let Launch open the dialog and
// work it from a script.
std::vector<std::uint32_t> Records(std::uint32_t count) {
    std::vector<std::uint32_t> records;
    // Twelve records get the first values 10, 12 and so on up to 32, with the flag false for even
    // k and true for odd k.
    for (std::uint32_t k = 0; k < count; ++k)
        records.push_back(TimeStampImage::Record(10 + 2 * k, (k & 1) != 0));
    return records;
}

// Builds the image of a logger that has been launched before: type 6 is a state logger and type 7
// an event logger. The builder is returned unbuilt, so a test can add settings such as StartDelay
// before calling Build.
TimeStampImage Deployed(std::uint8_t type) {
    TimeStampImage image(type, 0);
    // The launch seconds count from the start of 1980: 1367829000 is 15831 days and 30600 seconds,
    // which is 6 May 2023 at 08:30, the date the pickers are expected to show.
    image.Serial(31337)
        .Version(0x0102)
        .Model(type == 6 ? "Vexo State" : "Vexo Event")
        .Deployment(4)
        .LaunchSeconds(1367829000)
        .Description("Back door")
        .Records(Records(12));
    if (type == 6) image.OpenText("Shut").CloseText("Ajar");
    // The lockout is in half-seconds, so 20 appears in the dialog as 00:00:10.
    if (type == 7) image.EventName("Rain").EventValue(0.25f).Lockout(20);
    return image;
}

// Fixes the formats, so the expected texts do not depend on the locale of the machine running the
// tests.
DeviceDlgServices FixedServices() {
    DeviceDlgServices services;
    services.formats = [] { return DateTimeFormats{"%Y-%m-%d", "%H:%M:%S", ':'}; };
    return services;
}

// Twelve-hour formats without leading zeros, handed to QtDeviceUi by the tests that go through the
// real windows.
DateTimeFormats UsFormats() { return {"%#m/%#d/%Y", "%#I:%M:%S %p", ':'}; }

// Maps a device class to its image and dialog classes, so that DlgRig needs just the device as its
// parameter. A device without a specialization does not compile.
template <class Device>
struct ImageOf;
template <>
struct ImageOf<CState> {
    using Type = TimeStampStateFile;
    using Dialog = CStateLaunchDlg;
};
template <>
struct ImageOf<CEvent> {
    using Type = TimeStampEventFile;
    using Dialog = CEventLaunchDlg;
};

// A logger connected and its header taken, as the launch holds it while the dialog is up,
// on 15 January 2024 at 10:00 EST.
template <class Device>
class DlgRig {
  public:
    using Image = typename ImageOf<Device>::Type;
    using Dialog = typename ImageOf<Device>::Dialog;

    explicit DlgRig(const std::vector<std::uint8_t>& memory, sim::StampFaults faults = {})
        : logger(memory, faults) {
        // The time is made in the constructor body because by then the time zone guard among the
        // members is in force.
        now = MakeTimeYMDHMSAutoDst(2024, 1, 15, 10, 0, 0);
        IOPort::ResetMilliseconds();
        auto simPort = std::make_unique<sim::SimPort>(clock, logger);
        // The pointer is taken before the port's ownership moves into the link.
        port = simPort.get();
        auto link = std::make_unique<TimeStampIO>(std::move(simPort));
        link->SetPort(1);
        device.SetIO(std::move(link));
        device.SetName("Vexo");
        // The device asks the rig for the calendar time, so a change to now is seen at its next
        // question. The lambda holds this, which means the rig must stay where it was built.
        device.SetNow([this] { return now; });
        // The order matters: the header block needs the connection, and the file is extracted from
        // that block.
        EXPECT_TRUE(device.Connect());
        EXPECT_TRUE(device.GetHeaderBlock());
        EXPECT_TRUE(device.ExtractFile());
        // The cast gives null when the memory image is of the other logger type, so the type
        // passed to Deployed has to match Device.
        image = dynamic_cast<Image*>(device.GetFile());
    }
    // A dialog filled as the launch fills it.
    std::unique_ptr<Dialog> MakeDialog(DeviceDlgServices services = FixedServices()) {
        // The dialog works on pointers to the rig's device and image and does not own them.
        auto dialog = std::make_unique<Dialog>(&device, image, nullptr, std::move(services));
        // The choices have to be set before the test calls OnInitDialog, which fills the controls
        // from them.
        dialog->SetChoices(device.MakeChoices(*image, false));
        return dialog;
    }
    // One second on, then the timer's tick.
    void Tick(CTimeStampLaunchDlg& dialog) {
        // The virtual clock and the calendar time are separate and move together here. With the
        // clock alone, the date and time label would stand still.
        clock.Advance(CTimeStampLaunchDlg::kTimerPeriodMs);
        now += 1;
        dialog.OnTimer();
    }
    // The launch connects by itself.
    void LetGo() {
        // The constructor left the device connected with its header taken. Both are undone here,
        // the file being handed back before the connection closes.
        device.InsertFile();
        device.ClearHeaderFlag();
        device.Disconnect(true);
    }

    // Members are built in this order and destroyed in reverse. The time zone and the clock are
    // ready before the logger and the device, and the device goes first, while what its port was
    // built on still exists.
    test::TzGuard tz{test::kEastern};
    CalTime now = 0;
    platform::VirtualClock clock{1000, 1};
    platform::ScopedClock useClock{clock};
    sim::StampLogger logger;
    sim::SimPort* port = nullptr;
    test::ScriptedUi desktop;
    platform::ScopedUi useDesktop{desktop};
    test::ScriptedDeviceUi ui;
    ScopedDeviceUi useUi{ui};
    Device device;
    Image* image = nullptr;
};

QString LabelText(QWidget& dialog, int id) { return Control<QLabel>(dialog, id)->text(); }

// Counts the launch questions and answers yes.
DeviceDlgServices Confirming(int& asked) {
    DeviceDlgServices services = FixedServices();
    // The counter is held by reference and must outlive the dialog. Questions other than Launch
    // are counted too, but answered with 0.
    services.confirm = [&asked](const std::string& key, const QString&, const QString&, QWidget*) {
        ++asked;
        return key == "Launch" ? 1 : 0;
    };
    return services;
}

using StateDlg = CStateLaunchDlg;
using EventDlg = CEventLaunchDlg;

TEST(StateLaunchDlg, FillsItsControlsFromTheLogger) {
    // The start delay of 40 makes the delayed start box come up checked, and the status flag 0x40
    // does the same for stealth while wrap stays clear.
    DlgRig<CState> rig(Deployed(6).StartDelay(40).StatusFlags(0x40).Build());
    auto dialog = rig.MakeDialog();
    dialog->OnInitDialog();
    EXPECT_EQ(LabelText(*dialog, StateDlg::kIdModelName), QStringLiteral("Vexo State"));
    EXPECT_EQ(Control<QLineEdit>(*dialog, StateDlg::kIdSerialNumber)->text(), "31337");
    // A logger whose deployment number is 4 starts deployment 5.
    EXPECT_EQ(Control<QLineEdit>(*dialog, StateDlg::kIdDeployment)->text(), "5");
    EXPECT_TRUE(Control<QLineEdit>(*dialog, StateDlg::kIdDeployment)->isReadOnly());
    EXPECT_EQ(Control<QLineEdit>(*dialog, StateDlg::kIdDescription)->text(), "Back door");
    EXPECT_EQ(Control<QLineEdit>(*dialog, StateDlg::kIdOpenText)->text(), "Shut");
    EXPECT_EQ(Control<QLineEdit>(*dialog, StateDlg::kIdCloseText)->text(), "Ajar");
    EXPECT_FALSE(Control<QCheckBox>(*dialog, StateDlg::kIdWrap)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(*dialog, StateDlg::kIdStealth)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(*dialog, StateDlg::kIdDelayedStart)->isChecked());
    auto* date = Control<CDelayDateTimeCtrl>(*dialog, StateDlg::kIdStartDate);
    auto* time = Control<CDelayDateTimeCtrl>(*dialog, StateDlg::kIdStartTime);
    // The last launch: 6 May 2023 at 08:30.
    EXPECT_EQ(date->date(), QDate(2023, 5, 6));
    EXPECT_EQ(time->time(), QTime(8, 30, 0));
    EXPECT_EQ(date->displayFormat(), QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(time->displayFormat(), QStringLiteral("HH:mm:ss"));
    EXPECT_TRUE(date->isEnabled());
    EXPECT_EQ(LabelText(*dialog, StateDlg::kIdDateTime), QStringLiteral("2024-01-15  10:00:00"));
    EXPECT_TRUE(dialog->IsTimerRunning());
    EXPECT_FALSE(dialog->IsPrimed());
    // isVisibleTo is asked because the dialog itself is not shown; isVisible would be false for
    // every child.
    EXPECT_FALSE(Control<CTriangleCtrl>(*dialog, StateDlg::kIdTriangle)->isVisibleTo(dialog.get()));
    EXPECT_FALSE(Control<CTriangleCtrl>(*dialog, StateDlg::kIdTriangle)->isEnabled());
    EXPECT_LT(dialog->GetCompactRect().height(), dialog->GetFullRect().height());

    // The pickers follow the check box.
    Control<QCheckBox>(*dialog, StateDlg::kIdDelayedStart)->click();
    EXPECT_FALSE(date->isEnabled());
    EXPECT_FALSE(time->isEnabled());

    Control<QLineEdit>(*dialog, StateDlg::kIdOpenText)->setText(QStringLiteral("Zu \u00E9"));
    Control<QCheckBox>(*dialog, StateDlg::kIdWrap)->setChecked(true);
    // UpdateData(true) carries the controls into the dialog's members, and GetChoices then copies
    // from those members. Without the first call the edits would be missed.
    ASSERT_TRUE(dialog->UpdateData(true));
    CState::CStateLaunchChoices back;
    dialog->GetChoices(back);
    // The accented letter comes back as the single byte 0xE9, not as the two bytes of UTF-8.
    EXPECT_EQ(back.openText, "Zu \xE9");
    EXPECT_EQ(back.closeText, "Ajar");
    EXPECT_EQ(back.wrapAround, 1);
    EXPECT_EQ(back.stealthMode, 1);
    EXPECT_EQ(back.delayedStart, 0);

    // Each box gives its own choice, whatever the other one holds.
    Control<QCheckBox>(*dialog, StateDlg::kIdStealth)->setChecked(false);
    ASSERT_TRUE(dialog->UpdateData(true));
    dialog->GetChoices(back);
    EXPECT_EQ(back.wrapAround, 1);
    EXPECT_EQ(back.stealthMode, 0);
}

TEST(StateLaunchDlg, TheCurrentStateIsTheTextTheFieldsHoldNow) {
    DlgRig<CState> rig(Deployed(6).Build());
    auto dialog = rig.MakeDialog();
    dialog->OnInitDialog();
    // The first request only asks.
    EXPECT_TRUE(LabelText(*dialog, StateDlg::kIdCurrentState).isEmpty());

    // The first argument is the state and the second the battery: true and true give the close
    // text and Good.
    rig.logger.SetStatus(true, true);
    rig.Tick(*dialog);
    EXPECT_EQ(LabelText(*dialog, StateDlg::kIdCurrentState), QStringLiteral("Ajar"));
    EXPECT_EQ(LabelText(*dialog, StateDlg::kIdBattery), QStringLiteral("Good"));
    EXPECT_EQ(LabelText(*dialog, StateDlg::kIdDateTime), QStringLiteral("2024-01-15  10:00:01"));

    // Edited, the close text shows at the next tick.
    Control<QLineEdit>(*dialog, StateDlg::kIdCloseText)->setText(QStringLiteral("Wide open"));
    // Editing alone does not touch the status label; it is rewritten when a tick brings a status.
    EXPECT_EQ(LabelText(*dialog, StateDlg::kIdCurrentState), QStringLiteral("Ajar"));
    rig.Tick(*dialog);
    EXPECT_EQ(LabelText(*dialog, StateDlg::kIdCurrentState), QStringLiteral("Wide open"));

    // State 0 is the open text; a battery value of 0 is bad.
    rig.logger.SetStatus(false, false);
    rig.Tick(*dialog);
    EXPECT_EQ(LabelText(*dialog, StateDlg::kIdCurrentState), QStringLiteral("Shut"));
    EXPECT_EQ(LabelText(*dialog, StateDlg::kIdBattery), QStringLiteral("Bad"));
    EXPECT_TRUE(dialog->HasStatusSucceeded());
    EXPECT_TRUE(rig.ui.errorsShown.empty());
}

TEST(StateLaunchDlg, TextsOverTheirLimitsCannotBeConfirmed) {
    struct Case {
        int id;
        int limit;
    };
    for (const Case c : {Case{StateDlg::kIdOpenText, 20}, Case{StateDlg::kIdCloseText, 20},
                         Case{StateDlg::kIdDescription, 40}}) {
        SCOPED_TRACE(c.id);
        DlgRig<CState> rig(Deployed(6).Build());
        // Counts confirmation questions, which shows whether OnOK got past the length check.
        int asked = 0;
        auto dialog = rig.MakeDialog(Confirming(asked));
        Endings finished(*dialog);
        dialog->OnInitDialog();
        auto* edit = Control<QLineEdit>(*dialog, c.id);
        // Typing stops at the limit; only a text put in from elsewhere can be longer.
        edit->setText(QString(c.limit, QLatin1Char('t')));
        // The caret goes to the end with nothing selected. A selected text would be replaced by
        // the key, and the length would no longer test the limit.
        edit->setFocus();
        edit->end(false);
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(edit, &typed);
        EXPECT_EQ(edit->text().size(), c.limit);
        // This text is one character too long and has to survive setText. The maximum length of a
        // QLineEdit would cut it, and the check in OnOK would have nothing to refuse.
        edit->setText(QString(c.limit + 1, QLatin1Char('t')));

        dialog->OnOK();
        ASSERT_EQ(rig.desktop.messages.size(), 1u);
        EXPECT_EQ(rig.desktop.messages[0].text,
                  QStringLiteral("Please enter no more than %1 characters.").arg(c.limit));
        // The length is checked before the question is asked, so a refusal leaves the dialog open
        // with the focus on the offending field.
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(finished.count(), 0u);
        EXPECT_EQ(dialog->focusWidget(), edit);

        // The limit itself is allowed: 20 or 40 characters pass, and the same dialog can be
        // confirmed after the correction.
        edit->setText(QString(c.limit, QLatin1Char('t')));
        dialog->OnOK();
        EXPECT_EQ(asked, 1);
        ASSERT_EQ(finished.count(), 1u);
        EXPECT_EQ(finished.results[0], QDialog::Accepted);
    }
}

TEST(StateLaunchDlg, ADelayedStartMustLieWithinNinetySevenDays) {
    struct Case {
        const char* name;
        QDate date;
        QTime time;
        bool accepted;
    };
    // 97 days after 15 January 2024 at 10:00 is 21 April at 10:00.
    const Case cases[] = {
        {"now", QDate(2024, 1, 15), QTime(10, 0, 0), true},
        {"97 days exactly", QDate(2024, 4, 21), QTime(10, 0, 0), true},
        {"a second more", QDate(2024, 4, 21), QTime(10, 0, 1), false},
        {"a second ago", QDate(2024, 1, 15), QTime(9, 59, 59), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DlgRig<CState> rig(Deployed(6).Build());
        int asked = 0;
        auto dialog = rig.MakeDialog(Confirming(asked));
        Endings finished(*dialog);
        dialog->OnInitDialog();
        // This image has no start delay, so the box starts unchecked and the click turns the delay
        // on.
        Control<QCheckBox>(*dialog, StateDlg::kIdDelayedStart)->click();
        auto* date = Control<CDelayDateTimeCtrl>(*dialog, StateDlg::kIdStartDate);
        // The date comes from one picker and the time from the other.
        date->setDateTime(QDateTime(c.date, QTime(23, 59, 59), Qt::UTC));
        // The unused halves are deliberately wrong. Taking the time from the date picker would
        // give 23:59:59, and taking the date from this one would give 2001, so a mix-up changes
        // the outcome.
        Control<CDelayDateTimeCtrl>(*dialog, StateDlg::kIdStartTime)
            ->setDateTime(QDateTime(QDate(2001, 1, 1), c.time, Qt::UTC));
        dialog->OnOK();
        EXPECT_EQ(finished.count(), c.accepted ? 1u : 0u);
        EXPECT_EQ(asked, c.accepted ? 1 : 0);
        if (c.accepted) continue;
        ASSERT_EQ(rig.desktop.messages.size(), 1u);
        EXPECT_EQ(rig.desktop.messages[0].text,
                  QStringLiteral("Invalid launch delay!  Delay must be between:\n\n"
                                 "[2024-01-15  10:00:00]  And  [2024-04-21  10:00:00]"));
        EXPECT_EQ(rig.desktop.messages[0].icon, platform::MessageIcon::Warning);
        // The focus may sit on the picker itself or on an editor inside it, so both are accepted.
        EXPECT_TRUE(dialog->focusWidget() == date || date->isAncestorOf(dialog->focusWidget()));
        // A refused start leaves the dialog open, and its status has to keep updating.
        EXPECT_TRUE(dialog->IsTimerRunning());
    }
}

TEST(StateLaunchDlg, ALoggerThatNeverAnswersIsGivenFourTicks) {
    sim::StampFaults faults;
    faults.statusNeverReady = true;
    DlgRig<CState> rig(Deployed(6).Build(), faults);
    auto dialog = rig.MakeDialog();
    Endings finished(*dialog);
    dialog->OnInitDialog();
    for (int tick = 1; tick <= 3; ++tick) {
        rig.Tick(*dialog);
        // The first three failures are just counted; the fourth closes the dialog.
        EXPECT_EQ(dialog->GetFailureCount(), tick);
        EXPECT_EQ(finished.count(), 0u);
    }
    rig.Tick(*dialog);
    ASSERT_EQ(finished.count(), 1u);
    EXPECT_EQ(finished.results[0], QDialog::Rejected);
    // The four failures together produce a single error, shown when the dialog gives up.
    EXPECT_EQ(rig.ui.errorsShown, std::vector<int>{kNoByteReturned});
    EXPECT_FALSE(dialog->IsTimerRunning());
    EXPECT_TRUE(dialog->IsPrimed());
}

TEST(EventLaunchDlg, ALoggerThatHasAnsweredEndsTheDialogAtItsFirstFailure) {
    DlgRig<CEvent> rig(Deployed(7).Build());
    auto dialog = rig.MakeDialog();
    Endings finished(*dialog);
    dialog->OnInitDialog();
    // One good answer first: from then on the allowance of four failed ticks no longer applies.
    rig.Tick(*dialog);
    EXPECT_TRUE(dialog->HasStatusSucceeded());
    // A status byte of 0 is no status.
    rig.logger.SetStatusByte(0x00);
    rig.Tick(*dialog);
    ASSERT_EQ(finished.count(), 1u);
    EXPECT_EQ(rig.ui.errorsShown, std::vector<int>{kInvalidByte});
}

TEST(EventLaunchDlg, FillsItsControlsFromTheLogger) {
    DlgRig<CEvent> rig(Deployed(7).Build());
    auto dialog = rig.MakeDialog();
    dialog->OnInitDialog();
    EXPECT_EQ(LabelText(*dialog, EventDlg::kIdModelName), QStringLiteral("Vexo Event"));
    EXPECT_EQ(Control<QLineEdit>(*dialog, EventDlg::kIdDeployment)->text(), "5");
    EXPECT_EQ(LabelText(*dialog, EventDlg::kIdLastEvent), QStringLiteral("Waiting..."));
    EXPECT_EQ(Control<QLineEdit>(*dialog, EventDlg::kIdEventName)->text(), "Rain");
    EXPECT_EQ(Control<QLineEdit>(*dialog, EventDlg::kIdEventValue)->text(), "0.25");
    // No start delay was put into the image, so the box is clear and its date picker is disabled.
    EXPECT_FALSE(Control<QCheckBox>(*dialog, EventDlg::kIdDelayedStart)->isChecked());
    EXPECT_FALSE(Control<CDelayDateTimeCtrl>(*dialog, EventDlg::kIdStartDate)->isEnabled());
    auto* lockout = Control<QCheckBox>(*dialog, EventDlg::kIdLockout);
    auto* lockoutTime = Control<CDelayDateTimeCtrl>(*dialog, EventDlg::kIdLockoutTime);
    EXPECT_TRUE(lockout->isChecked());
    EXPECT_TRUE(lockoutTime->isEnabled());
    // The 20 half-seconds of the image are shown as 10 seconds.
    EXPECT_EQ(lockoutTime->time(), QTime(0, 0, 10));
    EXPECT_EQ(lockoutTime->displayFormat(), QStringLiteral("HH:mm:ss"));
    lockout->click();
    EXPECT_FALSE(lockoutTime->isEnabled());
    EXPECT_FALSE(Control<CTriangleCtrl>(*dialog, EventDlg::kIdTriangle)->isVisibleTo(dialog.get()));
}

TEST(EventLaunchDlg, TheLockoutStaysWithinOneSecondAndNineHours) {
    DlgRig<CEvent> rig(Deployed(7).Build());
    auto dialog = rig.MakeDialog();
    dialog->OnInitDialog();
    auto* lockoutTime = Control<CDelayDateTimeCtrl>(*dialog, EventDlg::kIdLockoutTime);
    struct Case {
        QTime typed;
        QTime kept;
    };
    // The first three times lie outside the range and move to the nearer limit, even when just one
    // second over. The last lies inside and stays as typed.
    for (const Case c :
         {Case{QTime(0, 0, 0), QTime(0, 0, 1)}, Case{QTime(10, 0, 0), QTime(9, 0, 0)},
          Case{QTime(9, 0, 1), QTime(9, 0, 0)}, Case{QTime(4, 5, 6), QTime(4, 5, 6)}}) {
        lockoutTime->setTime(c.typed);
        EXPECT_EQ(lockoutTime->time(), c.kept) << c.typed.toString().toStdString();
    }
    lockoutTime->setTime(QTime(9, 0, 0));
    ASSERT_TRUE(dialog->UpdateData(true));
    // The member holds the lockout as a time of day, so nine hours is compared as 09:00:00.
    EXPECT_EQ(dialog->m_LockoutTime, LaunchDateTime::TimeOfDay(9, 0, 0));
}

TEST(EventLaunchDlg, TheLastEventIsTheComputersTimeOfTheTickThatReportedIt) {
    DlgRig<CEvent> rig(Deployed(7).Build());
    auto dialog = rig.MakeDialog();
    dialog->OnInitDialog();
    auto lastEvent = [&] { return LabelText(*dialog, EventDlg::kIdLastEvent); };
    // For an event logger the first argument says whether an event was seen, and the second is
    // again the battery.
    rig.logger.SetStatus(false, true);
    rig.Tick(*dialog);
    rig.Tick(*dialog);
    EXPECT_EQ(lastEvent(), QStringLiteral("Waiting..."));
    EXPECT_EQ(LabelText(*dialog, EventDlg::kIdBattery), QStringLiteral("Good"));
    EXPECT_FALSE(dialog->HasSeenEvent());

    rig.logger.SetStatus(true, false);
    rig.Tick(*dialog);
    // This is the third tick after 10:00:00, and the event is stamped with that tick's time.
    EXPECT_EQ(lastEvent(), QStringLiteral("2024-01-15  10:00:03"));
    EXPECT_EQ(LabelText(*dialog, EventDlg::kIdBattery), QStringLiteral("Bad"));
    EXPECT_TRUE(dialog->HasSeenEvent());

    // Quiet ticks keep it; a later event moves it on.
    rig.logger.SetStatus(false, true);
    rig.Tick(*dialog);
    rig.Tick(*dialog);
    EXPECT_EQ(lastEvent(), QStringLiteral("2024-01-15  10:00:03"));
    rig.logger.SetStatus(true, true);
    rig.Tick(*dialog);
    // The two quiet ticks took the time to 10:00:05, so the event of the sixth tick reads
    // 10:00:06.
    EXPECT_EQ(lastEvent(), QStringLiteral("2024-01-15  10:00:06"));
}

TEST(EventLaunchDlg, TheEventValueMustBeASinglePrecisionNumber) {
    struct Case {
        const char* text;
        const char* message;  // null when accepted
        float value;
    };
    // Blanks around the number and a leading plus are accepted, while a decimal comma and nan are
    // not numbers here. -3.402823e38 lies just inside the float range; 1e39 and -3.5e38 lie
    // outside and get the range message.
    const Case cases[] = {
        {"0.5", nullptr, 0.5f},
        {" -12.75 ", nullptr, -12.75f},
        {"+3", nullptr, 3.0f},
        {"-3.402823e38", nullptr, -3.402823e38f},
        {"1e39", "Please enter a number between -3.40282e+38 and 3.40282e+38.", 0},
        {"-3.5e38", "Please enter a number between -3.40282e+38 and 3.40282e+38.", 0},
        {"", "Please enter a number.", 0},
        {"one", "Please enter a number.", 0},
        {"1,5", "Please enter a number.", 0},
        {"nan", "Please enter a number.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DlgRig<CEvent> rig(Deployed(7).Build());
        auto dialog = rig.MakeDialog();
        dialog->OnInitDialog();
        auto* value = Control<QLineEdit>(*dialog, EventDlg::kIdEventValue);
        value->setText(QString::fromLatin1(c.text));
        // UpdateData returns false when a field is refused, so a case without a message has to
        // return true.
        EXPECT_EQ(dialog->UpdateData(true), c.message == nullptr);
        if (c.message) {
            ASSERT_EQ(rig.desktop.messages.size(), 1u);
            EXPECT_EQ(rig.desktop.messages[0].text, QString::fromLatin1(c.message));
            EXPECT_EQ(dialog->focusWidget(), value);
        } else {
            EXPECT_EQ(dialog->m_EventValue, c.value);
            EXPECT_TRUE(rig.desktop.messages.empty());
        }
    }
}

TEST(StateLaunchDlg, LaunchesThroughTheRealWindows) {
    DlgRig<CState> rig(Deployed(6).Build());
    rig.LetGo();
    QtDeviceUi qtUi;
    // From here the real Qt interface replaces the rig's scripted one until the end of the test.
    ScopedDeviceUi useQt(qtUi);
    qtUi.SetDateTimeFormats(UsFormats);
    int confirmations = 0;
    qtUi.SetConfirm([&](const std::string& key, const QString&, const QString&, QWidget*) {
        ++confirmations;
        return key == "Launch" ? 1 : 0;
    });
    rig.logger.SetStatus(true, true);
    // The script stands in for the user once Launch runs the dialog. It works by reference on the
    // rig and the counter and returns the dialog's result.
    rig.desktop.dialogScripts.push_back([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Launch"));
        auto& launch = dynamic_cast<StateDlg&>(dialog);
        // The dialog made by Launch is already initialised, so one tick brings the first status
        // and moves the time to 10:00:01.
        rig.Tick(launch);
        dialog.show();
        test::SaveScreenshot(dialog, QStringLiteral("state_launch_dialog"));
        Control<QLineEdit>(dialog, StateDlg::kIdDescription)->setText(QStringLiteral("Cellar"));
        Control<QLineEdit>(dialog, StateDlg::kIdCloseText)->setText(QStringLiteral("Wet"));
        Control<QCheckBox>(dialog, StateDlg::kIdDelayedStart)->click();
        // An hour on: 11:00:01 today.
        Control<CDelayDateTimeCtrl>(dialog, StateDlg::kIdStartDate)->setDate(QDate(2024, 1, 15));
        Control<CDelayDateTimeCtrl>(dialog, StateDlg::kIdStartTime)->setTime(QTime(11, 0, 1));
        Control<QPushButton>(dialog, StateDlg::kIdStart)->click();
        return dialog.result();
    });
    ASSERT_TRUE(rig.device.Launch());
    EXPECT_EQ(rig.device.GetErrorCode(), kDeviceOk);
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(rig.logger.Launches(), 1);
    const auto& memory = rig.logger.Memory();
    // The texts are read from fixed places in the logger's memory up to their zero byte. The
    // description and close text were edited, while the open text must still be the one from the
    // image.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&memory[67])), "Cellar");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&memory[129])), "Wet");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&memory[108])), "Shut");
    // From 10:00:01 to 11:00:01: 2 x (3600 - 7) half-seconds.
    EXPECT_EQ(0xFFFFFFu - GetU24BE(&memory[58]), 7186u);
}

TEST(EventLaunchDlg, LaunchesThroughTheRealWindows) {
    DlgRig<CEvent> rig(Deployed(7).Build());
    rig.LetGo();
    QtDeviceUi qtUi;
    ScopedDeviceUi useQt(qtUi);
    qtUi.SetDateTimeFormats(UsFormats);
    qtUi.SetConfirm([](const std::string&, const QString&, const QString&, QWidget*) { return 1; });
    rig.desktop.dialogScripts.push_back([&](QDialog& dialog) {
        auto& launch = dynamic_cast<EventDlg&>(dialog);
        rig.logger.SetStatus(true, true);
        rig.Tick(launch);
        // A delayed start with wide texts in both pickers.
        Control<QCheckBox>(dialog, EventDlg::kIdDelayedStart)->click();
        // 28 February is 44 days after 15 January, well inside the 97 days, so the start is
        // accepted.
        Control<CDelayDateTimeCtrl>(dialog, EventDlg::kIdStartDate)->setDate(QDate(2024, 2, 28));
        Control<CDelayDateTimeCtrl>(dialog, EventDlg::kIdStartTime)->setTime(QTime(22, 58, 58));
        dialog.show();
        test::SaveScreenshot(dialog, QStringLiteral("event_launch_dialog"));
        Control<QLineEdit>(dialog, EventDlg::kIdEventName)->setText(QStringLiteral("Tip"));
        Control<QLineEdit>(dialog, EventDlg::kIdEventValue)->setText(QStringLiteral("0.5"));
        Control<CDelayDateTimeCtrl>(dialog, EventDlg::kIdLockoutTime)->setTime(QTime(0, 1, 30));
        Control<QPushButton>(dialog, EventDlg::kIdStart)->click();
        return dialog.result();
    });
    ASSERT_TRUE(rig.device.Launch());
    EXPECT_EQ(rig.device.GetErrorCode(), kDeviceOk);
    const auto& memory = rig.logger.Memory();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&memory[108])), "Tip");
    // 0.5 as a single-precision number is 0x3F000000, stored with its high byte first.
    EXPECT_EQ(std::vector<std::uint8_t>(memory.begin() + 149, memory.begin() + 153),
              (std::vector<std::uint8_t>{0x3F, 0x00, 0x00, 0x00}));
    // 90 seconds: 180 half-seconds, stored as 0xFFFF - 180.
    EXPECT_EQ(memory[62], 0xFF);
    // 180 is 0x00B4, and 0xFFFF - 0x00B4 is 0xFF4B, again with the high byte first.
    EXPECT_EQ(memory[63], 0x4B);
    // The start, 28 February at 22:58:58, is kept for the next logger.
    const auto kept = rig.device.CloneLaunchParameters();
    // The cast is to a reference, so parameters of another class would throw and fail the test
    // instead of being read wrongly.
    EXPECT_EQ(dynamic_cast<const CEvent::CEventLaunchParameters&>(*kept).startTime,
              MakeTimeYMDHMSAutoDst(2024, 2, 28, 22, 58, 58));
}

TEST(TimeStampLaunchDlg, OtherImagesHaveNoDialogHere) {
    DlgRig<CState> rig(Deployed(6).Build());
    QtDeviceUi qtUi;
    // A state record with an event image cannot be run.
    TimeStampEventFile other;
    CState::CStateLaunchChoices choices;
    // The device and choices are for a state logger but the image is not, so the call reports a
    // cancel and no dialog is run.
    EXPECT_EQ(qtUi.RunLaunchDialog(rig.device, other, choices), kLaunchDlgCancel);
    EXPECT_EQ(rig.desktop.dialogsRun, 0);
}

}  // namespace
}  // namespace pallix
