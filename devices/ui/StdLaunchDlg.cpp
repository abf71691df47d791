/*
 * Builds a launch dialog with an interval list, a unit list and a live reading. The index chosen
 * in the unit list doubles as the channel number that formats the reading, because UnitNames lists
 * the channels in order from 0. SetStdChoices fills the members, the two Fill methods show them in
 * the lists and GetStdChoices hands them back. Without an image the unit list is empty, the
 * capacity is 0 and no reading is polled.
 */
#include "devices/ui/StdLaunchDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <cstring>

#include "datamodel/StdLoggerFile.h"
#include "devices/ClassicIO.h"
#include "devices/Logger.h"
#include "devices/ui/IntervalCombo.h"
#include "devices/ui/LaunchDlgParts.h"
#include "platform/qt/Windows1252.h"
#include "services/DialogControls.h"

namespace pallix {

namespace {

// strnlen stops at kLabelSize, so a label that fills its whole field needs no closing null.
std::string ChannelName(const StdLoggerFile& image, int channel) {
    const char* label = image.GetChannelInfo(channel).label;
    return {label, strnlen(label, ChannelRecord::kLabelSize)};
}

}  // namespace

CStdLaunchDlg::CStdLaunchDlg(CLogger* device, StdLoggerFile* image, QWidget* parent,
                             DeviceDlgServices services, const HeadIds& ids)
    : CLaunchDlg(device, parent, std::move(services)), image_(image) {
    BuildTitleRows({ids.modelName, ids.serialNumber, ids.dateTime},
                   QStringLiteral("Distributor String"), QStringLiteral("00/00/00  00:00 AM"));
    // Digits only; an empty field passes too, as the pattern allows zero digits.
    serialNumber_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*")), serialNumber_));
    reading_ = AddReadOnlyField(*this, *grid_, 2, QStringLiteral("Reading:"), ids.reading);
    description_ = BuildLaunchDescriptionRow(*this, *grid_, ids.description, kMaxDescription);

    const auto combo = [&](const char* text, int id, int row) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        grid_->addWidget(label, row, 0);
        auto* box = Named(new QComboBox(this), id);
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        label->setBuddy(box);
        grid_->addWidget(box, row, 1, 1, 3);
        return box;
    };
    interval_ = combo("&Interval (Duration):", ids.interval, 4);
    unit_ = combo("&Measurement Unit:", ids.unit, 5);

    grid_->addLayout(BuildOptions(ids.triangle), 6, 0, 1, 4);
    AddCompactMark(7, ids.compactMark);

    // Only the user's choices: selecting an entry from here is not a change.
    connect(interval_, &QComboBox::activated, this, &CStdLaunchDlg::OnSelChangeInterval);
    connect(unit_, &QComboBox::activated, this, &CStdLaunchDlg::OnSelChangeUnit);
}

CStdLaunchDlg::~CStdLaunchDlg() = default;

void CStdLaunchDlg::SetStdChoices(const CStdLogger::CStdLaunchChoices& choices) {
    SetTitleChoices(choices);
    m_Intervals = choices.intervals;
    m_Interval = choices.interval;
    m_WrapAround = choices.wrapAround;
    m_UnitIndex = choices.unitIndex;
}

void CStdLaunchDlg::GetStdChoices(CStdLogger::CStdLaunchChoices& choices) const {
    GetTitleChoices(choices);
    choices.intervals = m_Intervals;
    choices.interval = m_Interval;
    choices.wrapAround = m_WrapAround;
    choices.unitIndex = m_UnitIndex;
}

std::uint32_t CStdLaunchDlg::Capacity() const { return image_ ? image_->GetSampleCapacity() : 0; }

void CStdLaunchDlg::FillIntervalCombo() {
    // The qualifier is needed, as the member of the same name hides the free function.
    m_IntervalIndex = pallix::FillIntervalCombo(*interval_, m_Intervals, m_Interval, Capacity());
}

void CStdLaunchDlg::FillUnitCombo() {
    unit_->clear();
    if (image_)
        for (const std::string& name : UnitNames(*image_))
            unit_->addItem(platform::FromWindows1252(name));
    // Applied once the entries are in, since it indexes them; an index outside the list leaves
    // none selected.
    unit_->setCurrentIndex(m_UnitIndex);
}

int CStdLaunchDlg::ReadingChannel() const {
    // Falls back to channel 0 when the index is no channel, such as -1 for no selection.
    return m_UnitIndex >= 0 && m_UnitIndex < kMaxChannels ? m_UnitIndex : 0;
}

void CStdLaunchDlg::PollLogger() {
    if (!device_ || !image_) return;
    // Every logger of these families answers on the classic link or its optic dialect.
    auto* link = dynamic_cast<ClassicIO*>(device_->GetIO());
    if (!link) return;
    // Carries the byte from the first lambda, which reads it, to the second, which shows it. Both
    // capture locals by reference, so they must not outlive this call.
    std::uint8_t raw = 0;
    TickLive(
        [&] { return link->ReadLive(raw); },
        [&] {
            // "%s %s": the value, then the unit of the channel's name.
            const int channel = ReadingChannel();
            // A formatted value of 72 and the label "Temp (F)" show as "72 F"; a label without
            // parentheses leaves the value and a space.
            reading_->setText(platform::FromWindows1252(image_->FormatRaw(channel, raw) + ' ' +
                                                        UnitOf(ChannelName(*image_, channel))));
        });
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
    // Labels "Temp (F)", "Temp (C)", "Raw" and then an empty one give the first two; a single
    // label gives an empty list.
    if (!names.empty()) names.pop_back();
    return names;
}

std::string CStdLaunchDlg::UnitOf(const std::string& name) {
    const std::size_t open = name.find('(');
    const std::size_t close = name.find(')');
    // Uses the first of each parenthesis. In "Temp (F)" they stand at 5 and 7, so one character
    // from 6 is taken, "F". If either is missing or they are reversed, the unit is empty.
    if (open == std::string::npos || close == std::string::npos || close < open) return {};
    return name.substr(open + 1, close - open - 1);
}

void CStdLaunchDlg::TakeIntervalChoice() {
    // Works on the same list, choice and index as FillIntervalCombo, with the same capacity,
    // before the dialog's data is read back.
    TakeCustomInterval(this, services_, *interval_, m_Intervals, m_Interval, m_IntervalIndex,
                       Capacity());
    UpdateData(true);
}

}  // namespace pallix
