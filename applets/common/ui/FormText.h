// Texts and labels the applets' logger windows share: caption and value labels and their
// groups, the battery gauge, the clocks' display, the temperature unit, the interval and
// the UTC offset.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QString>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/LocalTime.h"

namespace pallix::applets {

// A label without a caption of its own, in maroon, that code fills.
QLabel* NewValueLabel(QWidget* parent);
// The battery gauge, 0 to 100: green on red, full at first.
QProgressBar* NewBatteryGauge(QWidget* parent);
QLabel* CaptionLabel(const char* text, QWidget* parent);
// A group of rows, each a caption and the value label made for it.
QGroupBox* LabelledGroup(const char* title, QWidget* parent,
                         std::initializer_list<std::pair<const char*, QLabel**>> rows);
// A UTC time in the strftime format; with local set, shifted by the host's current offset
// from UTC, as the windows show the host's and the logger's clocks side by side.
QString ClockText(platform::CalTime utc, bool local, const std::string& format);
// The degree sign, a space and F or C.
QString DegreeUnit(bool fahrenheit);
// "1 hour, 30 minutes"; empty for 0.
std::string IntervalText(unsigned seconds);
// "%+d:%02d" of a whole offset in minutes: -5:30, +1:00, +0:00.
std::string OffsetText(int minutes);

}  // namespace pallix::applets
