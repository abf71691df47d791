#include "devices/ui/VexoLaunchDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>
#include <cstring>
#include <ctime>

#include "datamodel/StdLoggerFile.h"
#include "devices/ClassicIO.h"
#include "devices/DeviceErrors.h"
#include "devices/DeviceUi.h"
#include "devices/Logger.h"
#include "devices/ui/IntervalCombo.h"
#include "devices/ui/LaunchDlgParts.h"
#include "devices/ui/StdLaunchHead.h"
#include "devices/ui/TriangleCtrl.h"
#include "platform/DateTimeFormat.h"
#include "platform/LocalTime.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"
#include "services/DialogControls.h"

namespace pallix {

namespace {

std::string ChannelName(const StdLoggerFile& image, int channel) {
    const char* label = image.GetChannelInfo(channel).label;
    return {label, strnlen(label, ChannelRecord::kLabelSize)};
}

}  // namespace

CVexoLaunchDlg::CVexoLaunchDlg(CLogger* device, StdLoggerFile* image, QWidget* parent,
                               DeviceDlgServices services)
    : QDialog(parent), device_(device), image_(image), services_(std::move(services)) {
    setWindowTitle(QStringLiteral("Launch"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* top = new QHBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize);
    auto* grid = new QGridLayout;
    top->addLayout(grid, 1);

    head_ = BuildStdLaunchHead(*this, *grid,
                               {kIdModelName, kIdSerialNumber, kIdDateTime, kIdReading,
                                kIdDescription, kIdInterval, kIdUnit, kIdTriangle},
                               kMaxDescription);

    // Marks where the folded dialog would end; shows nothing.
    compactMark_ = new QWidget(this);
    Named(compactMark_, kIdCompactMark);
    compactMark_->setFixedHeight(0);
    grid->addWidget(compactMark_, 7, 0, 1, 4);

    auto* group = new QGroupBox(this);
    Named(group, kIdOptionsGroup);
    auto* inGroup = new QVBoxLayout(group);
    wrap_ = new QCheckBox(QStringLiteral("&Wrap around when full (overwrite oldest data)"), group);
    Named(wrap_, kIdWrap);
    inGroup->addWidget(wrap_);
    grid->addWidget(group, 8, 0, 1, 4);

    top->addLayout(BuildLaunchButtons(*this));

    // Only the user's choices: selecting an entry from here is not a change.
    connect(head_.interval, &QComboBox::activated, this, &CVexoLaunchDlg::OnSelChangeInterval);
    connect(head_.unit, &QComboBox::activated, this, &CVexoLaunchDlg::OnSelChangeUnit);
    connect(head_.triangle, &QAbstractButton::clicked, this, &CVexoLaunchDlg::OnTriangle);

    timer_.setInterval(kTimerPeriodMs);
    connect(&timer_, &QTimer::timeout, this, &CVexoLaunchDlg::OnTimer);
}

CVexoLaunchDlg::~CVexoLaunchDlg() = default;

void CVexoLaunchDlg::SetChoices(const CVexo::CVexoLaunchChoices& choices) {
    m_Intervals = choices.intervals;
    m_ModelName = choices.modelName;
    m_SerialNumber = choices.serialNumber;
    m_Description = choices.description;
    m_Interval = choices.interval;
    m_WrapAround = choices.wrapAround;
    m_UnitIndex = choices.unitIndex;
}

void CVexoLaunchDlg::GetChoices(CVexo::CVexoLaunchChoices& choices) const {
    choices.intervals = m_Intervals;
    choices.description = m_Description;
    choices.interval = m_Interval;
    choices.wrapAround = m_WrapAround;
    choices.unitIndex = m_UnitIndex;
}

int CVexoLaunchDlg::DoModal() {
    OnInitDialog();
    const int result = platform::CurrentUi().ExecDialog(*this);
    timer_.stop();
    return result == QDialog::Accepted ? kLaunchDlgOk : kLaunchDlgCancel;
}

void CVexoLaunchDlg::OnInitDialog() {
    UpdateData(false);
    FillIntervalCombo();
    FillUnitCombo();
    // The folded height ends at the mark; the options below it would be hidden.
    layout()->activate();
    adjustSize();
    fullRect_ = geometry();
    compactRect_ = fullRect_;
    compactRect_.setHeight(compactMark_->geometry().bottom() + 1);
    ShowDateTime();
    UpdateLiveReading();
    timer_.start();
}

bool CVexoLaunchDlg::UpdateData(bool saveAndValidate) {
    if (!saveAndValidate) {
        head_.modelName->setText(platform::FromWindows1252(m_ModelName));
        head_.serialNumber->setText(QString::number(m_SerialNumber));
        head_.description->setText(platform::FromWindows1252(m_Description));
        wrap_->setChecked(m_WrapAround != 0);
        head_.interval->setCurrentIndex(m_IntervalIndex);
        head_.unit->setCurrentIndex(m_UnitIndex);
        return true;
    }
    const QString description = head_.description->text();
    m_Description = platform::ToWindows1252(description);
    m_WrapAround = wrap_->isChecked() ? 1 : 0;
    m_IntervalIndex = head_.interval->currentIndex();
    m_UnitIndex = head_.unit->currentIndex();
    return CheckLength(this, head_.description, kMaxDescription);
}

void CVexoLaunchDlg::OnTimer() {
    ShowDateTime();
    UpdateLiveReading();
}

std::uint32_t CVexoLaunchDlg::Capacity() const { return image_ ? image_->GetSampleCapacity() : 0; }

void CVexoLaunchDlg::FillIntervalCombo() {
    m_IntervalIndex =
        pallix::FillIntervalCombo(*head_.interval, m_Intervals, m_Interval, Capacity());
}

void CVexoLaunchDlg::FillUnitCombo() {
    head_.unit->clear();
    if (image_)
        for (const std::string& name : UnitNames(*image_))
            head_.unit->addItem(platform::FromWindows1252(name));
    head_.unit->setCurrentIndex(m_UnitIndex);
}

void CVexoLaunchDlg::ShowDateTime() {
    const DateTimeFormats formats = services_.GetDateTimeFormats();
    std::tm now{};
    if (!platform::ToLocal(platform::TimeNow(), now)) return;
    head_.dateTime->setText(QString::fromStdString(platform::FormatDateTime(now, formats.date) +
                                                   "  " +
                                                   platform::FormatDateTime(now, formats.time)));
}

int CVexoLaunchDlg::ReadingChannel() const {
    return m_UnitIndex >= 0 && m_UnitIndex < kMaxChannels ? m_UnitIndex : 0;
}

void CVexoLaunchDlg::UpdateLiveReading() {
    if (!device_ || !image_) return;
    auto* link = dynamic_cast<ClassicIO*>(device_->GetIO());
    if (!link) return;
    std::uint8_t raw = 0;
    const int code = live_.Tick(
        [&] { return link->ReadLive(raw); },
        [&] {
            // "%s %s": the value, then the unit of the channel's name.
            const int channel = ReadingChannel();
            head_.reading->setText(platform::FromWindows1252(
                image_->FormatRaw(channel, raw) + ' ' + UnitOf(ChannelName(*image_, channel))));
        });
    if (code == kDeviceOk) return;
    timer_.stop();
    CurrentDeviceUi().ShowLoggerError(code);
    done(QDialog::Rejected);
}

std::vector<std::string> CVexoLaunchDlg::UnitNames(const StdLoggerFile& image) {
    // The conversion programs name their channels in order, the first section's and then
    // the second's; the last name is not a unit the logger records in.
    std::vector<std::string> names;
    for (int channel = 0; channel < kMaxChannels; ++channel) {
        std::string name = ChannelName(image, channel);
        if (name.empty()) break;
        names.push_back(std::move(name));
    }
    if (!names.empty()) names.pop_back();
    return names;
}

std::string CVexoLaunchDlg::UnitOf(const std::string& name) {
    const std::size_t open = name.find('(');
    const std::size_t close = name.find(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return {};
    return name.substr(open + 1, close - open - 1);
}

void CVexoLaunchDlg::OnSelChangeInterval() {
    TakeCustomInterval(this, services_, *head_.interval, m_Intervals, m_Interval, m_IntervalIndex,
                       Capacity());
    UpdateData(true);
    m_Interval = m_Intervals.GetAt(m_IntervalIndex).GetHalfSeconds();
}

void CVexoLaunchDlg::OnSelChangeUnit() {
    UpdateData(true);
    UpdateLiveReading();
}

void CVexoLaunchDlg::OnTriangle() {
    const QRect& target = head_.triangle->m_State ? fullRect_ : compactRect_;
    resize(target.size());
}

void CVexoLaunchDlg::OnOK() {
    if (!UpdateData(true)) return;
    if (services_.ConfirmLaunch(this)) CloseWithWaitCursor(*this, QDialog::Accepted);
}

void CVexoLaunchDlg::OnCancel() { CloseWithWaitCursor(*this, QDialog::Rejected); }

void CVexoLaunchDlg::OnHelp() { services_.ShowHelp(); }

void CVexoLaunchDlg::done(int result) {
    // Nothing talks to the logger once the dialog has ended.
    timer_.stop();
    QDialog::done(result);
}

}  // namespace pallix
