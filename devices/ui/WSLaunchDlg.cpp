/*
 * Lets the user set up and launch a logger whose settings lie in an image borrowed from the link.
 * OnInitDialog takes the image, copies its values into the m_ members and shows them. PollLogger
 * then runs one exchange at a time on a worker thread; OnTickDone picks up the result on the
 * dialog's thread, and ApplyTick shows it and starts the timer again. OnOK reads and checks the
 * controls. Closing goes through done, which waits for a running exchange, writes the choices into
 * the image if accepted, and hands the image back.
 */
#include "devices/ui/WSLaunchDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <utility>

#include "datamodel/ByteOrder.h"
#include "datamodel/DeviceError.h"
#include "datamodel/TagStream.h"
#include "devices/Device.h"
#include "devices/Interval.h"
#include "devices/ui/LaunchDlgParts.h"
#include "devices/ui/SensorLocation.h"
#include "platform/NumberText.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"
#include "services/DialogControls.h"
#include "services/GaugeCtrl.h"
#include "services/ListBoxCtrl.h"

namespace pallix {

namespace {

QString Latin1(const char* text) { return QString::fromLatin1(text); }

constexpr int kLoggingCount = static_cast<int>(std::size(CWSLaunchDlg::kLoggingIntervals));
constexpr int kSamplingCount = static_cast<int>(std::size(CWSLaunchDlg::kSamplingIntervals));

// The time field ends at 17:59:59, which a 16-bit count of seconds still holds.
constexpr int kLastHour = 17;

// The edit shows lines as the window system writes them; the logger keeps CR LF.
QString NotesFromImage(const std::string& notes) {
    // Reverses NotesToImage, so text that is shown and stored unchanged keeps its line breaks.
    QString text = platform::FromWindows1252(notes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// The notes' length as the logger keeps them, each line break two characters.
int NotesLength(const QString& text) {
    // A text of a, line break, b counts as 4: three characters and one more for the CR that
    // NotesToImage will add.
    return static_cast<int>(text.size() + text.count(QLatin1Char('\n')));
}

std::string NotesToImage(const QString& text) {
    QString notes = text;
    notes.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return platform::ToWindows1252(notes);
}

// Seconds since 2000 of a local wall-clock date and time; may lie before 2000.
std::int64_t LocalTagTime(const LaunchDateTime& date, const LaunchDateTime& time) {
    return MakeTimeYMDHMSAutoDst(date.year, date.month, date.day, time.hour, time.minute,
                                 time.second) -
           TagTimeEpoch;
}

}  // namespace

CWSLaunchDlg::CWSLaunchDlg(CDevice* device, WSLaunchLink* link, QWidget* parent,
                           DeviceDlgServices services)
    : CLaunchDlg(device, parent, std::move(services)), link_(link) {
    // One moment for both; OnInitDialog replaces them with the image's first sample time.
    m_StartDate = m_StartTime = LaunchDateTime::FromTime(Now());

    BuildTitleRows({kIdCompany, kIdSerialNumber, kIdClock}, QString(),
                   QStringLiteral("00/00/00  00:00 AM"));
    productName_ = AddReadOnlyField(*this, *grid_, 2, QStringLiteral("Product:"), kIdProductName);
    grid_->addWidget(new QLabel(QStringLiteral("Part #:"), this), 2, 2);
    partNumber_ = Named(new QLineEdit(this), kIdPartNumber);
    partNumber_->setReadOnly(true);
    grid_->addWidget(partNumber_, 2, 3);
    description_ = BuildLaunchDescriptionRow(*this, *grid_, kIdDescription, kMaxDescription);
    memoryKB_ = AddReadOnlyField(*this, *grid_, 4, QStringLiteral("Memory (KB):"), kIdMemoryKB);
    grid_->addWidget(new QLabel(QStringLiteral("Deployment #:"), this), 4, 2);
    deployment_ = Named(new QLineEdit(this), kIdDeployment);
    deployment_->setReadOnly(true);
    grid_->addWidget(deployment_, 4, 3);

    auto* loggingLabel = new QLabel(QStringLiteral("&Logging Interval:"), this);
    grid_->addWidget(loggingLabel, 5, 0);
    auto* loggingRow = new QHBoxLayout;
    logging_ = Named(new QComboBox(this), kIdLogging);
    for (const IntervalChoice& choice : kLoggingIntervals) logging_->addItem(Latin1(choice.text));
    logging_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    loggingLabel->setBuddy(logging_);
    loggingRow->addWidget(logging_);
    // Only marks the time field's place in the row; interval_ receives it in Initialize, which has
    // to run before the range is set.
    auto* placeholder = Named(new QWidget(this), kIdIntervalTime);
    loggingRow->addWidget(placeholder);
    loggingRow->addStretch(1);
    grid_->addLayout(loggingRow, 5, 1, 1, 3);
    interval_.Initialize(placeholder, services_.GetDateTimeFormats().timeSeparator);
    // From one second to 17:59:59, which is 64799 seconds and so below the 65535 that WriteChoices
    // can store.
    interval_.SetTimeRange(0, 0, 1, kLastHour, 59, 59);
    FitWidestDateTime(*interval_.GetTimeCtrl());

    auto* samplingLabel = new QLabel(QStringLiteral("S&ampling Interval:"), this);
    grid_->addWidget(samplingLabel, 6, 0);
    sampling_ = Named(new QComboBox(this), kIdSampling);
    for (const IntervalChoice& choice : kSamplingIntervals) sampling_->addItem(Latin1(choice.text));
    samplingLabel->setBuddy(sampling_);
    // Measured after the logging box got its entries, so that both boxes come out equally wide.
    sampling_->setMinimumWidth(logging_->sizeHint().width());
    grid_->addWidget(sampling_, 6, 1, Qt::AlignLeft);
    grid_->addWidget(new QLabel(QStringLiteral("Duration:"), this), 6, 2);
    duration_ = Named(new QLabel(Latin1(kNoSensors), this), kIdDuration);
    grid_->addWidget(duration_, 6, 3);

    list_ = Named(new CListBoxCtrl(this), kIdSensors);
    // A row number stands for a sensor address less one throughout this class, so the rows must
    // keep their order.
    list_->header()->setSectionsClickable(false);
    list_->header()->setStretchLastSection(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    const struct {
        const char* title;
        int width;
        const char* widest;
    } columns[] = {{"Serial #", 73, "0000000-00"},
                   {"Location", 63, "North mast"},
                   {"Property", 80, "Temperature"},
                   {"Value", 50, "-000.000"},
                   {"Unit", 44, "Unit"}};
    // The widths suit the logger software's small system font; a larger font widens a
    // column so that its texts are not cut short.
    const QFontMetrics metrics(list_->font());
    int listWidth = 0;
    for (int i = 0; i < static_cast<int>(std::size(columns)); ++i) {
        // The 12 pixels leave a margin around the text. If the widest serial number took 70
        // pixels, the column would get 82 instead of 73.
        const int needed = metrics.horizontalAdvance(Latin1(columns[i].widest)) + 12;
        const int width = std::max(columns[i].width, needed);
        list_->InsertColumn(i, Latin1(columns[i].title), width);
        listWidth += width;
    }
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With no horizontal scroll bar, a narrower list would hide its last column. The sum therefore
    // covers the columns, the frame on both sides and the vertical scroll bar.
    list_->setMinimumWidth(listWidth + 2 * list_->frameWidth() +
                           list_->verticalScrollBar()->sizeHint().width());
    list_->setMinimumHeight(list_->fontMetrics().height() * 10);
    grid_->addWidget(list_, 7, 0, 1, 4);
    connect(list_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { OnSensorClick(list_->indexOfTopLevelItem(item)); });

    auto* sensorRow = new QHBoxLayout;
    sensorRow->addWidget(new QLabel(QStringLiteral("Readings:"), this));
    readingCount_ = Named(new QLabel(QStringLiteral("0"), this), kIdReadingCount);
    readingCount_->setMinimumWidth(
        readingCount_->fontMetrics().horizontalAdvance(QStringLiteral("000")));
    sensorRow->addWidget(readingCount_);
    sensorRow->addStretch(1);
    auto* units = new QButtonGroup(this);
    english_ = Named(new QRadioButton(QStringLiteral("&English"), this), kIdEnglish);
    metric_ = Named(new QRadioButton(QStringLiteral("&Metric"), this), kIdMetric);
    // The ids given here are the values that idClicked passes to OnUnits. Selecting a button from
    // code, as UpdateData does, does not raise that signal.
    units->addButton(english_, kEnglish);
    units->addButton(metric_, kMetric);
    sensorRow->addWidget(english_);
    sensorRow->addWidget(metric_);
    auto* reset = Named(new QPushButton(QStringLiteral("&Reset"), this), kIdReset);
    // Otherwise Enter could press this button while it has the focus, instead of the dialog's
    // default one.
    reset->setAutoDefault(false);
    sensorRow->addWidget(reset);
    grid_->addLayout(sensorRow, 8, 0, 1, 4);
    connect(units, &QButtonGroup::idClicked, this, &CWSLaunchDlg::OnUnits);
    connect(reset, &QPushButton::clicked, this, &CWSLaunchDlg::OnReset);

    auto* batteryGroup = new QGroupBox(QStringLiteral("Battery"), this);
    auto* batteryColumn = new QVBoxLayout(batteryGroup);
    auto* typeRow = new QHBoxLayout;
    auto* batteryRow = new QHBoxLayout;
    batteryColumn->addLayout(typeRow);
    batteryColumn->addLayout(batteryRow);
    batteryColumn->addStretch(1);
    auto* batteryTypes = new QButtonGroup(this);
    alkaline_ = Named(new QRadioButton(QStringLiteral("Alkaline"), batteryGroup), kIdAlkaline);
    lithium_ = Named(new QRadioButton(QStringLiteral("Lithium"), batteryGroup), kIdLithium);
    batteryTypes->addButton(alkaline_, kAlkaline);
    batteryTypes->addButton(lithium_, kLithium);
    typeRow->addWidget(alkaline_);
    typeRow->addWidget(lithium_);
    typeRow->addStretch(1);
    gauge_ = Named(new CGaugeCtrl(batteryGroup), kIdGauge);
    gauge_->setFixedSize(gauge_->sizeHint());
    batteryRow->addWidget(gauge_);
    batteryText_ = Named(new QLabel(batteryGroup), kIdBatteryText);
    batteryText_->setMinimumWidth(
        batteryText_->fontMetrics().horizontalAdvance(QStringLiteral("100%")));
    batteryRow->addWidget(batteryText_);
    batteryWide_ = Named(new QLabel(batteryGroup), kIdBatteryWide);
    // Room for the longest notice expected here, so the group does not change its width when the
    // battery type is switched.
    batteryWide_->setMinimumWidth(
        batteryWide_->fontMetrics().horizontalAdvance(Latin1(kTypeChanged)));
    batteryRow->addWidget(batteryWide_);
    batteryRow->addStretch(1);
    connect(batteryTypes, &QButtonGroup::idClicked, this, &CWSLaunchDlg::OnBatteryType);

    wrap_ =
        Named(new QCheckBox(QStringLiteral("&Wrap around when full (overwrite oldest data)"), this),
              kIdWrap);

    auto* startGroup = new QGroupBox(QStringLiteral("Start"), this);
    auto* startGrid = new QGridLayout(startGroup);
    startModes_ = new QButtonGroup(this);
    const struct {
        const char* text;
        int id;
    } modes[] = {{"Start Logging &Now:", kIdStartNow},
                 {"Dela&yed Start:", kIdDelayedStart},
                 {"&Button Start", kIdButtonStart},
                 {"Sa&ve Settings In Logger for Later Launch", kIdSaveSettings}};
    // The index serves as button id, as grid row and as the value of m_StartMode. The order of the
    // table must therefore match the kStart constants and the texts in ApplyStartMode.
    for (int mode = 0; mode < static_cast<int>(std::size(modes)); ++mode) {
        auto* radio = Named(new QRadioButton(Latin1(modes[mode].text), startGroup), modes[mode].id);
        startModes_->addButton(radio, mode);
        startGrid->addWidget(radio, mode, 0, 1, mode == kStartSave ? 3 : 1);
    }
    startDate_ = Named(MakeLaunchDatePicker(startGroup, services_), kIdStartDate);
    startTime_ = Named(MakeLaunchTimePicker(startGroup, services_, false), kIdStartTime);
    startGrid->addWidget(startDate_, kStartDelayed, 1);
    startGrid->addWidget(startTime_, kStartDelayed, 2);
    startGrid->setColumnStretch(3, 1);
    auto* groups = new QHBoxLayout;
    groups->addWidget(startGroup, 1);
    groups->addWidget(batteryGroup);
    grid_->addLayout(groups, 9, 0, 1, 4);
    grid_->addWidget(wrap_, 10, 0, 1, 4);
    connect(startModes_, &QButtonGroup::idClicked, this, &CWSLaunchDlg::OnStartMode);

    auto* notesLabel = new QLabel(QStringLiteral("Deployment N&otes:"), this);
    grid_->addWidget(notesLabel, 11, 0, 1, 4);
    notes_ = Named(new QPlainTextEdit(this), kIdNotes);
    notes_->setTabChangesFocus(true);
    notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 4 + 2 * notes_->frameWidth() + 8);
    notesLabel->setBuddy(notes_);
    grid_->addWidget(notes_, 12, 0, 1, 4);
    // Typing stops at the limit, as it does in a single-line field.
    connect(notes_, &QPlainTextEdit::textChanged, this, [this] {
        QString text = notes_->toPlainText();
        // This also ends the recursion: setPlainText below raises textChanged again, and by then
        // the text fits.
        if (NotesLength(text) <= kMaxNotes) return;
        int length = 0;
        qsizetype fits = 0;
        for (; fits < text.size(); ++fits) {
            // A line break costs two. With one character of room left it goes over the limit and
            // is dropped whole, rather than stored as half a pair.
            length += text[fits] == QLatin1Char('\n') ? 2 : 1;
            if (length > kMaxNotes) break;
        }
        text.truncate(fits);
        QTextCursor cursor = notes_->textCursor();
        // Setting the text sends the cursor to the start, so its place is kept here. A cursor at
        // 120 in a text cut to 100 ends up at 100.
        const int at = std::min(cursor.position(), static_cast<int>(text.size()));
        notes_->setPlainText(text);
        cursor = notes_->textCursor();
        cursor.setPosition(at);
        notes_->setTextCursor(cursor);
    });

    AddButtons();

    // Only the user's choices: selecting an entry from here is not a change.
    connect(logging_, &QComboBox::activated, this, &CWSLaunchDlg::OnSelChangeLogging);
    connect(interval_.GetTimeCtrl(), &QDateTimeEdit::dateTimeChanged, this, [this] {
        // There is no image until OnInitDialog has taken one, so changes made while the dialog is
        // being built are ignored.
        if (image_) UpdateDuration();
    });
}

CWSLaunchDlg::~CWSLaunchDlg() {
    closing_ = true;
    // Destroying a thread object that is still joinable would end the program. The join also comes
    // before the image goes back, because the worker uses the link until it finishes.
    if (worker_.joinable()) worker_.join();
    HandBackImage();
}

// Starts at 1 because the entry for a custom interval is not a match for any number of seconds;
// whatever the list lacks ends up there.
int CWSLaunchDlg::LoggingIndexOf(int seconds) {
    for (int i = 1; i < kLoggingCount; ++i)
        if (kLoggingIntervals[i].seconds == seconds) return i;
    return kCustomInterval;
}

// A value the list lacks selects the first entry.
int CWSLaunchDlg::SamplingIndexOf(int seconds) {
    for (int i = 0; i < kSamplingCount; ++i)
        if (kSamplingIntervals[i].seconds == seconds) return i;
    return 0;
}

std::int64_t CWSLaunchDlg::RecordCount(std::uint64_t memoryBytes, std::uint32_t userAreaStart,
                                       std::uint32_t bitsPerRecord) {
    // Without any sensor bits there is no record size to divide by.
    if (bitsPerRecord == 0) return 0;
    // Small memories leave nothing rather than wrapping round to a huge count.
    const std::int64_t bits = static_cast<std::int64_t>(memoryBytes) * 8 -
                              static_cast<std::int64_t>(userAreaStart) * 8 - kReservedBits;
    // The division drops a last record that fits only in part. For 32768 bytes with the user area
    // starting at 1024 and 24 bits per record, 253952 bits less kReservedBits are divided by 24.
    return bits > 0 ? bits / bitsPerRecord : 0;
}

// Shows the largest unit that is not zero and the one after it, dropping the rest: 93784 seconds
// give "1 Day(s), 2 Hr(s)", 3600 give "1 Hr(s), 0 Min(s)" and 45 give "45 Sec(s)".
std::string CWSLaunchDlg::DurationText(std::int64_t seconds) {
    if (seconds <= 0) return "0 Secs";
    const long long parts[] = {seconds / 86400, seconds / 3600 % 24, seconds / 60 % 60,
                               seconds % 60};
    static constexpr const char* kFormats[] = {"%lld Day(s), ", "%lld Hr(s), ", "%lld Min(s), ",
                                               "%lld Sec(s), "};
    // The search ends within the array because a positive number of seconds leaves at least one
    // part that is not zero.
    int first = 0;
    while (parts[first] == 0) ++first;
    std::string text;
    for (int i = first; i < std::min(first + 2, 4); ++i) {
        char part[48];
        std::snprintf(part, sizeof part, kFormats[i], parts[i]);
        text += part;
    }
    // Each part ends in a comma and a space; the last pair is cut off.
    text.resize(text.size() - 2);
    return text;
}

int CWSLaunchDlg::GetIntervalSeconds() const {
    // The interval counts in half-seconds, so 120 of them make 60 seconds; a fraction is cut off.
    return static_cast<int>(interval_.GetInterval().GetHalfSeconds() / 2);
}

bool CWSLaunchDlg::OnInitDialog() {
    if (link_) image_ = link_->TakeImage();
    // With no link or no image there is nothing to set up, and the dialog closes as cancelled
    // before any control is filled.
    if (!image_) {
        done(QDialog::Rejected);
        return false;
    }
    const TaggedFile& image = *image_;
    m_Company = image.GetTag24Text();
    m_SerialNumber = image.GetSerialNumber();
    m_ProductName = image.GetProductName();
    m_PartNumber = image.GetPartNumber();
    m_MemoryKB = image.GetMemoryKB();
    m_NextDeployment = image.GetNextDeployment();
    m_Description = image.GetDescriptionText();
    m_ModelName = m_Company;
    m_IntervalSeconds = image.GetInterval();
    m_LoggingIndex = LoggingIndexOf(m_IntervalSeconds);
    m_SamplingIndex = SamplingIndexOf(image.GetTag263());
    m_Wrap = image.IsWrapEnabled() ? 1 : 0;
    m_BatteryType = image.GetBatteryType();
    m_Units = image.GetTag288() == 0 ? kEnglish : kMetric;
    m_Notes = image.GetUserNotes();
    const std::uint32_t firstSample = image.GetFirstSampleTime();
    // The image holds no start mode as such, so it is worked out. A button start takes precedence;
    // otherwise a first sample time of now or later means a delayed start, and one that has passed
    // means start now.
    if (image.GetButtonStart() != 0)
        m_StartMode = kStartButton;
    else
        m_StartMode = static_cast<std::int64_t>(firstSample) >= Now() - TagTimeEpoch ? kStartDelayed
                                                                                     : kStartNow;
    m_StartDate = m_StartTime = LaunchDateTime::FromTime(firstSample + TagTimeEpoch);
    displayEnglish_ = m_Units == kEnglish;

    // Has to come before the calls below: UpdateDuration reads the selected logging entry and the
    // time field from the controls, not from the members.
    UpdateData(false);
    const bool lithium = m_BatteryType == kLithium;
    gauge_->setVisible(!lithium);
    batteryText_->setVisible(!lithium);
    batteryWide_->setVisible(lithium);
    ApplyStartMode();
    UpdateDuration();

    list_->DeleteAllItems();
    // The rows are made once and stay; FillRows and ShowReadings only replace texts in them.
    for (int row = 0; row < kRows; ++row) list_->InsertItem(row, QString());
    ShowDateTime();
    // Sets up the first exchange: read the battery, fill the list when the answer comes, and adopt
    // the locations stored in the image.
    refreshBattery_ = true;
    refreshList_ = true;
    firstRefresh_ = true;
    reread_ = false;
    timer_.start();
    return true;
}

bool CWSLaunchDlg::UpdateData(bool saveAndValidate) {
    if (!saveAndValidate) {
        ShowTitle();
        productName_->setText(platform::FromWindows1252(m_ProductName));
        partNumber_->setText(platform::FromWindows1252(m_PartNumber));
        memoryKB_->setText(QString::number(m_MemoryKB));
        deployment_->setText(QString::number(m_NextDeployment));
        logging_->setCurrentIndex(m_LoggingIndex);
        // The member is in seconds and the interval in half-seconds, hence the factor 2.
        interval_.SetInterval(CInterval(m_IntervalSeconds * 2.0, 0, 0, 0, 0));
        interval_.GetTimeCtrl()->setEnabled(m_LoggingIndex == kCustomInterval);
        sampling_->setCurrentIndex(m_SamplingIndex);
        wrap_->setChecked(m_Wrap != 0);
        // A battery type other than these two leaves both buttons unticked. Reading back then
        // changes nothing, so the image keeps its value unless the user picks one.
        if (m_BatteryType == kAlkaline || m_BatteryType == kLithium)
            (m_BatteryType == kLithium ? lithium_ : alkaline_)->setChecked(true);
        (m_Units == kEnglish ? english_ : metric_)->setChecked(true);
        if (QAbstractButton* mode = startModes_->button(m_StartMode)) mode->setChecked(true);
        startDate_->setDateTime(LaunchToPicker(m_StartDate));
        startTime_->setDateTime(LaunchToPicker(m_StartTime));
        notes_->setPlainText(NotesFromImage(m_Notes));
        return true;
    }
    // Both length checks come before the first assignment, so a refused text leaves all members as
    // they were.
    if (!CheckLength(this, description_, kMaxDescription)) return false;
    const QString notes = notes_->toPlainText();
    if (NotesLength(notes) > kMaxNotes) {
        ShowFieldMessage(this, Latin1(kEnterNoMoreThan).arg(kMaxNotes));
        notes_->setFocus();
        return false;
    }
    m_Description = platform::ToWindows1252(description_->text());
    m_LoggingIndex = logging_->currentIndex();
    m_IntervalSeconds = GetIntervalSeconds();
    // A combo box with no selection reports -1, which the clamp turns into the first entry.
    m_SamplingIndex = std::clamp(sampling_->currentIndex(), 0, kSamplingCount - 1);
    m_Wrap = wrap_->isChecked() ? 1 : 0;
    if (alkaline_->isChecked()) m_BatteryType = kAlkaline;
    if (lithium_->isChecked()) m_BatteryType = kLithium;
    m_Units = english_->isChecked() ? kEnglish : kMetric;
    // The id is -1 when no button is ticked; the former mode then stays.
    if (startModes_->checkedId() >= 0) m_StartMode = startModes_->checkedId();
    m_StartDate = LaunchFromPicker(startDate_->dateTime());
    m_StartTime = LaunchFromPicker(startTime_->dateTime());
    m_Notes = NotesToImage(notes);
    return true;
}

// --- The conversation with the logger -------------------------------------------------

void CWSLaunchDlg::PollLogger() {
    // One exchange at a time, and none once closing has begun: the worker uses the link, which
    // must be free again before the image is handed back.
    if (!link_ || !image_ || tickRunning_ || closing_ || HasEnded()) return;
    // Started again once the answers are shown, so ticks never overlap.
    timer_.stop();
    // The worker gets copies of everything it needs, so the user can go on changing the dialog's
    // members while it talks to the logger.
    WSTickRequest request;
    request.readBattery = refreshBattery_;
    request.firstRefresh = firstRefresh_;
    // Takes the wish for a new reading exactly once. A click on Reset during this exchange sets
    // the flag again and counts for the next.
    request.reread = std::exchange(reread_, false);
    request.alternateUnits = displayEnglish_;
    request.mask = mask_;
    request.sensors = sensors_;
    // Set before the thread starts, so that the dialog already counts as busy however soon the
    // answer comes.
    tickRunning_ = true;
    worker_ = std::thread([this, request = std::move(request)]() mutable {
        // tickResult_ belongs to the worker until OnTickDone has joined it; nothing else may read
        // it before then. The queued call brings control back to the dialog's thread, where the
        // controls may be touched.
        tickResult_ = RunWSLaunchTick(*link_, std::move(request));
        QMetaObject::invokeMethod(
            this, [this] { OnTickDone(); }, Qt::QueuedConnection);
    });
}

void CWSLaunchDlg::WaitForTick() {
    if (!tickRunning_) return;
    // The answer cannot slip by between the test above and the loop: OnTickDone is a queued call
    // on this same thread and runs only once events are processed.
    QEventLoop loop;
    waitLoop_ = &loop;
    // Painting goes on; the user's input waits until the logger has answered.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop is a local object, so the pointer must not outlive this method.
    waitLoop_ = nullptr;
}

void CWSLaunchDlg::OnTickDone() {
    if (!tickRunning_) return;
    // The wait is short, as posting this call was the worker's last step. After the join its
    // result can be read here.
    if (worker_.joinable()) worker_.join();
    tickRunning_ = false;
    // Wakes WaitForTick if done is waiting there. In that case closing_ is set and the line below
    // drops the result.
    if (waitLoop_) waitLoop_->quit();
    if (closing_ || HasEnded()) return;
    ApplyTick(tickResult_);
}

void CWSLaunchDlg::ApplyTick(const WSTickResult& result) {
    // A failed exchange ends the dialog. The worker has been joined by now, so done does not have
    // to wait.
    if (result.code != kDeviceOk) {
        timer_.stop();
        CurrentDeviceUi().ShowLoggerError(result.code);
        done(QDialog::Rejected);
        return;
    }
    // A battery type changed meanwhile keeps its notice.
    if (result.batteryRead && refreshBattery_) ShowBattery(result.batteryByte, result.batteryText);
    // The new sensors and mask must be in place first, because FillRows, ShowReadings and
    // UpdateDuration all work from them.
    sensors_ = result.sensors;
    mask_ = result.mask;
    if (result.sensorsChanged) refreshList_ = true;
    if (refreshList_) {
        refreshList_ = false;
        FillRows();
    }
    ShowReadings(result);
    UpdateDuration();
    // Cleared only after FillRows, which looks at it to decide whether locations come from the
    // image or from the dialog's own list.
    firstRefresh_ = false;
    timer_.start();
}

void CWSLaunchDlg::ShowBattery(std::uint8_t level, const std::string& text) {
    const QString shown = platform::FromWindows1252(text).trimmed();
    // Levels 0 to 100 are a percentage: 75 moves the gauge and shows the narrow label. A value
    // above 100 hides both and puts the text in the wide label.
    const bool percentage = level <= 100;
    gauge_->SetPos(percentage ? level : 0);
    gauge_->setVisible(percentage);
    batteryText_->setVisible(percentage);
    batteryWide_->setVisible(!percentage);
    (percentage ? batteryText_ : batteryWide_)->setText(shown);
}

void CWSLaunchDlg::FillRows() {
    // Addresses count from 1 and rows from 0, so address 1 fills row 0. The entry at index 0 of
    // sensors_ is not used here.
    for (int address = 1; address <= kWSMaxSensors; ++address) {
        const int row = address - 1;
        if (!HasSensorBit(mask_, address)) {
            for (int column = kColSerial; column <= kColUnit; ++column)
                list_->SetItemText(row, column, Latin1(kEmpty));
            continue;
        }
        const LXLite& sensor = sensors_[static_cast<std::size_t>(address)];
        if (!sensor.IsValid()) {
            list_->SetItemText(row, kColProperty, Latin1(kNoSensor));
            continue;
        }
        // The English display uses the sensor's alternate property and unit; PollLogger asks for
        // its readings by the same flag.
        const bool alternate = displayEnglish_;
        list_->SetItemText(
            row, kColProperty,
            platform::FromWindows1252(alternate ? sensor.GetAltProperty() : sensor.GetProperty()));
        list_->SetItemText(
            row, kColUnit,
            platform::FromWindows1252(alternate ? sensor.GetAltUnit() : sensor.GetUnit()));
        list_->SetItemText(row, kColSerial, platform::FromWindows1252(sensor.GetIdentifier()));
        const std::uint32_t serial = sensor.GetSerialNumber();
        const std::uint16_t channel = sensor.GetPosition();
        std::string location;
        if (firstRefresh_) {
            // The locations the logger kept become the dialog's own.
            if (const SensorLoc* kept = image_ ? image_->FindSensorLoc(serial, channel) : nullptr) {
                location = kept->location;
                SetLocation(serial, channel, location);
            }
        } else if (const SensorLoc* own = FindLocation(serial, channel)) {
            location = own->location;
        }
        // A sensor with no location shows the prompt text instead. OnSensorClick therefore takes
        // that prompt to mean no location.
        list_->SetItemText(
            row, kColLocation,
            location.empty() ? Latin1(kEditLocation) : platform::FromWindows1252(location));
    }
}

void CWSLaunchDlg::ShowReadings(const WSTickResult& result) {
    // Readings taken before the units were switched would show under the wrong unit.
    const bool sameUnits = result.alternateUnits == displayEnglish_;
    // Counts only the values really shown. Right after a change of units it can fall to 0 until an
    // exchange in the new units has finished.
    int count = 0;
    for (int address = 1; address <= kWSMaxSensors; ++address) {
        const auto at = static_cast<std::size_t>(address);
        QString text = Latin1(kEmpty);
        if (HasSensorBit(mask_, address) && sensors_[at].IsValid()) {
            const std::optional<double>& reading = result.readings[at];
            if (reading && sameUnits) {
                text = QString::fromStdString(platform::GeneralText(*reading));
                ++count;
            } else {
                text = Latin1(kNoReading);
            }
        }
        list_->SetItemText(address - 1, kColValue, text);
    }
    readingCount_->setText(QString::number(count));
}

void CWSLaunchDlg::UpdateDuration() {
    // Taken from the control, not from m_LoggingIndex. No selection (-1) and an index past the
    // list both count as custom.
    const int index = logging_->currentIndex();
    const bool custom = index <= kCustomInterval || index >= kLoggingCount;
    // A fixed choice overwrites the time field. GetIntervalSeconds reads that field further down,
    // so this has to happen first.
    if (!custom)
        interval_.SetInterval(CInterval(kLoggingIntervals[index].seconds * 2.0, 0, 0, 0, 0));
    interval_.GetTimeCtrl()->setEnabled(custom);

    const std::uint32_t bits = BitsPerRecord();
    if (bits == 0 || !image_) {
        duration_->setText(Latin1(kNoSensors));
        return;
    }
    const std::int64_t records =
        RecordCount(image_->GetMemorySize(), image_->GetUserAreaStart(), bits);
    // The time until the memory is full: 1000 records at 60 seconds each are 60000 seconds, shown
    // as "16 Hr(s), 40 Min(s)".
    duration_->setText(QString::fromStdString(DurationText(records * GetIntervalSeconds())));
}

// One record holds one value of each sensor in the mask, so widths of 16 and 12 bits add up to 28.
// Zero means that no sensor is known, and callers must test for it before dividing.
std::uint32_t CWSLaunchDlg::BitsPerRecord() const {
    std::uint32_t bits = 0;
    for (int address = 1; address <= kWSMaxSensors; ++address)
        if (HasSensorBit(mask_, address))
            bits += sensors_[static_cast<std::size_t>(address)].GetBitWidth();
    return bits;
}

// --- What the user does ----------------------------------------------------------------

void CWSLaunchDlg::ApplyStartMode() {
    static constexpr const char* kStartTexts[] = {"Start", "Delayed Start", "Button Start",
                                                  "Save Settings"};
    // Keeps the index inside the table of texts even if the member holds some other number.
    const int mode = std::clamp(m_StartMode, 0, static_cast<int>(std::size(kStartTexts)) - 1);
    // The start button is looked up by its id as object name; if there is none, only the pickers
    // are updated.
    if (auto* start = findChild<QPushButton*>(QString::number(kIdStart)))
        start->setText(Latin1(kStartTexts[mode]));
    const bool delayed = m_StartMode == kStartDelayed;
    startDate_->setEnabled(delayed);
    startTime_->setEnabled(delayed);
}

void CWSLaunchDlg::OnStartMode(int mode) {
    m_StartMode = mode;
    ApplyStartMode();
}

void CWSLaunchDlg::OnSelChangeLogging() {
    m_LoggingIndex = logging_->currentIndex();
    UpdateDuration();
}

void CWSLaunchDlg::OnUnits(int units) {
    m_Units = units == kEnglish ? kEnglish : kMetric;
    displayEnglish_ = m_Units == kEnglish;
    // The rows are refilled when the next result is applied. If an exchange in the old units is
    // still running, ShowReadings leaves out its values.
    refreshList_ = true;
}

void CWSLaunchDlg::OnBatteryType(int type) {
    // A click on the type already chosen would otherwise bring up the message and hide a valid
    // level.
    if (type == m_BatteryType) return;
    m_BatteryType = type;
    QString text = Latin1(kBatteryTypeChanged);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    platform::CurrentUi().MessageBox(this, text, QGuiApplication::applicationDisplayName(),
                                     platform::MessageButtons::Ok,
                                     platform::MessageIcon::Information);
    // The level shown was measured for the other type.
    gauge_->hide();
    batteryText_->hide();
    batteryWide_->setText(Latin1(kTypeChanged));
    batteryWide_->show();
    // Stops further battery reads for as long as this dialog is open. It also makes ApplyTick drop
    // a level that an exchange already under way brings back.
    refreshBattery_ = false;
}

// Only leaves a mark; the next PollLogger passes it on to the logger.
void CWSLaunchDlg::OnReset() { reread_ = true; }

void CWSLaunchDlg::OnSensorClick(int row) {
    const int address = row + 1;
    if (!image_ || !HasSensorBit(mask_, address)) return;
    const LXLite& sensor = sensors_[static_cast<std::size_t>(address)];
    if (!sensor.IsValid()) return;
    // Copied now because exchanges may go on while the location dialog is open, and each one
    // replaces sensors_. After DoModal neither sensor nor own may be used.
    const std::uint32_t serial = sensor.GetSerialNumber();
    const std::uint16_t channel = sensor.GetPosition();
    CSensorLocation dialog(this);
    const SensorLoc* own = FindLocation(serial, channel);
    dialog.m_Location = own && !own->location.empty() ? own->location : kEditLocation;
    dialog.m_SerialNumber = serial;
    dialog.m_Channel = channel;
    dialog.m_Part = sensor.GetPartNumber();
    dialog.m_Name = sensor.GetProductName();
    dialog.m_Property = sensor.GetProperty();
    dialog.m_Unit = sensor.GetUnit();
    dialog.m_Resolution = sensor.GetBitWidth();
    dialog.m_Range = sensor.GetRangeText();
    if (dialog.DoModal() != QDialog::Accepted) return;
    // An emptied text and the untouched prompt both mean no location, so the entry is removed
    // instead of the prompt being stored.
    if (dialog.m_Location.empty() || dialog.m_Location == kEditLocation)
        RemoveLocation(serial, channel);
    else
        SetLocation(serial, channel, dialog.m_Location);
    refreshList_ = true;
}

bool CWSLaunchDlg::CheckRoom() {
    if (!image_) return true;
    const QString caption = QGuiApplication::applicationDisplayName();
    // Zero means that the locations and notes fit; otherwise the number goes into the message and
    // the launch stops here.
    if (const std::uint32_t over = image_->UserAreaOverrun(LocationsToWrite(), m_Notes)) {
        platform::CurrentUi().MessageBox(this, Latin1(kUserAreaTooLong).arg(over), caption,
                                         platform::MessageButtons::Ok,
                                         platform::MessageIcon::Warning);
        notes_->setFocus();
        return false;
    }
    // With known sensors but no room for a single record the user is only asked, and may go on.
    // Without sensors the question does not arise.
    const std::uint32_t bits = BitsPerRecord();
    if (bits != 0 && RecordCount(image_->GetMemorySize(), image_->GetUserAreaStart(), bits) == 0)
        return platform::CurrentUi().MessageBox(this, Latin1(kNoRecordFits), caption,
                                                platform::MessageButtons::YesNo,
                                                platform::MessageIcon::Warning) == platform::kIdYes;
    return true;
}

// Each step can refuse and leave the dialog open. UpdateData has to be the first, because the
// checks after it work on the members.
void CWSLaunchDlg::OnOK() {
    if (!UpdateData(true)) return;
    // What does not fit is said before the launch is confirmed, not after.
    if (!CheckRoom()) return;
    if (!services_.ConfirmLaunch(this)) return;
    if (m_StartMode == kStartDelayed &&
        LocalTagTime(m_StartDate, m_StartTime) < Now() - TagTimeEpoch) {
        const int answer = platform::CurrentUi().MessageBox(
            this, Latin1(kDelayInPast), QGuiApplication::applicationDisplayName(),
            platform::MessageButtons::YesNo, platform::MessageIcon::Warning);
        if (answer != platform::kIdYes) return;
        // With the mode changed, WriteChoices leaves the first sample time at 0 instead of storing
        // the time that has passed.
        m_StartMode = kStartNow;
    }
    CloseWithWaitCursor(*this, QDialog::Accepted);
}

void CWSLaunchDlg::done(int result) {
    // Keeps a second call from writing the choices or handing back the image again.
    if (!HasEnded()) {
        // Set before waiting, so that the result of the last exchange is not applied and cannot
        // start the timer again.
        closing_ = true;
        timer_.stop();
        // The link is the device's again only once the tick has let it go.
        WaitForTick();
        // Comes before HandBackImage, since the choices are written into the image while the
        // dialog still holds it.
        if (result == QDialog::Accepted) WriteChoices();
        HandBackImage();
    }
    CLaunchDlg::done(result);
}

void CWSLaunchDlg::WriteChoices() {
    if (!image_) return;
    TaggedFile& image = *image_;
    image.SetDescription(m_Description);
    // The logger's field has 16 bits; a value of 70000 would be stored as 65535 instead of
    // wrapping round to 4464.
    image.SetInterval(static_cast<std::uint16_t>(std::clamp(m_IntervalSeconds, 0, 0xFFFF)));
    image.SetTag263(static_cast<std::uint8_t>(
        kSamplingIntervals[std::clamp(m_SamplingIndex, 0, kSamplingCount - 1)].seconds));
    image.SetWrapEnabled(m_Wrap != 0);
    image.SetTag288(static_cast<std::uint8_t>(m_Units));
    image.SetBatteryType(static_cast<std::uint8_t>(m_BatteryType));
    // Both start marks are cleared first, so nothing remains of an earlier setting. Start now and
    // save settings leave both at 0; the caller tells these two apart by m_StartMode.
    image.SetFirstSampleTime(0);
    image.SetButtonStart(0);
    if (m_StartMode == kStartDelayed)
        image.SetFirstSampleTime(MakeTagTime(m_StartDate.year, m_StartDate.month, m_StartDate.day,
                                             m_StartTime.hour, m_StartTime.minute,
                                             m_StartTime.second));
    if (m_StartMode == kStartButton) image.SetButtonStart(1);
    image.SetUserNotes(m_Notes);
    // Must be fetched before the image's list is cleared: until the first answer from the logger,
    // these locations are read from that very list.
    const std::vector<SensorLoc> locations = LocationsToWrite();
    image.ClearSensorLocs();
    for (const SensorLoc& loc : locations)
        image.SetSensorLoc(loc.serialNumber, loc.channel, loc.location);
}

std::vector<SensorLoc> CWSLaunchDlg::LocationsToWrite() const {
    // Before the first answer the dialog knows no sensors: the kept locations stay.
    if (firstRefresh_) return image_ ? image_->GetSensorLocs() : std::vector<SensorLoc>{};
    // From here on only sensors that are present and valid count; a location whose sensor is gone
    // is left out and so disappears from the image.
    std::vector<SensorLoc> locations;
    for (int address = 1; address <= kWSMaxSensors; ++address) {
        const LXLite& sensor = sensors_[static_cast<std::size_t>(address)];
        if (!HasSensorBit(mask_, address) || !sensor.IsValid()) continue;
        const SensorLoc* own = FindLocation(sensor.GetSerialNumber(), sensor.GetPosition());
        // Two sensors that give one identity share one entry.
        if (own && std::find_if(locations.begin(), locations.end(), [&](const SensorLoc& kept) {
                       return kept.serialNumber == own->serialNumber &&
                              kept.channel == own->channel;
                   }) == locations.end())
            locations.push_back(*own);
    }
    return locations;
}

void CWSLaunchDlg::HandBackImage() {
    // Moves the image out, so nothing may use image_ after this call.
    if (image_ && link_) link_->SetImage(std::move(image_));
}

// The pointer leads into locations_ and holds only until SetLocation or RemoveLocation changes the
// list.
const SensorLoc* CWSLaunchDlg::FindLocation(std::uint32_t serial, std::uint16_t channel) const {
    for (const SensorLoc& entry : locations_)
        if (entry.serialNumber == serial && entry.channel == channel) return &entry;
    return nullptr;
}

// Replaces the text of an entry that exists, so a serial number and channel occur at most once in
// the list.
void CWSLaunchDlg::SetLocation(std::uint32_t serial, std::uint16_t channel,
                               const std::string& text) {
    for (SensorLoc& entry : locations_)
        if (entry.serialNumber == serial && entry.channel == channel) {
            entry.location = text;
            return;
        }
    locations_.push_back({text, serial, channel});
}

void CWSLaunchDlg::RemoveLocation(std::uint32_t serial, std::uint16_t channel) {
    std::erase_if(locations_, [&](const SensorLoc& entry) {
        return entry.serialNumber == serial && entry.channel == channel;
    });
}

int RunWSLaunchDialog(CDevice* device, WSLaunchLink& link, CQPTLaunchChoices& choices,
                      const DeviceDlgServices& services) {
    CWSLaunchDlg dialog(device, &link, nullptr, services);
    // On any other result choices stays untouched. On success it receives only the start mode and
    // the description; the remaining settings travel back in the image through the link.
    if (dialog.DoModal() != kLaunchDlgOk) return kLaunchDlgCancel;
    choices.startMode = dialog.m_StartMode;
    choices.description = dialog.m_Description;
    return kLaunchDlgOk;
}

}  // namespace pallix
