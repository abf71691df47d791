/*
 * Supplies the pieces that launch dialogs assemble: labelled fields, the button column, date and
 * time pickers, the clock line and the check of a delayed start. The functions keep no state; the
 * widgets they create belong to the dialog or parent passed in. The user's strftime-style formats
 * drive both the pickers' display and the texts in labels and messages. Wall-clock values travel
 * as LaunchDateTime and become QDateTime where they are shown or compared.
 */
#include "devices/ui/LaunchDlgParts.h"

#include <QDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>
#include <utility>

#include "devices/ui/DelayIntervalCtrl.h"
#include "platform/DateTimeFormat.h"
#include "platform/qt/UiServices.h"
#include "services/DialogControls.h"
#include "services/preferences/DateTimePicture.h"

namespace pallix {

namespace {

// A time format without its AM/PM marker and with a 24-hour clock.
std::string Force24Hour(std::string format) {
    // Both spellings need their own pass, since "%I" does not occur inside "%#I". Just the last
    // letter changes, so the '#' flag survives: "%#I:%M:%S %p" becomes "%#H:%M:%S %p".
    for (const char* twelve : {"%#I", "%I"}) {
        for (std::size_t at = format.find(twelve); at != std::string::npos;
             at = format.find(twelve, at))
            format[at + std::string(twelve).size() - 1] = 'H';
    }
    // The blanks before the marker go with it. In "%#H:%M:%S %p" the marker is at 10 and the blank
    // at 9, so three characters are erased and "%#H:%M:%S" is left.
    for (std::size_t at = format.find("%p"); at != std::string::npos; at = format.find("%p")) {
        std::size_t from = at;
        while (from > 0 && format[from - 1] == ' ') --from;
        format.erase(from, at + 2 - from);
    }
    // A marker that led the time leaves a blank in front.
    const std::size_t first = format.find_first_not_of(' ');
    // A format with nothing but blanks left becomes empty.
    format.erase(0, first == std::string::npos ? format.size() : first);
    return format;
}

// Converts Qt's numbering to that of std::tm: years count from 1900, and months and days of the
// year from 0.
std::tm ToTm(const QDateTime& wall) {
    std::tm tm{};
    tm.tm_year = wall.date().year() - 1900;
    tm.tm_mon = wall.date().month() - 1;
    tm.tm_mday = wall.date().day();
    tm.tm_hour = wall.time().hour();
    tm.tm_min = wall.time().minute();
    tm.tm_sec = wall.time().second();
    // Qt numbers Monday 1 to Sunday 7, while std::tm wants Sunday as 0; the remainder turns 7 into
    // 0 and leaves the other days alone.
    tm.tm_wday = wall.date().dayOfWeek() % 7;
    tm.tm_yday = wall.date().dayOfYear() - 1;
    return tm;
}

CDelayDateTimeCtrl* MakePicker(QWidget* parent, const std::string& format) {
    auto* picker = new CDelayDateTimeCtrl(parent);
    // The format takes two steps, first to a date-time picture and then to the notation Qt's
    // editor understands.
    picker->setDisplayFormat(PictureToDisplayFormat(FormatToPicture(format)));
    return picker;
}

}  // namespace

QLineEdit* AddReadOnlyField(QDialog& dialog, QGridLayout& grid, int row, const QString& label,
                            int id) {
    grid.addWidget(new QLabel(label, &dialog), row, 0);
    auto* field = Named(new QLineEdit(&dialog), id);
    field->setReadOnly(true);
    grid.addWidget(field, row, 1);
    return field;
}

QLineEdit* MakeLaunchTextEdit(QDialog& dialog, int id, int limit) {
    auto* edit = Named(new QLineEdit(&dialog), id);
    // The edit is the validator's parent, so the two are destroyed together.
    edit->setValidator(new MaxLengthValidator(limit, edit));
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(limit, QLatin1Char('n'))));
    return edit;
}

QLineEdit* BuildLaunchDescriptionRow(QDialog& dialog, QGridLayout& grid, int id, int limit) {
    auto* label = new QLabel(QStringLiteral("&Description:"), &dialog);
    grid.addWidget(label, 3, 0);
    QLineEdit* description = MakeLaunchTextEdit(dialog, id, limit);
    label->setBuddy(description);
    grid.addWidget(description, 3, 1, 1, 3);
    return description;
}

