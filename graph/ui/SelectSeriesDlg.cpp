/*
 * Lists a file's measurements with check boxes and, for a tagged file, lets the user shift the
 * time of point 0 by an offset in hours. OnInitDialog fills the controls from the path, the
 * measurements and the tagged file, so these must be in place before DoModal or Create. Typing or
 * stepping the spin changes the offset field, and its textChanged signal makes OnChangeOffset work
 * out the preview again. OnOK validates through UpdateData before it writes check marks and
 * offsets back into the caller's structures. The list's delegate and the header both find their
 * second column with TabStopFor, which keeps them aligned.
 */
#include "graph/ui/SelectSeriesDlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

#include "datamodel/MeasArray.h"
#include "platform/DateTimeFormat.h"
#include "platform/NumberText.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"
#include "services/preferences/ApplicationPreferences.h"
#include "services/preferences/PreferencesEvents.h"

namespace pallix {

namespace {

// The dialog's texts went through an 80-character buffer.
constexpr std::size_t kTimeTextMax = 79;

// One tab stop at 47/70 of the list's width, reckoned in dialog units as the check list
// box sets its stops.
int TabStopFor(int widthPixels, int averageCharWidth) {
    // Each step drops its fraction: 400 pixels with 8-pixel characters make 200 units, the stop
    // falls at 134 units, and the result is 268 pixels. The fallback width of 8 keeps the division
    // below from having a zero divisor.
    if (averageCharWidth <= 0) averageCharWidth = 8;
    const int widthUnits = 4 * widthPixels / averageCharWidth;
    const int stopUnits = static_cast<int>(widthUnits * 0.6714285714285714);
    return averageCharWidth * stopUnits / 4;
}

std::string FieldText(const std::array<char, MeasDescriptor::kTextSize>& field) {
    // A text that fills its array has no closing zero, so the search for one must end at the
    // array's size.
    return std::string(field.data(), strnlen(field.data(), field.size()));
}

// Reads a number as "%g" does: leading blanks, a sign, then as much of a number as there
// is. rest is what follows it.
bool ReadNumber(const QString& text, double& value, std::string& rest) {
    // A text of "-5.5 h" gives -5.5 and leaves " h" in rest. When false is returned, value and
    // rest keep what the caller had in them.
    const std::string bytes = text.toStdString();
    const char* p = bytes.c_str();
    const char* end = p + bytes.size();
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // The sign is read here; one more makes it no number.
    if (p < end && (*p == '+' || *p == '-')) return false;
    double parsed = 0.0;
    // from_chars ignores the locale, so the decimal sign is a point whatever the user's settings.
    // It takes neither leading blanks nor a plus sign, which is why both are consumed above. It
    // does read inf and nan, so callers need a range or finiteness test of their own.
    const auto [next, error] = std::from_chars(p, end, parsed, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // Too small to hold is 0, too large is beyond every range, as strtod has them.
        const std::string digits(p, next);
        // from_chars leaves parsed untouched on overflow and underflow alike, so the exponent's
        // sign decides: 1e-999 becomes 0 and 1e999 becomes HUGE_VAL.
        const auto e = digits.find_first_of("eE");
        const bool tiny = e != std::string::npos && e + 1 < digits.size() && digits[e + 1] == '-';
        parsed = tiny ? 0.0 : HUGE_VAL;
    } else if (error != std::errc()) {
        return false;
    }
    value = negative ? -parsed : parsed;
    rest.assign(next, end);
    return true;
}

bool InOffsetRange(double hours) {
    // Both limits count as inside. The HUGE_VAL that ReadNumber gives for too large an entry is
    // turned away here.
    return hours >= CSelectSeriesDlg::kMinOffset && hours <= CSelectSeriesDlg::kMaxOffset;
}

QString TimeText(const CSelectSeriesDlg::DateTimeFormatter& format, const std::tm& tm) {
    std::string text = format(tm);
    if (text.size() > kTimeTextMax) text.resize(kTimeTextMax);
    return platform::FromWindows1252(text);
}

// Keeps the header's two labels over the list's columns as the dialog is resized.
class HeaderRow : public QWidget {
  public:
    using QWidget::QWidget;
    // Runs after the base class has handled the resize; it may be left empty.
    std::function<void()> onResize;

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (onResize) onResize();
    }
};

}  // namespace

