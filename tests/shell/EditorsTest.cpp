// The settings editors: OK writes exactly the record's own section and sends one change
// notice; Cancel writes and sends nothing; their exchanges, samples and failures.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "ShellTestSupport.h"
#include "services/DontAskAgainDlg.h"
#include "services/preferences/ApplicationPreferencesDlg.h"
#include "services/preferences/ConfirmationPreferencesDlg.h"
#include "services/preferences/DateTimePreferencesDlg.h"
#include "services/preferences/ExportDateTimePreferencesDlg.h"
#include "services/preferences/ExportInfoPreferencesDlg.h"
#include "services/preferences/ExportPreferencesDlg.h"
#include "services/preferences/IntlPreferencesDlg.h"
#include "services/preferences/PreferencesEvents.h"
#include "services/preferences/PreferencesTexts.h"

namespace pallix::test {
namespace {

// The record is compared by address, not by content, so two equal notices mean the same change
// code for the same record object. A notice sent for a copy of the record would not match.
struct Notice {
    int code;
    CPreferences* record;
    bool operator==(const Notice&) const = default;
};

// Fixture for the editor tests. It records each change notice in the order it arrives, so a test
// can check the count, the codes and the records together, next to what reached the store and
// which messages were shown.
class EditorsTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The slot captures this and has no context object, so Qt cannot drop the connection by
        // itself. The sender is a shared instance that outlives the fixture; the handle is kept so
        // that TearDown can cut the connection.
        connection_ = QObject::connect(&PreferencesEvents::Instance(), &PreferencesEvents::Changed,
                                       [this](int code, CPreferences* record) {
                                           notices.push_back({code, record});
                                       });
    }
    // Disconnects before the base class tears down, so a later notice cannot be appended to the
    // list of a fixture that is gone.
    void TearDown() override {
        QObject::disconnect(connection_);
        ShellTest::TearDown();
    }

    // Drops the values and keeps the names, so a comparison with an expected set fails on a
    // missing key and on an extra one alike.
    std::set<QString> StoredKeys() const {
        std::set<QString> keys;
        for (const auto& [key, value] : Stored()) keys.insert(key);
        return keys;
    }
    bool HasMessage(const char* text) const {
        for (const auto& m : ui.messages)
            if (m.text == QString::fromUtf8(text)) return true;
        return false;
    }

    // Each test gets a fresh tree with the values its constructor gives. Nothing has been read
    // from the store unless the test calls LoadAll itself.
    CApplicationPreferences tree;
    std::vector<Notice> notices;

  private:
    QMetaObject::Connection connection_;
};

