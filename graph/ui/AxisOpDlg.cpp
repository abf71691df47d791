/*
 * Loads the settings of one or more graph axes into a form and writes them back when the form is
 * accepted. The constructor builds number fields and date and time fields in the same grid cells,
 * and OnInitDialog shows the set that suits the first axis. Values pass from the axis into the m_
 * members and, through UpdateData, into the controls; OnOK takes the opposite way. The enabled
 * state of a control set up by OnInitDialog is read again by OnOK to decide what to write. The
 * helpers at the top split seconds into picker parts and join them again.
 */
#include "graph/ui/AxisOpDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "graph/AxisScaling.h"
#include "graph/LGAxis.h"
#include "graph/LGView.h"
#include "graph/ui/ColorWell.h"
#include "graph/ui/OptionDialogs.h"
#include "platform/LocalTime.h"
#include "platform/qt/LocaleInfo.h"
#include "platform/qt/UiServices.h"
#include "services/DialogControls.h"
#include "services/preferences/ApplicationPreferences.h"
#include "services/preferences/DataExchange.h"

namespace pallix {

namespace {

// Intervals count every day as 24 hours; only SplitLocal and JoinLocal go through the local
// calendar.
constexpr double kSecondsPerDay = 86400.0;

// The picture on a 24-hour clock: hours as 'H', no AM/PM marker.
std::string Picture24Hour(const std::string& picture) {
    std::string out;
    for (std::size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        // Quoted text is copied with its quotes, so an h or t inside it is not taken for a code:
        // "h 'h' mm" becomes "H 'h' mm". A quote that is never closed runs to the end of the
        // picture.
        if (c == '\'') {
            const std::size_t end = picture.find('\'', i + 1);
            const std::size_t stop = end == std::string::npos ? picture.size() : end + 1;
            out += picture.substr(i, stop - i);
            i = stop;
            continue;
        }
        // The marker goes together with the blanks already written before it, so "h:mm:ss tt"
        // gives "H:mm:ss" with no trailing blank. The whole run of t is skipped at once.
        if (c == 't') {
            while (!out.empty() && out.back() == ' ') out.pop_back();
            while (i < picture.size() && picture[i] == 't') ++i;
            continue;
        }
        // Letters are replaced one by one, so "hh" becomes "HH" and keeps its two digits, while an
        // H already there passes through.
        out += c == 'h' ? 'H' : c;
        ++i;
    }
    // A marker at the front, as in "tt h:mm", leaves the blank after it at the start of the
    // result; it is cut here. A picture of nothing but markers and blanks comes out empty.
    const std::size_t first = out.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : out.substr(first);
}

// Whole seconds of a graph time as the local date and time the pickers show.
void SplitLocal(double t, QDate& date, QTime& time, double& fraction) {
    std::int64_t whole = 0;
    SplitSeconds(t, whole, fraction);
    std::tm tm{};
    // A time the platform cannot turn into a local one falls back to the first moment the pickers
    // accept, 1 January 1980 at 00:00.
    if (!platform::ToLocal(whole, tm)) {
        date = QDate(CGraphAxisOpDlg::kFirstYear, 1, 1);
        time = QTime(0, 0);
        return;
    }
    // std::tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 is January
    // 2024. JoinLocal undoes both shifts.
    date = QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    // std::tm allows a second of 60 for a leap second, which would make the QTime invalid.
    time = QTime(tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59));
}

// The local time of a date and a time of day, with the fraction of a second.
double JoinLocal(const QDate& date, const QTime& time, double fraction) {
    std::tm tm{};
    tm.tm_year = date.year() - 1900;
    tm.tm_mon = date.month() - 1;
    tm.tm_mday = date.day();
    tm.tm_hour = time.hour();
    tm.tm_min = time.minute();
    tm.tm_sec = time.second();
    // The pickers do not hold whether daylight saving applies; a negative value is the C library's
    // mark for not known.
    tm.tm_isdst = -1;
    // std::tm holds whole seconds only, so the fraction is added after the conversion.
    return static_cast<double>(platform::FromLocal(tm)) + fraction;
}

// An interval as whole days, the rest of a day in whole seconds, and the fraction.
void SplitInterval(double interval, unsigned& days, QTime& time, double& fraction) {
    // Written as a negated test so that NaN, which compares false with everything, also becomes 0
    // along with negative input.
    if (!(interval > 0)) interval = 0;
    const double wholeDays = std::floor(interval / kSecondsPerDay);
    // Converting a double too large for unsigned is undefined behaviour, so the day count stops at
    // the largest 32-bit value.
    days = wholeDays < 4294967295.0 ? static_cast<unsigned>(wholeDays) : 4294967295u;
    // For 90061.5 seconds, days is 1 and the rest 3661.5, which gives 3661 whole seconds, a
    // fraction of 0.5 and a time of 01:01:01. The clamps below matter when the day count was
    // capped and the rest is longer than a day.
    const double rest = interval - static_cast<double>(days) * kSecondsPerDay;
    const double seconds = std::clamp(std::floor(rest), 0.0, kSecondsPerDay - 1);
    fraction = std::clamp(rest - seconds, 0.0, 1.0);
    // QTime wraps at midnight: 86400 seconds would show as 00:00, which is why the clamp stops at
    // 86399.
    time = QTime(0, 0).addSecs(static_cast<int>(seconds));
}

}  // namespace

