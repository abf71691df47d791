// Time stamps of exported rows: every date and time style, the half-second flag, the
// separators, and the conversion of OLE dates.
#include "ShellTestSupport.h"
#include "datamodel/ByteOrder.h"
#include "platform/CivilDate.h"
#include "services/preferences/ExportPreferences.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/TzGuard.h"

namespace pallix::test {
namespace {

// Local calendar time with the daylight flag left to the C library.
constexpr auto Local = MakeTimeYMDHMSAutoDst;

// Pins the time zone to US Eastern for the length of a test. Local() and the UTC counts written
// out below both depend on it: in another zone 1615707000 would not be 03:30 on the day the clocks
// change.
class ExportTextTest : public ShellTest {
  protected:
    TzGuard zone_{kEastern};
};

TEST_F(ExportTextTest, DefaultsGiveDateCommaTimeWithHalfSecond) {
    CExportPreferences ex;
    const platform::CalTime t = Local(1999, 3, 3, 14, 5, 7);
    // The second argument is the half-second flag. It adds .5 to the seconds, and 0 still writes a
    // decimal, so the column keeps one width.
    EXPECT_EQ(ex.GetDateTimeText(t, 1), "03/03/99,14:05:07.5");
    EXPECT_EQ(ex.GetDateTimeText(t, 0), "03/03/99,14:05:07.0");
}

TEST_F(ExportTextTest, EveryDateAndTimeStyle) {
    const platform::CalTime t = Local(1999, 3, 3, 14, 5, 7);
    struct Case {
        int dateStyle;
        int timeStyle;
        int half;
        std::string text;
    };
    // Style 4/6 counts half seconds since the epoch: twice the seconds, plus the flag. Computed
    // here because t depends on the zone.
    const std::string ticks = std::to_string(2 * t + 1);
    // Worked values for 3 March 1999, 14:05:07. Day of the year: 31 + 28 + 3 = 062. Serial day:
    // 25569 for 1 January 1970 plus 10653 days = 36222. Fraction of the day: 50707 / 86400 =
    // 0.586887, and with the half second 50707.5 / 86400 = 0.586892. Date style 4 writes neither a
    // date nor a separator.
    const Case cases[] = {
        {0, 0, 1, "03/03/99,14:05:07.5"},
        {1, 1, 1, "03/03,14:05:07"},
        {2, 2, 0, "062,14:05"},
        {3, 3, 1, "36222,05:07.5"},
        {3, 3, 0, "36222,05:07.0"},
        {0, 4, 1, "03/03/99,05:07"},
        {0, 5, 1, "03/03/99,07.5"},
        {0, 5, 0, "03/03/99,07.0"},
        {4, 6, 1, ticks},
        {4, 7, 1, "0.586892"},
        {4, 7, 0, "0.586887"},
        {4, 1, 0, "14:05:07"},
        {5, 8, 0, ","},  // unknown styles write nothing but the separator
    };
    for (const auto& c : cases) {
        CExportPreferences ex;
        ex.SetDateStyle(c.dateStyle);
        ex.SetTimeStyle(c.timeStyle);
        EXPECT_EQ(ex.GetDateTimeText(t, c.half), c.text)
            << "date style " << c.dateStyle << ", time style " << c.timeStyle;
    }
}

TEST_F(ExportTextTest, EdgesOfTheCount) {
    CExportPreferences ex;
    // A negative time gives an empty date and an empty time, so the separator stands alone.
    EXPECT_EQ(ex.GetDateTimeText(-1, 0), ",");
    ex.SetTimeStyle(CExportPreferences::kTimeClockTicks);
    // 2 * 1000 + 1, the half second being the odd tick.
    EXPECT_EQ(ex.GetTimeText(1000, 1), "2001");
    const platform::CalTime noon = Local(1970, 1, 1, 12, 0, 0);
    ex.SetDateStyle(CExportPreferences::kDateLotusSerial);
    EXPECT_EQ(ex.GetDateText(noon), "25569");
    ex.SetTimeStyle(CExportPreferences::kTimeLotusFraction);
    EXPECT_EQ(ex.GetTimeText(noon, 0), "0.500000");
    // Late on 31 December 1969 local is less than a day before the epoch: truncated to 0.
    EXPECT_EQ(ex.GetDateText(0), "25569");
}

TEST_F(ExportTextTest, FractionOfTheDayIgnoresTheProcessLocale) {
    CExportPreferences ex;
    ex.SetTimeStyle(CExportPreferences::kTimeLotusFraction);
    const platform::CalTime noon = Local(1970, 1, 1, 12, 0, 0);
    // Switched on before the text is made: a formatter that follows the C locale would write
    // 0,500000 here, and a comma could be taken for a field separator.
    test::CommaLocale comma;
    ASSERT_TRUE(comma.Active());
    EXPECT_EQ(ex.GetTimeText(noon, 0), "0.500000");
}

TEST_F(ExportTextTest, SeparatorsAndTheExportsOwnDecimalSettings) {
    CExportPreferences ex;
    ex.SetDateTimeSeparator('\t');
    ex.m_ExportDateTime.SetDateOrder(2);
    ex.m_ExportDateTime.SetDateSeparator('-');
    ex.m_ExportDateTime.SetTimeFormat(1);
    // A reference into ex, so the settings below take effect without being stored back.
    CDateTimePreferences& xtra = ex.m_ExportDateTime.GetDateTimePreferences();
    xtra.m_YearFormat = 1;
    xtra.m_HourLZ = 0;
    // With the control panel switched off, the decimal character set on the next line is the one
    // written: 03,5 instead of 03.5.
    xtra.m_Intl.m_UseControlPanel = 0;
    xtra.m_Intl.m_DecSepChar = ',';
    EXPECT_EQ(ex.GetDateTimeText(Local(2021, 7, 4, 9, 0, 3), 1), "2021-07-04\t9:00:03,5 AM");
}

TEST_F(ExportTextTest, DaylightSavingDayUsesLocalTime) {
    CExportPreferences ex;
    ex.SetTimeStyle(CExportPreferences::kTimeHms);
    // 14 March 2021, 02:00 EST jumps to 03:00 EDT; 07:30 UTC is 03:30 local.
    EXPECT_EQ(ex.GetDateTimeText(1615707000, 0), "03/14/21,03:30:00");
    // One hour less of elapsed time moves the local clock back two hours, from 03:30 to 01:30,
    // because the hour between was skipped.
    EXPECT_EQ(ex.GetDateTimeText(1615707000 - 3600, 0), "03/14/21,01:30:00");
}

TEST_F(ExportTextTest, CopyTakesEverySettingOfTheTree) {
    CExportPreferences source;
    source.SetDateStyle(2);
    source.SetDataSeparator(';');
    source.m_ExportDateTime.SetTimeSeparator('.');
    source.m_ExportInfo.SetExportStyle(0);
    CExportPreferences copy;
    copy.Copy(source);
    // The date style comes from the top level and the dots from the nested time settings. The last
    // dot is the decimal point of the half second, not a time separator.
    EXPECT_EQ(copy.GetDateTimeText(Local(1999, 3, 3, 14, 5, 7), 0), "062,14.05.07.0");
    EXPECT_EQ(copy.m_DataSeparator, ';');
    EXPECT_EQ(copy.m_ExportInfo.m_ExportStyle, 0);
}

TEST_F(ExportTextTest, DateToTime) {
    // Day 25569 is local midnight of 1 January 1970, not the UTC epoch, so in this zone the result
    // is 18000 and not 0.
    EXPECT_EQ(DateToTime(25569.0), Local(1970, 1, 1, 0, 0, 0));
    EXPECT_EQ(DateToTime(36222.5), Local(1999, 3, 3, 12, 0, 0));
    // Rounded to the nearest second: 0.4 s past noon falls back to noon, 0.6 s goes on to
    // 12:00:01.
    EXPECT_EQ(DateToTime(36222.5 + 0.4 / 86400), Local(1999, 3, 3, 12, 0, 0));
    EXPECT_EQ(DateToTime(36222.5 + 0.6 / 86400), Local(1999, 3, 3, 12, 0, 1));
    EXPECT_EQ(DateToTime(36222.0 - 0.2 / 86400), Local(1999, 3, 3, 0, 0, 0));  // rounds up a day
    // Below zero the whole part counts days back from 30 December 1899 while the fraction still
    // runs forward from midnight: -1 is the 29th and .25 is 06:00.
    EXPECT_EQ(DateToTime(-1.25), Local(1899, 12, 29, 6, 0, 0));
    // One day before 1 January 100 and, on the next line, one day after 31 December 9999: just
    // outside the range of OLE dates at either end, answered with 0.
    EXPECT_EQ(DateToTime(-657435.0), 0);
    EXPECT_EQ(DateToTime(2958466.0), 0);
    // 02:30 on 14 March 2021 does not exist here; mktime reads it as 03:30 daylight time.
    EXPECT_EQ(DateToTime(44269.0 + 2.5 / 24), 1615707000);
    std::tm local{};
    ASSERT_TRUE(platform::ToLocal(Local(2004, 2, 29, 23, 59, 59), local));
    // There and back through a double at the last second of a leap day, where a lost fraction
    // would show as another second and a wrong leap rule as another day.
    EXPECT_EQ(DateToTime(platform::OleDaysFromFields(local)), Local(2004, 2, 29, 23, 59, 59));
}

}  // namespace
}  // namespace pallix::test
