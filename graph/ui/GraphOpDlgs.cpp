/*
 * Runs three modal dialogs that edit the selected legend, the selected title, or the graph as a
 * whole. DoModal lets OnInitDialog copy the present settings into the public members, and
 * UpdateData(false) carries those into the controls. OK takes the way back: the accept slot calls
 * OnOK, UpdateData(true) reads the controls into the members, and only then are they written to
 * the graph, so cancelling changes nothing there. SetGraph has to come before DoModal; without a
 * graph the dialogs show their members as they stand and OK writes nothing.
 */
#include "graph/ui/GraphOpDlgs.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "graph/LGLegend.h"
#include "graph/LGTitle.h"
#include "graph/LGView.h"
#include "graph/ui/ColorWell.h"
#include "graph/ui/GraphHost.h"
#include "graph/ui/OptionDialogs.h"
#include "platform/qt/UiServices.h"
#include "services/DialogControls.h"
#include "services/preferences/DataExchange.h"

namespace pallix {

namespace {

void Prepare(QDialog& dialog, const char* caption, int idd) {
    dialog.setWindowTitle(QString::fromUtf8(caption));
    // The object name is the dialog id in decimal, so the legend dialog is named "138".
    dialog.setObjectName(QString::number(idd));
    dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

int AverageCharWidth(const QWidget& widget) {
    // At least 1, so that the widths and gaps calculated as multiples of it never shrink to zero.
    return std::max(1, QFontMetrics(widget.font()).averageCharWidth());
}

// "Location" with the four sides from firstId on; the sides a pane cannot take are
// disabled.
QGroupBox* MakeSides(QDialog* dialog, int firstId, QRadioButton* (&sides)[4],
                     std::initializer_list<int> disabled) {
    auto* box = new QGroupBox(QStringLiteral("Location"), dialog);
    auto* row = new QHBoxLayout(box);
    const char* texts[4] = {"Top", "Left", "Bottom", "Right"};
    for (int i = 0; i < 4; ++i) {
        // The ids must be consecutive in the order top, left, bottom, right: the legend's kIdTop
        // of 198 gives its buttons 198, 199, 200 and 201, in line with its enum.
        sides[i] = Named(new QRadioButton(QString::fromUtf8(texts[i]), box), firstId + i);
        row->addWidget(sides[i]);
    }
    // Disabled sides stay in the row and in the array, so the positions 0 to 3 mean the same side
    // in both dialogs that use it.
    for (int side : disabled) sides[side]->setEnabled(false);
    return box;
}

// The order of this list ties a button to its number in m_Side, so it must stay that of the array
// MakeSides filled.
QList<QAbstractButton*> SideGroup(QRadioButton* (&sides)[4]) {
    return {sides[0], sides[1], sides[2], sides[3]};
}

int RunModal(QDialog& dialog) {
    // Any result but Accepted, closing the window included, counts as cancelled.
    return platform::CurrentUi().ExecDialog(dialog) == QDialog::Accepted ? platform::kIdOk
                                                                         : platform::kIdCancel;
}

}  // namespace

// ---- Legend ----

CGraphLegendOpDlg::CGraphLegendOpDlg(QWidget* parent)
    : QDialog(parent), m_Name(QString::fromUtf8(kDefaultName)) {
    Prepare(*this, kCaption, kIDD);
    // Widths are counted in average characters of the dialog's font, so the name field keeps room
    // for about 30 of them whatever the font.
    const int unitX = AverageCharWidth(*this);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Name:"), this), 0, 0);
    name_ = Named(optdlg::MakeLimitedEdit(this, kNameLimit), kIdName);
    name_->setMinimumWidth(30 * unitX);
    grid->addWidget(name_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Color:"), this), 1, 0);
    m_ColorWell = Named(new CColorWell(this), kIdColor);
    grid->addWidget(m_ColorWell, 1, 1, Qt::AlignLeft);
    layout->addLayout(grid);
    // A legend lists its series only on the left or the right.
    layout->addWidget(MakeSides(this, kIdTop, sides_, {kSideTop, kSideBottom}));
    auto* boxes = new QHBoxLayout;
    frame_ = Named(new QCheckBox(QStringLiteral("Show Border"), this), kIdFrame);
    seriesColors_ =
        Named(new QCheckBox(QStringLiteral("Use Series Color(s)"), this), kIdSeriesColors);
    boxes->addWidget(frame_);
    boxes->addSpacing(2 * unitX);
    boxes->addWidget(seriesColors_);
    boxes->addStretch(1);
    layout->addLayout(boxes);
    layout->addLayout(MakeOkCancelHelp(this, &CGraphLegendOpDlg::OnOK));
}

int CGraphLegendOpDlg::DoModal() {
    // The selection is read anew on each run, so one dialog object can serve several legends in
    // turn.
    OnInitDialog();
    return RunModal(*this);
}

LGLegend* CGraphLegendOpDlg::GetLegend() const {
    // Only the first selected pane is looked at. The cast gives null for a pane of another kind
    // and for no pane at all, which callers take as nothing to edit.
    return m_Graph ? dynamic_cast<LGLegend*>(m_Graph->GetSelectedPane(0)) : nullptr;
}

void CGraphLegendOpDlg::OnInitDialog() {
    if (LGLegend* legend = GetLegend()) {
        m_Name = optdlg::NameToText(legend->GetName());
        m_Side = legend->GetSide();
        m_Color = ToColorRef(legend->GetColor());
        m_Frame = legend->GetFrame() ? 1 : 0;
        m_SeriesColors = legend->GetSeriesColors() ? 1 : 0;
    }
    // Runs without a legend too; a fresh dialog then shows the name "Legend", side 0 and both
    // boxes clear.
    UpdateData(false);
    // The layout is brought up to date first, so that adjustSize works from the sizes the controls
    // need now.
    layout()->activate();
    adjustSize();
}

// Moves the values one way or the other: false fills the controls from the members, true reads the
// controls back and returns false when the name fails its length check.
bool CGraphLegendOpDlg::UpdateData(bool saveAndValidate) {
    if (!saveAndValidate) {
        m_ColorWell->SetColor(m_Color);
        name_->setText(m_Name);
        SelectIndex(SideGroup(sides_), m_Side);
        optdlg::SetCheck(frame_, m_Frame);
        optdlg::SetCheck(seriesColors_, m_SeriesColors);
        return true;
    }
    // Checked before anything is read, so a refused name leaves all members as they were.
    if (!CheckLength(this, name_, kNameLimit)) return false;
    m_Color = m_ColorWell->GetColor();
    m_Name = name_->text();
    m_Side = SelectedIndex(SideGroup(sides_));
    m_Frame = optdlg::GetCheck(frame_);
    m_SeriesColors = optdlg::GetCheck(seriesColors_);
    return true;
}

void CGraphLegendOpDlg::OnOK() {
    // Returning here without accepting keeps the dialog open for the user to shorten the name.
    if (!UpdateData(true)) return;
    if (LGLegend* legend = GetLegend()) {
        // An index outside 0 to 3 leaves the legend on the side it has.
        if (m_Side >= 0 && m_Side <= 3) legend->SetSide(static_cast<std::uint16_t>(m_Side));
        legend->SetName(optdlg::TextToName(m_Name).c_str());
        legend->SetColor(FromColorRef(m_Color));
        legend->SetFrame(m_Frame == 1);
        legend->SetSeriesColors(m_SeriesColors == 1);
    }
    // The call names the base class because accept is overridden to run OnOK; a plain accept()
    // would come back here without end.
    QDialog::accept();
}

// ---- Title ----

CGraphTitleOpDlg::CGraphTitleOpDlg(QWidget* parent) : QDialog(parent) {
    Prepare(*this, kCaption, kIDD);
    const int unitX = AverageCharWidth(*this);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Title:"), this), 0, 0);
    name_ = Named(optdlg::MakeLimitedEdit(this, kNameLimit), kIdName);
    name_->setMinimumWidth(40 * unitX);
    grid->addWidget(name_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Color:"), this), 1, 0);
    auto* colorRow = new QHBoxLayout;
    m_ColorWell = Named(new CColorWell(this), kIdColor);
    auto* font = Named(new QPushButton(QStringLiteral("&Change Font"), this), kIdChangeFont);
    // Push buttons in a dialog become auto-default, and Enter could then open the font dialog
    // instead of confirming.
    font->setAutoDefault(false);
    colorRow->addWidget(m_ColorWell);
    colorRow->addStretch(1);
    colorRow->addWidget(font);
    grid->addLayout(colorRow, 1, 1);
    layout->addLayout(grid);
    // A title reads across, at the top or the bottom.
    layout->addWidget(MakeSides(this, kIdTop, sides_, {kSideLeft, kSideRight}));
    layout->addLayout(MakeOkCancelHelp(this, &CGraphTitleOpDlg::OnOK));
    connect(font, &QPushButton::clicked, this, &CGraphTitleOpDlg::OnChangeFont);
}

int CGraphTitleOpDlg::DoModal() {
    OnInitDialog();
    return RunModal(*this);
}

LGTitle* CGraphTitleOpDlg::GetTitle() const {
    return m_Graph ? dynamic_cast<LGTitle*>(m_Graph->GetSelectedPane(0)) : nullptr;
}

void CGraphTitleOpDlg::OnInitDialog() {
    if (LGTitle* title = GetTitle()) {
        m_Side = title->GetSide();
        m_Name = optdlg::NameToText(title->GetName());
        m_Color = ToColorRef(title->GetColor());
        // Kept even if the user never opens the font dialog, as OnOK writes m_Font back in any
        // case.
        m_Font = title->GetFont();
    }
    UpdateData(false);
    layout()->activate();
    adjustSize();
}

bool CGraphTitleOpDlg::UpdateData(bool saveAndValidate) {
    if (!saveAndValidate) {
        m_ColorWell->SetColor(m_Color);
        name_->setText(m_Name);
        SelectIndex(SideGroup(sides_), m_Side);
        return true;
    }
    if (!CheckLength(this, name_, kNameLimit)) return false;
    m_Color = m_ColorWell->GetColor();
    m_Name = name_->text();
    m_Side = SelectedIndex(SideGroup(sides_));
    return true;
}

// The chosen font goes only into m_Font; the title gets it in OnOK. Cancelling the font dialog
// leaves m_Font alone.
void CGraphTitleOpDlg::OnChangeFont() {
    const LGTitle* title = GetTitle();
    QFont font = title && title->IsFontSet()
                     ? m_Font
                     : QFont(QString::fromUtf8(kStartFontFamily), kStartFontPoints);
    bool ok = false;
    if (chooseFont_) {
        ok = chooseFont_(font, this);
    } else {
        font = QFontDialog::getFont(&ok, font, this);
    }
    if (ok) m_Font = font;
}

void CGraphTitleOpDlg::OnOK() {
    if (!UpdateData(true)) return;
    if (LGTitle* title = GetTitle()) {
        title->SetName(optdlg::TextToName(m_Name).c_str());
        if (m_Side >= 0 && m_Side <= 3) title->SetSide(static_cast<std::uint16_t>(m_Side));
        title->SetColor(FromColorRef(m_Color));
        // From now on the title keeps this font, also when it is the one it had.
        title->SetFontSet(true);
        title->SetFont(m_Font);
        // A title "Flow" gives the caption "View Details - Flow", an empty one just "View
        // Details".
        const QString caption = m_Name.isEmpty() ? QString::fromUtf8(kDetailsCaptionUntitled)
                                                 : optdlg::FormatText(kDetailsCaption, m_Name);
        CurrentGraphHost().SetDetailsCaption(caption.toStdString());
    }
    QDialog::accept();
}

// ---- View ----

CGraphViewOpDlg::CGraphViewOpDlg(QWidget* parent) : QDialog(parent) {
    Prepare(*this, kCaption, kIDD);
    auto* layout = new QVBoxLayout(this);
    showLegend_ = Named(new QCheckBox(QStringLiteral("Show Legend Box"), this), kIdShowLegend);
    showTitle_ = Named(new QCheckBox(QStringLiteral("Show Title"), this), kIdShowTitle);
    frame_ = Named(new QCheckBox(QStringLiteral("Show Border"), this), kIdFrame);
    fill_ = Named(new QCheckBox(QStringLiteral("Show Filled"), this), kIdFill);
    for (QCheckBox* box : {showLegend_, showTitle_, frame_, fill_}) layout->addWidget(box);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(new QLabel(QStringLiteral("Border/Fill Color:"), this));
    m_ColorWell = Named(new CColorWell(this), kIdColor);
    colorRow->addWidget(m_ColorWell);
    colorRow->addStretch(1);
    layout->addLayout(colorRow);
    layout->addLayout(MakeOkCancelHelp(this, &CGraphViewOpDlg::OnOK));
}

int CGraphViewOpDlg::DoModal() {
    OnInitDialog();
    return RunModal(*this);
}

// Works on the graph itself, not on a selected pane, so the selection plays no part in this
// dialog.
void CGraphViewOpDlg::OnInitDialog() {
    if (m_Graph) {
        m_ShowLegend = m_Graph->GetShowLegend() ? 1 : 0;
        m_ShowTitle = m_Graph->GetShowTitle() ? 1 : 0;
        m_Color = ToColorRef(m_Graph->GetColor());
        m_Frame = m_Graph->GetFramePlot() ? 1 : 0;
        m_Fill = m_Graph->GetFillPlot() ? 1 : 0;
    }
    UpdateData(false);
    layout()->activate();
    adjustSize();
}

// With no text to check, reading the controls cannot fail here, and true comes back both ways.
bool CGraphViewOpDlg::UpdateData(bool saveAndValidate) {
    if (!saveAndValidate) {
        optdlg::SetCheck(frame_, m_Frame);
        optdlg::SetCheck(showLegend_, m_ShowLegend);
        optdlg::SetCheck(showTitle_, m_ShowTitle);
        optdlg::SetCheck(fill_, m_Fill);
        m_ColorWell->SetColor(m_Color);
        return true;
    }
    m_Frame = optdlg::GetCheck(frame_);
    m_ShowLegend = optdlg::GetCheck(showLegend_);
    m_ShowTitle = optdlg::GetCheck(showTitle_);
    m_Fill = optdlg::GetCheck(fill_);
    m_Color = m_ColorWell->GetColor();
    return true;
}

void CGraphViewOpDlg::OnOK() {
    if (!UpdateData(true)) return;
    if (m_Graph) {
        // The members hold check states as numbers; only 1 switches an option on.
        m_Graph->SetShowLegend(m_ShowLegend == 1);
        m_Graph->SetShowTitle(m_ShowTitle == 1);
        m_Graph->SetColor(FromColorRef(m_Color));
        m_Graph->SetFramePlot(m_Frame == 1);
        m_Graph->SetFillPlot(m_Fill == 1);
    }
    QDialog::accept();
}

}  // namespace pallix
