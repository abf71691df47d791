// "Series Properties": name, colour, lines, steps, markers with their shape, size and
// spacing, the two alarm lines, and the value and time axis of the selected series of a
// graph, including a new axis made on the spot through the axis dialog. Where the
// selected series differ the field is disabled or the box undecided, and accepting leaves
// each series its own.
#pragma once

#include <QColor>
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace pallix {

class CColorWell;
class CGraphAxisOpDlg;
class LGAbsTimeAxis;
class LGAxis;
class LGSeries;
class LGValueAxis;
class LGView;

class CGraphSeriesOpDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIDD = 129;
    enum : int {
        kIdOk = 1,
        kIdCancel = 2,
        kIdName = 171,
        kIdPointStyle = 173,
        kIdMarkPoints = 175,
        kIdConnectPoints = 176,
        kIdTimeAxis = 177,
        kIdValueAxis = 178,
        kIdColor = 179,
        kIdSteps = 1034,
        kIdAlarmLines = 1035,
        kIdSpacing = 2005,
        kIdPointSize = 2006,
        kIdMaxLine = 2007,
        kIdMinLine = 2008,
        kIdHelp = 40017,
    };
    static constexpr int kNameLimit = 50;
    static constexpr unsigned kMaxSpacing = 1000;
    static constexpr unsigned kMinPointSize = 1;
    static constexpr unsigned kMaxPointSize = 15;
    static constexpr int kShapeCount = 12;

    static constexpr char kCaption[] = "Series Properties";
    static constexpr char kDefaultName[] = "Default Name";
    static constexpr char kAxisEntry[] = "\"%s\"";
    static constexpr char kNewValueAxis[] = "New Value Axis...";
    static constexpr char kNewTimeAxis[] = "New Time Axis...";
    static constexpr char kNewAxisEntry[] = "New Axis \"%s\"...";
    static constexpr char kUntitledAxis[] = "Untitled Axis";
    static constexpr const char* kShapeNames[kShapeCount] = {
        "Oval",           "Rectangle",       "Diamond",
        "Triangle",       "Inv Triangle",    "X",
        "Cross",          "Hollow Oval",     "Hollow Rectangle",
        "Hollow Diamond", "Hollow Triangle", "Hollow Inv Triangle"};
    static constexpr char kSpacingNote[] =
        "*Spacing > zero will mark one point every pixel length given, skipping "
        "intermediates. Useful for viewing multiple series with many points. Connect Points "
        "must be enabled.";

    // Runs the axis dialog on a prepared axis: platform::kIdOk when the user accepted it.
    using AxisDialogRunner = std::function<int(CGraphAxisOpDlg& dialog)>;

    explicit CGraphSeriesOpDlg(QWidget* parent = nullptr);
    ~CGraphSeriesOpDlg() override;

    void SetGraph(LGView* graph) { m_Graph = graph; }
    // Replaces the modal run of the new-axis dialog.
    void SetAxisDialogRunner(AxisDialogRunner runner) { runAxisDialog_ = std::move(runner); }

    // Runs the dialog modally: platform::kIdOk once the series were changed, else kIdCancel.
    int DoModal();
    // Fills the lists and the fields from the selected series; DoModal calls it.
    void OnInitDialog();
    // Fields to controls (false), or controls checked and read back (true); false when a
    // field was refused, which was then reported.
    bool UpdateData(bool saveAndValidate);
    // The check boxes' enable rules.
    void OnConnectPoints();
    void OnMarkPoints();
    void OnAlarmLines();
    // A new choice in an axis list; the new-axis entry opens the axis dialog.
    void OnSelChangeValueAxis();
    void OnSelChangeTimeAxis();
    // Changes the series and closes, or says why not and stays open.
    void OnOK();

    // The selected series, in selection order.
    std::vector<LGSeries*> TargetSeries() const;
    // The axis an entry of the value (channel 1) or time (channel 0) list stands for.
    LGAxis* AxisOfEntry(int channel, int index) const;
    // The prepared axis of the new-axis entry while no series has taken it.
    LGAxis* GetPreparedAxis(int channel) const;
    QComboBox* GetAxisList(int channel) const {
        return channel == 0 ? m_TimeAxisList : m_ValueAxisList;
    }

    // The exchanged values.
    QColor m_Color;
    LGView* m_Graph = nullptr;
    int m_NewValueItem = -1;
    int m_ValueItem = -1;
    int m_NewTimeItem = -1;
    int m_TimeItem = -1;
    CColorWell* m_ColorWell;
    QComboBox* m_TimeAxisList;
    QComboBox* m_ValueAxisList;
    QComboBox* m_PointStyleList;
    QString m_Name;            // 171
    int m_ConnectPoints = 0;   // 176, 2 when the series differ
    int m_Steps = 0;           // 1034
    int m_AlarmLines = 0;      // 1035
    int m_MarkPoints = 0;      // 175
    unsigned m_Spacing = 0;    // 2005
    unsigned m_PointSize = 1;  // 2006
    double m_MaxLine = 0;      // 2007
    double m_MinLine = 0;      // 2008
    int m_PointStyle = -1;     // 173, -1 for none of the twelve

  public slots:
    void accept() override { OnOK(); }
    void done(int result) override;

  private:
    void ApplyEnableRules();
    void ChooseAxis(int channel);
    // Gives the series the axis of the list's entry, adding a prepared axis to the graph
    // the first time, and lets the graph drop the axis it leaves when no series uses it.
    void MoveToAxis(LGSeries* series, int channel, LGAxis* axis);
    // The prepared axes no series took are deleted.
    void FreePreparedAxes();

    AxisDialogRunner runAxisDialog_;
    std::unique_ptr<LGValueAxis> newValueAxis_;
    std::unique_ptr<LGAbsTimeAxis> newTimeAxis_;
    bool styleEnabled_ = true;

    QLineEdit* name_;
    QCheckBox* connectPoints_;
    QCheckBox* steps_;
    QCheckBox* alarmLines_;
    QCheckBox* markPoints_;
    QLineEdit* spacing_;
    QLineEdit* pointSize_;
    QLineEdit* maxLine_;
    QLineEdit* minLine_;
};

}  // namespace pallix