// Controls carry their numeric id as object name, in decimal. The lookup needs the matching widget
// type as well: id 11074 is a button in the application editor and a combo box in the date and
// time editor. A missing control is reported with its id.
template <class T>
T* Find(QDialog& dialog, int id) {
    T* control = dialog.findChild<T*>(QString::number(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// One editor with the record it edits, the notice code it sends and the keys it stores. The same
// table drives the OK test and the Cancel test, so a new editor added here is covered by both.
struct EditorCase {
    const char* name;
    // Picks the record out of a tree passed in, so each case can run on its own tree. The result
    // refers into that tree and is valid only as long as the tree lives.
    std::function<CPreferences&(CApplicationPreferences&)> record;
    int code;
    std::vector<std::pair<std::string, std::vector<std::string>>> written;
    std::function<void(QDialog&)> change;  // what the user does before OK
};

// Builds the table afresh at each call. The names under written are the complete set for the
// editor, since the OK test compares for equality; a value added to a record has to be added here
// too.
std::vector<EditorCase> EditorCases() {
    std::vector<std::string> confirmation;
    std::vector<std::pair<std::string, std::vector<std::string>>> confirmationSections;
    // The confirmations have one section for each key, with the same two values in each. Taking
    // the names from the record's own list keeps the expectation in step when a key is added
    // there.
    for (const char* key : CConfirmationPreferences::kKeyNames)
        confirmationSections.push_back(
            {std::string("Preferences\\Confirmation\\") + key, {"Ask", "Response"}});
    return {
        {"Application",
         [](CApplicationPreferences& t) -> CPreferences& { return t; },
         kChangeApplication,
         {{"Preferences\\Application",
           {"WagonetComPort", "ComPort", "Language", "PrintMode", "ReadoutLogfile",
            "WGDisplayDialogMethod", "WgonSpeed", "HelpConfig"}}},
         [](QDialog& d) { Find<QComboBox>(d, 11061)->setCurrentIndex(15); }},
        {"DateTime",
         [](CApplicationPreferences& t) -> CPreferences& { return *t.GetDateTimePreferences(); },
         kChangeDateTime,
         {{"Preferences\\DateTime",
           {"DateOrder", "TimeFormat", "YearFormat", "DateSeparator", "TimeSeparator", "MonthLZ",
            "DayLZ", "HourLZ"}}},
         [](QDialog& d) { Find<QRadioButton>(d, 11069)->click(); }},
        {"International",
         [](CApplicationPreferences& t) -> CPreferences& { return t.m_DateTime.m_Intl; },
         kChangeIntl,
         {{"Preferences\\International", {"DecSepChar", "UseControlPanel"}}},
         [](QDialog& d) {
             // The separator list is disabled while the control panel's settings are used, so the
             // tick is removed first, as a user would have to do. Index 1 is the comma.
             Find<QCheckBox>(d, 10100)->click();
             Find<QComboBox>(d, 10099)->setCurrentIndex(1);
         }},
        {"Confirmation",
         [](CApplicationPreferences& t) -> CPreferences& { return t.m_Confirmation; },
         kChangeConfirmation, confirmationSections,
         [](QDialog& d) { Find<QCheckBox>(d, 10149)->click(); }},
        {"Export",
         [](CApplicationPreferences& t) -> CPreferences& { return t.m_Export; },
         kChangeExport,
         {{"Preferences\\Export",
           {"DateStyle", "DateTimeSeparator", "TimeStyle", "DataSeparator",
            "DisplayDataAfterExport", "IncludeSeriesInfoInExport"}}},
         [](QDialog& d) { Find<QComboBox>(d, 140)->setCurrentIndex(3); }},
        {"ExportDateTime",
         [](CApplicationPreferences& t) -> CPreferences& { return t.m_Export.m_ExportDateTime; },
         kChangeExportDateTime,
         {{"Preferences\\Export\\DateTime",
           {"DateOrder", "DateSeparator", "TimeFormat", "TimeSeparator"}}},
         [](QDialog& d) { Find<QRadioButton>(d, 128)->click(); }},
        {"ExportInfo",
         [](CApplicationPreferences& t) -> CPreferences& { return t.m_Export.m_ExportInfo; },
         kChangeExportInfo,
         {{"Preferences\\Export\\Info",
           {"ExportStyle", "TextQualifier", "FieldDelimiter", "QualifyText", "DelimitFields"}}},
         [](QDialog& d) { Find<QRadioButton>(d, 1026)->click(); }},
        {"ExportDecimal",
         [](CApplicationPreferences& t) -> CPreferences& {
             // This case shares its code, kChangeIntl, with the International case. Only the
             // record in the notice and the section written tell the two apart, which is why both
             // are checked.
             return t.m_Export.m_ExportDateTime.m_DateTimeXtra.m_Intl;
         },
         kChangeIntl,
         {{"Preferences\\Export\\DateTime\\DateTimeXtra", {"DecSepChar", "UseControlPanel"}}},
         [](QDialog& d) { Find<QCheckBox>(d, 10100)->click(); }},
    };
}

// Runs each editor once with a change and OK. The script is queued before Edit, which opens the
// dialog and returns only when the script has pressed a button.
TEST_F(EditorsTest, OkWritesExactlyItsSectionAndSendsOneNotice) {
    for (const EditorCase& c : EditorCases()) {
        SCOPED_TRACE(c.name);
        CApplicationPreferences local;
        local.LoadAll("");
        // The list belongs to the fixture and lasts through the loop. Without this the second case
        // would still see the notice of the first.
        notices.clear();
        ui.dialogScripts.push_back([&c](QDialog& dialog) {
            c.change(dialog);
            return Press(dialog, 1);
        });
        CPreferences& record = c.record(local);
        record.Edit();
        // Checks three things at once: exactly one notice, the right code, and the address of the
        // record that was edited.
        EXPECT_EQ(notices, (std::vector<Notice>{{c.code, &record}}));
        std::set<QString> expected;
        for (const auto& [section, names] : c.written)
            for (const auto& name : names) expected.insert(Key(section, name));
        // Values are not looked at here, only names, so values the change did not touch must be
        // written as well, and nothing outside the section may be.
        EXPECT_EQ(StoredKeys(), expected);
        // The next case starts from an empty store again.
        QFile::remove(QDir(Folder()).filePath(QStringLiteral("Tulka Computer Corporation.conf")));
        // Built only after the file has been removed, so it cannot read the old values. Otherwise
        // the keys of this case would turn up in the set of the next one.
        platform::SettingsStore::SetProfile(std::make_unique<platform::SettingsStore>(
            Folder(), platform::SettingsStore::kPallixKey));
    }
    EXPECT_TRUE(ui.messages.empty());
}

// Follows single values from the control to the stored text, which the test of the key names
// leaves out.
TEST_F(EditorsTest, OkStoresWhatTheUserChose) {
    ui.dialogScripts.push_back([](QDialog& d) {
        // The list counts from 0 and the ports from 1, so index 15 is stored as 16.
        Find<QComboBox>(d, 11061)->setCurrentIndex(15);
        Find<QComboBox>(d, 11062)->setCurrentIndex(15);
        Find<QRadioButton>(d, 13001)->click();
        Find<QCheckBox>(d, 2028)->click();
        Find<QLineEdit>(d, 10188)->setText(QStringLiteral("/logs/readouts.log"));
        return Press(d, 1);
    });
    tree.Edit();
    const auto stored = Stored();
    EXPECT_EQ(stored.at(Key("Preferences\\Application", "ComPort")), "16");
    EXPECT_EQ(stored.at(Key("Preferences\\Application", "WagonetComPort")), "16");
    EXPECT_EQ(stored.at(Key("Preferences\\Application", "PrintMode")), "0");
    EXPECT_EQ(stored.at(Key("Preferences\\Application", "WGDisplayDialogMethod")), "1");
    EXPECT_EQ(stored.at(Key("Preferences\\Application", "ReadoutLogfile")), "/logs/readouts.log");

    // Unticking "Show &Launch Confirmation" writes Ask 1 and leaves the response alone.
    tree.m_Confirmation.m_Response[CConfirmationPreferences::kLaunch] = 0;
    // The box says "show" while the value says the opposite: ticked is Ask 0 and unticked is Ask
    // 1. The response was set to 0 beforehand, so the check below can tell that the click did not
    // alter it.
    ui.dialogScripts.push_back([](QDialog& d) {
        Find<QCheckBox>(d, 10149)->click();
        return Press(d, 1);
    });
    tree.m_Confirmation.Edit();
    EXPECT_EQ(Stored().at(Key("Preferences\\Confirmation\\Launch", "Ask")), "1");
    EXPECT_EQ(Stored().at(Key("Preferences\\Confirmation\\Launch", "Response")), "0");
    // OK writes the boxes nobody clicked too. AutoSave stays ticked and so goes out as 0, the
    // opposite of Launch.
    EXPECT_EQ(Stored().at(Key("Preferences\\Confirmation\\AutoSave", "Ask")), "0");
}

// Makes the same changes as the OK test but leaves with Cancel. Notices and store are not cleared
// between the cases, so the checks after the loop cover the whole table.
TEST_F(EditorsTest, CancelWritesAndSendsNothing) {
    for (const EditorCase& c : EditorCases()) {
        SCOPED_TRACE(c.name);
        CApplicationPreferences local;
        ui.dialogScripts.push_back([&c](QDialog& dialog) {
            c.change(dialog);
            return Press(dialog, 2);
        });
        c.record(local).Edit();
    }
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(Stored().empty());
}

TEST_F(EditorsTest, FailedSaveIsShownAndSendsNoNotice) {
    // A directory with the name of the settings file stands in its place, so the file cannot be
    // written there. It has to exist before the new store is built and the editor saves.
    ASSERT_TRUE(QDir(Folder()).mkdir(QStringLiteral("Tulka Computer Corporation.conf")));
    platform::SettingsStore::SetProfile(
        std::make_unique<platform::SettingsStore>(Folder(), platform::SettingsStore::kPallixKey));
    ui.dialogScripts.push_back(PressScript(1));
    tree.m_Export.m_ExportInfo.Edit();
    EXPECT_TRUE(notices.empty());
    // One message for the whole save, although this section has five values.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QString::fromUtf8(kStrSaveFailed));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("Pallix Pro 4.3.1.1"));
}

// A port the list does not have must not stop the exchange: the controls filled after it still get
// their values, and the user is told once.
TEST_F(EditorsTest, PortOutOfRangeStillFillsTheLaterControls) {
    Put("Preferences\\Application", "ComPort", 17);
    Put("Preferences\\Application", "PrintMode", 0);
    Put("Preferences\\Application", "WGDisplayDialogMethod", 1);
    Put("Preferences\\Application", "ReadoutLogfile", QStringLiteral("/logs/a.log"));
    tree.LoadAll("");
    // The dialog is built directly instead of through Edit. Its constructor fills the controls, so
    // the message is already there on the next line.
    CApplicationPreferencesDlg dialog(&tree, nullptr);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QString::fromUtf8(kStrMapKeyNotFound));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("Pallix Pro 4.3.1.1"));
    // No entry is selected for 17, rather than the nearest port, so the user has to choose one
    // before OK is accepted.
    EXPECT_EQ(Find<QComboBox>(dialog, 11061)->currentIndex(), -1);
    EXPECT_TRUE(Find<QRadioButton>(dialog, 13001)->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(dialog, 2028)->isChecked());
    EXPECT_EQ(Find<QLineEdit>(dialog, 10188)->text(), QStringLiteral("/logs/a.log"));
    EXPECT_TRUE(dialog.ShowsPortrait());

    // OK without a port asks for one and keeps the dialog open.
    EXPECT_EQ(Press(dialog, 1), QDialog::Rejected);
    EXPECT_EQ(ui.messages.back().text, QString::fromUtf8(kStrMapValueNotFound));
    // The refused OK left the record as it was; loading had not cut 17 down to a valid port
    // either.
    EXPECT_EQ(tree.GetComPort(), 17);
    Find<QComboBox>(dialog, 11061)->setCurrentIndex(2);
    EXPECT_EQ(Press(dialog, 1), QDialog::Accepted);
    EXPECT_EQ(tree.GetComPort(), 3);
}

// The reset works on the records themselves, not on a copy in the dialog, so Cancel does not take
// it back. It only keeps the defaults from being saved and announced.
TEST_F(EditorsTest, SetAllToDefaultsThenCancelKeepsTheDefaultsInMemory) {
    // Values other than the defaults in three different records, so the reset is seen to reach
    // beyond the application's own values. The log file is set as well because it is the one that
    // must survive.
    tree.m_ComPort = 7;
    tree.m_Export.m_DateStyle = 3;
    tree.m_Confirmation.m_Ask[2] = 0;
    tree.m_ReadoutLogfile = "/keep/this.log";
    ui.messageAnswers.push_back(platform::kIdYes);
    ui.dialogScripts.push_back([](QDialog& d) {
        Press(d, 11074);
        // Checked while the dialog is open: its controls are filled again from the reset record.
        // Index 0 is port 1, the value found in the tree afterwards.
        EXPECT_EQ(Find<QComboBox>(d, 11061)->currentIndex(), 0);
        return Press(d, 2);
    });
    tree.Edit();
    EXPECT_EQ(ui.messages.at(0).text, QString::fromUtf8(kStrResetQuestion));
    EXPECT_EQ(tree.m_ComPort, 1);
    EXPECT_EQ(tree.m_Export.m_DateStyle, 0);
    EXPECT_EQ(tree.m_Confirmation.m_Ask[2], 1);
    EXPECT_EQ(tree.m_ReadoutLogfile, "/keep/this.log");
    EXPECT_TRUE(Stored().empty());
    EXPECT_TRUE(notices.empty());
}

TEST_F(EditorsTest, ApplicationEditorOpensTheOtherEditors) {
    // Each nested editor saves its own record on its own OK, whatever the outer one does.
    ui.dialogScripts.push_back([](QDialog& d) {
        Press(d, 11070);  // Confirmation: OK
        Press(d, 11068);  // Decimal settings: Cancel
        return Press(d, 2);
    });
    // Scripts are used up in the order the dialogs open. The outer editor takes the first, and the
    // buttons it presses open the confirmation editor and then the decimal settings, so these two
    // must be queued in that order.
    ui.dialogScripts.push_back(PressScript(1));
    ui.dialogScripts.push_back(PressScript(2));
    tree.Edit();
    EXPECT_EQ(notices, (std::vector<Notice>{{kChangeConfirmation, &tree.m_Confirmation}}));
    // Only the confirmations were saved: two values, Ask and Response, for each of seven keys.
    EXPECT_EQ(Stored().size(), 14u);
}

TEST_F(EditorsTest, ExportEditorChangesTheRecordAtOnce) {
    ui.dialogScripts.push_back([](QDialog& d) {
        // The cast relies on this script being first in the queue, so that the dialog it gets is
        // the export editor and not the nested one.
        auto& editor = static_cast<CExportPreferencesDlg&>(d);
        Find<QComboBox>(d, 132)->setCurrentIndex(4);
        // Setting the index from code does not send the combo box's activated signal, so the
        // handler is called directly.
        editor.OnListChanged();
        Press(d, 150);  // the export's own decimal settings: OK
        return Press(d, 2);
    });
    ui.dialogScripts.push_back([](QDialog& d) {
        Find<QCheckBox>(d, 10100)->click();
        Find<QComboBox>(d, 10099)->setCurrentIndex(1);
        return Press(d, 1);
    });
    tree.m_Export.Edit();
    EXPECT_EQ(tree.m_Export.m_DateStyle, 4);  // kept after Cancel, not saved
    const auto stored = Stored();
    // Just the two values of the nested decimal settings. The outer editor was cancelled, so the
    // date style it changed is in memory but not in the store.
    EXPECT_EQ(stored.size(), 2u);
    // The separator is stored as its character code; 44 is the comma.
    EXPECT_EQ(stored.at(Key("Preferences\\Export\\DateTime\\DateTimeXtra", "DecSepChar")), "44");
    EXPECT_EQ(stored.count(Key("Preferences\\International", "DecSepChar")), 0u);
    // The export has decimal settings of its own: the same fraction follows a comma here and still
    // a point in the general date and time format below.
    EXPECT_EQ(tree.m_Export.m_ExportDateTime.GetTimeFormat(7, true, '5'), "%H:%M:%S,5");
    EXPECT_EQ(tree.m_DateTime.GetTimeFormat(false, 7, true, '5'), "%H:%M:%S.5");
}

TEST_F(EditorsTest, ExportEditorSample) {
    tree.m_Export.SetDataSeparator(';');
    // Without a date, and with seconds as the time, the sample is short: two digits of seconds,
    // the half, the data separator and the number.
    tree.m_Export.SetDateStyle(CExportPreferences::kDateNone);
    tree.m_Export.SetTimeStyle(CExportPreferences::kTimeSHalf);
    CExportPreferencesDlg dialog(&tree.m_Export, nullptr);
    const QString sample = Find<QLabel>(dialog, 148)->text();
    // The seconds come from the clock and cannot be foretold, so only the end and the length are
    // checked. In 07.5;12345.67 the first two characters vary and the total stays 13.
    EXPECT_TRUE(sample.endsWith(QStringLiteral(".5;12345.67"))) << sample.toStdString();
    EXPECT_EQ(sample.size(), QStringLiteral("07.5;12345.67").size());
    // This button follows the box 1008: disabled while it is clear, enabled by the click.
    EXPECT_FALSE(Find<QPushButton>(dialog, 145)->isEnabled());
    Find<QCheckBox>(dialog, 1008)->click();
    EXPECT_TRUE(Find<QPushButton>(dialog, 145)->isEnabled());
}

// The controls change a working copy, and the record gets the values with OK. The timer that
// renews the sample each second runs from the start and stops when the dialog is accepted.
TEST_F(EditorsTest, DateTimeEditorWorksOnACopyUntilOk) {
    CDateTimePreferences& record = tree.m_DateTime;
    CDateTimePreferencesDlg dialog(&record, nullptr);
    EXPECT_TRUE(dialog.SampleTimer()->isActive());
    EXPECT_EQ(dialog.SampleTimer()->interval(), 1000);
    Find<QRadioButton>(dialog, 11078)->click();  // 12-hour
    Find<QCheckBox>(dialog, 11081)->click();     // no leading zero on the hour
    EXPECT_EQ(dialog.WorkingCopy().GetTimeFormat(false, 7, false, '0'), "%#I:%M:%S %p");
    // The copy already gives the 12-hour format while the record still has its old value.
    EXPECT_EQ(record.m_TimeFormat, 0);
    // Ends in AM or PM depending on the time of day; the last letter is the same for both.
    EXPECT_TRUE(Find<QLabel>(dialog, 11084)->text().endsWith(QStringLiteral("M")));
    EXPECT_EQ(Press(dialog, 1), QDialog::Accepted);
    EXPECT_FALSE(dialog.SampleTimer()->isActive());
    EXPECT_EQ(record.GetTimeFormat(false, 7, false, '0'), "%#I:%M:%S %p");
}

TEST_F(EditorsTest, SeparatorWithoutAPairIsReportedWhenTheEditorOpens) {
    // The two separators are looked up together, and a comma for dates with a point for times is
    // not a pair the list has. The editor reports it once and, unlike the port list, still ends
    // with an entry selected.
    tree.m_DateTime.m_DateSeparator = ',';
    tree.m_DateTime.m_TimeSeparator = '.';
    CDateTimePreferencesDlg dialog(&tree.m_DateTime, nullptr);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QString::fromUtf8(kStrMapKeyNotFound));
    EXPECT_EQ(Find<QComboBox>(dialog, 11074)->currentIndex(), 1);
}

