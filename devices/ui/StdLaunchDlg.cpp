#include "devices/ui/StdLaunchDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <cstring>

#include "datamodel/StdLoggerFile.h"
#include "devices/ClassicIO.h"
#include "devices/DeviceErrors.h"
#include "devices/Logger.h"
#include "devices/ui/IntervalCombo.h"
#include "devices/ui/LaunchDlgParts.h"
#include "devices/ui/TriangleCtrl.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"
#include "services/DialogControls.h"

namespace pallix {

namespace {

std::string ChannelName(const StdLoggerFile& image, int channel) {
    const char* label = image.GetChannelInfo(channel).label;
    return {label, strnlen(label, ChannelRecord::kLabelSize)};
}

// Each control is named by its id; the description stops typing at maxDescription.
StdLaunchHead BuildStdLaunchHead(QDialog& dialog, QGridLayout& grid, const StdLaunchHeadIds& ids,
                                 int maxDescription) {
    StdLaunchHead head{};
    const LaunchTitleRows title = BuildLaunchTitleRows(
        dialog, grid, {ids.modelName, ids.serialNumber, ids.dateTime},
        QStringLiteral("Distributor String"), QStringLiteral("00/00/00  00:00 AM"));
    head.modelName = title.modelName;
    head.serialNumber = title.serialNumber;
    head.dateTime = title.dateTime;
    head.serialNumber->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*")), head.serialNumber));

    head.reading = AddReadOnlyField(dialog, grid, 2, QStringLiteral("Reading:"), ids.reading);
    head.description = BuildLaunchDescriptionRow(dialog, grid, ids.description, maxDescription);

    const auto combo = [&](const char* text, int id, int row) {
        auto* label = new QLabel(QString::fromLatin1(text), &dialog);
        grid.addWidget(label, row, 0);
        auto* box = Named(new QComboBox(&dialog), id);
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        label->setBuddy(box);
        grid.addWidget(box, row, 1, 1, 3);
        return box;
    };
    head.interval = combo("&Interval (Duration):", ids.interval, 4);
    head.unit = combo("&Measurement Unit:", ids.unit, 5);

    grid.addLayout(BuildLaunchOptions(dialog, ids.triangle, head.triangle), 6, 0, 1, 4);
    return head;
}

}  // namespace

CStdLaunchDlg::CStdLaunchDlg(CLogger* device, StdLoggerFile* image, QWidget* parent,
                             DeviceDlgServices services, const StdLaunchHeadIds& ids)
    : QDialog(parent), device_(device), image_(image), services_(std::move(services)) {
    const LaunchFrame frame = BuildLaunchFrame(*this);
    top_ = frame.top;
    grid_ = frame.grid;
    head_ = BuildStdLaunchHead(*this, *grid_, ids, kMaxDescription);
    compactMark_ = MakeCompactMark(*this, ids.compactMark);
    grid_->addWidget(compactMark_, 7, 0, 1, 4);

    // Only the user's choices: selecting an entry from here is not a change.
    connect(head_.interval, &QComboBox::activated, this, &CStdLaunchDlg::OnSelChangeInterval);
    connect(head_.unit, &QComboBox::activated, this, &CStdLaunchDlg::OnSelChangeUnit);
    connect(head_.triangle, &QAbstractButton::clicked, this, &CStdLaunchDlg::OnTriangle);

    timer_.setInterval(kTimerPeriodMs);
    connect(&timer_, &QTimer::timeout, this, &CStdLaunchDlg::OnTimer);
}

CStdLaunchDlg::~CStdLaunchDlg() = default;

void CStdLaunchDlg::SetStdChoices(const CStdLogger::CStdLaunchChoices& choices) {
    m_Intervals = choices.intervals;
    m_ModelName = choices.modelName;
    m_SerialNumber = choices.serialNumber;
    m_Description = choices.description;
    m_Interval = choices.interval;
    m_WrapAround = choices.wrapAround;
    m_UnitIndex = choices.unitIndex;
}

void CStdLaunchDlg::GetStdChoices(CStdLogger::CStdLaunchChoices& choices) const {
    choices.intervals = m_Intervals;
    choices.description = m_Description;
    choices.interval = m_Interval;
    choices.wrapAround = m_WrapAround;
    choices.unitIndex = m_UnitIndex;
}

void CStdLaunchDlg::ShowHead() {
    head_.modelName->setText(platform::FromWindows1252(m_ModelName));
    head_.serialNumber->setText(QString::number(m_SerialNumber));
    head_.description->setText(platform::FromWindows1252(m_Description));
}

void CStdLaunchDlg::AddButtons() { top_->addLayout(BuildLaunchButtons(*this)); }

int CStdLaunchDlg::DoModal() {
    OnInitDialog();
    const int result = platform::CurrentUi().ExecDialog(*this);
    timer_.stop();
    return result == QDialog::Accepted ? kLaunchDlgOk : kLaunchDlgCancel;
}

void CStdLaunchDlg::StoreRects() {
    // The folded height ends at the mark; the options below it would be hidden.
    layout()->activate();
    adjustSize();
    fullRect_ = geometry();
    compactRect_ = fullRect_;
    compactRect_.setHeight(compactMark_->geometry().bottom() + 1);
}

void CStdLaunchDlg::StartLiveReading() {
    ShowDateTime();
    UpdateLiveReading();
    timer_.start();
}

void CStdLaunchDlg::OnTimer() {
    ShowDateTime();
    UpdateLiveReading();
}

std::uint32_t CStdLaunchDlg::Capacity() const { return image_ ? image_->GetSampleCapacity() : 0; }

void CStdLaunchDlg::FillIntervalCombo() {
    m_IntervalIndex =
        pallix::FillIntervalCombo(*head_.interval, m_Intervals, m_Interval, Capacity());
}

void CStdLaunchDlg::FillUnitCombo() {
    head_.unit->clear();
    if (image_)
        for (const std::string& name : UnitNames(*image_))
            head_.unit->addItem(platform::FromWindows1252(name));
    head_.unit->setCurrentIndex(m_UnitIndex);
}

void CStdLaunchDlg::ShowDateTime() { ShowLaunchClock(head_.dateTime, services_, Now()); }

int CStdLaunchDlg::ReadingChannel() const {
    return m_UnitIndex >= 0 && m_UnitIndex < kMaxChannels ? m_UnitIndex : 0;
}

void CStdLaunchDlg::UpdateLiveReading() {
    if (!device_ || !image_) return;
    // Every logger of these families answers on the classic link or its optic dialect.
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

std::vector<std::string> CStdLaunchDlg::UnitNames(const StdLoggerFile& image) {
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

std::string CStdLaunchDlg::UnitOf(const std::string& name) {
    const std::size_t open = name.find('(');
    const std::size_t close = name.find(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return {};
    return name.substr(open + 1, close - open - 1);
}

void CStdLaunchDlg::TakeIntervalChoice() {
    TakeCustomInterval(this, services_, *head_.interval, m_Intervals, m_Interval, m_IntervalIndex,
                       Capacity());
    UpdateData(true);
}

void CStdLaunchDlg::OnTriangle() {
    const QRect& target = head_.triangle->m_State ? fullRect_ : compactRect_;
    resize(target.size());
}

void CStdLaunchDlg::OnOK() {
    if (!UpdateData(true) || !CheckChoices()) return;
    if (services_.ConfirmLaunch(this)) CloseWithWaitCursor(*this, QDialog::Accepted);
}

void CStdLaunchDlg::OnCancel() { CloseWithWaitCursor(*this, QDialog::Rejected); }

void CStdLaunchDlg::OnHelp() { services_.ShowHelp(); }

void CStdLaunchDlg::done(int result) {
    // Nothing talks to the logger once the dialog has ended.
    timer_.stop();
    QDialog::done(result);
}

}  // namespace pallix
