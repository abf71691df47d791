// The Lurkit launch dialog against simulated loggers on a virtual clock and a fixed
// calendar clock: its data exchange without showing it, the delayed and triggered start,
// the days field, the alarm bars, multiple sampling, the live reading over either link,
// and one launch through the real windows.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>

#include "datamodel/ByteOrder.h"
#include "datamodel/LurkitFile.h"
#include "devices/ClassicIO.h"
#include "devices/Lurkit.h"
#include "devices/OpticIO.h"
#include "devices/ui/DelayIntervalCtrl.h"
#include "devices/ui/LurkLaunchDlg.h"
#include "devices/ui/QtDeviceUi.h"
#include "platform/Clock.h"
#include "sim/ClassicLogger.h"
#include "sim/OpticLogger.h"
#include "tests/devices/ScriptedDeviceUi.h"
#include "tests/sim/SimPort.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/ConversionProgram.h"
#include "tests/support/TzGuard.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

using test::Control;
using test::Endings;

using Dlg = CLurkLaunchDlg;
using Choices = CLurkit::CLurkitLaunchChoices;

// 2023-11-14 22:13:20 UTC.
constexpr platform::CalTime kNow = 1'700'000'000;
constexpr platform::CalTime kDay = 86400;

// Temp in *F (5 * raw - 100, one decimal), a channel whose value falls as the raw reading
// rises, then a second-section battery channel that is no unit.
std::vector<std::uint8_t> AscendingAndDescendingProgram() {
    // The levels tested below follow from this: raw 180 is 5 * 180 - 100 = 800, shown with one
    // decimal as 80.0, and raw 40 is 100, shown as 10.0. On the second channel raw 180 is shown as
    // -18.0.
    test::ConversionProgram p;
    p.Channel("Temp").Op(0x9A, 1).Imm(0x90, 5).Imm(0x8E, 100).Unit("*F");
    // Temp and Neg share the first section and become units 0 and 1 of the unit box. Bat comes
    // after this SectionEnd and is left out, so the first test counts two units.
    p.Channel("Neg").Op(0x8B).Unit("u").SectionEnd();
    p.Channel("Bat").Unit("V").SectionEnd();
    return p.Data();
}

// A Lurkit back from a deployment that waited 3 days 04:05:06 for its trigger and took the
// average of each interval; alarms at 80.0 and 10.0 *F.
test::ClassicImage Deployed(std::uint8_t type, std::uint8_t flags = 0x1E,
                            std::uint32_t delay = 2 * (3 * 86400 + 4 * 3600 + 5 * 60 + 6)) {
    // The delay counts half seconds, hence the factor 2: 3 days 04:05:06 is 273906 seconds, given
    // as 547812. With a delay of 0 the dialog opens with the delayed start unticked, which the
    // tests that click that box to tick it rely on.
    test::ClassicImage image(type, 1);
    image.Serial(31337)
        .Model("Lurkit Temp")
        .Description("Last winter")
        .Program(AscendingAndDescendingProgram())
        .StoredInterval(60)
        .LaunchFlags(flags)
        .Alarms(180, 40)
        .StartDelay(delay)
        .Samples(test::RampSamples(20));
    return image;
}

DeviceDlgServices FixedServices() {
    // Fixed formats keep the expected texts independent of the machine's regional settings. With
    // AM and PM here, the start time field can be told apart from the delay field, which counts 24
    // hours.
    DeviceDlgServices services;
    services.formats = [] { return DateTimeFormats{"%m/%d/%Y", "%I:%M:%S %p", ':'}; };
    return services;
}

