// The chart window's dialogs: the value axis settings, the date-time axis settings with
// their spin and calendar buttons, and the calendar.
#include <QTest>
#include <string>
#include <vector>

#include "applets/common/ui/CalendarForm.h"
#include "applets/common/ui/XAxisSettingsForm.h"
#include "applets/common/ui/YAxisSettingsForm.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix::applets {
namespace {

using pallix::test::SaveScreenshot;
using pallix::test::ScriptedUi;

// Dates in these dialogs are counted in days from here, so 1900-01-01 is day 2 and 2002-07-11 is
// day 37448.
const QDate kDayZero(1899, 12, 30);

// Gives a whole number, since a time of day would be the fraction. An invalid date must not be
// passed, because QDate::daysTo() answers 0 for it, which looks like day zero.
double DateTime(int y, int m, int d) {
    return static_cast<double>(kDayZero.daysTo(QDate(y, m, d)));
}

TEST(YAxisSettingsTest, EachValueFieldIsOpenWhileItsAxisEndIsSetByHand) {
    TYAxisSettingsDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Y Axis Settings"));
    EXPECT_EQ(dialog.size(), QSize(239, 234));
    EXPECT_EQ(dialog.AutomaticCheckBox->text(), QStringLiteral("Automatic Max and Min"));
    EXPECT_TRUE(dialog.OKButton->isDefault());

    // click() toggles the box as a user would, so its handler runs. Checked means the program
    // chooses the maximum and the field closes, while the minimum stays open.
    dialog.AutomaticMaximumCheckBox->click();
    EXPECT_FALSE(dialog.MaximumEdit->isEnabled());
    EXPECT_TRUE(dialog.MinimumEdit->isEnabled());
    dialog.AutomaticMaximumCheckBox->click();
    EXPECT_TRUE(dialog.MaximumEdit->isEnabled());
    dialog.AutomaticIncrementCheckBox->click();
    EXPECT_FALSE(dialog.IncrementEdit->isEnabled());

    // The whole axis automatic: neither end nor its value can be set.
    dialog.AutomaticCheckBox->click();
    EXPECT_FALSE(dialog.AutomaticMaximumCheckBox->isEnabled());
    EXPECT_FALSE(dialog.AutomaticMinimumCheckBox->isEnabled());
    EXPECT_FALSE(dialog.MaximumEdit->isEnabled());
    EXPECT_FALSE(dialog.MinimumEdit->isEnabled());
    // Both end boxes are unchecked at this point, so taking back the overall setting opens both
    // value fields again.
    dialog.AutomaticCheckBox->click();
    EXPECT_TRUE(dialog.MaximumEdit->isEnabled());
    EXPECT_TRUE(dialog.MinimumEdit->isEnabled());

    dialog.MaximumEdit->setText(QStringLiteral("75.5"));
    dialog.MinimumEdit->setText(QStringLiteral("60"));
    // The dialog itself does not refuse an increment of 0: OK below still closes it with 1.
    dialog.IncrementEdit->setText(QStringLiteral("0"));
    SaveScreenshot(dialog, QStringLiteral("cressel-y-axis-settings"));
    dialog.show();
    dialog.CancelButton->click();
    EXPECT_EQ(dialog.result(), 2);
    dialog.show();
    dialog.OKButton->click();
    EXPECT_EQ(dialog.result(), 1);
}

TEST(XAxisSettingsTest, FieldsCarryTheirTagsAndFirstTexts) {
    TXAxisSettingsDialog dialog;
    // The leading blank belongs to the title.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral(" X Axis Settings"));
    EXPECT_EQ(dialog.size(), QSize(328, 236));
    // Listed in tag order: 1 to 6 are the maximum row, 7 to 12 the minimum row and 13 to 16 the
    // increment row, which starts at days.
    const std::vector<TARGRightJustEdit*> fields = {
        dialog.MaxYearEdit,   dialog.MaxMonthEdit,  dialog.MaxDayEdit,    dialog.MaxHourEdit,
        dialog.MaxMinuteEdit, dialog.MaxSecondEdit, dialog.MinYearEdit,   dialog.MinMonthEdit,
        dialog.MinDayEdit,    dialog.MinHourEdit,   dialog.MinMinuteEdit, dialog.MinSecondEdit,
        dialog.IncDayEdit,    dialog.IncHourEdit,   dialog.IncMinuteEdit, dialog.IncSecondEdit};
    // Read by row: maximum 2002-07-11 12:00:00, minimum 2002-07-11 00:00:00, increment 90 days.
    const std::vector<const char*> texts = {"2002", "07", "11", "12", "00", "00", "2002", "07",
                                            "11",   "00", "00", "00", "90", "00", "00",   "00"};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i]->Tag, static_cast<int>(i) + 1);
        EXPECT_EQ(fields[i]->text(), QString::fromLatin1(texts[i])) << i;
    }
    EXPECT_EQ(dialog.CSpinButton1->toolTip(), QStringLiteral("Change selected field"));
    EXPECT_EQ(dialog.SpeedButton2->toolTip(), QStringLiteral("Show calendar"));
    SaveScreenshot(dialog, QStringLiteral("cressel-x-axis-settings"));
}

