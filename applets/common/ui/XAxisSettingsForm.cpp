/*
 * Lays out the X axis dialog as a maximum date row, a minimum date row and an increment row, and
 * lets spin buttons and a calendar edit their text. The field tags tie it together: the
 * constructor numbers the fields 1 to 16, and the spin handling works out from a tag which row and
 * which unit it has in hand. The field arrays hold year, month, day, hour, minute and second in
 * that order, and both the spinning and the date picking index them by position. The values live
 * only as text in the fields, so each action parses them again and gives up if one does not parse.
 */
#include "applets/common/ui/XAxisSettingsForm.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <cmath>

#include "applets/common/Utilities.h"
#include "applets/common/ui/ConvertError.h"
#include "platform/qt/UiServices.h"

namespace pallix::applets {

namespace {

constexpr int kFieldHeight = 18;

// A small page of a calendar, for the buttons that open one.
QIcon CalendarIcon() {
    // A new pixmap has undefined contents, so it is made transparent before the page is drawn.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(0x80, 0, 0));
    for (int y = 8; y <= 12; y += 2)
        for (int x = 3; x <= 12; x += 3) p.drawPoint(x, y);
    return QIcon(pixmap);
}

// One row of fields on a white strip, the separators between them as white labels.
class FieldRow {
  public:
    // The strip belongs to its Qt parent, so it and its fields outlive this short-lived layout
    // helper. Fields start 2 pixels in, and x_ moves right by each width added.
    FieldRow(QWidget* parent, int x, int y) : strip_(new QFrame(parent)), x_(2) {
        strip_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        strip_->setAutoFillBackground(true);
        QPalette palette = strip_->palette();
        palette.setColor(QPalette::Window, Qt::white);
        strip_->setPalette(palette);
        strip_->move(x, y);
    }
    TARGRightJustEdit* Field(int tag, const char* text, int width) {
        auto* edit = new TARGRightJustEdit(strip_);
        edit->Tag = tag;
        edit->setFrame(false);
        edit->setText(QString::fromLatin1(text));
        edit->setGeometry(x_, 2, width, kFieldHeight);
        x_ += width;
        return edit;
    }
    void Separator(const char* text, int width) {
        auto* label = new QLabel(QString::fromLatin1(text), strip_);
        label->setAutoFillBackground(true);
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(x_, 2, width, kFieldHeight);
        x_ += width;
    }
    // The strip's right edge in its parent.
    int Finish() {
        // Leaves the same 2 pixels after the last field and below the fields as there are before
        // and above them.
        strip_->resize(x_ + 2, kFieldHeight + 4);
        // QRect::right() is left + width - 1, hence the 1. A date row ends with x_ at 178, so its
        // strip is 180 wide and, placed at 44, gives 224.
        return strip_->geometry().right() + 1;
    }

