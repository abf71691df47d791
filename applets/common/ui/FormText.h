// Texts and labels the applets' logger windows share: value labels, the battery gauge, the
// clocks' display and the temperature unit.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QString>
#include <string>

#include "platform/LocalTime.h"

namespace pallix::applets {

// A label without a caption of its own, in maroon, that code fills.
QLabel* NewValueLabel(QWidget* parent);
// The battery gauge, 0 to 100: green on red, full at first.
QProgressBar* NewBatteryGauge(QWidget* parent);
// A UTC time in the strftime format; with local set, shifted by the host's current offset
// from UTC, as the windows show the host's and the logger's clocks side by side.
QString ClockText(platform::CalTime utc, bool local, const std::string& format);
// The degree sign, a space and F or C.
QString DegreeUnit(bool fahrenheit);

}  // namespace pallix::applets