TEST(XAxisSettingsTest, MaximumFieldsStayClosedWhileAutomaticMaxIsChecked) {
    TXAxisSettingsDialog dialog;
    dialog.AutomaticMaximumCheckBox->click();
    // Looks at the whole maximum row, so one field opened by another box's handler is enough to
    // fail.
    const auto allClosed = [&] {
        for (auto* field : dialog.MaxFields)
            if (field->isEnabled()) return false;
        return true;
    };
    EXPECT_TRUE(allClosed());
    // The overall box is clicked on and off again, and the minimum box a second time after that.
    // The order matters, because click() does nothing on a disabled box.
    for (QCheckBox* other : {dialog.AutomaticMinimumCheckBox, dialog.AutomaticIncrementCheckBox,
                             dialog.InvertedCheckBox, dialog.AutomaticCheckBox,
                             dialog.AutomaticCheckBox, dialog.AutomaticMinimumCheckBox}) {
        other->click();
        EXPECT_TRUE(allClosed()) << other->text().toStdString();
    }
    // The minimum box was clicked twice and is unchecked again, so its row is open. This shows
    // that the other handlers did work and did not simply close everything.
    EXPECT_TRUE(dialog.MinFields[0]->isEnabled());
}

class XAxisSpinTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dialog.show();
        dialog.activateWindow();
        // The spin buttons act on the field that has the focus, and a widget gets the focus only
        // in an active window. Without this wait the clicks could come too early.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    // The user clicks into the field, then on an arrow of the spin button.
    void Click(QWidget* field, TCSpinButton* spin, bool up, int times = 1) {
        // This first click picks the field that all following arrow clicks change.
        QTest::mouseClick(field, Qt::LeftButton);
        for (int i = 0; i < times; ++i)
            QTest::mouseClick(up ? spin->UpButton : spin->DownButton, Qt::LeftButton);
    }
    // Fills only year, month and day; the three time fields of the row keep their texts.
    void Row(const std::array<TARGRightJustEdit*, 6>& row, const char* y, const char* m,
             const char* d) {
        row[0]->setText(QString::fromLatin1(y));
        row[1]->setText(QString::fromLatin1(m));
        row[2]->setText(QString::fromLatin1(d));
    }
    // Members are built in this order and destroyed in reverse, so these two are in place before
    // the dialog exists and remain until it is gone.
    ScriptedUi ui;
    platform::ScopedUi scoped{ui};
    TXAxisSettingsDialog dialog;
};