  private:
    QFrame* strip_;
    int x_;
};

// Rows 0 and 1 take six tags each, 1 to 6 and 7 to 12; row 2 has only four, 13 to 16, and so needs
// its own test.
bool InRow(int tag, int row) { return row == 2 ? tag >= 13 && tag <= 16 : (tag - 1) / 6 == row; }

}  // namespace

TXAxisSettingsDialog::TXAxisSettingsDialog(QWidget* parent)
    : TAxisSettingsDialog(" X Axis Settings", 328, 236, parent) {
    AutomaticCheckBox->move(12, 8);
    AutomaticMaximumCheckBox->move(28, 30);
    AutomaticMinimumCheckBox->move(28, 80);
    InvertedCheckBox->move(12, 128);
    AutomaticIncrementCheckBox->move(12, 150);

    // Builds one date row with six consecutive tags from firstTag, then sets the spin button and
    // the calendar button to the right of the strip. The widgets are handed back through the
    // reference parameters.
    const auto dateRow = [this](int y, int firstTag, const char* hour,
                                std::array<TARGRightJustEdit*, 6>& fields, TCSpinButton*& spin,
                                QToolButton*& calendar) {
        FieldRow row(this, 44, y);
        fields[0] = row.Field(firstTag, "2002", 34);
        row.Separator("/", 8);
        fields[1] = row.Field(firstTag + 1, "07", 20);
        row.Separator("/", 8);
        fields[2] = row.Field(firstTag + 2, "11", 20);
        row.Separator(" ", 10);
        fields[3] = row.Field(firstTag + 3, hour, 20);
        row.Separator(":", 8);
        fields[4] = row.Field(firstTag + 4, "00", 20);
        row.Separator(":", 8);
        fields[5] = row.Field(firstTag + 5, "00", 20);
        const int right = row.Finish();
        spin = new TCSpinButton(this);
        spin->setGeometry(right + 4, y, 16, kFieldHeight + 4);
        spin->setToolTip(QStringLiteral("Change selected field"));
        calendar = new QToolButton(this);
        calendar->setIcon(CalendarIcon());
        // Without focus the button leaves the field being edited as the focused one.
        calendar->setFocusPolicy(Qt::NoFocus);
        calendar->setGeometry(right + 24, y, 24, kFieldHeight + 4);
        calendar->setToolTip(QStringLiteral("Show calendar"));
    };
    dateRow(52, 1, "12", MaxFields, CSpinButton1, SpeedButton1);
    dateRow(102, 7, "00", MinFields, CSpinButton2, SpeedButton2);
    // The named members point to the same widgets as the arrays; they are not further fields.
    MaxYearEdit = MaxFields[0], MaxMonthEdit = MaxFields[1], MaxDayEdit = MaxFields[2];
    MaxHourEdit = MaxFields[3], MaxMinuteEdit = MaxFields[4], MaxSecondEdit = MaxFields[5];
    MinYearEdit = MinFields[0], MinMonthEdit = MinFields[1], MinDayEdit = MinFields[2];
    MinHourEdit = MinFields[3], MinMinuteEdit = MinFields[4], MinSecondEdit = MinFields[5];

    FieldRow increment(this, 44, 172);
    IncDayEdit = increment.Field(13, "90", 28);
    increment.Separator("  - ", 18);
    IncHourEdit = increment.Field(14, "00", 20);
    increment.Separator(":", 8);
    IncMinuteEdit = increment.Field(15, "00", 20);
    increment.Separator(":", 8);
    IncSecondEdit = increment.Field(16, "00", 20);
    const int right = increment.Finish();
    IncFields = {IncDayEdit, IncHourEdit, IncMinuteEdit, IncSecondEdit};
    CSpinButton3 = new TCSpinButton(this);
    CSpinButton3->setGeometry(right + 4, 172, 16, kFieldHeight + 4);
    CSpinButton3->setToolTip(QStringLiteral("Change selected field"));

    CSpinButton1->OnUpClick = [this] { CSpinButton1UpClick(); };
    CSpinButton1->OnDownClick = [this] { CSpinButton1DownClick(); };
    CSpinButton2->OnUpClick = [this] { CSpinButton2UpClick(); };
    CSpinButton2->OnDownClick = [this] { CSpinButton2DownClick(); };
    CSpinButton3->OnUpClick = [this] { CSpinButton3UpClick(); };
    CSpinButton3->OnDownClick = [this] { CSpinButton3DownClick(); };
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });

    OKButton->move(80, 204);
    CancelButton->move(172, 204);

    // Remembers the last widget inside the dialog to get the focus. Focus that leaves the dialog
    // or goes nowhere does not change it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && isAncestorOf(now)) focused_ = now;
    });
}

void TXAxisSettingsDialog::AutomaticMaximumCheckBoxClick() {
    for (auto* field : MaxFields) field->setEnabled(LimitFieldOpen(*AutomaticMaximumCheckBox));
}

void TXAxisSettingsDialog::AutomaticMinimumCheckBoxClick() {
    for (auto* field : MinFields) field->setEnabled(LimitFieldOpen(*AutomaticMinimumCheckBox));
}

void TXAxisSettingsDialog::AutomaticIncrementCheckBoxClick() {
    // The increment can be typed only while it is not automatic.
    for (auto* field : IncFields) field->setEnabled(!AutomaticIncrementCheckBox->isChecked());
}

