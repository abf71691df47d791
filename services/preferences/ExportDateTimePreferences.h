// Date order, separators and clock of exported time stamps. The formats are built by an
// owned date/time record kept in the sub-section "\DateTimeXtra", into which these four
// values are copied; its year digits, leading zeros and decimal settings are its own.
#pragma once

#include "services/preferences/DateTimePreferences.h"

namespace pallix {

class CExportDateTimePreferences : public CPreferences {
  public:
    static constexpr const char* kDefaultSection = "Preferences\\Export\\DateTime";
    static constexpr const char* kXtraSuffix = "\\DateTimeXtra";
    enum DateOrder : int { kMonthDayYear = 0, kDayMonthYear = 1, kYearMonthDay = 2 };
    enum DateSeparator : int { kDateSlash = '/', kDateDash = '-', kDatePeriod = '.' };
    enum TimeFormat : int { k24Hour = 0, k12Hour = 1 };
    enum TimeSeparator : int { kTimeColon = ':', kTimePeriod = '.' };

    CExportDateTimePreferences();

    void Edit() override;
    void SetDefaults() override;
    void ResetAll() override;
    void Load(std::string section) override;
    bool Save(std::string section) override;
    void LoadAll(std::string section) override;
    bool SaveAll(std::string section) override;
    CPreferences& Assign(const CPreferences& other) override;
    CExportDateTimePreferences& Copy(const CExportDateTimePreferences& other);

    // Store the value, copy the four values into the owned record, return the previous.
    int SetDateOrder(const int& value);
    int SetDateSeparator(const int& value);
    int SetTimeFormat(const int& value);
    int SetTimeSeparator(const int& value);
    // Copies each of the four values the editors offer into the owned record.
    void SyncDateTimeXtra();

    // The batch exporter's older settings keep no display record of the export's own: the
    // leading zeros and the year format come from the display section named here, read
    // by its build of the display record, whose system forms exports never take.
    void SetDisplaySection(std::string section);

    CDateTimePreferences& GetDateTimePreferences() { return m_DateTimeXtra; }
    const CDateTimePreferences& GetDateTimePreferences() const { return m_DateTimeXtra; }

    std::string GetDateFormat(int mask) const;
    std::string GetTimeFormat(int mask, bool fraction, char fractionChar) const;
    // The date format, two blanks, the time format.
    std::string GetDateTimeFormat(int dateMask, int timeMask, bool fraction,
                                  char fractionChar) const;

    int m_DateOrder;
    int m_DateSeparator;
    int m_TimeFormat;
    int m_TimeSeparator;
    CDateTimePreferences m_DateTimeXtra;

  private:
    // Where the owned record lives for a given section of this one.
    std::string XtraSection(const std::string& section) const;
    void PlaceDateTimeXtra(const std::string& section);

    std::string displaySection_;
};

}  // namespace pallix
