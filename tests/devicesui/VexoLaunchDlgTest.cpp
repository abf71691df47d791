// The classic launch dialog against a simulated logger on a virtual clock: its data
// exchange without showing it, the live reading tick by tick, the custom interval, the
// confirmation, and one launch through the real windows.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <optional>

#include "devices/ClassicIO.h"
#include "devices/Vexo.h"
#include "devices/ui/DelayIntervalCtrl.h"
#include "devices/ui/OldCustomIntervalDlg.h"
#include "devices/ui/QtDeviceUi.h"
#include "devices/ui/TriangleCtrl.h"
#include "devices/ui/VexoLaunchDlg.h"
#include "platform/Clock.h"
#include "sim/ClassicLogger.h"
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

using Dlg = CVexoLaunchDlg;

// Temp in *F (5 * raw - 100, one decimal) and in C (the raw byte), then a second-section
// battery channel that is no unit.
std::vector<std::uint8_t> TwoUnitProgram() {
    // Raw 100 gives 5 * 100 - 100 = 400, shown as 40.0 *F, and raw 20 gives 0.0 *F. The live
    // reading tests below expect exactly these texts.
    test::ConversionProgram p;
    p.Channel("Temp").Op(0x9A, 1).Imm(0x90, 5).Imm(0x8E, 100).Unit("*F");
    p.Channel("Temp").Unit("C").SectionEnd();
    p.Channel("Bat").Unit("V").SectionEnd();
    return p.Data();
}

// 8K of memory: 7944 samples.
test::ClassicImage Deployed(std::uint16_t storedInterval = 60) {
    // Intervals are counted in half-seconds, so the default of 60 means 30 seconds and 61 means
    // 30.5. The expected durations in the interval list follow from this and the 7944 samples.
    test::ClassicImage image(1, 1);
    image.Serial(90210)
        .Model("Vexo Temp")
        .Description("Last summer")
        .Program(TwoUnitProgram())
        .StoredInterval(storedInterval)
        .LaunchFlags(0x10)  // unit choice 0
        .Samples(test::RampSamples(20));
    return image;
}

// Fixed formats keep the expected texts independent of the machine's settings. No confirmation or
// help hook is set here; a test that needs one adds it to the returned object before making the
// dialog.
DeviceDlgServices FixedServices() {
    DeviceDlgServices services;
    services.formats = [] { return DateTimeFormats{"%Y-%m-%d", "%H:%M:%S", ':'}; };
    return services;
}

// A classic logger connected and its header taken, as the launch holds it while the
// dialog is up.
class DlgRig {
  public:
    // Takes the device through connect, header and file extraction in that order, since the dialog
    // needs the resulting image. A failed step is reported but does not stop the test, because
    // gtest's ASSERT macros cannot be used in a constructor.
    explicit DlgRig(const std::vector<std::uint8_t>& memory) : logger(memory) {
        // A static call, so what it resets is shared by all rigs, while each rig starts a virtual
        // clock of its own.
        IOPort::ResetMilliseconds();
        auto simPort = std::make_unique<sim::SimPort>(clock, logger);
        // The plain pointer has to be taken before the moves below hand the port to the link and
        // the link to the device.
        port = simPort.get();
        auto link = std::make_unique<ClassicIO>(std::move(simPort));
        link->SetPort(1);
        device.SetIO(std::move(link));
        device.SetName("Vexo");
        EXPECT_TRUE(device.Connect());
        EXPECT_TRUE(device.GetHeaderBlock());
        EXPECT_TRUE(device.ExtractFile());
        image = dynamic_cast<StdLoggerFile*>(device.GetFile());
    }
    // A dialog filled as the launch fills it.
    std::unique_ptr<Dlg> MakeDialog(bool useStored = false,
                                    DeviceDlgServices services = FixedServices()) {
        // The dialog is given pointers to the device and the image, so it must not outlive the
        // rig; the tests declare it after the rig for that reason. OnInitDialog is left to the
        // caller, who can still queue scripts or set readings first.
        auto dialog = std::make_unique<Dlg>(&device, image, nullptr, std::move(services));
        dialog->SetChoices(device.MakeChoices(*image, useStored));
        return dialog;
    }
    // One second on, then the timer's tick.
    void Tick(Dlg& dialog) {
        // The clock moves before the handler runs, so the answer to the request sent one tick
        // earlier has had time to arrive. Calling OnTimer directly needs no event loop and no real
        // waiting.
        clock.Advance(Dlg::kTimerPeriodMs);
        dialog.OnTimer();
    }

