/*
 * Adds an event name, event value, lockout and last-event display to the shared time-stamp launch
 * dialog. SetChoices fills the members, OnInitDialog shows them and starts the live updates,
 * UpdateData(true) checks the controls and stores them, and GetChoices hands the members back.
 * Status reports reach OnStatus separately and change only the battery and last-event displays.
 */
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
    // from_chars does not accept a leading plus sign, so one is removed first.
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    if (s.empty() || s[0] == '+') return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text must be used up: "1,5" stops at the comma and is refused. NaN is refused here
    // because it would pass both comparisons of the later range check.
    return r.ec == std::errc{} && r.ptr == s.data() + s.size() && !std::isnan(value);
}

}  // namespace

CEventLaunchDlg::CEventLaunchDlg(CLogger* device, TimeStampEventFile* image, QWidget* parent,
                                 DeviceDlgServices services)
    : CTimeStampLaunchDlg(device, image, parent, std::move(services),
                          {kIdModelName, kIdSerialNumber, kIdDateTime, kIdDeployment}) {
    m_LockoutTime = m_StartDate;
    grid_->addWidget(new QLabel(QStringLiteral("Last Event At:"), this), 2, 2);
    lastEventText_ = Named(new QLabel(this), kIdLastEvent);
    // The label starts empty, so it reserves the width of the date and time above it.
    lastEventText_->setMinimumWidth(dateTime_->minimumWidth());
    grid_->addWidget(lastEventText_, 2, 3);
    BuildDescriptionRow(kIdDescription);

    auto* nameLabel = new QLabel(QStringLiteral("Event &Name:"), this);
    grid_->addWidget(nameLabel, 4, 0);
    eventName_ = MakeTextEdit(kIdEventName, kMaxEventName);
    nameLabel->setBuddy(eventName_);
    grid_->addWidget(eventName_, 4, 1, 1, 2);

    auto* valueLabel = new QLabel(QStringLiteral("Event &Value:"), this);
    grid_->addWidget(valueLabel, 5, 0);
    eventValue_ = Named(new QLineEdit(this), kIdEventValue);
    valueLabel->setBuddy(eventValue_);
    grid_->addWidget(eventValue_, 5, 1);

    BuildAdvancedRow(6, kIdTriangle, kIdBattery, kIdCompactMark);

    QGroupBox* group = MakeStartOptions(
        {kIdOptionsGroup, kIdWrap, kIdStealth, kIdDelayedStart, kIdStartDate, kIdStartTime},
        QStringLiteral("&Stealth Mode"));
    auto* inGroup = new QGridLayout(group);
    inGroup->addWidget(wrap_, 0, 0, 1, 4);
    inGroup->addWidget(stealth_, 1, 0, 1, 4);
    inGroup->addWidget(delayedStart_, 2, 0);
    inGroup->addWidget(startDate_, 2, 1);
    inGroup->addWidget(startTime_, 2, 2);
    lockout_ = Named(new QCheckBox(QStringLiteral("&Lockout after event:"), group), kIdLockout);
    inGroup->addWidget(lockout_, 3, 0);
    lockoutTime_ = MakeTimePicker(kIdLockoutTime, true);
    inGroup->addWidget(lockoutTime_, 3, 1);
    inGroup->setColumnStretch(3, 1);
    grid_->addWidget(group, 8, 0, 1, 4);

    AddButtons();
    // clicked fires for the user's clicks but not for setChecked, so OnInitDialog has to call
    // OnLockout itself.
    connect(lockout_, &QCheckBox::clicked, this, &CEventLaunchDlg::OnLockout);
}

CEventLaunchDlg::~CEventLaunchDlg() = default;

// Changes the members only; the controls follow at the next UpdateData(false).
void CEventLaunchDlg::SetChoices(const CEvent::CEventLaunchChoices& choices) {
    SetSharedChoices(choices);
    m_EventName = choices.eventName;
    m_EventValue = choices.eventValue;
    m_Lockout = choices.lockout;
    m_LockoutTime = choices.lockoutTime;
}

