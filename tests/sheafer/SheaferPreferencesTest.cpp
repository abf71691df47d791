// Sheafer's own builds of the display date/time record, its editor and the simpler
// confirmation, and how its exports use the display record.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>
#include <set>

#include "platform/DateTimeFormat.h"
#include "platform/LocalTime.h"
#include "platform/qt/LocaleInfo.h"
#include "platform/qt/SettingsStore.h"
#include "services/DontAskAgainDlg.h"
#include "services/preferences/DateTimePicture.h"
#include "services/preferences/DateTimePreferencesDlg.h"
#include "services/preferences/ExportDateTimePreferences.h"
#include "services/preferences/PreferencesEvents.h"
#include "services/preferences/PreferencesTexts.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtTestSupport.h"
#include "utilities/sheafer/SheaferDlg.h"

namespace pallix {
namespace {

using Ask = CDontAskAgainDlg;
constexpr char kSection[] = "Preferences\\DateTime";

// Regional settings of the system, as a test installs them.
const platform::LocaleConventions kGerman{"dddd, d. MMMM yyyy", "dd.MM.yy", "HH:mm:ss", ','};

// The record, locale, profile and caption set here are process-wide statics, so SetUp installs
// them before each test and TearDown takes them back. Records and confirmations built in a test
// therefore read and write a store in that test's own temporary folder, and dialogs and messages
// go to the scripted desktop instead of a screen.
class SheaferPreferencesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UseStore(folder.File(""));
        // The override is handed over as a pointer, so the conventions must outlive it; kGerman
        // has static storage, and TearDown clears the pointer.
        platform::SetLocaleOverride(&kGerman);
        // As Sheafer's start sets its records up.
        CPreferences::UseBatchExporterRecords(QString::fromLatin1(CSheaferDlg::kCaption));
    }
    // Runs before the members are destroyed, so the profile is dropped while its temporary folder
    // still exists.
    void TearDown() override {
        CPreferences::UseBatchExporterRecords({});
        platform::SetLocaleOverride(nullptr);
        platform::SettingsStore::SetProfile(nullptr);
    }
    // Replaces the installed profile and passes ownership to it. A test may call it again midway
    // to go on with another folder; a reference taken earlier from Store() must not be kept across
    // such a call.
    static void UseStore(const std::string& folder) {
        platform::SettingsStore::SetProfile(std::make_unique<platform::SettingsStore>(
            QString::fromStdString(folder), CSheaferDlg::kKey));
    }
    static platform::SettingsStore& Store() { return platform::SettingsStore::Profile(); }
    // A display record of Sheafer's build, read from its section.
    static void Sheafers(CDateTimePreferences& record) {
        // The choice is offered before the load, so that the load already deals with
        // UseControlPanel and UseLongDates.
        record.OfferControlPanelChoice(true);
        record.LoadAll(kSection);
        // Edit() takes no section of its own; the edit section named here is where the edit test
        // later finds the saved values.
        record.SetEditSection(kSection);
    }

    test::TempDir folder;
    test::ScriptedUi desktop;
    // Holds a reference to desktop, so it has to be declared after it: members are destroyed in
    // reverse order, and the redirection ends before the object it points to.
    platform::ScopedUi useDesktop{desktop};
};

// How many colours the image has inside the rectangle: a drawn control has more than its
// background's.
std::size_t Colours(const QImage& image, const QRect& place) {
    std::set<QRgb> colours;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=. A
    // rectangle with top 10 and height 20 has bottom 29. An empty rectangle runs no iteration and
    // gives 0. The rectangle must lie inside the image.
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x) colours.insert(image.pixel(x, y));
    return colours.size();
}

// The button's click, and what the dialog ended with.
int Press(QDialog& dialog, int id) {
    // click() runs the connected handlers before it returns, so result() already shows their
    // effect. On a disabled button click() does nothing, and the result stays what it was.
    test::Control<QPushButton>(dialog, id)->click();
    return dialog.result();
}