    // The order of these members matters. The clock and the user interfaces are installed before
    // the device is built, and because members are destroyed in reverse, the device and the port
    // it holds go before the logger and clock that the port uses.
    test::TzGuard tz{"UTC0"};
    platform::VirtualClock clock{1000, 1};
    platform::ScopedClock useClock{clock};
    sim::ClassicLogger logger;
    sim::SimPort* port = nullptr;
    test::ScriptedUi desktop;
    platform::ScopedUi useDesktop{desktop};
    test::ScriptedDeviceUi ui;
    ScopedDeviceUi useUi{ui};
    CVexo device;
    StdLoggerFile* image = nullptr;
};

QStringList Entries(QComboBox* combo) {
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
    return entries;
}

TEST(VexoLaunchDlg, FillsItsControlsAndWritesTheUsersChoicesBack) {
    DlgRig rig(Deployed().Build());
    auto dialog = rig.MakeDialog();
    // Called directly, this fills the controls and starts the timer without showing the dialog.
    dialog->OnInitDialog();

    EXPECT_EQ(Control<QLabel>(*dialog, Dlg::kIdModelName)->text(), QStringLiteral("Vexo Temp"));
    EXPECT_EQ(Control<QLineEdit>(*dialog, Dlg::kIdSerialNumber)->text(), QStringLiteral("90210"));
    EXPECT_EQ(Control<QLineEdit>(*dialog, Dlg::kIdDescription)->text(),
              QStringLiteral("Last summer"));
    EXPECT_FALSE(Control<QCheckBox>(*dialog, Dlg::kIdWrap)->isChecked());
    auto* interval = Control<QComboBox>(*dialog, Dlg::kIdInterval);
    // Fifty standard intervals sit at indexes 0 to 49, and the entry for a custom one comes last,
    // at 50.
    ASSERT_EQ(interval->count(), 51);
    // 30 s of 7944 samples.
    EXPECT_EQ(interval->currentIndex(), 16);
    // 7944 samples at 30 seconds make 238320 seconds, which is 2 days, 18 hours and 12 minutes.
    EXPECT_EQ(interval->currentText(), QStringLiteral("30.0 Secs  (2 Days, 18 Hrs, 12 Mins)"));
    EXPECT_EQ(interval->itemText(50), QStringLiteral("Add Custom Interval..."));
    auto* unit = Control<QComboBox>(*dialog, Dlg::kIdUnit);
    // The program has three channels, but the battery channel at the end is not offered.
    EXPECT_EQ(Entries(unit), (QStringList{"Temp  (*F)", "Temp  (C)"}));
    EXPECT_EQ(unit->currentIndex(), 0);
    EXPECT_TRUE(dialog->IsTimerRunning());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d  \\d\\d:\\d\\d:\\d\\d$"))
                    .match(Control<QLabel>(*dialog, Dlg::kIdDateTime)->text())
                    .hasMatch());
    // The triangle has nothing to fold in this model.
    EXPECT_FALSE(Control<CTriangleCtrl>(*dialog, Dlg::kIdTriangle)->isVisibleTo(dialog.get()));
    // The check above uses isVisibleTo because the dialog itself is never shown here, which would
    // make isVisible false for every control.
    EXPECT_FALSE(Control<CTriangleCtrl>(*dialog, Dlg::kIdTriangle)->isEnabled());
    EXPECT_LT(dialog->GetCompactRect().height(), dialog->GetFullRect().height());

    Control<QLineEdit>(*dialog, Dlg::kIdDescription)
        ->setText(QStringLiteral("K\u00FChlraum \u20AC"));
    Control<QCheckBox>(*dialog, Dlg::kIdWrap)->setChecked(true);
    interval->setCurrentIndex(38);  // 1 hour
    // Qt emits its activated signal only for a user's pick, not for setCurrentIndex, so the tests
    // call the selection handler themselves.
    dialog->OnSelChangeInterval();
    unit->setCurrentIndex(1);
    // UpdateData(true) brings the controls' contents into the dialog's members, and GetChoices
    // then hands them out. Without the first call the edits made above would not all be in the
    // result.
    ASSERT_TRUE(dialog->UpdateData(true));
    CVexo::CVexoLaunchChoices back;
    dialog->GetChoices(back);
    // Texts go back in the logger's code page.
    EXPECT_EQ(back.description, "K\xFChlraum \x80");
    // One hour is 3600 seconds, or 7200 half-seconds.
    EXPECT_EQ(back.interval, 7200);
    EXPECT_EQ(back.wrapAround, 1);
    EXPECT_EQ(back.unitIndex, 1);
}

