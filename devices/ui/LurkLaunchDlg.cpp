/*
 * Implements the launch dialog for Lurkit loggers: start by date or by trigger with a delay, alarm
 * levels and multiple sampling. SetChoices fills the members, OnInitDialog moves them into the
 * controls, and UpdateData(true) reads them back on Start before CheckChoices judges the start
 * date; GetChoices then copies the members out. In between, handlers keep dependent controls in
 * step, such as the two alarm bars and the delay's days and time. The number of delay days lives
 * in the text field, in m_TriggerDelayDays and in daysSpinPos_, which the days handlers bring
 * together again.
 */
#include "devices/ui/LurkLaunchDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "datamodel/LurkitFile.h"
#include "devices/ui/DelayIntervalCtrl.h"
#include "platform/DateTimeFormat.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"
#include "services/DialogControls.h"
#include "services/preferences/DataExchange.h"

namespace pallix {

namespace {

constexpr platform::CalTime kLongestDelaySeconds = CLurkit::kMaxDelayDays * 86400;
// Past this many digits the days field holds more than any allowed number.
constexpr int kDaysDigits = 10;

// A format of the user's in the strftime notation ("%#m/%#d/%Y", "%#I:%M:%S %p") as the
// display format of a date-time field. A delay counts hours on a 24-hour clock.
QString FieldFormat(const std::string& format, bool delay) {
    struct Field {
        char conversion;
        const char* padded;
        const char* bare;  // with the '#' flag
    };
    // Pairs each strftime conversion with Qt's notation, padded and bare. Conversions without a
    // bare form repeat the same text, so a '#' flag has no effect on them.
    static constexpr Field kFields[] = {
        {'d', "dd", "d"},    {'m', "MM", "M"},      {'y', "yy", "yy"},   {'Y', "yyyy", "yyyy"},
        {'b', "MMM", "MMM"}, {'B', "MMMM", "MMMM"}, {'a', "ddd", "ddd"}, {'A', "dddd", "dddd"},
        {'H', "HH", "H"},    {'I', "hh", "h"},      {'M', "mm", "m"},    {'S', "ss", "s"},
        {'p', "AP", "AP"},   {'%', "%", "%"},
    };
    // With "%#I:%M:%S %p" the result is "h:mm:ss AP"; for a delay it is "H:mm:ss", because the
    // hour changes to 24-hour form, the marker is dropped and the blank before it is trimmed.
    QString out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            // Letters and quotes are the field's own notation unless quoted.
            const bool quoted = std::isalpha(static_cast<unsigned char>(c)) || c == '\'';
            out += quoted ? QStringLiteral("'%1'").arg(c == '\'' ? QStringLiteral("''")
                                                                 : QString(QChar(c)))
                          : QString(QChar(c));
            continue;
        }
        char k = format[++i];
        // The '#' counts as a flag only when a conversion letter follows it; at the very end of
        // the format it matches no table row and adds nothing.
        const bool bare = k == '#' && i + 1 < format.size();
        if (bare) k = format[++i];
        if (delay && k == 'p') continue;
        if (delay && k == 'I') k = 'H';
        // A conversion that the table does not list is left out of the display format.
        for (const Field& field : kFields)
            if (field.conversion == k) out += QString::fromLatin1(bare ? field.bare : field.padded);
    }
    // Dropping the marker can leave a blank at either end, depending on where the user's format
    // puts it.
    return out.trimmed();
}

QDateTime ToField(const LaunchDateTime& value) {
    // UTC keeps the wall-clock value as it is; in local time an hour skipped by a clock change
    // would not be valid.
    return QDateTime(QDate(value.year, value.month, value.day),
                     QTime(value.hour, value.minute, value.second), Qt::UTC);
}

void SetField(CDelayDateTimeCtrl* field, const LaunchDateTime& value) {
    const QDateTime shown = ToField(value);
    // The framework's empty value shows nothing new.
    if (shown.isValid()) field->setDateTime(shown);
}