// A Lurkit connected and its header taken, as the launch holds it while the dialog is up.
class DlgRig {
  public:
    // The type is byte 7 of the memory image; at() throws on a shorter one. Type 2 gets the
    // classic logger and link, any other value the optic pair, so exactly one of classic and optic
    // is set.
    explicit DlgRig(const std::vector<std::uint8_t>& memory) : type(memory.at(7)) {
        IOPort::ResetMilliseconds();
        std::unique_ptr<sim::SimPort> simPort;
        std::unique_ptr<ClassicIO> link;
        if (type == 2) {
            classic = std::make_unique<sim::ClassicLogger>(memory);
            simPort = std::make_unique<sim::SimPort>(clock, *classic);
            // The pointer is taken before the move: afterwards the link owns the port and simPort
            // is null.
            port = simPort.get();
            link = std::make_unique<ClassicIO>(std::move(simPort));
        } else {
            optic = std::make_unique<sim::OpticLogger>(memory);
            simPort = std::make_unique<sim::SimPort>(clock, *optic);
            port = simPort.get();
            link = std::make_unique<OpticIO>(std::move(simPort));
        }
        link->SetPort(1);
        device.SetIO(std::move(link));
        device.SetName("Lurkit");
        // The device asks the rig for the calendar time, so a test moves it by changing now. The
        // lambda holds this, so the rig must stay where it was built.
        device.SetNow([this] { return now; });
        // A gtest ASSERT returns from its function and cannot be used in a constructor, so a
        // failure here is recorded and the test goes on.
        EXPECT_TRUE(device.Connect());
        EXPECT_TRUE(device.GetHeaderBlock());
        EXPECT_TRUE(device.ExtractFile());
        image = dynamic_cast<LurkitFile*>(device.GetFile());
    }
    // A dialog filled as the launch fills it.
    std::unique_ptr<Dlg> MakeDialog(DeviceDlgServices services = FixedServices()) {
        // The dialog gets plain pointers to the rig's device and image, so the rig has to outlive
        // it. Tests call OnInitDialog themselves, which lets them change members first.
        auto dialog = std::make_unique<Dlg>(&device, image, nullptr, std::move(services));
        dialog->SetChoices(device.MakeChoices(*image, false));
        return dialog;
    }
    void SetLiveReadings(std::vector<std::uint8_t> readings) {
        if (classic) classic->SetLiveReadings(std::move(readings));
        if (optic) optic->SetLiveReadings(std::move(readings));
    }
    const std::vector<std::uint8_t>& Memory() const {
        return classic ? classic->Memory() : optic->Memory();
    }
    // One second on, then the timer's tick.
    void Tick(Dlg& dialog) {
        // Two clocks move together: the virtual one under the simulated port and the calendar time
        // the dialog shows. Both move before OnTimer, so the date label goes from 10:13:20 to
        // 10:13:21 on the first tick.
        clock.Advance(Dlg::kTimerPeriodMs);
        now += 1;
        dialog.OnTimer();
    }

    // With UTC as the local zone kNow shows as 10:13:20 PM whatever the machine's own zone.
    // Members are built in the order written and destroyed in reverse, so the order matters: the
    // clock and the loggers stand before the device whose link uses them, and each scoped object
    // follows what it installs.
    test::TzGuard tz{"UTC0"};
    std::uint8_t type;
    platform::VirtualClock clock{1000, 1};
    platform::ScopedClock useClock{clock};
    std::unique_ptr<sim::ClassicLogger> classic;
    std::unique_ptr<sim::OpticLogger> optic;
    sim::SimPort* port = nullptr;
    test::ScriptedUi desktop;
    platform::ScopedUi useDesktop{desktop};
    test::ScriptedDeviceUi ui;
    ScopedDeviceUi useUi{ui};
    CLurkit device;
    LurkitFile* image = nullptr;
    platform::CalTime now = kNow;
};

