#include "applets/common/ui/FormText.h"

#include <ctime>

#include "applets/common/Utilities.h"
#include "platform/DateTimeFormat.h"

namespace pallix::applets {

QLabel* NewValueLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("color: #800000"));
    return label;
}

QProgressBar* NewBatteryGauge(QWidget* parent) {
    auto* gauge = new QProgressBar(parent);
    gauge->setRange(0, 100);
    gauge->setValue(100);
    gauge->setTextVisible(false);
    gauge->setStyleSheet(
        QStringLiteral("QProgressBar { background: red; border: 1px solid gray; }"
                       "QProgressBar::chunk { background: #00c000; }"));
    return gauge;
}

QString ClockText(platform::CalTime utc, bool local, const std::string& format) {
    const platform::CalTime shown = utc + (local ? platform::UtcOffsetAt(GetUtcNow()) : 0);
    std::tm tm{};
    const std::time_t t = static_cast<std::time_t>(shown);
    if (!gmtime_r(&t, &tm)) return {};
    return QString::fromStdString(platform::FormatDateTime(tm, format));
}

QString DegreeUnit(bool fahrenheit) {
    return QString(QChar(0xB0)) + QLatin1Char(' ') + QLatin1Char(fahrenheit ? 'F' : 'C');
}

}  // namespace pallix::applets