// The column has no parent yet; the caller must add it to a layout. The actions are moved into a
// local table, and each connection keeps its own copy, so they outlive this call.
QVBoxLayout* BuildLaunchButtons(QDialog& dialog, std::function<void()> start,
                                std::function<void()> cancel, std::function<void()> help) {
    auto* column = new QVBoxLayout;
    const struct {
        const char* text;
        int id;
        std::function<void()> action;
    } buttons[] = {{"&Start", kIdLaunchStart, std::move(start)},
                   {"Cancel", kIdLaunchCancel, std::move(cancel)},
                   {"Help", kIdLaunchHelp, std::move(help)}};
    for (const auto& entry : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(entry.text), &dialog);
        button->setObjectName(QString::number(entry.id));
        button->setDefault(entry.id == kIdLaunchStart);
        // The dialog is the connection's context, so an action is no longer called once the dialog
        // is gone.
        QObject::connect(button, &QPushButton::clicked, &dialog, entry.action);
        column->addWidget(button);
    }
    column->addStretch(1);
    return column;
}

QDateTime LaunchToPicker(const LaunchDateTime& value) {
    // UTC has no clock changes, so a wall time such as 02:30 stays valid and unshifted on a night
    // when local clocks skip that hour.
    return QDateTime(QDate(value.year, value.month, value.day),
                     QTime(value.hour, value.minute, value.second), Qt::UTC);
}

// Nothing is validated here: an invalid value yields a date of zeros, which LaunchToPicker turns
// back into an invalid value.
LaunchDateTime LaunchFromPicker(const QDateTime& value) {
    const QDate d = value.date();
    const QTime t = value.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

CDelayDateTimeCtrl* MakeLaunchDatePicker(QWidget* parent, const DeviceDlgServices& services) {
    CDelayDateTimeCtrl* picker = MakePicker(parent, services.GetDateTimeFormats().date);
    picker->setCalendarPopup(true);
    // Fitted after the display format is set, because the format decides which text is the widest.
    FitWidestDateTime(*picker);
    return picker;
}

CDelayDateTimeCtrl* MakeLaunchTimePicker(QWidget* parent, const DeviceDlgServices& services,
                                         bool force24Hour) {
    std::string format = services.GetDateTimeFormats().time;
    // A duration has no morning or afternoon, so the 12-hour clock and its marker are taken out of
    // the user's format.
    if (force24Hour) format = Force24Hour(format);
    CDelayDateTimeCtrl* picker = MakePicker(parent, format);
    FitWidestDateTime(*picker);
    return picker;
}

QString FormatLaunchDate(const DeviceDlgServices& services, const std::tm& tm) {
    return QString::fromStdString(platform::FormatDateTime(tm, services.GetDateTimeFormats().date));
}

QString FormatLaunchTime(const DeviceDlgServices& services, const std::tm& tm) {
    return QString::fromStdString(platform::FormatDateTime(tm, services.GetDateTimeFormats().time));
}

void ShowLaunchClock(QLabel* label, const DeviceDlgServices& services, platform::CalTime now) {
    std::tm local{};
    if (!label || !platform::ToLocal(now, local)) return;
    label->setText(FormatLaunchDate(services, local) + QStringLiteral("  ") +
                   FormatLaunchTime(services, local));
}

bool CheckLaunchDelay(QWidget* dialog, const DeviceDlgServices& services, platform::CalTime now,
                      const LaunchDateTime& date, const LaunchDateTime& time, QWidget* datePicker) {
    // Compared as the pickers show them: wall-clock values, 97 calendar days apart.
    const QDateTime from = LaunchToPicker(LaunchDateTime::FromTime(now));
    // Adding days keeps the time of day: from 1 March 10:00:00 the latest start is 6 June
    // 10:00:00, also where the clocks change in between.
    const QDateTime latest = from.addDays(kLatestLaunchStartDays);
    const QDateTime chosen =
        LaunchToPicker({date.year, date.month, date.day, time.hour, time.minute, time.second});
    // Both ends are accepted, and a date or time that does not exist is refused like one out of
    // range.
    if (chosen.isValid() && chosen >= from && chosen <= latest) return true;
    const std::tm first = ToTm(from);
    const std::tm last = ToTm(latest);
    QString text = QString::fromLatin1(kInvalidLaunchDelay);
    // Each pass replaces the first "%s" still left, so the order of this list must match the order
    // of the places in the message: first date and time, then last date and time.
    for (const QString& part :
         {FormatLaunchDate(services, first), FormatLaunchTime(services, first),
          FormatLaunchDate(services, last), FormatLaunchTime(services, last)})
        text.replace(text.indexOf(QStringLiteral("%s")), 2, part);
    platform::CurrentUi().MessageBox(dialog, text, QGuiApplication::applicationDisplayName(),
                                     platform::MessageButtons::Ok, platform::MessageIcon::Warning);
    // The focus moves after the message box has closed, so the user lands on the field to correct;
    // callers without a date picker pass null.
    if (datePicker) datePicker->setFocus();
    return false;
}

}  // namespace pallix
