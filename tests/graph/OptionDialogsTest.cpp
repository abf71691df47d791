/*
 * Runs the graph's option dialogs against a small in-memory graph and checks what each one shows,
 * refuses and writes back. A typical test selects panes, gives the dialog its graph, calls
 * OnInitDialog to fill the controls, changes some of them and calls OnOK, then reads the panes
 * again. The selection must be made before OnInitDialog, because that is when fields are filled or
 * closed. Messages go to a scripted UI owned by the fixture, so a refusal is seen as recorded text
 * plus an unchanged graph. The last test enters through the window's property commands and answers
 * the dialogs they run with a script.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graph/AxisScaling.h"
#include "graph/LGAxis.h"
#include "graph/LGLegend.h"
#include "graph/LGSeries.h"
#include "graph/LGTitle.h"
#include "graph/LGView.h"
#include "graph/ui/AxisOpDlg.h"
#include "graph/ui/ColorWell.h"
#include "graph/ui/GraphHost.h"
#include "graph/ui/GraphOpDlgs.h"
#include "graph/ui/OptionDialogs.h"
#include "graph/ui/SelectSeriesDlg.h"
#include "graph/ui/SeriesOpDlg.h"
#include "platform/qt/LocaleInfo.h"
#include "platform/qt/UiServices.h"
#include "services/preferences/ApplicationPreferences.h"
#include "tests/graphlib/GraphTestSupport.h"
#include "tests/support/qt/HelpButton.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

using test::Control;

using test::Local;
using test::ScriptedUi;

// These shorten the lookup of a control by its numeric id, so tests name controls by the ids that
// the dialog classes publish.
QLineEdit* Edit(QWidget& dialog, int id) { return Control<QLineEdit>(dialog, id); }
QCheckBox* Check(QWidget& dialog, int id) { return Control<QCheckBox>(dialog, id); }
QRadioButton* Radio(QWidget& dialog, int id) { return Control<QRadioButton>(dialog, id); }

// A graph as the builders make one: a title, a legend, one time axis at the bottom, the
// value axes "Temp" (left, 0..100) and "RH" (right, 0..50), and three series: two on
// "Temp", one on "RH".
struct Graph {
    Graph() {
        // The half second is there on purpose: a time axis must show it in the fraction field and
        // give it back unchanged, which a whole-second start would not prove.
        t0 = Local(2021, 6, 30, 8, 0, 0) + 0.5;
        title = new LGTitle(kSideTop, "Cooler");
        legend = new LGLegend();
        // The axis covers 7200 seconds, from 08:00:00.5 to 10:00:00.5 local time.
        time = new LGAbsTimeAxis(kSideBottom, "Time", t0, t0 + 7200);
        temp = new LGValueAxis(kSideLeft, "Temp", 0, 100);
        rh = new LGValueAxis(kSideRight, "RH", 0, 50);
        // Panes are created with new and handed to the view here; Graph keeps plain pointers and
        // deletes none of them itself. A test that makes the view drop an axis must not use its
        // pointer afterwards.
        for (LGPane* pane : std::vector<LGPane*>{title, legend, time, temp, rh}) view.AddPane(pane);
        // Ten points with these slopes end at 90, 45 and 27, inside the ranges of their value
        // axes.
        s1 = AddSeries("Inside", temp, 10);
        s2 = AddSeries("Outside", temp, 5);
        s3 = AddSeries("Humidity", rh, 3);
    }

    // Builds a two-channel series of ten points, 600 seconds apart, so the last lies 5400 seconds
    // after t0. Channel 0 holds times and channel 1 values, and SetAxis uses the same two indexes.
    LGSeries* AddSeries(const char* name, LGAxis* valueAxis, double slope) {
        auto* s = new LGSeries(2, 10);
        for (int i = 0; i < 10; ++i) {
            s->GetChannel(0)->Set(i, t0 + 600.0 * i);
            s->GetChannel(1)->Set(i, slope * i);
        }
        // The range is computed from the points, so this has to follow the loop that fills them.
        s->ComputeDataRange();
        s->SetName(name);
        s->SetAxis(0, time);
        s->SetAxis(1, valueAxis);
        view.AddPane(s);
        // Colour and marker shape are picked after the series has joined the view. The series
        // dialog tests rely on the series ending up with different colours.
        view.NextFreeColor(s);
        view.NextFreeMarkerShape(s);
        return s;
    }

    // Clears the earlier selection before selecting the given panes, so loops can reuse one graph
    // without a pane from the last round joining in. An empty list leaves nothing selected.
    void Select(std::vector<LGPane*> panes) {
        view.SelectOtherKinds(nullptr, false);
        for (LGPane* pane : panes) pane->SetSelected(true);
    }

    // Compares addresses without reading through the pointer that was passed in.
    bool HasAxis(const LGAxis* axis) const {
        const auto axes = view.Axes();
        return std::find(axes.begin(), axes.end(), axis) != axes.end();
    }

    double t0 = 0;
    LGView view;
    LGTitle* title;
    LGLegend* legend;
    LGAbsTimeAxis* time;
    LGValueAxis* temp;
    LGValueAxis* rh;
    LGSeries* s1;
    LGSeries* s2;
    LGSeries* s3;
};

class OptionDialogsTest : public ::testing::Test {
  protected:
    // Declaration order matters: scopedUi_ is built from ui_ and is destroyed before it, so the
    // scripted UI outlives its installation.
    ScriptedUi ui_;
    platform::ScopedUi scopedUi_{ui_};
    Graph g_;

    // Reduces the recorded messages to their texts, so one comparison checks the wording, the
    // order and the number of messages at once.
    std::vector<QString> Messages() const {
        std::vector<QString> texts;
        for (const auto& m : ui_.messages) texts.push_back(m.text);
        return texts;
    }
};

// ---- Colour well ----

TEST(ColorWellTest, ChannelsGoThroughTheirHighByte) {
    // The low byte is dropped on the way out: 0x12AB becomes 0x12. The way back puts zero there,
    // so 0xFFFF returns as 0xFF00 and a round trip need not give the same LGColor.
    EXPECT_EQ(ToColorRef({0x7F00, 0xFFFF, 0x12AB}), QColor(0x7F, 0xFF, 0x12));
    EXPECT_EQ(FromColorRef(QColor(0x7F, 0xFF, 0x12)), (LGColor{0x7F00, 0xFF00, 0x1200}));

    CColorWell well;
    int asked = 0;
    QColor answer(10, 20, 30);
    // The chooser gets the well's current colour in the same argument it answers through. A new
    // well must therefore offer black here.
    well.SetChooser([&](QColor& color, QWidget*) {
        ++asked;
        EXPECT_EQ(color, QColor(Qt::black));
        color = answer;
        return true;
    });
    well.click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(well.GetColor(), answer);
    // This chooser overwrites its argument and then reports a cancel. The well must go by the
    // return value and keep the earlier answer, not the red left in the argument.
    well.SetChooser([](QColor& color, QWidget*) {
        color = Qt::red;
        return false;
    });
    well.click();
    EXPECT_EQ(well.GetColor(), answer);
}

// ---- Axis dialog ----

TEST_F(OptionDialogsTest, AValueAxisShowsNumbersAndTheAutomaticDecimalSteps) {
    // The constructor argument false makes the dialog edit the selected axes; with true it edits a
    // single axis passed to SetAxis.
    g_.Select({g_.temp});
    CGraphAxisOpDlg dialog(false);
    dialog.SetGraph(&g_.view);
    dialog.OnInitDialog();

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Axis Properties"));
    EXPECT_EQ(Edit(dialog, CGraphAxisOpDlg::kIdName)->text(), QStringLiteral("Temp"));
    EXPECT_EQ(Edit(dialog, CGraphAxisOpDlg::kIdMax)->text(), QStringLiteral("100"));
    EXPECT_EQ(Edit(dialog, CGraphAxisOpDlg::kIdMin)->text(), QStringLiteral("0"));
    // For the range 0 to 100 the automatic steps come out as 100 and 10. They are shown in closed
    // fields until custom ticks are chosen.
    EXPECT_EQ(Edit(dialog, CGraphAxisOpDlg::kIdMajor)->text(), QStringLiteral("100"));
    EXPECT_EQ(Edit(dialog, CGraphAxisOpDlg::kIdMinor)->text(), QStringLiteral("10"));
    EXPECT_FALSE(Edit(dialog, CGraphAxisOpDlg::kIdMajor)->isEnabled());
    EXPECT_TRUE(Radio(dialog, CGraphAxisOpDlg::kIdAutoTicks)->isChecked());
    // An axis may change sides only along its own direction: a left axis can go right, but top and
    // bottom stay closed.
    EXPECT_TRUE(Radio(dialog, CGraphAxisOpDlg::kIdLeft)->isChecked());
    EXPECT_FALSE(Radio(dialog, CGraphAxisOpDlg::kIdTop)->isEnabled());
    EXPECT_FALSE(Radio(dialog, CGraphAxisOpDlg::kIdBottom)->isEnabled());
    EXPECT_TRUE(Radio(dialog, CGraphAxisOpDlg::kIdRight)->isEnabled());
    // One dialog class serves both kinds of axis, so the date and time controls exist here too and
    // are merely hidden.
    EXPECT_TRUE(Control<QDateEdit>(dialog, CGraphAxisOpDlg::kIdMaxDate)->isHidden());
    EXPECT_TRUE(Control<QTimeEdit>(dialog, CGraphAxisOpDlg::kIdMajorTime)->isHidden());
    EXPECT_TRUE(Control<QLabel>(dialog, CGraphAxisOpDlg::kIdPartialLabel)->isHidden());

    // click() emits the clicked signal as a user's click does, whereas setChecked() would not, so
    // handlers tied to clicked run as well.
    Radio(dialog, CGraphAxisOpDlg::kIdCustomTicks)->click();
    EXPECT_TRUE(Edit(dialog, CGraphAxisOpDlg::kIdMajor)->isEnabled());
    test::SaveScreenshot(dialog, QStringLiteral("AxisOpDlgValue"));
}

// Checks the rule for several selected axes: a field is open only where the axes agree, and a
// closed or undecided field leaves each axis with its own value. The bounds lock is the exception,
// as the end of the test shows.
TEST_F(OptionDialogsTest, AxesThatDifferKeepTheirOwnSettings) {
    g_.temp->SetShowGridlines(true);
    g_.temp->SetLockBounds(true);
    g_.rh->SetColor({0xFFFF, 0, 0});
    g_.Select({g_.temp, g_.rh});
    CGraphAxisOpDlg dialog(false);
    dialog.SetGraph(&g_.view);
    dialog.OnInitDialog();

    // Different maxima, names, sides and colours; the same minimum.
    EXPECT_FALSE(Edit(dialog, CGraphAxisOpDlg::kIdMax)->isEnabled());
    EXPECT_TRUE(Edit(dialog, CGraphAxisOpDlg::kIdMin)->isEnabled());
    EXPECT_FALSE(Edit(dialog, CGraphAxisOpDlg::kIdName)->isEnabled());
    EXPECT_FALSE(Control<CColorWell>(dialog, CGraphAxisOpDlg::kIdColor)->isEnabled());
    // No side is checked because the axes are on different ones. The loop steps through the
    // numbers from kIdTop to kIdRight, so the ids of the side buttons must stay consecutive.
    for (int id = CGraphAxisOpDlg::kIdTop; id <= CGraphAxisOpDlg::kIdRight; ++id)
        EXPECT_FALSE(Radio(dialog, id)->isChecked()) << id;
    // Gridlines are on for one axis and off for the other. The box needs its third state to show
    // that, and OK must read that state as leave alone rather than as on.
    QCheckBox* grid = Check(dialog, CGraphAxisOpDlg::kIdGridlines);
    EXPECT_TRUE(grid->isTristate());
    EXPECT_EQ(grid->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(Check(dialog, CGraphAxisOpDlg::kIdLockBounds)->checkState(), Qt::PartiallyChecked);

    // The shared minimum of 0 is the one range field that is open. Typing -10 must reach both
    // axes, while the closed maximum field leaves them at 100 and 50.
    Edit(dialog, CGraphAxisOpDlg::kIdMin)->setText(QStringLiteral("-10"));
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    double lo = 0, hi = 0;
    g_.temp->GetRange(lo, hi);
    EXPECT_EQ(lo, -10);
    EXPECT_EQ(hi, 100);
    g_.rh->GetRange(lo, hi);
    EXPECT_EQ(lo, -10);
    EXPECT_EQ(hi, 50);
    // The series follow their axes.
    double xMin, xMax, yMin, yMax;
    g_.s3->GetRange(xMin, xMax, yMin, yMax);
    EXPECT_EQ(yMin, -10);
    EXPECT_STREQ(g_.temp->GetName(), "Temp");
    EXPECT_STREQ(g_.rh->GetName(), "RH");
    EXPECT_EQ(g_.temp->GetSide(), kSideLeft);
    EXPECT_EQ(g_.rh->GetSide(), kSideRight);
    EXPECT_EQ(g_.temp->GetColor(), LGColor::Black());
    EXPECT_EQ(g_.rh->GetColor(), (LGColor{0xFFFF, 0, 0}));
    EXPECT_TRUE(g_.temp->GetShowGridlines());
    EXPECT_FALSE(g_.rh->GetShowGridlines());
    // A lock left undecided unlocks every axis.
    EXPECT_FALSE(g_.temp->GetLockBounds());
    EXPECT_FALSE(g_.rh->GetLockBounds());
}

// A lock on the bounds does not stop the dialog itself: the typed maximum is applied, the lock
// stays on, and the series on the axis takes the new range.
TEST_F(OptionDialogsTest, ALockedAxisTakesTheNewRangeAndKeepsItsLock) {
    g_.temp->SetLockBounds(true);
    g_.Select({g_.temp});
    CGraphAxisOpDlg dialog(false);
    dialog.SetGraph(&g_.view);
    dialog.OnInitDialog();
    EXPECT_EQ(Check(dialog, CGraphAxisOpDlg::kIdLockBounds)->checkState(), Qt::Checked);
    Edit(dialog, CGraphAxisOpDlg::kIdMax)->setText(QStringLiteral("250.5"));
    Edit(dialog, CGraphAxisOpDlg::kIdName)->setText(QStringLiteral("Temp \u00b0F"));
    Radio(dialog, CGraphAxisOpDlg::kIdRight)->setChecked(true);
    dialog.OnOK();
    double lo = 0, hi = 0;
    g_.temp->GetRange(lo, hi);
    // 250.5 is exactly representable in binary, so the comparison needs no tolerance.
    EXPECT_EQ(hi, 250.5);
    EXPECT_TRUE(g_.temp->GetLockBounds());
    // The name is stored with the degree sign as the single byte 0xB0, not as UTF-8. The literal
    // is split because a hex escape takes in every hex digit that follows, and F is one.
    EXPECT_STREQ(g_.temp->GetName(),
                 "Temp \xb0"
                 "F");
    EXPECT_EQ(g_.temp->GetSide(), kSideRight);
    double xMin, xMax, yMin, yMax;
    g_.s1->GetRange(xMin, xMax, yMin, yMax);
    EXPECT_EQ(yMax, 250.5);
}

// A time bound is spread over a date, a time of day and a fraction of a second. The test checks
// the split when the dialog opens and the sum when it closes.
TEST_F(OptionDialogsTest, ATimeAxisShowsLocalDatesTimesAndFractions) {
    g_.Select({g_.time});
    CGraphAxisOpDlg dialog(false);
    dialog.SetGraph(&g_.view);
    dialog.OnInitDialog();
    EXPECT_TRUE(dialog.IsTimeAxisDialog());
    EXPECT_TRUE(Edit(dialog, CGraphAxisOpDlg::kIdMax)->isHidden());
    EXPECT_FALSE(Radio(dialog, CGraphAxisOpDlg::kIdLeft)->isEnabled());
    EXPECT_FALSE(Radio(dialog, CGraphAxisOpDlg::kIdRight)->isEnabled());
    EXPECT_EQ(Control<QDateEdit>(dialog, CGraphAxisOpDlg::kIdMinDate)->date(), QDate(2021, 6, 30));
    EXPECT_EQ(Control<QTimeEdit>(dialog, CGraphAxisOpDlg::kIdMinTime)->time(), QTime(8, 0, 0));
    // This is the half second of t0; the time picker beside it shows whole seconds only.
    EXPECT_EQ(Edit(dialog, CGraphAxisOpDlg::kIdMinFraction)->text(), QStringLiteral("0.5"));
    EXPECT_EQ(Control<QTimeEdit>(dialog, CGraphAxisOpDlg::kIdMaxTime)->time(), QTime(10, 0, 0));
    // The automatic steps of two hours: 20 minutes and a minute.
    EXPECT_EQ(Control<QTimeEdit>(dialog, CGraphAxisOpDlg::kIdMajorTime)->time(),
              QTime(0, 0).addSecs(static_cast<int>(TimeTickStep(g_.t0, g_.t0 + 7200, 1))));
    // Steps are split into days, time and fraction as well. The automatic step is shorter than a
    // day, so its day field holds 0 and the picker shows the step as a time counted from midnight.
    EXPECT_EQ(Edit(dialog, CGraphAxisOpDlg::kIdMajorDays)->text(), QStringLiteral("0"));

    // The major step adds up to 86400 for the day, 7200 for two hours and 0.5, which is 93600.5
    // seconds. The minor step is ten minutes, or 600 seconds.
    Radio(dialog, CGraphAxisOpDlg::kIdCustomTicks)->click();
    Edit(dialog, CGraphAxisOpDlg::kIdMajorDays)->setText(QStringLiteral("1"));
    Control<QTimeEdit>(dialog, CGraphAxisOpDlg::kIdMajorTime)->setTime(QTime(2, 0, 0));
    Edit(dialog, CGraphAxisOpDlg::kIdMajorFraction)->setText(QStringLiteral("0.5"));
    Edit(dialog, CGraphAxisOpDlg::kIdMinorDays)->setText(QStringLiteral("0"));
    Control<QTimeEdit>(dialog, CGraphAxisOpDlg::kIdMinorTime)->setTime(QTime(0, 10, 0));
    Edit(dialog, CGraphAxisOpDlg::kIdMinorFraction)->setText(QStringLiteral("0"));
    Control<QDateEdit>(dialog, CGraphAxisOpDlg::kIdMaxDate)->setDate(QDate(2021, 7, 1));
    Control<QTimeEdit>(dialog, CGraphAxisOpDlg::kIdMaxTime)->setTime(QTime(12, 30, 15));
    Edit(dialog, CGraphAxisOpDlg::kIdMaxFraction)->setText(QStringLiteral("0.25"));
    test::SaveScreenshot(dialog, QStringLiteral("AxisOpDlgTime"));
    dialog.OnOK();

    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_TRUE(g_.time->HasCustomTicks());
    EXPECT_DOUBLE_EQ(g_.time->GetMajorInterval(), 93600.5);
    EXPECT_DOUBLE_EQ(g_.time->GetMinorInterval(), 600);
    double lo = 0, hi = 0;
    g_.time->GetRange(lo, hi);
    // The minimum was not edited, so it must come back from its three fields as the same instant,
    // half second included.
    EXPECT_DOUBLE_EQ(lo, g_.t0);
    EXPECT_DOUBLE_EQ(hi, Local(2021, 7, 1, 12, 30, 15) + 0.25);
}

// Checks where the pickers take their display formats from: the locale when no preferences are
// set, and the preferences once they are, even with the locale override still in place.
TEST_F(OptionDialogsTest, ThePickersShowTheUsersPicturesElseTheSystemLocales) {
    // Both settings are reached through free functions and outlast a dialog. The destructor resets
    // them however the test ends, so later tests do not inherit them.
    struct Restore {
        ~Restore() {
            SetApplicationPreferences(nullptr);
            platform::SetLocaleOverride(nullptr);
        }
    } restore;
    // Each call builds a new dialog, because the formats have to be read under the settings in
    // force at that moment. It returns a date, a clock time and an interval, in that order.
    auto formats = [this] {
        g_.Select({g_.time});
        CGraphAxisOpDlg dialog(false);
        dialog.SetGraph(&g_.view);
        dialog.OnInitDialog();
        return std::vector<QString>{
            Control<QDateEdit>(dialog, CGraphAxisOpDlg::kIdMinDate)->displayFormat(),
            Control<QTimeEdit>(dialog, CGraphAxisOpDlg::kIdMaxTime)->displayFormat(),
            Control<QTimeEdit>(dialog, CGraphAxisOpDlg::kIdMinorTime)->displayFormat()};
    };
    const platform::LocaleConventions locale{"dddd, MMMM d, yyyy", "M/d/yyyy", "h:mm:ss tt", '.'};
    platform::SetLocaleOverride(&locale);
    // The locale's "tt" has to become Qt's "AP". The interval keeps the 24-hour form, since it is
    // a length of time: in 12-hour form ten minutes would read as 12:10.
    EXPECT_EQ(formats(),
              (std::vector<QString>{QStringLiteral("M/d/yyyy"), QStringLiteral("h:mm:ss AP"),
                                    QStringLiteral("H:mm:ss")}));

    CApplicationPreferences preferences;
    CDateTimePreferences& dt = *preferences.GetDateTimePreferences();
    // These values ask for day, month, year with dots and a day without a leading zero, hence
    // "d.MM.yyyy". The month's leading zero is not set here, so the "MM" comes from the default.
    dt.m_DateOrder = 1;
    dt.m_DateSeparator = '.';
    dt.m_YearFormat = 1;
    dt.m_DayLZ = 0;
    dt.m_TimeFormat = 1;
    dt.m_HourLZ = 0;
    SetApplicationPreferences(&preferences);
    EXPECT_EQ(formats(),
              (std::vector<QString>{QStringLiteral("d.MM.yyyy"), QStringLiteral("h:mm:ss AP"),
                                    QStringLiteral("H:mm:ss")}));
}

// With custom ticks both intervals must be above zero. One that is not gives a single message,
// keeps the dialog from being accepted and writes nothing to the axis.
TEST_F(OptionDialogsTest, CustomIntervalsOfZeroOrLessAreRefused) {
    struct Case {
        const char* major;
        const char* minor;
    };
    // The cases put a zero and a negative number in each field in turn, beside a valid partner, so
    // neither check can hide the other.
    for (const Case& c : {Case{"0", "1"}, Case{"5", "0"}, Case{"-5", "1"}, Case{"5", "-0.5"}}) {
        SCOPED_TRACE(std::string(c.major) + " " + c.minor);
        ui_.messages.clear();
        g_.Select({g_.temp});
        CGraphAxisOpDlg dialog(false);
        dialog.SetGraph(&g_.view);
        dialog.OnInitDialog();
        Radio(dialog, CGraphAxisOpDlg::kIdCustomTicks)->click();
        Edit(dialog, CGraphAxisOpDlg::kIdMajor)->setText(QString::fromUtf8(c.major));
        Edit(dialog, CGraphAxisOpDlg::kIdMinor)->setText(QString::fromUtf8(c.minor));
        // This valid change is a probe. If OK wrote fields before checking the intervals, the
        // maximum would end up at 70 instead of 100.
        Edit(dialog, CGraphAxisOpDlg::kIdMax)->setText(QStringLiteral("70"));
        dialog.OnOK();
        EXPECT_EQ(Messages(),
                  std::vector<QString>{QString::fromUtf8(CGraphAxisOpDlg::kZeroInterval)});
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(g_.temp->HasCustomTicks());
        double lo = 0, hi = 0;
        g_.temp->GetRange(lo, hi);
        EXPECT_EQ(hi, 100);
    }
    // A time axis whose custom fields add up to nothing.
    ui_.messages.clear();
    g_.Select({g_.time});
    CGraphAxisOpDlg dialog(false);
    dialog.SetGraph(&g_.view);
    dialog.OnInitDialog();
    Radio(dialog, CGraphAxisOpDlg::kIdCustomTicks)->click();
    // The minor interval is the sum of its three parts, so all of them have to be cleared. The
    // major one keeps its automatic step and is not the cause of the refusal.
    Edit(dialog, CGraphAxisOpDlg::kIdMinorDays)->setText(QStringLiteral("0"));
    Control<QTimeEdit>(dialog, CGraphAxisOpDlg::kIdMinorTime)->setTime(QTime(0, 0, 0));
    Edit(dialog, CGraphAxisOpDlg::kIdMinorFraction)->setText(QStringLiteral("0"));
    dialog.OnOK();
    EXPECT_EQ(Messages(), std::vector<QString>{QString::fromUtf8(CGraphAxisOpDlg::kZeroInterval)});
    EXPECT_FALSE(g_.time->HasCustomTicks());
}

// Each case puts one bad text into one field and expects exactly one message, with the axis left
// as it was.
TEST_F(OptionDialogsTest, RefusedAxisFieldsKeepTheDialogOpen) {
    struct Case {
        int id;
        QString text;
        const char* message;
    };
    // "1e999" has the form of a number but overflows a double, so it is refused like plain text.
    // The name has 101 characters, one above the limit. The fraction and day cases show that time
    // fields are checked even though a value axis is selected.
    const std::vector<Case> cases{
        {CGraphAxisOpDlg::kIdMax, QStringLiteral("abc"), "Please enter a number."},
        {CGraphAxisOpDlg::kIdMin, QStringLiteral("1e999"), "Please enter a number."},
        {CGraphAxisOpDlg::kIdMaxFraction, QStringLiteral("1.5"),
         "Please enter a number between 0 and 1."},
        {CGraphAxisOpDlg::kIdMajorDays, QStringLiteral("-1"), "Please enter a positive integer."},
        {CGraphAxisOpDlg::kIdName, QString(101, QLatin1Char('n')),
         "Please enter no more than 100 characters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ui_.messages.clear();
        g_.Select({g_.temp});
        CGraphAxisOpDlg dialog(false);
        dialog.SetGraph(&g_.view);
        dialog.OnInitDialog();
        // A valid maximum goes in first, so a partial write would show as 80. In the first case
        // the bad text then replaces it in the same field.
        Edit(dialog, CGraphAxisOpDlg::kIdMax)->setText(QStringLiteral("80"));
        Edit(dialog, c.id)->setText(c.text);
        dialog.OnOK();
        EXPECT_EQ(Messages(), std::vector<QString>{QString::fromUtf8(c.message)});
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        double lo = 0, hi = 0;
        g_.temp->GetRange(lo, hi);
        EXPECT_EQ(hi, 100);
    }
}

// In this mode the dialog must ignore the selection. "Temp" is selected on purpose, while the axis
// to edit is a copy of "RH" that is not in the view.
TEST_F(OptionDialogsTest, TheNewAxisDialogEditsOnlyItsAxis) {
    g_.Select({g_.temp});
    LGValueAxis axis(*g_.rh);
    CGraphAxisOpDlg dialog(true);
    dialog.SetGraph(&g_.view);
    // The axis is set before OnInitDialog, which fills the fields from it: the maximum reads 50
    // from the copy, not 100 from the selected axis.
    dialog.SetAxis(&axis);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New Axis"));
    EXPECT_EQ(Edit(dialog, CGraphAxisOpDlg::kIdMax)->text(), QStringLiteral("50"));
    Edit(dialog, CGraphAxisOpDlg::kIdName)->setText(QStringLiteral("Pressure"));
    dialog.OnOK();
    // The dialog writes straight into the object it was given. The copy takes the new name while
    // the axis it was copied from keeps its own.
    EXPECT_STREQ(axis.GetName(), "Pressure");
    EXPECT_STREQ(g_.temp->GetName(), "Temp");
    EXPECT_STREQ(g_.rh->GetName(), "RH");
}

// ---- Series dialog ----

std::vector<QString> Entries(const QComboBox* list) {
    // Collects the texts in list order, so a comparison also proves the position of each entry.
    std::vector<QString> texts;
    for (int i = 0; i < list->count(); ++i) texts.push_back(list->itemText(i));
    return texts;
}

// Checks both axis lists and the spare axes made when the dialog opens. The index 0 for time and 1
// for values is the one that SetAxis uses on a series.
TEST_F(OptionDialogsTest, TheSeriesDialogListsTheAxesAndPreparesNewOnes) {
    g_.s3->SetShowMarkers(true);
    g_.Select({g_.s3});
    CGraphSeriesOpDlg dialog;
    dialog.SetGraph(&g_.view);
    dialog.OnInitDialog();

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Series Properties"));
    QComboBox* values = dialog.GetAxisList(1);
    // Existing axes are listed by quoted name in front, and the entry for a new axis comes last.
    // With two value axes that entry has index 2.
    EXPECT_EQ(Entries(values),
              (std::vector<QString>{QStringLiteral("\"Temp\""), QStringLiteral("\"RH\""),
                                    QStringLiteral("New Value Axis...")}));
    EXPECT_EQ(values->currentIndex(), 1);
    EXPECT_EQ(
        Entries(dialog.GetAxisList(0)),
        (std::vector<QString>{QStringLiteral("\"Time\""), QStringLiteral("New Time Axis...")}));
    // The prepared axes are copies of the series' own, untitled.
    LGAxis* prepared = dialog.GetPreparedAxis(1);
    ASSERT_NE(prepared, nullptr);
    EXPECT_STREQ(prepared->GetName(), "Untitled Axis");
    // The side and the maximum of 50 are those of "RH", the axis of the selected series.
    EXPECT_EQ(prepared->GetSide(), kSideRight);
    double lo = 0, hi = 0;
    prepared->GetRange(lo, hi);
    EXPECT_EQ(hi, 50);
    // The copy must keep the concrete type, or a new time axis would be edited and drawn as
    // something else.
    EXPECT_NE(dynamic_cast<LGAbsTimeAxis*>(dialog.GetPreparedAxis(0)), nullptr);
    EXPECT_STREQ(dialog.GetPreparedAxis(0)->GetName(), "Untitled Axis");

    auto* styles = Control<QComboBox>(dialog, CGraphSeriesOpDlg::kIdPointStyle);
    ASSERT_EQ(styles->count(), 12);
    EXPECT_EQ(styles->itemText(0), QStringLiteral("Oval"));
    EXPECT_EQ(styles->itemText(11), QStringLiteral("Hollow Inv Triangle"));
    // The position in the list is the marker shape's number, so the order of the twelve entries
    // must not change on its own.
    EXPECT_EQ(styles->currentIndex(), g_.s3->GetMarkerShape());
    EXPECT_EQ(Edit(dialog, CGraphSeriesOpDlg::kIdName)->text(), QStringLiteral("Humidity"));
    test::SaveScreenshot(dialog, QStringLiteral("SeriesOpDlg"));

    // Closing without OK frees the prepared axes and leaves the graph as it was.
    const auto axesBefore = g_.view.Axes();
    // The prepared axes were never part of the view, so the view's list must be the same before
    // and after the dialog is dismissed.
    dialog.reject();
    EXPECT_EQ(dialog.GetPreparedAxis(0), nullptr);
    EXPECT_EQ(dialog.GetPreparedAxis(1), nullptr);
    EXPECT_EQ(g_.view.Axes(), axesBefore);
    EXPECT_EQ(g_.s3->GetAxis(1), g_.rh);
}

// Series that share a value axis may be moved together; series on different ones find the list
// closed. Both pairs share the time axis, so that list stays open in either case.
TEST_F(OptionDialogsTest, TheValueAxisListIsOpenOnlyToSeriesOnOneAxis) {
    struct Case {
        std::vector<LGSeries*> series;
        bool open;
    };
    for (const Case& c : {Case{{g_.s1, g_.s2}, true}, Case{{g_.s1, g_.s3}, false}}) {
        SCOPED_TRACE(c.open);
        g_.Select({c.series.begin(), c.series.end()});
        CGraphSeriesOpDlg dialog;
        dialog.SetGraph(&g_.view);
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.GetAxisList(1)->isEnabled(), c.open);
        EXPECT_TRUE(dialog.GetAxisList(0)->isEnabled());
        // Different names and colours close their fields.
        EXPECT_FALSE(Edit(dialog, CGraphSeriesOpDlg::kIdName)->isEnabled());
        EXPECT_FALSE(Control<CColorWell>(dialog, CGraphSeriesOpDlg::kIdColor)->isEnabled());
        // OK without an edit must change nothing. In the second case each series has to keep its
        // own axis although the dialog could show no common choice.
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(g_.s1->GetAxis(1), g_.temp);
        EXPECT_EQ(g_.s2->GetAxis(1), g_.temp);
        EXPECT_EQ(g_.s3->GetAxis(1), g_.rh);
        EXPECT_STREQ(g_.s1->GetName(), "Inside");
        EXPECT_STREQ(g_.s3->GetName(), "Humidity");
        EXPECT_NE(g_.s1->GetColor(), g_.s3->GetColor());
    }
}

// The same rule for the time list: with two time axes in the selection it is closed, and OK leaves
// each series on its own.
TEST_F(OptionDialogsTest, SeriesOnDifferentTimeAxesKeepThem) {
    auto* second = new LGAbsTimeAxis(kSideTop, "Clock", g_.t0, g_.t0 + 3600);
    g_.view.AddPane(second);
    g_.s3->SetAxis(0, second);
    g_.Select({g_.s1, g_.s3});
    CGraphSeriesOpDlg dialog;
    dialog.SetGraph(&g_.view);
    dialog.OnInitDialog();
    EXPECT_FALSE(dialog.GetAxisList(0)->isEnabled());
    dialog.OnOK();
    EXPECT_EQ(g_.s1->GetAxis(0), g_.time);
    EXPECT_EQ(g_.s3->GetAxis(0), second);
}

// Answers the new-axis dialog: OK with the given name, or Cancel when it is empty.
CGraphSeriesOpDlg::AxisDialogRunner AnswerNewAxis(const char* name, int* runs) {
    // The returned function stands in for running the dialog, so it calls OnInitDialog itself. It
    // sets neither graph nor axis; the series dialog has to do that first. Both pointers are
    // captured as they are, so the text and the counter must outlive the series dialog.
    return [name, runs](CGraphAxisOpDlg& dialog) {
        ++*runs;
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New Axis"));
        // Leaves before any field is touched, so a cancel cannot change the prepared axis.
        if (!*name) return static_cast<int>(platform::kIdCancel);
        Edit(dialog, CGraphAxisOpDlg::kIdName)->setText(QString::fromUtf8(name));
        dialog.OnOK();
        return dialog.result() == QDialog::Accepted ? static_cast<int>(platform::kIdOk)
                                                    : static_cast<int>(platform::kIdCancel);
    };
}

// Follows a new axis from the prepared copy into the view, where the axis that lost its last
// series is removed.
TEST_F(OptionDialogsTest, MovingTheOnlySeriesOfAnAxisToANewAxisReplacesTheAxis) {
    g_.Select({g_.s3});
    CGraphSeriesOpDlg dialog;
    dialog.SetGraph(&g_.view);
    int runs = 0;
    dialog.SetAxisDialogRunner(AnswerNewAxis("Pressure", &runs));
    dialog.OnInitDialog();
    QComboBox* values = dialog.GetAxisList(1);
    // The pointer is taken now because the dialog gives the prepared axis up on OK and returns
    // null afterwards.
    LGAxis* fresh = dialog.GetPreparedAxis(1);
    // Changing the index from code does not open the axis dialog; the handler has to be called as
    // well. The count of one run proves that it opens once, not twice.
    values->setCurrentIndex(2);
    dialog.OnSelChangeValueAxis();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(values->currentIndex(), 2);
    EXPECT_EQ(values->itemText(2), QStringLiteral("New Axis \"Pressure\"..."));
    EXPECT_EQ(dialog.m_ValueItem, 2);

    dialog.OnOK();
    // The series must hold the very object that was prepared, not another copy of it.
    EXPECT_EQ(g_.s3->GetAxis(1), fresh);
    EXPECT_STREQ(fresh->GetName(), "Pressure");
    EXPECT_TRUE(g_.HasAxis(fresh));
    EXPECT_EQ(fresh->GetView(), &g_.view);
    // "RH" had no other series: it is gone.
    const auto axes = g_.view.Axes();
    // The three are "Time", "Temp" and "Pressure": one axis came and one went.
    EXPECT_EQ(axes.size(), 3u);
    // The search goes by name because g_.rh must not be relied on once its axis has been removed.
    EXPECT_FALSE(std::any_of(axes.begin(), axes.end(),
                             [](LGAxis* a) { return std::string(a->GetName()) == "RH"; }));
    // The view has the axis now, so the dialog must no longer hold it; otherwise two owners would
    // claim it.
    EXPECT_EQ(dialog.GetPreparedAxis(1), nullptr);
}

// Moving two series must insert the new axis once, not once for each series.
TEST_F(OptionDialogsTest, SeveralSeriesMovedToANewAxisShareIt) {
    g_.Select({g_.s1, g_.s2});
    CGraphSeriesOpDlg dialog;
    dialog.SetGraph(&g_.view);
    int runs = 0;
    dialog.SetAxisDialogRunner(AnswerNewAxis("Both", &runs));
    dialog.OnInitDialog();
    LGAxis* fresh = dialog.GetPreparedAxis(1);
    // Uses the dialog's own index for the new-axis entry, which depends on how many axes are
    // listed before it.
    dialog.GetAxisList(1)->setCurrentIndex(dialog.m_NewValueItem);
    dialog.OnSelChangeValueAxis();
    dialog.OnOK();
    EXPECT_EQ(g_.s1->GetAxis(1), fresh);
    EXPECT_EQ(g_.s2->GetAxis(1), fresh);
    EXPECT_EQ(g_.view.CountSeriesOnAxis(fresh), 2);
    // "Temp" lost both its series.
    const auto axes = g_.view.Axes();
    EXPECT_EQ(std::count(axes.begin(), axes.end(), fresh), 1);
    // "Time", "RH" and the new axis remain.
    EXPECT_EQ(axes.size(), 3u);
    EXPECT_TRUE(g_.HasAxis(g_.rh));
}

// A cancelled axis dialog must put the list back on the entry chosen before; otherwise OK would
// move the series to an axis nobody confirmed.
TEST_F(OptionDialogsTest, CancellingTheNewAxisDialogKeepsThePreviousChoice) {
    g_.Select({g_.s1});
    CGraphSeriesOpDlg dialog;
    dialog.SetGraph(&g_.view);
    int runs = 0;
    dialog.SetAxisDialogRunner(AnswerNewAxis("", &runs));
    dialog.OnInitDialog();
    QComboBox* times = dialog.GetAxisList(0);
    times->setCurrentIndex(dialog.m_NewTimeItem);
    dialog.OnSelChangeTimeAxis();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(times->currentIndex(), 0);
    EXPECT_EQ(dialog.m_TimeItem, 0);
    // The entry keeps its plain text, since it takes the axis name only when the new axis is
    // accepted.
    EXPECT_EQ(times->itemText(1), QStringLiteral("New Time Axis..."));
    // Choosing an existing axis opens nothing.
    dialog.GetAxisList(1)->setCurrentIndex(1);
    dialog.OnSelChangeValueAxis();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(dialog.m_ValueItem, 1);

    dialog.OnOK();
    EXPECT_EQ(g_.s1->GetAxis(0), g_.time);
    EXPECT_EQ(g_.s1->GetAxis(1), g_.rh);
    // "Temp" survives the move of the first series because the second one still uses it, so the
    // count stays at three.
    EXPECT_EQ(g_.view.Axes().size(), 3u);
    // OK also gives up a prepared axis that was not used, just as closing the dialog does.
    EXPECT_EQ(dialog.GetPreparedAxis(0), nullptr);
}

// Covers fields that are written to the whole selection, fields that open and close with a check
// box, and a mixed box that must leave each series as it was.
TEST_F(OptionDialogsTest, TheSeriesFieldsAreWrittenAndMixedOnesLeftAlone) {
    g_.s1->SetShowMarkers(true);
    g_.s2->SetShowMarkers(false);
    g_.s1->SetMarkerShape(4);
    g_.s2->SetMarkerShape(4);
    g_.Select({g_.s1, g_.s2});
    CGraphSeriesOpDlg dialog;
    dialog.SetGraph(&g_.view);
    dialog.OnInitDialog();
    EXPECT_EQ(Check(dialog, CGraphSeriesOpDlg::kIdMarkPoints)->checkState(), Qt::PartiallyChecked);
    // Both connected, no alarm lines.
    EXPECT_EQ(Check(dialog, CGraphSeriesOpDlg::kIdConnectPoints)->checkState(), Qt::Checked);
    EXPECT_FALSE(Edit(dialog, CGraphSeriesOpDlg::kIdMaxLine)->isEnabled());
    // The limit fields are open only while alarm lines are on, so this click has to come before
    // they are filled.
    Check(dialog, CGraphSeriesOpDlg::kIdAlarmLines)->click();
    EXPECT_TRUE(Edit(dialog, CGraphSeriesOpDlg::kIdMaxLine)->isEnabled());
    // Steps describe how points are connected, so that box closes when the points are no longer
    // connected.
    Check(dialog, CGraphSeriesOpDlg::kIdConnectPoints)->click();
    EXPECT_FALSE(Check(dialog, CGraphSeriesOpDlg::kIdSteps)->isEnabled());

    // The marker fields are written to both series, even though one of them has its markers
    // switched off.
    Control<QComboBox>(dialog, CGraphSeriesOpDlg::kIdPointStyle)->setCurrentIndex(9);
    Edit(dialog, CGraphSeriesOpDlg::kIdPointSize)->setText(QStringLiteral("7"));
    Edit(dialog, CGraphSeriesOpDlg::kIdSpacing)->setText(QStringLiteral("12"));
    Edit(dialog, CGraphSeriesOpDlg::kIdMaxLine)->setText(QStringLiteral("80.5"));
    Edit(dialog, CGraphSeriesOpDlg::kIdMinLine)->setText(QStringLiteral("-3"));
    dialog.OnOK();
    for (LGSeries* s : {g_.s1, g_.s2}) {
        EXPECT_FALSE(s->GetShowLines());
        EXPECT_TRUE(s->GetShowLimitLines());
        EXPECT_EQ(s->GetMarkerShape(), 9);
        EXPECT_EQ(s->GetMarkerSize(), 7);
        EXPECT_EQ(s->GetMarkerSpacing(), 12);
        EXPECT_EQ(s->GetHighLimit(), 80.5);
        EXPECT_EQ(s->GetLowLimit(), -3);
    }
    EXPECT_TRUE(g_.s1->GetShowMarkers());
    EXPECT_FALSE(g_.s2->GetShowMarkers());
}

// A new series has its markers off, which closes style, size and spacing together. Switching
// markers on must open them at once, without reopening the dialog.
TEST_F(OptionDialogsTest, MarkPointsOffClosesTheMarkerFields) {
    g_.Select({g_.s1});
    CGraphSeriesOpDlg dialog;
    dialog.SetGraph(&g_.view);
    dialog.OnInitDialog();
    auto* style = Control<QComboBox>(dialog, CGraphSeriesOpDlg::kIdPointStyle);
    EXPECT_FALSE(style->isEnabled());
    EXPECT_FALSE(Edit(dialog, CGraphSeriesOpDlg::kIdPointSize)->isEnabled());
    EXPECT_FALSE(Edit(dialog, CGraphSeriesOpDlg::kIdSpacing)->isEnabled());
    Check(dialog, CGraphSeriesOpDlg::kIdMarkPoints)->click();
    EXPECT_TRUE(style->isEnabled());
    EXPECT_TRUE(Edit(dialog, CGraphSeriesOpDlg::kIdSpacing)->isEnabled());
}

// A combo box reports -1 when nothing is selected. OK has to read that as no choice: writing it as
// a shape number would destroy the dot.
TEST_F(OptionDialogsTest, AShapeOutsideTheTwelveSelectsNoPointStyleAndIsKept) {
    g_.s1->SetMarkerShape(kShapeDot);
    g_.s1->SetShowMarkers(true);
    g_.Select({g_.s1});
    CGraphSeriesOpDlg dialog;
    dialog.SetGraph(&g_.view);
    dialog.OnInitDialog();
    EXPECT_EQ(Control<QComboBox>(dialog, CGraphSeriesOpDlg::kIdPointStyle)->currentIndex(), -1);
    dialog.OnOK();
    EXPECT_EQ(g_.s1->GetMarkerShape(), kShapeDot);
}

TEST_F(OptionDialogsTest, RefusedSeriesFieldsKeepTheDialogOpen) {
    struct Case {
        int id;
        QString text;
        const char* message;
    };
    // The numbers lie just past their limits: 1001 above 1000, 0 below 1, and 51 characters where
    // 50 are allowed, half of what an axis name may have. The maximum line is checked although
    // alarm lines are off.
    const std::vector<Case> cases{
        {CGraphSeriesOpDlg::kIdSpacing, QStringLiteral("1001"),
         "Please enter an integer between 0 and 1000."},
        {CGraphSeriesOpDlg::kIdPointSize, QStringLiteral("0"),
         "Please enter an integer between 1 and 15."},
        {CGraphSeriesOpDlg::kIdMaxLine, QStringLiteral("high"), "Please enter a number."},
        {CGraphSeriesOpDlg::kIdName, QString(51, QLatin1Char('n')),
         "Please enter no more than 50 characters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ui_.messages.clear();
        g_.Select({g_.s1});
        CGraphSeriesOpDlg dialog;
        dialog.SetGraph(&g_.view);
        dialog.OnInitDialog();
        // Serves as the probe here: the series starts with its lines shown, so they must still be
        // shown after the refused OK.
        Check(dialog, CGraphSeriesOpDlg::kIdConnectPoints)->click();
        Edit(dialog, c.id)->setText(c.text);
        dialog.OnOK();
        EXPECT_EQ(Messages(), std::vector<QString>{QString::fromUtf8(c.message)});
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(g_.s1->GetShowLines());
    }
}

// Every Help button asks the application for its help, as the settings editors' do.
TEST(GraphDialogsHelp, EveryHelpButtonRequestsTheApplicationsHelp) {
    // The table holds functions rather than dialogs, so each dialog is made in its own round and
    // destroyed at the end of it. None is given a graph or initialised, so Help must work without
    // either.
    const std::pair<const char*, std::function<std::unique_ptr<QDialog>()>> dialogs[] = {
        {"axis", [] { return std::make_unique<CGraphAxisOpDlg>(false); }},
        {"series", [] { return std::make_unique<CGraphSeriesOpDlg>(); }},
        {"legend", [] { return std::make_unique<CGraphLegendOpDlg>(); }},
        {"title", [] { return std::make_unique<CGraphTitleOpDlg>(); }},
        {"view", [] { return std::make_unique<CGraphViewOpDlg>(); }},
        {"series selection",
         [] { return std::make_unique<CSelectSeriesDlg>(QStringLiteral("a.dtf"), nullptr); }},
    };
    for (const auto& [name, make] : dialogs) {
        SCOPED_TRACE(name);
        std::unique_ptr<QDialog> dialog = make();
        EXPECT_EQ(test::HelpRequestsOfClick(*dialog), 1);
        // A result of 0 is what a new QDialog starts with, so asking for help must not have
        // accepted the dialog.
        EXPECT_EQ(dialog->result(), 0);
    }
}

// ---- Legend, title and view dialogs ----

TEST_F(OptionDialogsTest, TheLegendGoesOnlyLeftOrRight) {
    // Switches the frame off first, so that the later click turns it on and the change can be
    // seen. The series colours start on and go the other way.
    g_.legend->SetFrame(false);
    g_.Select({g_.legend});
    CGraphLegendOpDlg dialog;
    dialog.SetGraph(&g_.view);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Legend Properties"));
    EXPECT_FALSE(Radio(dialog, CGraphLegendOpDlg::kIdTop)->isEnabled());
    EXPECT_FALSE(Radio(dialog, CGraphLegendOpDlg::kIdBottom)->isEnabled());
    EXPECT_TRUE(Radio(dialog, CGraphLegendOpDlg::kIdRight)->isChecked());
    EXPECT_EQ(Check(dialog, CGraphLegendOpDlg::kIdFrame)->checkState(), Qt::Unchecked);
    EXPECT_EQ(Check(dialog, CGraphLegendOpDlg::kIdSeriesColors)->checkState(), Qt::Checked);
    test::SaveScreenshot(dialog, QStringLiteral("LegendOpDlg"));

    Radio(dialog, CGraphLegendOpDlg::kIdLeft)->setChecked(true);
    Edit(dialog, CGraphLegendOpDlg::kIdName)->setText(QStringLiteral("Series"));
    // The well holds 8 bits a channel, so 0x7F is stored in the legend as 0x7F00.
    Control<CColorWell>(dialog, CGraphLegendOpDlg::kIdColor)->SetColor(QColor(0, 0, 0x7F));
    Check(dialog, CGraphLegendOpDlg::kIdFrame)->click();
    Check(dialog, CGraphLegendOpDlg::kIdSeriesColors)->click();
    dialog.OnOK();
    EXPECT_EQ(g_.legend->GetSide(), kSideLeft);
    EXPECT_STREQ(g_.legend->GetName(), "Series");
    EXPECT_EQ(g_.legend->GetColor(), (LGColor{0, 0, 0x7F00}));
    EXPECT_TRUE(g_.legend->GetFrame());
    EXPECT_FALSE(g_.legend->GetSeriesColors());
}

// Records each caption in order instead of showing it, so a test can see both the text and how
// often it was set.
class CaptionHost : public GraphHost {
  public:
    void SetDetailsCaption(const std::string& caption) override { captions.push_back(caption); }
    std::vector<std::string> captions;
};

// Covers the title's sides, the two ways its font dialog can end, and the caption sent to the host
// after OK.
TEST_F(OptionDialogsTest, TheTitleGoesOnlyTopOrBottomAndKeepsAFontOfItsOwn) {
    CaptionHost host;
    SetCurrentGraphHost(&host);
    // Clears the current host when the test ends. It is declared after the host and so is
    // destroyed before it, which leaves no pointer to a dead object.
    struct Restore {
        ~Restore() { SetCurrentGraphHost(nullptr); }
    } restore;
    QFont had(QStringLiteral("Courier"), 17);
    g_.title->SetFont(had);
    // Setting a font does not mark it as the title's own, and the rest of the test depends on that
    // difference, so the test stops here if it does not hold.
    ASSERT_FALSE(g_.title->IsFontSet());
    g_.Select({g_.title});

    CGraphTitleOpDlg dialog;
    dialog.SetGraph(&g_.view);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Title Properties"));
    EXPECT_FALSE(Radio(dialog, CGraphTitleOpDlg::kIdLeft)->isEnabled());
    EXPECT_FALSE(Radio(dialog, CGraphTitleOpDlg::kIdRight)->isEnabled());
    EXPECT_TRUE(Radio(dialog, CGraphTitleOpDlg::kIdTop)->isChecked());
    EXPECT_EQ(Edit(dialog, CGraphTitleOpDlg::kIdName)->text(), QStringLiteral("Cooler"));
    test::SaveScreenshot(dialog, QStringLiteral("TitleOpDlg"));
    // Without a font of its own the font dialog starts from 12-point Arial; a cancelled
    // font dialog changes nothing.
    QFont started;
    dialog.SetFontChooser([&](QFont& font, QWidget*) {
        started = font;
        // Writes a font and then cancels, to prove that the dialog ignores the changed argument.
        font = QFont(QStringLiteral("Times"), 30);
        return false;
    });
    Control<QPushButton>(dialog, CGraphTitleOpDlg::kIdChangeFont)->click();
    EXPECT_EQ(started.family(), QStringLiteral("Arial"));
    EXPECT_EQ(started.pointSize(), 12);

    Radio(dialog, CGraphTitleOpDlg::kIdBottom)->setChecked(true);
    Edit(dialog, CGraphTitleOpDlg::kIdName)->setText(QStringLiteral("Freezer"));
    dialog.OnOK();
    // OK marks the font as the title's own even though the chooser was cancelled, and keeps the
    // one the title already had, not the Arial that was offered.
    EXPECT_TRUE(g_.title->IsFontSet());
    EXPECT_EQ(g_.title->GetFont(), had);
    EXPECT_EQ(g_.title->GetSide(), kSideBottom);
    EXPECT_STREQ(g_.title->GetName(), "Freezer");
    EXPECT_EQ(host.captions, std::vector<std::string>{"View Details - Freezer"});

    // With its own font the dialog starts from it; a cleared title names no graph.
    CGraphTitleOpDlg again;
    // The second dialog is built after the first one's OK, because the font it offers depends on
    // the mark that OK has set.
    again.SetGraph(&g_.view);
    again.OnInitDialog();
    again.SetFontChooser([&](QFont& font, QWidget*) {
        started = font;
        font = QFont(QStringLiteral("Times"), 30);
        return true;
    });
    Control<QPushButton>(again, CGraphTitleOpDlg::kIdChangeFont)->click();
    EXPECT_EQ(started, had);
    Edit(again, CGraphTitleOpDlg::kIdName)->clear();
    again.OnOK();
    EXPECT_EQ(g_.title->GetFont(), QFont(QStringLiteral("Times"), 30));
    EXPECT_STREQ(g_.title->GetName(), "");
    // With an empty name the separator goes too, so the caption does not end in a dash.
    EXPECT_EQ(host.captions.back(), "View Details");
}

// The view dialog works on the view itself and needs no selection. Two settings are changed
// beforehand so that the boxes start in different states and each click has a visible effect.
TEST_F(OptionDialogsTest, TheViewDialogSwitchesLegendTitleBorderAndFill) {
    g_.view.SetShowTitle(false);
    g_.view.SetFillPlot(true);
    CGraphViewOpDlg dialog;
    dialog.SetGraph(&g_.view);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("View Properties"));
    EXPECT_EQ(Check(dialog, CGraphViewOpDlg::kIdShowLegend)->checkState(), Qt::Checked);
    EXPECT_EQ(Check(dialog, CGraphViewOpDlg::kIdShowTitle)->checkState(), Qt::Unchecked);
    EXPECT_EQ(Check(dialog, CGraphViewOpDlg::kIdFill)->checkState(), Qt::Checked);
    test::SaveScreenshot(dialog, QStringLiteral("ViewOpDlg"));

    Check(dialog, CGraphViewOpDlg::kIdShowLegend)->click();
    Check(dialog, CGraphViewOpDlg::kIdShowTitle)->click();
    Check(dialog, CGraphViewOpDlg::kIdFrame)->click();
    Check(dialog, CGraphViewOpDlg::kIdFill)->click();
    Control<CColorWell>(dialog, CGraphViewOpDlg::kIdColor)->SetColor(QColor(0xFF, 0xFF, 0));
    dialog.OnOK();
    EXPECT_FALSE(g_.view.GetShowLegend());
    // The switches must reach the panes as well as the view's own flags, so both are checked for
    // the legend and the title.
    EXPECT_TRUE(g_.legend->IsHidden());
    EXPECT_TRUE(g_.view.GetShowTitle());
    EXPECT_FALSE(g_.title->IsHidden());
    EXPECT_TRUE(g_.view.GetFramePlot());
    EXPECT_FALSE(g_.view.GetFillPlot());
    EXPECT_EQ(g_.view.GetColor(), (LGColor{0xFF00, 0xFF00, 0}));
}

// ---- The window's commands ----

TEST_F(OptionDialogsTest, EachPropertiesCommandRunsItsDialogOnTheSelection) {
    // Each row pairs a command with a selection. The last three must run nothing: two have a pane
    // of the wrong kind selected, and one uses a number that is no known command.
    struct Case {
        int command;
        LGPane* selected;
        const char* caption;  // null: nothing runs
    };
    const std::vector<Case> cases{
        {kAxisPropertiesCmd, g_.temp, "Axis Properties"},
        {kLegendPropertiesCmd, g_.legend, "Legend Properties"},
        {kSeriesPropertiesCmd, g_.s2, "Series Properties"},
        {kTitlePropertiesCmd, g_.title, "Title Properties"},
        {kViewPropertiesCmd, nullptr, "View Properties"},
        {kAxisPropertiesCmd, g_.s1, nullptr},
        {kTitlePropertiesCmd, g_.legend, nullptr},
        {12345, g_.temp, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        g_.Select(c.selected ? std::vector<LGPane*>{c.selected} : std::vector<LGPane*>{});
        QString shown;
        ui_.dialogsRun = 0;
        // A script refers to variables of its own round, so none may be left for the next one.
        ui_.dialogScripts.clear();
        if (c.caption)
            ui_.dialogScripts.push_back([&](QDialog& dialog) {
                // The title is read while the dialog is running, since the dialog is not available
                // to the test after the command returns. The script then cancels, so the same
                // graph serves the next case.
                shown = dialog.windowTitle();
                return static_cast<int>(QDialog::Rejected);
            });
        RunGraphProperties(nullptr, g_.view, c.command);
        EXPECT_EQ(ui_.dialogsRun, c.caption ? 1 : 0);
        if (c.caption) {
            EXPECT_EQ(shown, QString::fromUtf8(c.caption));
        }
    }
    // A cancelled series dialog leaves every axis where it was.
    EXPECT_EQ(g_.view.Axes().size(), 3u);
}

}  // namespace
}  // namespace pallix
