#include "devices/ui/TimeStampLaunchDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

#include "datamodel/TimeStampFile.h"
#include "devices/DeviceUi.h"
#include "devices/Logger.h"
#include "devices/TimeStampIO.h"
#include "devices/ui/DelayIntervalCtrl.h"
#include "devices/ui/LaunchDlgParts.h"
#include "devices/ui/TriangleCtrl.h"
#include "platform/qt/UiServices.h"
#include "services/DialogControls.h"

namespace pallix {

CTimeStampLaunchDlg::CTimeStampLaunchDlg(CLogger* device, TimeStampFile* image, QWidget* parent,
                                         DeviceDlgServices services)
    : QDialog(parent), device_(device), image_(image), services_(std::move(services)) {
    setWindowTitle(QStringLiteral("Launch"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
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

QLineEdit* CTimeStampLaunchDlg::MakeTextEdit(int id, int limit) {
    auto* edit = Named(new QLineEdit(this), id);
    edit->setValidator(new MaxLengthValidator(limit, edit));
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(limit, QLatin1Char('n'))));
    return edit;
}

QLineEdit* CTimeStampLaunchDlg::MakeReadOnlyEdit(int id) {
    auto* edit = Named(new QLineEdit(this), id);
    edit->setReadOnly(true);
    return edit;
}

CDelayDateTimeCtrl* CTimeStampLaunchDlg::MakeDatePicker(int id) {
    return Named(MakeLaunchDatePicker(this, services_), id);
}

CDelayDateTimeCtrl* CTimeStampLaunchDlg::MakeTimePicker(int id, bool force24Hour) {
    return Named(MakeLaunchTimePicker(this, services_, force24Hour), id);
}

void CTimeStampLaunchDlg::BuildAdvancedRow(QGridLayout& grid, int row, int triangleId,
                                           int batteryId, int markId) {
    auto* optionsLabel = new QLabel(QStringLiteral("&Advanced Options"), this);
    MakeTriangle(triangleId);
    optionsLabel->setBuddy(m_Triangle);
    auto* options = new QHBoxLayout;
    options->addWidget(optionsLabel);
    options->addWidget(m_Triangle);
    options->addStretch(1);
    grid.addLayout(options, row, 0, 1, 2);
    grid.addWidget(new QLabel(QStringLiteral("Battery:"), this), row, 2);
    battery_ = Named(new QLabel(this), batteryId);
    grid.addWidget(battery_, row, 3);
    compactMark_ = MakeCompactMark(markId);
    grid.addWidget(compactMark_, row + 1, 0, 1, 4);
}

CTriangleCtrl* CTimeStampLaunchDlg::MakeTriangle(int id) {
    m_Triangle = Named(new CTriangleCtrl(this), id);
    // These models have no options to fold away: the dialog always shows at full size.
    m_Triangle->setEnabled(false);
    m_Triangle->setVisible(false);
    connect(m_Triangle, &QAbstractButton::clicked, this, &CTimeStampLaunchDlg::OnTriangle);
    return m_Triangle;
}

QWidget* CTimeStampLaunchDlg::MakeCompactMark(int id) {
    // Marks where the folded dialog would end; shows nothing.
    auto* mark = Named(new QWidget(this), id);
    mark->setFixedHeight(0);
    return mark;
}

QLayout* CTimeStampLaunchDlg::MakeButtons() { return BuildLaunchButtons(*this); }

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

}  // namespace pallix
