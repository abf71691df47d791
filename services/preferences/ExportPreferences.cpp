#include "services/preferences/ExportPreferences.h"

#include <cmath>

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

int Exchange(int& member, int value) {
    const int previous = member;
    member = value;
    return previous;
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
long DaysFromCivil(long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

void CivilFromDays(long z, long& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

constexpr long kOleEpochDays = -25569;  // 1899-12-30 counted from 1970-01-01

}  // namespace

double OleDateFromLocal(const std::tm& tm) {
    const long days = DaysFromCivil(tm.tm_year + 1900L, static_cast<unsigned>(tm.tm_mon + 1),
                                    static_cast<unsigned>(tm.tm_mday)) -
                      kOleEpochDays;
    const double fraction = (tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec) / 86400.0;
    // Before the epoch the day counts down while the time still counts up.
    return days >= 0 ? days + fraction : days - fraction;
}

platform::CalTime DateToTime(double oleDate) {
    if (!(oleDate >= -657434.0 && oleDate <= 2958465.0)) return 0;
    const double whole = std::trunc(oleDate);
    long seconds = std::lround(std::fabs(oleDate - whole) * 86400.0);
    long days = static_cast<long>(whole) + kOleEpochDays;
    if (seconds >= 86400) {
        seconds -= 86400;
        ++days;
    }
    long year = 0;
    unsigned month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    std::tm tm{};
    tm.tm_year = static_cast<int>(year - 1900);
    tm.tm_mon = static_cast<int>(month) - 1;
    tm.tm_mday = static_cast<int>(day);
    tm.tm_hour = static_cast<int>(seconds / 3600);
    tm.tm_min = static_cast<int>(seconds / 60 % 60);
    tm.tm_sec = static_cast<int>(seconds % 60);
    tm.tm_isdst = -1;
    const platform::CalTime t = platform::FromLocal(tm);
    return t == -1 ? 0 : t;
}

void CExportPreferences::Edit() {
    CExportPreferencesDlg dialog(this, nullptr);
    if (platform::CurrentUi().ExecDialog(dialog) == platform::kIdOk) SaveAndNotify(kChangeExport);
}

void CExportPreferences::SetDefaults() {
    for (const auto& v : kValues) this->*v.member = v.defaultValue;
}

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

std::string CExportPreferences::GetDateFormatForStyle() const {
    switch (m_DateStyle) {
        case kDateMonthDayYear:
            return m_ExportDateTime.GetDateFormat(7);
        case kDateMonthDay:
            return m_ExportDateTime.GetDateFormat(3);
        case kDateDayNumber:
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
            const double sinceEpoch = OleDateFromLocal(local) + kOleEpochDays;
            return std::to_string(static_cast<long>(std::trunc(sinceEpoch)) + 25569L);
        }
        default:
            return "";
    }
}

std::string CExportPreferences::GetTimeText(platform::CalTime t, int half) const {
    std::tm local{};
    if (t < 0 || !platform::ToLocal(t, local)) return "";
    const char fractionChar = half ? '5' : '0';
    struct Style {
        int mask;
        bool fraction;
    };
    static constexpr Style kStyles[] = {{7, true}, {7, false}, {3, false},
                                        {6, true}, {6, false}, {4, true}};
    if (m_TimeStyle >= 0 && m_TimeStyle <= 5) {
        const Style& style = kStyles[m_TimeStyle];
        return platform::FormatDateTime(
            local, m_ExportDateTime.GetTimeFormat(style.mask, style.fraction, fractionChar));
    }
    if (m_TimeStyle == kTimeClockTicks) return std::to_string(2 * t + (half ? 1 : 0));
    if (m_TimeStyle == kTimeLotusFraction) {
        double f =
            local.tm_hour * (1.0 / 24) + local.tm_min * (1.0 / 1440) + local.tm_sec * (1.0 / 86400);
        if (half) f += 1.0 / 172800;
        // Written with '.' whatever the C locale says; the export applies its separator.
        return platform::FixedText(f, 6);
    }
    return "";
}

std::string CExportPreferences::GetDateTimeText(const platform::CalTime& t, const int& half) const {
    if (m_DateStyle == kDateNone) return GetTimeText(t, half);
    return GetDateText(t) + static_cast<char>(m_DateTimeSeparator & 0xFF) + GetTimeText(t, half);
}

}  // namespace pallix
