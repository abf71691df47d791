/*
 * Ties three line edits into one duration entry. An event filter on the fields decides which keys
 * get through, and textChanged reports to OnChange unless setting_ says that the code itself is
 * writing. Seconds reads the three texts into one number, and SetSeconds splits a number back into
 * them.
 */
#include "applets/common/ui/TimeFields.h"

#include <QKeyEvent>
#include <QLabel>

namespace pallix::applets {

namespace {

// Keeps an empty field (0) apart from one that toUInt can't read (no value), so that Seconds can
// refuse the whole entry.
std::optional<unsigned> FieldNumber(const QLineEdit* field) {
    if (field->text().isEmpty()) return 0U;
    bool ok = false;
    const unsigned value = field->text().toUInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

}  // namespace

TTimeFields::TTimeFields(TARGRightJustEdit* hours, TARGRightJustEdit* minutes,
                         TARGRightJustEdit* seconds, int maxHours, QObject* parent)
    : QObject(parent), Hours(hours), Minutes(minutes), SecondsField(seconds), maxHours_(maxHours) {
    for (TARGRightJustEdit* field : {Hours, Minutes, SecondsField}) {
        field->setFixedWidth(28);
        field->installEventFilter(this);
        connect(field, &QLineEdit::textChanged, this, [this] {
            if (!setting_ && OnChange) OnChange();
        });
    }
}

std::optional<unsigned> TTimeFields::Seconds() const {
    const auto h = FieldNumber(Hours), m = FieldNumber(Minutes), s = FieldNumber(SecondsField);
    if (!h || !m || !s) return std::nullopt;
    return *h * 3600 + *m * 60 + *s;
}

void TTimeFields::Set(const QString& hours, const QString& minutes, const QString& seconds) {
    // Each setText below emits textChanged; the flag keeps OnChange from seeing a half-written
    // time.
    setting_ = true;
    Hours->setText(hours);
    Minutes->setText(minutes);
    SecondsField->setText(seconds);
    setting_ = false;
}

// For example, 3723 gives "1", "2" and "3": 3723 / 3600 = 1, 123 / 60 = 2, and 3 remain.
void TTimeFields::SetSeconds(unsigned seconds) {
    Set(QString::number(seconds / 3600), QString::number(seconds % 3600 / 60),
        QString::number(seconds % 60));
}

// The layout is returned without a parent, so the caller has to install it.
QHBoxLayout* TTimeFields::Row(QWidget* parent) const {
    auto* row = new QHBoxLayout;
    row->addWidget(Hours);
    row->addWidget(new QLabel(QStringLiteral(" : "), parent));
    row->addWidget(Minutes);
    row->addWidget(new QLabel(QStringLiteral(" : "), parent));
    row->addWidget(SecondsField);
    row->addStretch();
    return row;
}

bool TTimeFields::eventFilter(QObject* watched, QEvent* event) {
    TARGRightJustEdit* field = watched == Hours          ? Hours
                               : watched == Minutes      ? Minutes
                               : watched == SecondsField ? SecondsField
                                                         : nullptr;
    if (field) {
        if (event->type() == QEvent::KeyPress)
            return KeyPress(field, static_cast<QKeyEvent*>(event));
        // The release is consumed, so the field's own handling of it doesn't run after the
        // selection.
        if (event->type() == QEvent::MouseButtonRelease) {
            field->selectAll();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool TTimeFields::KeyPress(TARGRightJustEdit* field, QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Backspace) return false;
    if (key == Qt::Key_Left || key == Qt::Key_Right) return true;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        field->selectAll();
        return true;
    }
    const QString text = event->text();
    if (text.size() != 1 || text[0] < QLatin1Char('0') || text[0] > QLatin1Char('9')) {
        // Tab and the other moving keys keep their meaning; characters are dropped.
        return !text.isEmpty() && text[0].isPrint();
    }
    const QString before = field->text();
    // A digit typed over a selection replaces it, so the limits are tested on what remains.
    if (field->hasSelectedText()) field->del();
    const QString held = field->text();
    bool dropped = false;
    // A lone 6 to 9 takes no second digit: "5" then "9" gives 59, but "7" stays 7.
    if (field == Hours)
        dropped = !held.isEmpty() || text[0].digitValue() > maxHours_;
    else
        dropped = held.size() >= 2 || (held.size() == 1 && held[0] > QLatin1Char('5'));
    if (!dropped)
        field->insert(text);
    else if (held.isEmpty())
        field->setText(before);
    return true;
}

}  // namespace pallix::applets
