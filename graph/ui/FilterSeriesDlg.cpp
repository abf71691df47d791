/*
 * Lets the user pick a statistic and an interval, checks them against the first selected series,
 * and builds derived series from the selection. RunFilterSeries drives it: SetView, then DoModal,
 * whose OnInitDialog finds the series, shows the buttons that suit its kind and loads the
 * defaults. Choosing a unit enables its edit through OnUnit. OK leads to OnOK, which reads the
 * controls with UpdateData, applies CheckFilter and closes only if both agree. Unit and statistic
 * numbers double as indexes into the button arrays, so those orders must match.
 */
#include "graph/ui/FilterSeriesDlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <limits>

#include "graph/DerivedSeries.h"
#include "graph/LGSeries.h"
#include "graph/LGView.h"
#include "platform/qt/UiServices.h"
#include "services/preferences/DataExchange.h"

namespace pallix {

namespace {

constexpr int kTwoState = 0;
constexpr int kEvent = 1;

struct UnitRow {
    int button;
    int edit;
    const char* text;
    // The largest number accepted, itself included: with 23 for hours, 24 is refused and has to be
    // entered as one day. The number ends up in the 16-bit m_Count, so a limit must not exceed
    // 32767.
    unsigned high;
};
// By unit; each number runs from 1.
constexpr UnitRow kUnitRows[FilterSeriesDlg::kUnitCount] = {
    {FilterSeriesDlg::kIdDays, FilterSeriesDlg::kIdDaysEdit, "Day(s)", 1000},
    {FilterSeriesDlg::kIdHours, FilterSeriesDlg::kIdHoursEdit, "Hour(s)", 23},
    {FilterSeriesDlg::kIdMinutes, FilterSeriesDlg::kIdMinutesEdit, "Minute(s)", 59},
    {FilterSeriesDlg::kIdSeconds, FilterSeriesDlg::kIdSecondsEdit, "Second(s)", 59},
};
constexpr unsigned kLowest = 1;

// The statistics of each kind of series, first to last, and the one chosen at the start.
struct StatisticRange {
    int first;
    int last;
    int preset;
};

// First and last are both shown, so the statistics of one kind must be numbered without gaps;
// OnInitDialog hides the buttons outside the range.
StatisticRange RangeOf(FilterSeriesDlg::SeriesKind kind) {
    switch (kind) {
        case FilterSeriesDlg::SeriesKind::State:
            return {kFilterPercentClosed, kFilterCloses, kFilterPercentClosed};
        case FilterSeriesDlg::SeriesKind::Event:
            return {kFilterEventSum, kFilterEventCount, kFilterEventSum};
        default:
            return {kFilterMaximum, kFilterAverage, kFilterAverage};
    }
}

}  // namespace

FilterSeriesDlg::SeriesKind FilterSeriesDlg::KindOf(const LGSeries& series) {
    // The order matters: a series with both flags counts as State.
    if (series.GetChannelFlag(kTwoState)) return SeriesKind::State;
    if (series.GetChannelFlag(kEvent)) return SeriesKind::Event;
    return SeriesKind::Measured;
}

// The first test that fails decides. Take 61 measured points one minute apart: the span is 3600
// seconds, so an interval of 60 makes 60 intervals and passes if kMaxFilterIntervals allows that
// many, while 30 makes 120 and, if those are allowed, ends as TooSmall because 30 is below the
// 60-second step.
FilterSeriesDlg::FilterCheck FilterSeriesDlg::CheckFilter(const LGSeries& series, double interval) {
    const std::int32_t n = series.GetPointCount();
    if (n <= 0) return FilterCheck::NoPoints;
    const double span = series.GetTime(n - 1) - series.GetTime(0);
    // A span that is not a number promises no bound either.
    if (span == 0 || !(span / interval <= kMaxFilterIntervals)) return FilterCheck::TooManyPoints;
    // Only the first step between points is measured, and an interval equal to it is accepted.
    // State and event series skip this test.
    if (KindOf(series) == SeriesKind::Measured && n > 1 &&
        interval < series.GetTime(1) - series.GetTime(0))
        return FilterCheck::TooSmall;
    return FilterCheck::Fine;
}

const char* FilterSeriesDlg::CheckText(FilterCheck check) {
    switch (check) {
        case FilterCheck::NoPoints:
            return kNoPoints;
        case FilterCheck::TooManyPoints:
            return kTooManyPoints;
        case FilterCheck::TooSmall:
            return kTooSmall;
        default:
            return nullptr;
    }
}

FilterSeriesDlg::FilterSeriesDlg(QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()) {
    setObjectName(QString::number(kIDD));
    setWindowTitle(QString::fromUtf8(kCaption));
    const int unitX = std::max(1, fontMetrics().averageCharWidth());
    auto* layout = new QVBoxLayout(this);

    prompt_ = new QLabel(QString::fromUtf8(kPrompt), this);
    layout->addWidget(prompt_);

    auto* row = new QHBoxLayout;
    statisticBox_ = new QGroupBox(QStringLiteral("Taking the"), this);
    auto* statistics = new QVBoxLayout(statisticBox_);
    // Only one kind's buttons show at a time; hidden ones take no room, so each kind's
    // buttons take the same places from the top.
    for (int i = 0; i < kFilterKindCount; ++i) {
        auto* button =
            new QRadioButton(QString::fromUtf8(GetFilterKindTexts(i).choice), statisticBox_);
        button->setObjectName(QString::number(kStatisticIds[i]));
        statisticButtons_[i] = button;
        statistics->addWidget(button);
    }
    statistics->addStretch(1);
    row->addWidget(statisticBox_, 1);

    intervalBox_ = new QGroupBox(QStringLiteral("From Every"), this);
    auto* interval = new QGridLayout(intervalBox_);
    for (int u = 0; u < kUnitCount; ++u) {
        auto* edit = new QLineEdit(intervalBox_);
        edit->setObjectName(QString::number(kUnitRows[u].edit));
        edit->setFixedWidth(7 * unitX);
        edit->setMaxLength(10);
        auto* button = new QRadioButton(QString::fromUtf8(kUnitRows[u].text), intervalBox_);
        button->setObjectName(QString::number(kUnitRows[u].button));
        unitEdits_[u] = edit;
        unitButtons_[u] = button;
        interval->addWidget(edit, u, 0);
        interval->addWidget(button, u, 1);
        // A change of unit toggles two buttons, one off and one on; only the one switched on sets
        // the edits.
        connect(button, &QRadioButton::toggled, this, [this, u](bool on) {
            if (on) OnUnit(u);
        });
    }
    interval->setRowStretch(kUnitCount, 1);
    row->addWidget(intervalBox_);

    auto* buttons = new QVBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(kIdOk));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(kIdCancel));
    // Without autoDefault, Cancel does not become the default button when it takes the focus, so
    // Enter stays with OK.
    for (QPushButton* button : {ok, cancel}) button->setAutoDefault(false);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    row->addLayout(buttons);
    layout->addLayout(row);
    // The dialog keeps to its size hint, and so shrinks or grows with the statistic buttons in
    // view.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, &FilterSeriesDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int FilterSeriesDlg::DoModal() {
    if (!OnInitDialog()) return platform::kIdCancel;
    return platform::CurrentUi().ExecDialog(*this) == QDialog::Accepted ? platform::kIdOk
                                                                        : platform::kIdCancel;
}