PickerPictures CurrentPickerPictures() {
    if (CApplicationPreferences* app = GetApplicationPreferences()) {
        const CDateTimePreferences& dt = *app->GetDateTimePreferences();
        // The values fill PickerPictures by position, so their order must stay date, time, time24.
        return {dt.GetDatePicture(), dt.GetTimePicture(false), dt.GetTimePicture(true)};
    }
    // These stand in for whatever the locale does not supply: all three when it cannot be read, or
    // just the ones whose picture is empty. The 24-hour picture is derived from the locale's own
    // time picture, so both clocks keep the same separators.
    PickerPictures pictures{"M/d/yyyy", "h:mm:ss tt", "HH:mm:ss"};
    platform::LocaleConventions locale;
    if (platform::ReadSystemLocale(locale)) {
        if (!locale.shortDatePicture.empty()) pictures.date = locale.shortDatePicture;
        if (!locale.timePicture.empty()) {
            pictures.time = locale.timePicture;
            pictures.time24 = Picture24Hour(locale.timePicture);
        }
    }
    return pictures;
}

// Creates the controls for both kinds of axis, because the kind is known only once OnInitDialog
// looks at the target. The controls have the dialog as parent, so Qt deletes them with it.
CGraphAxisOpDlg::CGraphAxisOpDlg(bool newAxis, QWidget* parent)
    : QDialog(parent), m_NewAxis(newAxis) {
    setWindowTitle(QString::fromUtf8(kCaption));
    setObjectName(QString::number(kIDD));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Field widths are counted in average characters of the dialog's font, so they grow with it.
    // The lower bound of 1 keeps a font without usable metrics from giving fields no width.
    const int unitX = std::max(1, QFontMetrics(font()).averageCharWidth());

    // An id below zero leaves the label without an object name; only the four headings above the
    // interval fields are given one.
    auto label = [this](const char* text, int id = -1) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        if (id >= 0) l->setObjectName(QString::number(id));
        return l;
    };
    auto number = [this, unitX](int id, int chars) {
        auto* edit = Named(new QLineEdit(this), id);
        edit->setMinimumWidth(chars * unitX);
        return edit;
    };
    auto datePicker = [this](int id) {
        auto* picker = Named(new QDateEdit(this), id);
        picker->setCalendarPopup(true);
        // The picker takes no date outside this range, so a date read back from it lies between 1
        // January 1980 and 1 January 2037.
        picker->setDateRange(QDate(kFirstYear, 1, 1), QDate(kLastYear, 1, 1));
        return picker;
    };
    auto timePicker = [this](int id) { return Named(new QTimeEdit(this), id); };

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;

    grid->addWidget(label("Name:"), row, 0);
    name_ = Named(optdlg::MakeLimitedEdit(this, kNameLimit), kIdName);
    name_->setMinimumWidth(40 * unitX);
    grid->addWidget(name_, row, 1, 1, 4);
    ++row;

    // The value fields and the date, time and fraction fields share the rows; one set is
    // hidden.
    max_ = number(kIdMax, 16);
    maxDate_ = datePicker(kIdMaxDate);
    maxTime_ = timePicker(kIdMaxTime);
    maxFraction_ = number(kIdMaxFraction, 8);
    grid->addWidget(label("Max:"), row, 0);
    grid->addWidget(max_, row, 1);
    grid->addWidget(maxDate_, row, 1);
    grid->addWidget(maxTime_, row, 2);
    grid->addWidget(maxFraction_, row, 3);
    ++row;
    min_ = number(kIdMin, 16);
    minDate_ = datePicker(kIdMinDate);
    minTime_ = timePicker(kIdMinTime);
    minFraction_ = number(kIdMinFraction, 8);
    grid->addWidget(label("Min:"), row, 0);
    grid->addWidget(min_, row, 1);
    grid->addWidget(minDate_, row, 1);
    grid->addWidget(minTime_, row, 2);
    grid->addWidget(minFraction_, row, 3);
    ++row;

    grid->addWidget(label("Location:"), row, 0);
    auto* sides = new QHBoxLayout;
    // The two radio groups share the dialog: each is exclusive on its own.
    auto* sideGroup = new QButtonGroup(this);
    // The order is fixed by three things at once: the ids run on from kIdTop, sides_ is indexed by
    // the kSide constants, and the index chosen becomes the number OnOK passes to SetSide. Top is
    // 0 and Right is 3.
    const char* sideTexts[4] = {"Top", "Left", "Bottom", "Right"};
    for (int i = 0; i < 4; ++i) {
        sides_[i] = Named(new QRadioButton(QString::fromUtf8(sideTexts[i]), this), kIdTop + i);
        sideGroup->addButton(sides_[i]);
        sides->addWidget(sides_[i]);
    }
    sides->addStretch(1);
    grid->addLayout(sides, row, 1, 1, 4);
    ++row;

    grid->addWidget(label("Color:"), row, 0);
    auto* colorRow = new QHBoxLayout;
    m_ColorWell = Named(new CColorWell(this), kIdColor);
    gridlines_ = Named(new QCheckBox(QStringLiteral("Show Gridlines"), this), kIdGridlines);
    lockBounds_ = Named(new QCheckBox(QStringLiteral("Lock Axis Bounds"), this), kIdLockBounds);
    colorRow->addWidget(m_ColorWell);
    colorRow->addSpacing(2 * unitX);
    colorRow->addWidget(gridlines_);
    colorRow->addSpacing(2 * unitX);
    colorRow->addWidget(lockBounds_);
    colorRow->addStretch(1);
    grid->addLayout(colorRow, row, 1, 1, 4);
    ++row;

    grid->addWidget(label("Tick Marks:"), row, 0);
    auto* modes = new QHBoxLayout;
    autoTicks_ =
        Named(new QRadioButton(QStringLiteral("Auto Calculate Tick Marks"), this), kIdAutoTicks);
    customTicks_ =
        Named(new QRadioButton(QStringLiteral("Custom Tick Marks"), this), kIdCustomTicks);
    auto* modeGroup = new QButtonGroup(this);
    modeGroup->addButton(autoTicks_);
    modeGroup->addButton(customTicks_);
    modes->addWidget(autoTicks_);
    modes->addWidget(customTicks_);
    modes->addStretch(1);
    grid->addLayout(modes, row, 1, 1, 4);
    ++row;

    timeLabels_[0] = label("DD", kIdDaysLabel);
    timeLabels_[1] = label("HH:MM:SS", kIdTimeLabel);
    timeLabels_[2] = label(".SSS", kIdFractionLabel);
    timeLabels_[3] = label("(partial sec)", kIdPartialLabel);
    // Columns 1 to 3 line up with the days, time and fraction fields of the two rows below; the
    // fourth text has no field under it.
    for (int i = 0; i < 4; ++i) grid->addWidget(timeLabels_[i], row, 1 + i);
    ++row;

    major_ = number(kIdMajor, 16);
    majorDays_ = number(kIdMajorDays, 6);
    majorTime_ = timePicker(kIdMajorTime);
    majorFraction_ = number(kIdMajorFraction, 8);
    grid->addWidget(label("Major:"), row, 0);
    grid->addWidget(major_, row, 1);
    grid->addWidget(majorDays_, row, 1);
    grid->addWidget(majorTime_, row, 2);
    grid->addWidget(majorFraction_, row, 3);
    ++row;
    minor_ = number(kIdMinor, 16);
    minorDays_ = number(kIdMinorDays, 6);
    minorTime_ = timePicker(kIdMinorTime);
    minorFraction_ = number(kIdMinorFraction, 8);
    grid->addWidget(label("Minor:"), row, 0);
    grid->addWidget(minor_, row, 1);
    grid->addWidget(minorDays_, row, 1);
    grid->addWidget(minorTime_, row, 2);
    grid->addWidget(minorFraction_, row, 3);
    layout->addLayout(grid);

    auto* note = label(kNote);
    note->setWordWrap(true);
    layout->addSpacing(unitX);
    layout->addWidget(note);

    // The accept slot also leads to OnOK, so accepting the dialog without this button runs the
    // same checks.
    layout->addLayout(MakeOkCancelHelp(this, &CGraphAxisOpDlg::OnOK));

    // The clicked signal comes from the user and not from setting a button in code, so filling the
    // controls does not reach these slots. OnInitDialog therefore calls EnableIntervals itself.
    connect(autoTicks_, &QRadioButton::clicked, this, &CGraphAxisOpDlg::OnAutoTicks);
    connect(customTicks_, &QRadioButton::clicked, this, &CGraphAxisOpDlg::OnCustomTicks);
}