LaunchDateTime FromField(const CDelayDateTimeCtrl* field) {
    const QDateTime t = field->dateTime();
    return {t.date().year(), t.date().month(),  t.date().day(),
            t.time().hour(), t.time().minute(), t.time().second()};
}

}  // namespace

CLurkLaunchDlg::CLurkLaunchDlg(CLogger* device, LurkitFile* image, QWidget* parent,
                               DeviceDlgServices services)
    : CStdLaunchDlg(device, image, parent, std::move(services),
                    {kIdModelName, kIdSerialNumber, kIdDateTime, kIdReading, kIdDescription,
                     kIdInterval, kIdUnit, kIdTriangle, kIdCompactMark}) {
    // These stand until SetChoices replaces them, so the fields have a valid date and time to show
    // even without a record.
    m_StartDate = m_StartTime = m_TriggerDelayTime = LaunchDateTime::FromTime(Now());
    // The keys are the positions of the radio buttons created further down. Reordering those
    // buttons, or their texts, without this map would store the wrong sampling type.
    m_SampleTypeMap.SetAt(0, CLurkit::kSampleOff);
    m_SampleTypeMap.SetAt(1, CLurkit::kSampleAverage);
    m_SampleTypeMap.SetAt(2, CLurkit::kSampleMinimum);
    m_SampleTypeMap.SetAt(3, CLurkit::kSampleMaximum);

    wrap_ = new QCheckBox(QStringLiteral("&Wrap around when full (overwrite oldest data)"), this);
    Named(wrap_, kIdWrap);
    grid_->addWidget(wrap_, 8, 0, 1, 4);

    // The start: a date and a time, or (triggered) days and a time of delay in their place.
    delayed_ = new QCheckBox(QStringLiteral("Dela&yed Start:"), this);
    Named(delayed_, kIdDelayed);
    grid_->addWidget(delayed_, 9, 0);
    startDate_ = new CDelayDateTimeCtrl(this);
    Named(startDate_, kIdStartDate);
    grid_->addWidget(startDate_, 9, 1);
    startTime_ = new CDelayDateTimeCtrl(this);
    Named(startTime_, kIdStartTime);
    grid_->addWidget(startTime_, 9, 2, 1, 2);
    days_ = new QLineEdit(this);
    Named(days_, kIdDays);
    // Digits alone can be typed, and an empty field is allowed while editing; UpdateData refuses
    // it at Start.
    days_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(kDaysDigits)), days_));
    days_->setMaximumWidth(days_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    daysSpin_ = new QWidget(this);
    Named(daysSpin_, kIdDaysSpin);
    auto* arrows = new QVBoxLayout(daysSpin_);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    // The up arrow comes first and sends +1, the down arrow sends -1. Auto-repeat makes a held
    // arrow click again and again.
    for (const int delta : {+1, -1}) {
        auto* arrow = new QToolButton(daysSpin_);
        arrow->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        arrow->setFixedSize(16, 11);
        arrow->setAutoRepeat(true);
        arrows->addWidget(arrow);
        connect(arrow, &QToolButton::clicked, this, [this, delta] { OnDaysSpin(delta); });
    }
    auto* daysBox = new QHBoxLayout;
    daysBox->setSpacing(0);
    daysBox->addWidget(days_);
    daysBox->addWidget(daysSpin_);
    daysBox->addStretch(1);
    // Takes the same grid cell as the start date, just as the delay time shares the start time's
    // cells. OnTriggeredStart must keep one of the two sets hidden, or they would overlap.
    grid_->addLayout(daysBox, 9, 1);
    delayTime_ = new CDelayDateTimeCtrl(this);
    Named(delayTime_, kIdDelayTime);
    grid_->addWidget(delayTime_, 9, 2, 1, 2);
    delayLabel_ = new QLabel(QString::fromLatin1(kDelayLabel), this);
    Named(delayLabel_, kIdDelayLabel);
    grid_->addWidget(delayLabel_, 10, 1, 1, 3);

    triggered_ = new QCheckBox(QStringLiteral("&Triggered Start"), this);
    Named(triggered_, kIdTriggered);
    grid_->addWidget(triggered_, 11, 0, 1, 4);

    auto* alarms = new QGroupBox(QStringLiteral("A&larm (High and Low)"), this);
    auto* inAlarms = new QGridLayout(alarms);
    alarmHigh_ = new QScrollBar(Qt::Horizontal, alarms);
    alarmLow_ = new QScrollBar(Qt::Horizontal, alarms);
    alarmHighText_ = new QLabel(alarms);
    alarmLowText_ = new QLabel(alarms);
    Named(alarmHigh_, kIdAlarmHigh);
    Named(alarmLow_, kIdAlarmLow);
    Named(alarmHighText_, kIdAlarmHighText);
    Named(alarmLowText_, kIdAlarmLowText);
    // Room for a long value is reserved up front, so the bars do not change width while the texts
    // change.
    const int textWidth =
        alarmHighText_->fontMetrics().horizontalAdvance(QStringLiteral("-0000.00"));
    int row = 0;
    for (QScrollBar* bar : {alarmHigh_, alarmLow_}) {
        bar->setRange(kAlarmLowest, kAlarmHighest);
        bar->setSingleStep(1);
        bar->setPageStep(10);
        bar->setMinimumWidth(140);
        QLabel* text = bar == alarmHigh_ ? alarmHighText_ : alarmLowText_;
        text->setMinimumWidth(textWidth);
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        inAlarms->addWidget(bar, row, 0);
        inAlarms->addWidget(text, row, 1);
        ++row;
        const int id = bar == alarmHigh_ ? kIdAlarmHigh : kIdAlarmLow;
        // Qt sends this signal after moving sliderPosition() but before changing value().
        // OnHScroll can therefore step from the old value: on a page step from 20 it computes 30
        // itself, and the step is not counted twice.
        connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar, id](int action) {
            static constexpr std::pair<int, int> kCodes[] = {
                {QAbstractSlider::SliderSingleStepSub, kLineLeft},
                {QAbstractSlider::SliderSingleStepAdd, kLineRight},
                {QAbstractSlider::SliderPageStepSub, kPageLeft},
                {QAbstractSlider::SliderPageStepAdd, kPageRight},
                {QAbstractSlider::SliderToMinimum, kLeft},
                {QAbstractSlider::SliderToMaximum, kRight},
            };
            // An action without a row in the table, such as dragging the slider, is handled as
            // tracking to the bar's current position.
            int code = kThumbTrack;
            for (const auto& [qt, framework] : kCodes)
                if (qt == action) code = framework;
            OnHScroll(id, code, bar->sliderPosition());
            // The bar finishes the action at the position the rules left it.
            bar->setSliderPosition(bar->value());
        });
    }
    grid_->addWidget(alarms, 12, 0, 1, 2);

    auto* sampling = new QGroupBox(QStringLiteral("M&ultiple Sampling"), this);
    auto* inSampling = new QVBoxLayout(sampling);
    const char* const samplingTexts[] = {"Off", "Average", "Minimum", "Maximum"};
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(samplingTexts[i]), sampling);
        Named(radio, kIdSampleOff + i);
        inSampling->addWidget(radio);
        sampleButtons_.append(radio);
    }
    grid_->addWidget(sampling, 12, 2, 1, 2);

    AddButtons();

    // The clicked signal comes from the user and not from setChecked, so filling the boxes in code
    // does not run these handlers. OnInitDialog has to apply the rules itself.
    connect(delayed_, &QAbstractButton::clicked, this, &CLurkLaunchDlg::OnDelayedStart);
    connect(triggered_, &QAbstractButton::clicked, this, &CLurkLaunchDlg::OnTriggeredStart);
    // The field's loss of focus is caught in eventFilter, which commits the typed number of days.
    days_->installEventFilter(this);
}

