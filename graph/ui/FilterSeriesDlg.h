// "Filter Series": which statistic to take of the graph's selected series and over which
// interval, offering only the statistics that fit the first selected series (measured,
// two-state or event); and the graph window's filter command built on it.
#pragma once

#include <QDialog>
#include <QList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

#include "services/DialogControls.h"

namespace pallix {

class LGSeries;
class LGView;

class FilterSeriesDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIDD = 220;
    enum : int {
        kIdOk = 1,
        kIdCancel = 2,
        kIdHoursEdit = 1003,
        kIdMinutesEdit = 1004,
        kIdSecondsEdit = 1005,
        kIdDaysEdit = 2022,
        kIdDays = 1062,
        kIdHours = 1066,
        kIdMinutes = 1064,
        kIdSeconds = 1065,
    };
    // Statistic buttons, by statistic.
    static constexpr std::array<int, 12> kStatisticIds = {1059, 1060, 1061, 2010, 2011, 2012,
                                                          2013, 2014, 2018, 2019, 2017, 2016};
    static constexpr int kUnitCount = 4;

    static constexpr char kCaption[] = "Filter Series";
    static constexpr char kPrompt[] = "Calculate a New Series Based on the Selected Series";
    static constexpr char kNoPoints[] = "Series Has No Points To Filter!";
    static constexpr char kTooManyPoints[] =
        "Filter Would Create Too Many Points, Try a larger interval.";
    static constexpr char kTooSmall[] =
        "The Filter's sampling interval is too small. Try a larger interval.";
    // The framework's texts for a field that is not a number or out of range.
    static constexpr const char* kEnterPositive = kEnterUnsigned;
    static constexpr const char* kEnterRange = kEnterIntegerBetween;

    enum class SeriesKind { Measured, State, Event };
    // A two-state series by channel flag 0, else an event series by flag 1.
    static SeriesKind KindOf(const LGSeries& series);
    enum class FilterCheck { Fine, NoPoints, TooManyPoints, TooSmall };
    // Whether the series can be filtered over interval seconds.
    static FilterCheck CheckFilter(const LGSeries& series, double interval);
    // The message of a refusal; null for Fine.
    static const char* CheckText(FilterCheck check);

    explicit FilterSeriesDlg(QWidget* parent = nullptr);

    // Not owned; set before the dialog runs.
    void SetView(LGView* view) { m_pView = view; }
    LGView* GetView() const { return m_pView; }

    // kIdOk with the results stored, kIdCancel otherwise; ends at once with kIdCancel when
    // the view's first selected pane is not a series.
    int DoModal();
    // Shows the statistics of the first selected series' kind and the defaults; false, with
    // nothing shown, when there is no series to filter.
    bool OnInitDialog();
    // Members to controls (false), or controls checked and read back (true); false when a
    // value was refused, which was then reported.
    bool UpdateData(bool saveAndValidate);
    // Enables the unit's edit alone.
    void OnUnit(int unit);
    // Checks the fields and the interval against the series; ends with OK or says why not.
    void OnOK();

    // The series the dialog works on: the first selected pane; null before OnInitDialog or
    // when that is not a series.
    LGSeries* GetSeries() const { return series_; }
    SeriesKind GetSeriesKind() const { return kind_; }
    // The results.
    int GetUnit() const { return m_Unit; }
    int GetStatistic() const { return m_Statistic; }
    std::int16_t GetCount() const { return m_Count; }

    QRadioButton* GetUnitButton(int unit) const { return unitButtons_.at(unit); }
    QLineEdit* GetUnitEdit(int unit) const { return unitEdits_.at(unit); }
    QRadioButton* GetStatisticButton(int statistic) const {
        return statisticButtons_.at(statistic);
    }

    // The exchanged values.
    LGView* m_pView = nullptr;
    std::int16_t m_Count = 0;
    int m_Unit = -1;
    int m_Statistic = -1;
    unsigned m_Days = 0;
    unsigned m_Hours = 0;
    unsigned m_Seconds = 0;
    unsigned m_Minutes = 0;

  public slots:
    void accept() override { OnOK(); }

  private:
    void Message(const QString& text);
    QList<QAbstractButton*> UnitGroup() const;
    QList<QAbstractButton*> StatisticGroup() const;

    LGSeries* series_ = nullptr;
    SeriesKind kind_ = SeriesKind::Measured;
    QLabel* prompt_;
    QGroupBox* statisticBox_;
    QGroupBox* intervalBox_;
    std::array<QRadioButton*, 12> statisticButtons_{};
    std::array<QRadioButton*, kUnitCount> unitButtons_{};
    std::array<QLineEdit*, kUnitCount> unitEdits_{};
};

// The graph window's Filter Series: runs the dialog on the graph and, on OK, gives a derived
// series of each selected series (not yet in the graph) and true. A further selected series
// without points, or one the interval would cut into too many points, is passed over.
bool RunFilterSeries(QWidget* parent, LGView& graph,
                     std::vector<std::unique_ptr<LGSeries>>& derived);

}  // namespace pallix