TEST_F(XAxisSpinTest, TheArrowsChangeTheFieldLastClickedWithinTheirLimits) {
    struct Case {
        // Selects both the field and the spin button of its row, using the numbering checked in
        // the test of the tags above.
        int tag;
        const char* start;
        bool up;
        int times;
        const char* expected;
    };
    // Most cases click more often than the limit allows, so the extra clicks must change nothing:
    // "02" down three times reaches "1" and stays. A step writes the number without a leading
    // zero, while a refused step leaves the text untouched.
    const Case cases[] = {
        {4, "22", true, 3, "23"},     // hour stops at 23
        {5, "58", true, 3, "59"},     // minute stops at 59
        {12, "57", true, 5, "59"},    // second of the minimum row
        {13, "119", true, 3, "120"},  // increment days stop at 120
        {14, "22", true, 2, "23"},    // increment hours
        {16, "58", true, 2, "59"},    // increment seconds
        {7, "1901", false, 3, "1900"},
        {1, "2049", true, 3, "2050"},
        {2, "02", false, 3, "1"},
        {8, "11", true, 3, "12"},
        {6, "01", false, 3, "0"},
        {15, "00", false, 1, "00"},  // nothing below 0: the text stays as it was
    };
    for (const Case& c : cases) {
        // Turns the tag into a row and a position within it: 12 is MinFields[5] and 15 is
        // IncFields[2], the increment minutes.
        TARGRightJustEdit* field = c.tag <= 6    ? dialog.MaxFields[c.tag - 1]
                                   : c.tag <= 12 ? dialog.MinFields[c.tag - 7]
                                                 : dialog.IncFields[c.tag - 13];
        field->setText(QString::fromLatin1(c.start));
        TCSpinButton* spin = c.tag <= 6    ? dialog.CSpinButton1
                             : c.tag <= 12 ? dialog.CSpinButton2
                                           : dialog.CSpinButton3;
        Click(field, spin, c.up, c.times);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.expected)) << "tag " << c.tag;
        // The arrows must not take the focus, or the second click of a series would find no field
        // to change.
        EXPECT_EQ(dialog.FocusedControl(), field);
    }
    // Running into a limit is silent; no message appears for a refused step.
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(XAxisSpinTest, YearAndMonthShortenTheDayToTheirMonth) {
    // 2004 is a leap year and 2005 is not, so one step of the year makes the 29th invalid and the
    // day has to follow.
    Row(dialog.MaxFields, "2004", "02", "29");
    Click(dialog.MaxYearEdit, dialog.CSpinButton1, true);
    EXPECT_EQ(dialog.MaxYearEdit->text(), QStringLiteral("2005"));
    EXPECT_EQ(dialog.MaxDayEdit->text(), QStringLiteral("28"));

    Row(dialog.MaxFields, "2005", "01", "31");
    Click(dialog.MaxMonthEdit, dialog.CSpinButton1, true);
    // The stepped month reads "2", not "02", and the day drops from 31 to 28 in the same step.
    EXPECT_EQ(dialog.MaxMonthEdit->text(), QStringLiteral("2"));
    EXPECT_EQ(dialog.MaxDayEdit->text(), QStringLiteral("28"));

    // The day stops at its month's end: 29 in a leap February.
    Row(dialog.MinFields, "2004", "02", "27");
    // From 27 the first two clicks give 28 and 29; the other two are refused.
    Click(dialog.MinDayEdit, dialog.CSpinButton2, true, 4);
    EXPECT_EQ(dialog.MinDayEdit->text(), QStringLiteral("29"));
    // A day that fits the new month stays.
    Row(dialog.MinFields, "2004", "03", "15");
    Click(dialog.MinMonthEdit, dialog.CSpinButton2, false);
    EXPECT_EQ(dialog.MinDayEdit->text(), QStringLiteral("15"));
}

TEST_F(XAxisSpinTest, AFieldOfAnotherRowOrNoFieldIsLeftAlone) {
    // This spin button serves the maximum row only. The chosen field is in the minimum row, so
    // neither of the two years may move.
    Click(dialog.MinYearEdit, dialog.CSpinButton1, true);
    EXPECT_EQ(dialog.MinYearEdit->text(), QStringLiteral("2002"));
    EXPECT_EQ(dialog.MaxYearEdit->text(), QStringLiteral("2002"));
    // With the focus on a button no field is chosen, and the increment stays at its first value.
    dialog.CancelButton->setFocus();
    QTest::mouseClick(dialog.CSpinButton3->UpButton, Qt::LeftButton);
    EXPECT_EQ(dialog.IncDayEdit->text(), QStringLiteral("90"));

    // A text that is no number: the platform's conversion error.
    dialog.MaxHourEdit->setText(QStringLiteral("x1"));
    // The text is converted before the step. When that fails, one message appears and the field
    // keeps what the user typed.
    Click(dialog.MaxHourEdit, dialog.CSpinButton1, true);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("'x1' is not a valid integer value"));
    EXPECT_EQ(dialog.MaxHourEdit->text(), QStringLiteral("x1"));
}

