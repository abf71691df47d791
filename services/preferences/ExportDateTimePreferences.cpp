/*
 * Keeps the date order, separators and clock of exported time stamps and turns them into formats
 * through an owned date/time record. The setters, SetDefaults and Load change the four values here
 * and then push them through SyncDateTimeXtra into m_DateTimeXtra, which builds the formats. Code
 * that writes the public members directly has to call SyncDateTimeXtra itself, or the formats stay
 * as they were. LoadAll and SaveAll cover the owned record's section as well, while Load and Save
 * read and write just the four values.
 */
#include "services/preferences/ExportDateTimePreferences.h"

#include "platform/qt/UiServices.h"
#include "services/preferences/ExportDateTimePreferencesDlg.h"
#include "services/preferences/PreferencesEvents.h"

namespace pallix {

namespace {

int Exchange(int& member, int value) {
    const int previous = member;
    member = value;
    return previous;
}

}  // namespace

// SetDefaults runs first so that the four members hold values. Until a LoadAll moves it, the owned
// record's edit section is Preferences\Export\DateTime\DateTimeXtra.
CExportDateTimePreferences::CExportDateTimePreferences() {
    SetDefaults();
    PlaceDateTimeXtra(kDefaultSection);
}

// Once a display section is named it replaces the sub-section, and the argument is ignored.
std::string CExportDateTimePreferences::XtraSection(const std::string& section) const {
    return displaySection_.empty() ? section + kXtraSuffix : displaySection_;
}

void CExportDateTimePreferences::PlaceDateTimeXtra(const std::string& section) {
    // The export's own decimal settings are edited from the export editor; their OK must
    // write them where the tree reads them, not over the display's.
    const std::string xtra = XtraSection(section);
    m_DateTimeXtra.SetEditSection(xtra);
    m_DateTimeXtra.GetIntlPreferences().SetEditSection(xtra);
}

// The owned record keeps its old edit section and contents until the next LoadAll, so this has to
// be called before it. An empty name leads back to the sub-section.
void CExportDateTimePreferences::SetDisplaySection(std::string section) {
    displaySection_ = std::move(section);
    m_DateTimeXtra.OfferControlPanelChoice(!displaySection_.empty());
}

void CExportDateTimePreferences::Edit() {
    CExportDateTimePreferencesDlg dialog(this, nullptr);
    if (platform::CurrentUi().ExecDialog(dialog) == platform::kIdOk)
        SaveAndNotify(kChangeExportDateTime);
}

void CExportDateTimePreferences::SetDefaults() {
    m_DateSeparator = '/';
    m_DateOrder = 0;
    m_TimeFormat = 0;
    m_TimeSeparator = ':';
    SyncDateTimeXtra();
}

// The owned record goes first, since SetDefaults then copies the four defaults over whatever its
// own reset put there.
void CExportDateTimePreferences::ResetAll() {
    m_DateTimeXtra.ResetAll();
    SetDefaults();
}

void CExportDateTimePreferences::Load(std::string section) {
    const std::string s = Section(section, kDefaultSection);
    // DateOrder falls back to 0, the other three to the values already held.
    m_DateOrder = ReadInt(s, "DateOrder", 0);
    m_DateSeparator = ReadInt(s, "DateSeparator", m_DateSeparator);
    m_TimeFormat = ReadInt(s, "TimeFormat", m_TimeFormat);
    m_TimeSeparator = ReadInt(s, "TimeSeparator", m_TimeSeparator);
    SyncDateTimeXtra();
}

bool CExportDateTimePreferences::Save(std::string section) {
    const std::string s = Section(section, kDefaultSection);
    bool ok = WriteInt(s, "DateOrder", m_DateOrder);
    // The write stands left of && so that it still runs after an earlier one failed.
    ok = WriteInt(s, "DateSeparator", m_DateSeparator) && ok;
    ok = WriteInt(s, "TimeFormat", m_TimeFormat) && ok;
    ok = WriteInt(s, "TimeSeparator", m_TimeSeparator) && ok;
    return ok;
}

void CExportDateTimePreferences::LoadAll(std::string section) {
    const std::string s = Section(section, kDefaultSection);
    PlaceDateTimeXtra(s);
    m_DateTimeXtra.LoadAll(XtraSection(s));
    // Exported dates and times are always written in the manual form.
    m_DateTimeXtra.m_UseControlPanel = 0;
    // Load comes last because its sync writes the four values over those just read into the owned
    // record. In the other order the record's own date order, separators and clock would win.
    Load(section);
}

bool CExportDateTimePreferences::SaveAll(std::string section) {
    const std::string s = Section(section, kDefaultSection);
    bool ok = m_DateTimeXtra.SaveAll(XtraSection(s));
    ok = Save(section) && ok;
    return ok;
}

CPreferences& CExportDateTimePreferences::Assign(const CPreferences& other) {
    // A record of another type leaves this one unchanged.
    if (auto* same = dynamic_cast<const CExportDateTimePreferences*>(&other)) Copy(*same);
    return *this;
}

CExportDateTimePreferences& CExportDateTimePreferences::Copy(
    const CExportDateTimePreferences& other) {
    // The owned record comes over with the four values, so no sync is needed. displaySection_ is
    // not copied.
    m_DateTimeXtra.Copy(other.m_DateTimeXtra);
    m_DateOrder = other.m_DateOrder;
    m_DateSeparator = other.m_DateSeparator;
    m_TimeFormat = other.m_TimeFormat;
    m_TimeSeparator = other.m_TimeSeparator;
    return *this;
}

void CExportDateTimePreferences::SyncDateTimeXtra() {
    // Values outside the offered set stay in the members but are not passed on. With
    // m_DateSeparator at ' ' (32), for example, the owned record keeps the separator it had.
    if (m_DateOrder >= 0 && m_DateOrder <= 2) m_DateTimeXtra.SetDateOrder(m_DateOrder);
    if (m_DateSeparator == '-' || m_DateSeparator == '.' || m_DateSeparator == '/')
        m_DateTimeXtra.SetDateSeparator(m_DateSeparator);
    if (m_TimeFormat == 0 || m_TimeFormat == 1) m_DateTimeXtra.SetTimeFormat(m_TimeFormat);
    if (m_TimeSeparator == '.' || m_TimeSeparator == ':')
        m_DateTimeXtra.SetTimeSeparator(m_TimeSeparator);
}

int CExportDateTimePreferences::SetDateOrder(const int& value) {
    const int previous = Exchange(m_DateOrder, value);
    SyncDateTimeXtra();
    return previous;
}

int CExportDateTimePreferences::SetDateSeparator(const int& value) {
    const int previous = Exchange(m_DateSeparator, value);
    SyncDateTimeXtra();
    return previous;
}

int CExportDateTimePreferences::SetTimeFormat(const int& value) {
    const int previous = Exchange(m_TimeFormat, value);
    SyncDateTimeXtra();
    return previous;
}

int CExportDateTimePreferences::SetTimeSeparator(const int& value) {
    const int previous = Exchange(m_TimeSeparator, value);
    SyncDateTimeXtra();
    return previous;
}

std::string CExportDateTimePreferences::GetDateFormat(int mask) const {
    return m_DateTimeXtra.GetDateFormat(true, false, mask);
}

std::string CExportDateTimePreferences::GetTimeFormat(int mask, bool fraction,
                                                      char fractionChar) const {
    return m_DateTimeXtra.GetTimeFormat(false, mask, fraction, fractionChar);
}

std::string CExportDateTimePreferences::GetDateTimeFormat(int dateMask, int timeMask, bool fraction,
                                                          char fractionChar) const {
    return GetDateFormat(dateMask) + "  " + GetTimeFormat(timeMask, fraction, fractionChar);
}

}  // namespace pallix
