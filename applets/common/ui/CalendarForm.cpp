/*
 * Lets the user pick a date through number fields, arrows and a month grid, with the calendar
 * widget holding the current date. Typed numbers take effect on Enter, arrow clicks through Spin;
 * both set elements of the calendar, whose change event updates SelectedDate and rewrites the
 * fields and the long date line. SelectedDate must be set before the dialog is shown, as the show
 * event loads the grid from it.
 */
#include "applets/common/ui/CalendarForm.h"

#include <QKeyEvent>
#include <cmath>

#include "applets/common/Utilities.h"
#include "applets/common/ui/ConvertError.h"

namespace pallix::applets {

namespace {

// SelectedDate counts days from here: 1 is 31 December 1899 and 45292 is 1 January 2024.
const QDate kDayZero(1899, 12, 30);

QLabel* Caption(QWidget* parent, const char* text, int x) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setGeometry(x, 8, 60, 16);
    return label;
}

}  // namespace

TCalendarDialog::TCalendarDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("CalendarDialog"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(340, 251);
    YearLabel = Caption(this, "Year", 24);
    MonthLabel = Caption(this, "Month", 134);
    DayLabel = Caption(this, "Day", 226);
    const auto field = [this](int x, int width) {
        auto* edit = new TARGRightJustEdit(this);
        edit->setGeometry(x, 26, width, 22);
        // The key rules live in the dialog's eventFilter, which sees a key before the field does.
        edit->installEventFilter(this);
        return edit;
    };
    const auto spin = [this](int x) {
        auto* button = new TCSpinButton(this);
        button->setGeometry(x, 26, 16, 22);
        return button;
    };
    YearEdit = field(24, 52);
    YearSpinButton = spin(77);
    MonthEdit = field(134, 36);
    MonthSpinButton = spin(171);
    DayEdit = field(226, 36);
    DaySpinButton = spin(263);
    YearSpinButton->OnUpClick = [this] { YearSpinButtonUpClick(); };
    YearSpinButton->OnDownClick = [this] { YearSpinButtonDownClick(); };
    MonthSpinButton->OnUpClick = [this] { MonthSpinButtonUpClick(); };
    MonthSpinButton->OnDownClick = [this] { MonthSpinButtonDownClick(); };
    DaySpinButton->OnUpClick = [this] { DaySpinButtonUpClick(); };
    DaySpinButton->OnDownClick = [this] { DaySpinButtonDownClick(); };
    Label3 = new QLabel(this);
    Label3->setGeometry(24, 52, 292, 16);
    Label3->setAlignment(Qt::AlignCenter);
    CCalendar1 = new TCCalendar(this);
    CCalendar1->setGeometry(8, 70, 324, 142);
    CCalendar1->setNavigationBarVisible(false);
    // Connected after the fields and Label3 exist, because a change ends in ShowDate, which writes
    // to them.
    CCalendar1->OnChange = [this] { CCalendar1Change(); };
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(88, 219, 75, 25);
    Button1->setDefault(true);
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setGeometry(177, 219, 75, 25);
    Button2->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, [this] { done(1); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(2); });
}

void TCalendarDialog::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TCalendarDialog::FormShow() {
    // The whole date at once: element by element would pass through days the month lacks.
    CCalendar1->SetCalendarDate(kDayZero.addDays(static_cast<qint64>(std::floor(SelectedDate))));
    // Needed when the grid already stood on this date: no change event comes then, and the fields
    // would keep their old text.
    ShowDate();
}

// The count is whole days, so a time of day held in SelectedDate is gone once the date moves.
void TCalendarDialog::CCalendar1Change() {
    SelectedDate = static_cast<double>(kDayZero.daysTo(CCalendar1->CalendarDate()));
    ShowDate();
}

void TCalendarDialog::ShowDate() {
    YearEdit->setText(QString::number(CCalendar1->Year()));
    MonthEdit->setText(QString::number(CCalendar1->Month()));
    DayEdit->setText(QString::number(CCalendar1->Day()));
    // English names whatever the locale, as the platform's long date format gives them.
    Label3->setText(
        QLocale::c().toString(CCalendar1->CalendarDate(), QStringLiteral("dddd, MMMM d, yyyy")));
}