TEST_F(EditorsTest, ExportDateTimeEditorSampleAndSync) {
    CExportDateTimePreferences& record = tree.m_Export.m_ExportDateTime;
    CExportDateTimePreferencesDlg dialog(&record, nullptr);
    Find<QRadioButton>(dialog, 128)->click();
    Find<QComboBox>(dialog, 124)->setCurrentIndex(1);
    // Brings the working copy and the sample up to date with the controls before they are read.
    dialog.OnControlChanged();
    EXPECT_EQ(dialog.WorkingCopy().GetDateTimeFormat(7, 7, false, '0'), "%y-%m-%d  %H:%M:%S");
    const QString sample = Find<QLabel>(dialog, 130)->text();
    // The positions hold at any time of day because the parts have fixed widths: in 24-05-06 the
    // first separator is at 2, and the date ends after 8 characters, where the two spaces begin.
    EXPECT_EQ(sample.mid(2, 1), QStringLiteral("-"));
    EXPECT_EQ(sample.mid(8, 2), QStringLiteral("  "));
    EXPECT_EQ(record.m_DateOrder, 0);
    EXPECT_EQ(Press(dialog, 1), QDialog::Accepted);
    EXPECT_EQ(record.GetDateFormat(7), "%y-%m-%d");
}

// Two handlers enable the qualifier list, the one of the style and the one of the box, and the one
// that ran last wins. On opening that is the style, so the list is enabled although its box is
// clear.
TEST_F(EditorsTest, ExportInfoEditorEnablesByStyleLast) {
    tree.m_Export.m_ExportInfo.m_QualifyText = 0;
    CExportInfoPreferencesDlg dialog(&tree.m_Export.m_ExportInfo, nullptr);
    EXPECT_TRUE(Find<QRadioButton>(dialog, 1025)->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(dialog, 1028)->isChecked());
    EXPECT_TRUE(Find<QComboBox>(dialog, 1029)->isEnabled());  // the style decided last
    // Two clicks leave the box clear as before, but now its own handler ran last and disables the
    // list.
    Find<QCheckBox>(dialog, 1028)->click();
    Find<QCheckBox>(dialog, 1028)->click();
    EXPECT_FALSE(Find<QComboBox>(dialog, 1029)->isEnabled());
    Find<QRadioButton>(dialog, 1026)->click();
    // The other style takes no qualifier or delimiter, so these four are disabled whatever the box
    // says.
    for (int id : {1031, 1027, 1028, 1029}) EXPECT_FALSE(Find<QWidget>(dialog, id)->isEnabled());
    // A disabled list can still be set from code, and OK reads it like the others: index 3 arrives
    // in the record as the backslash.
    Find<QComboBox>(dialog, 1029)->setCurrentIndex(3);
    EXPECT_EQ(Press(dialog, 1), QDialog::Accepted);
    EXPECT_EQ(tree.m_Export.m_ExportInfo.m_TextQualifier, '\\');
    EXPECT_EQ(tree.m_Export.m_ExportInfo.m_ExportStyle, 0);
}