// The child widgets are destroyed later, in the base class. Removing the filter here keeps the
// days field's last events from reaching a dialog whose own part is already gone.
CLurkLaunchDlg::~CLurkLaunchDlg() { days_->removeEventFilter(this); }

// Fills the members alone; the controls follow when OnInitDialog calls UpdateData(false), so this
// must come before DoModal.
void CLurkLaunchDlg::SetChoices(const Choices& choices) {
    SetStdChoices(choices);
    m_SampleType = choices.sampleType;
    m_AlarmHigh = choices.alarmHigh;
    m_AlarmLow = choices.alarmLow;
    m_DelayedStart = choices.delayedStart;
    m_TriggeredStart = choices.triggeredStart;
    m_StartDate = choices.startDate;
    m_StartTime = choices.startTime;
    m_TriggerDelayTime = choices.triggerDelayTime;
    m_TriggerDelayDays = choices.triggerDelayDays;
}

// Hands out the members as the last UpdateData(true) and the handlers left them. Text still being
// edited is not read here, so call it after the dialog has closed with Start.
void CLurkLaunchDlg::GetChoices(Choices& choices) const {
    GetStdChoices(choices);
    choices.sampleType = m_SampleType;
    choices.alarmHigh = m_AlarmHigh;
    choices.alarmLow = m_AlarmLow;
    choices.delayedStart = m_DelayedStart;
    choices.triggeredStart = m_TriggeredStart;
    choices.startDate = m_StartDate;
    choices.startTime = m_StartTime;
    choices.triggerDelayTime = m_TriggerDelayTime;
    choices.triggerDelayDays = m_TriggerDelayDays;
}

