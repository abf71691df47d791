// The platform's conversions of a field's text to a number and of date and time parts to a
// date-time: a text that is no number, or parts that make no date or time, show the
// platform's error box and give nothing. Also its simple message box.
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace pallix::applets {

// "'x' is not a valid integer value" unless the trimmed text is a decimal integer.
std::optional<int> StrToInt(QWidget* parent, const QString& text);
// "'x' is not a valid floating point value" unless the trimmed text is a number written
// with a point.
std::optional<double> StrToFloat(QWidget* parent, const QString& text);
// Days since 30 December 1899; "Invalid argument to date encode" for no date.
std::optional<double> EncodeDate(QWidget* parent, int year, int month, int day);
// The fraction of a day; "Invalid argument to time encode" past 23:59:59.
std::optional<double> EncodeTime(QWidget* parent, int hour, int minute, int second);

// The error box the platform shows when an operation fails, a conversion among them: the
// program's name as caption, OK.
void ShowPlatformError(QWidget* parent, const QString& text);
// The platform's simple message box: the program's name as caption, OK, no icon.
void ShowSimpleMessage(QWidget* parent, const QString& text);

}  // namespace pallix::applets