TEST(XAxisCalendarTest, TheCalendarPicksTheRowsDateAndLeavesItsTime) {
    ScriptedUi ui;
    platform::ScopedUi scoped(ui);
    TCalendarDialog calendar;
    TXAxisSettingsDialog dialog;
    // The dialog only points to the calendar, which is declared before it and therefore outlives
    // it.
    dialog.CalendarDialog = &calendar;
    dialog.MinHourEdit->setText(QStringLiteral("13"));
    // The script plays the user while the calendar is open: it receives the dialog, changes its
    // date and returns the result, here 1 as from OK.
    ui.dialogScripts.push_back([&](QDialog& shown) {
        EXPECT_EQ(&shown, &calendar);
        // The row's date must already be set when the calendar opens, taken from the texts 2002,
        // 07 and 11.
        EXPECT_DOUBLE_EQ(calendar.SelectedDate, DateTime(2002, 7, 11));
        calendar.SelectedDate = DateTime(2003, 2, 5);
        return 1;
    });
    dialog.SpeedButton2Click();
    EXPECT_EQ(dialog.MinYearEdit->text(), QStringLiteral("2003"));
    // The calendar's date is written with two digits, unlike a value stepped by the spin buttons.
    EXPECT_EQ(dialog.MinMonthEdit->text(), QStringLiteral("02"));
    EXPECT_EQ(dialog.MinDayEdit->text(), QStringLiteral("05"));
    EXPECT_EQ(dialog.MinHourEdit->text(), QStringLiteral("13"));
    // The second speed button belongs to the minimum row, so the maximum row must not change.
    EXPECT_EQ(dialog.MaxYearEdit->text(), QStringLiteral("2002"));

    // Cancelled: the row stays.
    ui.dialogScripts.push_back([&](QDialog&) {
        // The calendar's own date does change here. Only the result 2 tells the settings dialog to
        // ignore it.
        calendar.SelectedDate = DateTime(1999, 1, 1);
        return 2;
    });
    dialog.SpeedButton1Click();
    EXPECT_EQ(dialog.MaxYearEdit->text(), QStringLiteral("2002"));

    // A row that names no date does not open the calendar.
    dialog.MaxDayEdit->setText(QStringLiteral("31"));
    dialog.MaxMonthEdit->setText(QStringLiteral("02"));
    dialog.SpeedButton1Click();
    // Two dialogs ran for three clicks: February 31 failed while the date was being put together,
    // before the calendar could open.
    EXPECT_EQ(ui.dialogsRun, 2);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Invalid argument to date encode"));
}

class CalendarTest : public ::testing::Test {
  protected:
    void Show(int y, int m, int d) {
        calendar.SelectedDate = DateTime(y, m, d);
        // The date reaches the grid when the window is shown, and showing a window already visible
        // raises no new show event. Hiding it first lets a test call this repeatedly.
        calendar.hide();
        calendar.show();
    }
    // Reads the grid itself, so that it can be compared independently of SelectedDate and the
    // three fields.
    QDate Shown() const { return calendar.CCalendar1->CalendarDate(); }
    ScriptedUi ui;
    platform::ScopedUi scoped{ui};
    TCalendarDialog calendar;
};