bool CLurkLaunchDlg::OnInitDialog() {
    // Comes first because the steps below read the controls: the days field, the check boxes and
    // the alarm bars.
    UpdateData(false);
    StoreRects();

    const DateTimeFormats formats = services_.GetDateTimeFormats();
    startDate_->setDisplayFormat(FieldFormat(formats.date, false));
    startTime_->setDisplayFormat(FieldFormat(formats.time, false));
    delayTime_->setDisplayFormat(FieldFormat(formats.time, true));

    OnKillFocusDays();
    daysSpinPos_ = static_cast<int>(m_TriggerDelayDays);

    alarmHigh_->setValue(m_AlarmHigh);
    alarmLow_->setValue(m_AlarmLow);
    ShowAlarmTexts();

    ApplyDelayedStartRule();
    OnTriggeredStart();
    FillIntervalCombo();
    FillUnitCombo();
    QString label = QString::fromLatin1(kDelayLabel);
    // The label's text carries a "%c" where the user's own time separator belongs.
    label.replace(QStringLiteral("%c"), QString(QChar(formats.timeSeparator)));
    delayLabel_->setText(label);
    StartLive();

    ApplyFullDaysRule();
    OnTriggeredStart();
    return true;
}

bool CLurkLaunchDlg::UpdateData(bool saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    if (!saveAndValidate) {
        ShowTitle();
        DDX_Check(dx, wrap_, m_WrapAround);
        DDX_CBIndex(dx, interval_, m_IntervalIndex);
        DDX_CBIndex(dx, unit_, m_UnitIndex);
        DDX_Check(dx, delayed_, m_DelayedStart);
        DDX_Check(dx, triggered_, m_TriggeredStart);
        // Setting a value in code does not raise actionTriggered, so the rule that keeps high
        // above low is not applied here; the levels appear as the record holds them, within the
        // bars' range.
        alarmHigh_->setValue(m_AlarmHigh);
        alarmLow_->setValue(m_AlarmLow);
        SetField(startDate_, m_StartDate);
        SetField(startTime_, m_StartTime);
        SetField(delayTime_, m_TriggerDelayTime);
        SetDaysField(m_TriggerDelayDays);
        DDX_Mapped(dx, sampleButtons_, m_SampleTypeMap, m_SampleType);
        return !dx.Failed();
    }

    // Members are written as the reading goes along, so a refusal further down leaves the earlier
    // ones already changed. The dialog stays open, and the next Start reads them all again.
    m_Description = platform::ToWindows1252(description_->text());
    if (!CheckLength(this, description_, kMaxDescription)) return false;
    DDX_Check(dx, wrap_, m_WrapAround);
    DDX_CBIndex(dx, interval_, m_IntervalIndex);
    DDX_CBIndex(dx, unit_, m_UnitIndex);
    DDX_Check(dx, delayed_, m_DelayedStart);
    DDX_Check(dx, triggered_, m_TriggeredStart);
    m_AlarmHigh = alarmHigh_->value();
    m_AlarmLow = alarmLow_->value();
    m_StartDate = FromField(startDate_);
    m_StartTime = FromField(startTime_);
    m_TriggerDelayTime = FromField(delayTime_);
    // Has to be tested before the number is read, because ReadDaysField gives 0 for an empty field
    // and the omission would pass as no delay.
    if (days_->text().isEmpty()) return RefuseField(this, days_, QString::fromUtf8(kEnterUnsigned));
    const std::uint64_t days = ReadDaysField();
    // The comparison is made in 64 bits. Narrowing first could wrap a ten-digit entry round to a
    // small number that looks valid.
    if (days > CLurkit::kMaxDelayDays)
        return RefuseField(
            this, days_,
            QString::fromUtf8(kEnterIntegerBetween).arg(0).arg(CLurkit::kMaxDelayDays));
    m_TriggerDelayDays = static_cast<unsigned>(days);
    DDX_Mapped(dx, sampleButtons_, m_SampleTypeMap, m_SampleType);
    return !dx.Failed();
}