TEST(VexoLaunchDlg, OffersTheLoggersOwnIntervalWhenItIsNotAStandardOne) {
    // Stored as 0: 65535 half-seconds.
    for (const std::uint16_t stored : {61, 0}) {
        SCOPED_TRACE(stored);
        DlgRig rig(Deployed(stored).Build());
        auto dialog = rig.MakeDialog();
        dialog->OnInitDialog();
        auto* interval = Control<QComboBox>(*dialog, Dlg::kIdInterval);
        // The logger's own interval is put after the fifty standard ones, at index 50, which moves
        // the custom entry to 51.
        ASSERT_EQ(interval->count(), 52);
        EXPECT_EQ(interval->currentIndex(), 50);
        EXPECT_EQ(dialog->m_IntervalIndex, 50);
        EXPECT_EQ(interval->itemText(51), QStringLiteral("Add Custom Interval..."));
        if (stored == 61) {
            // 7944 samples at 30.5 seconds make 242292 seconds: 2 days, 19 hours and 18 minutes,
            // with the remaining 12 seconds dropped.
            EXPECT_EQ(interval->currentText(),
                      QStringLiteral("30.5 Secs  (2 Days, 19 Hrs, 18 Mins)"));
        }
    }
}

TEST(VexoLaunchDlg, AStoredStandardIntervalIsListedTwiceAndTheStandardEntrySelected) {
    DlgRig rig(Deployed().Build());
    CVexo::CVexoLaunchParameters stored;
    stored.interval = 120;
    stored.wrapAround = 1;
    rig.device.SetLaunchParameters(stored);
    auto dialog = rig.MakeDialog(true);
    dialog->OnInitDialog();
    auto* interval = Control<QComboBox>(*dialog, Dlg::kIdInterval);
    // An interval from the stored launch parameters gets an entry of its own at index 50 even when
    // it is a standard one. The image's interval of 60 in the first test did not, and left the
    // count at 51.
    ASSERT_EQ(interval->count(), 52);
    // 120 half-seconds are one minute, which matches both index 19 and index 50; the first match
    // is the one selected.
    EXPECT_EQ(interval->currentIndex(), 19);
    EXPECT_EQ(interval->itemText(50), interval->itemText(19));
    EXPECT_TRUE(Control<QCheckBox>(*dialog, Dlg::kIdWrap)->isChecked());
}