// Draws a line's text with its tab: what precedes it from the text's left edge, what
// follows it from the tab stop.
class TabCheckDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // Measured while the option still has its text, because a style may lay the item out by
        // its contents. The style then draws the background, selection and check box from the
        // emptied option, and the two parts of the text are painted on top.
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        const QString text = opt.text;
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const bool enabled = (opt.state & QStyle::State_Enabled) != 0;
        QColor colour = opt.palette.color(QPalette::Text);
        // Disabled is tested before selected, so a disabled line stays grey even when it is the
        // current one.
        if (!enabled)
            colour = QColor(128, 128, 128);
        else if (opt.state & QStyle::State_Selected)
            colour = opt.palette.color(QPalette::HighlightedText);
        // Reckoned from the whole list's width, as in GetTabStop, and not from the item's
        // rectangle. Without a widget the same share of the text rectangle stands in.
        const int tab = widget ? TabStopFor(widget->width(), opt.fontMetrics.averageCharWidth())
                               : textRect.width() * 47 / 70;
        // Only the first tab splits the line; any later one stays in the second part. A line
        // without a tab may use the full text rectangle.
        const int split = text.indexOf(QLatin1Char('\t'));
        const QString first = split < 0 ? text : text.left(split);
        const QString second = split < 0 ? QString() : text.mid(split + 1);

        // The view goes on to paint other items with the same painter, so pen and font must be put
        // back.
        painter->save();
        painter->setPen(colour);
        painter->setFont(opt.font);
        const int gap = opt.fontMetrics.averageCharWidth();
        QRect firstRect = textRect;
        // One average character is kept free before the stop, so that a shortened first part does
        // not touch the second. The minimum keeps the part inside an item narrower than the stop.
        if (split >= 0) firstRect.setRight(std::min(textRect.right(), textRect.left() + tab - gap));
        painter->drawText(firstRect, Qt::AlignLeft | Qt::AlignVCenter,
                          opt.fontMetrics.elidedText(first, Qt::ElideRight, firstRect.width()));
        if (split >= 0) {
            QRect secondRect = textRect;
            secondRect.setLeft(textRect.left() + tab);
            painter->drawText(
                secondRect, Qt::AlignLeft | Qt::AlignVCenter,
                opt.fontMetrics.elidedText(second, Qt::ElideRight, secondRect.width()));
        }
        painter->restore();
    }
};

// The sign is the reverse of UtcOffsetAt's and seconds become minutes: 3600 gives -60, and -18000
// gives 300.
std::int16_t LocalZoneOffsetMinutes(platform::CalTime t) {
    return static_cast<std::int16_t>(-platform::UtcOffsetAt(t) / 60);
}

std::int16_t OffsetHoursToMinutes(double hours) {
    // The small step away from zero makes up for binary fractions before the cut: 260.9999999999
    // becomes 261 instead of 260, while 59.4 still gives 59. The sign is kept, so -5.5 hours give
    // -330. The caller must have checked the range, as nothing here guards the cast to 16 bits.
    const double minutes = hours * 60.0;
    return static_cast<std::int16_t>(std::trunc(minutes + std::copysign(1e-9, minutes)));
}

CSelectSeriesDlg::OffsetSpin::OffsetSpin(QLineEdit* buddy, QWidget* parent)
    : QWidget(parent), buddy_(buddy) {
    up_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(this);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {up_, down_}) {
        button->setAutoRepeat(true);
        // Keeps the keyboard focus in the edit while the arrows are clicked.
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
    // The buddy may be null; the spin then only keeps a position and takes 22 pixels as its
    // height.
    const int height = buddy ? buddy->sizeHint().height() : 22;
    setFixedSize(std::max(16, height * 2 / 3), height);
}

void CSelectSeriesDlg::OffsetSpin::SetRange(int low, int high) {
    low_ = low;
    high_ = high;
    // Brings a position set under the old range inside the new one.
    SetPos(position_);
}

void CSelectSeriesDlg::OffsetSpin::SetPos(int position) {
    // std::clamp needs its lower bound first, so the range may also be given upside down. The
    // buddy's text is not touched here; only Step writes it.
    position_ = std::clamp(position, std::min(low_, high_), std::max(low_, high_));
}