TEST_F(EditorsTest, IntlEditorSampleAndControlPanelState) {
    platform::LocaleConventions german{"dddd, d. MMMM yyyy", "dd.MM.yy", "HH:mm:ss", ','};
    // Set before the record is loaded and the dialog built, so that both work with the comma.
    platform::SetLocaleOverride(&german);
    CIntlPreferences& record = tree.m_DateTime.m_Intl;
    record.LoadAll("");
    CIntlPreferencesDlg dialog(&record, nullptr);
    EXPECT_EQ(Find<QGroupBox>(dialog, 10103)->title(), QStringLiteral("Samples (Control-Panel)"));
    EXPECT_EQ(Find<QLabel>(dialog, 10102)->text(), QStringLiteral("12345,67"));
    EXPECT_TRUE(Find<QPushButton>(dialog, 10098)->isEnabled());
    EXPECT_FALSE(Find<QComboBox>(dialog, 10099)->isEnabled());

    // The system's settings change while the editor is open.
    platform::LocaleConventions english{"dddd, MMMM d, yyyy", "M/d/yy", "h:mm:ss tt", '.'};
    platform::SetLocaleOverride(&english);
    // Replacing the conventions tells nobody. The notice is what makes the open editor read them
    // again and redraw its sample, from 12345,67 to 12345.67.
    PreferencesEvents::Instance().PostChange(kChangeApplication, &tree);
    EXPECT_EQ(Find<QLabel>(dialog, 10102)->text(), QStringLiteral("12345.67"));

    // The warning first; No opens nothing.
    ui.dialogScripts.push_back(PressScript(CDontAskAgainDlg::kIdNoButton));
    Press(dialog, 10098);
    EXPECT_TRUE(ui.messages.empty());
    // Yes: the regional settings cannot be opened here, which it says.
    ui.dialogScripts.push_back(PressScript(CDontAskAgainDlg::kIdYesButton));
    Press(dialog, 10098);
    // One warning for each press. The editor itself was built directly and is not counted.
    EXPECT_EQ(ui.dialogsRun, 2);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QString::fromUtf8(kStrNoControlPanel));

    Find<QCheckBox>(dialog, 10100)->click();
    EXPECT_EQ(Find<QGroupBox>(dialog, 10103)->title(), QStringLiteral("Samples"));
    // The conventions now have a point, so a comma in the sample can come only from the choice
    // made here.
    Find<QComboBox>(dialog, 10099)->setCurrentIndex(1);
    dialog.ExchangeIntoWorkingCopy();
    EXPECT_EQ(Find<QLabel>(dialog, 10102)->text(), QStringLiteral("12345,67"));
    EXPECT_EQ(record.m_UseControlPanel, 1);  // the record changes with OK only
}