// Gives an empty text when the time has no local form.
std::string CLurkLaunchDlg::FormatDate(platform::CalTime t, bool time) const {
    const DateTimeFormats formats = services_.GetDateTimeFormats();
    std::tm local{};
    if (!platform::ToLocal(t, local)) return {};
    return platform::FormatDateTime(local, time ? formats.time : formats.date);
}

void CLurkLaunchDlg::ShowAlarmTexts() {
    // The end of each bar's range stands for no alarm: the top for the high level, the bottom for
    // the low one. Without an image no position can be converted, so both then show the same text.
    auto text = [&](int position, int off) {
        if (position == off || !image_) return QString::fromLatin1(kAlarmOff);
        // The position is a raw reading that the image formats for the current channel, so these
        // texts must be refreshed when the unit changes.
        std::string value =
            image_->FormatRaw(ReadingChannel(), static_cast<std::uint8_t>(position));
        // Windows-1252 uses one byte for each character, so the cut cannot split one.
        if (value.size() > 64) value.resize(64);
        return platform::FromWindows1252(value);
    };
    alarmHighText_->setText(text(alarmHigh_->value(), kAlarmHighest));
    alarmLowText_->setText(text(alarmLow_->value(), kAlarmLowest));
}

void CLurkLaunchDlg::ApplyFullDaysRule() {
    // At the maximum number of days the time is forced to 00:00:00 and locked. Going back to fewer
    // days unlocks it but does not bring the earlier time back.
    if (m_TriggerDelayDays == CLurkit::kMaxDelayDays) {
        // A longer delay does not fit the logger's field.
        m_TriggerDelayTime = LaunchDateTime::TimeOfDay(0, 0, 0);
        SetField(delayTime_, m_TriggerDelayTime);
        delayTime_->setEnabled(false);
    } else {
        // Below the maximum the time can be edited only while a delayed start is chosen.
        delayTime_->setEnabled(delayed_->isChecked());
    }
}

void CLurkLaunchDlg::ApplyDelayedStartRule() {
    const bool delayed = delayed_->isChecked();
    days_->setEnabled(delayed);
    daysSpin_->setEnabled(delayed);
    // The delay time is left to this rule and not enabled along with the others, because the
    // maximum number of days locks it even when a delayed start is chosen.
    ApplyFullDaysRule();
    startDate_->setEnabled(delayed);
    startTime_->setEnabled(delayed);
}

