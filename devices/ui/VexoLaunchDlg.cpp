/*
 * Adds the wrap-around option and the buttons to the shared launch dialog and moves data between
 * controls and members through UpdateData.
 */
#include "devices/ui/VexoLaunchDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "datamodel/StdLoggerFile.h"
#include "platform/qt/Windows1252.h"
#include "services/DialogControls.h"

namespace pallix {

CVexoLaunchDlg::CVexoLaunchDlg(CLogger* device, StdLoggerFile* image, QWidget* parent,
                               DeviceDlgServices services)
    : CStdLaunchDlg(device, image, parent, std::move(services),
                    {kIdModelName, kIdSerialNumber, kIdDateTime, kIdReading, kIdDescription,
                     kIdInterval, kIdUnit, kIdTriangle, kIdCompactMark}) {
    auto* group = new QGroupBox(this);
    Named(group, kIdOptionsGroup);
    auto* inGroup = new QVBoxLayout(group);
    wrap_ = new QCheckBox(QStringLiteral("&Wrap around when full (overwrite oldest data)"), group);
    Named(wrap_, kIdWrap);
    inGroup->addWidget(wrap_);
    grid_->addWidget(group, 8, 0, 1, 4);

    AddButtons();
}

CVexoLaunchDlg::~CVexoLaunchDlg() = default;

// The first UpdateData meets empty combo boxes, where setting an index has no effect; the Fill
// calls after it supply the entries.
bool CVexoLaunchDlg::OnInitDialog() {
    UpdateData(false);
    FillIntervalCombo();
    FillUnitCombo();
    StoreRects();
    StartLive();
    return true;
}

bool CVexoLaunchDlg::UpdateData(bool saveAndValidate) {
    if (!saveAndValidate) {
        ShowTitle();
        wrap_->setChecked(m_WrapAround != 0);
        interval_->setCurrentIndex(m_IntervalIndex);
        unit_->setCurrentIndex(m_UnitIndex);
        return true;
    }
    // The members are filled before the length check, so they hold the new values even when the
    // result is false.
    const QString description = description_->text();
    m_Description = platform::ToWindows1252(description);
    m_WrapAround = wrap_->isChecked() ? 1 : 0;
    m_IntervalIndex = interval_->currentIndex();
    m_UnitIndex = unit_->currentIndex();
    return CheckLength(this, description_, kMaxDescription);
}

// TakeIntervalChoice has to come first: it brings m_IntervalIndex up to date, which is then used
// to look up the half-seconds.
void CVexoLaunchDlg::OnSelChangeInterval() {
    TakeIntervalChoice();
    m_Interval = m_Intervals.GetAt(m_IntervalIndex).GetHalfSeconds();
}

void CVexoLaunchDlg::OnSelChangeUnit() {
    // Brings m_UnitIndex up to date before the poll, so that the reading is shown for the new unit
    // at once.
    UpdateData(true);
    PollLogger();
}

}  // namespace pallix