int CGraphAxisOpDlg::DoModal() {
    // This reads m_Graph or m_Axis, so SetGraph or SetAxis has to be called before DoModal.
    OnInitDialog();
    return platform::CurrentUi().ExecDialog(*this) == QDialog::Accepted ? platform::kIdOk
                                                                        : platform::kIdCancel;
}

// For a new axis the graph's selection is ignored; otherwise selected panes that are not axes are
// skipped. The list is built afresh on each call, by OnInitDialog and again by OnOK, so the
// selection must not change while the dialog is open, or the enabled states would describe other
// axes than the ones written. Without an axis or a graph it is empty, and OnOK then changes
// nothing.
std::vector<LGAxis*> CGraphAxisOpDlg::TargetAxes() const {
    std::vector<LGAxis*> axes;
    if (m_NewAxis) {
        if (m_Axis) axes.push_back(m_Axis);
        return axes;
    }
    if (!m_Graph) return axes;
    const int count = m_Graph->GetSelectedCount();
    for (int i = 0; i < count; ++i)
        if (auto* axis = dynamic_cast<LGAxis*>(m_Graph->GetSelectedPane(i))) axes.push_back(axis);
    return axes;
}

// The first target gives the values shown; the others are only compared with it. With no target
// the members keep what they held and the number fields are shown.
void CGraphAxisOpDlg::OnInitDialog() {
    const std::vector<LGAxis*> axes = TargetAxes();
    LGAxis* axis = axes.empty() ? nullptr : axes.front();
    timeAxis_ = dynamic_cast<LGTimeAxis*>(axis) != nullptr;

    const PickerPictures pictures = CurrentPickerPictures();
    for (QDateEdit* picker : {maxDate_, minDate_}) {
        picker->setDisplayFormat(PictureToDisplayFormat(pictures.date));
        FitWidestDateTime(*picker);
    }
    for (QTimeEdit* picker : {maxTime_, minTime_}) {
        picker->setDisplayFormat(PictureToDisplayFormat(pictures.time));
        FitWidestDateTime(*picker);
    }
    // These hold lengths of time: thirteen hours has to read 13 and not 1 PM.
    for (QTimeEdit* picker : {majorTime_, minorTime_}) {
        picker->setDisplayFormat(PictureToDisplayFormat(pictures.time24));
        FitWidestDateTime(*picker);
    }

    // Each flag starts true and can only be cleared, by a later axis that differs from the first.
    bool maxEnabled = true, minEnabled = true, nameEnabled = true, colorEnabled = true;
    if (axis) {
        m_TickMode = axis->HasCustomTicks() ? kCustomTicks : kAutoTicks;
        double low = 0, high = 0;
        axis->GetRange(low, high);
        m_Max = high;
        m_Min = low;
        const bool custom = axis->HasCustomTicks();
        if (timeAxis_) {
            SplitLocal(high, m_MaxDate, m_MaxTime, m_MaxFraction);
            SplitLocal(low, m_MinDate, m_MinTime, m_MinFraction);
            // With automatic ticks the fields show the steps computed for the present range, 1
            // asking for the major and 0 for the minor one, so a user who switches to custom ticks
            // starts from those.
            const double major = custom ? axis->GetMajorInterval() : TimeTickStep(low, high, 1);
            const double minor = custom ? axis->GetMinorInterval() : TimeTickStep(low, high, 0);
            SplitInterval(major, m_MajorDays, m_MajorTime, m_MajorFraction);
            SplitInterval(minor, m_MinorDays, m_MinorTime, m_MinorFraction);
            // The number fields are hidden for a time axis but still filled, since UpdateData
            // reads and checks them as well.
            m_Major = major;
            m_Minor = minor;
        } else {
            m_Major = custom ? axis->GetMajorInterval() : DecimalTickStep(low, high, 1);
            m_Minor = custom ? axis->GetMinorInterval() : DecimalTickStep(low, high, 0);
        }
        m_Name = optdlg::NameToText(axis->GetName());
        m_Side = axis->GetSide();
        m_LockBounds = axis->GetLockBounds() ? 1 : 0;
        m_ShowGridlines = axis->GetShowGridlines() ? 1 : 0;
        m_Color = ToColorRef(axis->GetColor());

        // Comparison is exact. With ranges 0 to 10 and 0 to 12, the lower bounds agree and Min
        // stays open, while Max is disabled.
        for (std::size_t i = 1; !m_NewAxis && i < axes.size(); ++i) {
            const LGAxis* other = axes[i];
            double otherLow = 0, otherHigh = 0;
            other->GetRange(otherLow, otherHigh);
            if (otherHigh != high) maxEnabled = false;
            if (otherLow != low) minEnabled = false;
            if (std::strcmp(other->GetName(), axis->GetName()) != 0) nameEnabled = false;
            // For the side, -1 lies outside the real choices 0 to 3, so OnOK can tell a difference
            // from a choice. The buttons are not disabled by it, and a side picked by the user
            // goes to every target.
            if (other->GetSide() != axis->GetSide()) m_Side = -1;
            if (other->GetLockBounds() != axis->GetLockBounds()) m_LockBounds = 2;
            if (other->GetShowGridlines() != axis->GetShowGridlines()) m_ShowGridlines = 2;
            if (!(other->GetColor() == axis->GetColor())) colorEnabled = false;
        }
    }

    // A value axis sits left or right, a time axis at the top or bottom.
    for (QWidget* w : {static_cast<QWidget*>(maxDate_), static_cast<QWidget*>(maxTime_),
                       static_cast<QWidget*>(maxFraction_), static_cast<QWidget*>(minDate_),
                       static_cast<QWidget*>(minTime_), static_cast<QWidget*>(minFraction_),
                       static_cast<QWidget*>(minorTime_), static_cast<QWidget*>(majorTime_),
                       static_cast<QWidget*>(minorDays_), static_cast<QWidget*>(minorFraction_),
                       static_cast<QWidget*>(majorDays_), static_cast<QWidget*>(majorFraction_)})
        w->setVisible(timeAxis_);
    for (QLabel* l : timeLabels_) l->setVisible(timeAxis_);
    for (QLineEdit* e : {max_, min_, major_, minor_}) e->setVisible(!timeAxis_);
    sides_[kSideTop]->setEnabled(timeAxis_);
    sides_[kSideBottom]->setEnabled(timeAxis_);
    sides_[kSideLeft]->setEnabled(!timeAxis_);
    sides_[kSideRight]->setEnabled(!timeAxis_);

    // These states are more than display: OnOK asks max_ and min_ alone whether a bound may be
    // written, even for a time axis where both are hidden. They must change together with the
    // date, time and fraction fields.
    max_->setEnabled(maxEnabled);
    maxDate_->setEnabled(maxEnabled);
    maxTime_->setEnabled(maxEnabled);
    maxFraction_->setEnabled(maxEnabled);
    min_->setEnabled(minEnabled);
    minDate_->setEnabled(minEnabled);
    minTime_->setEnabled(minEnabled);
    minFraction_->setEnabled(minEnabled);
    name_->setEnabled(nameEnabled);
    m_ColorWell->setEnabled(colorEnabled);

    UpdateData(false);
    EnableIntervals(m_TickMode == kCustomTicks);
    setWindowTitle(QString::fromUtf8(m_NewAxis ? kNewAxisCaption : kCaption));
    // Controls have just been shown and hidden, so the layout is worked out again before the
    // dialog is sized to it.
    layout()->activate();
    adjustSize();
}

