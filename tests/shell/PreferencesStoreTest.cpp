// The settings store and the records' persistence: defaults from an empty store, exact key
// paths and value names, section redirection, save failures, copies.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "ShellTestSupport.h"
#include "platform/DevicePaths.h"
#include "services/preferences/ApplicationPreferences.h"
#include "services/preferences/BiDirectionalMap.h"

namespace pallix::test {
namespace {

using platform::SettingsStore;

// Tests how preference records and the settings store work together, by pushing values in at one
// end and reading them at the other. A test either puts raw values under a key and loads a record,
// or changes a record, saves it and compares what the store then holds. The records take no store
// argument: they go through the process-wide one that SettingsStore::Profile() returns, so a test
// that needs another file installs a new store with SetProfile before it loads or saves. The later
// copy tests build on the same idea and judge a copy by what it writes to an empty store. The last
// test covers a two-way map and needs neither store nor fixture.
class PreferencesStoreTest : public ShellTest {};

TEST_F(PreferencesStoreTest, KeyPathsMapToGroupsBelowTheOrganisation) {
    SettingsStore& store = SettingsStore::Profile();
    // Profile values land below the program's own key and shared values directly below Common.
    // Each backslash in a section starts a deeper group, and numbers are kept as text, so 2 reads
    // back as "2".
    EXPECT_TRUE(store.WriteProfileInt("Preferences\\Export\\DateTime", "DateOrder", 2));
    EXPECT_TRUE(store.WriteProfileString("Preferences\\Application", "ReadoutLogfile", "x.log"));
    EXPECT_TRUE(store.WriteSharedString("Common", "DataFolder", "/data/"));
    const auto stored = Stored();
    EXPECT_EQ(stored.at("Pallix Pro 4.3.1.1/Preferences/Export/DateTime/DateOrder"), "2");
    EXPECT_EQ(stored.at("Pallix Pro 4.3.1.1/Preferences/Application/ReadoutLogfile"), "x.log");
    EXPECT_EQ(stored.at("Common/DataFolder"), "/data/");
    EXPECT_EQ(store.GetProfileInt("Preferences\\Export\\DateTime", "DateOrder", 0), 2);
    EXPECT_EQ(*store.GetSharedString("Common", "DataFolder"), "/data/");
    // A shared value that is absent gives an empty optional, so callers must check before they
    // dereference. The two dereferences in this test rest on the write of DataFolder above.
    EXPECT_FALSE(store.GetSharedString("Common", "ExportFolder").has_value());

    // Another program's key lies beside Pallix's and shares Common.
    SettingsStore sheafer(Folder(), "Sheafer 4.54");
    EXPECT_EQ(*sheafer.GetSharedString("Common", "DataFolder"), "/data/");
    // The -1 is the default passed in, which shows that the 2 written under Pallix's key does not
    // leak into another program's key of the same section.
    EXPECT_EQ(sheafer.GetProfileInt("Preferences\\Export\\DateTime", "DateOrder", -1), -1);
}

TEST_F(PreferencesStoreTest, SerialPortsFollowTheSharedDevicePaths) {
    // With no paths stored, port n maps to /dev/ttyS(n-1), so port 3 gives ttyS2 and port 9 gives
    // ttyS8.
    SettingsStore::UseStoredDevicePaths();
    EXPECT_EQ(platform::DevicePathForPort(3), "/dev/ttyS2");
    SettingsStore sheafer(Folder(), "Sheafer 4.54");
    ASSERT_TRUE(sheafer.WriteSharedString("Common\\DevicePaths", "COM3", "/dev/ttyUSB0"));
    EXPECT_EQ(Stored().at("Common/DevicePaths/COM3"), "/dev/ttyUSB0");
    // Read at start-up: a port opened on a worker never asks the store.
    EXPECT_EQ(platform::DevicePathForPort(3), "/dev/ttyS2");
    // The write alone changed nothing; only this second call takes the stored path into use. Ports
    // without an entry, such as 9, keep the computed name.
    SettingsStore::UseStoredDevicePaths();
    EXPECT_EQ(platform::DevicePathForPort(3), "/dev/ttyUSB0");
    EXPECT_EQ(platform::DevicePathForPort(9), "/dev/ttyS8");
    // The path table belongs to the process and not to a store, so it is emptied here to keep the
    // COM3 entry from reaching later tests.
    platform::SetDevicePaths({});
    EXPECT_EQ(platform::DevicePathForPort(3), "/dev/ttyS2");
}

TEST_F(PreferencesStoreTest, UnreadableValuesGiveTheDefault) {
    Put("Preferences\\Application", "ComPort", QStringLiteral("not a number"));
    // Text that does not parse as a number counts as missing. The default of 7 tells this apart
    // from a failed conversion that yields 0.
    EXPECT_EQ(SettingsStore::Profile().GetProfileInt("Preferences\\Application", "ComPort", 7), 7);
}

TEST_F(PreferencesStoreTest, FreshStoreGivesDefaultsAndLoadWritesNothing) {
    CApplicationPreferences tree;
    tree.LoadAll("");
    // Loading must stay read-only: a record that saved its defaults while reading them would show
    // up here as a stored key.
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(tree.GetComPort(), 1);
    EXPECT_EQ(tree.GetWagonetComPort(), 1);
    EXPECT_EQ(tree.GetWgonSpeed(), 6);
    EXPECT_EQ(tree.GetLanguage(), 0);
    EXPECT_EQ(tree.GetPrintMode(), 1);
    EXPECT_EQ(tree.GetHelpConfig(), 1);
    EXPECT_EQ(tree.GetWGDisplayDialogMethod(), 0);
    const CDateTimePreferences& dt = *tree.GetDateTimePreferences();
    EXPECT_EQ(dt.GetDateFormat(false, 7), "%m/%d/%y");
    EXPECT_EQ(dt.GetTimeFormat(false, 7, false, '0'), "%H:%M:%S");
    EXPECT_EQ(dt.m_Intl.m_DecSepChar, '.');
    EXPECT_EQ(dt.m_Intl.m_UseControlPanel, 1);
    for (int i = 0; i < CConfirmationPreferences::kKeyCount; ++i) {
        EXPECT_EQ(tree.m_Confirmation.m_Ask[i], 1);
        EXPECT_EQ(tree.m_Confirmation.m_Response[i], 1);
    }
    const CExportPreferences& ex = tree.m_Export;
    EXPECT_EQ(ex.m_DisplayDataAfterExport, 0);
    EXPECT_EQ(ex.m_IncludeSeriesInfoInExport, 0);
    EXPECT_EQ(ex.m_DateStyle, 0);
    EXPECT_EQ(ex.m_DateTimeSeparator, ',');
    EXPECT_EQ(ex.m_TimeStyle, 0);
    EXPECT_EQ(ex.m_DataSeparator, ',');
    // The two blanks between date and time belong to this record's own joined format. The ',' in
    // m_DateTimeSeparator does not appear in it.
    EXPECT_EQ(ex.m_ExportDateTime.GetDateTimeFormat(7, 7, false, '0'), "%m/%d/%y  %H:%M:%S");
    EXPECT_EQ(ex.m_ExportInfo.m_ExportStyle, 1);
    EXPECT_EQ(ex.m_ExportInfo.m_TextQualifier, '"');
    EXPECT_EQ(ex.m_ExportInfo.m_FieldDelimiter, ',');
    EXPECT_EQ(ex.m_ExportInfo.m_QualifyText, 1);
    EXPECT_EQ(ex.m_ExportInfo.m_DelimitFields, 1);
}

// Every value the tree writes, under its exact section and name.
const std::vector<std::pair<std::string, std::vector<std::string>>> kTreeLayout = {
    {"Preferences\\Application",
     {"WagonetComPort", "ComPort", "Language", "PrintMode", "ReadoutLogfile",
      "WGDisplayDialogMethod", "WgonSpeed", "HelpConfig"}},
    {"Preferences\\DateTime",
     {"DateOrder", "TimeFormat", "YearFormat", "DateSeparator", "TimeSeparator", "MonthLZ", "DayLZ",
      "HourLZ"}},
    {"Preferences\\International", {"DecSepChar", "UseControlPanel"}},
    {"Preferences\\Confirmation\\Launch", {"Ask", "Response"}},
    {"Preferences\\Confirmation\\ControlPanel", {"Ask", "Response"}},
    {"Preferences\\Confirmation\\RLDBOpenSelected", {"Ask", "Response"}},
    {"Preferences\\Confirmation\\RLDBDeleteSelected", {"Ask", "Response"}},
    {"Preferences\\Confirmation\\M41EnblDisblChan", {"Ask", "Response"}},
    {"Preferences\\Confirmation\\AutoSave", {"Ask", "Response"}},
    {"Preferences\\Confirmation\\SerialUnplug", {"Ask", "Response"}},
    {"Preferences\\Export",
     {"DateStyle", "DateTimeSeparator", "TimeStyle", "DataSeparator", "DisplayDataAfterExport",
      "IncludeSeriesInfoInExport"}},
    {"Preferences\\Export\\DateTime",
     {"DateOrder", "DateSeparator", "TimeFormat", "TimeSeparator"}},
    {"Preferences\\Export\\DateTime\\DateTimeXtra",
     {"DateOrder", "TimeFormat", "YearFormat", "DateSeparator", "TimeSeparator", "MonthLZ", "DayLZ",
      "HourLZ", "DecSepChar", "UseControlPanel"}},
    {"Preferences\\Export\\Info",
     {"ExportStyle", "TextQualifier", "FieldDelimiter", "QualifyText", "DelimitFields"}},
};

// Gives every value of the tree a value other than its default.
void ChangeEverything(CApplicationPreferences& tree) {
    // The two ports get different numbers, so a load or save that mixed them up could not pass
    // unnoticed.
    tree.m_WagonetComPort = 3;
    tree.m_ComPort = 16;
    tree.m_WgonSpeed = 2;
    tree.m_Language = 1;
    tree.m_PrintMode = 0;
    tree.m_HelpConfig = 2;
    tree.m_ReadoutLogfile = "/logs/My Readout.log";
    tree.m_WGDisplayDialogMethod = 1;
    CDateTimePreferences& dt = tree.m_DateTime;
    dt.m_DateOrder = 1;
    dt.m_TimeFormat = 1;
    dt.m_YearFormat = 1;
    dt.m_DateSeparator = '.';
    dt.m_TimeSeparator = '.';
    dt.m_MonthLZ = 0;
    dt.m_DayLZ = 0;
    dt.m_HourLZ = 0;
    dt.m_Intl.m_DecSepChar = ',';
    dt.m_Intl.m_UseControlPanel = 0;
    for (int i = 0; i < CConfirmationPreferences::kKeyCount; ++i) {
        // Neighbouring confirmations get different values so that a shift between keys shows. Odd
        // entries keep an ask flag of 1, which is also the default, so a test that needs each flag
        // changed must fill the array itself.
        tree.m_Confirmation.m_Ask[i] = i % 2;
        tree.m_Confirmation.m_Response[i] = i % 3;
    }
    CExportPreferences& ex = tree.m_Export;
    ex.m_DisplayDataAfterExport = 1;
    ex.m_IncludeSeriesInfoInExport = 1;
    ex.m_DateStyle = 3;
    ex.m_DateTimeSeparator = '\t';
    ex.m_TimeStyle = 6;
    ex.m_DataSeparator = ';';
    // Date order, time format and the two separators are stored twice, under Export\DateTime and
    // again under its DateTimeXtra. They are set through the setters here, and the copy test
    // expects both stored sets to differ from their defaults.
    ex.m_ExportDateTime.SetDateOrder(2);
    ex.m_ExportDateTime.SetDateSeparator('-');
    ex.m_ExportDateTime.SetTimeFormat(1);
    ex.m_ExportDateTime.SetTimeSeparator('.');
    CDateTimePreferences& xtra = ex.m_ExportDateTime.m_DateTimeXtra;
    // The leading zeros of month and day stay at their default in this nested record, which is why
    // the export format expected below has %m and %d but %#I.
    xtra.m_YearFormat = 1;
    xtra.m_HourLZ = 0;
    xtra.m_Intl.m_DecSepChar = ',';
    xtra.m_Intl.m_UseControlPanel = 0;
    ex.m_ExportInfo.m_ExportStyle = 0;
    ex.m_ExportInfo.m_TextQualifier = '|';
    ex.m_ExportInfo.m_FieldDelimiter = ' ';
    ex.m_ExportInfo.m_QualifyText = 0;
    ex.m_ExportInfo.m_DelimitFields = 0;
}

TEST_F(PreferencesStoreTest, TreeRoundTripsAtItsKeyPaths) {
    CApplicationPreferences written;
    ChangeEverything(written);
    // Nothing after this line means anything if the save failed, so the test stops here instead of
    // going on.
    ASSERT_TRUE(written.SaveAll(""));

    std::set<QString> expected;
    for (const auto& [section, names] : kTreeLayout)
        for (const auto& name : names) expected.insert(Key(section, name));
    std::set<QString> actual;
    for (const auto& [key, value] : Stored()) actual.insert(key);
    // Comparing whole sets catches a value that is missing as well as one that is extra or written
    // under a changed name. Such a rename would cut users off from the settings they already have.
    EXPECT_EQ(actual, expected);
    // Separator characters are stored as their numeric code, so '.' appears as 46 and not as the
    // character.
    EXPECT_EQ(Stored().at(Key("Preferences\\DateTime", "DateSeparator")), "46");
    EXPECT_EQ(Stored().at(Key("Preferences\\Confirmation\\Launch", "Ask")), "1");  // flag 0

    CApplicationPreferences read;
    read.LoadAll("");
    // A second changed tree that was never saved supplies the expected values, so the comparison
    // does not depend on the state in which saving left the first one.
    CApplicationPreferences again;
    ChangeEverything(again);
    EXPECT_EQ(read.m_ReadoutLogfile, "/logs/My Readout.log");
    EXPECT_EQ(read.m_ComPort, 16);
    // Each port comes back as itself: the carrier's port is no copy of the logger's.
    EXPECT_EQ(read.m_WagonetComPort, 3);
    EXPECT_EQ(read.m_WgonSpeed, 2);
    EXPECT_EQ(read.m_Language, 1);
    EXPECT_EQ(read.m_PrintMode, 0);
    EXPECT_EQ(read.m_HelpConfig, 2);
    EXPECT_EQ(read.m_WGDisplayDialogMethod, 1);
    EXPECT_EQ(read.m_DateTime.GetDateTimeFormat(false, false, 7, 7, true, '5'),
              again.m_DateTime.GetDateTimeFormat(false, false, 7, 7, true, '5'));
    EXPECT_EQ(read.m_DateTime.GetDateTimeFormat(false, false, 7, 7, true, '5'),
              "%#d.%#m.%Y %#I.%M.%S,5 %p");
    EXPECT_EQ(read.m_Confirmation.m_Ask, again.m_Confirmation.m_Ask);
    EXPECT_EQ(read.m_Confirmation.m_Response, again.m_Confirmation.m_Response);
    EXPECT_EQ(read.m_Export.GetDateTimeText(1000, 1), again.m_Export.GetDateTimeText(1000, 1));
    EXPECT_EQ(read.m_Export.m_ExportDateTime.GetDateTimeFormat(7, 7, true, '0'),
              "%Y-%m-%d  %#I.%M.%S,0 %p");
    EXPECT_EQ(read.m_Export.m_ExportInfo.m_TextQualifier, '|');
    EXPECT_EQ(read.m_Export.m_ExportInfo.m_DelimitFields, 0);
    EXPECT_EQ(read.m_Export.m_DataSeparator, ';');
}

TEST_F(PreferencesStoreTest, LoadAllWithASectionRedirectsTheSubtree) {
    // Values in one section are read by every record of the subtree, except the export's
    // own date/time record, which reads the section followed by "\DateTimeXtra".
    const std::string s = "Profiles\\Test";
    // ComPort and DateOrder normally live in different sections, Preferences\Application and
    // Preferences\DateTime. With a section given to LoadAll, both are looked up in that one place.
    Put(s, "ComPort", 4);
    Put(s, "DateOrder", 2);
    Put(s, "DecSepChar", ',');
    Put(s, "UseControlPanel", 0);
    // Confirmations still append their own key to the given section. The stored 1 is read inverted
    // and gives an ask flag of 0.
    Put(s + "\\Launch", "Ask", 1);
    Put(s, "DateStyle", 2);
    Put(s, "ExportStyle", 0);
    // This value exists only below DateTimeXtra, so it must reach the export's nested record and
    // leave the tree's main date and time record at 1.
    Put(s + "\\DateTimeXtra", "HourLZ", 0);
    Put(s + "\\DateTimeXtra", "UseControlPanel", 0);
    Put(s + "\\DateTimeXtra", "DecSepChar", ';');
    CApplicationPreferences tree;
    tree.LoadAll(s);
    EXPECT_EQ(tree.m_ComPort, 4);
    EXPECT_EQ(tree.m_DateTime.m_DateOrder, 2);
    EXPECT_EQ(tree.m_DateTime.m_Intl.GetDecimalSeparator(), ',');
    EXPECT_EQ(tree.m_Confirmation.m_Ask[CConfirmationPreferences::kLaunch], 0);
    EXPECT_EQ(tree.m_Export.m_DateStyle, 2);
    EXPECT_EQ(tree.m_Export.m_ExportInfo.m_ExportStyle, 0);
    // The export date/time record read DateOrder 2 from the section itself.
    EXPECT_EQ(tree.m_Export.m_ExportDateTime.m_DateOrder, 2);
    const CDateTimePreferences& xtra = tree.m_Export.m_ExportDateTime.m_DateTimeXtra;
    EXPECT_EQ(xtra.m_HourLZ, 0);
    EXPECT_EQ(xtra.m_Intl.GetDecimalSeparator(), ';');
    EXPECT_EQ(tree.m_DateTime.m_HourLZ, 1);
    // The time format combines both sources: the hour loses its leading zero because of the nested
    // record's HourLZ of 0, and the time format is still the default 24-hour one.
    EXPECT_EQ(tree.m_Export.m_ExportDateTime.GetTimeFormat(7, false, '0'), "%#H:%M:%S");
}

TEST_F(PreferencesStoreTest, MissingValuesReadAsConstantOrHeldDefaults) {
    CApplicationPreferences tree;
    tree.m_ComPort = 9;                                    // constant default 1
    tree.m_WgonSpeed = 3;                                  // held
    tree.m_Export.m_ExportDateTime.m_DateOrder = 2;        // constant default 0
    tree.m_Export.m_ExportDateTime.m_DateSeparator = '.';  // held
    tree.m_Export.m_DateStyle = 4;                         // held
    // Loading is not the same as starting afresh. With nothing stored, ComPort falls from 9 to its
    // constant 1 while WgonSpeed keeps the 3 it held, and the export date and time record has
    // values of both kinds.
    tree.LoadAll("");
    EXPECT_EQ(tree.m_ComPort, 1);
    EXPECT_EQ(tree.m_WgonSpeed, 3);
    EXPECT_EQ(tree.m_Export.m_ExportDateTime.m_DateOrder, 0);
    EXPECT_EQ(tree.m_Export.m_ExportDateTime.m_DateSeparator, '.');
    EXPECT_EQ(tree.m_Export.m_DateStyle, 4);
}

TEST_F(PreferencesStoreTest, ReadoutLogDefaultsToTheUsersOwnFolder) {
    CApplicationPreferences tree;
    tree.LoadAll("");
    const QString path = QString::fromStdString(tree.GetReadoutLogfile());
    EXPECT_TRUE(path.startsWith(Folder())) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/Pallix Pro 4.3.1.1/Readout.log")));
    // The log's folder must exist by the time loading returns, so that a log file can be created
    // there without further steps.
    EXPECT_TRUE(QFileInfo(path).dir().exists());

    Put("Preferences\\Application", "ReadoutLogfile", QString());
    tree.SetReadoutLogfile("/elsewhere/Readout.log");
    // A stored but empty path is treated like a missing one, and the path held before the load is
    // not kept: the result is the default path again, not /elsewhere/Readout.log.
    tree.Load("");
    EXPECT_EQ(QString::fromStdString(tree.GetReadoutLogfile()), path);

    Put("Preferences\\Application", "ReadoutLogfile", QStringLiteral("/my/log.log"));
    tree.Load("");
    EXPECT_EQ(tree.GetReadoutLogfile(), "/my/log.log");
    // Only loading applies the rule.
    EXPECT_EQ(tree.SetReadoutLogfile(""), "/my/log.log");
    tree.SetDefaults();
    EXPECT_EQ(tree.GetReadoutLogfile(), "");
}

TEST_F(PreferencesStoreTest, SetComPortReturnsThePreviousPort) {
    CApplicationPreferences tree;
    // The previous port is 1 although nothing was loaded, so a newly constructed record already
    // holds its defaults.
    EXPECT_EQ(tree.SetComPort(5), 1);
    EXPECT_EQ(tree.GetComPort(), 5);
}

TEST_F(PreferencesStoreTest, ConfirmationAskIsStoredInverted) {
    // The flag is negated as a truth value, not by subtraction: a stored 5 gives 0 and a stored 0
    // gives 1. The stored value therefore means "do not ask".
    Put("Preferences\\Confirmation\\AutoSave", "Ask", 5);
    Put("Preferences\\Confirmation\\Launch", "Ask", 0);
    Put("Preferences\\Confirmation\\Launch", "Response", 0);
    CConfirmationPreferences record;
    // Held at 0 beforehand so that the 1 expected after loading can only come from the stored 0.
    record.m_Ask[CConfirmationPreferences::kLaunch] = 0;
    // Missing values keep what the record holds.
    record.m_Ask[CConfirmationPreferences::kSerialUnplug] = 0;
    record.m_Response[CConfirmationPreferences::kSerialUnplug] = 2;
    record.Load("");
    EXPECT_EQ(record.m_Ask[CConfirmationPreferences::kAutoSave], 0);  // switched off
    EXPECT_EQ(record.m_Ask[CConfirmationPreferences::kLaunch], 1);
    EXPECT_EQ(record.m_Response[CConfirmationPreferences::kLaunch], 0);
    EXPECT_EQ(record.m_Ask[CConfirmationPreferences::kSerialUnplug], 0);
    EXPECT_EQ(record.m_Response[CConfirmationPreferences::kSerialUnplug], 2);
    // Neither stored nor changed by the test, so this entry shows the value set at construction.
    EXPECT_EQ(record.m_Ask[CConfirmationPreferences::kM41EnblDisblChan], 1);
}

TEST_F(PreferencesStoreTest, ConfirmationKeysAreExactAndCaseSensitive) {
    CConfirmationPreferences record;
    record.m_Ask[CConfirmationPreferences::kAutoSave] = 0;
    record.m_Response[CConfirmationPreferences::kAutoSave] = 0;
    const std::string lower = "Preferences\\Confirmation\\autosave";
    // An unknown key falls back to asking, and its response is -1, which cannot be confused with a
    // remembered answer of 0.
    EXPECT_EQ(record.GetAsk(lower), 1);
    EXPECT_EQ(record.GetResponse(lower), -1);
    EXPECT_EQ(record.GetAsk(""), 1);
    // The bare name is not enough; the confirmation is found only under its full section path.
    EXPECT_EQ(record.GetResponse("AutoSave"), -1);
    // Setting under a key that matches nothing is silently ignored: the 7 below does not reach
    // AutoSave, whose response is still 0 afterwards.
    record.SetAsk(lower, 0);
    record.SetResponse("", 7);
    const std::string exact = "Preferences\\Confirmation\\AutoSave";
    EXPECT_EQ(record.GetAsk(exact), 0);
    EXPECT_EQ(record.GetResponse(exact), 0);
    record.SetResponse(exact, 2);
    EXPECT_EQ(record.m_Response[CConfirmationPreferences::kAutoSave], 2);
}

TEST_F(PreferencesStoreTest, FailedWriteIsReportedAndEveryWriteAttempted) {
    // A directory where the store's file should be: no write can succeed.
    ASSERT_TRUE(QDir(Folder()).mkdir(QStringLiteral("Tulka Computer Corporation.conf")));
    // The store is created after the directory is in place and becomes the one that the records
    // write to. SetProfile takes over its ownership.
    SettingsStore::SetProfile(std::make_unique<SettingsStore>(Folder(), SettingsStore::kPallixKey));
    CApplicationPreferences tree;
    // The failure has to travel from the store through the records' saves into the tree's result.
    // The confirmations are also saved alone, because within the tree a failure of theirs would be
    // hidden behind the others.
    EXPECT_FALSE(tree.SaveAll(""));
    EXPECT_FALSE(tree.m_Confirmation.Save(""));
    EXPECT_FALSE(SettingsStore::Profile().WriteSharedString("Common", "DataFolder", "/x/"));
}

TEST_F(PreferencesStoreTest, ADamagedLineElsewhereInTheStoreDoesNotFailTheWrites) {
    // As a hand edit or another program may leave the file: a section header without its
    // bracket, a line without a value.
    const char* damaged[] = {"[Sheafer 4.54\nDateOrder=1\n", "[Common]\nDataFolder\n"};
    for (const char* contents : damaged) {
        SCOPED_TRACE(contents);
        // Each case works in a folder of its own, so the file that one case leaves behind is not
        // the starting point of the next.
        const QString folder = QDir(Folder()).filePath(QString::number(qHash(contents)));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(QDir(folder).filePath(QStringLiteral("Tulka Computer Corporation.conf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        // Closing flushes the text to disk. The store is created only after that, so it meets the
        // damaged file and not an empty one.
        file.close();
        SettingsStore::SetProfile(
            std::make_unique<SettingsStore>(folder, SettingsStore::kPallixKey));
        CApplicationPreferences tree;
        tree.SetComPort(4);
        EXPECT_TRUE(tree.Save(""));
        EXPECT_TRUE(tree.m_Confirmation.Save(""));
        // A reported success is not enough; the value is read back from the folder to show that it
        // was written.
        EXPECT_EQ(StoredValues(folder).at(Key("Preferences\\Application", "ComPort")), "4");
    }
}

TEST_F(PreferencesStoreTest, AssignCopiesRecordsOfTheSameClass) {
    CApplicationPreferences source;
    ChangeEverything(source);
    CApplicationPreferences target;
    CPreferences& asBase = target;
    // Called through the base class, so what is copied depends on the real class of the two
    // objects and not on the type of the reference. The nested records must come along too, as the
    // checks below show.
    EXPECT_EQ(&asBase.Assign(source), &asBase);
    EXPECT_EQ(target.m_ComPort, 16);
    EXPECT_EQ(target.m_ReadoutLogfile, "/logs/My Readout.log");
    EXPECT_EQ(target.m_Export.m_ExportInfo.m_TextQualifier, '|');
    EXPECT_EQ(target.m_DateTime.m_Intl.m_DecSepChar, ',');
    // Another class copies nothing.
    CExportInfoPreferences info;
    // A mismatch raises no error and leaves the target as it was. The tree's nested export
    // information holds '|' at this point, yet the target keeps its '"'.
    info.Assign(source);
    EXPECT_EQ(info.m_TextQualifier, '"');
}

// Compares records by what they save instead of field by field, so a newly stored value that a
// copy forgets fails the test without a new check for it.
class PreferencesCopyTest : public PreferencesStoreTest {
  protected:
    // What a record's whole subtree writes into an empty store of its own.
    std::map<QString, QString> WrittenBy(CPreferences& record) {
        // Saving goes to the process-wide store, so that store is exchanged for one in a temporary
        // folder, the record is saved, and the resulting file is read back as a map from key to
        // text.
        QTemporaryDir empty;
        platform::SettingsStore::SetProfile(std::make_unique<platform::SettingsStore>(
            empty.path(), platform::SettingsStore::kPallixKey));
        // A plain expectation, since a failure must not leave the function before the usual store
        // is put back. The asserting form could not be used anyway in a function that returns a
        // value.
        EXPECT_TRUE(record.SaveAll(""));
        std::map<QString, QString> values = StoredValues(empty.path());
        // Must happen before the function returns, because the temporary folder is deleted then
        // and the profile would still point into it.
        platform::SettingsStore::SetProfile(std::make_unique<platform::SettingsStore>(
            Folder(), platform::SettingsStore::kPallixKey));
        return values;
    }
    // The slash makes the whole last part of the key match, as in
    // Preferences/Confirmation/AutoSave/Response, and not just any name with that ending.
    static bool IsAnswer(const QString& key) { return key.endsWith(QStringLiteral("/Response")); }

    // A copy and an assignment of source store what source stores, every value of which
    // differs from the defaults' (prepared as source was); a confirmation's remembered
    // answers stay the target's own.
    template <class Record>
    void ExpectCopiesHoldEverything(Record& source, const std::function<void(Record&)>& prepare) {
        Record defaults;
        // Only the defaults are prepared here; the caller must have prepared the source already.
        // An empty function means that no preparation is needed.
        if (prepare) prepare(defaults);
        std::map<QString, QString> fresh = WrittenBy(defaults);
        std::map<QString, QString> wanted = WrittenBy(source);
        std::erase_if(wanted, [](const auto& entry) { return IsAnswer(entry.first); });
        // With no values to compare, the loop below would pass without checking a thing.
        ASSERT_FALSE(wanted.empty());
        // The index operator adds an empty text for a key that the defaults did not write, and
        // that would count as different. Preparing the defaults like the source makes them write
        // the same keys, so the comparison means something.
        for (const auto& [key, value] : wanted)
            EXPECT_NE(value, fresh[key]) << key.toStdString() << " keeps its default";
        Record copied;
        // Neither target is prepared. If the source was offered a choice that changes what it
        // stores, the copy has to carry that state as well, or the maps will differ.
        copied.Copy(source);
        Record assigned;
        // The cast selects the base class's Assign, which accepts a record of any class, so this
        // path is tested apart from the typed Copy above.
        static_cast<CPreferences&>(assigned).Assign(source);
        for (Record* target : {&copied, &assigned}) {
            SCOPED_TRACE(target == &copied ? "copied" : "assigned");
            std::map<QString, QString> got = WrittenBy(*target);
            std::erase_if(got, [](const auto& entry) { return IsAnswer(entry.first); });
            // Map equality fails on an extra key as well as on a missing or different value.
            EXPECT_EQ(got, wanted);
        }
    }
};

TEST_F(PreferencesCopyTest, ACopyStoresEveryValueItsSourceStores) {
    CApplicationPreferences changed;
    ChangeEverything(changed);
    CDateTimePreferences& xtra = changed.m_Export.m_ExportDateTime.m_DateTimeXtra;
    // ChangeEverything leaves these two and the odd ask flags at their defaults. The helper
    // demands that each stored value other than a response differs from its default, so they are
    // changed here.
    xtra.m_MonthLZ = 0;
    xtra.m_DayLZ = 0;
    changed.m_Confirmation.m_Ask.fill(0);
    // The batch exporter's date and time record, which keeps its Control Panel choice.
    CDateTimePreferences choosing;
    // The copy comes first because the source was never offered the choice; the offer and the two
    // values that go with it are then set on top.
    choosing.Copy(changed.m_DateTime);
    const auto offer = [](CDateTimePreferences& r) { r.OfferControlPanelChoice(true); };
    offer(choosing);
    choosing.m_UseControlPanel = 0;
    choosing.m_UseLongDates = 1;

    // Nested record classes are also checked alone, since each has its own Copy and Assign that
    // can be called without the tree. The lambdas refer to the locals above and run before these
    // go out of scope.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"application tree",
         [&] { ExpectCopiesHoldEverything<CApplicationPreferences>(changed, {}); }},
        {"date and time",
         [&] { ExpectCopiesHoldEverything<CDateTimePreferences>(changed.m_DateTime, {}); }},
        {"date and time with the choice",
         [&] { ExpectCopiesHoldEverything<CDateTimePreferences>(choosing, offer); }},
        {"number format",
         [&] { ExpectCopiesHoldEverything<CIntlPreferences>(changed.m_DateTime.m_Intl, {}); }},
        {"confirmations",
         [&] { ExpectCopiesHoldEverything<CConfirmationPreferences>(changed.m_Confirmation, {}); }},
        {"export", [&] { ExpectCopiesHoldEverything<CExportPreferences>(changed.m_Export, {}); }},
        {"export date and time",
         [&] {
             ExpectCopiesHoldEverything<CExportDateTimePreferences>(
                 changed.m_Export.m_ExportDateTime, {});
         }},
        {"export information",
         [&] {
             ExpectCopiesHoldEverything<CExportInfoPreferences>(changed.m_Export.m_ExportInfo, {});
         }},
    };
    for (const auto& [name, check] : cases) {
        SCOPED_TRACE(name);
        check();
    }
}

// The system's own formats are read, not stored; a copy holds them all the same.
TEST_F(PreferencesCopyTest, ACopyHoldsTheSystemsFormats) {
    // Invented conventions keep the result independent of the machine's own locale. The comma
    // differs from the usual '.', so the assertion after loading proves that the override reached
    // the record.
    const platform::LocaleConventions system{"dddd, d MMMM yyyy", "d.M.yy", "HH:mm:ss", ','};
    platform::SetLocaleOverride(&system);
    CControlPanelPreferences source;
    source.Load("");
    ASSERT_EQ(source.GetDecimalSeparator(), ',');
    CControlPanelPreferences copied;
    copied.Copy(source);
    CControlPanelPreferences assigned;
    static_cast<CPreferences&>(assigned).Assign(source);
    for (const CControlPanelPreferences* target : {&copied, &assigned}) {
        EXPECT_EQ(target->GetDecimalSeparator(), ',');
        EXPECT_EQ(target->GetLongDateFormat(), source.GetLongDateFormat());
        EXPECT_EQ(target->GetShortDateFormat(), source.GetShortDateFormat());
        EXPECT_EQ(target->GetTimeFormat(), source.GetTimeFormat());
        // Two empty formats would compare equal, so this makes sure that there was something to
        // copy.
        EXPECT_FALSE(target->GetShortDateFormat().empty());
    }
    // If the long and short formats were the same, a copy that swapped them would pass the checks
    // above.
    EXPECT_NE(source.GetLongDateFormat(), source.GetShortDateFormat());
}

TEST_F(PreferencesStoreTest, ConfirmationCopyTakesOnlyTheAskFlags) {
    CConfirmationPreferences source;
    // Both arrays are moved away from their default of 1, so entry 3 of the target shows which was
    // copied: its ask flag becomes 0 while its response stays 1.
    source.m_Ask.fill(0);
    source.m_Response.fill(0);
    CConfirmationPreferences target;
    target.Copy(source);
    EXPECT_EQ(target.m_Ask[3], 0);
    EXPECT_EQ(target.m_Response[3], 1);
}

TEST_F(PreferencesStoreTest, ResetAllResetsTheWholeTreeButNotTheLogPath) {
    CApplicationPreferences tree;
    ChangeEverything(tree);
    tree.ResetAll();
    CApplicationPreferences fresh;
    EXPECT_EQ(tree.m_ComPort, 1);
    // The log path survives a reset, unlike the port, which goes from 16 back to 1.
    EXPECT_EQ(tree.m_ReadoutLogfile, "/logs/My Readout.log");
    EXPECT_EQ(tree.m_DateTime.GetDateTimeFormat(false, false, 7, 7, true, '5'),
              fresh.m_DateTime.GetDateTimeFormat(false, false, 7, 7, true, '5'));
    EXPECT_EQ(tree.m_Export.m_ExportDateTime.GetDateTimeFormat(7, 7, true, '5'),
              fresh.m_Export.m_ExportDateTime.GetDateTimeFormat(7, 7, true, '5'));
    EXPECT_EQ(tree.m_Confirmation.m_Ask, fresh.m_Confirmation.m_Ask);
    EXPECT_EQ(tree.m_Export.m_ExportInfo.m_TextQualifier, '"');
    // Resetting changes only the records in memory. The defaults reach the store when the tree is
    // saved.
    EXPECT_TRUE(Stored().empty());
}

TEST(BiDirectionalMapTest, LookupKeyGivesTheLowestKeyOfADoubledValue) {
    CBiDirectionalMap<int> map;
    // The value 44 is entered under key 7 first and under key 5 later, so the expected 5 shows
    // that the lowest key wins and not the earliest entry.
    map.SetAt(7, 44);
    map.SetAt(2, 46);
    map.SetAt(5, 44);
    int key = -1;
    EXPECT_TRUE(map.LookupKey(44, key));
    EXPECT_EQ(key, 5);
    // A value that is not in the map is reported by the return value, so callers must check it
    // before they use the key.
    EXPECT_FALSE(map.LookupKey(58, key));
    int value = 0;
    EXPECT_TRUE(map.Lookup(2, value));
    EXPECT_EQ(value, 46);
    EXPECT_FALSE(map.Lookup(3, value));
}

}  // namespace
}  // namespace pallix::test
