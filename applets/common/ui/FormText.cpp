/*
 * Makes small widgets and formats short texts, keeping no state of its own. Widgets get the given
 * parent, which then owns them under Qt's rules; LabelledGroup combines the two label makers into
 * a grid. The text functions work from their arguments alone, except that ClockText also reads the
 * current time to find the offset.
 */
#include "applets/common/ui/FormText.h"

#include <QGridLayout>
#include <cstdio>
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

QLabel* CaptionLabel(const char* text, QWidget* parent) {
    return new QLabel(QString::fromLatin1(text), parent);
}

// Each row's label is stored through the caller's pointer, which must be valid during the call;
// the box owns the labels, so the stored pointers end with it.
QGroupBox* LabelledGroup(const char* title, QWidget* parent,
                         std::initializer_list<std::pair<const char*, QLabel**>> rows) {
    auto* box = new QGroupBox(QString::fromLatin1(title), parent);
    auto* grid = new QGridLayout(box);
    int row = 0;
    for (const auto& [caption, label] : rows) {
        *label = NewValueLabel(box);
        grid->addWidget(CaptionLabel(caption, box), row, 0);
        grid->addWidget(*label, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    return box;
}

QString ClockText(platform::CalTime utc, bool local, const std::string& format) {
    // The offset is that of now, not of utc: with 7200 in force, a January 12:00 UTC shows as
    // 14:00 even if the offset was 3600 then.
    const platform::CalTime shown = utc + (local ? platform::UtcOffsetAt(GetUtcNow()) : 0);
    std::tm tm{};
    const std::time_t t = static_cast<std::time_t>(shown);
    // gmtime_r adds no zone of its own, so the shift above is applied just once; a time it cannot
    // break down gives an empty text.
    if (!gmtime_r(&t, &tm)) return {};
    return QString::fromStdString(platform::FormatDateTime(tm, format));
}

QString DegreeUnit(bool fahrenheit) {
    return QString(QChar(0xB0)) + QLatin1Char(' ') + QLatin1Char(fahrenheit ? 'F' : 'C');
}

std::string IntervalText(unsigned seconds) {
    std::string text;
    // A zero part is left out with its comma, so 7205 gives "2 hours, 5 seconds". Hours are not
    // carried into days: 90000 gives "25 hours".
    const auto part = [&text](unsigned n, const char* unit) {
        if (n == 0) return;
        if (!text.empty()) text += ", ";
        text += std::to_string(n) + unit + (n > 1 ? "s" : "");
    };
    part(seconds / 3600, " hour");
    part(seconds % 3600 / 60, " minute");
    part(seconds % 60, " second");
    return text;
}

std::string OffsetText(int minutes) {
    // The sign is kept apart because the whole hours of -30 are 0 and would lose it; the result is
    // "-0:30".
    const int whole = minutes < 0 ? -minutes : minutes;
    char text[24];
    std::snprintf(text, sizeof text, "%c%d:%02d", minutes < 0 ? '-' : '+', whole / 60, whole % 60);
    return text;
}

}  // namespace pallix::applets
