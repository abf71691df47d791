// How dates and times are written: date order, separators, clock, year digits and leading
// zeros, turned into formats in the strftime notation (with the '#' flag of
// platform/DateTimeFormat.h) and into pictures for date/time controls.
#pragma once

#include "services/preferences/IntlPreferences.h"

namespace pallix {

class CDateTimePreferences : public CPreferences {
  public:
    static constexpr const char* kDefaultSection = "Preferences\\DateTime";
    enum DateSepChar : int { kDateSlash = '/', kDateDash = '-', kDatePeriod = '.' };
    enum TimeSepChar : int { kTimeColon = ':', kTimePeriod = '.' };

    CDateTimePreferences() { SetDefaults(); }

    void Edit() override;
    void SetDefaults() override;
    void ResetAll() override;
    void Load(std::string section) override;
    bool Save(std::string section) override;
    void LoadAll(std::string section) override;
    bool SaveAll(std::string section) override;
    CPreferences& Assign(const CPreferences& other) override;
    CDateTimePreferences& Copy(const CDateTimePreferences& other);

    // The batch exporter's build: its date and time forms may be the system's regional
    // ones ("UseControlPanel", the long date with "UseLongDates"); its editor offers that
    // choice, OK writes without a change notice, Cancel reads the record back, and ResetAll
    // writes the defaults.
    void OfferControlPanelChoice(bool offered) { controlPanelChoice_ = offered; }
    bool HasControlPanelChoice() const { return controlPanelChoice_; }
    // Whether the forms come from the system's regional settings.
    bool UsesControlPanel() const { return controlPanelChoice_ && m_UseControlPanel != 0; }

    // Date fields by mask: 1 month, 2 day, 4 year, in the "DateOrder" order; or the system's
    // short date (its long one with "UseLongDates" unless shortOnly).
    std::string GetDateFormat(bool twoDigitYear, int mask) const;
    std::string GetDateFormat(bool shortOnly, bool twoDigitYear, int mask) const;
    // Time fields by mask: 1 hour, 2 minutes, 4 seconds; the fraction is the decimal separator
    // followed by fractionChar. The system's time form unless force24Hour.
    std::string GetTimeFormat(bool force24Hour, int mask, bool fraction, char fractionChar) const;
    std::string GetDateTimeFormat(bool twoDigitYear, bool force24Hour, int dateMask, int timeMask,
                                  bool fraction, char fractionChar) const;
    std::string GetDatePicture() const;
    std::string GetTimePicture(bool force24Hour) const;
    char GetTimeSeparator() const { return static_cast<char>(m_TimeSeparator & 0xFF); }

    // Store the value and return the previous one.
    int SetDateOrder(const int& value);
    int SetTimeFormat(const int& value);
    int SetDateSeparator(const int& value);
    int SetTimeSeparator(const int& value);

    CIntlPreferences& GetIntlPreferences() { return m_Intl; }
    const CIntlPreferences& GetIntlPreferences() const { return m_Intl; }

    int m_DateOrder;
    int m_TimeFormat;
    int m_YearFormat;
    int m_DateSeparator;
    int m_TimeSeparator;
    int m_MonthLZ;
    int m_DayLZ;
    int m_HourLZ;
    int m_UseControlPanel;
    int m_UseLongDates;
    CIntlPreferences m_Intl;

  private:
    bool controlPanelChoice_ = false;
};

}  // namespace pallix