// Each case sets the same manual fields and varies only the choice of source and the arguments of
// the two format calls, so a difference between rows comes from those alone.
TEST_F(SheaferPreferencesTest, DateAndTimeFormsManualOrFromTheSystem) {
    const std::string systemShort = PictureToFormat(kGerman.shortDatePicture);
    const std::string systemLong = PictureToFormat(kGerman.longDatePicture);
    const std::string systemTime = PictureToFormat(kGerman.timePicture);
    // The cases tell the system's short form from its long one by comparing strings. With empty or
    // equal formats they would pass without proving anything, so the test stops here.
    ASSERT_FALSE(systemShort.empty());
    ASSERT_NE(systemShort, systemLong);
    struct Case {
        const char* name;
        bool choice;  // Sheafer's build
        int useControlPanel, useLongDates;
        bool shortOnly, twoDigitYear, force24;
        int mask;
        std::string date, time;
    };
    // In the manual form mask 3 drops the last part: the year from the date and the seconds from
    // the time. The system's forms ignore the mask, as the long date row shows with its full date
    // and time. Forcing 24 hours overrides the system's time and falls back to the manual
    // separator and leading zero setting, giving "%#H.%M.%S".
    const Case cases[] = {
        {"manual", true, 0, 0, false, false, false, 7, "%#d-%m-%Y", "%#I.%M.%S %p"},
        {"manual, mask 3, forced 24 hours", true, 0, 0, false, false, true, 3, "%#d-%m", "%#H.%M"},
        {"two-digit year asked", true, 0, 1, false, true, false, 7, "%#d-%m-%y", "%#I.%M.%S %p"},
        {"system short date", true, 1, 0, false, false, false, 7, systemShort, systemTime},
        {"system long date", true, 1, 1, false, false, false, 3, systemLong, systemTime},
        {"long date, short asked", true, 1, 1, true, false, false, 7, systemShort, systemTime},
        {"system, forced 24 hours", true, 1, 0, false, false, true, 7, systemShort, "%#H.%M.%S"},
        {"Pallix's build ignores the choice", false, 1, 1, false, false, false, 7, "%#d-%m-%Y",
         "%#I.%M.%S %p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDateTimePreferences record;
        // Not done through Sheafers(), because the last case needs a record that was not offered
        // the choice.
        record.OfferControlPanelChoice(c.choice);
        record.LoadAll(kSection);
        // These values spell the manual form: order 1 puts the day first, DayLZ 0 gives %#d,
        // MonthLZ 1 gives %m and YearFormat 1 gives %Y, so with '-' the date is "%#d-%m-%Y".
        // TimeFormat 1 is the 12-hour clock with %p, and HourLZ 0 gives %#I. A request for a
        // two-digit year turns %Y into %y.
        record.m_DateOrder = 1;
        record.m_DateSeparator = '-';
        record.m_DayLZ = 0;
        record.m_MonthLZ = 1;
        record.m_YearFormat = 1;
        record.m_TimeFormat = 1;
        record.m_HourLZ = 0;
        record.m_TimeSeparator = '.';
        // Set in every case, also where the choice was not offered. There both values are 1 and
        // the manual form is still expected, so the offer decides and not the value.
        record.m_UseControlPanel = c.useControlPanel;
        record.m_UseLongDates = c.useLongDates;
        EXPECT_EQ(record.GetDateFormat(c.shortOnly, c.twoDigitYear, c.mask), c.date);
        EXPECT_EQ(record.GetTimeFormat(c.force24, c.mask == 3 ? 3 : 7, false, '0'), c.time);
    }
}

TEST_F(SheaferPreferencesTest, TheTenValuesAndTheirDefaults) {
    CDateTimePreferences sheafers;
    Sheafers(sheafers);
    // Nothing is stored yet, so these are the defaults: the system's forms, short dates and a
    // slash.
    EXPECT_EQ(sheafers.m_UseControlPanel, 1);
    EXPECT_EQ(sheafers.m_UseLongDates, 0);
    EXPECT_EQ(sheafers.m_DateSeparator, '/');
    // Both values are moved away from their defaults, so finding them again proves that they were
    // saved and not merely defaulted.
    sheafers.m_UseControlPanel = 0;
    sheafers.m_UseLongDates = 1;
    ASSERT_TRUE(sheafers.Save(kSection));
    // The fallback -1 is no value the record writes here, so a missing key cannot be mistaken for
    // a stored 0.
    EXPECT_EQ(Store().GetProfileInt(kSection, "UseControlPanel", -1), 0);
    EXPECT_EQ(Store().GetProfileInt(kSection, "UseLongDates", -1), 1);
    CDateTimePreferences again;
    Sheafers(again);
    EXPECT_EQ(again.m_UseControlPanel, 0);
    EXPECT_EQ(again.m_UseLongDates, 1);

    // ResetAll writes the defaults at once.
    again.m_DateOrder = 2;
    // The store still holds UseControlPanel 0 from the save above. Reading 1 straight afterwards,
    // with no call of Save, shows that the reset itself wrote to the store.
    again.ResetAll();
    EXPECT_EQ(Store().GetProfileInt(kSection, "UseControlPanel", -1), 1);
    EXPECT_EQ(Store().GetProfileInt(kSection, "DateOrder", -1), 0);

    // Pallix's build keeps eight values and writes nothing more.
    test::TempDir other;
    // A fresh store is needed here, since the first one already holds UseControlPanel and
    // UseLongDates, and the -1 checks below rely on their absence.
    UseStore(other.File(""));
    CDateTimePreferences pallix;
    ASSERT_TRUE(pallix.Save(kSection));
    EXPECT_EQ(Store().GetProfileInt(kSection, "DateOrder", -1), 0);
    EXPECT_EQ(Store().GetProfileInt(kSection, "UseControlPanel", -1), -1);
    EXPECT_EQ(Store().GetProfileInt(kSection, "UseLongDates", -1), -1);
}

// The export's display record is read from the display section, never takes the system's
// forms, and asks for the short date only.
TEST_F(SheaferPreferencesTest, ExportsWriteTheManualFormFromTheDisplaySection) {
    // UseControlPanel is stored as 1 so that the 0 expected below can only come from the export
    // switching it off. UseLongDates 1 and DayLZ 0 differ from the defaults and show that the
    // display section really was read.
    ASSERT_TRUE(Store().WriteProfileInt(kSection, "UseControlPanel", 1));
    ASSERT_TRUE(Store().WriteProfileInt(kSection, "UseLongDates", 1));
    ASSERT_TRUE(Store().WriteProfileInt(kSection, "DayLZ", 0));
    CExportDateTimePreferences exported;
    // The display section has to be named before LoadAll, which fills the inner display record
    // from it.
    exported.SetDisplaySection(kSection);
    exported.LoadAll("");
    const CDateTimePreferences& display = exported.GetDateTimePreferences();
    EXPECT_TRUE(display.HasControlPanelChoice());
    EXPECT_EQ(display.m_UseControlPanel, 0);
    EXPECT_EQ(display.m_UseLongDates, 1);
    // Default order and separator with the stored DayLZ 0: month with its zero, day without,
    // two-digit year.
    EXPECT_EQ(exported.GetDateFormat(7), "%m/%#d/%y");
    EXPECT_EQ(exported.GetTimeFormat(7, false, '0'), "%H:%M:%S");

    // Were the system's forms taken, a date would still be the short one.
    exported.m_DateTimeXtra.m_UseControlPanel = 1;
    // UseLongDates is still 1 in this record, yet the short picture is expected, because the
    // export asks for the short form.
    EXPECT_EQ(exported.GetDateFormat(7), PictureToFormat(kGerman.shortDatePicture));
}

TEST_F(SheaferPreferencesTest, EditorExchangesTheChoiceAndDisablesTheManualControls) {
    CDateTimePreferences record;
    Sheafers(record);
    CDateTimePreferencesDlg dialog(&record, nullptr);
    auto* use = test::Control<QCheckBox>(dialog, CDateTimePreferencesDlg::kIdUseControlPanel);
    auto* longDates = test::Control<QCheckBox>(dialog, CDateTimePreferencesDlg::kIdLongDates);
    auto* samples = test::Control<QGroupBox>(dialog, CDateTimePreferencesDlg::kIdSamplesGroup);
    // The controls that matter only for the manual form. They must be enabled exactly when the
    // long dates box and the Change button are disabled.
    const std::set<int> manual = {11067, 11069, 11071, 11072, 11074, 11091, 11092,
                                  11075, 11076, 11077, 11078, 11079, 11080, 11081,
                                  11085, 11086, 11087, 11088, 11089};
    const auto manualEnabled = [&](bool enabled) {
        for (int id : manual)
            EXPECT_EQ(test::Control<QWidget>(dialog, id)->isEnabled(), enabled) << id;
        EXPECT_EQ(longDates->isEnabled(), !enabled);
        EXPECT_EQ(test::Control<QWidget>(dialog, CDateTimePreferencesDlg::kIdChange)->isEnabled(),
                  !enabled);
    };

    // The system's forms by default.
    EXPECT_TRUE(use->isChecked());
    EXPECT_EQ(samples->title(), QString::fromUtf8(kStrSamplesControlPanel));
    manualEnabled(false);
    // Formats the present moment as the sample label should show it. It is used here with date
    // formats only, since a time with seconds could change between the label's update and the
    // comparison.
    const auto now = [](const std::string& format) {
        std::tm local{};
        EXPECT_TRUE(platform::ToLocal(platform::TimeNow(), local));
        return QString::fromStdString(platform::FormatDateTime(local, format));
    };
    EXPECT_EQ(test::Control<QLabel>(dialog, 11083)->text(),
              now(PictureToFormat(kGerman.shortDatePicture)));
    // The label is compared right after the click, so the sample must follow the click itself and
    // not wait for the next timer tick.
    longDates->click();
    EXPECT_EQ(test::Control<QLabel>(dialog, 11083)->text(),
              now(PictureToFormat(kGerman.longDatePicture)));

    use->click();
    EXPECT_EQ(samples->title(), QString::fromUtf8(kStrSamples));
    manualEnabled(true);
    test::Control<QRadioButton>(dialog, 11069)->click();
    test::Control<QComboBox>(dialog, 11072)->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user. It is
    // emitted by hand so that the dialog's handler runs.
    emit test::Control<QComboBox>(dialog, 11072)->activated(1);
    // Button 11069 puts the day first and index 1 of list 11072 is '-'; leading zeros and the
    // two-digit year are still the defaults, which gives "%d-%m-%y".
    EXPECT_EQ(dialog.WorkingCopy().GetDateFormat(false, false, 7), "%d-%m-%y");
    EXPECT_EQ(test::Control<QLabel>(dialog, 11083)->text(), now("%d-%m-%y"));
    // The record itself changes with OK only.
    EXPECT_EQ(record.m_UseControlPanel, 1);
    EXPECT_EQ(record.m_DateOrder, 0);

    EXPECT_TRUE(dialog.SampleTimer()->isActive());
    EXPECT_EQ(dialog.SampleTimer()->interval(), 1000);
    // Moves the working copy into the record and stops the timer. The long dates box was disabled
    // by then but still checked, so UseLongDates arrives as 1 although the manual form is in use.
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.SampleTimer()->isActive());
    EXPECT_EQ(record.m_UseControlPanel, 0);
    EXPECT_EQ(record.m_UseLongDates, 1);
    EXPECT_EQ(record.m_DateOrder, 1);
    EXPECT_EQ(record.m_DateSeparator, '-');
    EXPECT_TRUE(desktop.messages.empty());

    // Pallix's build has no such choice.
    CDateTimePreferences pallix;
    CDateTimePreferencesDlg plain(&pallix, nullptr);
    // Controls carry their id as object name, so looking up the number's text gives null when the
    // dialog has not built that control.
    EXPECT_EQ(plain.findChild<QWidget*>(QStringLiteral("11096")), nullptr);
    EXPECT_TRUE(test::Control<QWidget>(plain, 11067)->isEnabled());
}