void CSelectSeriesDlg::OffsetSpin::Step(int delta) {
    if (buddy_) {
        // The step starts from what the field says, so typed values count. A fraction is cut
        // towards zero first: from 5.5, up gives 6 and down gives 4; from -5.5, up gives -4.
        // Unreadable text leaves the last position as the start, and the limit of 1e6 keeps the
        // cast to int within range.
        double value = 0.0;
        std::string rest;
        if (ReadNumber(buddy_->text(), value, rest) && std::isfinite(value) &&
            std::abs(value) < 1e6)
            position_ = static_cast<int>(value);
    }
    SetPos(position_ + delta);
    // In the dialog this sets off textChanged, and so the new preview, just as typing does.
    if (buddy_) buddy_->setText(QString::number(position_));
}

void CSelectSeriesDlg::OffsetSpin::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The lower button takes the odd pixel: a height of 23 is split into 11 and 12.
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    down_->setGeometry(0, half, width(), height() - half);
}

// Builds the controls only; their contents come with OnInitDialog. The measurements are kept by
// pointer and written by OnOK, so they must outlive the dialog's use. Null gives an empty list,
// which OnOK refuses for want of a selection.
CSelectSeriesDlg::CSelectSeriesDlg(const QString& path, MeasArray* measurements, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()),
      m_Path(path),
      measurements_(measurements),
      format_(&CSelectSeriesDlg::DefaultDateTimeText) {
    setWindowTitle(QString::fromUtf8(kCaption));
    const QFontMetrics metrics = fontMetrics();
    const int unitX = std::max(1, metrics.averageCharWidth());
    const int unitY = std::max(1, metrics.height());
    auto* layout = new QVBoxLayout(this);

    path_ = new QLineEdit(this);
    path_->setObjectName(QString::number(kIdPath));
    path_->setReadOnly(true);
    layout->addWidget(path_);

    auto* header = new HeaderRow(this);
    header_ = header;
    seriesLabel_ = new QLabel(QStringLiteral("Series:"), header_);
    channelsLabel_ = new QLabel(QStringLiteral("Chans/Sensor S/N:"), header_);
    header_->setFixedHeight(seriesLabel_->sizeHint().height());
    // PlaceHeader uses the list, which is made further down, so nothing may resize the header
    // through this callback before then. The fixed height is therefore set first.
    header->onResize = [this] { PlaceHeader(); };
    layout->addWidget(header_);

    list_ = new QListWidget(this);
    list_->setObjectName(QString::number(kIdList));
    delegate_ = new TabCheckDelegate(list_);
    list_->setItemDelegate(delegate_);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // 90 dialog units, each an eighth of the line height: a 16-pixel line gives 180 pixels.
    baseListHeight_ = 90 * unitY / 8;
    list_->setFixedHeight(baseListHeight_);
    // Wide enough for the channel heading to fit after the tab stop, with the check box's
    // room to spare.
    list_->setMinimumWidth((channelsLabel_->sizeHint().width() + 3 * unitX) * 70 / 23);
    layout->addWidget(list_);

    offsetPanel_ = new QWidget(this);
    auto* grid = new QGridLayout(offsetPanel_);
    grid->setContentsMargins(0, 0, 0, 0);
    offsetLabel_ = new QLabel(QStringLiteral("Select time offset from UTC (GMT) (+/- 13 Hrs): "),
                              offsetPanel_);
    offsetLabel_->setObjectName(QString::number(kIdOffsetLabel));
    auto* offsetRow = new QHBoxLayout;
    offsetRow->setSpacing(0);
    offset_ = new QLineEdit(offsetPanel_);
    offset_->setObjectName(QString::number(kIdOffset));
    offset_->setFixedWidth(10 * unitX);
    spin_ = new OffsetSpin(offset_, offsetPanel_);
    spin_->setObjectName(QString::number(kIdSpin));
    offsetRow->addWidget(offset_);
    offsetRow->addWidget(spin_);
    offsetRow->addStretch(1);
    grid->addWidget(offsetLabel_, 0, 0);
    grid->addLayout(offsetRow, 0, 1);

    // Adds one caption and its value to a grid row and returns both, so that std::tie can store
    // them in the members. The object names are the control ids written as text.
    auto resultRow = [&](int row, int labelId, const char* text, int valueId) {
        auto* label = new QLabel(QString::fromUtf8(text), offsetPanel_);
        label->setObjectName(QString::number(labelId));
        auto* value = new QLabel(QString::fromUtf8(kNoValue), offsetPanel_);
        value->setObjectName(QString::number(valueId));
        // Room for about 20 characters keeps the column from changing width with each short text.
        value->setMinimumWidth(20 * unitX);
        grid->addWidget(label, row, 0);
        grid->addWidget(value, row, 1);
        return std::pair{label, value};
    };
    std::tie(selectedLabel_, selected_) =
        resultRow(1, kIdSelectedLabel, "1st point using selected time offset: ", kIdSelected);
    std::tie(launchLabel_, launch_) = resultRow(
        2, kIdLaunchLabel, "1st point with time zone setting used at launch: ", kIdLaunch);
    std::tie(utcLabel_, utc_) = resultRow(3, kIdUtcLabel, "1st point in UTC (GMT): ", kIdUtc);
    grid->setColumnStretch(1, 1);
    layout->addWidget(offsetPanel_);

    auto* buttons = new QHBoxLayout;
    auto* selectAll = new QPushButton(QStringLiteral("&Select All"), this);
    selectAll->setObjectName(QString::number(kIdSelectAll));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(kIdOk));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(kIdCancel));
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QString::number(kIdHelp));
    // Help is the application's command, as in every dialog of the suite.
    connect(help, &QPushButton::clicked, this, [] { PreferencesEvents::Instance().RequestHelp(); });
    // Push buttons in a dialog are auto-default unless told otherwise, and the focused one would
    // take Enter from OK.
    for (QPushButton* button : {selectAll, ok, cancel, help}) button->setAutoDefault(false);
    ok->setDefault(true);
    buttons->addWidget(selectAll);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    setMinimumWidth(230 * unitX / 4);

    connect(selectAll, &QPushButton::clicked, this, &CSelectSeriesDlg::OnSelectAll);
    connect(ok, &QPushButton::clicked, this, &CSelectSeriesDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::string CSelectSeriesDlg::DefaultDateTimeText(const std::tm& tm) {
    // The user's date and time settings; the plain form only before the application has any.
    CApplicationPreferences* app = GetApplicationPreferences();
    if (!app) return platform::FormatDateTime(tm, "%m/%d/%Y %H:%M:%S");
    const std::string format =
        app->GetDateTimePreferences()->GetDateTimeFormat(false, false, 7, 7, false, '0');
    return platform::FormatDateTime(tm, format);
}

int CSelectSeriesDlg::DoModal() {
    // Reloads the controls on each call, before the dialog is executed.
    OnInitDialog();
    return platform::CurrentUi().ExecDialog(*this) == QDialog::Accepted ? platform::kIdOk
                                                                        : platform::kIdCancel;
}

bool CSelectSeriesDlg::Create(QWidget* parent) {
    // Passing the flags on keeps the dialog a window of its own; setParent without them would turn
    // it into a child embedded in the parent. Changing the parent also hides the widget, so show
    // has to come later.
    if (parent) setParent(parent, windowFlags());
    setModal(false);
    OnInitDialog();
    show();
    return true;
}

void CSelectSeriesDlg::OnInitDialog() {
    // Stored minutes become hours: 330 gives 5.5. This must precede UpdateData, which writes the
    // offset into the field.
    if (taggedFile_) m_Offset = taggedFile_->storedOffsetMinutes / 60.0;
    UpdateData(false);

    list_->clear();
    const std::uint16_t count = measurements_ ? measurements_->GetCount() : 0;
    for (std::uint16_t i = 0; i < count; ++i) {
        const MeasDescriptor& m = (*measurements_)[i];
        // Line i stands for measurement i, and OnOK relies on that order. Name "Temp", units "C"
        // and channels "1" give " Temp (C)", a tab and "1"; the tab is where TabCheckDelegate
        // splits the line.
        const std::string line =
            " " + FieldText(m.name) + " (" + FieldText(m.units) + ")\t" + FieldText(m.channels);
        auto* item = new QListWidgetItem(platform::FromWindows1252(line), list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m.shown ? Qt::Checked : Qt::Unchecked);
    }

    // Connected after the first filling of the field, so that this does not count as a change by
    // the user. The unique connection keeps a second run from calling the slot twice per change.
    connect(offset_, &QLineEdit::textChanged, this, &CSelectSeriesDlg::OnChangeOffset,
            Qt::UniqueConnection);

    const bool tagged = taggedFile_ != nullptr;
    if (tagged) {
        const platform::CalTime point0 = taggedFile_->point0Utc;
        m_UtcText = FormatUtc(point0);
        utc_->setText(m_UtcText);
        // The offset is added to the time itself and the sum formatted as UTC, so this computer's
        // zone plays no part; 5.5 hours add 19800 seconds. The text shows the stored offset and
        // does not follow later changes of the field.
        launch_->setText(FormatUtc(point0 + std::llround(m_Offset * 3600.0)));
        m_SelectedText = SelectedText();
        selected_->setText(m_SelectedText);
        spin_->SetRange(static_cast<int>(kMinOffset), static_cast<int>(kMaxOffset));
        // The spin counts whole hours: an offset of 5.5 puts it at 5, while the field goes on
        // showing 5.5.
        spin_->SetPos(static_cast<int>(m_Offset));
    }
    for (QWidget* control : {static_cast<QWidget*>(offsetLabel_), static_cast<QWidget*>(offset_),
                             static_cast<QWidget*>(spin_), static_cast<QWidget*>(selectedLabel_),
                             static_cast<QWidget*>(selected_), static_cast<QWidget*>(launchLabel_),
                             static_cast<QWidget*>(launch_), static_cast<QWidget*>(utcLabel_),
                             static_cast<QWidget*>(utc_)})
        control->setVisible(tagged);
    offsetPanel_->setVisible(tagged);
    // Without a tagged file the offset panel is hidden and the list is made taller instead.
    list_->setFixedHeight(baseListHeight_ + (tagged ? 0 : kListGrowth));
    // The layout must take in the changed visibility and height before adjustSize asks it for a
    // size. The header is placed last, from the widths that result.
    layout()->activate();
    adjustSize();
    PlaceHeader();
}

// False writes the members into the controls; true reads the controls back, and returns false
// after a message if the offset is not acceptable.
bool CSelectSeriesDlg::UpdateData(bool saveAndValidate) {
    if (!saveAndValidate) {
        path_->setText(m_Path);
        offset_->setText(QString::fromStdString(platform::GeneralText(m_Offset, 6)));
        utc_->setText(m_UtcText.isEmpty() ? QString::fromUtf8(kNoValue) : m_UtcText);
        selected_->setText(m_SelectedText.isEmpty() ? QString::fromUtf8(kNoValue) : m_SelectedText);
        return true;
    }
    m_Path = path_->text();
    double offset = 0.0;
    std::string rest;
    // Only blanks may follow the number: "5.5 " passes and "5.5h" is refused, although
    // OnChangeOffset previews the latter as 5.5. An untagged file goes through the same test, on
    // the text OnInitDialog put into the hidden field.
    const bool number = ReadNumber(offset_->text(), offset, rest) &&
                        std::all_of(rest.begin(), rest.end(), [](char c) {
                            return std::isspace(static_cast<unsigned char>(c)) != 0;
                        });
    if (!number) {
        Message(kEnterNumber);
        // The whole entry is selected so that the next key replaces it.
        offset_->setFocus();
        offset_->selectAll();
        return false;
    }
    // Not a number is outside every range.
    if (!InOffsetRange(offset)) {
        Message(kEnterOffset);
        offset_->setFocus();
        offset_->selectAll();
        return false;
    }
    m_Offset = offset;
    m_UtcText = utc_->text();
    m_SelectedText = selected_->text();
    return true;
}

// Runs on each change of the field, also in the middle of typing, so it reports through the
// preview text and opens no message. An empty field or a lone minus sign counts as 0. Out of
// range, the member falls back to 0 but the field keeps its text, so OnOK still reads and refuses
// it.
void CSelectSeriesDlg::OnChangeOffset() {
    if (!taggedFile_) return;
    double value = 0.0;
    std::string rest;
    if (!ReadNumber(offset_->text(), value, rest)) value = 0.0;
    if (!InOffsetRange(value)) {
        m_Offset = 0.0;
        m_SelectedText = QString::fromUtf8(kBadOffset);
    } else {
        // Must be set first, because SelectedText reads the member and not the field.
        m_Offset = value;
        m_SelectedText = SelectedText();
    }
    selected_->setText(m_SelectedText);
}

void CSelectSeriesDlg::OnSelectAll() {
    for (int i = 0; i < list_->count(); ++i) list_->item(i)->setCheckState(Qt::Checked);
}

void CSelectSeriesDlg::OnOK() {
    const std::uint16_t count = measurements_ ? measurements_->GetCount() : 0;
    // The smaller count keeps both the array and the list within bounds, should the measurements
    // have changed since the list was filled.
    const int lines = std::min<int>(count, list_->count());
    bool any = false;
    for (int i = 0; i < lines; ++i) any = any || list_->item(i)->checkState() == Qt::Checked;
    if (!any) {
        Message(kNoSelection);
        return;
    }
    // Nothing is stored unless every field is accepted: Cancel must still find it all as it
    // was.
    if (!UpdateData(true)) return;
    for (int i = 0; i < lines; ++i)
        (*measurements_)[static_cast<std::uint16_t>(i)].shown =
            list_->item(i)->checkState() == Qt::Checked ? 1 : 0;
    if (taggedFile_) {
        taggedFile_->storedOffsetMinutes = OffsetHoursToMinutes(m_Offset);
        // The zone is asked for at point 0 and not at the present moment, as the offset of a zone
        // can change over the year.
        taggedFile_->storedLocalZoneMinutes = LocalZoneOffsetMinutes(taggedFile_->point0Utc);
    }
    QDialog::accept();
}

int CSelectSeriesDlg::GetTabStop() const {
    // In pixels from the left edge of a line's text, not from the edge of the list.
    return TabStopFor(list_->width(), list_->fontMetrics().averageCharWidth());
}

void CSelectSeriesDlg::PlaceHeader() {
    // The header spans the list's width, so its stop is the list's.
    const int width = header_->width();
    const int tab = TabStopFor(width, list_->fontMetrics().averageCharWidth());
    // Where a line's text begins depends on the style's check box and margins, so the style is
    // asked about a made-up checkable item with the list's font and inner width.
    QStyleOptionViewItem option;
    option.initFrom(list_->viewport());
    option.rect = QRect(0, 0, std::max(1, width - 2 * list_->frameWidth()),
                        list_->fontMetrics().height() + 4);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.checkState = Qt::Checked;
    option.text = QStringLiteral("x");
    option.font = list_->font();
    option.fontMetrics = list_->fontMetrics();
    option.widget = list_;
    const int textLeft =
        list_->frameWidth() +
        list_->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, list_).left();
    const int height = header_->height();
    // With text starting at 24, a stop of 268 and a width of 400, the second label starts at 292
    // and is 108 wide, and the first is 267 wide, one pixel short of it. The limits keep both
    // widths from going negative in a very narrow dialog.
    const int second = std::min(textLeft + tab, width);
    seriesLabel_->setGeometry(textLeft, 0, std::max(0, second - textLeft - 1), height);
    channelsLabel_->setGeometry(second, 0, std::max(0, width - second), height);
}

