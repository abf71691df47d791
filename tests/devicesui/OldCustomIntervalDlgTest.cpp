// The custom interval dialog and the small controls of the launch dialogs.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "devices/ui/DelayIntervalCtrl.h"
#include "devices/ui/OldCustomIntervalDlg.h"
#include "devices/ui/TriangleCtrl.h"
#include "platform/qt/LocaleInfo.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

using Custom = COldCustomIntervalDlg;

// Drives the custom interval dialog by hand: a test builds it, calls OnInitDialog itself, then
// finds the controls by object name, which is the control id written as a number. A time set in
// the field reaches m_Interval, and the duration text is read again after a direct OnTimer call.
// The services passed in supply the time separator; without them the system's locale is read. The
// remaining tests take the interval control and the triangle button on their own.
DeviceDlgServices SeparatedBy(char separator) {
    DeviceDlgServices services;
    services.formats = [separator] { return DateTimeFormats{"%x", "%X", separator}; };
    return services;
}

CDelayDateTimeCtrl* TimeField(QWidget& dialog) {
    return dialog.findChild<CDelayDateTimeCtrl*>(QString::number(Custom::kIdTime));
}

TEST(OldCustomIntervalDlg, StartsAtOneSecondAndShowsTheDurationAsTheUserTypes) {
    // 2K of memory: 1800 samples.
    Custom dialog(1800, nullptr, SeparatedBy(':'));
    dialog.OnInitDialog();
    CDelayDateTimeCtrl* field = TimeField(dialog);
    ASSERT_NE(field, nullptr);
    // The placeholder is gone.
    EXPECT_TRUE(dialog.findChildren<QLineEdit*>(QString::number(Custom::kIdTime)).isEmpty());
    EXPECT_EQ(field->time(), QTime(0, 0, 1));
    EXPECT_EQ(field->displayFormat(), QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QString::number(Custom::kIdLabel))->text(),
              QStringLiteral("HH:MM:SS"));
    // The duration is the interval times the sample count: 1 second x 1800 samples is 1800
    // seconds, or 30 minutes.
    EXPECT_EQ(dialog.GetDurationText(), QStringLiteral("1 Secs  (30 Mins)"));
    EXPECT_TRUE(dialog.IsTimerRunning());

    field->setTime(QTime(0, 1, 30));
    // The tick is called directly, so the test does not wait for the real timer. 90 seconds x 1800
    // samples is 162000 seconds, which is 45 hours, or 1 day and 21 hours.
    dialog.OnTimer();
    EXPECT_EQ(dialog.GetDurationText(), QStringLiteral("1 Mins, 30 Secs  (1 Days, 21 Hrs)"));
    EXPECT_EQ(dialog.m_Interval.GetInterval().GetHalfSeconds(), 180);

    dialog.show();
    test::SaveScreenshot(dialog, QStringLiteral("custom_interval_dialog"));
    dialog.findChild<QPushButton*>(QString::number(Custom::kIdOk))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.IsTimerRunning());
}

TEST(OldCustomIntervalDlg, TheFieldStaysBetweenOneSecondAndNineHours) {
    Custom dialog(1800, nullptr, SeparatedBy(':'));
    dialog.OnInitDialog();
    CDelayDateTimeCtrl* field = TimeField(dialog);
    ASSERT_NE(field, nullptr);
    // Times out of range are pulled to the nearer limit instead of being refused.
    field->setTime(QTime(0, 0, 0));
    EXPECT_EQ(field->time(), QTime(0, 0, 1));
    field->setTime(QTime(10, 0, 0));
    EXPECT_EQ(field->time(), QTime(9, 0, 0));
    // 9 hours x 3600 x 2 is 64800 half-seconds, so the interval holds the limited time and not the
    // ten hours that were set.
    EXPECT_EQ(dialog.m_Interval.GetInterval().GetHalfSeconds(), 64800);
    // An interval the range refuses is not shown.
    EXPECT_FALSE(dialog.m_Interval.SetInterval(CInterval(0, 1, 0, 9, 0)));
    // CInterval takes half-seconds, seconds, minutes, hours and days in that order, so the refused
    // value was 9 hours and 1 second, one second past the limit.
    EXPECT_EQ(field->time(), QTime(9, 0, 0));
}

TEST(OldCustomIntervalDlg, TheLabelAndFieldUseTheUsersTimeSeparator) {
    Custom dialog(1800, nullptr, SeparatedBy('.'));
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.findChild<QLabel*>(QString::number(Custom::kIdLabel))->text(),
              QStringLiteral("HH.MM.SS"));
    EXPECT_EQ(TimeField(dialog)->displayFormat(), QStringLiteral("HH.mm.ss"));
    EXPECT_EQ(TimeField(dialog)->text(), QStringLiteral("00.00.01"));
}

