/*
 * Lets the user set up the launch of a multichannel logger and choose its logged channels and
 * sensors. CM41LaunchDlg loads channel entries from the image, fills the interval and measurement
 * lists, and polls the device for readings and the battery level. CChannelsDlg edits a copy of the
 * entries; once accepted, the launch dialog writes them to the image and refills what depends on
 * them. Both dialogs index channels by entry, not by port, and EntryOf leads from a port to its
 * entry.
 */
#include "devices/ui/M41LaunchDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "datamodel/VexoPlusFile.h"
#include "devices/DeviceUi.h"
#include "devices/Logger.h"
#include "devices/VexoPlusIO.h"
#include "devices/ui/DelayIntervalCtrl.h"
#include "devices/ui/IntervalCombo.h"
#include "devices/ui/LaunchDlgParts.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"
#include "services/DialogControls.h"
#include "services/GaugeCtrl.h"
#include "services/ListBoxCtrl.h"

namespace pallix {

namespace {

QString Latin1(const char* text) { return QString::fromLatin1(text); }

int Message(QWidget* parent, const char* text, platform::MessageButtons buttons,
            platform::MessageIcon icon) {
    return platform::CurrentUi().MessageBox(
        parent, Latin1(text), QGuiApplication::applicationDisplayName(), buttons, icon);
}

// Each comparison adds 0 or 1, so any nonzero flag counts as one channel.
int LoggedCount(const std::vector<CM41Channel>& channels) {
    int logged = 0;
    for (const CM41Channel& channel : channels) logged += channel.logged != 0;
    return logged;
}

// The entry of the channel list that a present port fills, or -1.
int EntryOf(const VexoPlusFile& image, int port, const std::vector<CM41Channel>& channels) {
    // Callers test the result only for being negative before they index with it, so the upper
    // bound has to be checked here.
    if (!image.IsPortPresent(port)) return -1;
    const int k = image.GetEnabledChannelIndex(port);
    return k >= 0 && k < static_cast<int>(channels.size()) ? k : -1;
}

}  // namespace

// --- Channels ---------------------------------------------------------------------------

CChannelsDlg::CChannelsDlg(VexoPlusFile* image, QWidget* parent) : QDialog(parent), image_(image) {
    setWindowTitle(QStringLiteral("Channels"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* top = new QHBoxLayout(this);
    // The fixed size constraint makes the window follow its layout, so it fits the rows that
    // OnInitDialog shows.
    top->setSizeConstraint(QLayout::SetFixedSize);
    auto* grid = new QGridLayout;
    top->addLayout(grid, 1);

    auto* points = new QHBoxLayout;
    points->addWidget(new QLabel(QStringLiteral("Max points per channel:"), this));
    maxPoints_ = Named(new QLabel(this), kIdMaxPoints);
    points->addWidget(maxPoints_);
    points->addStretch(1);
    grid->addLayout(points, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Channel"), this), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Sensor"), this), 1, 1, 1, 2);

    for (int k = 0; k < kRows; ++k) {
        const int row = 2 + k;
        checks_[k] =
            Named(new QCheckBox(QStringLiteral("&%1").arg(k + 1), this), kIdFirstCheck + k);
        descriptions_[k] = Named(new QLabel(this), kIdFirstDescription + k);
        sensors_[k] = Named(new QComboBox(this), kIdFirstSensor + k);
        sensors_[k]->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        grid->addWidget(checks_[k], row, 0);
        // The text and the list share one place; a row shows one of them.
        grid->addWidget(descriptions_[k], row, 1, 1, 2);
        grid->addWidget(sensors_[k], row, 1, 1, 2);
        // Every row starts hidden; OnInitDialog shows those that a present port fills.
        checks_[k]->hide();
        descriptions_[k]->hide();
        sensors_[k]->hide();
        // Both signals come from the user's actions alone, so setting the check boxes and lists in
        // OnInitDialog does not write back into m_Channels.
        connect(checks_[k], &QCheckBox::clicked, this, [this, k] { OnCheck(k); });
        connect(sensors_[k], &QComboBox::activated, this, [this, k] { OnSelChangeSensor(k); });
    }
    grid->setColumnMinimumWidth(1, fontMetrics().horizontalAdvance(QString(36, QLatin1Char('n'))));

    auto* apply = Named(new QPushButton(QStringLiteral("&Apply"), this), kIdApply);
    apply->setDefault(true);
    auto* cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), kIdCancel);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    top->addLayout(buttons);
    connect(apply, &QPushButton::clicked, this, &CChannelsDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CChannelsDlg::~CChannelsDlg() = default;

int CChannelsDlg::DoModal() {
    // The caller fills m_Channels first, as OnInitDialog builds the rows from it. Without an image
    // the window is never run and the result is Rejected.
    if (!OnInitDialog()) return QDialog::Rejected;
    return platform::CurrentUi().ExecDialog(*this);
}

bool CChannelsDlg::OnInitDialog() {
    if (!image_) {
        done(QDialog::Rejected);
        return false;
    }
    for (int port = 0; port < VexoPlusFile::kPortCount; ++port) {
        const int k = EntryOf(*image_, port, m_Channels);
        if (k < 0) continue;
        const CM41Channel& entry = m_Channels[static_cast<std::size_t>(k)];
        checks_[k]->setText(QStringLiteral("&%1").arg(k + 1));
        checks_[k]->setChecked(entry.logged != 0);
        // With fewer than two choices there is nothing to pick, so the row shows the sensor's name
        // as text. Otherwise it gets a list with entries such as "Name [unit]".
        if (image_->GetChannelChoiceCount(port) < 2) {
            descriptions_[k]->setText(platform::FromWindows1252(
                image_->GetChannelChoiceName(port, image_->GetChannelChoice(port))));
            descriptions_[k]->show();
            sensors_[k]->hide();
        } else {
            sensors_[k]->clear();
            for (int j = 0; j < image_->GetChannelChoiceCount(port); ++j)
                sensors_[k]->addItem(
                    platform::FromWindows1252(image_->GetChannelChoiceName(port, j) + " [" +
                                              image_->GetChannelChoiceUnits(port, j) + "]"));
            // Items were added in choice order after a clear, so the list index and the choice
            // number are the same. OnSelChangeSensor relies on this when it stores the index.
            sensors_[k]->setCurrentIndex(entry.choice);
            sensors_[k]->show();
            descriptions_[k]->hide();
        }
        checks_[k]->show();
        descriptions_[k]->setEnabled(true);
        sensors_[k]->setEnabled(checks_[k]->isChecked());
    }
    ShowMaxPoints();
    return true;
}

void CChannelsDlg::ShowMaxPoints() {
    // Capacity depends on how many channels are logged, not on which ones. Unchecking the last
    // channel also gets here, so GetCapacityFor has to accept a count of 0.
    const std::uint32_t points = image_ ? image_->GetCapacityFor(LoggedCount(m_Channels)) : 0;
    maxPoints_->setText(QString::number(points));
}

void CChannelsDlg::OnCheck(int row) {
    // There can be fewer entries than rows, so the row is checked against m_Channels before it is
    // used as an index.
    if (row < 0 || row >= static_cast<int>(m_Channels.size())) return;
    const bool on = checks_[row]->isChecked();
    m_Channels[static_cast<std::size_t>(row)].logged = on ? 1 : 0;
    sensors_[row]->setEnabled(on);
    ShowMaxPoints();
}

void CChannelsDlg::OnSelChangeSensor(int row) {
    if (row < 0 || row >= static_cast<int>(m_Channels.size())) return;
    int choice = sensors_[row]->currentIndex();
    // A list without a current item reports -1. Falling back to the first item keeps a negative
    // choice out of m_Channels.
    if (choice < 0) {
        sensors_[row]->setCurrentIndex(0);
        choice = 0;
    }
    m_Channels[static_cast<std::size_t>(row)].choice = choice;
}

void CChannelsDlg::OnOK() {
    // Only this branch ends the dialog. With no channel logged, the message appears and the window
    // stays open for another try.
    if (LoggedCount(m_Channels) > 0) {
        done(QDialog::Accepted);
        return;
    }
    Message(this, kEnableOneChannel, platform::MessageButtons::Ok, platform::MessageIcon::None);
}

// --- Launch -----------------------------------------------------------------------------

CM41LaunchDlg::CM41LaunchDlg(CLogger* device, VexoPlusFile* image, QWidget* parent,
                             DeviceDlgServices services)
    : CLaunchDlg(device, parent, std::move(services)), image_(image) {
    // Date and time come from one reading of the clock, so they cannot fall on different sides of
    // midnight.
    m_StartDate = m_StartTime = LaunchDateTime::FromTime(Now());

    BuildTitleRows({kIdModelName, kIdSerialNumber, kIdDateTime}, QString(),
                   QStringLiteral("00/00/00  00:00 AM"));
    deployment_ = AddReadOnlyField(*this, *grid_, 2, QStringLiteral("Deployment:"), kIdDeployment);

    auto* descriptionLabel = new QLabel(QStringLiteral("&Description:"), this);
    grid_->addWidget(descriptionLabel, 3, 0);
    description_ = Named(new QLineEdit(this), kIdDescription);
    description_->setValidator(new MaxLengthValidator(kMaxDescription, description_));
    descriptionLabel->setBuddy(description_);
    grid_->addWidget(description_, 3, 1, 1, 3);

    auto* intervalLabel = new QLabel(QStringLiteral("&Interval (Duration):"), this);
    grid_->addWidget(intervalLabel, 4, 0);
    interval_ = Named(new QComboBox(this), kIdInterval);
    interval_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    intervalLabel->setBuddy(interval_);
    grid_->addWidget(interval_, 4, 1, 1, 3);

    list_ = Named(new CListBoxCtrl(this), kIdMeasurements);
    list_->SetSmallImage(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    list_->header()->setSectionsClickable(false);
    const struct {
        const char* title;
        int width;
    } columns[] = {{"Measurement", 135}, {"Channels", 80}, {"Unit", 60}, {"Reading", 87}};
    int listWidth = 0;
    for (int i = 0; i < 4; ++i) {
        list_->InsertColumn(i, Latin1(columns[i].title), columns[i].width);
        listWidth += columns[i].width;
    }
    // Without a horizontal bar the list must be wide enough for all its columns: 135 + 80 + 60 +
    // 87 = 362, plus both frame edges and room for the vertical bar.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setMinimumWidth(listWidth + 2 * list_->frameWidth() +
                           list_->verticalScrollBar()->sizeHint().width());
    list_->setMinimumHeight(list_->fontMetrics().height() * 9);
    // Mouse events in the list go to its viewport, so the filter has to be installed there and not
    // on the list itself.
    list_->viewport()->installEventFilter(this);
    grid_->addWidget(list_, 5, 0, 1, 4);

    auto* battery = new QHBoxLayout;
    battery->addWidget(new QLabel(QStringLiteral("Battery:"), this));
    battery->addWidget(new QLabel(QStringLiteral("Bad"), this));
    gauge_ = Named(new CGaugeCtrl(this), kIdBattery);
    gauge_->setFixedSize(gauge_->sizeHint());
    battery->addWidget(gauge_);
    battery->addWidget(new QLabel(QStringLiteral("Good"), this));
    battery->addStretch(1);
    grid_->addLayout(battery, 6, 0, 1, 4);
    grid_->addWidget(
        new QLabel(
            QStringLiteral("(*) Next to channel identifier denotes a selectable sensor channel."),
            this),
        7, 0, 1, 4);

    auto* group = Named(new QGroupBox(this), kIdOptionsGroup);
    auto* inGroup = new QVBoxLayout(group);
    wrap_ = Named(
        new QCheckBox(QStringLiteral("&Wrap around when full (overwrite oldest data)"), group),
        kIdWrap);
    inGroup->addWidget(wrap_);
    auto* delayed = new QHBoxLayout;
    delayedStart_ = Named(new QCheckBox(QStringLiteral("Dela&yed Start:"), group), kIdDelayedStart);
    delayed->addWidget(delayedStart_);
    startDate_ = Named(MakeLaunchDatePicker(group, services_), kIdStartDate);
    startTime_ = Named(MakeLaunchTimePicker(group, services_, false), kIdStartTime);
    delayed->addWidget(startDate_);
    delayed->addWidget(startTime_);
    delayed->addStretch(1);
    inGroup->addLayout(delayed);
    auto* channelRow = new QHBoxLayout;
    channelCaption_ = new QLabel(QStringLiteral("Current Enabled Channel #(s):"), group);
    channelRow->addWidget(channelCaption_);
    channelLabel_ = Named(new QLabel(QStringLiteral("1, 2, 3, 4"), group), kIdChannelLabel);
    // Room for four numbers is reserved, so the row does not shift when the label shrinks to, say,
    // "2".
    channelLabel_->setMinimumWidth(
        channelLabel_->fontMetrics().horizontalAdvance(QStringLiteral("1, 2, 3, 4")));
    channelRow->addWidget(channelLabel_);
    channelRow->addStretch(1);
    channelsButton_ =
        Named(new QPushButton(QStringLiteral("&Enable/Disable Channels..."), group), kIdChannels);
    channelRow->addWidget(channelsButton_);
    inGroup->addLayout(channelRow);
    grid_->addWidget(group, 8, 0, 1, 4);

    AddButtons();

    // The clicked signal does not follow setChecked, so UpdateData(false) leaves the pickers as
    // they were and OnInitDialog calls OnDelayedStart itself.
    connect(delayedStart_, &QCheckBox::clicked, this, &CM41LaunchDlg::OnDelayedStart);
    // Only the user's choices: selecting an entry from here is not a change.
    connect(interval_, &QComboBox::activated, this, &CM41LaunchDlg::OnSelChangeInterval);
    connect(channelsButton_, &QPushButton::clicked, this, &CM41LaunchDlg::OnChannels);
}

CM41LaunchDlg::~CM41LaunchDlg() = default;

// Fills members only. The controls follow when OnInitDialog calls UpdateData(false), so choices
// set after that do not show by themselves.
void CM41LaunchDlg::SetChoices(const CM41LaunchChoices& choices) {
    SetTitleChoices(choices);
    m_Intervals = choices.intervals;
    m_Deployment = choices.deployment;
    m_Interval = choices.interval;
    m_WrapAround = choices.wrapAround;
    m_DelayedStart = choices.delayedStart;
    m_StartDate = choices.startDate;
    m_StartTime = choices.startTime;
    m_FastLink = choices.fastLink;
}

// Reads the members, not the controls, so the result is as recent as the last UpdateData(true).
// The deployment number and the fast link flag are not handed back here.
void CM41LaunchDlg::GetChoices(CM41LaunchChoices& choices) const {
    GetTitleChoices(choices);
    choices.intervals = m_Intervals;
    choices.interval = m_Interval;
    choices.wrapAround = m_WrapAround;
    choices.delayedStart = m_DelayedStart;
    choices.startDate = m_StartDate;
    choices.startTime = m_StartTime;
}

bool CM41LaunchDlg::OnInitDialog() {
    // The interval list still has no entries at this point; they come from FillIntervalCombo
    // below, after the image has been checked.
    UpdateData(false);
    if (!image_) {
        done(QDialog::Rejected);
        return false;
    }
    // A logger with one port has no channels to switch: the row of them is left out.
    const bool onePort = image_->GetPresentPortCount() == 1;
    channelCaption_->setVisible(!onePort);
    channelLabel_->setVisible(!onePort);
    channelsButton_->setVisible(!onePort);
    // The channel label and the measurement rows are both derived from m_Channels, so the entries
    // must be loaded before either is filled.
    LoadChannels();
    // The fast link always launches without wrap-around.
    if (m_FastLink) wrap_->setChecked(false);
    wrap_->setEnabled(!m_FastLink);
    wrap_->setVisible(!m_FastLink);

    // Brings the date and time pickers in step with the check box that UpdateData has just set.
    OnDelayedStart();
    ShowChannelLabel();
    FillIntervalCombo();
    // One poll only: a second request sent before the first is answered would have the
    // logger answer twice, which the link takes for a failure.
    FillMeasurementRows();
    ShowDateTime();
    PollLogger();
    // The dialog may have ended during the poll. Starting the timer then would keep polling for a
    // dialog that is over.
    if (HasEnded()) return false;
    timer_.start();
    return true;
}

// With false the members go to the controls, with true the controls go to the members. When
// saving, the members are written before the length check, so a description that fails it is
// already in m_Description. The interval is saved only as an index; m_Interval itself is updated
// in OnSelChangeInterval.
bool CM41LaunchDlg::UpdateData(bool saveAndValidate) {
    if (!saveAndValidate) {
        ShowTitle();
        deployment_->setText(QString::number(m_Deployment));
        wrap_->setChecked(m_WrapAround != 0);
        delayedStart_->setChecked(m_DelayedStart != 0);
        interval_->setCurrentIndex(m_IntervalIndex);
        startDate_->setDateTime(LaunchToPicker(m_StartDate));
        startTime_->setDateTime(LaunchToPicker(m_StartTime));
        return true;
    }
    m_Description = platform::ToWindows1252(description_->text());
    m_WrapAround = wrap_->isChecked() ? 1 : 0;
    m_DelayedStart = delayedStart_->isChecked() ? 1 : 0;
    m_IntervalIndex = interval_->currentIndex();
    m_StartDate = LaunchFromPicker(startDate_->dateTime());
    m_StartTime = LaunchFromPicker(startTime_->dateTime());
    return CheckLength(this, description_, kMaxDescription);
}

std::uint32_t CM41LaunchDlg::Capacity() const { return image_ ? image_->GetSampleCapacity() : 0; }

void CM41LaunchDlg::LoadChannels() {
    // Makes one entry per present port, whether logged or not, and drops the earlier ones. Without
    // an image the list ends up empty.
    m_Channels.assign(image_ ? static_cast<std::size_t>(image_->GetPresentPortCount()) : 0, {});
    if (!image_) return;
    for (int port = 0; port < VexoPlusFile::kPortCount; ++port) {
        const int k = EntryOf(*image_, port, m_Channels);
        if (k < 0) continue;
        CM41Channel& entry = m_Channels[static_cast<std::size_t>(k)];
        entry.logged = image_->IsPortLogged(port) ? 1 : 0;
        entry.hasChoice = image_->HasSensorChoice(port) ? 1 : 0;
        // A port without a sensor choice keeps the initial value of the entry, and OnChannels does
        // not write that value to the image either.
        if (entry.hasChoice) entry.choice = image_->GetChannelChoice(port);
    }
}

// Shows positions counted from 1: entries with the flags 1, 0, 1 give "1, 3".
void CM41LaunchDlg::ShowChannelLabel() {
    QStringList positions;
    for (std::size_t k = 0; k < m_Channels.size(); ++k)
        if (m_Channels[k].logged) positions << QString::number(k + 1);
    channelLabel_->setText(positions.join(QStringLiteral(", ")));
}

void CM41LaunchDlg::FillIntervalCombo() {
    // The qualified name is needed because the member of the same name hides the free function.
    m_IntervalIndex = pallix::FillIntervalCombo(*interval_, m_Intervals, m_Interval, Capacity());
}

// Builds the list of channels a measurement reads, counted from 1, with a star before those that
// have a sensor choice. For the channel indexes 0 and 2, the second selectable, the text is "1,
// *3".
std::string CM41LaunchDlg::ChannelText(const VexoPlusFile& image, int measurement) {
    std::string text;
    for (int port = 0; port < VexoPlusFile::kPortCount; ++port) {
        if (!image.MeasurementUsesChannel(measurement, port)) continue;
        char number[16];
        // The longest piece, ", *65535", takes 8 characters and a terminator, so it fits the
        // 16-byte buffer.
        std::snprintf(number, sizeof number, text.empty() ? "%s%hu" : ", %s%hu",
                      image.HasSensorChoice(port) ? "*" : "",
                      static_cast<unsigned short>(image.GetEnabledChannelIndex(port) + 1));
        text += number;
    }
    return text;
}

// A measurement is listed when the image has it available and selected and none of the channels it
// reads is switched off. One that reads two channels therefore goes as soon as either is
// unchecked.
bool CM41LaunchDlg::IsListed(int measurement) const {
    if (!image_ || !image_->IsMeasurementAvailable(measurement) ||
        !image_->IsMeasurementSelected(measurement))
        return false;
    // Entries stand for the present ports in order; the measurement reads ports.
    for (std::size_t k = 0; k < m_Channels.size(); ++k) {
        if (m_Channels[k].logged) continue;
        // The entry number is not the port number: with ports 0 and 2 present, entry 1 stands for
        // port 2.
        const int port = image_->GetPresentPortByIndex(static_cast<int>(k));
        if (port < VexoPlusFile::kPortCount && image_->MeasurementUsesChannel(measurement, port))
            return false;
    }
    return true;
}

// New rows have no readings, so a poll follows at once instead of waiting for the timer.
// OnInitDialog uses FillMeasurementRows directly and polls once by itself.
void CM41LaunchDlg::FillMeasurementList() {
    FillMeasurementRows();
    PollLogger();
}

void CM41LaunchDlg::FillMeasurementRows() {
    // Painting is held back while the rows are rebuilt, so the list does not flicker; it must be
    // switched on again at the end.
    list_->setUpdatesEnabled(false);
    list_->DeleteAllItems();
    const int count = image_ ? image_->GetMeasurementCount() : 0;
    // Without an image the count is 0, so the loop body can use image_ without checking it.
    for (int m = 0; m < count; ++m) {
        if (IsListed(m)) {
            const int row = list_->InsertItem(
                list_->GetItemCount(), platform::FromWindows1252(image_->GetMeasurementName(m)));
            list_->SetItemText(row, kColChannels, QString::fromLatin1(ChannelText(*image_, m)));
            list_->SetItemText(row, kColUnit,
                               platform::FromWindows1252(image_->GetMeasurementUnits(m)));
            // Unlisted measurements leave rows and measurement numbers apart, so each row keeps
            // its number for PollLogger.
            list_->SetItemData(row, static_cast<std::uintptr_t>(m));
        } else if (!image_->IsMeasurementAvailable(m)) {
            // The internal channel is the one no port makes available: the battery.
            m_BatteryMeasurement = static_cast<std::uint16_t>(m);
        }
    }
    list_->setUpdatesEnabled(true);
}

void CM41LaunchDlg::PollLogger() {
    // Live readings need an image, a device and a link of the right kind; otherwise the reading
    // column and the gauge stay as they are. The cast also gives null when the device has no link
    // object.
    if (!image_ || !device_) return;
    auto* link = dynamic_cast<VexoPlusIO*>(device_->GetIO());
    if (!link) return;
    VexoPlusFile::SlotBytes inputs{};
    // The first step reads the inputs and the second shows them. Both hold references to locals of
    // this method, so TickLive must be done with them when it returns.
    TickLive([&] { return link->GetStatus(inputs); },
             [&] {
                 // The last measurement is the internal channel's.
                 const int last = image_->GetMeasurementCount() - 2;
                 // Rows past that limit are skipped: with 8 measurements, numbered 0 to 7, the
                 // limit is 6 and a row for number 7 would get no reading.
                 for (int row = 0; row < list_->GetItemCount(); ++row) {
                     const auto m = static_cast<int>(list_->GetItemData(row));
                     if (m > last) continue;
                     list_->SetItemText(row, kColReading,
                                        QString::fromStdString(image_->FormatInputs(m, inputs)));
                 }
                 // The battery's number is found while the rows are filled, so FillMeasurementRows
                 // has to run before the first poll for the gauge to move.
                 if (m_BatteryMeasurement == kNoMeasurement) return;
                 const float level = image_->ConvertInputs(m_BatteryMeasurement, inputs);
                 // A missing value must leave before the clamp, which would let NaN through, and
                 // converting NaN to int is undefined. The gauge then keeps its last position.
                 if (std::isnan(level)) return;
                 // Far outside the gauge either way; kept where an int holds it.
                 const double held = std::clamp<double>(level, -1000, 1000);
                 // Fractions are cut towards zero: 87.9 sets 87, while 5000 was already held at
                 // 1000.
                 gauge_->SetPos(static_cast<int>(std::trunc(held)));
             });
}

void CM41LaunchDlg::OnDelayedStart() {
    const bool on = delayedStart_->isChecked();
    startDate_->setEnabled(on);
    startTime_->setEnabled(on);
}

void CM41LaunchDlg::OnSelChangeInterval() {
    TakeCustomInterval(this, services_, *interval_, m_Intervals, m_Interval, m_IntervalIndex,
                       Capacity());
    // Takes the index from the list again, after the custom interval step has had its turn. An
    // index outside m_Intervals, such as -1 for no selection, leaves m_Interval unchanged.
    UpdateData(true);
    if (m_IntervalIndex >= 0 && m_IntervalIndex < m_Intervals.GetSize())
        m_Interval = m_Intervals.GetAt(m_IntervalIndex).GetHalfSeconds();
}

void CM41LaunchDlg::OnChannels() {
    // No reading talks to the logger while the user chooses.
    timer_.stop();
    // The channels dialog works on a copy and only reads the image, so cancelling it leaves both
    // the entries and the image untouched.
    CChannelsDlg channels(image_, this);
    channels.m_Channels = m_Channels;
    if (channels.DoModal() == QDialog::Accepted && image_) {
        m_Channels = channels.m_Channels;
        for (int port = 0; port < VexoPlusFile::kPortCount; ++port) {
            const int k = EntryOf(*image_, port, m_Channels);
            if (k < 0) continue;
            const CM41Channel& entry = m_Channels[static_cast<std::size_t>(k)];
            // The image has to be updated before the refills below, since the measurement rows and
            // the capacity behind the durations are read from it.
            image_->SetPortLogged(port, entry.logged != 0);
            if (image_->HasSensorChoice(port)) image_->SetChannelChoice(port, entry.choice);
        }
        FillMeasurementList();
        ShowChannelLabel();
        // The durations follow the record length.
        FillIntervalCombo();
    }
    // Refilling the list polls the logger, which may end the dialog, so this is checked before the
    // timer starts again. After a cancel the timer restarts too.
    if (!HasEnded()) timer_.start();
}

// The rows are for reading only, so a click leaves none of them selected.
void CM41LaunchDlg::OnListClick() { list_->DeselectAll(); }

void CM41LaunchDlg::OnListDblClick() {
    if (Message(this, kChangeChannelsQuestion, platform::MessageButtons::YesNo,
                platform::MessageIcon::Question) == platform::kIdYes)
        OnChannels();
}

// Releasing the left or right button clears the selection and lets the event go on. A double click
// asks about changing the channels and is consumed here, so the list does not handle it as well.
bool CM41LaunchDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport()) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton) {
                if (type == QEvent::MouseButtonDblClick) {
                    OnListDblClick();
                    return true;
                }
                OnListClick();
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Checks the start time, then the list, then asks the user, and stops at the first refusal. The
// start is tested from the members, so UpdateData(true) has to come before this.
bool CM41LaunchDlg::CheckChoices() {
    if (m_DelayedStart &&
        !CheckLaunchDelay(this, services_, Now(), m_StartDate, m_StartTime, startDate_))
        return false;
    // Looks at the rows instead of the channel flags, so a launch is also refused when channels
    // are on but no measurement can be listed.
    if (list_->GetItemCount() == 0) {
        Message(this, kEnableOneChannel, platform::MessageButtons::Ok,
                platform::MessageIcon::Warning);
        return false;
    }
    return services_.Ask(kChannelsKey, Latin1(kChannelsHint),
                         Latin1(DeviceDlgServices::kContinueQuestion), this) == platform::kIdOk;
}

}  // namespace pallix
