/*
 * Checks user input and reports what it refuses. Parse and Digits convert text without touching
 * the screen; StrToInt and StrToFloat add the message, quoting the text as it was typed. The date
 * and time functions check their parts first and then compute. All boxes pass through Show, which
 * differs between them only by icon, and an empty result means the user has already been told.
 */
#include "applets/common/ui/ConvertError.h"

#include <QCoreApplication>
#include <QDate>
#include <charconv>
#include <string>

#include "platform/qt/UiServices.h"

namespace pallix::applets {

namespace {

// The digits without a leading plus, which from_chars refuses.
std::string Digits(const QString& text) {
    std::string s = text.trimmed().toStdString();
    // The plus stays in front of a minus, so that "+-5" is refused instead of read as -5; a lone
    // "+" is refused too.
    if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.erase(0, 1);
    return s;
}

template <typename T>
std::optional<T> Parse(const QString& text) {
    const std::string s = Digits(text);
    T value{};
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // "12ab" stops before the end and "3000000000" overflows an int; both give nothing, as does
    // blank text.
    if (s.empty() || error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

void Show(QWidget* parent, const QString& text, platform::MessageIcon icon) {
    platform::CurrentUi().MessageBox(parent, text, QCoreApplication::applicationName(),
                                     platform::MessageButtons::Ok, icon);
}

}  // namespace

std::optional<int> StrToInt(QWidget* parent, const QString& text) {
    const auto value = Parse<int>(text);
    if (!value)
        ShowPlatformError(parent, QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

std::optional<double> StrToFloat(QWidget* parent, const QString& text) {
    const auto value = Parse<double>(text);
    if (!value)
        ShowPlatformError(parent,
                          QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

std::optional<double> EncodeDate(QWidget* parent, int year, int month, int day) {
    const QDate date(year, month, day);
    // QDate also accepts negative years and years above 9999, hence the separate bounds.
    if (!date.isValid() || year < 1 || year > 9999) {
        ShowPlatformError(parent, QStringLiteral("Invalid argument to date encode"));
        return std::nullopt;
    }
    // 1 January 1900 gives 2.
    return static_cast<double>(QDate(1899, 12, 30).daysTo(date));
}

std::optional<double> EncodeTime(QWidget* parent, int hour, int minute, int second) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        ShowPlatformError(parent, QStringLiteral("Invalid argument to time encode"));
        return std::nullopt;
    }
    // The floating divisor keeps the fraction: 6:00:00 is 21600 seconds and gives 0.25.
    return (hour * 3600 + minute * 60 + second) / 86400.0;
}

void ShowPlatformError(QWidget* parent, const QString& text) {
    Show(parent, text, platform::MessageIcon::Error);
}

void ShowSimpleMessage(QWidget* parent, const QString& text) {
    Show(parent, text, platform::MessageIcon::None);
}

}  // namespace pallix::applets
