/*
 * Presents an interval as hours, minutes and seconds in a date-time field. The control object owns
 * the field until Initialize puts it in a placeholder's position and hands it to the dialog's
 * widget tree. SetInterval before that only stores the value, which Initialize then shows;
 * GetInterval reads the field, not the stored value.
 */
#include "devices/ui/DelayIntervalCtrl.h"

#include <QLayout>
#include <cctype>

namespace pallix {

namespace {

const QDate kIntervalDay(1970, 1, 1);

// Values and limits share one day and UTC, so comparing them compares times of day, with no
// daylight-saving jumps.
QDateTime OnIntervalDay(int h, int m, int s) {
    return QDateTime(kIntervalDay, QTime(h, m, s), Qt::UTC);
}

// String 12037 "HH%cmm%css" in the field's notation; a letter as separator is quoted.
QString TimePicture(char separator) {
    // A colon gives HH:mm:ss and the letter h gives HH'h'mm'h'ss, since Qt could read a bare
    // letter as a field. An apostrophe is doubled inside its quotes.
    QString sep = QString(QLatin1Char(separator));
    if (std::isalpha(static_cast<unsigned char>(separator)) || separator == '\'')
        sep = QLatin1Char('\'') + (separator == '\'' ? QStringLiteral("''") : sep) +
              QLatin1Char('\'');
    return QStringLiteral("HH") + sep + QStringLiteral("mm") + sep + QStringLiteral("ss");
}

// Puts to in from's place in the layout or one nested in it.
bool ReplaceInLayout(QLayout* layout, QWidget* from, QWidget* to) {
    if (!layout) return false;
    if (layout->indexOf(from) >= 0) {
        // replaceWidget hands back the old layout item, which the caller must delete; the widget
        // it held is not deleted with it.
        delete layout->replaceWidget(from, to);
        return true;
    }
    for (int i = 0; i < layout->count(); ++i)
        if (ReplaceInLayout(layout->itemAt(i)->layout(), from, to)) return true;
    return false;
}

}  // namespace

CDelayDateTimeCtrl::CDelayDateTimeCtrl(QWidget* parent) : QDateTimeEdit(parent) {
    setTimeSpec(Qt::UTC);
    setDateTimeRange(QDateTime(QDate(1966, 6, 6), QTime(6, 6, 6), Qt::UTC),
                     QDateTime(QDate(6666, 6, 6), QTime(6, 6, 6), Qt::UTC));
}

CDelayDateTimeCtrl::~CDelayDateTimeCtrl() = default;

CDelayIntervalCtrl::CDelayIntervalCtrl()
    : unattached_(std::make_unique<CDelayDateTimeCtrl>()), time_(unattached_.get()) {
    time_->setDateTime(OnIntervalDay(0, 0, 0));
}

CDelayIntervalCtrl::~CDelayIntervalCtrl() = default;

bool CDelayIntervalCtrl::Initialize(QWidget* placeholder, char timeSeparator) {
    if (attached_ || !placeholder || !placeholder->parentWidget()) return false;
    QWidget* parent = placeholder->parentWidget();
    time_->setParent(parent);
    // The parent widget owns the field from setParent on, so the unique_ptr must let go or the
    // field would be deleted twice.
    unattached_.release();
    attached_ = true;
    time_->setObjectName(placeholder->objectName());
    time_->setToolTip(placeholder->toolTip());
    time_->setGeometry(placeholder->geometry());
    time_->setSizePolicy(placeholder->sizePolicy());
    ReplaceInLayout(parent->layout(), placeholder, time_);
    // Placing the field directly after the placeholder in the tab chain lets it inherit that
    // position once the placeholder is gone. What is copied from the placeholder must be read
    // before the delete.
    QWidget::setTabOrder(placeholder, time_);
    delete placeholder;
    time_->setDisplayFormat(TimePicture(timeSeparator));
    time_->show();
    return SetInterval(interval_);
}

bool CDelayIntervalCtrl::SetInterval(const CInterval& interval) {
    interval_ = interval;
    double days, hours, minutes, seconds, half;
    CInterval::SplitHalfSeconds(interval.GetHalfSeconds(), days, hours, minutes, seconds, half);
    if (!attached_) return true;
    const QDateTime shown = OnIntervalDay(static_cast<int>(hours), static_cast<int>(minutes),
                                          static_cast<int>(seconds));
    // Tested beforehand so that a refused time leaves the field as it was; interval_ has already
    // changed by then.
    if (!shown.isValid() || shown < time_->minimumDateTime() || shown > time_->maximumDateTime())
        return false;
    time_->setDateTime(shown);
    return true;
}

CInterval CDelayIntervalCtrl::GetInterval() const {
    const QTime t = time_->time();
    // An hour is 7200 half-seconds, so 01:02:03 gives 7200 + 240 + 6 = 7446.
    const double halfSeconds = t.hour() * 7200.0 + t.minute() * 120.0 + t.second() * 2.0;
    return CInterval(halfSeconds, 0, 0, 0, 0);
}

void CDelayIntervalCtrl::SetTimeRange(int h1, int m1, int s1, int h2, int m2, int s2) {
    time_->setDateTimeRange(OnIntervalDay(h1, m1, s1), OnIntervalDay(h2, m2, s2));
}

}  // namespace pallix