void CLurkLaunchDlg::OnDelayedStart() { ApplyDelayedStartRule(); }

// Triggering decides which set of fields is visible, while the delayed start decides whether they
// can be edited. The second rule therefore runs again after each switch.
void CLurkLaunchDlg::OnTriggeredStart() {
    const bool triggered = triggered_->isChecked();
    days_->setVisible(triggered);
    daysSpin_->setVisible(triggered);
    delayLabel_->setVisible(triggered);
    delayTime_->setVisible(triggered);
    startDate_->setVisible(!triggered);
    startTime_->setVisible(!triggered);
    ApplyDelayedStartRule();
}

void CLurkLaunchDlg::SetDaysField(unsigned days) { days_->setText(QString::number(days)); }

std::uint64_t CLurkLaunchDlg::ReadDaysField() const {
    const QString text = days_->text();
    // An overlong text reports the largest possible number, so callers see it as above the limit.
    // Ten digits can exceed 32 bits, which is why the result has 64.
    if (text.size() > kDaysDigits) return UINT64_MAX;
    bool ok = false;
    const std::uint64_t value = text.toULongLong(&ok);
    // A text that is not a number, such as an empty one, counts as 0.
    return ok ? value : 0;
}

void CLurkLaunchDlg::OnKillFocusDays() {
    const std::uint64_t days = ReadDaysField();
    // A number above the limit is replaced by the last accepted one without a message. Start
    // pressed while it still stands in the field gets the message from UpdateData instead.
    if (days > CLurkit::kMaxDelayDays) {
        SetDaysField(m_TriggerDelayDays);
        daysSpinPos_ = static_cast<int>(m_TriggerDelayDays);
        return;
    }
    m_TriggerDelayDays = static_cast<unsigned>(days);
    // The arrows must continue from the number just typed, not from where they last stood.
    daysSpinPos_ = static_cast<int>(days);
    ApplyFullDaysRule();
}

void CLurkLaunchDlg::OnDaysSpin(int delta) {
    // The control has moved before it tells; a number typed since it last moved wins.
    daysSpinPos_ = std::clamp(daysSpinPos_ + delta, 0, static_cast<int>(CLurkit::kMaxDelayDays));
    // With 5 stored and shown, the up arrow gives 6. If 12 has been typed over the 5 and not yet
    // committed, the first click takes 12 itself, and the next one gives 13, as long as the limit
    // allows it. A typed number above the limit is ignored and the moved position is shown.
    const std::uint64_t typed = ReadDaysField();
    if (typed <= CLurkit::kMaxDelayDays && typed != m_TriggerDelayDays)
        daysSpinPos_ = static_cast<int>(typed);
    m_TriggerDelayDays = static_cast<unsigned>(daysSpinPos_);
    SetDaysField(m_TriggerDelayDays);
    ApplyFullDaysRule();
}