TEST(OldCustomIntervalDlg, WithoutTheApplicationsFormatsTheSystemsAreUsed) {
    struct Case {
        platform::LocaleConventions locale;
        bool readFails;
        DateTimeFormats expected;
    };
    // Pictures become strftime patterns: a doubled letter keeps its leading zero, as dd gives %d,
    // while a single letter takes the # flag, as h gives %#I. Quote marks go and the quoted text
    // stays. The separator follows the time picture: HH.mm.ss gives a dot although the fourth
    // locale member is a comma.
    const Case cases[] = {
        {{"dddd, d. MMMM yyyy", "dd.MM.yyyy", "HH.mm.ss", ','},
         false,
         {"%d.%m.%Y", "%H.%M.%S", '.'}},
        {{"", "M/d/yy", "h:mm:ss tt", '.'}, false, {"%#m/%#d/%y", "%#I:%M:%S %p", ':'}},
        {{"", "yyyy'年'M'月'd'日'", "H:mm", '.'}, false, {"%Y年%#m月%#d日", "%#H:%M", ':'}},
        // Nothing from the system: the suite's own.
        {{}, true, {"%#m/%#d/%Y", "%#I:%M:%S %p", ':'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.shortDatePicture);
        platform::SetLocaleOverride(&c.locale, c.readFails);
        // Services without a formats function fall back to the locale, so the override has to be
        // in place before this call.
        const DateTimeFormats formats = DeviceDlgServices().GetDateTimeFormats();
        platform::SetLocaleOverride(nullptr);
        EXPECT_EQ(formats.date, c.expected.date);
        EXPECT_EQ(formats.time, c.expected.time);
        EXPECT_EQ(formats.timeSeparator, c.expected.timeSeparator);
    }
    const platform::LocaleConventions dotted{"", "dd.MM.yyyy", "HH.mm.ss", ','};
    platform::SetLocaleOverride(&dotted);
    Custom dialog(1800);
    // The override is lifted after OnInitDialog, so the constructor and the filling of the label
    // both run under the dotted locale.
    dialog.OnInitDialog();
    platform::SetLocaleOverride(nullptr);
    EXPECT_EQ(dialog.findChild<QLabel*>(QString::number(Custom::kIdLabel))->text(),
              QStringLiteral("HH.MM.SS"));
}

TEST(DelayIntervalCtrl, ShowsHoursMinutesAndSecondsOfAnInterval) {
    QDialog parent;
    auto* layout = new QVBoxLayout(&parent);
    auto* placeholder = new QLineEdit(&parent);
    placeholder->setObjectName(QStringLiteral("10142"));
    layout->addWidget(placeholder);

    CDelayIntervalCtrl control;
    // Before it is attached the interval is only stored.
    EXPECT_TRUE(control.SetInterval(CInterval(0, 0, 0, 2, 1)));
    // Attaching removes the placeholder, puts the time control into its layout slot and shows the
    // interval stored beforehand. The checks below dereference that control, so a failure here
    // ends the test.
    ASSERT_TRUE(control.Initialize(placeholder, ':'));
    EXPECT_TRUE(control.IsAttached());
    EXPECT_TRUE(parent.findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
    EXPECT_EQ(layout->indexOf(control.GetTimeCtrl()), 0);
    // A day and two hours shows 02:00:00; days never come back.
    EXPECT_EQ(control.GetTimeCtrl()->text(), QStringLiteral("02:00:00"));
    // 2 hours are 7200 seconds, or 14400 half-seconds; the 172800 half-seconds of the day are
    // lost.
    EXPECT_EQ(control.GetInterval().GetHalfSeconds(), 14400);
    // The half-second is not shown either.
    EXPECT_TRUE(control.SetInterval(CInterval(181, 0, 0, 0, 0)));
    // 181 half-seconds are 90.5 seconds. The field holds whole seconds, 00:01:30, so 180 come
    // back.
    EXPECT_EQ(control.GetInterval().GetHalfSeconds(), 180);
}

TEST(TriangleCtrl, AClickTurnsItOverBeforeTheParentHearsOfIt) {
    QWidget parent;
    CTriangleCtrl triangle(&parent);
    std::vector<int> seen;
    QObject::connect(&triangle, &QAbstractButton::clicked,
                     [&] { seen.push_back(triangle.m_State); });
    triangle.click();
    triangle.click();
    // The slot reads m_State while the signal is being sent, so 1 and then 0 means the state had
    // already flipped each time.
    EXPECT_EQ(seen, (std::vector<int>{1, 0}));

    // Closed it points right, open it points down, inside the button.
    const QRect item(0, 0, 16, 16);
    // In a 16 by 16 button, state 0 has its upright edge at x = 5 and its tip at (11, 8). State 1
    // is the same shape with x and y exchanged.
    EXPECT_EQ(CTriangleCtrl::TrianglePoints(item, 0),
              QPolygon({QPoint(5, 2), QPoint(5, 14), QPoint(11, 8)}));
    EXPECT_EQ(CTriangleCtrl::TrianglePoints(item, 1),
              QPolygon({QPoint(2, 5), QPoint(14, 5), QPoint(8, 11)}));
    triangle.resize(16, 16);
    test::SaveImage(triangle.grab().toImage(), QStringLiteral("triangle_closed"));
}

}  // namespace
}  // namespace pallix
