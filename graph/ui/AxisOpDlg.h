// "Axis Properties": name, range, side, grid lines, bound lock, colour and tick intervals
// of the selected axes of a graph, or, as "New Axis", of one axis the series dialog has
// just made. Value axes show numbers, time axes dates, times and fractions of a second.
// Where the selected axes differ the field is disabled, the side left unchosen or the box
// undecided, and accepting leaves each axis its own.
#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <QTime>
#include <string>
#include <vector>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimeEdit;

namespace pallix {

class CColorWell;
class LGAxis;
class LGView;

// The pictures of the date and time pickers: the user's date and time settings when the
// program has them, else the system locale's.
struct PickerPictures {
    std::string date;    // "M/d/yyyy"
    std::string time;    // the user's clock
    std::string time24;  // the same on a 24-hour clock, for intervals
};
PickerPictures CurrentPickerPictures();

class CGraphAxisOpDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIDD = 132;
    enum : int {
        kIdOk = 1,
        kIdCancel = 2,
        kIdName = 180,
        kIdMin = 182,
        kIdMax = 184,
        kIdColor = 186,
        kIdTop = 187,
        kIdLeft = 188,
        kIdBottom = 189,
        kIdRight = 190,
        kIdLockBounds = 191,
        kIdGridlines = 193,
        kIdMajor = 1002,
        kIdMajorDays = 1003,
        kIdMajorFraction = 1004,
        kIdMaxDate = 1042,
        kIdMaxTime = 1043,
        kIdMinDate = 1044,
        kIdMinTime = 1045,
        kIdMinFraction = 1046,
        kIdMaxFraction = 1047,
        kIdAutoTicks = 2001,
        kIdCustomTicks = 2002,
        kIdMinor = 2004,
        kIdMinorTime = 2015,
        kIdMajorTime = 2016,
        kIdMinorDays = 2017,
        kIdMinorFraction = 2018,
        kIdDaysLabel = 2019,
        kIdTimeLabel = 2020,
        kIdFractionLabel = 2021,
        kIdPartialLabel = 2023,
        kIdHelp = 40017,
    };
    enum TickMode : int { kAutoTicks = 0, kCustomTicks = 1 };
    static constexpr int kNameLimit = 100;
    // The pickers' range: 1 January of these years, 00:00.
    static constexpr int kFirstYear = 1980;
    static constexpr int kLastYear = 2037;

    static constexpr char kCaption[] = "Axis Properties";
    static constexpr char kNewAxisCaption[] = "New Axis";
    static constexpr char kZeroInterval[] = "Intervals between Custom Ticks Marks cannot be zero.";
    static constexpr char kNote[] =
        "Note:  Lock Axis Bounds to retain settings during plot manipulation.";

    // newAxis: edit the one axis SetAxis gives, else the graph's selected axes.
    CGraphAxisOpDlg(bool newAxis, QWidget* parent = nullptr);

    void SetGraph(LGView* graph) { m_Graph = graph; }
    void SetAxis(LGAxis* axis) { m_Axis = axis; }

    // Runs the dialog modally: platform::kIdOk once the axes were changed, else kIdCancel.
    int DoModal();
    // Reads the axes into the fields and fills the controls; DoModal calls it.
    void OnInitDialog();
    // Fields to controls (false), or controls checked and read back (true); false when a
    // field was refused, which was then reported.
    bool UpdateData(bool saveAndValidate);
    void OnAutoTicks();
    void OnCustomTicks();
    // Changes the axes and closes, or says why not and stays open.
    void OnOK();

    // The axes the dialog changes, in selection order.
    std::vector<LGAxis*> TargetAxes() const;
    bool IsTimeAxisDialog() const { return timeAxis_; }

    // The exchanged values.
    QColor m_Color;
    bool m_NewAxis;
    LGView* m_Graph = nullptr;
    LGAxis* m_Axis = nullptr;
    CColorWell* m_ColorWell;
    QString m_Name;               // 180
    int m_Side = -1;              // 187..190, -1 when the axes differ
    double m_Max = 0;             // 184
    double m_Min = 0;             // 182
    int m_ShowGridlines = 0;      // 193, 2 when the axes differ
    int m_LockBounds = 0;         // 191, 2 when the axes differ
    QDate m_MaxDate;              // 1042
    QTime m_MaxTime;              // 1043
    double m_MaxFraction = 0;     // 1047
    QDate m_MinDate;              // 1044
    QTime m_MinTime;              // 1045
    double m_MinFraction = 0;     // 1046
    double m_Major = 0;           // 1002
    double m_Minor = 0;           // 2004
    int m_TickMode = kAutoTicks;  // 2001, 2002
    QTime m_MajorTime;            // 2016
    QTime m_MinorTime;            // 2015
    double m_MajorFraction = 0;   // 1004
    double m_MinorFraction = 0;   // 2018
    unsigned m_MinorDays = 0;     // 2017
    unsigned m_MajorDays = 0;     // 1003

  public slots:
    void accept() override { OnOK(); }

  private:
    // The interval controls follow the tick mode.
    void EnableIntervals(bool enable);
    // An interval of a time axis from its fields, in seconds.
    double TimeInterval(unsigned days, const QTime& time, double fraction) const;

    bool timeAxis_ = false;

    QLineEdit* name_;
    QLineEdit* max_;
    QLineEdit* min_;
    QDateEdit* maxDate_;
    QTimeEdit* maxTime_;
    QLineEdit* maxFraction_;
    QDateEdit* minDate_;
    QTimeEdit* minTime_;
    QLineEdit* minFraction_;
    QRadioButton* sides_[4];
    QCheckBox* gridlines_;
    QCheckBox* lockBounds_;
    QRadioButton* autoTicks_;
    QRadioButton* customTicks_;
    QLineEdit* major_;
    QLineEdit* minor_;
    QLineEdit* majorDays_;
    QTimeEdit* majorTime_;
    QLineEdit* majorFraction_;
    QLineEdit* minorDays_;
    QTimeEdit* minorTime_;
    QLineEdit* minorFraction_;
    QLabel* timeLabels_[4];
};

}  // namespace pallix
