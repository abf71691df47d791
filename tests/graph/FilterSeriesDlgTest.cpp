/*
 * Checks the dialog that chooses a statistic and a time interval for filtering a logged series,
 * and the function that runs it over a graph. AddSeries puts a selected series into a view, the
 * dialog is given that view, and OnInitDialog sets up its buttons before a test works them and
 * calls OnOK directly. Refusals are read from the messages collected by the scripted interface,
 * accepted choices from the dialog's getters. The last test goes through RunFilterSeries, which
 * shows the dialog once and hands the derived series back to its caller.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graph/DerivedSeries.h"
#include "graph/LGAxis.h"
#include "graph/LGSeries.h"
#include "graph/LGView.h"
#include "graph/ui/FilterSeriesDlg.h"
#include "tests/graphlib/GraphTestSupport.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

using Points = std::vector<std::pair<double, double>>;
using Kind = FilterSeriesDlg::SeriesKind;

// A local time, 08:00 on 6 May 2024, which the half hours in the last test count from.
const double kStart = test::Local(2024, 5, 6, 8);
// Not a channel flag: AddSeries sets no flag for it, and the dialog then takes the series as
// measured.
constexpr int kNoFlag = -1;
constexpr int kStateFlag = 0;
constexpr int kEventFlag = 1;

// Every step seconds from kStart.
Points Every(double step, int count) {
    // The values alternate 0 and 1, so the same points serve as measurements, states or events.
    // The span is one step less than the count suggests: 10 points 600 seconds apart cover 5400
    // seconds.
    Points p;
    for (int i = 0; i < count; ++i) p.emplace_back(kStart + step * i, i % 2);
    return p;
}

// Adds a selected series to the view, which owns it.
LGSeries* AddSeries(LGView& view, const Points& points, int flag = kNoFlag,
                    const char* name = "Temp") {
    // Channel 0 holds the times and channel 1 the values, index for index.
    auto* s = new LGSeries(2, static_cast<std::int32_t>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        s->GetChannel(0)->Set(static_cast<std::int32_t>(i), points[i].first);
        s->GetChannel(1)->Set(static_cast<std::int32_t>(i), points[i].second);
    }
    // The range is computed from the points, so it has to wait until both channels are filled.
    s->ComputeDataRange();
    s->SetName(name);
    if (flag != kNoFlag) s->SetChannelFlag(flag, 1);
    s->SetSelected(true);
    view.AddPane(s);
    return s;
}

// The scoped object refers to the scripted interface, so it is declared second: members are
// destroyed in reverse order, and the interface must outlive it.
class FilterSeriesDlgTest : public ::testing::Test {
  protected:
    test::ScriptedUi ui;
    platform::ScopedUi scoped{ui};
};

// The statistic buttons from first to last, both included, are the ones to be shown; preset is the
// one checked at the start.
struct KindCase {
    int flag;
    Kind kind;
    int first;
    int last;
    int preset;
    const char* picture;
};

TEST_F(FilterSeriesDlgTest, ShowsTheStatisticsOfTheSeriesKindWithHoursChosen) {
    const KindCase cases[] = {
        {kNoFlag, Kind::Measured, kFilterMaximum, kFilterAverage, kFilterAverage,
         "filter_series_measured"},
        {kStateFlag, Kind::State, kFilterPercentClosed, kFilterCloses, kFilterPercentClosed,
         "filter_series_state"},
        {kEventFlag, Kind::Event, kFilterEventSum, kFilterEventCount, kFilterEventSum,
         "filter_series_event"},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.picture);
        LGView view;
        AddSeries(view, Every(600, 10), c.flag);
        FilterSeriesDlg dialog;
        dialog.SetView(&view);
        ASSERT_TRUE(dialog.OnInitDialog());
        EXPECT_EQ(dialog.GetSeriesKind(), c.kind);
        for (int i = 0; i < kFilterKindCount; ++i) {
            const bool shown = i >= c.first && i <= c.last;
            // Asks isHidden, not isVisible: the dialog has not been shown yet, and a child of an
            // unshown window is never visible, whatever was set on the button.
            EXPECT_EQ(dialog.GetStatisticButton(i)->isHidden(), !shown) << i;
            EXPECT_EQ(dialog.GetStatisticButton(i)->isChecked(), i == c.preset) << i;
        }
        // Each edit starts with 1, the disabled ones too, so changing the unit alone already gives
        // a valid number.
        for (int u = 0; u < FilterSeriesDlg::kUnitCount; ++u) {
            EXPECT_EQ(dialog.GetUnitButton(u)->isChecked(), u == kFilterHours) << u;
            EXPECT_EQ(dialog.GetUnitEdit(u)->isEnabled(), u == kFilterHours) << u;
            EXPECT_EQ(dialog.GetUnitEdit(u)->text(), QStringLiteral("1")) << u;
        }
        test::SaveScreenshot(dialog, QString::fromUtf8(c.picture));

        // Choosing a unit enables its number alone.
        dialog.GetUnitButton(kFilterMinutes)->setChecked(true);
        for (int u = 0; u < FilterSeriesDlg::kUnitCount; ++u)
            EXPECT_EQ(dialog.GetUnitEdit(u)->isEnabled(), u == kFilterMinutes) << u;
    }
}

// With message null, OK must accept. The last two fields go together: otherUnit is used only when
// otherNumber is set.
struct OkCase {
    const char* what;
    Points points;
    int flag;
    int unit;
    const char* number;   // typed into the unit's edit
    const char* message;  // null: accepted
    int otherUnit = -1;   // and this typed into another edit
    const char* otherNumber = nullptr;
};

TEST_F(FilterSeriesDlgTest, OkChecksTheNumbersAndTheIntervalAgainstTheSeries) {
    const char* tooMany = FilterSeriesDlg::kTooManyPoints;
    const char* tooSmall = FilterSeriesDlg::kTooSmall;
    // Three points without any time between them, so the series has a span of zero like a single
    // point.
    const Points oneTime = {{kStart, 1}, {kStart, 2}, {kStart, 3}};
    // Logged every second, then once more 30 days on.
    const Points month = {{kStart, 0}, {kStart + 1, 1}, {kStart + 30 * 86400.0, 2}};
    // An interval shorter than the 10-minute spacing is refused for measured series, an equal one
    // is not, and state and event series are free of that rule. The upper limit shows in the 30
    // days: 2,592,000 seconds make 43,200 intervals of a minute, which pass, but 259,200 of ten
    // seconds, which do not. A span of zero gets the same refusal whatever the interval. The
    // number far above 1000 does not fit in 64 bits, yet must get the range message rather than
    // the one for text that is no number.
    const OkCase cases[] = {
        {"no points", {}, kNoFlag, kFilterHours, "1", FilterSeriesDlg::kNoPoints},
        {"one point, hours", {{kStart, 1}}, kNoFlag, kFilterHours, "1", tooMany},
        {"one point, days", {{kStart, 1}}, kEventFlag, kFilterDays, "1000", tooMany},
        {"points at one time", oneTime, kStateFlag, kFilterDays, "5", tooMany},
        {"10-minute measured, 5 minutes", Every(600, 10), kNoFlag, kFilterMinutes, "5", tooSmall},
        {"10-minute measured, 10 minutes", Every(600, 10), kNoFlag, kFilterMinutes, "10", nullptr},
        {"10-minute state, 5 minutes", Every(600, 10), kStateFlag, kFilterMinutes, "5", nullptr},
        {"10-minute event, 5 minutes", Every(600, 10), kEventFlag, kFilterMinutes, "5", nullptr},
        {"30 days, 1 minute", month, kNoFlag, kFilterMinutes, "1", nullptr},
        {"30 days, 10 seconds", month, kNoFlag, kFilterSeconds, "10", tooMany},
        {"hours above 23", Every(600, 10), kNoFlag, kFilterHours, "24",
         "Please enter an integer between 1 and 23."},
        {"minutes of 0", Every(600, 10), kNoFlag, kFilterMinutes, "0",
         "Please enter an integer between 1 and 59."},
        {"seconds above 59", Every(1, 10), kNoFlag, kFilterSeconds, "60",
         "Please enter an integer between 1 and 59."},
        {"days above 1000", Every(600, 10), kNoFlag, kFilterDays, "1001",
         "Please enter an integer between 1 and 1000."},
        {"days far above 1000", Every(600, 10), kNoFlag, kFilterDays, "99999999999999999999",
         "Please enter an integer between 1 and 1000."},
        {"not a number", Every(600, 10), kNoFlag, kFilterHours, "2h",
         FilterSeriesDlg::kEnterPositive},
        {"empty", Every(600, 10), kNoFlag, kFilterHours, "", FilterSeriesDlg::kEnterPositive},
        {"negative", Every(600, 10), kNoFlag, kFilterHours, "-1", FilterSeriesDlg::kEnterPositive},
        // The disabled edits are checked too.
        {"0 days while hours are chosen", Every(600, 10), kNoFlag, kFilterHours, "1",
         "Please enter an integer between 1 and 1000.", kFilterDays, "0"},
    };
    for (const OkCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The interface is shared by the cases, so the messages of the last one have to go before
        // this one's are counted.
        ui.messages.clear();
        LGView view;
        AddSeries(view, c.points, c.flag);
        FilterSeriesDlg dialog;
        dialog.SetView(&view);
        ASSERT_TRUE(dialog.OnInitDialog());
        dialog.GetUnitButton(c.unit)->setChecked(true);
        dialog.GetUnitEdit(c.unit)->setText(QString::fromUtf8(c.number));
        if (c.otherNumber)
            dialog.GetUnitEdit(c.otherUnit)->setText(QString::fromUtf8(c.otherNumber));
        dialog.OnOK();
        if (c.message) {
            // A dialog's result is Rejected until something sets it, so this shows that OK did not
            // accept, not that the dialog was closed.
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, QString::fromUtf8(c.message));
        } else {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(ui.messages.empty());
        }
    }
}

TEST_F(FilterSeriesDlgTest, OkGivesTheUnitStatisticAndCount) {
    LGView view;
    AddSeries(view, Every(600, 10), kStateFlag);
    FilterSeriesDlg dialog;
    dialog.SetView(&view);
    ASSERT_TRUE(dialog.OnInitDialog());
    // Statistic, unit and number all differ from what the dialog starts with, so the getters
    // cannot pass by returning the presets.
    dialog.GetStatisticButton(kFilterSecondsClosed)->setChecked(true);
    dialog.GetUnitButton(kFilterMinutes)->setChecked(true);
    dialog.GetUnitEdit(kFilterMinutes)->setText(QStringLiteral("15"));
    dialog.OnOK();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetUnit(), kFilterMinutes);
    EXPECT_EQ(dialog.GetStatistic(), kFilterSecondsClosed);
    EXPECT_EQ(dialog.GetCount(), 15);
}

// The dialog needs a series: the view, an axis or nothing selected first ends it before it
// shows, without results.
TEST_F(FilterSeriesDlgTest, WithoutASeriesSelectedFirstItEndsAtOnce) {
    enum class First { Nothing, View, Axis, NoView };
    for (First first : {First::Nothing, First::View, First::Axis, First::NoView}) {
        SCOPED_TRACE(static_cast<int>(first));
        LGView view;
        // The axis joins the view ahead of the series, so when both are selected the axis is the
        // first one found. In the View and Axis cases the series stays selected too, and still the
        // dialog must end.
        auto* axis = new LGValueAxis(kSideLeft, "Volts", 0, 1);
        view.AddPane(axis);
        LGSeries* series = AddSeries(view, Every(600, 10));
        if (first == First::Nothing) series->SetSelected(false);
        if (first == First::View) view.SetSelected(true);
        if (first == First::Axis) axis->SetSelected(true);
        FilterSeriesDlg dialog;
        if (first != First::NoView) dialog.SetView(&view);
        EXPECT_EQ(dialog.DoModal(), platform::kIdCancel);
        EXPECT_EQ(dialog.GetSeries(), nullptr);
        EXPECT_EQ(dialog.GetStatistic(), -1);
        EXPECT_EQ(dialog.GetUnit(), -1);

        std::vector<std::unique_ptr<LGSeries>> derived;
        // RunFilterSeries takes the view by reference, so the case without one cannot be put to
        // it.
        if (first != First::NoView) {
            EXPECT_FALSE(RunFilterSeries(nullptr, view, derived));
        }
        EXPECT_TRUE(derived.empty());
    }
    // The scripted interface counts the dialogs it runs; zero shows that DoModal and
    // RunFilterSeries ended before showing anything.
    EXPECT_EQ(ui.dialogsRun, 0);
}

// Types a number into the chosen unit's edit and presses OK.
void Choose(FilterSeriesDlg& dialog, int unit, const char* number) {
    dialog.GetUnitButton(unit)->setChecked(true);
    dialog.GetUnitEdit(unit)->setText(QString::fromUtf8(number));
    dialog.OnOK();
}

TEST_F(FilterSeriesDlgTest, RunFilterSeriesDerivesEverySelectedSeriesThatCanBeFiltered) {
    LGView view;
    // The first item selected, so the dialog opens on this series. The axis selected after it does
    // no harm, unlike one that comes first.
    AddSeries(view, Every(600, 13), kNoFlag, "A");
    auto* axis = new LGValueAxis(kSideLeft, "Volts", 0, 1);
    axis->SetSelected(true);
    view.AddPane(axis);
    AddSeries(view, {}, kNoFlag, "Empty");
    // A billion seconds make over 555,000 half hours. The dialog does not refuse the interval for
    // this, as it checks against A; the series is just left out of the result.
    AddSeries(view, {{kStart, 0}, {kStart + 1e9, 1}}, kNoFlag, "Endless");
    AddSeries(view, Every(300, 30), kNoFlag, "B");
    AddSeries(view, Every(600, 10), kNoFlag, "Not selected")->SetSelected(false);

    // A refusal keeps the dialog open for another try.
    ui.dialogScripts.push_back([](QDialog& shown) {
        // Five minutes would suit B, but is refused because of A's 10-minute spacing. Thirty is
        // accepted, and the run then ends with the dialog's own result.
        auto& dialog = static_cast<FilterSeriesDlg&>(shown);
        Choose(dialog, kFilterMinutes, "5");
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        Choose(dialog, kFilterMinutes, "30");
        return dialog.result();
    });
    std::vector<std::unique_ptr<LGSeries>> derived;
    ASSERT_TRUE(RunFilterSeries(nullptr, view, derived));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QString::fromUtf8(FilterSeriesDlg::kTooSmall));
    ASSERT_EQ(derived.size(), 2u);
    EXPECT_STREQ(derived[0]->GetName(), "Ave: A");
    EXPECT_STREQ(derived[1]->GetName(), "Ave: B");
    // 08:00 to 10:00 every 10 minutes, then 08:00 to 10:25 every 5 minutes, by half hours.
    EXPECT_EQ(derived[0]->GetPointCount(), 5);
    // A spans 7200 seconds, exactly four half hours, and B 8700, just short of five. Each count is
    // one more than the intervals needed to cover the span.
    EXPECT_EQ(derived[1]->GetPointCount(), 6);
    EXPECT_EQ(derived[0]->GetTime(1) - derived[0]->GetTime(0), 1800);
    // Not yet in the graph: the caller adds them.
    EXPECT_EQ(view.Series().size(), 5u);

    // Cancelling must give false and leave the caller's list empty, though the same selection has
    // just produced two series.
    ui.dialogScripts.push_back([](QDialog&) { return QDialog::Rejected; });
    std::vector<std::unique_ptr<LGSeries>> none;
    EXPECT_FALSE(RunFilterSeries(nullptr, view, none));
    EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace pallix