void TCalendarDialog::YearEditKeyPress(char& key) { KeyPress(YearEdit, 4, kYear, key); }
void TCalendarDialog::MonthEditKeyPress(char& key) { KeyPress(MonthEdit, 2, kMonth, key); }
// Four characters, as the year has, not two.
void TCalendarDialog::DayEditKeyPress(char& key) { KeyPress(DayEdit, 4, kDay, key); }

// Sets key to 0 when the field must not receive it; eventFilter turns that into a swallowed event.
void TCalendarDialog::KeyPress(TARGRightJustEdit* field, int limit, Element element, char& key) {
    if (key == '\r') {
        // Enter takes the number also when the field is full, which is when a year is whole.
        key = 0;
        // Text that yields no number leaves the calendar as it was.
        const auto value = StrToInt(this, field->text());
        if (!value) return;
        if (element == kYear) CCalendar1->SetYear(*value);
        if (element == kMonth) CCalendar1->SetMonth(*value);
        if (element == kDay) CCalendar1->SetDay(*value);
        return;
    }
    // Only what would make the text longer than its limit is swallowed, so that a full
    // field can still be corrected.
    if (key == '\b') return;
    // Selected text counts as gone, since typing replaces it. With "2024" and nothing selected the
    // length would be 5, over the limit of 4; with one digit selected it is 4 and the key passes.
    const int length = field->text().size() - field->selectedText().size() + 1;
    if (length > limit) key = 0;
}

// Serves all three fields, not just the year: the left and right arrow keys are swallowed.
void TCalendarDialog::YearEditKeyDown(int& key) {
    if (key == Qt::Key_Left || key == Qt::Key_Right) key = 0;
}

// Moves one element by delta without carrying into the others; the day alone may be lowered to fit
// the new month. The new date is checked first, and a result of 2 leaves everything unchanged.
void TCalendarDialog::Spin(Element element, int delta) {
    int year = CCalendar1->Year(), month = CCalendar1->Month(), day = CCalendar1->Day();
    (element == kYear ? year : element == kMonth ? month : day) += delta;
    const int check = ValidateDate(year, month, day);
    if (check == 2) return;
    if (check == 1) {
        if (element == kDay) return;
        const int last = DaysInMonth(year, month);
        // No length known for the month (the year 2100): no day to move to.
        if (last == 0) return;
        // The day goes first, as the calendar refuses a date that does not exist. Month up from 31
        // March: last is 30, the grid moves to 30 March, then to 30 April. This raises two change
        // events, and the lowered day stays.
        CCalendar1->SetDay(last);
    }
    if (element == kYear) CCalendar1->SetYear(year);
    if (element == kMonth) CCalendar1->SetMonth(month);
    if (element == kDay) CCalendar1->SetDay(day);
}

// Returning true keeps the key from the field. Enter ends here too, so it takes over the typed
// number and does not press the default OK button.
bool TCalendarDialog::eventFilter(QObject* watched, QEvent* event) {
    auto* field = dynamic_cast<TARGRightJustEdit*>(watched);
    if (!field || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* press = static_cast<QKeyEvent*>(event);
    int code = press->key();
    YearEditKeyDown(code);
    if (code == 0) return true;
    char key = 0;
    if (press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter)
        key = '\r';
    else if (press->key() == Qt::Key_Backspace)
        key = '\b';
    else if (press->text().size() == 1 && press->text()[0].isPrint())
        key = press->text()[0].toLatin1() ? press->text()[0].toLatin1() : '?';
    else
        return QDialog::eventFilter(watched, event);
    if (field == YearEdit) YearEditKeyPress(key);
    if (field == MonthEdit) MonthEditKeyPress(key);
    if (field == DayEdit) DayEditKeyPress(key);
    return key == 0;
}

}  // namespace pallix::applets