QDateTime Wall(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

void LeaveDaysField(Dlg& dialog) {
    // A dialog that is not shown has no focus to lose, so the event is sent directly to make it
    // take the typed number. sendEvent delivers before it returns, so the outcome can be checked
    // at once.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(Control<QLineEdit>(dialog, Dlg::kIdDays), &out);
}

TEST(LurkLaunchDlg, OpensWithTheLoggersDelayAlarmsAndSampling) {
    DlgRig rig(Deployed(3).Build());
    auto dialog = rig.MakeDialog();
    dialog->OnInitDialog();

    EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdModelName)->text(), QStringLiteral("Lurkit Temp"));
    EXPECT_EQ(Control<QLineEdit>(*dialog, Dlg::kIdSerialNumber)->text(), QStringLiteral("31337"));
    EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdDateTime)->text(),
              QStringLiteral("11/14/2023  10:13:20 PM"));
    // A start delay opens with the delayed start ticked and the delay split.
    EXPECT_TRUE(Control<QCheckBox>(*dialog, Dlg::kIdDelayed)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(*dialog, Dlg::kIdTriggered)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(*dialog, Dlg::kIdDays)->text(), QStringLiteral("3"));
    EXPECT_EQ(dialog->GetDaysSpinPos(), 3);
    auto* delayTime = Control<CDelayDateTimeCtrl>(*dialog, Dlg::kIdDelayTime);
    EXPECT_EQ(delayTime->time(), QTime(4, 5, 6));
    // A delay counts hours to 23 whatever the user's clock.
    EXPECT_EQ(delayTime->displayFormat(), QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(Control<CDelayDateTimeCtrl>(*dialog, Dlg::kIdStartTime)->displayFormat(),
              QStringLiteral("hh:mm:ss AP"));
    EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdDelayLabel)->text(), QStringLiteral("DD  HH:MM:SS"));
    EXPECT_TRUE(Control<QRadioButton>(*dialog, Dlg::kIdSampleAverage)->isChecked());
    EXPECT_EQ(Control<QScrollBar>(*dialog, Dlg::kIdAlarmHigh)->value(), 180);
    EXPECT_EQ(Control<QScrollBar>(*dialog, Dlg::kIdAlarmLow)->value(), 40);
    EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdAlarmHighText)->text(), QStringLiteral("80.0"));
    EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdAlarmLowText)->text(), QStringLiteral("10.0"));
    EXPECT_EQ(Control<QComboBox>(*dialog, Dlg::kIdInterval)->count(), 51);
    EXPECT_EQ(Control<QComboBox>(*dialog, Dlg::kIdUnit)->count(), 2);
    EXPECT_TRUE(dialog->IsTimerRunning());
    EXPECT_LT(dialog->GetCompactRect().height(), dialog->GetFullRect().height());

    // Written back, the choices are what the controls now say.
    Control<QLineEdit>(*dialog, Dlg::kIdDescription)->setText(QStringLiteral("Walk-in"));
    Control<QRadioButton>(*dialog, Dlg::kIdSampleMaximum)->setChecked(true);
    Control<QLineEdit>(*dialog, Dlg::kIdDays)->setText(QStringLiteral("12"));
    LeaveDaysField(*dialog);
    // The date is a filler: the time of day alone goes into triggerDelayTime, and the 12 days come
    // from their own field.
    delayTime->setDateTime(Wall(1970, 1, 1, 23, 59, 58));
    ASSERT_TRUE(dialog->UpdateData(true));
    Choices back;
    dialog->GetChoices(back);
    EXPECT_EQ(back.description, "Walk-in");
    EXPECT_EQ(back.sampleType, CLurkit::kSampleMaximum);
    EXPECT_EQ(back.triggerDelayDays, 12u);
    EXPECT_EQ(back.triggerDelayTime, LaunchDateTime::TimeOfDay(23, 59, 58));
    EXPECT_EQ(back.alarmHigh, 180);
    EXPECT_EQ(back.delayedStart, 1);
    EXPECT_EQ(back.triggeredStart, 1);
}