TEST_F(SheaferPreferencesTest, EditorReportsASeparatorWithoutAPairAndStaysOpen) {
    CDateTimePreferences record;
    Sheafers(record);
    // The separator list has no entry for a comma. The lookup fails twice: from the value to a
    // list entry while the dialog is being built, and from the list back to a value on OK.
    record.m_DateSeparator = ',';
    CDateTimePreferencesDlg dialog(&record, nullptr);
    // An assertion and not an expectation, because the next lines index into the list of messages.
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, QString::fromUtf8(kStrMapKeyNotFound));
    EXPECT_EQ(desktop.messages[0].caption, QString::fromLatin1(CSheaferDlg::kCaption));
    dialog.OnOK();
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_EQ(desktop.messages[1].text, QString::fromUtf8(kStrMapValueNotFound));
    EXPECT_EQ(desktop.messages[1].caption, QString::fromLatin1(CSheaferDlg::kCaption));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The refused OK must leave the record as it was.
    EXPECT_EQ(record.m_DateSeparator, ',');
}

// OK writes the record without a change notice, Cancel reads it back, and a write that
// failed is told.
TEST_F(SheaferPreferencesTest, EditSavesOnOkReloadsOnCancelAndTellsAFailedSave) {
    CDateTimePreferences record;
    Sheafers(record);
    // Edit() runs its dialog to the end before it returns, so the user's part has to be queued
    // beforehand. Id 1 is the OK button and id 2 is Cancel.
    desktop.dialogScripts.push_back([](QDialog& d) {
        test::Control<QCheckBox>(d, CDateTimePreferencesDlg::kIdUseControlPanel)->click();
        test::Control<QRadioButton>(d, 11071)->click();
        return Press(d, 1);
    });
    record.Edit();
    EXPECT_EQ(Store().GetProfileInt(kSection, "DateOrder", -1), 2);
    EXPECT_EQ(Store().GetProfileInt(kSection, "UseControlPanel", -1), 0);

    record.m_HourLZ = 0;  // held in memory only
    desktop.dialogScripts.push_back([](QDialog& d) {
        test::Control<QRadioButton>(d, 11067)->click();
        return Press(d, 2);
    });
    record.Edit();
    // Order 2 is what the first edit stored, so the choice made before Cancel is gone. HourLZ is
    // back at 1 although memory held 0, which shows that the record was read again and not just
    // left alone.
    EXPECT_EQ(record.m_DateOrder, 2);
    EXPECT_EQ(record.m_HourLZ, 1);
    EXPECT_TRUE(desktop.messages.empty());

    // A folder where the store's file should be.
    test::TempDir blocked;
    // With a directory under that name the store cannot write its file, so the save fails. It is
    // made before the store is installed, so no file can take the name first.
    ASSERT_TRUE(
        QDir().mkpath(QString::fromStdString(blocked.File("Tulka Computer Corporation.conf"))));
    UseStore(blocked.File(""));
    desktop.dialogScripts.push_back([](QDialog& d) { return Press(d, 1); });
    record.Edit();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, QString::fromUtf8(kStrSaveFailed));
    EXPECT_EQ(desktop.messages[0].caption, QString::fromLatin1(CSheaferDlg::kCaption));
}