// Reads the members, so edits in the controls count only after a successful UpdateData(true).
void CEventLaunchDlg::GetChoices(CEvent::CEventLaunchChoices& choices) const {
    GetSharedChoices(choices);
    choices.eventName = m_EventName;
    choices.eventValue = m_EventValue;
    choices.lockout = m_Lockout;
    choices.lockoutTime = m_LockoutTime;
}

bool CEventLaunchDlg::OnInitDialog() {
    UpdateData(false);
    // The lockout is a time of day between one second and nine hours.
    lockoutTime_->setDateTimeRange(ToPicker(LaunchDateTime::TimeOfDay(0, 0, 1)),
                                   ToPicker(LaunchDateTime::TimeOfDay(9, 0, 0)));
    // Set again because applying the range can move the value that UpdateData put in the picker.
    lockoutTime_->setDateTime(ToPicker(m_LockoutTime));
    StoreRects();
    m_LastEventText = kWaiting;
    // Replaces whatever last-event text UpdateData has just shown.
    lastEventText_->setText(QString::fromLatin1(kWaiting));
    OnDelayedStart();
    OnLockout();
    // An event may have been reported before the dialog was initialised; its time then replaces
    // the waiting text.
    if (eventSeen_) ShowLastEvent();
    // Started last, so that live updates find the controls already filled.
    StartLive();
    return true;
}

// Copies members to controls, or with saveAndValidate controls to members. Saving is not all or
// nothing: when the event value is refused, the name and the lockout tick are already stored,
// while m_EventValue and m_LockoutTime keep their old values.
bool CEventLaunchDlg::UpdateData(bool saveAndValidate) {
    if (!saveAndValidate) {
        ShowSharedData();
        lastEventText_->setText(platform::FromWindows1252(m_LastEventText));
        eventName_->setText(platform::FromWindows1252(m_EventName));
        lockout_->setChecked(m_Lockout != 0);
        eventValue_->setText(
            QString::fromStdString(platform::GeneralText(m_EventValue, kValueDigits)));
        lockoutTime_->setDateTime(ToPicker(m_LockoutTime));
        return true;
    }
    // In the order of the exchange: the first value refused stops it.
    if (!TakeDescription()) return false;
    if (!CheckLength(this, eventName_, kMaxEventName)) return false;
    m_EventName = platform::ToWindows1252(eventName_->text());
    TakeStartOptions();
    m_Lockout = lockout_->isChecked() ? 1 : 0;
    double value = 0;
    if (!ParseNumber(eventValue_->text(), value))
        return RefuseField(this, eventValue_, QString::fromUtf8(kEnterNumber));
    // Checked while still a double, because converting a number beyond float's range is undefined.
    // 1e39 is refused here, and so is "inf", which from_chars accepts.
    if (value < -kLargestValue || value > kLargestValue) {
        const QString bound =
            QString::fromStdString(platform::GeneralText(kLargestValue, kValueDigits));
        return RefuseField(
            this, eventValue_,
            QString::fromUtf8(kEnterNumberBetween).arg(QLatin1Char('-') + bound, bound));
    }
    m_EventValue = static_cast<float>(value);
    TakeStartPickers();
    // Taken whether or not the lockout is ticked, so the time is kept while the lockout is off.
    m_LockoutTime = FromPicker(lockoutTime_->dateTime());
    return true;
}

void CEventLaunchDlg::OnLockout() { lockoutTime_->setEnabled(lockout_->isChecked()); }

// The battery text is refreshed at each report, but a report without input leaves the last event
// alone. The time stored is the clock reading when the report arrives.
void CEventLaunchDlg::OnStatus(bool input, bool battery) {
    battery_->setText(QString::fromLatin1(battery ? kGood : kBad));
    if (!input) return;
    lastEvent_ = Now();
    eventSeen_ = true;
    ShowLastEvent();
}

void CEventLaunchDlg::ShowLastEvent() {
    std::tm tm{};
    // If the time cannot be converted, the previous text stays.
    if (!platform::ToLocal(lastEvent_, tm)) return;
    const QString text = FormatDate(tm) + QStringLiteral("  ") + FormatTime(tm);
    // The member is kept in step with the label, so a later UpdateData(false) shows the same time
    // again.
    m_LastEventText = platform::ToWindows1252(text);
    lastEventText_->setText(text);
}

}  // namespace pallix