TEST(VexoLaunchDlg, ADescriptionOverFortyCharactersCannotBeConfirmed) {
    DlgRig rig(Deployed().Build());
    CVexo::CVexoLaunchParameters stored;
    // The description comes from the device's launch parameters even though the dialog is made
    // with useStored false.
    stored.SetDescription(std::string(41, 'd'));
    rig.device.SetLaunchParameters(stored);
    int asked = 0;
    DeviceDlgServices services = FixedServices();
    services.confirm = [&](const std::string&, const QString&, const QString&, QWidget*) {
        ++asked;
        return 1;
    };
    auto dialog = rig.MakeDialog(false, services);
    Endings finished(*dialog);
    dialog->OnInitDialog();
    auto* description = Control<QLineEdit>(*dialog, Dlg::kIdDescription);
    // QLineEdit cuts text set from code to its maximum length, so all 41 characters being there
    // shows that the limit was not applied to the stored text.
    EXPECT_EQ(description->text().size(), 41);

    // The length is checked before the confirmation is asked: the message appears, the hook is not
    // called, and the dialog stays open with its timer running.
    dialog->OnOK();
    ASSERT_EQ(rig.desktop.messages.size(), 1u);
    EXPECT_EQ(rig.desktop.messages[0].text,
              QStringLiteral("Please enter no more than 40 characters."));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(dialog->IsTimerRunning());

    // Typing cannot go past the limit; forty characters are confirmed.
    description->setText(QString(40, QLatin1Char('d')));
    description->setFocus();
    // Puts the cursor at the end with nothing selected. With the text selected, the typed x would
    // replace it instead of running into the limit.
    description->end(false);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(description, &typed);
    EXPECT_EQ(description->text(), QString(40, QLatin1Char('d')));
    dialog->OnOK();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.results[0], QDialog::Accepted);
    EXPECT_EQ(dialog->m_Description, std::string(40, 'd'));
}

TEST(VexoLaunchDlg, StartAsksTheLaunchConfirmation) {
    struct Seen {
        std::string key;
        QString message;
        QString question;
        QWidget* parent = nullptr;
    };
    for (const int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        DlgRig rig(Deployed().Build());
        Seen seen;
        DeviceDlgServices services = FixedServices();
        services.confirm = [&](const std::string& key, const QString& message,
                               const QString& question, QWidget* parent) {
            seen = {key, message, question, parent};
            // The hook's answer decides the outcome: 0 leaves the dialog open and the timer
            // running, 1 ends the dialog once and stops the timer. That is why the answer itself
            // serves as the expected count below.
            return answer;
        };
        auto dialog = rig.MakeDialog(false, services);
        Endings finished(*dialog);
        dialog->OnInitDialog();
        dialog->OnOK();
        EXPECT_EQ(seen.key, "Launch");
        EXPECT_EQ(seen.message,
                  QStringLiteral("Warning: Launching the logger will erase the previously "
                                 "collected data! (Unless your logger supports Data Archiving.)"));
        EXPECT_EQ(seen.question, QStringLiteral("Do you wish to continue?"));
        EXPECT_EQ(seen.parent, dialog.get());
        EXPECT_EQ(finished.count(), answer);
        EXPECT_EQ(dialog->IsTimerRunning(), answer == 0);
    }
}

TEST(VexoLaunchDlg, WithoutAConfirmationHookAPlainYesNoBoxAsks) {
    for (const int answer : {platform::kIdNo, platform::kIdYes}) {
        DlgRig rig(Deployed().Build());
        // The answer is queued before OnOK, because the message box is asked and answered within
        // that call.
        rig.desktop.messageAnswers.push_back(answer);
        DeviceDlgServices services = FixedServices();
        auto dialog = rig.MakeDialog(false, services);
        Endings finished(*dialog);
        dialog->OnInitDialog();
        dialog->OnOK();
        ASSERT_EQ(rig.desktop.messages.size(), 1u);
        EXPECT_EQ(rig.desktop.messages[0].buttons, platform::MessageButtons::YesNo);
        EXPECT_EQ(rig.desktop.messages[0].icon, platform::MessageIcon::Warning);
        // The plain box has a single text, so the warning and the question are joined with a blank
        // line between them.
        EXPECT_TRUE(rig.desktop.messages[0].text.endsWith(
            QStringLiteral("Archiving.)\n\nDo you wish to continue?")));
        EXPECT_EQ(finished.count(), answer == platform::kIdYes ? 1 : 0);
    }
}

TEST(VexoLaunchDlg, HelpAsksTheApplicationWhenItCan) {
    DlgRig rig(Deployed().Build());
    int helped = 0;
    DeviceDlgServices services = FixedServices();
    services.help = [&] { ++helped; };
    auto dialog = rig.MakeDialog(false, services);
    dialog->OnInitDialog();
    Control<QPushButton>(*dialog, Dlg::kIdHelp)->click();
    EXPECT_EQ(helped, 1);
    // Without a hook nothing happens.
    auto plain = rig.MakeDialog();
    plain->OnInitDialog();
    Control<QPushButton>(*plain, Dlg::kIdHelp)->click();
    EXPECT_TRUE(plain->IsTimerRunning());
}