TEST(LurkLaunchDlg, DelayedAndTriggeredStartShowAndEnableTheirFields) {
    struct Case {
        int delayed;
        int triggered;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{0, 1}, Case{1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.delayed << c.triggered);
        DlgRig rig(Deployed(2).Build());
        auto dialog = rig.MakeDialog();
        // OnInitDialog fills the controls from these members, so the case is set after SetChoices,
        // which MakeDialog has called, and before OnInitDialog.
        dialog->m_DelayedStart = c.delayed;
        dialog->m_TriggeredStart = c.triggered;
        dialog->OnInitDialog();
        for (const int id : {Dlg::kIdDays, Dlg::kIdDaysSpin, Dlg::kIdDelayTime}) {
            QWidget* field = Control<QWidget>(*dialog, id);
            // isVisibleTo tells whether the field would show if the dialog did; isVisible would be
            // false throughout, as the dialog is not shown. The trigger picks the group that is
            // seen and the delayed start whether it can be edited: case 0, 1 shows the days, but
            // disabled.
            EXPECT_EQ(field->isVisibleTo(dialog.get()), c.triggered != 0) << id;
            EXPECT_EQ(field->isEnabled(), c.delayed != 0) << id;
        }
        EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdDelayLabel)->isVisibleTo(dialog.get()),
                  c.triggered != 0);
        for (const int id : {Dlg::kIdStartDate, Dlg::kIdStartTime}) {
            QWidget* field = Control<QWidget>(*dialog, id);
            EXPECT_EQ(field->isVisibleTo(dialog.get()), c.triggered == 0) << id;
            EXPECT_EQ(field->isEnabled(), c.delayed != 0) << id;
        }
    }
    // Clicked, the boxes apply their rules.
    DlgRig rig(Deployed(2).Build());
    auto dialog = rig.MakeDialog();
    dialog->OnInitDialog();
    // The image opens with both boxes ticked, so this click unticks the trigger and brings up the
    // start date; the next one unticks the delayed start and disables it.
    Control<QCheckBox>(*dialog, Dlg::kIdTriggered)->click();
    EXPECT_TRUE(Control<QWidget>(*dialog, Dlg::kIdStartDate)->isVisibleTo(dialog.get()));
    Control<QCheckBox>(*dialog, Dlg::kIdDelayed)->click();
    EXPECT_FALSE(Control<QWidget>(*dialog, Dlg::kIdStartDate)->isEnabled());
}

TEST(LurkLaunchDlg, TheDaysFieldKeepsTo97AndThe97thDayHasNoTime) {
    // The launch test reads the stored delay as a 24-bit count of half seconds, which must stay
    // below 16777216. 97 days are 97 * 172800 = 16761600 and fit; 98 days are 16934400 and do not.
    DlgRig rig(Deployed(3).Build());
    auto dialog = rig.MakeDialog();
    dialog->OnInitDialog();
    auto* days = Control<QLineEdit>(*dialog, Dlg::kIdDays);
    auto* delayTime = Control<CDelayDateTimeCtrl>(*dialog, Dlg::kIdDelayTime);

    // 98 is refused on leaving the field: the previous value comes back.
    days->setText(QStringLiteral("98"));
    LeaveDaysField(*dialog);
    EXPECT_EQ(days->text(), QStringLiteral("3"));
    EXPECT_EQ(dialog->m_TriggerDelayDays, 3u);
    EXPECT_EQ(dialog->GetDaysSpinPos(), 3);
    EXPECT_TRUE(delayTime->isEnabled());

    // 97 takes the time to 00:00:00 and keeps it there.
    days->setText(QStringLiteral("97"));
    LeaveDaysField(*dialog);
    EXPECT_EQ(dialog->m_TriggerDelayDays, 97u);
    EXPECT_EQ(dialog->GetDaysSpinPos(), 97);
    EXPECT_EQ(delayTime->time(), QTime(0, 0, 0));
    EXPECT_FALSE(delayTime->isEnabled());

    // The up-down control: down from 97 frees the time again; up stops at 97.
    auto arrows = Control<QWidget>(*dialog, Dlg::kIdDaysSpin)->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    arrows[1]->click();
    EXPECT_EQ(days->text(), QStringLiteral("96"));
    EXPECT_TRUE(delayTime->isEnabled());
    // From 96 a step of five would give 101; the field stops at 97, and the time is locked again.
    dialog->OnDaysSpin(+5);
    EXPECT_EQ(days->text(), QStringLiteral("97"));
    EXPECT_FALSE(delayTime->isEnabled());
    // A number typed and not yet taken wins over the click.
    days->setText(QStringLiteral("40"));
    // The value held is still 97, so the click takes the typed 40 and adds no step: the result is
    // 40, not 41.
    arrows[0]->click();
    EXPECT_EQ(dialog->m_TriggerDelayDays, 40u);
    EXPECT_EQ(days->text(), QStringLiteral("40"));

    // Start refuses what leaving the field would not have taken.
    days->setText(QStringLiteral("150"));
    // OnOK is called without leaving the field, so 150 is still only typed. A single message in
    // all also shows that 98 was refused earlier without a message box.
    dialog->OnOK();
    ASSERT_EQ(rig.desktop.messages.size(), 1u);
    EXPECT_EQ(rig.desktop.messages[0].text,
              QStringLiteral("Please enter an integer between 0 and 97."));
}