TEST_F(CalendarTest, ShowingPutsTheDateOnTheGridAndInTheFields) {
    EXPECT_EQ(calendar.windowTitle(), QStringLiteral("CalendarDialog"));
    EXPECT_EQ(calendar.size(), QSize(340, 251));
    // A new calendar stands at day zero until its caller sets a date, which has to happen before
    // it is shown.
    EXPECT_EQ(calendar.SelectedDate, 0);
    EXPECT_EQ(calendar.CCalendar1->firstDayOfWeek(), Qt::Sunday);
    Show(2002, 7, 11);
    EXPECT_EQ(Shown(), QDate(2002, 7, 11));
    EXPECT_EQ(calendar.YearEdit->text(), QStringLiteral("2002"));
    // Month and day carry no leading zero here, unlike in the rows of the axis dialog.
    EXPECT_EQ(calendar.MonthEdit->text(), QStringLiteral("7"));
    EXPECT_EQ(calendar.DayEdit->text(), QStringLiteral("11"));
    EXPECT_EQ(calendar.Label3->text(), QStringLiteral("Thursday, July 11, 2002"));
    SaveScreenshot(calendar, QStringLiteral("cressel-calendar"));

    // The user picks a day on the grid.
    calendar.CCalendar1->setSelectedDate(QDate(2002, 7, 24));
    // A pick on the grid goes the other way: it updates SelectedDate, from which the caller takes
    // the answer, and the fields along with it.
    EXPECT_DOUBLE_EQ(calendar.SelectedDate, DateTime(2002, 7, 24));
    EXPECT_EQ(calendar.DayEdit->text(), QStringLiteral("24"));
    calendar.Button1->click();
    EXPECT_EQ(calendar.result(), 1);
}

TEST_F(CalendarTest, SpinButtonsMoveOneElementAndKeepTheDateValid) {
    struct Case {
        QDate from;
        // The handler is called directly through a member pointer, so one table covers all six
        // arrows without mouse clicks.
        void (TCalendarDialog::*button)();
        QDate expected;
    };
    // A step never carries into the next element: April 30 does not become May 1, and December
    // does not become January. Where a new month or year is too short, the day falls to its last
    // one, so January 31 gives February 29 in 2004 and 28 in 2005.
    const Case cases[] = {
        {{2004, 1, 31}, &TCalendarDialog::MonthSpinButtonUpClick, {2004, 2, 29}},
        {{2005, 1, 31}, &TCalendarDialog::MonthSpinButtonUpClick, {2005, 2, 28}},
        {{2005, 3, 31}, &TCalendarDialog::MonthSpinButtonDownClick, {2005, 2, 28}},
        {{2004, 2, 29}, &TCalendarDialog::YearSpinButtonUpClick, {2005, 2, 28}},
        {{2005, 4, 30}, &TCalendarDialog::DaySpinButtonUpClick, {2005, 4, 30}},
        {{2005, 4, 29}, &TCalendarDialog::DaySpinButtonUpClick, {2005, 4, 30}},
        {{2005, 4, 1}, &TCalendarDialog::DaySpinButtonDownClick, {2005, 4, 1}},
        {{1900, 5, 5}, &TCalendarDialog::YearSpinButtonDownClick, {1900, 5, 5}},
        {{2100, 5, 5}, &TCalendarDialog::YearSpinButtonUpClick, {2100, 5, 5}},
        {{2005, 12, 5}, &TCalendarDialog::MonthSpinButtonUpClick, {2005, 12, 5}},
        {{2005, 1, 5}, &TCalendarDialog::MonthSpinButtonDownClick, {2005, 1, 5}},
        // No month length is known for 2100: the day cannot be fitted, so nothing moves.
        {{2100, 1, 31}, &TCalendarDialog::MonthSpinButtonUpClick, {2100, 1, 31}},
    };
    for (const Case& c : cases) {
        Show(c.from.year(), c.from.month(), c.from.day());
        (calendar.*c.button)();
        EXPECT_EQ(Shown(), c.expected) << c.from.toString(Qt::ISODate).toStdString();
        // Grid, stored date and fields must agree after each step, also after one that was
        // refused.
        EXPECT_DOUBLE_EQ(calendar.SelectedDate, kDayZero.daysTo(c.expected));
        EXPECT_EQ(calendar.DayEdit->text(), QString::number(c.expected.day()));
        EXPECT_EQ(calendar.MonthEdit->text(), QString::number(c.expected.month()));
    }
    // The last case was refused, so the long text still names its starting date.
    EXPECT_EQ(calendar.Label3->text(), QStringLiteral("Sunday, January 31, 2100"));
    // The real buttons reach the same handlers.
    Show(2004, 1, 31);
    QTest::mouseClick(calendar.MonthSpinButton->UpButton, Qt::LeftButton);
    EXPECT_EQ(Shown(), QDate(2004, 2, 29));
}

