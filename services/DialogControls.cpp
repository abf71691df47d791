/*
 * Reads and checks text fields for the dialogs and prepares date-time fields. Two parsers turn a
 * field's text into a number and write it out only on success; the Read functions wrap them and
 * add the range checks. A refusal ends in RefuseField, whose false the caller can return directly.
 * Its message goes through CurrentUi, so an installed replacement receives it too.
 */
#include "services/DialogControls.h"

#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/NumberText.h"
#include "platform/qt/UiServices.h"

namespace pallix {

namespace {

// Only blanks around the text that was read.
bool OnlyBlanks(const char* p, const char* end) {
    // The text is UTF-8, and isspace is undefined for negative values, hence the cast.
    for (; p < end; ++p)
        if (!std::isspace(static_cast<unsigned char>(*p))) return false;
    return true;
}

const char* SkipBlanks(const char* p, const char* end) {
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    return p;
}

// from_chars ignores the locale, so the decimal sign is a point: "1,5" stops at the comma and is
// refused.
bool ParseDouble(const QString& text, double& value) {
    const std::string bytes = text.toStdString();
    const char* p = SkipBlanks(bytes.data(), bytes.data() + bytes.size());
    const char* end = bytes.data() + bytes.size();
    bool negative = false;
    // from_chars takes no leading plus, so the sign is removed here and applied at the end: "-2.5"
    // is parsed as 2.5 and stored as -2.5.
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    double parsed = 0;
    const auto [next, error] = std::from_chars(p, end, parsed, std::chars_format::general);
    // Infinities and not-a-numbers are no numbers to a field.
    if (error != std::errc() || next == p || !std::isfinite(parsed) || !OnlyBlanks(next, end))
        return false;
    value = negative ? -parsed : parsed;
    return true;
}

bool ParseUnsigned(const QString& text, unsigned& value) {
    const std::string bytes = text.toStdString();
    const char* end = bytes.data() + bytes.size();
    const char* p = SkipBlanks(bytes.data(), end);
    if (p < end && *p == '+') ++p;
    unsigned parsed = 0;
    // For an unsigned type from_chars accepts no minus and reports a number that is too large, so
    // both are refused, as is "12.5", which stops at the point.
    const auto [next, error] = std::from_chars(p, end, parsed);
    if (error != std::errc() || next == p || !OnlyBlanks(next, end)) return false;
    value = parsed;
    return true;
}

}  // namespace

bool RefuseField(QWidget* dialog, QLineEdit* edit, const QString& text) {
    ShowFieldMessage(dialog, text);
    // After the message, since the modal box takes the focus while it is open.
    edit->setFocus();
    edit->selectAll();
    return false;
}

void ShowFieldMessage(QWidget* dialog, const QString& text) {
    platform::CurrentUi().MessageBox(dialog, text, QGuiApplication::applicationDisplayName(),
                                     platform::MessageButtons::Ok, platform::MessageIcon::Warning);
}

bool ReadDouble(QWidget* dialog, QLineEdit* edit, double& value) {
    if (ParseDouble(edit->text(), value)) return true;
    return RefuseField(dialog, edit, QString::fromUtf8(kEnterNumber));
}

bool ReadDoubleInRange(QWidget* dialog, QLineEdit* edit, double low, double high, double& value) {
    if (!ReadDouble(dialog, edit, value)) return false;
    // Both ends are allowed. The parsed number is already in value when the range refuses it, so
    // callers must not use value after false.
    if (value >= low && value <= high) return true;
    return RefuseField(
        dialog, edit,
        QString::fromUtf8(kEnterNumberBetween)
            .arg(QString::fromStdString(platform::GeneralText(low, kDoubleDigits)),
                 QString::fromStdString(platform::GeneralText(high, kDoubleDigits))));
}

bool ReadUnsigned(QWidget* dialog, QLineEdit* edit, unsigned& value) {
    if (ParseUnsigned(edit->text(), value)) return true;
    return RefuseField(dialog, edit, QString::fromUtf8(kEnterUnsigned));
}

bool ReadUnsignedInRange(QWidget* dialog, QLineEdit* edit, unsigned low, unsigned high,
                         unsigned& value) {
    if (!ReadUnsigned(dialog, edit, value)) return false;
    if (value >= low && value <= high) return true;
    return RefuseField(
        dialog, edit,
        QString::fromUtf8(kEnterIntegerBetween).arg(QString::number(low), QString::number(high)));
}

bool CheckLength(QWidget* dialog, QLineEdit* edit, int limit) {
    // size() counts UTF-16 units, so a character outside the basic plane counts as two.
    if (edit->text().size() <= limit) return true;
    return RefuseField(dialog, edit, QString::fromUtf8(kEnterNoMoreThan).arg(limit));
}

// Goes through the picture in quoted pieces and runs of one letter: "h:mm:ss tt" becomes "h:mm:ss
// AP", and "gg" disappears.
QString PictureToDisplayFormat(const std::string& picture) {
    QString out;
    for (std::size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        if (c == '\'') {
            const std::size_t end = picture.find('\'', i + 1);
            // Quoted text keeps its quotes, which Qt reads the same way; an unclosed quote takes
            // the rest of the picture.
            const std::size_t stop = end == std::string::npos ? picture.size() : end + 1;
            out += QString::fromLatin1(picture.substr(i, stop - i));
            i = stop;
            continue;
        }
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) ++run;
        if (c == 't')
            out += QStringLiteral("AP");
        else if (c != 'g')
            out += QString(static_cast<int>(run), QLatin1Char(c));
        // The whole run is consumed at once, so "tt" gives one AP and not two.
        i += run;
    }
    return out;
}

void FitWidestDateTime(QDateTimeEdit& field) {
    const QFontMetrics metrics(field.font());
    const QString format = field.displayFormat();
    const QString shortest = field.minimumDateTime().toString(format);
    // Day, month, hour, minute and second all have two digits here; hour 22 does so on a 12-hour
    // clock too, as 10.
    const QString widest =
        QDateTime(QDate(2000, 12, 28), QTime(22, 58, 58), Qt::UTC).toString(format);
    const int extra = metrics.horizontalAdvance(widest) - metrics.horizontalAdvance(shortest);
    // The hint already has room for the frame and arrows, so only the difference is added: texts
    // of 130 and 118 pixels give 12.
    if (extra > 0) field.setMinimumWidth(field.sizeHint().width() + extra);
}

}  // namespace pallix