TEST(VexoLaunchDlg, ALoggerThatNeverAnswersIsGivenFourTicks) {
    DlgRig rig(Deployed().Build());
    // An empty list makes the logger stay silent, so no request gets an answer.
    rig.logger.SetLiveReadings({});
    auto dialog = rig.MakeDialog();
    Endings finished(*dialog);
    dialog->OnInitDialog();
    EXPECT_FALSE(dialog->IsPrimed());
    // The request sent by OnInitDialog does not count as a failure. Ticks 1 to 3 each find no
    // answer and raise the count; the fourth shows the error and rejects the dialog.
    for (int tick = 1; tick <= 3; ++tick) {
        rig.Tick(*dialog);
        EXPECT_EQ(dialog->GetFailureCount(), tick);
        EXPECT_EQ(finished.count(), 0);
    }
    rig.Tick(*dialog);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.results[0], QDialog::Rejected);
    EXPECT_EQ(rig.ui.errorsShown, std::vector<int>{kNoByteReturned});
    EXPECT_FALSE(dialog->IsTimerRunning());
    // Giving up also clears the count and marks the dialog as primed, so afterwards the count no
    // longer tells how many ticks failed.
    EXPECT_TRUE(dialog->IsPrimed());
    EXPECT_EQ(dialog->GetFailureCount(), 0);
}

TEST(VexoLaunchDlg, ALoggerThatHasAnsweredEndsTheDialogAtItsFirstFailure) {
    DlgRig rig(Deployed().Build());
    rig.logger.SetLiveReadings({100});
    auto dialog = rig.MakeDialog();
    Endings finished(*dialog);
    dialog->OnInitDialog();
    auto* reading = Control<QLineEdit>(*dialog, Dlg::kIdReading);
    // The first request only asks.
    EXPECT_TRUE(reading->text().isEmpty());
    rig.Tick(*dialog);
    EXPECT_EQ(reading->text(), QStringLiteral("40.0 *F"));
    EXPECT_TRUE(dialog->HasReadingSucceeded());

    // Another unit shows the next reading in it at once.
    rig.clock.Advance(100);
    auto* unit = Control<QComboBox>(*dialog, Dlg::kIdUnit);
    unit->setCurrentIndex(1);
    dialog->OnSelChangeUnit();
    // Channel 1 is the one in C. The 100 ms that passed let the answer to the last tick's request
    // arrive, so the handler can show it without waiting for the next tick.
    EXPECT_EQ(reading->text().toStdString(), rig.image->FormatRaw(1, 100) + " C");
    EXPECT_EQ(dialog->m_UnitIndex, 1);

    // One reading has succeeded, so the allowance of four ticks is gone and a single silent tick
    // ends the dialog.
    rig.logger.SetLiveReadings({});
    rig.Tick(*dialog);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.results[0], QDialog::Rejected);
    EXPECT_EQ(rig.ui.errorsShown, std::vector<int>{kNoByteReturned});
    EXPECT_FALSE(dialog->IsTimerRunning());
}

TEST(VexoLaunchDlg, ReadingsRecoverAfterFewerThanFourFailures) {
    DlgRig rig(Deployed().Build());
    rig.logger.SetLiveReadings({});
    auto dialog = rig.MakeDialog();
    dialog->OnInitDialog();
    rig.Tick(*dialog);
    rig.Tick(*dialog);
    EXPECT_EQ(dialog->GetFailureCount(), 2);
    // The logger wakes up: the request of the last tick is answered.
    rig.logger.SetLiveReadings({20});
    rig.Tick(*dialog);
    rig.Tick(*dialog);
    // A reading that arrives clears the count, so the two earlier failures do not add to later
    // ones.
    EXPECT_EQ(dialog->GetFailureCount(), 0);
    EXPECT_EQ(Control<QLineEdit>(*dialog, Dlg::kIdReading)->text(), QStringLiteral("0.0 *F"));
    EXPECT_TRUE(dialog->IsTimerRunning());
    EXPECT_TRUE(rig.ui.errorsShown.empty());
}