TEST_F(CalendarTest, TypingStopsAtTheFieldsLimitAndEnterMovesTheGrid) {
    Show(2002, 7, 11);
    calendar.YearEdit->clear();
    // The fifth character is dropped, not the first, so the field keeps "1234".
    QTest::keyClicks(calendar.YearEdit, QStringLiteral("12345"));
    EXPECT_EQ(calendar.YearEdit->text(), QStringLiteral("1234"));
    // A full field can still be corrected, and Enter takes the whole year.
    QTest::keyClick(calendar.YearEdit, Qt::Key_Backspace);
    // Backspace leaves "123", which makes room for one more character.
    QTest::keyClicks(calendar.YearEdit, QStringLiteral("8"));
    EXPECT_EQ(calendar.YearEdit->text(), QStringLiteral("1238"));
    calendar.YearEdit->setText(QStringLiteral("2005"));
    QTest::keyClick(calendar.YearEdit, Qt::Key_Return);
    EXPECT_EQ(Shown(), QDate(2005, 7, 11));
    // Enter in a field only applies it. In a dialog the key could also press the default button,
    // and that would close the calendar.
    EXPECT_TRUE(calendar.isVisible());

    calendar.MonthEdit->clear();
    QTest::keyClicks(calendar.MonthEdit, QStringLiteral("123"));
    EXPECT_EQ(calendar.MonthEdit->text(), QStringLiteral("12"));
    // The key on the number pad works like Return. Only the month is new; year 2005 and day 11
    // stay.
    QTest::keyClick(calendar.MonthEdit, Qt::Key_Enter);
    EXPECT_EQ(Shown(), QDate(2005, 12, 11));
    // Four characters in the day field, as in the year's.
    calendar.DayEdit->clear();
    QTest::keyClicks(calendar.DayEdit, QStringLiteral("00319"));
    // The limit counts characters, not the value: "0031" fills the field and is read as 31.
    EXPECT_EQ(calendar.DayEdit->text(), QStringLiteral("0031"));
    QTest::keyClick(calendar.DayEdit, Qt::Key_Return);
    EXPECT_EQ(Shown(), QDate(2005, 12, 31));

    // A day the month lacks leaves the grid.
    calendar.MonthEdit->setText(QStringLiteral("2"));
    QTest::keyClick(calendar.MonthEdit, Qt::Key_Return);
    // February 31 does not exist, so the grid keeps December 31. This is not reported, while a
    // text that is no number is, as the next step shows.
    EXPECT_EQ(Shown(), QDate(2005, 12, 31));
    EXPECT_TRUE(ui.messages.empty());
    calendar.DayEdit->setText(QStringLiteral("x"));
    QTest::keyClick(calendar.DayEdit, Qt::Key_Return);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("'x' is not a valid integer value"));

    // Left and Right are swallowed.
    calendar.YearEdit->setText(QStringLiteral("2005"));
    // If the field took the keys, one Left and two Rights would move the cursor from 2 to 3. The
    // unequal numbers keep them from cancelling out unnoticed.
    calendar.YearEdit->setCursorPosition(2);
    QTest::keyClick(calendar.YearEdit, Qt::Key_Left);
    QTest::keyClick(calendar.YearEdit, Qt::Key_Right);
    QTest::keyClick(calendar.YearEdit, Qt::Key_Right);
    EXPECT_EQ(calendar.YearEdit->cursorPosition(), 2);
}

}  // namespace
}  // namespace pallix::applets
