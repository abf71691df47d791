#include "devices/ui/StateLaunchDlg.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include "datamodel/TimeStampStateFile.h"
#include "devices/ui/DelayIntervalCtrl.h"
#include "devices/ui/LaunchDlgParts.h"
#include "devices/ui/TriangleCtrl.h"
#include "platform/qt/Windows1252.h"
#include "services/DialogControls.h"

namespace pallix {

namespace {

// Bitmaps 5002 and 5003: a switch standing open, and closed.
QPixmap SwitchPicture(bool closed) {
    QPixmap picture(24, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawLine(QPointF(0, 11), QPointF(5, 11));
    painter.drawLine(QPointF(19, 11), QPointF(24, 11));
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(6, 11), 1.5, 1.5);
    painter.drawEllipse(QPointF(18, 11), 1.5, 1.5);
    painter.setPen(QPen(closed ? QColor(0, 128, 0) : QColor(192, 0, 0), 2));
    painter.drawLine(QPointF(6, 11), closed ? QPointF(18, 10) : QPointF(17, 3));
    return picture;
}

QLabel* SwitchLabel(bool closed, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(SwitchPicture(closed));
    return label;
}

}  // namespace

CStateLaunchDlg::CStateLaunchDlg(CLogger* device, TimeStampStateFile* image, QWidget* parent,
                                 DeviceDlgServices services)
    : CTimeStampLaunchDlg(device, image, parent, std::move(services)) {
    m_StartDate = m_StartTime = LaunchDateTime::FromTime(Now());

    auto* top = new QHBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize);
    auto* grid = new QGridLayout;
    top->addLayout(grid, 1);

    modelName_ = Named(new QLabel(QStringLiteral("Distributor String"), this), kIdModelName);
    QFont bold = modelName_->font();
    bold.setBold(true);
    modelName_->setFont(bold);
    grid->addWidget(modelName_, 0, 0, 1, 4);

