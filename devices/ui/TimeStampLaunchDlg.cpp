#include "devices/ui/TimeStampLaunchDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "datamodel/TimeStampFile.h"
#include "devices/DeviceUi.h"
#include "devices/Logger.h"
#include "devices/TimeStampIO.h"
#include "devices/ui/DelayIntervalCtrl.h"
#include "devices/ui/LaunchDlgParts.h"
#include "devices/ui/TriangleCtrl.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"
#include "services/DialogControls.h"

namespace pallix {

CTimeStampLaunchDlg::CTimeStampLaunchDlg(CLogger* device, TimeStampFile* image, QWidget* parent,
                                         DeviceDlgServices services)
    : QDialog(parent), device_(device), image_(image), services_(std::move(services)) {
    m_StartDate = m_StartTime = LaunchDateTime::FromTime(Now());
    const LaunchFrame frame = BuildLaunchFrame(*this);
    top_ = frame.top;
    grid_ = frame.grid;
    timer_.setInterval(kTimerPeriodMs);
    connect(&timer_, &QTimer::timeout, this, &CTimeStampLaunchDlg::OnTimer);
}

CTimeStampLaunchDlg::~CTimeStampLaunchDlg() = default;

int CTimeStampLaunchDlg::DoModal() {
    OnInitDialog();
    const int result = platform::CurrentUi().ExecDialog(*this);
    timer_.stop();
    return result == QDialog::Accepted ? kLaunchDlgOk : kLaunchDlgCancel;
}

platform::CalTime CTimeStampLaunchDlg::Now() const {
    if (const auto* stamps = dynamic_cast<const CTimeStampLogger*>(device_)) return stamps->Now();
    return platform::TimeNow();
}

void CTimeStampLaunchDlg::BuildTitleRows(int modelNameId, int serialNumberId, int dateTimeId,
                                         int deploymentId) {
    const LaunchTitleRows title =
        BuildLaunchTitleRows(*this, *grid_, {modelNameId, serialNumberId, dateTimeId},
                             QStringLiteral("Distributor String"), QString());
    modelName_ = title.modelName;
    serialNumber_ = title.serialNumber;
    dateTime_ = title.dateTime;
    deployment_ = AddReadOnlyField(*this, *grid_, 2, QStringLiteral("Deployment:"), deploymentId);
}

void CTimeStampLaunchDlg::BuildDescriptionRow(int id, int maxDescription) {
    description_ = BuildLaunchDescriptionRow(*this, *grid_, id, maxDescription);
}

QLineEdit* CTimeStampLaunchDlg::MakeTextEdit(int id, int limit) {
    return MakeLaunchTextEdit(*this, id, limit);
}

CDelayDateTimeCtrl* CTimeStampLaunchDlg::MakeDatePicker(int id) {
    return Named(MakeLaunchDatePicker(this, services_), id);
}

CDelayDateTimeCtrl* CTimeStampLaunchDlg::MakeTimePicker(int id, bool force24Hour) {
    return Named(MakeLaunchTimePicker(this, services_, force24Hour), id);
}

void CTimeStampLaunchDlg::BuildAdvancedRow(int row, int triangleId, int batteryId, int markId) {
    grid_->addLayout(BuildLaunchOptions(*this, triangleId, m_Triangle), row, 0, 1, 2);
    connect(m_Triangle, &QAbstractButton::clicked, this, &CTimeStampLaunchDlg::OnTriangle);
    grid_->addWidget(new QLabel(QStringLiteral("Battery:"), this), row, 2);
    battery_ = Named(new QLabel(this), batteryId);
    grid_->addWidget(battery_, row, 3);
    compactMark_ = MakeCompactMark(*this, markId);
    grid_->addWidget(compactMark_, row + 1, 0, 1, 4);
}

QGroupBox* CTimeStampLaunchDlg::MakeStartOptions(const StartOptionIds& ids,
                                                 const QString& stealthText) {
    auto* group = Named(new QGroupBox(this), ids.group);
    wrap_ = Named(
        new QCheckBox(QStringLiteral("&Wrap around when full (overwrite oldest data)"), group),
        ids.wrap);
    stealth_ = Named(new QCheckBox(stealthText, group), ids.stealth);
    delayedStart_ =
        Named(new QCheckBox(QStringLiteral("Dela&yed Start:"), group), ids.delayedStart);
    startDate_ = MakeDatePicker(ids.startDate);
    startTime_ = MakeTimePicker(ids.startTime, false);
    connect(delayedStart_, &QCheckBox::clicked, this, &CTimeStampLaunchDlg::OnDelayedStart);
    return group;
}

void CTimeStampLaunchDlg::AddButtons() { top_->addLayout(BuildLaunchButtons(*this)); }

void CTimeStampLaunchDlg::StoreRects(QWidget* compactMark) {
    layout()->activate();
    adjustSize();
    fullRect_ = geometry();
    compactRect_ = fullRect_;
    compactRect_.setHeight(compactMark->geometry().bottom() + 1);
}

QString CTimeStampLaunchDlg::FormatDate(const std::tm& tm) const {
    return FormatLaunchDate(services_, tm);
}

QString CTimeStampLaunchDlg::FormatTime(const std::tm& tm) const {
    return FormatLaunchTime(services_, tm);
}

void CTimeStampLaunchDlg::StartLiveStatus() {
    ShowDateTime();
    UpdateLiveStatus();
    timer_.start();
}

void CTimeStampLaunchDlg::OnTimer() {
    ShowDateTime();
    UpdateLiveStatus();
}

void CTimeStampLaunchDlg::ShowDateTime() { ShowLaunchClock(dateTime_, services_, Now()); }

void CTimeStampLaunchDlg::UpdateLiveStatus() {
    if (!device_ || !image_) return;
    auto* link = dynamic_cast<TimeStampIO*>(device_->GetIO());
    if (!link) return;
    bool input = false;
    bool battery = false;
    const int code = live_.Tick([&] { return link->GetStatus(input, battery); },
                                [&] { OnStatus(input, battery); });
    if (code == kDeviceOk) return;
    timer_.stop();
    CurrentDeviceUi().ShowLoggerError(code);
    done(QDialog::Rejected);
}

bool CTimeStampLaunchDlg::CheckDelayedStart(const LaunchDateTime& date, const LaunchDateTime& time,
                                            QWidget* datePicker) {
    return CheckLaunchDelay(this, services_, Now(), date, time, datePicker);
}

void CTimeStampLaunchDlg::ConfirmAndClose() {
    if (services_.ConfirmLaunch(this)) CloseWithWaitCursor(*this, QDialog::Accepted);
}

void CTimeStampLaunchDlg::OnOK() {
    if (!UpdateData(true)) return;
    if (m_DelayedStart && !CheckDelayedStart(m_StartDate, m_StartTime, startDate_)) return;
    ConfirmAndClose();
}

void CTimeStampLaunchDlg::OnDelayedStart() {
    const bool on = delayedStart_->isChecked();
    startDate_->setEnabled(on);
    startTime_->setEnabled(on);
}

void CTimeStampLaunchDlg::OnTriangle() {
    const QRect& target = m_Triangle && m_Triangle->m_State ? fullRect_ : compactRect_;
    resize(target.size());
}

void CTimeStampLaunchDlg::OnCancel() { CloseWithWaitCursor(*this, QDialog::Rejected); }

void CTimeStampLaunchDlg::OnHelp() { services_.ShowHelp(); }

void CTimeStampLaunchDlg::done(int result) {
    // Nothing talks to the logger once the dialog has ended.
    timer_.stop();
    QDialog::done(result);
}

void CTimeStampLaunchDlg::SetSharedChoices(
    const CTimeStampLogger::CTimeStampLaunchChoices& choices) {
    m_ModelName = choices.modelName;
    m_Description = choices.description;
    m_SerialNumber = choices.serialNumber;
    m_Deployment = choices.deployment;
    m_WrapAround = choices.wrapAround;
    m_StealthMode = choices.stealthMode;
    m_DelayedStart = choices.delayedStart;
    m_StartDate = choices.startDate;
    m_StartTime = choices.startTime;
}

void CTimeStampLaunchDlg::GetSharedChoices(
    CTimeStampLogger::CTimeStampLaunchChoices& choices) const {
    choices.description = m_Description;
    choices.wrapAround = m_WrapAround;
    choices.stealthMode = m_StealthMode;
    choices.delayedStart = m_DelayedStart;
    choices.startDate = m_StartDate;
    choices.startTime = m_StartTime;
}

void CTimeStampLaunchDlg::ShowSharedData() {
    modelName_->setText(platform::FromWindows1252(m_ModelName));
    serialNumber_->setText(QString::number(m_SerialNumber));
    deployment_->setText(QString::number(m_Deployment));
    description_->setText(platform::FromWindows1252(m_Description));
    wrap_->setChecked(m_WrapAround != 0);
    stealth_->setChecked(m_StealthMode != 0);
    delayedStart_->setChecked(m_DelayedStart != 0);
    startDate_->setDateTime(ToPicker(m_StartDate));
    startTime_->setDateTime(ToPicker(m_StartTime));
}

bool CTimeStampLaunchDlg::TakeDescription(int maxDescription) {
    if (!CheckLength(this, description_, maxDescription)) return false;
    m_Description = platform::ToWindows1252(description_->text());
    return true;
}

void CTimeStampLaunchDlg::TakeStartOptions() {
    m_WrapAround = wrap_->isChecked() ? 1 : 0;
    m_StealthMode = stealth_->isChecked() ? 1 : 0;
    m_DelayedStart = delayedStart_->isChecked() ? 1 : 0;
}

void CTimeStampLaunchDlg::TakeStartPickers() {
    m_StartDate = FromPicker(startDate_->dateTime());
    m_StartTime = FromPicker(startTime_->dateTime());
}

}  // namespace pallix
