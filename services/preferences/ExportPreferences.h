// How exported data files are written as text: the styles of the date and time columns,
// the separators, and what happens around a single-file export.
#pragma once

#include "platform/LocalTime.h"
#include "services/preferences/ExportDateTimePreferences.h"
#include "services/preferences/ExportInfoPreferences.h"

namespace pallix {

class CExportPreferences : public CPreferences {
  public:
    static constexpr const char* kDefaultSection = "Preferences\\Export";
    enum DateStyle : int {
        kDateMonthDayYear = 0,
        kDateMonthDay = 1,
        kDateDayNumber = 2,
        kDateLotusSerial = 3,
        kDateNone = 4,
    };
    enum TimeStyle : int {
        kTimeHmsHalf = 0,
        kTimeHms = 1,
        kTimeHm = 2,
        kTimeMsHalf = 3,
        kTimeMs = 4,
        kTimeSHalf = 5,
        kTimeClockTicks = 6,
        kTimeLotusFraction = 7,
    };
    enum DateTimeSeparator : int {
        kDtComma = ',',
        kDtTab = '\t',
        kDtSpace = ' ',
        kDtSemicolon = ';'
    };
    enum DataSeparator : int {
        kDataComma = ',',
        kDataTab = '\t',
        kDataSpace = ' ',
        kDataSemicolon = ';'
    };

    CExportPreferences() { SetDefaults(); }

    void Edit() override;
    void SetDefaults() override;
    void ResetAll() override;
    void Load(std::string section) override;
    bool Save(std::string section) override;
    void LoadAll(std::string section) override;
    bool SaveAll(std::string section) override;
    CPreferences& Assign(const CPreferences& other) override;
    CExportPreferences& Copy(const CExportPreferences& other);

    // The text of a time stamp (seconds since 1970 UTC, shown in local time); half
    // non-zero when the stamp lies half a second later.
    std::string GetDateTimeText(const platform::CalTime& t, const int& half) const;
    std::string GetDateText(platform::CalTime t) const;
    std::string GetTimeText(platform::CalTime t, int half) const;
    std::string GetDateFormatForStyle() const;

    int SetDateStyle(const int& value);
    int SetDateTimeSeparator(const int& value);
    int SetTimeStyle(const int& value);
    int SetDataSeparator(const int& value);

    int m_DisplayDataAfterExport;
    int m_IncludeSeriesInfoInExport;
    int m_DateStyle;
    int m_DateTimeSeparator;
    int m_TimeStyle;
    int m_DataSeparator;
    CExportDateTimePreferences m_ExportDateTime;
    CExportInfoPreferences m_ExportInfo;
};

// An OLE date (days since 30 December 1899, time as fraction) as seconds since 1970,
// through the local time it names (mktime: a time skipped by the change to daylight time
// moves on by the change); 0 outside 1 January 100 to 31 December 9999 or when mktime fails.
platform::CalTime DateToTime(double oleDate);

}  // namespace pallix