TEST(LurkLaunchDlg, AnAbsoluteStartMustLieWithin97DaysFromNow) {
    struct Case {
        const char* name;
        // Seconds from kNow. Both limits are accepted: 97 days are 8380800 seconds, and 8380801 is
        // refused.
        platform::CalTime offset;
        bool accepted;
    };
    const Case cases[] = {
        {"now", 0, true},
        {"97 days on", 97 * kDay, true},
        {"a second more", 97 * kDay + 1, false},
        {"a second ago", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DlgRig rig(Deployed(2, 0x10, 0).Build());
        int asked = 0;
        DeviceDlgServices services = FixedServices();
        // Returning 1 agrees to the launch. The count also checks the order: a start outside the
        // range is refused before the question is asked.
        services.confirm = [&](const std::string&, const QString&, const QString&, QWidget*) {
            ++asked;
            return 1;
        };
        auto dialog = rig.MakeDialog(services);
        Endings finished(*dialog);
        dialog->OnInitDialog();
        Control<QCheckBox>(*dialog, Dlg::kIdDelayed)->click();
        const LaunchDateTime start = LaunchDateTime::FromTime(kNow + c.offset);
        const QDateTime field =
            Wall(start.year, start.month, start.day, start.hour, start.minute, start.second);
        // The date of the one field with the time of the other.
        Control<CDelayDateTimeCtrl>(*dialog, Dlg::kIdStartDate)
            ->setDateTime(QDateTime(field.date(), QTime(3, 3, 3), Qt::UTC));
        // Each field carries a wrong half. In the case "now", 03:03:03 from the date field or 2001
        // from this one would put the start in the past and have it refused, so the dialog must
        // join the right halves.
        Control<CDelayDateTimeCtrl>(*dialog, Dlg::kIdStartTime)
            ->setDateTime(QDateTime(QDate(2001, 1, 1), field.time(), Qt::UTC));
        dialog->OnOK();
        EXPECT_EQ(asked, c.accepted ? 1 : 0);
        EXPECT_EQ(finished.count(), c.accepted ? 1u : 0u);
        if (c.accepted) continue;
        ASSERT_EQ(rig.desktop.messages.size(), 1u);
        EXPECT_EQ(rig.desktop.messages[0].text,
                  QStringLiteral("Invalid launch delay!  Delay must be between:\n\n"
                                 "[11/14/2023  10:13:20 PM]  And  [02/19/2024  10:13:20 PM]"));
        EXPECT_EQ(rig.desktop.messages[0].icon, platform::MessageIcon::Warning);
        // A refused start leaves the dialog open, so its timer has to go on.
        EXPECT_TRUE(dialog->IsTimerRunning());
    }
}

TEST(LurkLaunchDlg, AlarmBarsAreKeptApart) {
    struct Case {
        const char* name;
        int bar;
        int code;
        int position;
        int high;
        int low;
        const char* highText;
        const char* lowText;
    };
    // The logger's alarms are 180 (80.0) and 40 (10.0).
    const Case cases[] = {
        {"high a line left", Dlg::kIdAlarmHigh, Dlg::kLineLeft, 0, 179, 40, "79.5", "10.0"},
        {"low a page right", Dlg::kIdAlarmLow, Dlg::kPageRight, 0, 180, 50, "80.0", "15.0"},
        {"high dragged onto low", Dlg::kIdAlarmHigh, Dlg::kThumbTrack, 40, 40, 39, "10.0", "9.5"},
        {"high dragged below low", Dlg::kIdAlarmHigh, Dlg::kThumbPosition, 20, 20, 19, "0.0",
         "-0.5"},
        {"low dragged onto high", Dlg::kIdAlarmLow, Dlg::kThumbTrack, 200, 201, 200, "90.5",
         "90.0"},
        // At the ends both bars move: neither is left on the wrong side of the other.
        {"low to the right end", Dlg::kIdAlarmLow, Dlg::kRight, 0, 255, 254, "Off", "117.0"},
        {"high to the left end", Dlg::kIdAlarmHigh, Dlg::kLeft, 0, 2, 1, "-9.0", "Off"},
        {"high past the right end", Dlg::kIdAlarmHigh, Dlg::kPageRight, 0, 190, 40, "85.0", "10.0"},
    };
    // The moved bar keeps its place and pushes the other one step away: high dragged to 40 puts
    // low on 39, low dragged to 200 puts high on 201. At an end there is no room to push, so the
    // moved bar gives way: low stops at 254, high at 2. A line is 1 step and a page 10, so high
    // paged right goes from 180 to 190. The texts say Off for high at 255 and low at 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DlgRig rig(Deployed(2).Build());
        auto dialog = rig.MakeDialog();
        dialog->OnInitDialog();
        dialog->OnHScroll(c.bar, c.code, c.position);
        EXPECT_EQ(Control<QScrollBar>(*dialog, Dlg::kIdAlarmHigh)->value(), c.high);
        EXPECT_EQ(Control<QScrollBar>(*dialog, Dlg::kIdAlarmLow)->value(), c.low);
        EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdAlarmHighText)->text(),
                  QString::fromLatin1(c.highText));
        EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdAlarmLowText)->text(),
                  QString::fromLatin1(c.lowText));
        ASSERT_TRUE(dialog->UpdateData(true));
        EXPECT_EQ(dialog->m_AlarmHigh, c.high);
        EXPECT_EQ(dialog->m_AlarmLow, c.low);
    }
    // The bars' own arrows and drags go the same way.
    DlgRig rig(Deployed(2).Build());
    auto dialog = rig.MakeDialog();
    dialog->OnInitDialog();
    auto* high = Control<QScrollBar>(*dialog, Dlg::kIdAlarmHigh);
    auto* low = Control<QScrollBar>(*dialog, Dlg::kIdAlarmLow);
    // triggerAction goes through the scroll bar's own signals instead of calling OnHScroll. The
    // action on low below starts where this one ends, so it pushes high from 2 all the way to 255.
    high->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(high->value(), 2);
    EXPECT_EQ(low->value(), 1);
    low->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(high->value(), 255);
    EXPECT_EQ(low->value(), 254);
    EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdAlarmHighText)->text(), QStringLiteral("Off"));
}