// Every tick of Sheafer's sample timer reads the controls first, so a change no handler
// saw still reaches the samples; Pallix's timer only refreshes them. A list without a
// pair is not reported at every tick.
TEST_F(SheaferPreferencesTest, TheSampleTimerReadsTheControlsInSheafersBuildOnly) {
    const auto now = [](const std::string& format) {
        std::tm local{};
        EXPECT_TRUE(platform::ToLocal(platform::TimeNow(), local));
        return QString::fromStdString(platform::FormatDateTime(local, format));
    };
    for (bool sheafers : {true, false}) {
        SCOPED_TRACE(sheafers ? "Sheafer's build" : "Pallix's build");
        CDateTimePreferences record;
        if (sheafers) Sheafers(record);
        // The manual form has to be in force, otherwise the separator would not appear in the
        // sample at all.
        record.m_UseControlPanel = 0;
        CDateTimePreferencesDlg dialog(&record, nullptr);
        auto* sample = test::Control<QLabel>(dialog, 11083);
        ASSERT_EQ(sample->text(), now("%m/%d/%y"));
        QSignalSpy ticks(dialog.SampleTimer(), &QTimer::timeout);
        // Selected without the list's own signal.
        test::Control<QComboBox>(dialog, 11072)->setCurrentIndex(2);
        if (sheafers) {
            // The timer ticks once a second, so the long limit is only for slow machines. now() is
            // worked out afresh at each poll, and a change of date while waiting does no harm.
            EXPECT_TRUE(QTest::qWaitFor([&] { return sample->text() == now("%m.%d.%y"); }, 60000));
            EXPECT_GE(ticks.count(), 1);
            EXPECT_EQ(dialog.WorkingCopy().m_DateSeparator, '.');
        } else {
            // Waits for a real tick before checking that nothing changed; without it the check
            // would pass simply because the timer had not fired.
            ASSERT_TRUE(ticks.wait(60000));
            EXPECT_EQ(sample->text(), now("%m/%d/%y"));
            EXPECT_EQ(dialog.WorkingCopy().m_DateSeparator, '/');
        }
        // In both builds a tick reaches the working copy at most, and the record waits for OK.
        EXPECT_EQ(record.m_DateSeparator, '/');
    }
    EXPECT_TRUE(desktop.messages.empty());

    CDateTimePreferences unpaired;
    Sheafers(unpaired);
    unpaired.m_TimeSeparator = ',';
    CDateTimePreferencesDlg dialog(&unpaired, nullptr);
    // This one message comes from building the dialog. The count must still be 1 after a tick,
    // although that tick reads the same unpaired list.
    ASSERT_EQ(desktop.messages.size(), 1u);
    QSignalSpy ticks(dialog.SampleTimer(), &QTimer::timeout);
    ASSERT_TRUE(ticks.wait(60000));
    EXPECT_EQ(desktop.messages.size(), 1u);
}