TEST_F(EditorsTest, HelpGoesToTheApplication) {
    int requests = 0;
    auto connection = QObject::connect(&PreferencesEvents::Instance(),
                                       &PreferencesEvents::HelpContents, [&] { ++requests; });
    CConfirmationPreferencesDlg dialog(&tree.m_Confirmation, nullptr);
    Press(dialog, kIdHelp);
    // The slot refers to a local counter while the sender lives on, so the connection must end
    // before the function does.
    QObject::disconnect(connection);
    EXPECT_EQ(requests, 1);
}

// Each dialog has a block of its own and is gone before the next is built. The test also shows
// that a tree loaded from an empty store opens these seven editors without one message.
TEST_F(EditorsTest, Screenshots) {
    tree.LoadAll("");
    {
        CApplicationPreferencesDlg dialog(&tree, nullptr);
        SaveScreenshot(dialog, QStringLiteral("ApplicationPreferencesDlg"));
    }
    {
        CDateTimePreferencesDlg dialog(&tree.m_DateTime, nullptr);
        SaveScreenshot(dialog, QStringLiteral("DateTimePreferencesDlg"));
    }
    {
        CIntlPreferencesDlg dialog(&tree.m_DateTime.m_Intl, nullptr);
        SaveScreenshot(dialog, QStringLiteral("IntlPreferencesDlg"));
    }
    {
        CConfirmationPreferencesDlg dialog(&tree.m_Confirmation, nullptr);
        SaveScreenshot(dialog, QStringLiteral("ConfirmationPreferencesDlg"));
    }
    {
        CExportPreferencesDlg dialog(&tree.m_Export, nullptr);
        SaveScreenshot(dialog, QStringLiteral("ExportPreferencesDlg"));
    }
    {
        CExportDateTimePreferencesDlg dialog(&tree.m_Export.m_ExportDateTime, nullptr);
        SaveScreenshot(dialog, QStringLiteral("ExportDateTimePreferencesDlg"));
    }
    {
        CExportInfoPreferencesDlg dialog(&tree.m_Export.m_ExportInfo, nullptr);
        SaveScreenshot(dialog, QStringLiteral("ExportInfoPreferencesDlg"));
    }
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace pallix::test