TEST(LurkLaunchDlg, SamplingOnADescendingUnitShowsMaximumAndMinimumExchanged) {
    // Unit 1 descends; the header's mode 1 (largest raw reading) is its minimum.
    DlgRig rig(Deployed(3, 0x22, 0).Build());
    auto dialog = rig.MakeDialog();
    dialog->OnInitDialog();
    EXPECT_TRUE(Control<QRadioButton>(*dialog, Dlg::kIdSampleMinimum)->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(*dialog, Dlg::kIdDelayed)->isChecked());
    // Alarm levels read in the descending unit.
    EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdAlarmHighText)->text(), QStringLiteral("-18.0"));

    // Another unit is written into the header at once and the levels read in it.
    auto* unit = Control<QComboBox>(*dialog, Dlg::kIdUnit);
    unit->setCurrentIndex(0);
    // Qt's setCurrentIndex does not emit activated, its signal for a user's choice, so the handler
    // is called directly. The header then has the new unit without UpdateData or Start, and the
    // same raw level 180 reads 80.0 instead of -18.0.
    dialog->OnSelChangeUnit();
    EXPECT_EQ(rig.image->GetUnitChoice(), 0);
    EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdAlarmHighText)->text(), QStringLiteral("80.0"));
}

TEST(LurkLaunchDlg, ASampleTypeWithoutARadioButtonIsAnInternalError) {
    DlgRig rig(Deployed(2).Build());
    Choices choices = rig.device.MakeChoices(*rig.image, false);
    choices.sampleType = 7;
    Dlg dialog(&rig.device, rig.image, nullptr, FixedServices());
    dialog.SetChoices(choices);
    dialog.OnInitDialog();
    ASSERT_EQ(rig.desktop.messages.size(), 1u);
    EXPECT_EQ(rig.desktop.messages[0].text,
              QStringLiteral("Internal program error: CBiDirectionalMap object or CComboBox "
                             "object not initialized properly (KEY NOT FOUND)"));
    for (int id = Dlg::kIdSampleOff; id <= Dlg::kIdSampleMaximum; ++id)
        EXPECT_FALSE(Control<QRadioButton>(dialog, id)->isChecked());
    // Start cannot read a choice back while none is made.
    Endings finished(dialog);
    // The mapping is used both ways: opening looks up the button for a number, Start the number
    // for a button. With no button ticked Start reports its own error and the dialog stays open.
    dialog.OnOK();
    ASSERT_EQ(rig.desktop.messages.size(), 2u);
    EXPECT_EQ(rig.desktop.messages[1].text,
              QStringLiteral("Internal program error: CBiDirectionalMap object or CComboBox "
                             "object not initialized properly (VALUE NOT FOUND)"));
    EXPECT_EQ(finished.count(), 0u);
}

