/*
 * Turns Qt's date and time formats into pictures and reads the decimal separator with them.
 * ReadSystemLocale looks first at the two globals that SetLocaleOverride sets, the failure flag
 * before the override, and only then asks QLocale and sends each format through QtFormatToPicture.
 * The globals have no lock of their own.
 */
#include "platform/qt/LocaleInfo.h"

#include <QLocale>

namespace pallix::platform {

namespace {

// Read anew on each ReadSystemLocale call, so the object must live until the override is replaced.
const LocaleConventions* g_override = nullptr;
bool g_failReads = false;

// Letters between quotes are literal text, so an 'a' in there does not make the format a 12-hour
// one.
bool HasDayPeriod(const QString& format) {
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('A') || c == QLatin1Char('a')))
            return true;
    }
    return false;
}

}  // namespace

std::string QtFormatToPicture(const QString& qtFormat) {
    // Settled before the loop because the marker may follow the hour: in "h:mm AP" the h is
    // reached first.
    const bool twelveHour = HasDayPeriod(qtFormat);
    std::string out;
    bool quoted = false;
    for (qsizetype i = 0; i < qtFormat.size(); ++i) {
        const QChar c = qtFormat[i];
        if (c == QLatin1Char('\'')) {
            // A doubled quote flips the flag twice and so leaves it unchanged, while both quotes
            // are copied.
            quoted = !quoted;
            out += '\'';
            continue;
        }
        if (quoted) {
            out += QString(c).toStdString();
            continue;
        }
        if (c == QLatin1Char('A') || c == QLatin1Char('a')) {
            // Takes the P along with the A, so that "AP" gives one "tt" just as a lone "A" does.
            if (i + 1 < qtFormat.size() && qtFormat[i + 1].toLower() == QLatin1Char('p')) ++i;
            out += "tt";
        } else if (c == QLatin1Char('t') || c == QLatin1Char('z')) {
            // Zone and milliseconds have no picture. Drop them with what only served them,
            // their brackets and the separator and blanks before them, or a locale such as
            // es_ES would write "9:05:07 ()" in every time.
            while (i + 1 < qtFormat.size() && qtFormat[i + 1] == c) ++i;
            // For "H:mm:ss (t)" out ends in '(' and ')' comes next: both go, then the blank,
            // leaving "H:mm:ss".
            const char open = out.empty() ? '\0' : out.back();
            const QChar close = QLatin1Char(open == '(' ? ')' : open == '[' ? ']' : '\0');
            if (close != QChar() && i + 1 < qtFormat.size() && qtFormat[i + 1] == close) {
                out.pop_back();
                ++i;
            }
            while (!out.empty() && out.back() == ' ') out.pop_back();
            // A comma goes with either field, a full stop only with milliseconds: "ss.zzz" leaves
            // "ss".
            if (!out.empty() && (out.back() == ',' || (c == QLatin1Char('z') && out.back() == '.')))
                out.pop_back();
            while (!out.empty() && out.back() == ' ') out.pop_back();
            // With nothing written yet, the blanks after the field would open the picture: "t
            // H:mm" gives "H:mm".
            if (out.empty())
                while (i + 1 < qtFormat.size() && qtFormat[i + 1] == QLatin1Char(' ')) ++i;
        } else if (c == QLatin1Char('h') && !twelveHour) {
            out += 'H';
        } else {
            out += QString(c).toStdString();
        }
    }
    return out;
}

bool ReadSystemLocale(LocaleConventions& out) {
    if (g_failReads) return false;
    if (g_override) {
        out = *g_override;
        return true;
    }
    const QLocale locale = QLocale::system();
    LocaleConventions read;
    read.longDatePicture = QtFormatToPicture(locale.dateFormat(QLocale::LongFormat));
    read.shortDatePicture = QtFormatToPicture(locale.dateFormat(QLocale::ShortFormat));
    read.timePicture = QtFormatToPicture(locale.timeFormat(QLocale::LongFormat));
    const QString point = locale.decimalPoint();
    // A separator outside one byte cannot be written into the exports; keep the old one.
    if (point.size() == 1 && point[0].unicode() < 0x80)
        read.decimalSeparator = point[0].toLatin1();
    else
        read.decimalSeparator = out.decimalSeparator;
    out = read;
    return true;
}

void SetLocaleOverride(const LocaleConventions* conventions, bool failReads) {
    g_override = conventions;
    g_failReads = failReads;
}

}  // namespace pallix::platform
