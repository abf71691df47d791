#include "devices/ui/EventLaunchDlg.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>

#include "datamodel/TimeStampEventFile.h"
#include "devices/ui/DelayIntervalCtrl.h"
#include "devices/ui/LaunchDlgParts.h"
#include "devices/ui/TriangleCtrl.h"
#include "platform/NumberText.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"
#include "services/DialogControls.h"

namespace pallix {

namespace {

// The framework's float field shows six significant digits.
constexpr int kValueDigits = 6;

// A number as the framework's float field reads one: blanks around it, an optional sign,
// nothing else.
bool ParseNumber(const QString& text, double& value) {
    std::string s = text.trimmed().toStdString();
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    if (s.empty() || s[0] == '+') return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    return r.ec == std::errc{} && r.ptr == s.data() + s.size() && !std::isnan(value);
}

}  // namespace

CEventLaunchDlg::CEventLaunchDlg(CLogger* device, TimeStampEventFile* image, QWidget* parent,
                                 DeviceDlgServices services)
    : CTimeStampLaunchDlg(device, image, parent, std::move(services)) {
    const platform::CalTime now = Now();
    m_StartDate = m_StartTime = m_LockoutTime = LaunchDateTime::FromTime(now);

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
    const int dateWidth =
        dateTime_->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000  00:00:00 AM"));
    dateTime_->setMinimumWidth(dateWidth);
    grid->addWidget(dateTime_, 1, 3);

    grid->addWidget(new QLabel(QStringLiteral("Deployment:"), this), 2, 0);
    deployment_ = MakeReadOnlyEdit(kIdDeployment);
    grid->addWidget(deployment_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Last Event At:"), this), 2, 2);
    lastEventText_ = Named(new QLabel(this), kIdLastEvent);
    lastEventText_->setMinimumWidth(dateWidth);
    grid->addWidget(lastEventText_, 2, 3);

    auto* descriptionLabel = new QLabel(QStringLiteral("&Description:"), this);
    grid->addWidget(descriptionLabel, 3, 0);
    description_ = MakeTextEdit(kIdDescription, kMaxDescription);
    descriptionLabel->setBuddy(description_);
    grid->addWidget(description_, 3, 1, 1, 3);

    auto* nameLabel = new QLabel(QStringLiteral("Event &Name:"), this);
    grid->addWidget(nameLabel, 4, 0);
    eventName_ = MakeTextEdit(kIdEventName, kMaxEventName);
    nameLabel->setBuddy(eventName_);
    grid->addWidget(eventName_, 4, 1, 1, 2);

    auto* valueLabel = new QLabel(QStringLiteral("Event &Value:"), this);
    grid->addWidget(valueLabel, 5, 0);
    eventValue_ = Named(new QLineEdit(this), kIdEventValue);
    valueLabel->setBuddy(eventValue_);
    grid->addWidget(eventValue_, 5, 1);

    BuildAdvancedRow(*grid, 6, kIdTriangle, kIdBattery, kIdCompactMark);

    auto* group = Named(new QGroupBox(this), kIdOptionsGroup);
    auto* inGroup = new QGridLayout(group);
    wrap_ = Named(
        new QCheckBox(QStringLiteral("&Wrap around when full (overwrite oldest data)"), group),
        kIdWrap);
    inGroup->addWidget(wrap_, 0, 0, 1, 4);
    stealth_ = Named(new QCheckBox(QStringLiteral("&Stealth Mode"), group), kIdStealth);
    inGroup->addWidget(stealth_, 1, 0, 1, 4);
    delayedStart_ = Named(new QCheckBox(QStringLiteral("Dela&yed Start:"), group), kIdDelayedStart);
    inGroup->addWidget(delayedStart_, 2, 0);
    startDate_ = MakeDatePicker(kIdStartDate);
    startTime_ = MakeTimePicker(kIdStartTime, false);
    inGroup->addWidget(startDate_, 2, 1);
    inGroup->addWidget(startTime_, 2, 2);
    lockout_ = Named(new QCheckBox(QStringLiteral("&Lockout after event:"), group), kIdLockout);
    inGroup->addWidget(lockout_, 3, 0);
    lockoutTime_ = MakeTimePicker(kIdLockoutTime, true);
    inGroup->addWidget(lockoutTime_, 3, 1);
    inGroup->setColumnStretch(3, 1);
    grid->addWidget(group, 8, 0, 1, 4);

    top->addLayout(MakeButtons());
    connect(delayedStart_, &QCheckBox::clicked, this, &CEventLaunchDlg::OnDelayedStart);
    connect(lockout_, &QCheckBox::clicked, this, &CEventLaunchDlg::OnLockout);
}

CEventLaunchDlg::~CEventLaunchDlg() = default;

void CEventLaunchDlg::SetChoices(const CEvent::CEventLaunchChoices& choices) {
    SetSharedChoices(choices);
    m_EventName = choices.eventName;
    m_EventValue = choices.eventValue;
    m_Lockout = choices.lockout;
    m_LockoutTime = choices.lockoutTime;
}

void CEventLaunchDlg::GetChoices(CEvent::CEventLaunchChoices& choices) const {
    GetSharedChoices(choices);
    choices.eventName = m_EventName;
    choices.eventValue = m_EventValue;
    choices.lockout = m_Lockout;
    choices.lockoutTime = m_LockoutTime;
}

void CEventLaunchDlg::OnInitDialog() {
    UpdateData(false);
    // The lockout is a time of day between one second and nine hours.
    lockoutTime_->setDateTimeRange(ToPicker(LaunchDateTime::TimeOfDay(0, 0, 1)),
                                   ToPicker(LaunchDateTime::TimeOfDay(9, 0, 0)));
    lockoutTime_->setDateTime(ToPicker(m_LockoutTime));
    StoreRects(compactMark_);
    m_LastEventText = kWaiting;
    lastEventText_->setText(QString::fromLatin1(kWaiting));
    OnDelayedStart();
    OnLockout();
    if (eventSeen_) ShowLastEvent();
    StartLiveStatus();
}

bool CEventLaunchDlg::UpdateData(bool saveAndValidate) {
    if (!saveAndValidate) {
        modelName_->setText(platform::FromWindows1252(m_ModelName));
        serialNumber_->setText(QString::number(m_SerialNumber));
        deployment_->setText(QString::number(m_Deployment));
        lastEventText_->setText(platform::FromWindows1252(m_LastEventText));
        description_->setText(platform::FromWindows1252(m_Description));
        eventName_->setText(platform::FromWindows1252(m_EventName));
        wrap_->setChecked(m_WrapAround != 0);
        stealth_->setChecked(m_StealthMode != 0);
        delayedStart_->setChecked(m_DelayedStart != 0);
        lockout_->setChecked(m_Lockout != 0);
        eventValue_->setText(
            QString::fromStdString(platform::GeneralText(m_EventValue, kValueDigits)));
        startDate_->setDateTime(ToPicker(m_StartDate));
        startTime_->setDateTime(ToPicker(m_StartTime));
        lockoutTime_->setDateTime(ToPicker(m_LockoutTime));
        return true;
    }
    // In the order of the exchange: the first value refused stops it.
    if (!CheckLength(this, description_, kMaxDescription)) return false;
    m_Description = platform::ToWindows1252(description_->text());
    if (!CheckLength(this, eventName_, kMaxEventName)) return false;
    m_EventName = platform::ToWindows1252(eventName_->text());
    m_WrapAround = wrap_->isChecked() ? 1 : 0;
    m_StealthMode = stealth_->isChecked() ? 1 : 0;
    m_DelayedStart = delayedStart_->isChecked() ? 1 : 0;
    m_Lockout = lockout_->isChecked() ? 1 : 0;
    double value = 0;
    if (!ParseNumber(eventValue_->text(), value))
        return RefuseField(this, eventValue_, QString::fromUtf8(kEnterNumber));
    if (value < -kLargestValue || value > kLargestValue) {
        const QString bound =
            QString::fromStdString(platform::GeneralText(kLargestValue, kValueDigits));
        return RefuseField(
            this, eventValue_,
            QString::fromUtf8(kEnterNumberBetween).arg(QLatin1Char('-') + bound, bound));
    }
    m_EventValue = static_cast<float>(value);
    m_StartDate = FromPicker(startDate_->dateTime());
    m_StartTime = FromPicker(startTime_->dateTime());
    m_LockoutTime = FromPicker(lockoutTime_->dateTime());
    return true;
}

void CEventLaunchDlg::OnDelayedStart() {
    const bool on = delayedStart_->isChecked();
    startDate_->setEnabled(on);
    startTime_->setEnabled(on);
}

void CEventLaunchDlg::OnLockout() { lockoutTime_->setEnabled(lockout_->isChecked()); }

void CEventLaunchDlg::OnStatus(bool input, bool battery) {
    battery_->setText(QString::fromLatin1(battery ? kGood : kBad));
    if (!input) return;
    lastEvent_ = Now();
    eventSeen_ = true;
    ShowLastEvent();
}

void CEventLaunchDlg::ShowLastEvent() {
    std::tm tm{};
    if (!platform::ToLocal(lastEvent_, tm)) return;
    const QString text = FormatDate(tm) + QStringLiteral("  ") + FormatTime(tm);
    m_LastEventText = platform::ToWindows1252(text);
    lastEventText_->setText(text);
}

void CEventLaunchDlg::OnOK() {
    if (!UpdateData(true)) return;
    if (m_DelayedStart && !CheckDelayedStart(m_StartDate, m_StartTime, startDate_)) return;
    ConfirmAndClose();
}

}  // namespace pallix