bool CGraphAxisOpDlg::UpdateData(bool saveAndValidate) {
    // The position in each list is the value stored: 0 to 3 for m_Side, and 0 for automatic or 1
    // for custom in m_TickMode. Reordering a list would change the meaning of the member.
    const QList<QAbstractButton*> sides{sides_[0], sides_[1], sides_[2], sides_[3]};
    const QList<QAbstractButton*> modes{autoTicks_, customTicks_};
    if (!saveAndValidate) {
        m_ColorWell->SetColor(m_Color);
        name_->setText(m_Name);
        SelectIndex(sides, m_Side);
        max_->setText(optdlg::NumberText(m_Max, kDoubleDigits));
        min_->setText(optdlg::NumberText(m_Min, kDoubleDigits));
        optdlg::SetCheck(gridlines_, m_ShowGridlines);
        optdlg::SetCheck(lockBounds_, m_LockBounds);
        // For a value axis the dates and times are null unless set before; Qt's pickers ignore an
        // invalid date or time and keep their own.
        maxDate_->setDate(m_MaxDate);
        maxTime_->setTime(m_MaxTime);
        maxFraction_->setText(optdlg::NumberText(m_MaxFraction, kDoubleDigits));
        minDate_->setDate(m_MinDate);
        minTime_->setTime(m_MinTime);
        minFraction_->setText(optdlg::NumberText(m_MinFraction, kDoubleDigits));
        major_->setText(optdlg::NumberText(m_Major, kDoubleDigits));
        minor_->setText(optdlg::NumberText(m_Minor, kDoubleDigits));
        SelectIndex(modes, m_TickMode);
        majorTime_->setTime(m_MajorTime);
        minorTime_->setTime(m_MinorTime);
        majorFraction_->setText(optdlg::NumberText(m_MajorFraction, kDoubleDigits));
        minorFraction_->setText(optdlg::NumberText(m_MinorFraction, kDoubleDigits));
        minorDays_->setText(QString::number(m_MinorDays));
        majorDays_->setText(QString::number(m_MajorDays));
        return true;
    }
    // Nothing is kept unless every field is accepted.
    double max = 0, min = 0, maxFraction = 0, minFraction = 0, major = 0, minor = 0;
    double majorFraction = 0, minorFraction = 0;
    unsigned minorDays = 0, majorDays = 0;
    // The chain stops at the first field refused, so later ones are not looked at. Hidden fields
    // are checked too, and a fraction must lie between 0 and 1.
    if (!CheckLength(this, name_, kNameLimit) || !ReadDouble(this, max_, max) ||
        !ReadDouble(this, min_, min) || !ReadDoubleInRange(this, maxFraction_, 0, 1, maxFraction) ||
        !ReadDoubleInRange(this, minFraction_, 0, 1, minFraction) ||
        !ReadDouble(this, major_, major) || !ReadDouble(this, minor_, minor) ||
        !ReadDoubleInRange(this, majorFraction_, 0, 1, majorFraction) ||
        !ReadDoubleInRange(this, minorFraction_, 0, 1, minorFraction) ||
        !ReadUnsigned(this, minorDays_, minorDays) || !ReadUnsigned(this, majorDays_, majorDays))
        return false;
    m_Color = m_ColorWell->GetColor();
    m_Name = name_->text();
    m_Side = SelectedIndex(sides);
    m_Max = max;
    m_Min = min;
    m_ShowGridlines = optdlg::GetCheck(gridlines_);
    m_LockBounds = optdlg::GetCheck(lockBounds_);
    m_MaxDate = maxDate_->date();
    m_MaxTime = maxTime_->time();
    m_MaxFraction = maxFraction;
    m_MinDate = minDate_->date();
    m_MinTime = minTime_->time();
    m_MinFraction = minFraction;
    m_Major = major;
    m_Minor = minor;
    m_TickMode = SelectedIndex(modes);
    m_MajorTime = majorTime_->time();
    m_MinorTime = minorTime_->time();
    m_MajorFraction = majorFraction;
    m_MinorFraction = minorFraction;
    m_MinorDays = minorDays;
    m_MajorDays = majorDays;
    return true;
}