// Enter gives the default button's answer: No for Sheafer's Control Panel warning, Yes for
// Pallix's.
TEST_F(SheaferPreferencesTest, EnterOnTheControlPanelWarningAnswersNoInSheafer) {
    const struct {
        const char* name;
        bool sheafers;
        int answer;
    } cases[] = {{"Sheafer's warning", true, Ask::kNo}, {"Pallix's warning", false, Ask::kYes}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.dialogScripts.push_back([](QDialog& d) {
            d.show();
            // The key press goes to the focus widget of a shown window, so the script waits until
            // the window is exposed. The dialog itself takes the key if no child has the focus.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d, 60000));
            QWidget* focus = d.focusWidget() ? d.focusWidget() : &d;
            QTest::keyClick(focus, Qt::Key_Return);
            // A closed dialog shows that Enter was acted on, so the result below is an answer and
            // not just the initial value.
            EXPECT_FALSE(d.isVisible());
            return d.result();
        });
        const QString warning = QString::fromUtf8(kStrControlPanelWarning);
        const QString question = QString::fromUtf8(kStrDoYouWishToContinue);
        // The InOwnSection tag selects the constructor of Sheafer's confirmation; without it the
        // same class builds Pallix's, which also takes an icon.
        std::unique_ptr<Ask> dialog =
            c.sheafers ? std::make_unique<Ask>(Ask::InOwnSection{}, "ControlPanel", warning,
                                               question, Ask::kKindYes, false)
                       : std::make_unique<Ask>("ControlPanel", warning, question, Ask::kKindYes, 0,
                                               Ask::kIconExclamation);
        EXPECT_EQ(dialog->DoModal(), c.answer);
        // The position in the table plus one: 1 after the first case and 2 after the second. Both
        // use the key "ControlPanel", so this also shows that the second was really asked and not
        // answered from the store.
        EXPECT_EQ(desktop.dialogsRun, &c - cases + 1);
    }
}

