/*
 * Holds the parts that several launch dialogs build on: helpers that create the controls, the
 * status poll, and the transfer of shared data. Data goes from the choices record into the m_
 * members with SetSharedChoices and on into the controls with ShowSharedData. On the way back the
 * Take methods read the controls into the members, and GetSharedChoices writes these to the
 * record. A derived dialog must create the controls with the Build and Make methods before it
 * calls the Show or Take methods, as these use the pointers unchecked.
 */
#include "devices/ui/TimeStampLaunchDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "datamodel/TimeStampFile.h"
#include "devices/Logger.h"
#include "devices/TimeStampIO.h"
#include "devices/ui/DelayIntervalCtrl.h"
#include "platform/qt/Windows1252.h"

namespace pallix {

CTimeStampLaunchDlg::CTimeStampLaunchDlg(CLogger* device, TimeStampFile* image, QWidget* parent,
                                         DeviceDlgServices services, const TopIds& ids)
    : CLaunchDlg(device, parent, std::move(services)), image_(image) {
    // The date picker and the time picker each work on a full date and time of their own; both
    // begin at the same moment.
    m_StartDate = m_StartTime = LaunchDateTime::FromTime(Now());
    BuildTitleRows({ids.modelName, ids.serialNumber, ids.dateTime},
                   QStringLiteral("Distributor String"), QString());
    deployment_ = AddReadOnlyField(*this, *grid_, 2, QStringLiteral("Deployment:"), ids.deployment);
}

CTimeStampLaunchDlg::~CTimeStampLaunchDlg() = default;

void CTimeStampLaunchDlg::BuildDescriptionRow(int id) {
    description_ = BuildLaunchDescriptionRow(*this, *grid_, id, kMaxDescription);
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

// Takes two grid rows: row itself and the one after it for the mark, so the dialog's next controls
// belong at row + 2 or below.
void CTimeStampLaunchDlg::BuildAdvancedRow(int row, int triangleId, int batteryId, int markId) {
    grid_->addLayout(BuildOptions(triangleId), row, 0, 1, 2);
    grid_->addWidget(new QLabel(QStringLiteral("Battery:"), this), row, 2);
    battery_ = Named(new QLabel(this), batteryId);
    grid_->addWidget(battery_, row, 3);
    AddCompactMark(row + 1, markId);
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
    // The pickers are created as children of the dialog, not of the group; Qt moves them to the
    // group when they are added to a layout installed there.
    startDate_ = MakeDatePicker(ids.startDate);
    startTime_ = MakeTimePicker(ids.startTime, false);
    // The clicked signal comes from the user only, not from setChecked. After ShowSharedData the
    // pickers' enabled state therefore has to be brought up to date by a call of OnDelayedStart.
    connect(delayedStart_, &QCheckBox::clicked, this, &CTimeStampLaunchDlg::OnDelayedStart);
    return group;
}

QString CTimeStampLaunchDlg::FormatDate(const std::tm& tm) const {
    return FormatLaunchDate(services_, tm);
}

QString CTimeStampLaunchDlg::FormatTime(const std::tm& tm) const {
    return FormatLaunchTime(services_, tm);
}

void CTimeStampLaunchDlg::PollLogger() {
    if (!device_ || !image_) return;
    auto* link = dynamic_cast<TimeStampIO*>(device_->GetIO());
    if (!link) return;
    // Both lambdas below hold references to these locals: the first fills them, the second passes
    // them on. They are valid only until this method returns.
    bool input = false;
    bool battery = false;
    TickLive([&] { return link->GetStatus(input, battery); }, [&] { OnStatus(input, battery); });
}

// Works on the members, not the controls, so the Take methods must have run before. Without a
// delayed start the dates are not looked at, however old they are.
bool CTimeStampLaunchDlg::CheckChoices() {
    return !m_DelayedStart ||
           CheckLaunchDelay(this, services_, Now(), m_StartDate, m_StartTime, startDate_);
}

void CTimeStampLaunchDlg::OnDelayedStart() {
    const bool on = delayedStart_->isChecked();
    startDate_->setEnabled(on);
    startTime_->setEnabled(on);
}

void CTimeStampLaunchDlg::SetSharedChoices(
    const CTimeStampLogger::CTimeStampLaunchChoices& choices) {
    SetTitleChoices(choices);
    m_Deployment = choices.deployment;
    m_WrapAround = choices.wrapAround;
    m_StealthMode = choices.stealthMode;
    m_DelayedStart = choices.delayedStart;
    m_StartDate = choices.startDate;
    m_StartTime = choices.startTime;
}

// The deployment number is for display only and is not written back, unlike the other shared
// values.
void CTimeStampLaunchDlg::GetSharedChoices(
    CTimeStampLogger::CTimeStampLaunchChoices& choices) const {
    GetTitleChoices(choices);
    choices.wrapAround = m_WrapAround;
    choices.stealthMode = m_StealthMode;
    choices.delayedStart = m_DelayedStart;
    choices.startDate = m_StartDate;
    choices.startTime = m_StartTime;
}

void CTimeStampLaunchDlg::ShowSharedData() {
    ShowTitle();
    deployment_->setText(QString::number(m_Deployment));
    wrap_->setChecked(m_WrapAround != 0);
    stealth_->setChecked(m_StealthMode != 0);
    delayedStart_->setChecked(m_DelayedStart != 0);
    startDate_->setDateTime(ToPicker(m_StartDate));
    startTime_->setDateTime(ToPicker(m_StartTime));
}

// On a text that is too long it returns false and m_Description keeps its former value.
bool CTimeStampLaunchDlg::TakeDescription() {
    if (!CheckLength(this, description_, kMaxDescription)) return false;
    m_Description = platform::ToWindows1252(description_->text());
    return true;
}

void CTimeStampLaunchDlg::TakeStartOptions() {
    m_WrapAround = wrap_->isChecked() ? 1 : 0;
    m_StealthMode = stealth_->isChecked() ? 1 : 0;
    m_DelayedStart = delayedStart_->isChecked() ? 1 : 0;
}

// Each picker's whole date and time is stored; the date counts from the one and the time of day
// from the other.
void CTimeStampLaunchDlg::TakeStartPickers() {
    m_StartDate = FromPicker(startDate_->dateTime());
    m_StartTime = FromPicker(startTime_->dateTime());
}

}  // namespace pallix