// Computes the new position of the bar that moved, limits it to the range and then pushes the
// other bar away if the two levels would meet or cross.
void CLurkLaunchDlg::OnHScroll(int id, int code, int position) {
    QScrollBar* bar = id == kIdAlarmHigh ? alarmHigh_ : id == kIdAlarmLow ? alarmLow_ : nullptr;
    if (!bar) return;
    // Line left and right, page left and right.
    static constexpr int kSteps[] = {-1, +1, -10, +10};
    int moved = bar->value();
    // The code itself indexes kSteps, so the four step codes must run from 0 to 3 in the order of
    // that table.
    if (code >= kLineLeft && code <= kPageRight)
        moved += kSteps[code];
    else if (code == kThumbPosition || code == kThumbTrack)
        moved = position;
    else if (code == kLeft)
        moved = kAlarmLowest;
    else if (code == kRight)
        moved = kAlarmHighest;
    // Limited before the levels are compared, since the end cases below test for equality with the
    // ends of the range.
    moved = std::clamp(moved, kAlarmLowest, kAlarmHighest);
    int high = id == kIdAlarmHigh ? moved : alarmHigh_->value();
    int low = id == kIdAlarmLow ? moved : alarmLow_->value();
    // The high level stays above the low one; at the ends of the range both bars move, so
    // that neither is left on the wrong side of the other.
    if (high <= low) {
        // The bar being moved wins. With high at 50 and low at 40, pulling high down to 35 sets
        // low to 34. At the very bottom there is no room below, so high stops one step above it.
        if (id == kIdAlarmHigh) {
            if (high == kAlarmLowest) {
                high = kAlarmLowest + 1;
                low = kAlarmLowest;
            } else {
                low = high - 1;
            }
        } else {
            // The mirror case: with high at 50, pushing low up to 60 sets high to 61, and at the
            // very top low stops one step short.
            if (low == kAlarmHighest) {
                low = kAlarmHighest - 1;
                high = kAlarmHighest;
            } else {
                high = low + 1;
            }
        }
    }
    // Setting the values raises no actionTriggered, so moving the other bar does not call this
    // method again.
    alarmHigh_->setValue(high);
    alarmLow_->setValue(low);
    ShowAlarmTexts();
}

void CLurkLaunchDlg::OnSelChangeInterval() {
    TakeIntervalChoice();
    m_IntervalIndex = interval_->currentIndex();
    // With no valid selection the previous interval is kept; otherwise it is taken in half
    // seconds.
    if (m_IntervalIndex >= 0 && m_IntervalIndex < m_Intervals.GetSize())
        m_Interval = m_Intervals.GetAt(m_IntervalIndex).GetHalfSeconds();
}

void CLurkLaunchDlg::OnSelChangeUnit() {
    // Saves what has been edited so far. The result is not used, so the unit still changes when
    // another field is refused.
    UpdateData(true);
    // Read directly from the combo box, because UpdateData returns before reaching it when the
    // description is too long.
    m_UnitIndex = unit_->currentIndex();
    // The logger's header takes the unit at once; a cancelled launch drops the image.
    if (image_) CLurkit::WriteUnitIndex(*image_, m_UnitIndex);
    PollLogger();
    ShowAlarmTexts();
}

bool CLurkLaunchDlg::CheckChoices() {
    // A triggered start has no date to check; its days were already held to the limit in
    // UpdateData.
    if (m_DelayedStart && !m_TriggeredStart) {
        const platform::CalTime now = Now();
        // The limit is counted in elapsed seconds, so when the clocks change in between, the
        // latest start falls at a different time of day than now.
        const platform::CalTime latest = now + kLongestDelaySeconds;
        const platform::CalTime chosen =
            MakeTimeYMDHMSAutoDst(m_StartDate.year, m_StartDate.month, m_StartDate.day,
                                  m_StartTime.hour, m_StartTime.minute, m_StartTime.second);
        // Both ends are allowed. The clock is read again for each check, so a start that was still
        // ahead when it was entered can be refused by the time Start is pressed.
        if (chosen < now || chosen > latest) {
            char text[512];
            // The temporary strings live until the call ends, and a text too long for the buffer
            // is cut but still terminated.
            std::snprintf(text, sizeof text, kInvalidDelay, FormatDate(now, false).c_str(),
                          FormatDate(now, true).c_str(), FormatDate(latest, false).c_str(),
                          FormatDate(latest, true).c_str());
            platform::CurrentUi().MessageBox(
                this, QString::fromStdString(text), QGuiApplication::applicationDisplayName(),
                platform::MessageButtons::Ok, platform::MessageIcon::Warning);
            startDate_->setFocus();
            return false;
        }
    }
    return true;
}

bool CLurkLaunchDlg::eventFilter(QObject* watched, QEvent* event) {
    // Only watches the event and passes it on, so the field still handles its own loss of focus.
    if (watched == days_ && event->type() == QEvent::FocusOut) OnKillFocusDays();
    return QDialog::eventFilter(watched, event);
}

}  // namespace pallix
