/*
 * Holds the export settings together with the owned date/time and info records, and writes a time
 * stamp as text in the chosen styles. GetDateTimeText joins the results of GetDateText and
 * GetTimeText, which split the time into local fields and either format them through
 * m_ExportDateTime or compute a number. Load, Save and SetDefaults handle only the values in the
 * table, while the All variants and Copy take in the two owned records too. DateToTime stands
 * apart and converts an OLE date, read as local time, to a calendar time.
 */
#include "services/preferences/ExportPreferences.h"

#include <cmath>

#include "platform/CivilDate.h"
#include "platform/DateTimeFormat.h"
#include "platform/NumberText.h"
#include "platform/qt/UiServices.h"
#include "services/preferences/ExportPreferencesDlg.h"
#include "services/preferences/PreferencesEvents.h"

namespace pallix {

namespace {

struct IntValue {
    const char* name;
    int CExportPreferences::*member;
    int defaultValue;
};

// Profile order.
constexpr IntValue kValues[] = {
    {"DateStyle", &CExportPreferences::m_DateStyle, 0},
    {"DateTimeSeparator", &CExportPreferences::m_DateTimeSeparator, ','},
    {"TimeStyle", &CExportPreferences::m_TimeStyle, 0},
    {"DataSeparator", &CExportPreferences::m_DataSeparator, ','},
    {"DisplayDataAfterExport", &CExportPreferences::m_DisplayDataAfterExport, 0},
    {"IncludeSeriesInfoInExport", &CExportPreferences::m_IncludeSeriesInfoInExport, 0},
};

// Returns the value held before, which the setters hand on to their caller.
int Exchange(int& member, int value) {
    const int previous = member;
    member = value;
    return previous;
}

}  // namespace

platform::CalTime DateToTime(double oleDate) {
    // Written as a negated range test so that NaN, which fails both comparisons, is turned away
    // here too.
    if (!(oleDate >= -657434.0 && oleDate <= 2958465.0)) return 0;
    std::tm tm = platform::OleDaysToFields(oleDate);
    const platform::CalTime t = platform::FromLocal(tm);
    // A failed conversion also becomes 0, so a caller cannot tell it from the epoch itself.
    return t == -1 ? 0 : t;
}

void CExportPreferences::Edit() {
    CExportPreferencesDlg dialog(this, nullptr);
    if (platform::CurrentUi().ExecDialog(dialog) == platform::kIdOk) SaveAndNotify(kChangeExport);
}

void CExportPreferences::SetDefaults() {
    for (const auto& v : kValues) this->*v.member = v.defaultValue;
}

// SetDefaults alone would leave the two owned records as they are, so they are reset here.
void CExportPreferences::ResetAll() {
    m_ExportDateTime.ResetAll();
    m_ExportInfo.ResetAll();
    SetDefaults();
}

void CExportPreferences::Load(std::string section) {
    const std::string s = Section(section, kDefaultSection);
    for (const auto& v : kValues) this->*v.member = ReadInt(s, v.name, this->*v.member);
}

bool CExportPreferences::Save(std::string section) {
    const std::string s = Section(section, kDefaultSection);
    bool ok = true;
    for (const auto& v : kValues) ok = WriteInt(s, v.name, this->*v.member) && ok;
    return ok;
}

void CExportPreferences::LoadAll(std::string section) {
    m_ExportDateTime.LoadAll(section);
    m_ExportInfo.LoadAll(section);
    Load(section);
}

bool CExportPreferences::SaveAll(std::string section) {
    bool ok = m_ExportDateTime.SaveAll(section);
    // Each part is saved even if one before it failed; the result is true only if all three
    // succeed.
    ok = m_ExportInfo.SaveAll(section) && ok;
    ok = Save(section) && ok;
    return ok;
}

CPreferences& CExportPreferences::Assign(const CPreferences& other) {
    if (auto* same = dynamic_cast<const CExportPreferences*>(&other)) Copy(*same);
    return *this;
}

CExportPreferences& CExportPreferences::Copy(const CExportPreferences& other) {
    m_ExportDateTime.Copy(other.m_ExportDateTime);
    m_ExportInfo.Copy(other.m_ExportInfo);
    for (const auto& v : kValues) this->*v.member = other.*v.member;
    return *this;
}

int CExportPreferences::SetDateStyle(const int& value) { return Exchange(m_DateStyle, value); }
int CExportPreferences::SetDateTimeSeparator(const int& value) {
    return Exchange(m_DateTimeSeparator, value);
}
int CExportPreferences::SetTimeStyle(const int& value) { return Exchange(m_TimeStyle, value); }
int CExportPreferences::SetDataSeparator(const int& value) {
    return Exchange(m_DataSeparator, value);
}

// Three styles have a format. kDateLotusSerial gets an empty string here because GetDateText
// computes it as a number.
std::string CExportPreferences::GetDateFormatForStyle() const {
    switch (m_DateStyle) {
        case kDateMonthDayYear:
            return m_ExportDateTime.GetDateFormat(7);
        case kDateMonthDay:
            return m_ExportDateTime.GetDateFormat(3);
        case kDateDayNumber:
            // Day of the year in three digits, 001 to 366: 1 February gives 032.
            return "%j";
        default:
            return "";
    }
}

std::string CExportPreferences::GetDateText(platform::CalTime t) const {
    std::tm local{};
    if (t < 0 || !platform::ToLocal(t, local)) return "";
    switch (m_DateStyle) {
        case kDateMonthDayYear:
        case kDateMonthDay:
        case kDateDayNumber:
            return platform::FormatDateTime(local, GetDateFormatForStyle());
        case kDateLotusSerial: {
            // Whole days since 1970-01-01 00:00 local, truncated towards zero, as a serial
            // day counted from 30 December 1899.
            const double sinceEpoch = platform::OleDaysFromFields(local) + platform::kOleEpochDays;
            // For 2 January 1970 at 18:00 local time the sum is 1.75, which is cut to 1 and
            // written as 25570.
            return std::to_string(static_cast<long>(std::trunc(sinceEpoch)) + 25569L);
        }
        default:
            return "";
    }
}

std::string CExportPreferences::GetTimeText(platform::CalTime t, int half) const {
    std::tm local{};
    if (t < 0 || !platform::ToLocal(t, local)) return "";
    // A nonzero half means half a second past t, which shows as a fraction digit of 5.
    const char fractionChar = half ? '5' : '0';
    struct Style {
        int mask;
        bool fraction;
    };
    // Indexed by m_TimeStyle, so the bounds in the test below have to match the six rows.
    static constexpr Style kStyles[] = {{7, true}, {7, false}, {3, false},
                                        {6, true}, {6, false}, {4, true}};
    if (m_TimeStyle >= 0 && m_TimeStyle <= 5) {
        const Style& style = kStyles[m_TimeStyle];
        return platform::FormatDateTime(
            local, m_ExportDateTime.GetTimeFormat(style.mask, style.fraction, fractionChar));
    }
    // Counts half seconds: t = 10 with half set gives 21.
    if (m_TimeStyle == kTimeClockTicks) return std::to_string(2 * t + (half ? 1 : 0));
    if (m_TimeStyle == kTimeLotusFraction) {
        double f =
            local.tm_hour * (1.0 / 24) + local.tm_min * (1.0 / 1440) + local.tm_sec * (1.0 / 86400);
        // Half a second is 1/172800 of a day: noon with half set is about 0.5000058 and comes out
        // as 0.500006.
        if (half) f += 1.0 / 172800;
        // Written with '.' whatever the C locale says; the export applies its separator.
        return platform::FixedText(f, 6);
    }
    return "";
}

std::string CExportPreferences::GetDateTimeText(const platform::CalTime& t, const int& half) const {
    // Without a date the separator is dropped too, so the time stands alone.
    if (m_DateStyle == kDateNone) return GetTimeText(t, half);
    // The separator is an int holding a character code, of which the low byte is used; the default
    // ',' puts a comma between date and time.
    return GetDateText(t) + static_cast<char>(m_DateTimeSeparator & 0xFF) + GetTimeText(t, half);
}

}  // namespace pallix