// Switches the fields of both kinds of axis, hidden ones included, so it need not know which set
// is on show.
void CGraphAxisOpDlg::EnableIntervals(bool enable) {
    for (QWidget* w : {static_cast<QWidget*>(major_), static_cast<QWidget*>(minor_),
                       static_cast<QWidget*>(minorDays_), static_cast<QWidget*>(majorDays_),
                       static_cast<QWidget*>(minorFraction_), static_cast<QWidget*>(majorFraction_),
                       static_cast<QWidget*>(minorTime_), static_cast<QWidget*>(majorTime_)})
        w->setEnabled(enable);
}

void CGraphAxisOpDlg::OnAutoTicks() { EnableIntervals(false); }

void CGraphAxisOpDlg::OnCustomTicks() { EnableIntervals(true); }

// The reverse of SplitInterval: 1 day, 01:01:01 and 0.5 give 86400 + 3661 + 0.5 = 90061.5. The day
// count is multiplied as a double, so a large one cannot overflow.
double CGraphAxisOpDlg::TimeInterval(unsigned days, const QTime& time, double fraction) const {
    return days * kSecondsPerDay + time.hour() * 3600.0 + time.minute() * 60.0 + time.second() +
           fraction;
}

// Both checks, of the fields and of the intervals, come before the loop, so a refusal leaves the
// axes untouched.
void CGraphAxisOpDlg::OnOK() {
    if (!UpdateData(true)) return;
    double major = 0, minor = 0;
    if (m_TickMode == kCustomTicks) {
        if (timeAxis_) {
            major = TimeInterval(m_MajorDays, m_MajorTime, m_MajorFraction);
            minor = TimeInterval(m_MinorDays, m_MinorTime, m_MinorFraction);
        } else {
            major = m_Major;
            minor = m_Minor;
        }
        // A step of no length, or a backward one, would never get past the range.
        if (!(major > 0) || !(minor > 0)) {
            // The negated tests above also catch NaN. On a time axis, 0 days, 00:00:00 and a
            // fraction of 0 add up to 0 and end here.
            ShowFieldMessage(this, QString::fromUtf8(kZeroInterval));
            return;
        }
    }
    const std::string name = optdlg::TextToName(m_Name);
    for (LGAxis* axis : TargetAxes()) {
        double low = 0, high = 0;
        // Starting from the axis's own range lets a disabled bound survive. With ranges 0 to 10
        // and 0 to 12 and Min changed to 2, the axes become 2 to 10 and 2 to 12.
        axis->GetRange(low, high);
        if (dynamic_cast<LGTimeAxis*>(axis)) {
            if (max_->isEnabled()) high = JoinLocal(m_MaxDate, m_MaxTime, m_MaxFraction);
            if (min_->isEnabled()) low = JoinLocal(m_MinDate, m_MinTime, m_MinFraction);
        } else {
            if (max_->isEnabled()) high = m_Max;
            if (min_->isEnabled()) low = m_Min;
        }
        axis->SetLockBounds(false);
        axis->SetRange(low, high);
        // In the new axis mode TargetAxes needs only m_Axis, so the graph may be null here.
        if (m_Graph) m_Graph->ApplyAxisRange(axis);

        if (name_->isEnabled()) axis->SetName(name.c_str());
        // The test keeps -1 out of the cast, which would turn it into 65535.
        if (m_Side >= 0 && m_Side <= 3) axis->SetSide(static_cast<std::uint16_t>(m_Side));
        if (m_LockBounds != 2) axis->SetLockBounds(m_LockBounds == 1);
        if (m_ColorWell->isEnabled()) axis->SetColor(FromColorRef(m_Color));
        if (m_ShowGridlines != 2) axis->SetShowGridlines(m_ShowGridlines == 1);
        // Both calls pass the minor interval before the major. In automatic mode the axis gets
        // back the intervals it already had, and the values in the disabled fields are dropped.
        if (m_TickMode == kCustomTicks)
            axis->SetCustomTicks(true, minor, major);
        else if (m_TickMode == kAutoTicks)
            axis->SetCustomTicks(false, axis->GetMinorInterval(), axis->GetMajorInterval());
    }
    // The base class is named because this class's own accept calls OnOK, and the two would call
    // each other without end.
    QDialog::accept();
}

}  // namespace pallix