TEST(LurkLaunchDlg, LiveReadingsComeThroughTheLinkOfTheType) {
    for (const std::uint8_t type : {2, 3, 5}) {
        SCOPED_TRACE(int{type});
        DlgRig rig(Deployed(type).Build());
        // Raw 100 is 5 * 100 - 100 = 400, shown as 40.0 *F; the field stays empty until the first
        // tick.
        rig.SetLiveReadings({100});
        auto dialog = rig.MakeDialog();
        dialog->OnInitDialog();
        auto* reading = Control<QLineEdit>(*dialog, Dlg::kIdReading);
        EXPECT_TRUE(reading->text().isEmpty());
        rig.Tick(*dialog);
        EXPECT_EQ(reading->text(), QStringLiteral("40.0 *F"));
        EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdDateTime)->text(),
                  QStringLiteral("11/14/2023  10:13:21 PM"));
        // A logger that never answered is given four ticks; one that has, a single one.
        rig.SetLiveReadings({});
        Endings finished(*dialog);
        // The logger has answered once and now has no readings left, so on the classic link this
        // one tick ends the dialog.
        rig.Tick(*dialog);
        // The optic logger answers a request as it acknowledges it: the reading asked for
        // at the last tick is still to come.
        if (type != 2) {
            EXPECT_EQ(finished.count(), 0u);
            rig.Tick(*dialog);
        }
        ASSERT_EQ(finished.count(), 1u);
        EXPECT_EQ(finished.results[0], QDialog::Rejected);
        // The rig's scripted device UI records the error instead of opening a dialog, so the test
        // can check that it is reported once.
        EXPECT_EQ(rig.ui.errorsShown.size(), 1u);
        EXPECT_FALSE(dialog->IsTimerRunning());
    }
}