QString CSelectSeriesDlg::FormatUtc(platform::CalTime t) const {
    const std::time_t time = static_cast<std::time_t>(t);
    std::tm tm{};
    // gmtime_r fills the caller's own structure and returns null when the year does not fit, which
    // shows as no value.
    if (!gmtime_r(&time, &tm)) return QString::fromUtf8(kNoValue);
    return TimeText(format_, tm);
}

QString CSelectSeriesDlg::FormatLocal(platform::CalTime t) const {
    std::tm tm{};
    // A time that cannot be converted shows as no value.
    if (!platform::ToLocal(t, tm)) return QString::fromUtf8(kNoValue);
    return TimeText(format_, tm);
}

// Point 0 shifted by the offset, shown as the graph shows tagged times: local time made
// up for by the computer's zone at point 0.
QString CSelectSeriesDlg::SelectedText() const {
    // The tagged file must be set; callers test for it. Take a point at 12:00 UTC, an offset of
    // 5.5 and a computer one hour ahead of UTC: adding 5:30 and taking off 1:00 gives 16:30, which
    // the conversion to local time shows as 17:30.
    const platform::CalTime point0 = taggedFile_->point0Utc;
    return FormatLocal(point0 + std::llround(m_Offset * 3600.0) +
                       static_cast<platform::CalTime>(LocalZoneOffsetMinutes(point0)) * 60);
}

void CSelectSeriesDlg::Message(const char* text) {
    const QString message = QString::fromUtf8(text);
    // A handler, when set, takes the text in place of the message box, so no modal window opens.
    if (showMessage_) {
        showMessage_(message);
        return;
    }
    platform::CurrentUi().MessageBox(this, message, QGuiApplication::applicationDisplayName(),
                                     platform::MessageButtons::Ok, platform::MessageIcon::Warning);
}

}  // namespace pallix