void TXAxisSettingsDialog::Spin(int row, int delta) {
    auto* field = dynamic_cast<TARGRightJustEdit*>(FocusedControl());
    // A spin button changes a field of its own row only: with a minimum field focused, the maximum
    // row's button does nothing.
    if (!field || !InRow(field->Tag, row)) return;
    const auto value = StrToInt(this, field->text());
    if (!value) return;
    const auto& date = row == 0 ? MaxFields : MinFields;
    const auto read = [this](TARGRightJustEdit* edit) { return StrToInt(this, edit->text()); };
    // The row's day shortened to the length of its month in its year.
    const auto fitDay = [&](int year, int month) {
        // Going from 29 February 2004 to 2005 turns the day into 28. A day that still fits, does
        // not parse or meets a month length of 0 keeps its text.
        const auto day = read(date[2]);
        const int last = DaysInMonth(year, month);
        if (day && last > 0 && *day > last) date[2]->setText(QString::number(last));
    };
    const int next = *value + delta;
    const bool up = delta > 0;
    // Tests the value before the step, so limits hold for steps of one: with 12 and 2, months run
    // from 1 to 12. A value beyond a limit can still be stepped back towards it.
    const auto moves = [&](int top, int bottom) { return up ? *value < top : *value >= bottom; };
    // Date rows give 0 to 5, year to second; the increment row gives 6 for days and 7 to 9 for the
    // rest. Tag 10 is (10 - 1) % 6 = 3, the minimum's hour.
    const int kind = row == 2 ? 6 + field->Tag - 13 : (field->Tag - 1) % 6;
    switch (kind) {
        case 0: {  // year
            if (!(up ? *value < 2050 : *value > 1900)) return;
            // The month is read before the year is written, so a month that does not parse leaves
            // the row untouched.
            const auto month = read(date[1]);
            if (!month) return;
            field->setText(QString::number(next));
            fitDay(next, *month);
            return;
        }
        case 1: {  // month
            if (!moves(12, 2)) return;
            const auto year = read(date[0]);
            if (!year) return;
            field->setText(QString::number(next));
            fitDay(*year, next);
            return;
        }
        case 2: {  // day
            const auto year = read(date[0]);
            if (!year) return;
            const auto month = read(date[1]);
            // The top is the length of the row's own month, so the day stops there and does not
            // carry into the next month.
            if (!month || !moves(DaysInMonth(*year, *month), 2)) return;
            break;
        }
        case 3:  // hour
        case 7:
            if (!moves(23, 1)) return;
            break;
        case 6:  // increment days
            if (!moves(120, 1)) return;
            break;
        default:  // minutes and seconds
            if (!moves(59, 1)) return;
            break;
    }
    field->setText(QString::number(next));
}

void TXAxisSettingsDialog::PickDate(const std::array<TARGRightJustEdit*, 6>& row) {
    if (!CalendarDialog) return;
    const auto year = StrToInt(this, row[0]->text());
    if (!year) return;
    const auto month = StrToInt(this, row[1]->text());
    if (!month) return;
    const auto day = StrToInt(this, row[2]->text());
    if (!day) return;
    // The date must encode before the calendar opens, since it is the calendar's starting
    // selection.
    const auto date = EncodeDate(this, *year, *month, *day);
    if (!date) return;
    CalendarDialog->SelectedDate = *date;
    // Any result but 1 leaves the fields as they were.
    if (platform::CurrentUi().ExecDialog(*CalendarDialog) != 1) return;
    // The selection counts days from 30 December 1899, with the time of day as a fraction that
    // floor drops: 37448.5 gives 11 July 2002. The row's time fields stay as they are.
    const QDate picked =
        QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(CalendarDialog->SelectedDate)));
    row[0]->setText(QString::number(picked.year()));
    row[1]->setText(QString::asprintf("%02u", static_cast<unsigned>(picked.month())));
    row[2]->setText(QString::asprintf("%02u", static_cast<unsigned>(picked.day())));
}

}  // namespace pallix::applets