TEST(LurkLaunchDlg, LaunchesThroughTheRealWindows) {
    // An optic logger, its descending unit chosen with Maximum, a start in an hour.
    DlgRig rig(Deployed(5, 0x10, 0).Build());
    // The rig's constructor connected and read the header; Launch is tested from a disconnected
    // device, so that is undone first.
    rig.device.InsertFile();
    rig.device.ClearHeaderFlag();
    rig.device.Disconnect(true);
    QtDeviceUi qtUi;
    // Puts the Qt device UI in place of the rig's scripted one, so Launch builds the real dialog.
    // The desktop stays scripted, and the script queued below plays the user while Launch runs.
    ScopedDeviceUi useQt(qtUi);
    qtUi.SetDateTimeFormats([] { return DateTimeFormats{"%m/%d/%Y", "%I:%M:%S %p", ':'}; });
    int confirmations = 0;
    qtUi.SetConfirm([&](const std::string& key, const QString&, const QString&, QWidget*) {
        ++confirmations;
        // Agrees to the launch question and would answer 0 to another one; the count below allows
        // one question in all.
        return key == "Launch" ? 1 : 0;
    });
    rig.desktop.dialogScripts.push_back([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Launch"));
        auto& launch = dynamic_cast<Dlg&>(dialog);
        dialog.show();
        test::SaveScreenshot(dialog, QStringLiteral("lurk_launch_dialog"));
        Control<QCheckBox>(dialog, Dlg::kIdTriggered)->click();
        Control<QCheckBox>(dialog, Dlg::kIdDelayed)->click();
        test::SaveScreenshot(dialog, QStringLiteral("lurk_launch_dialog_triggered"));
        // Both boxes were unticked at the start. The trigger was ticked for the second picture;
        // unticked again, it leaves a delayed start at a set date and time, taken from the two
        // fields filled below.
        Control<QCheckBox>(dialog, Dlg::kIdTriggered)->click();
        Control<QLineEdit>(dialog, Dlg::kIdDescription)->setText(QStringLiteral("Dock 7"));
        auto* unit = Control<QComboBox>(dialog, Dlg::kIdUnit);
        unit->setCurrentIndex(1);
        launch.OnSelChangeUnit();
        Control<QRadioButton>(dialog, Dlg::kIdSampleMaximum)->click();
        const QDateTime start = QDateTime::fromSecsSinceEpoch(kNow + 3600, Qt::UTC);
        Control<CDelayDateTimeCtrl>(dialog, Dlg::kIdStartDate)->setDateTime(start);
        Control<CDelayDateTimeCtrl>(dialog, Dlg::kIdStartTime)->setDateTime(start);
        Control<QPushButton>(dialog, Dlg::kIdStart)->click();
        return dialog.result();
    });
    ASSERT_TRUE(rig.device.Launch());
    EXPECT_EQ(rig.device.GetErrorCode(), kDeviceOk);
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(rig.optic->Launches(), 1);
    const auto& memory = rig.Memory();
    // Unit 1, and Maximum on a descending unit written as mode 2.
    EXPECT_EQ(memory[200], 0x24);
    // Half seconds, high byte first: 3600 - 7 = 3593 seconds, stored as 7186.
    EXPECT_EQ(GetU24BE(&memory[203]), 2u * (3600 - 7));
    // The string is read up to the first zero byte, so this also checks that the stored text ends
    // right after "Dock 7".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&memory[206])), "Dock 7");
}

}  // namespace
}  // namespace pallix
