// Date and time formats: pictures <-> formats, the formatter's '#' flag, the formats the
// records build, the decimal separator and the system locale's conventions.
#include "ShellTestSupport.h"
#include "platform/DateTimeFormat.h"
#include "services/preferences/ControlPanelPreferences.h"
#include "services/preferences/DateTimePicture.h"
#include "services/preferences/DateTimePreferences.h"
#include "services/preferences/ExportDateTimePreferences.h"
#include "tests/support/CivilTime.h"

namespace pallix::test {
namespace {

// One row of a conversion table: the input and the exact output expected. Both directions use it,
// so from holds a picture in one test and a format in the other.
struct Conversion {
    const char* from;
    const char* to;
};

// The length of a run of letters chooses the code: d gives %#d, dd gives %d, ddd and dddd give the
// names. A length without a meaning of its own falls back to the number without zeros, so HHH
// becomes %#H and MMMMM becomes %#m. The era gg has no counterpart and vanishes, leaving the blank
// after it.
TEST(DateTimePictureTest, PictureToFormat) {
    const Conversion cases[] = {
        {"dd.MM.yyyy", "%d.%m.%Y"},
        {"h:mm:ss tt", "%#I:%M:%S %p"},
        {"M/d/yyyy", "%#m/%#d/%Y"},
        {"d/M/yyyy", "%#d/%#m/%Y"},
        {"dddd, MMMM dd, yyyy", "%A, %B %d, %Y"},
        {"ddd MMM yy", "%a %b %y"},
        {"HH:mm:ss", "%H:%M:%S"},
        {"H:m:s", "%#H:%#M:%#S"},
        {"HHH hhhh mmm sss", "%#H %#I %#M %#S"},
        {"yyy", "%#y"},
        {"y", "%#y"},
        {"yyyyy", "%#y"},
        {"MMMMM", "%#m"},
        {"ddddd", "%#d"},
        {"t", "%p"},
        {"ttt", "%p"},
        {"gg yyyy", " %Y"},
        {"'de' d", "'%#de' %#d"},  // quotes get no special treatment
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PictureToFormat(c.from), c.to) << c.from;
}

// This is not an exact inverse: %#Y and %#y both become y, which converts back to %#y. Codes
// without a picture vanish, as does an unfinished % at the end, so "%#j-%#" leaves only the
// hyphen.
TEST(DateTimePictureTest, FormatToPicture) {
    const Conversion cases[] = {
        {"%#m/%#d/%Y", "M/d/yyyy"},
        {"%H:%M:%S", "HH:mm:ss"},
        {"%#I:%M:%S %p", "h:mm:ss tt"},
        {"%A %B %a %b %d %m %y %I", "dddd MMMM ddd MMM dd MM yy hh"},
        {"%#H %#M %#S %#Y %#y %#d %#m", "H m s y y d M"},
        {"%j", ""},
        {"%%", ""},
        {"%#j-%#", "-"},
        {"%", ""},
        {"plain", "plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatToPicture(c.from), c.to) << c.from;
}

std::tm Make(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm = CivilTm(year, month, day, hour, minute, second);
    // timegm reads the fields as UTC, so the time zone of the test machine cannot shift the hour.
    timegm(&tm);  // fills the weekday and the day of the year
    return tm;
}

// 4 March 2005 is day 31 + 28 + 4 = 63 of the year, so %j gives 063 and %#j gives 63. Hour 0 is 12
// on the 12-hour clock and has no zero to remove. An unknown code such as %q yields nothing, while
// the text around it stays.
TEST(DateTimeFormatTest, WindowsFlagRemovesLeadingZeros) {
    const std::tm morning = Make(2005, 3, 4, 7, 8, 9);
    const std::tm midnight = Make(1999, 12, 31, 0, 0, 0);
    const std::tm afternoon = Make(2010, 1, 9, 14, 5, 7);
    struct Case {
        const std::tm* tm;
        const char* format;
        const char* text;
    };
    const Case cases[] = {
        {&morning, "%m/%d/%y %H:%M:%S", "03/04/05 07:08:09"},
        {&morning, "%#m/%#d/%#y %#H:%#M:%#S", "3/4/5 7:8:9"},
        {&morning, "%Y %#Y %j %#j", "2005 2005 063 63"},
        {&morning, "%a %A %b %B", "Fri Friday Mar March"},
        {&morning, "%I %#I %p", "07 7 AM"},
        {&midnight, "%I %#I %p %#H:%#M", "12 12 AM 0:0"},
        {&afternoon, "%I:%M %p", "02:05 PM"},
        {&afternoon, "%#I:%M:%S,5 %p", "2:05:07,5 PM"},
        {&midnight, "%#d.%m.%Y", "31.12.1999"},
        {&afternoon, "%c", "01/09/10 14:05:07"},
        {&afternoon, "%#x", "Saturday, January 9, 2010"},
        {&afternoon, "100%% %q", "100% "},
        {&afternoon, "%#", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::FormatDateTime(*c.tm, c.format), c.text) << c.format;
}

class DateTimeRecordTest : public ShellTest {};

TEST_F(DateTimeRecordTest, DateFormatsFollowOrderMaskAndZeros) {
    CDateTimePreferences dt;
    // The mask picks the parts: 1 is the month, 2 the day and 4 the year, so 7 takes all three and
    // 0 gives an empty format.
    EXPECT_EQ(dt.GetDateFormat(false, 7), "%m/%d/%y");
    EXPECT_EQ(dt.GetDatePicture(), "MM/dd/yy");
    EXPECT_EQ(dt.GetTimePicture(false), "HH:mm:ss");
    EXPECT_EQ(dt.GetDateFormat(false, 0), "");
    dt.m_DateOrder = 2;
    // Order 2 puts the year first. Mask 3 is 1 + 2 and drops it, and the separator that would
    // follow it has to go too.
    EXPECT_EQ(dt.GetDateFormat(false, 3), "%m/%d");
    dt.m_DateOrder = 1;
    dt.m_DateSeparator = '.';
    dt.m_YearFormat = 1;
    dt.m_DayLZ = 0;
    EXPECT_EQ(dt.GetDateFormat(false, 7), "%#d.%m.%Y");
    // The first argument forces a two-digit year even though m_YearFormat asks for four digits.
    EXPECT_EQ(dt.GetDateFormat(true, 7), "%#d.%m.%y");
    EXPECT_EQ(dt.GetDatePicture(), "d.MM.yyyy");
    dt.m_DateOrder = 9;  // anything else: month, day, year
    EXPECT_EQ(dt.GetDateFormat(false, 5), "%m.%Y");
}

TEST_F(DateTimeRecordTest, TimeFormatsFollowClockMaskAndFraction) {
    CDateTimePreferences dt;
    // In the time mask 4 stands for the seconds, and 3 gives hours and minutes.
    EXPECT_EQ(dt.GetTimeFormat(false, 4, false, '0'), "%S");
    EXPECT_EQ(dt.GetTimeFormat(false, 7, true, '5'), "%H:%M:%S.5");
    dt.m_TimeFormat = 1;
    // The first argument forces the 24-hour clock although m_TimeFormat now selects the 12-hour
    // one.
    EXPECT_EQ(dt.GetTimeFormat(true, 7, false, '0'), "%H:%M:%S");
    EXPECT_EQ(dt.GetTimePicture(true), "HH:mm:ss");
    dt.m_HourLZ = 0;
    // The record's own decimal separator counts only once the system's is switched off. The
    // fraction then follows the seconds and comes before the AM/PM mark.
    dt.m_Intl.m_UseControlPanel = 0;
    dt.m_Intl.m_DecSepChar = ',';
    EXPECT_EQ(dt.GetTimeFormat(false, 7, true, '5'), "%#I:%M:%S,5 %p");
    EXPECT_EQ(dt.GetTimePicture(false), "h:mm:ss tt");
    EXPECT_EQ(dt.GetTimeFormat(false, 0, false, '0'), " %p");
    EXPECT_EQ(dt.GetDateTimeFormat(true, true, 7, 3, false, '0'), "%m/%d/%y %#H:%M");
    EXPECT_EQ(dt.GetTimeSeparator(), ':');
}

TEST_F(DateTimeRecordTest, SettersReturnThePreviousValue) {
    CDateTimePreferences dt;
    EXPECT_EQ(dt.SetDateOrder(2), 0);
    EXPECT_EQ(dt.SetTimeFormat(1), 0);
    EXPECT_EQ(dt.SetDateSeparator('-'), '/');
    EXPECT_EQ(dt.SetTimeSeparator('.'), ':');
    // Getting the point back proves that the previous call stored it and did not merely return the
    // old value.
    EXPECT_EQ(dt.SetTimeSeparator(':'), '.');
    EXPECT_EQ(dt.GetDateFormat(false, 7), "%y-%m-%d");
}

// The record has separator fields of its own, but its formats are built by a second record that it
// owns. Each setter has to reach both, or the formats would lag behind.
TEST_F(DateTimeRecordTest, ExportFormatsFollowTheSettersAtOnce) {
    CExportDateTimePreferences ex;
    ex.SetTimeSeparator('.');
    EXPECT_EQ(ex.GetTimeFormat(7, false, '0'), "%H.%M.%S");
    EXPECT_EQ(ex.SetDateOrder(1), 0);
    EXPECT_EQ(ex.GetDateFormat(7), "%d/%m/%y");
    // A value the editors do not offer is not copied into the owned record.
    EXPECT_EQ(ex.SetDateSeparator(','), '/');
    EXPECT_EQ(ex.m_DateSeparator, ',');
    EXPECT_EQ(ex.GetDateFormat(7), "%d/%m/%y");
    // 5 is no valid clock choice for the owned record, so mask 3 still gives 24-hour hours and
    // minutes.
    ex.SetTimeFormat(5);
    EXPECT_EQ(ex.GetTimeFormat(3, false, '0'), "%H.%M");
}

TEST_F(DateTimeRecordTest, StoredSeparatorOutsideTheChoicesIsNotCopied) {
    // 44 is the character code of the comma. The outer field keeps it, while the formats use the
    // hyphen stored for the owned record.
    Put("Preferences\\Export\\DateTime", "DateSeparator", 44);
    Put("Preferences\\Export\\DateTime\\DateTimeXtra", "DateSeparator", '-');
    CExportDateTimePreferences ex;
    ex.LoadAll("");
    EXPECT_EQ(ex.m_DateSeparator, 44);
    EXPECT_EQ(ex.GetDateFormat(7), "%m-%d-%y");
}

class DecimalSeparatorTest : public ShellTest {};

TEST_F(DecimalSeparatorTest, UnknownSystemSeparatorFallsBackToTheOwnChoice) {
    CIntlPreferences intl;  // system settings not read yet
    // This call edits a character buffer in place, and the one below takes a std::string. Every
    // point is replaced, not just the first, so both numbers in "12.5;0.25" change.
    char text[] = "12.5";
    EXPECT_STREQ(intl.ReplaceDecimalPoint(text, '.'), "12.5");
    intl.m_DecSepChar = ',';
    std::string other = "12.5;0.25";
    EXPECT_EQ(intl.ReplaceDecimalPoint(other, '.'), "12,5;0,25");
}

TEST_F(DecimalSeparatorTest, SystemSeparatorWinsWhenChosen) {
    platform::LocaleConventions german{"dddd, d. MMMM yyyy", "dd.MM.yy", "HH:mm:ss", ','};
    // The override must be in place before LoadAll, which reads the system's conventions.
    platform::SetLocaleOverride(&german);
    CIntlPreferences intl;
    intl.LoadAll("");
    // A third character, neither the point nor the system's comma, shows which source each result
    // comes from.
    intl.m_DecSepChar = ';';
    std::string text = "12.5";
    EXPECT_EQ(intl.ReplaceDecimalPoint(text, '.'), "12,5");
    intl.m_UseControlPanel = 0;
    EXPECT_EQ(intl.GetDecimalSeparator(), ';');
    intl.m_DecSepChar = 0;  // a NUL would cut every number
    EXPECT_EQ(intl.GetDecimalSeparator(), '.');
}

TEST_F(DecimalSeparatorTest, ControlPanelRecordConvertsTheLocalePictures) {
    platform::LocaleConventions british{"dd MMMM yyyy", "d/M/yyyy", "h:mm:ss tt", '.'};
    platform::SetLocaleOverride(&british);
    CControlPanelPreferences cp;
    // NUL marks a record that has not read the system yet.
    EXPECT_EQ(cp.GetDecimalSeparator(), '\0');
    cp.Load("ignored");
    EXPECT_EQ(cp.GetShortDateFormat(), "%#d/%#m/%Y");
    EXPECT_EQ(cp.GetLongDateFormat(), "%d %B %Y");
    EXPECT_EQ(cp.GetTimeFormat(), "%#I:%M:%S %p");
    EXPECT_EQ(cp.GetDecimalSeparator(), '.');
    // A failed read keeps what was there.
    platform::SetLocaleOverride(nullptr, true);
    cp.Load("");
    EXPECT_EQ(cp.GetShortDateFormat(), "%#d/%#m/%Y");
    CControlPanelPreferences copy;
    copy.Copy(cp);
    EXPECT_EQ(copy.GetTimeFormat(), "%#I:%M:%S %p");
    // Saving reports success but writes nothing, because these values belong to the system and not
    // to the store.
    EXPECT_TRUE(cp.Save(""));
    EXPECT_TRUE(Stored().empty());
}

// No override is set, so the pictures depend on the machine running the test. Only their being
// present can be checked.
TEST_F(DecimalSeparatorTest, SystemLocaleGivesUsablePictures) {
    CControlPanelPreferences cp;
    cp.Load("");
    EXPECT_FALSE(cp.GetShortDateFormat().empty());
    EXPECT_FALSE(cp.GetTimeFormat().empty());
    EXPECT_NE(cp.GetDecimalSeparator(), '\0');
}

// The zone t is removed and AP in either case becomes tt, so "h:mm:ss AP t" ends as "h:mm:ss tt".
// Milliseconds go together with the point before them. A quoted letter is plain text and stays, as
// in "d 'a' MMM".
TEST(LocaleInfoTest, QtFormatsBecomePictures) {
    const std::pair<const char*, const char*> cases[] = {
        {"h:mm:ss AP t", "h:mm:ss tt"},
        {"HH:mm:ss t", "HH:mm:ss"},
        {"h:mm:ss", "H:mm:ss"},  // Qt's h without AM/PM is a 24-hour hour
        {"h:mm ap", "h:mm tt"},
        {"dddd, MMMM d, yyyy", "dddd, MMMM d, yyyy"},
        {"d 'a' MMM", "d 'a' MMM"},
        {"HH:mm:ss.zzz", "HH:mm:ss"},
        // The zone goes with its brackets and blanks, wherever it stands.
        {"H:mm:ss (t)", "H:mm:ss"},
        {"t HH:mm:ss", "HH:mm:ss"},
        {"HH:mm:ss [tttt]", "HH:mm:ss"},
        {"h:mm:ss AP, t", "h:mm:ss tt"},
    };
    for (const auto& [qt, picture] : cases)
        EXPECT_EQ(platform::QtFormatToPicture(QString::fromUtf8(qt)), picture) << qt;
}

}  // namespace
}  // namespace pallix::test
