/*
 * Keeps the date and time settings and builds formats from them. Two tables tie each profile name
 * to its member and default, and the defaults, loading, saving and copying all loop over them, so
 * a new setting needs a table row as well as a member. The controlPanelChoice_ flag decides
 * whether the second table is read and written, and whether the formats may come from the system
 * snapshot inside m_Intl. The picture getters take the finished format and convert it with
 * FormatToPicture.
 */
#include "services/preferences/DateTimePreferences.h"

#include "platform/qt/UiServices.h"
#include "services/preferences/DateTimePicture.h"
#include "services/preferences/DateTimePreferencesDlg.h"
#include "services/preferences/PreferencesEvents.h"

namespace pallix {

namespace {

struct IntValue {
    const char* name;
    int CDateTimePreferences::*member;
    int defaultValue;
};

// Table order is the profile's order.
constexpr IntValue kValues[] = {
    {"DateOrder", &CDateTimePreferences::m_DateOrder, 0},
    {"TimeFormat", &CDateTimePreferences::m_TimeFormat, 0},
    {"YearFormat", &CDateTimePreferences::m_YearFormat, 0},
    {"DateSeparator", &CDateTimePreferences::m_DateSeparator, '/'},
    {"TimeSeparator", &CDateTimePreferences::m_TimeSeparator, ':'},
    {"MonthLZ", &CDateTimePreferences::m_MonthLZ, 1},
    {"DayLZ", &CDateTimePreferences::m_DayLZ, 1},
    {"HourLZ", &CDateTimePreferences::m_HourLZ, 1},
};

// The batch exporter's build keeps these two as well.
constexpr IntValue kChoiceValues[] = {
    {"UseControlPanel", &CDateTimePreferences::m_UseControlPanel, 1},
    {"UseLongDates", &CDateTimePreferences::m_UseLongDates, 0},
};

int Exchange(int& member, int value) {
    const int previous = member;
    member = value;
    return previous;
}

}  // namespace

void CDateTimePreferences::Edit() {
    CDateTimePreferencesDlg dialog(this, nullptr);
    // The dialog edits this record through a pointer, so after OK the members already hold the new
    // values and only saving is left.
    const bool confirmed = platform::CurrentUi().ExecDialog(dialog) == platform::kIdOk;
    if (!controlPanelChoice_) {
        if (confirmed) SaveAndNotify(kChangeDateTime);
        return;
    }
    // The dialog wrote into the record itself: Cancel takes back what it holds.
    if (!confirmed)
        Load(GetEditSection());
    else if (!Save(GetEditSection()))
        ShowSaveFailed(MessageCaption());
}

void CDateTimePreferences::SetDefaults() {
    for (const auto& v : kValues) this->*v.member = v.defaultValue;
    for (const auto& v : kChoiceValues) this->*v.member = v.defaultValue;
}

// With the choice offered, the defaults are written at once and m_Intl is left alone. Otherwise
// m_Intl is reset as well, and this record's defaults stay in memory without a save here.
void CDateTimePreferences::ResetAll() {
    if (controlPanelChoice_) {
        SetDefaults();
        if (!Save(GetEditSection())) ShowSaveFailed(MessageCaption());
        return;
    }
    m_Intl.ResetAll();
    SetDefaults();
}

void CDateTimePreferences::Load(std::string section) {
    const std::string s = Section(section, kDefaultSection);
    for (const auto& v : kValues) this->*v.member = ReadInt(s, v.name, v.defaultValue);
    if (controlPanelChoice_)
        for (const auto& v : kChoiceValues) this->*v.member = ReadInt(s, v.name, v.defaultValue);
}

bool CDateTimePreferences::Save(std::string section) {
    const std::string s = Section(section, kDefaultSection);
    bool ok = true;
    // The write stands before "&& ok" so that it still runs after an earlier one has failed. With
    // the operands swapped, the first failure would skip the remaining entries.
    for (const auto& v : kValues) ok = WriteInt(s, v.name, this->*v.member) && ok;
    if (controlPanelChoice_)
        for (const auto& v : kChoiceValues) ok = WriteInt(s, v.name, this->*v.member) && ok;
    return ok;
}

void CDateTimePreferences::LoadAll(std::string section) {
    m_Intl.LoadAll(section);
    Load(section);
}

bool CDateTimePreferences::SaveAll(std::string section) {
    bool ok = m_Intl.SaveAll(section);
    // Save is called even when m_Intl could not be saved; the result is true only if both succeed.
    ok = Save(section) && ok;
    return ok;
}

CPreferences& CDateTimePreferences::Assign(const CPreferences& other) {
    if (auto* same = dynamic_cast<const CDateTimePreferences*>(&other)) Copy(*same);
    return *this;
}

CDateTimePreferences& CDateTimePreferences::Copy(const CDateTimePreferences& other) {
    m_Intl.Copy(other.m_Intl);
    for (const auto& v : kValues) this->*v.member = other.*v.member;
    for (const auto& v : kChoiceValues) this->*v.member = other.*v.member;
    // The flag is copied along with the values, so a copy picks its formats from the same source
    // as the original.
    controlPanelChoice_ = other.controlPanelChoice_;
    return *this;
}

std::string CDateTimePreferences::GetDateFormat(bool twoDigitYear, int mask) const {
    // Passes false for shortOnly, so callers of this form get the long system date when
    // m_UseLongDates is set.
    return GetDateFormat(false, twoDigitYear, mask);
}

std::string CDateTimePreferences::GetDateFormat(bool shortOnly, bool twoDigitYear, int mask) const {
    // The system's format is returned whole: mask and twoDigitYear have no effect on it.
    if (UsesControlPanel()) {
        const CControlPanelPreferences& system = m_Intl.GetControlPanelPreferences();
        return m_UseLongDates && !shortOnly ? system.GetLongDateFormat()
                                            : system.GetShortDateFormat();
    }
    const std::string month = m_MonthLZ ? "%m" : "%#m";
    const std::string day = m_DayLZ ? "%d" : "%#d";
    // Four digits need both the setting and the caller's consent; twoDigitYear can shorten the
    // year but not lengthen it.
    const std::string year = (m_YearFormat == 1 && !twoDigitYear) ? "%Y" : "%y";
    struct DateField {
        const std::string* text;
        int bit;
    };
    // Each field travels with its mask bit, so reordering does not change what the mask means.
    // Month, day, year is also the order for a m_DateOrder other than 1 or 2, such as the -1 of an
    // empty radio group.
    DateField order[3] = {{&month, 1}, {&day, 2}, {&year, 4}};
    if (m_DateOrder == 1) {
        order[0] = {&day, 2};
        order[1] = {&month, 1};
    } else if (m_DateOrder == 2) {
        order[0] = {&year, 4};
        order[1] = {&month, 1};
        order[2] = {&day, 2};
    }
    const char separator = static_cast<char>(m_DateSeparator & 0xFF);
    std::string format;
    for (const DateField& field : order) {
        if (mask & field.bit) {
            format += *field.text;
            format += separator;
        }
    }
    // Every field added its separator, so one is left over at the end. With '/', four-digit years
    // and leading zeros, mask 5 builds "%m/%Y/" and returns "%m/%Y". Mask 0 leaves the string
    // empty, and pop_back must not be called on that.
    if (!format.empty()) format.pop_back();
    return format;
}

std::string CDateTimePreferences::GetTimeFormat(bool force24Hour, int mask, bool fraction,
                                                char fractionChar) const {
    // force24Hour passes over both the system's form and the 12-hour setting. When the system's
    // form is used, mask and fraction are ignored.
    if (UsesControlPanel() && !force24Hour)
        return m_Intl.GetControlPanelPreferences().GetTimeFormat();
    const bool twelveHour = m_TimeFormat == 1 && !force24Hour;
    const std::string hour = std::string(m_HourLZ ? "%" : "%#") + (twelveHour ? "I" : "H");
    const std::string timeFields[3] = {hour, "%M", "%S"};
    const char separator = GetTimeSeparator();
    std::string format;
    for (int i = 0; i < 3; ++i) {
        // Bit i selects field i: 1 the hour, 2 the minutes, 4 the seconds.
        if (mask & (1 << i)) {
            format += timeFields[i];
            format += separator;
        }
    }
    if (!format.empty()) format.pop_back();
    if (fraction) {
        format += m_Intl.GetDecimalSeparator();
        format += fractionChar;
    }
    // The marker has to follow the fraction. With mask 7, a leading zero, ':' and a decimal point,
    // a 12-hour format with fractionChar '0' is "%I:%M:%S.0 %p".
    if (twelveHour) format += " %p";
    return format;
}

std::string CDateTimePreferences::GetDateTimeFormat(bool twoDigitYear, bool force24Hour,
                                                    int dateMask, int timeMask, bool fraction,
                                                    char fractionChar) const {
    // The space is added even if a mask of 0 leaves one side empty.
    return GetDateFormat(twoDigitYear, dateMask) + " " +
           GetTimeFormat(force24Hour, timeMask, fraction, fractionChar);
}

std::string CDateTimePreferences::GetDatePicture() const {
    // With the default settings the format is "%m/%d/%y" and the picture "MM/dd/yy".
    return FormatToPicture(GetDateFormat(false, 7));
}

std::string CDateTimePreferences::GetTimePicture(bool force24Hour) const {
    return FormatToPicture(GetTimeFormat(force24Hour, 7, false, '0'));
}

int CDateTimePreferences::SetDateOrder(const int& value) { return Exchange(m_DateOrder, value); }
int CDateTimePreferences::SetTimeFormat(const int& value) { return Exchange(m_TimeFormat, value); }
int CDateTimePreferences::SetDateSeparator(const int& value) {
    return Exchange(m_DateSeparator, value);
}
int CDateTimePreferences::SetTimeSeparator(const int& value) {
    return Exchange(m_TimeSeparator, value);
}

}  // namespace pallix
