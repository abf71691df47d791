/*
 * Edits the drawing options and axes of the series selected in a graph. The first selected series
 * fills the fields, and the others can close a control or turn a check box undecided where they
 * differ from it. Axis lists carry axis pointers in their entries, with one extra entry for a
 * copied axis that the dialog owns until a series takes it. Values go from series to fields to
 * controls on opening, and back the same way on OK. Whether a control is enabled also decides
 * whether OK writes its value, so the enabling rules are part of the stored result.
 */
#include "graph/ui/SeriesOpDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "graph/LGAxis.h"
#include "graph/LGSeries.h"
#include "graph/LGView.h"
#include "graph/ui/AxisOpDlg.h"
#include "graph/ui/ColorWell.h"
#include "graph/ui/OptionDialogs.h"
#include "platform/qt/UiServices.h"
#include "services/DialogControls.h"

namespace pallix {

namespace {

// The parameter type makes a prepared axis convert to LGAxis* before it becomes an integer, so the
// cast back in AxisOfEntry yields the very same pointer. The entry holds a bare address and keeps
// nothing alive.
QVariant AxisData(LGAxis* axis) { return QVariant::fromValue(reinterpret_cast<quintptr>(axis)); }

}  // namespace

// Builds and connects the controls without touching a graph; the series' values arrive in
// OnInitDialog, which can run again for each opening.
CGraphSeriesOpDlg::CGraphSeriesOpDlg(QWidget* parent)
    : QDialog(parent), m_Name(QString::fromUtf8(kDefaultName)) {
    setWindowTitle(QString::fromUtf8(kCaption));
    setObjectName(QString::number(kIDD));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Widths scale with the dialog's font. The floor of 1 keeps the fixed widths from collapsing
    // to zero when a font reports no average width.
    const int unitX = std::max(1, QFontMetrics(font()).averageCharWidth());
    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    // The width is in average characters: with a 7 pixel average, a 6-character field is 42 pixels
    // wide.
    auto number = [this, unitX](int id, int chars) {
        auto* edit = Named(new QLineEdit(this), id);
        edit->setFixedWidth(chars * unitX);
        return edit;
    };

    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    top->setColumnStretch(1, 1);
    top->addWidget(label("Name:"), 0, 0);
    name_ = Named(optdlg::MakeLimitedEdit(this, kNameLimit), kIdName);
    name_->setMinimumWidth(30 * unitX);
    top->addWidget(name_, 0, 1);
    top->addWidget(label("Color:"), 0, 2);
    m_ColorWell = Named(new CColorWell(this), kIdColor);
    top->addWidget(m_ColorWell, 0, 3);
    top->addWidget(label("Value Axis:"), 1, 0);
    m_ValueAxisList = Named(new QComboBox(this), kIdValueAxis);
    top->addWidget(m_ValueAxisList, 1, 1, 1, 3);
    top->addWidget(label("Time Axis:"), 2, 0);
    m_TimeAxisList = Named(new QComboBox(this), kIdTimeAxis);
    top->addWidget(m_TimeAxisList, 2, 1, 1, 3);
    // Without this policy the combo boxes size themselves to their entries, and a long axis name
    // would widen the whole dialog.
    for (QComboBox* list : {m_ValueAxisList, m_TimeAxisList})
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    layout->addLayout(top);

    auto* lines = new QHBoxLayout;
    connectPoints_ = Named(new QCheckBox(QStringLiteral("Connect Points"), this), kIdConnectPoints);
    steps_ = Named(new QCheckBox(QStringLiteral("Show Lines as Steps"), this), kIdSteps);
    lines->addWidget(connectPoints_);
    lines->addSpacing(2 * unitX);
    lines->addWidget(steps_);
    lines->addStretch(1);
    layout->addLayout(lines);

    auto* markers = new QGridLayout;
    markPoints_ = Named(new QCheckBox(QStringLiteral("Mark Points"), this), kIdMarkPoints);
    markers->addWidget(markPoints_, 0, 0);
    markers->addWidget(label("Point Style:"), 0, 1);
    m_PointStyleList = Named(new QComboBox(this), kIdPointStyle);
    // An entry's position is used directly as the marker shape number, both when the dialog is
    // filled and in OnOK, so the order of the names must follow the shape numbers.
    for (const char* shape : kShapeNames) m_PointStyleList->addItem(QString::fromUtf8(shape));
    markers->addWidget(m_PointStyleList, 0, 2, 1, 3);
    markers->addWidget(label("Point Size:"), 1, 1);
    pointSize_ = number(kIdPointSize, 6);
    markers->addWidget(pointSize_, 1, 2);
    markers->addWidget(label("Spacing*:"), 1, 3);
    spacing_ = number(kIdSpacing, 6);
    markers->addWidget(spacing_, 1, 4);
    markers->setColumnStretch(5, 1);
    layout->addLayout(markers);

    auto* alarms = new QGridLayout;
    alarmLines_ = Named(new QCheckBox(QStringLiteral("Alarm Lines"), this), kIdAlarmLines);
    alarms->addWidget(alarmLines_, 0, 0);
    alarms->addWidget(label("Max Line:"), 0, 1);
    maxLine_ = number(kIdMaxLine, 12);
    alarms->addWidget(maxLine_, 0, 2);
    alarms->addWidget(label("(red)"), 0, 3);
    alarms->addWidget(label("Min Line:"), 1, 1);
    minLine_ = number(kIdMinLine, 12);
    alarms->addWidget(minLine_, 1, 2);
    alarms->addWidget(label("(blue)"), 1, 3);
    alarms->setColumnStretch(4, 1);
    // The check boxes line up in one column.
    const int boxColumn =
        std::max({markPoints_->sizeHint().width(), alarmLines_->sizeHint().width()}) + 2 * unitX;
    markers->setColumnMinimumWidth(0, boxColumn);
    alarms->setColumnMinimumWidth(0, boxColumn);
    layout->addLayout(alarms);

    auto* note = label(kSpacingNote);
    note->setWordWrap(true);
    layout->addWidget(note);

    layout->addLayout(MakeOkCancelHelp(this, &CGraphSeriesOpDlg::OnOK));

    // clicked, unlike toggled, is not sent when code sets a box, so UpdateData(false) does not run
    // these handlers. OnInitDialog therefore calls ApplyEnableRules itself.
    connect(connectPoints_, &QCheckBox::clicked, this, &CGraphSeriesOpDlg::OnConnectPoints);
    connect(markPoints_, &QCheckBox::clicked, this, &CGraphSeriesOpDlg::OnMarkPoints);
    connect(alarmLines_, &QCheckBox::clicked, this, &CGraphSeriesOpDlg::OnAlarmLines);
    // Only the user's choices: entries changed from here must not open the axis dialog.
    connect(m_ValueAxisList, &QComboBox::activated, this, &CGraphSeriesOpDlg::OnSelChangeValueAxis);
    // activated is also sent when the user picks the entry that is already current, which lets the
    // new axis be opened for editing again.
    connect(m_TimeAxisList, &QComboBox::activated, this, &CGraphSeriesOpDlg::OnSelChangeTimeAxis);
}

CGraphSeriesOpDlg::~CGraphSeriesOpDlg() = default;

// The lists and fields are filled before the dialog runs. Every result other than Accepted is
// reported as a cancel.
int CGraphSeriesOpDlg::DoModal() {
    OnInitDialog();
    return platform::CurrentUi().ExecDialog(*this) == QDialog::Accepted ? platform::kIdOk
                                                                        : platform::kIdCancel;
}

// Selected panes that are not series are skipped. The result is empty without a graph, and its
// first element is the one whose values the dialog shows.
std::vector<LGSeries*> CGraphSeriesOpDlg::TargetSeries() const {
    std::vector<LGSeries*> series;
    if (!m_Graph) return series;
    const int count = m_Graph->GetSelectedCount();
    for (int i = 0; i < count; ++i)
        if (auto* s = dynamic_cast<LGSeries*>(m_Graph->GetSelectedPane(i))) series.push_back(s);
    return series;
}

// A list without a current entry has index -1 and gives null, which OnOK takes as "leave the axis
// alone".
LGAxis* CGraphSeriesOpDlg::AxisOfEntry(int channel, int index) const {
    const QComboBox* list = GetAxisList(channel);
    if (index < 0 || index >= list->count()) return nullptr;
    return reinterpret_cast<LGAxis*>(list->itemData(index).value<quintptr>());
}

// Null when no axis was prepared for the channel, and again once MoveToAxis has released it to the
// graph. Channel 0 is time, anything else is value.
LGAxis* CGraphSeriesOpDlg::GetPreparedAxis(int channel) const {
    return channel == 0 ? static_cast<LGAxis*>(newTimeAxis_.get())
                        : static_cast<LGAxis*>(newValueAxis_.get());
}

// Drops axes left from an earlier opening while their list indexes still match the entries, then
// refills. With no series selected it stops early, leaving both lists empty and the item indexes
// at -1.
void CGraphSeriesOpDlg::OnInitDialog() {
    FreePreparedAxes();
    m_ValueAxisList->clear();
    m_TimeAxisList->clear();
    m_NewValueItem = m_ValueItem = m_NewTimeItem = m_TimeItem = -1;
    const std::vector<LGSeries*> series = TargetSeries();
    if (series.empty()) return;
    LGSeries* first = series.front();

    // Vertical axes go to the value list, and those at the top or bottom to the time list; other
    // axes are not offered. The entry just added is the last one, so count() - 1 is its index.
    for (LGAxis* axis : m_Graph->Axes()) {
        const QString entry = optdlg::FormatText(kAxisEntry, optdlg::NameToText(axis->GetName()));
        if (axis->IsVertical()) {
            m_ValueAxisList->addItem(entry, AxisData(axis));
            if (axis == first->GetAxis(1)) m_ValueItem = m_ValueAxisList->count() - 1;
        } else if (axis->GetSide() == kSideTop || axis->GetSide() == kSideBottom) {
            m_TimeAxisList->addItem(entry, AxisData(axis));
            if (axis == first->GetAxis(0)) m_TimeItem = m_TimeAxisList->count() - 1;
        }
    }
    // The new axis starts as a copy of the one the first series uses, so it inherits that axis'
    // settings under a new name. If the axis is of another type the cast gives null, no "new"
    // entry appears and m_NewValueItem stays -1.
    if (auto* axis = dynamic_cast<LGValueAxis*>(first->GetAxis(1))) {
        newValueAxis_ = std::make_unique<LGValueAxis>(*axis);
        newValueAxis_->SetName(kUntitledAxis);
        m_ValueAxisList->addItem(QString::fromUtf8(kNewValueAxis), AxisData(newValueAxis_.get()));
        m_NewValueItem = m_ValueAxisList->count() - 1;
    }
    if (auto* axis = dynamic_cast<LGAbsTimeAxis*>(first->GetAxis(0))) {
        newTimeAxis_ = std::make_unique<LGAbsTimeAxis>(*axis);
        newTimeAxis_->SetName(kUntitledAxis);
        m_TimeAxisList->addItem(QString::fromUtf8(kNewTimeAxis), AxisData(newTimeAxis_.get()));
        m_NewTimeItem = m_TimeAxisList->count() - 1;
    }

    m_Color = ToColorRef(first->GetColor());
    m_Name = optdlg::NameToText(first->GetName());
    m_ConnectPoints = first->GetShowLines() ? 1 : 0;
    m_Steps = first->GetShowSteps() ? 1 : 0;
    m_AlarmLines = first->GetShowLimitLines() ? 1 : 0;
    m_MarkPoints = first->GetShowMarkers() ? 1 : 0;
    // A shape number outside the list becomes -1, which shows no entry and makes OnOK keep each
    // series' own shape.
    const int shape = first->GetMarkerShape();
    m_PointStyle = shape >= 0 && shape < kShapeCount ? shape : -1;
    m_Spacing = first->GetMarkerSpacing();
    m_PointSize = first->GetMarkerSize();
    m_MaxLine = first->GetHighLimit();
    m_MinLine = first->GetLowLimit();

    // Each further series is compared with the first. A differing name, color, shape or axis
    // closes its control, and a differing flag becomes 2, the undecided state. For example, if one
    // series shows lines and the next does not, m_ConnectPoints is 2 and OnOK changes neither.
    bool nameEnabled = true, colorEnabled = true, valueEnabled = true, timeEnabled = true;
    styleEnabled_ = true;
    for (std::size_t i = 1; i < series.size(); ++i) {
        const LGSeries* other = series[i];
        if (std::strcmp(other->GetName(), first->GetName()) != 0) nameEnabled = false;
        if (!(other->GetColor() == first->GetColor())) colorEnabled = false;
        if (other->GetMarkerShape() != first->GetMarkerShape()) styleEnabled_ = false;
        if (other->GetAxis(1) != first->GetAxis(1)) valueEnabled = false;
        // Series on different time axes would all be moved onto the first one's by an OK
        // that changed nothing: the list is closed to them as the value-axis list is.
        if (other->GetAxis(0) != first->GetAxis(0)) timeEnabled = false;
        if (other->GetShowLines() != first->GetShowLines()) m_ConnectPoints = 2;
        if (other->GetShowLimitLines() != first->GetShowLimitLines()) m_AlarmLines = 2;
        if (other->GetShowMarkers() != first->GetShowMarkers()) m_MarkPoints = 2;
        if (other->GetShowSteps() != first->GetShowSteps()) m_Steps = 2;
    }

    // The check boxes must be set before ApplyEnableRules below, which reads them from the
    // controls and not from the fields.
    UpdateData(false);
    name_->setEnabled(nameEnabled);
    m_ColorWell->setEnabled(colorEnabled);
    m_ValueAxisList->setEnabled(valueEnabled);
    m_TimeAxisList->setEnabled(timeEnabled);
    m_ValueAxisList->setCurrentIndex(m_ValueItem);
    m_TimeAxisList->setCurrentIndex(m_TimeItem);
    ApplyEnableRules();
    layout()->activate();
    adjustSize();
}

// Saving reads the numbers into locals first and stops at the first refused control, so a refusal
// leaves every exchanged field as it was.
bool CGraphSeriesOpDlg::UpdateData(bool saveAndValidate) {
    if (!saveAndValidate) {
        m_ColorWell->SetColor(m_Color);
        name_->setText(m_Name);
        optdlg::SetCheck(connectPoints_, m_ConnectPoints);
        optdlg::SetCheck(steps_, m_Steps);
        optdlg::SetCheck(alarmLines_, m_AlarmLines);
        optdlg::SetCheck(markPoints_, m_MarkPoints);
        spacing_->setText(QString::number(m_Spacing));
        pointSize_->setText(QString::number(m_PointSize));
        maxLine_->setText(optdlg::NumberText(m_MaxLine, kFloatDigits));
        minLine_->setText(optdlg::NumberText(m_MinLine, kFloatDigits));
        m_PointStyleList->setCurrentIndex(
            m_PointStyle >= 0 && m_PointStyle < kShapeCount ? m_PointStyle : -1);
        return true;
    }
    unsigned spacing = 0, pointSize = 0;
    double maxLine = 0, minLine = 0;
    if (!CheckLength(this, name_, kNameLimit) ||
        !ReadUnsignedInRange(this, spacing_, 0, kMaxSpacing, spacing) ||
        !ReadUnsignedInRange(this, pointSize_, kMinPointSize, kMaxPointSize, pointSize) ||
        !ReadDouble(this, maxLine_, maxLine) || !ReadDouble(this, minLine_, minLine))
        return false;
    m_Color = m_ColorWell->GetColor();
    m_Name = name_->text();
    m_ConnectPoints = optdlg::GetCheck(connectPoints_);
    m_Steps = optdlg::GetCheck(steps_);
    m_AlarmLines = optdlg::GetCheck(alarmLines_);
    m_MarkPoints = optdlg::GetCheck(markPoints_);
    m_Spacing = spacing;
    m_PointSize = pointSize;
    m_MaxLine = maxLine;
    m_MinLine = minLine;
    m_PointStyle = m_PointStyleList->currentIndex();
    return true;
}

// OnOK skips disabled fields, so these rules also guard the series: with Mark Points unticked,
// shape, size and spacing are not written. styleEnabled_ is a member because the closed style list
// has to stay closed when a later click runs this again.
void CGraphSeriesOpDlg::ApplyEnableRules() {
    // An undecided box counts as ticked: its controls stay open.
    const bool marks = optdlg::GetCheck(markPoints_) != 0;
    m_PointStyleList->setEnabled(marks && styleEnabled_);
    pointSize_->setEnabled(marks);
    spacing_->setEnabled(marks);
    steps_->setEnabled(optdlg::GetCheck(connectPoints_) != 0);
    const bool alarms = optdlg::GetCheck(alarmLines_) != 0;
    maxLine_->setEnabled(alarms);
    minLine_->setEnabled(alarms);
}

void CGraphSeriesOpDlg::OnConnectPoints() { ApplyEnableRules(); }
void CGraphSeriesOpDlg::OnMarkPoints() { ApplyEnableRules(); }
void CGraphSeriesOpDlg::OnAlarmLines() { ApplyEnableRules(); }

void CGraphSeriesOpDlg::OnSelChangeValueAxis() { ChooseAxis(1); }
void CGraphSeriesOpDlg::OnSelChangeTimeAxis() { ChooseAxis(0); }

// By the time this runs the list already shows the new choice, while current still holds the
// previous one. Cancelling the axis dialog goes back to it: with entry 0 current and the new axis
// at 2, a cancel selects 0 again. The prepared axis is edited in place and joins the graph only on
// OK of this dialog.
void CGraphSeriesOpDlg::ChooseAxis(int channel) {
    QComboBox* list = GetAxisList(channel);
    int& current = channel == 0 ? m_TimeItem : m_ValueItem;
    const int newItem = channel == 0 ? m_NewTimeItem : m_NewValueItem;
    LGAxis* prepared = GetPreparedAxis(channel);
    if (prepared && newItem >= 0 && list->currentIndex() == newItem) {
        CGraphAxisOpDlg dialog(true, this);
        dialog.SetGraph(m_Graph);
        dialog.SetAxis(prepared);
        // A set runAxisDialog_ stands in for the modal run and must return the same kind of
        // answer.
        const int answer = runAxisDialog_ ? runAxisDialog_(dialog) : dialog.DoModal();
        if (answer == platform::kIdOk) {
            list->setItemText(newItem, optdlg::FormatText(kNewAxisEntry,
                                                          optdlg::NameToText(prepared->GetName())));
            list->setCurrentIndex(newItem);
        } else {
            list->setCurrentIndex(current);
        }
    }
    // Remembers what the list ended up showing, as the entry the next cancel returns to.
    current = list->currentIndex();
}

// Puts one series on an axis. For a prepared axis, the first series hands it to the graph;
// GetPreparedAxis then returns null, so the following series skip that branch and AddPane runs
// once per axis. The caller must pass a non-null axis, or it would match that null.
void CGraphSeriesOpDlg::MoveToAxis(LGSeries* series, int channel, LGAxis* axis) {
    LGAxis* old = series->GetAxis(channel);
    if (axis == GetPreparedAxis(channel)) {
        // The graph owns the new axis from now on; every further selected series takes
        // the same one.
        QComboBox* list = GetAxisList(channel);
        int& newItem = channel == 0 ? m_NewTimeItem : m_NewValueItem;
        if (channel == 0)
            m_Graph->AddPane(newTimeAxis_.release());
        else
            m_Graph->AddPane(newValueAxis_.release());
        // The entry goes because the axis is no longer the dialog's to offer. OnOK has already
        // read its pointer, so the change of the current entry does not matter, and -1 marks the
        // index as gone.
        if (newItem >= 0) list->removeItem(newItem);
        newItem = -1;
    }
    series->SetAxis(channel, axis);
    m_Graph->ApplyAxisRange(series->GetAxis(channel));
    // The old axis was noted before SetAxis replaced it. Without the comparison, choosing the axis
    // a series already has would pass the axis still in use to RemovePane.
    if (old != axis) m_Graph->RemovePane(old);
}

// A refused field keeps the dialog open with no series changed. The axis pointers stay null when
// their list is closed or has no current entry, and the series then keep their axes.
void CGraphSeriesOpDlg::OnOK() {
    if (!UpdateData(true)) return;
    const std::vector<LGSeries*> series = TargetSeries();
    // Taken before any series moves: a moved series can delete the axis an entry names.
    LGAxis* valueAxis =
        m_ValueAxisList->isEnabled() ? AxisOfEntry(1, m_ValueAxisList->currentIndex()) : nullptr;
    LGAxis* timeAxis =
        m_TimeAxisList->isEnabled() ? AxisOfEntry(0, m_TimeAxisList->currentIndex()) : nullptr;
    const std::string name = optdlg::TextToName(m_Name);
    // A field is written when its control is enabled, a flag when it is not 2. Each series gets
    // the same values, whichever of them was shown.
    for (LGSeries* s : series) {
        if (name_->isEnabled()) s->SetName(name.c_str());
        if (m_ColorWell->isEnabled()) s->SetColor(FromColorRef(m_Color));
        if (m_ConnectPoints != 2) s->SetShowLines(m_ConnectPoints == 1);
        if (m_AlarmLines != 2) s->SetShowLimitLines(m_AlarmLines == 1);
        if (m_MarkPoints != 2) s->SetShowMarkers(m_MarkPoints == 1);
        if (m_Steps != 2) s->SetShowSteps(m_Steps == 1);
        // No entry chosen keeps the series' own shape.
        if (m_PointStyleList->isEnabled() && m_PointStyle >= 0)
            s->SetMarkerShape(static_cast<std::int16_t>(m_PointStyle));
        if (valueAxis) MoveToAxis(s, 1, valueAxis);
        if (timeAxis) MoveToAxis(s, 0, timeAxis);
        if (spacing_->isEnabled()) s->SetMarkerSpacing(static_cast<std::uint16_t>(m_Spacing));
        if (pointSize_->isEnabled()) s->SetMarkerSize(static_cast<std::uint16_t>(m_PointSize));
        if (maxLine_->isEnabled()) s->SetHighLimit(m_MaxLine);
        if (minLine_->isEnabled()) s->SetLowLimit(m_MinLine);
    }
    // Ends in done, which frees a prepared axis that no series took.
    QDialog::accept();
}

// OK and Cancel both pass through here, so a prepared axis does not outlive the run of the dialog,
// and a cancelled one does not reach the graph.
void CGraphSeriesOpDlg::done(int result) {
    QDialog::done(result);
    FreePreparedAxes();
}

// Entries are removed before the axes are deleted, since each holds the axis' address. After a
// handover the pointer is null and that list is left untouched, so calling this again does
// nothing. The new entry is the last one, so removing it shifts no other index: with it at 2,
// entries 0 and 1 stay.
void CGraphSeriesOpDlg::FreePreparedAxes() {
    // The entries of axes no series took go with them.
    if (newValueAxis_ && m_NewValueItem >= 0) m_ValueAxisList->removeItem(m_NewValueItem);
    if (newTimeAxis_ && m_NewTimeItem >= 0) m_TimeAxisList->removeItem(m_NewTimeItem);
    if (newValueAxis_) m_NewValueItem = -1;
    if (newTimeAxis_) m_NewTimeItem = -1;
    newValueAxis_.reset();
    newTimeAxis_.reset();
}

}  // namespace pallix