// The editor's Change button warns with Sheafer's confirmation first; after Yes it says
// that the system's regional settings cannot be opened here.
TEST_F(SheaferPreferencesTest, ChangeWarnsFirst) {
    CDateTimePreferences record;
    Sheafers(record);
    CDateTimePreferencesDlg dialog(&record, nullptr);
    desktop.dialogScripts.push_back([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Pallix Pro"));
        EXPECT_EQ(test::Control<QLabel>(d, Ask::kIdDescription)->text(),
                  QString::fromUtf8(kStrControlPanelWarning));
        test::Control<QCheckBox>(d, Ask::kIdCheck)->click();
        // A ticked box leaves only Yes to ALL.
        EXPECT_FALSE(test::Control<QPushButton>(d, Ask::kIdNoButton)->isEnabled());
        // Leaving with the box ticked remembers nothing here, since only Yes could be remembered.
        // The second press of Change must therefore ask again, which the count of two dialogs
        // confirms.
        d.reject();
        return d.result();
    });
    Press(dialog, CDateTimePreferencesDlg::kIdChange);
    // Without a Yes the button goes no further, so the message about the regional settings must
    // not appear yet.
    EXPECT_TRUE(desktop.messages.empty());
    desktop.dialogScripts.push_back([](QDialog& d) { return Press(d, Ask::kIdYesButton); });
    Press(dialog, CDateTimePreferencesDlg::kIdChange);
    EXPECT_EQ(desktop.dialogsRun, 2);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, QString::fromUtf8(kStrNoControlPanel));
    // The Yes was given with the box clear: the answer 1 is stored, but Ask stays 0 and the
    // question will come again.
    EXPECT_EQ(Store().GetProfileInt("Preferences\\Confirmation\\ControlPanel", "Ask", -1), 0);
    EXPECT_EQ(Store().GetProfileInt("Preferences\\Confirmation\\ControlPanel", "Response", -1), 1);
}

// Stands for closing the dialog without pressing a button; it is passed where a button id is
// expected.
constexpr int kEscape = -1;

struct Asked {
    int result = -1;
    bool shown = false;
};

// Asks the simpler confirmation once under the key; when it shows, ticks the box if asked
// to and presses the button.
Asked AskOnce(test::ScriptedUi& desktop, const std::string& key, int mode, bool notice, bool tick,
              int button) {
    // Whether the dialog appeared is found by comparing the desktop's count before and after,
    // because a remembered answer returns from DoModal without running a dialog.
    const int before = desktop.dialogsRun;
    desktop.dialogScripts.push_back([tick, button](QDialog& d) {
        if (tick) test::Control<QCheckBox>(d, Ask::kIdCheck)->click();
        if (button != kEscape) return Press(d, button);
        d.reject();
        return d.result();
    });
    Asked asked;
    {
        // The dialog is destroyed at the end of this block, before the caller reads the store or
        // builds the next one under the same key.
        Ask dialog(Ask::InOwnSection{}, key, QStringLiteral("Description"),
                   QStringLiteral("Message"), mode, notice);
        asked.result = dialog.DoModal();
    }
    asked.shown = desktop.dialogsRun != before;
    // If the answer came from the store, the script was never played. Left in the queue it would
    // be played on the next dialog instead.
    desktop.dialogScripts.clear();
    return asked;
}