// Runs the custom interval dialog from the desktop script: types the time and presses OK,
// or Cancel when no time is given.
void ScriptCustomInterval(test::ScriptedUi& desktop, std::optional<QTime> time) {
    // The script runs only when the dialog under test opens the interval dialog, after this
    // function has returned, so the time is captured by value.
    desktop.dialogScripts.push_back([time](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Enter Interval"));
        auto* field =
            dialog.findChild<CDelayDateTimeCtrl*>(QString::number(COldCustomIntervalDlg::kIdTime));
        // An EXPECT is used because the lambda returns a value, which an ASSERT would not allow.
        // The next check then rejects the dialog if the field is missing, so the test fails
        // without using a null pointer.
        EXPECT_NE(field, nullptr);
        if (!time || !field) {
            dialog.reject();
            return dialog.result();
        }
        field->setTime(*time);
        dialog.findChild<QPushButton*>(QString::number(COldCustomIntervalDlg::kIdOk))->click();
        return dialog.result();
    });
}

TEST(VexoLaunchDlg, ACustomIntervalIsAddedOnceAndSelected) {
    DlgRig rig(Deployed().Build());
    auto dialog = rig.MakeDialog();
    dialog->OnInitDialog();
    auto* interval = Control<QComboBox>(*dialog, Dlg::kIdInterval);
    // The custom entry is always the last one, wherever added intervals have moved it. The script
    // must be queued before this is called, since the interval dialog opens and closes inside the
    // handler.
    auto chooseCustom = [&] {
        interval->setCurrentIndex(interval->count() - 1);
        dialog->OnSelChangeInterval();
    };

    ScriptCustomInterval(rig.desktop, QTime(0, 0, 45));
    chooseCustom();
    // 45 seconds are 90 half-seconds and not a standard interval, so an entry is added at index
    // 50. 7944 samples then take 357480 seconds, or 4 days, 3 hours and 18 minutes.
    ASSERT_EQ(interval->count(), 52);
    EXPECT_EQ(interval->currentIndex(), 50);
    EXPECT_EQ(interval->currentText(), QStringLiteral("45.0 Secs  (4 Days, 3 Hrs, 18 Mins)"));
    EXPECT_EQ(dialog->m_Interval, 90);
    EXPECT_EQ(dialog->m_IntervalIndex, 50);

    // A standard interval typed in selects the standard entry.
    ScriptCustomInterval(rig.desktop, QTime(0, 1, 0));
    chooseCustom();
    // One minute is already at index 19, so nothing is added; the count stays at 52 because the 45
    // second entry is kept.
    EXPECT_EQ(interval->count(), 52);
    EXPECT_EQ(interval->currentIndex(), 19);
    EXPECT_EQ(dialog->m_Interval, 120);

    // Cancelled, the previous choice comes back.
    ScriptCustomInterval(rig.desktop, std::nullopt);
    chooseCustom();
    EXPECT_EQ(interval->count(), 52);
    EXPECT_EQ(interval->currentIndex(), 19);
    EXPECT_EQ(dialog->m_Interval, 120);
    // Every queued script has been used, so the interval dialog opened all three times, including
    // the one that was cancelled.
    EXPECT_TRUE(rig.desktop.dialogScripts.empty());
}