bool FilterSeriesDlg::OnInitDialog() {
    // Nothing to filter unless the first selected pane is a series: the view, an axis, the
    // legend or the title, or nothing at all, end the dialog before it shows.
    series_ = m_pView ? dynamic_cast<LGSeries*>(m_pView->GetSelectedPane(0)) : nullptr;
    if (!series_) return false;
    kind_ = KindOf(*series_);
    const StatisticRange range = RangeOf(kind_);
    for (int i = 0; i < kFilterKindCount; ++i)
        statisticButtons_[i]->setHidden(i < range.first || i > range.last);
    m_Statistic = range.preset;
    m_Unit = kFilterHours;
    m_Days = m_Hours = m_Minutes = m_Seconds = 1;
    UpdateData(false);
    // Called directly because toggled fires only on a change: if Hours is already checked,
    // UpdateData alone would not set the edits.
    OnUnit(m_Unit);
    adjustSize();
    return true;
}

void FilterSeriesDlg::OnUnit(int unit) {
    for (int u = 0; u < kUnitCount; ++u) unitEdits_[u]->setEnabled(u == unit);
}

// Values are stored one by one, so a refused Hours leaves the new m_Days in place; use the members
// only after true is returned.
bool FilterSeriesDlg::UpdateData(bool saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DDX_Radio(dx, UnitGroup(), m_Unit);
    DDX_Radio(dx, StatisticGroup(), m_Statistic);
    // Every number is checked, the disabled ones too, as the framework checks a dialog.
    const auto number = [&](int unit, unsigned& value) {
        if (dx.Stopped()) return;
        QLineEdit* edit = unitEdits_[unit];
        if (!dx.m_bSaveAndValidate) {
            edit->setText(QString::number(value));
            return;
        }
        const auto refuse = [&](const QString& text) {
            Message(text);
            edit->setFocus();
            edit->selectAll();
            dx.Fail();
        };
        const QString text = edit->text().trimmed();
        bool digits = !text.isEmpty();
        // Only 0 to 9 count, so "-1", "+5" and "1.5" are refused here, before the range is looked
        // at.
        for (const QChar c : text) digits = digits && c >= u'0' && c <= u'9';
        if (!digits) return refuse(QString::fromUtf8(kEnterPositive));
        bool fits = false;
        const qulonglong parsed = text.toULongLong(&fits);
        const unsigned high = kUnitRows[unit].high;
        // The test is made on the 64-bit value: ten digits such as 9999999999 would not fit a
        // 32-bit unsigned and must be refused before the cast.
        if (!fits || parsed < kLowest || parsed > high)
            return refuse(QString::fromUtf8(kEnterRange).arg(kLowest).arg(high));
        value = static_cast<unsigned>(parsed);
    };
    number(kFilterDays, m_Days);
    number(kFilterHours, m_Hours);
    number(kFilterMinutes, m_Minutes);
    number(kFilterSeconds, m_Seconds);
    return !dx.Failed();
}