TEST_F(SheaferPreferencesTest, ConfirmationRemembersTheAnswerGivenWithTheBoxTicked) {
    struct Case {
        const char* name;
        int mode;
        bool notice, tick;
        int button;
        int result;
        int ask, response;  // as stored afterwards; with "Ask" the next use answers at once
    };
    // The stored Ask is 1 when the question is settled, contrary to what its name suggests. That
    // takes a ticked box and an answer the mode can remember: mode 0 remembers either, mode 1 only
    // No, mode 2 only Yes. So Escape with the box ticked in mode 2 returns 0 and leaves Ask at 0.
    // A notice always gives 2.
    const Case cases[] = {
        {"Yes, not ticked", 0, false, false, Ask::kIdYesButton, 1, 0, 1},
        {"Yes, ticked", 0, false, true, Ask::kIdYesButton, 1, 1, 1},
        {"No, ticked", 0, false, true, Ask::kIdNoButton, 0, 1, 0},
        {"No to ALL", 1, false, true, Ask::kIdNoButton, 0, 1, 0},
        {"Yes to ALL", 2, false, true, Ask::kIdYesButton, 1, 1, 1},
        {"Escape, not ticked", 2, false, false, kEscape, 0, 0, 0},
        {"Escape with only Yes to remember", 2, false, true, kEscape, 0, 0, 0},
        {"notice", 0, true, true, Ask::kIdOkButton, 2, 1, 2},
        {"notice, Escape", 0, true, false, kEscape, 2, 0, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own key, "Test1", "Test2" and so on, so an answer remembered in one
        // cannot silence the next.
        const std::string key = "Test" + std::to_string(++n);
        const std::string section = "Preferences\\Confirmation\\" + key;
        const Asked first = AskOnce(desktop, key, c.mode, c.notice, c.tick, c.button);
        EXPECT_TRUE(first.shown);
        EXPECT_EQ(first.result, c.result);
        EXPECT_EQ(Store().GetProfileInt(section, "Ask", -1), c.ask);
        EXPECT_EQ(Store().GetProfileInt(section, "Response", -1), c.response);
        // The second use would press Escape if it were shown. For "Yes, ticked" the stored answer
        // 1 must come back without a dialog, where Escape would have given 0. If the question is
        // shown again, its result says nothing about remembering and is not checked.
        const Asked next = AskOnce(desktop, key, c.mode, c.notice, false, kEscape);
        EXPECT_EQ(next.shown, c.ask == 0);
        if (c.ask) {
            EXPECT_EQ(next.result, c.result);
        }
    }
    // Built and never shown, it still writes what it read.
    { Ask unused(Ask::InOwnSection{}, "Unused", {}, {}, 2, false); }
    // With an empty section the values read are the defaults, Ask 0 and Response 1, and these are
    // what must now be stored.
    EXPECT_EQ(Store().GetProfileInt("Preferences\\Confirmation\\Unused", "Ask", -1), 0);
    EXPECT_EQ(Store().GetProfileInt("Preferences\\Confirmation\\Unused", "Response", -1), 1);
}

TEST_F(SheaferPreferencesTest, ConfirmationButtonsPicturesAndSoundsPerMode) {
    struct Buttons {
        const char* yes;
        bool yesEnabled;
        const char* no;
        bool noEnabled;
    };
    // Ticking the box renames a button to its "ALL" form if its answer can be remembered, and
    // disables it otherwise. The ampersands mark the keyboard shortcuts and are part of the text
    // compared.
    const struct {
        int mode;
        Buttons clear, ticked;
    } cases[] = {
        {0, {"&Yes", true, "&No", true}, {"&Yes to ALL", true, "&No to ALL", true}},
        {1, {"&Yes", true, "&No", true}, {"&Yes", false, "&No to ALL", true}},
        {2, {"&Yes", true, "&No", true}, {"&Yes to ALL", true, "&No", false}},
    };
    const auto expect = [](QDialog& d, const Buttons& b) {
        auto* yes = test::Control<QPushButton>(d, Ask::kIdYesButton);
        auto* no = test::Control<QPushButton>(d, Ask::kIdNoButton);
        EXPECT_EQ(yes->text(), QString::fromUtf8(b.yes));
        EXPECT_EQ(yes->isEnabled(), b.yesEnabled);
        EXPECT_EQ(no->text(), QString::fromUtf8(b.no));
        EXPECT_EQ(no->isEnabled(), b.noEnabled);
    };
    // The picture is drawn: more than the background's colour in its place.
    const auto pictureDrawn = [](QDialog& d, int id) {
        auto* picture = test::Control<QLabel>(d, id);
        EXPECT_TRUE(picture->isVisible());
        // The dialog is drawn into an image and the label's area counted. A plain background or a
        // bare frame has few colours, so more than four is taken as a picture.
        EXPECT_GT(Colours(d.grab().toImage(), picture->geometry()), 4u) << id;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The script captures the loop's case by reference. That holds because DoModal plays it
        // within the same iteration.
        desktop.dialogScripts.push_back([&](QDialog& d) {
            d.show();
            EXPECT_EQ(test::Control<QCheckBox>(d, Ask::kIdCheck)->text(),
                      QString::fromUtf8(kStrDontAskAgain));
            EXPECT_TRUE(test::Control<QWidget>(d, Ask::kIdOkButton)->isHidden());
            expect(d, c.clear);
            pictureDrawn(d, Ask::kIdQuestionPicture);
            test::SaveScreenshot(d, QStringLiteral("sheafer_ask_mode%1").arg(c.mode));
            test::Control<QCheckBox>(d, Ask::kIdCheck)->click();
            expect(d, c.ticked);
            test::SaveScreenshot(d, QStringLiteral("sheafer_ask_mode%1_ticked").arg(c.mode));
            // Clearing the box must restore both buttons fully. It also keeps the No below from
            // being remembered, which would stop the next mode, under the same key, from showing
            // its dialog.
            test::Control<QCheckBox>(d, Ask::kIdCheck)->click();
            expect(d, c.clear);
            d.hide();
            return Press(d, Ask::kIdNoButton);
        });
        Ask dialog(Ask::InOwnSection{}, "ControlPanel", QString::fromUtf8(kStrControlPanelWarning),
                   QString::fromUtf8(kStrDoYouWishToContinue), c.mode, false);
        EXPECT_EQ(dialog.DoModal(), Ask::kNo);
    }
    desktop.dialogScripts.push_back([&](QDialog& d) {
        d.show();
        EXPECT_EQ(test::Control<QCheckBox>(d, Ask::kIdCheck)->text(),
                  QString::fromUtf8(kStrDontTellAgain));
        for (int id : {Ask::kIdYesButton, Ask::kIdNoButton})
            EXPECT_TRUE(test::Control<QWidget>(d, id)->isHidden());
        EXPECT_FALSE(test::Control<QWidget>(d, Ask::kIdOkButton)->isHidden());
        pictureDrawn(d, Ask::kIdNoticePicture);
        test::SaveScreenshot(d, QStringLiteral("sheafer_notice"));
        d.hide();
        return Press(d, Ask::kIdOkButton);
    });
    Ask notice(Ask::InOwnSection{}, "Notice", QStringLiteral("The files were exported."),
               QStringLiteral("Nothing else needs doing."), 0, true);
    // A notice returns kCancel even when its OK button is pressed, so callers cannot read that
    // value as a refusal.
    EXPECT_EQ(notice.DoModal(), Ask::kCancel);
    // One sound for each dialog in the order shown: the three questions play the exclamation and
    // the notice plays the question sound.
    const std::vector<QString> sounds = {
        QStringLiteral("SystemExclamation"), QStringLiteral("SystemExclamation"),
        QStringLiteral("SystemExclamation"), QStringLiteral("SystemQuestion")};
    EXPECT_EQ(desktop.sounds, sounds);
}

TEST_F(SheaferPreferencesTest, EditorScreenshots) {
    CDateTimePreferences record;
    Sheafers(record);
    // As Sheafer builds its editors.
    CPreferencesDialog::OfferHelp(false);
    for (bool system : {true, false}) {
        CDateTimePreferencesDlg dialog(&record, nullptr);
        EXPECT_EQ(dialog.findChild<QWidget*>(QString::number(kIdHelp)), nullptr);
        // No dialog here is confirmed, so the record keeps the system's forms and the second
        // dialog opens with them too; this click switches it to the manual ones.
        if (!system) test::Control<QCheckBox>(dialog, 11082)->click();
        dialog.show();
        const QString sample = test::Control<QLabel>(dialog, 11083)->text();
        EXPECT_FALSE(sample.isEmpty());
        test::SaveScreenshot(dialog, system ? QStringLiteral("sheafer_datetime_system")
                                            : QStringLiteral("sheafer_datetime_manual"));
        // The sample is drawn where its label lies.
        auto* label = test::Control<QLabel>(dialog, 11083);
        // The label may sit inside a group box, so its corner is mapped to the dialog's
        // coordinates to match the grabbed image. Drawn text adds shades to the background, hence
        // more than two colours.
        EXPECT_GT(Colours(dialog.grab().toImage(),
                          QRect(label->mapTo(&dialog, QPoint(0, 0)), label->size())),
                  2u);
        dialog.hide();
    }
    CPreferencesDialog::OfferHelp(true);
}

}  // namespace
}  // namespace pallix