    grid->addWidget(new QLabel(QStringLiteral("S/N:"), this), 1, 0);
    serialNumber_ = MakeReadOnlyEdit(kIdSerialNumber);
    grid->addWidget(serialNumber_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Date:"), this), 1, 2);
    dateTime_ = Named(new QLabel(this), kIdDateTime);
    dateTime_->setMinimumWidth(
        dateTime_->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000  00:00:00 AM")));
    grid->addWidget(dateTime_, 1, 3);

    grid->addWidget(new QLabel(QStringLiteral("Deployment:"), this), 2, 0);
    deployment_ = MakeReadOnlyEdit(kIdDeployment);
    grid->addWidget(deployment_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Current State:"), this), 2, 2);
    currentState_ = Named(new QLabel(this), kIdCurrentState);
    grid->addWidget(currentState_, 2, 3);

    auto* descriptionLabel = new QLabel(QStringLiteral("&Description:"), this);
    grid->addWidget(descriptionLabel, 3, 0);
    description_ = MakeTextEdit(kIdDescription, kMaxDescription);
    descriptionLabel->setBuddy(description_);
    grid->addWidget(description_, 3, 1, 1, 3);

    // The closed state first, each beside the picture of its switch.
    auto stateRow = [&](int row, bool closed, const QString& text, QLineEdit*& edit, int id) {
        auto* label = new QLabel(text, this);
        auto* named = new QHBoxLayout;
        named->addWidget(SwitchLabel(closed, this));
        named->addWidget(label);
        named->addStretch(1);
        grid->addLayout(named, row, 0);
        edit = MakeTextEdit(id, kMaxStateText);
        label->setBuddy(edit);
        grid->addWidget(edit, row, 1, 1, 2);
    };
    stateRow(4, true, QStringLiteral("&Close Text (1):"), closeText_, kIdCloseText);
    stateRow(5, false, QStringLiteral("&Open Text (0):"), openText_, kIdOpenText);

    BuildAdvancedRow(*grid, 6, kIdTriangle, kIdBattery, kIdCompactMark);

    auto* group = Named(new QGroupBox(this), kIdOptionsGroup);
    auto* inGroup = new QVBoxLayout(group);
    wrap_ = Named(
        new QCheckBox(QStringLiteral("&Wrap around when full (overwrite oldest data)"), group),
        kIdWrap);
    inGroup->addWidget(wrap_);
    stealth_ = Named(new QCheckBox(QStringLiteral("Stealth &Mode"), group), kIdStealth);
    inGroup->addWidget(stealth_);
    auto* delayed = new QHBoxLayout;
    delayedStart_ = Named(new QCheckBox(QStringLiteral("Dela&yed Start:"), group), kIdDelayedStart);
    delayed->addWidget(delayedStart_);
    startDate_ = MakeDatePicker(kIdStartDate);
    startTime_ = MakeTimePicker(kIdStartTime, false);
    delayed->addWidget(startDate_);
    delayed->addWidget(startTime_);
    delayed->addStretch(1);
    inGroup->addLayout(delayed);
    grid->addWidget(group, 8, 0, 1, 4);

    top->addLayout(MakeButtons());
    connect(delayedStart_, &QCheckBox::clicked, this, &CStateLaunchDlg::OnDelayedStart);
}

CStateLaunchDlg::~CStateLaunchDlg() = default;

void CStateLaunchDlg::SetChoices(const CState::CStateLaunchChoices& choices) {
    SetSharedChoices(choices);
    m_CloseText = choices.closeText;
    m_OpenText = choices.openText;
}

void CStateLaunchDlg::GetChoices(CState::CStateLaunchChoices& choices) const {
    GetSharedChoices(choices);
    choices.closeText = m_CloseText;
    choices.openText = m_OpenText;
}

void CStateLaunchDlg::OnInitDialog() {
    UpdateData(false);
    StoreRects(compactMark_);
    OnDelayedStart();
    StartLiveStatus();
}

bool CStateLaunchDlg::UpdateData(bool saveAndValidate) {
    if (!saveAndValidate) {
        modelName_->setText(platform::FromWindows1252(m_ModelName));
        description_->setText(platform::FromWindows1252(m_Description));
        serialNumber_->setText(QString::number(m_SerialNumber));
        wrap_->setChecked(m_WrapAround != 0);
        stealth_->setChecked(m_StealthMode != 0);
        delayedStart_->setChecked(m_DelayedStart != 0);
        closeText_->setText(platform::FromWindows1252(m_CloseText));
        openText_->setText(platform::FromWindows1252(m_OpenText));
        deployment_->setText(QString::number(m_Deployment));
        startDate_->setDateTime(ToPicker(m_StartDate));
        startTime_->setDateTime(ToPicker(m_StartTime));
        return true;
    }
    // In the order of the exchange: the first text refused stops it.
    if (!CheckLength(this, description_, kMaxDescription)) return false;
    m_Description = platform::ToWindows1252(description_->text());
    m_WrapAround = wrap_->isChecked() ? 1 : 0;
    m_StealthMode = stealth_->isChecked() ? 1 : 0;
    m_DelayedStart = delayedStart_->isChecked() ? 1 : 0;
    if (!CheckLength(this, closeText_, kMaxStateText)) return false;
    m_CloseText = platform::ToWindows1252(closeText_->text());
    if (!CheckLength(this, openText_, kMaxStateText)) return false;
    m_OpenText = platform::ToWindows1252(openText_->text());
    m_StartDate = FromPicker(startDate_->dateTime());
    m_StartTime = FromPicker(startTime_->dateTime());
    return true;
}

void CStateLaunchDlg::OnDelayedStart() {
    const bool on = delayedStart_->isChecked();
    startDate_->setEnabled(on);
    startTime_->setEnabled(on);
}

void CStateLaunchDlg::OnStatus(bool input, bool battery) {
    currentState_->setText(input ? closeText_->text() : openText_->text());
    battery_->setText(QString::fromLatin1(battery ? kGood : kBad));
}

void CStateLaunchDlg::OnOK() {
    if (!UpdateData(true)) return;
    if (m_DelayedStart && !CheckDelayedStart(m_StartDate, m_StartTime, startDate_)) return;
    ConfirmAndClose();
}

}  // namespace pallix