void FilterSeriesDlg::OnOK() {
    if (!series_) {
        reject();
        return;
    }
    if (!UpdateData(true)) return;
    // Guards the index into numbers below; both members start at -1, which stands for no choice.
    if (m_Unit < 0 || m_Unit >= kUnitCount || m_Statistic < 0) return;
    const unsigned numbers[kUnitCount] = {m_Days, m_Hours, m_Minutes, m_Seconds};
    // With Hours chosen and 2 in its edit, m_Count is 2 whatever the other three edits hold. The
    // greatest limit, 1000, fits 16 bits.
    m_Count = static_cast<std::int16_t>(numbers[m_Unit]);
    const double interval = FilterIntervalSeconds(m_Unit, m_Count);
    if (const char* problem = CheckText(CheckFilter(*series_, interval))) {
        Message(QString::fromUtf8(problem));
        return;
    }
    // The base class is named because accept() is overridden to call OnOK; a plain accept() here
    // would recurse without end.
    QDialog::accept();
}

void FilterSeriesDlg::Message(const QString& text) {
    platform::CurrentUi().MessageBox(this, text, QGuiApplication::applicationDisplayName(),
                                     platform::MessageButtons::Ok, platform::MessageIcon::Warning);
}

QList<QAbstractButton*> FilterSeriesDlg::UnitGroup() const {
    return {unitButtons_.begin(), unitButtons_.end()};
}

// Hidden buttons are listed too, so a position in the list is the statistic's number for each kind
// of series.
QList<QAbstractButton*> FilterSeriesDlg::StatisticGroup() const {
    return {statisticButtons_.begin(), statisticButtons_.end()};
}

bool RunFilterSeries(QWidget* parent, LGView& graph,
                     std::vector<std::unique_ptr<LGSeries>>& derived) {
    FilterSeriesDlg dialog(parent);
    dialog.SetView(&graph);
    if (dialog.DoModal() != platform::kIdOk) return false;
    const int unit = dialog.GetUnit();
    const int statistic = dialog.GetStatistic();
    const int count = dialog.GetCount();
    const double interval = FilterIntervalSeconds(unit, count);
    for (int i = 0; LGPane* pane = graph.GetSelectedPane(i); ++i) {
        auto* series = dynamic_cast<LGSeries*>(pane);
        if (!series) continue;
        // The dialog checked only the first series; another one empty or long enough to be
        // cut into millions of points is left alone.
        if (series != dialog.GetSeries()) {
            // TooSmall does not exclude a further series. With an interval of 1800 seconds, a
            // second series sampled hourly would be TooSmall, yet it is still derived.
            const auto check = FilterSeriesDlg::CheckFilter(*series, interval);
            if (check == FilterSeriesDlg::FilterCheck::NoPoints ||
                check == FilterSeriesDlg::FilterCheck::TooManyPoints)
                continue;
        }
        derived.push_back(std::make_unique<LGSeries>(*series, unit, statistic, count));
    }
    return true;
}

}  // namespace pallix