TEST(VexoLaunchDlg, LaunchesThroughTheRealWindows) {
    DlgRig rig(Deployed().Build());
    // The launch connects by itself.
    rig.device.InsertFile();
    // The rig has already taken the header and connected. Both are undone here, so that Launch has
    // to do this work itself.
    rig.device.ClearHeaderFlag();
    rig.device.Disconnect(true);
    QtDeviceUi qtUi;
    // Replaces the rig's scripted device interface until the end of this test. The object is
    // declared before its scope guard and so outlives it.
    ScopedDeviceUi useQt(qtUi);
    qtUi.SetDateTimeFormats([] { return DateTimeFormats{"%m/%d/%Y", "%I:%M:%S %p", ':'}; });
    int confirmations = 0;
    qtUi.SetConfirm([&](const std::string& key, const QString&, const QString&, QWidget*) {
        ++confirmations;
        // Only the question with the key "Launch" is accepted; a different key would refuse the
        // launch and fail the test.
        return key == "Launch" ? 1 : 0;
    });
    // Runs inside the Launch call below, once the dialog has been opened. It plays the user's part
    // from the first reading to the Start button.
    rig.desktop.dialogScripts.push_back([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Launch"));
        auto& launch = dynamic_cast<Dlg&>(dialog);
        rig.Tick(launch);
        // The answer to the tick's request is in before the unit changes.
        rig.clock.Advance(100);
        dialog.show();
        test::SaveScreenshot(dialog, QStringLiteral("vexo_launch_dialog"));
        Control<QLineEdit>(dialog, Dlg::kIdDescription)->setText(QStringLiteral("Walk-in cooler"));
        Control<QCheckBox>(dialog, Dlg::kIdWrap)->setChecked(true);
        auto* unit = Control<QComboBox>(dialog, Dlg::kIdUnit);
        unit->setCurrentIndex(1);
        launch.OnSelChangeUnit();
        auto* interval = Control<QComboBox>(dialog, Dlg::kIdInterval);
        interval->setCurrentIndex(26);  // 5 minutes
        launch.OnSelChangeInterval();
        Control<QPushButton>(dialog, Dlg::kIdStart)->click();
        return dialog.result();
    });
    ASSERT_TRUE(rig.device.Launch());
    EXPECT_EQ(rig.device.GetErrorCode(), kDeviceOk);
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(rig.logger.Launches(), 1);
    const auto& memory = rig.logger.Memory();
    // Five minutes are 600 half-seconds, stored high byte first: 600 >> 8 is 2 and 600 & 0xFF is
    // 88.
    EXPECT_EQ(memory[193], 600 >> 8);
    EXPECT_EQ(memory[194], 600 & 0xFF);
    // The deployed image had 0x10 here for unit choice 0; choosing unit 1 and wrap-around makes it
    // 0x21.
    EXPECT_EQ(memory[195], 0x21);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&memory[206])), "Walk-in cooler");
}

TEST(VexoLaunchDlg, OtherRecordsHaveNoDialogHere) {
    class OtherChoices : public LaunchChoices {};
    DlgRig rig(Deployed().Build());
    QtDeviceUi qtUi;
    OtherChoices other;
    // The record is not a Vexo one, so the call returns the cancel result without opening any
    // window.
    EXPECT_EQ(qtUi.RunLaunchDialog(rig.device, *rig.image, other), kLaunchDlgCancel);
    EXPECT_EQ(rig.desktop.dialogsRun, 0);
}

TEST(VexoLaunchDlg, UnitNamesLeaveOutTheLastChannel) {
    EXPECT_EQ(Dlg::UnitOf("Temp  (*F)"), "*F");
    // The unit is the text in the first pair of brackets. With no brackets, or with the closing
    // one before the opening one, the result is empty.
    EXPECT_EQ(Dlg::UnitOf("Bat  (V) (x)"), "V");
    EXPECT_EQ(Dlg::UnitOf("Raw"), "");
    EXPECT_EQ(Dlg::UnitOf(")("), "");
    // One channel alone offers no unit; the reading is then shown in that channel.
    DlgRig rig(test::ClassicImage(1, 0).Samples({5}).Build());
    EXPECT_TRUE(Dlg::UnitNames(*rig.image).empty());
    rig.logger.SetLiveReadings({42});
    auto dialog = rig.MakeDialog();
    dialog->OnInitDialog();
    EXPECT_EQ(Control<QComboBox>(*dialog, Dlg::kIdUnit)->count(), 0);
    rig.Tick(*dialog);
    ASSERT_TRUE(dialog->UpdateData(true));
    // With no entry to select, the index becomes -1. The tick that follows runs with that value
    // and must still show the reading, here raw 42 as 42 C.
    EXPECT_EQ(dialog->m_UnitIndex, -1);
    rig.Tick(*dialog);
    EXPECT_EQ(Control<QLineEdit>(*dialog, Dlg::kIdReading)->text(), QStringLiteral("42 C"));
}

}  // namespace
}  // namespace pallix
