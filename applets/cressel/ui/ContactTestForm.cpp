/*
 * Repeats a logger selection on a timer and tallies the results. The button's caption is the
 * window's state: Start arms the timer, Stop disarms it, and OK closes the window. The tallies
 * live in the label texts, and each showing resets both them and the caption.
 */
#include "applets/cressel/ui/ContactTestForm.h"

#include <QKeyEvent>

namespace pallix::applets {

namespace {

// The label's text is the counter itself, so it must stay a plain number; toInt would restart
// other text from 0.
void Count(QLabel& label) { label.setText(QString::number(label.text().toInt() + 1)); }

}  // namespace

TContactTest::TContactTest(CresselSession& session, QWidget* parent)
    : QDialog(parent), session_(session) {
    setWindowTitle(QStringLiteral("Contact Test"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(183, 127);
    Label1 = new QLabel(QStringLiteral("Pass"), this);
    Label2 = new QLabel(QStringLiteral("Fail"), this);
    PassLabel = new QLabel(QStringLiteral("0"), this);
    FailLabel = new QLabel(QStringLiteral("0"), this);
    Label1->setGeometry(16, 12, 65, 16);
    Label2->setGeometry(102, 12, 65, 16);
    PassLabel->setGeometry(16, 32, 65, 25);
    FailLabel->setGeometry(102, 32, 65, 25);
    for (QLabel* label : {Label1, Label2, PassLabel, FailLabel})
        label->setAlignment(Qt::AlignCenter);
    for (QLabel* value : {PassLabel, FailLabel}) {
        value->setAutoFillBackground(true);
        QPalette palette = value->palette();
        palette.setColor(QPalette::Window, Qt::white);
        value->setPalette(palette);
        value->setFrameShape(QFrame::Panel);
        value->setFrameShadow(QFrame::Sunken);
    }
    Button1 = new QPushButton(QStringLiteral("Done"), this);
    Button1->setGeometry(54, 84, 75, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    Timer1.setInterval(kIntervalMs);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

void TContactTest::FormShow() {
    Button1->setText(QStringLiteral("Start"));
    PassLabel->setText(QStringLiteral("0"));
    FailLabel->setText(QStringLiteral("0"));
}

// The captions compared here must match those set in FormShow and below, or a click does nothing.
void TContactTest::Button1Click() {
    const QString caption = Button1->text();
    if (caption == QStringLiteral("Start")) {
        Timer1.start();
        Button1->setText(QStringLiteral("Stop"));
    } else if (caption == QStringLiteral("Stop")) {
        Timer1.stop();
        Button1->setText(QStringLiteral("OK"));
    } else if (caption == QStringLiteral("OK")) {
        done(1);
    }
}

void TContactTest::Timer1Timer() {
    // Stopping first prevents a second tick from entering while the selection waits. The five
    // seconds therefore count from the end of a selection: one that takes 2 seconds makes the next
    // begin 7 seconds after it began.
    Timer1.stop();
    Count(session_.SelectLogger() ? *PassLabel : *FailLabel);
    // Stop or closing may have come while the selection waited for the line.
    if (isVisible() && Button1->text() == QStringLiteral("Stop")) Timer1.start();
}

void TContactTest::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// Hiding stops the timer, and the visibility check in Timer1Timer keeps a selection still in
// progress from starting it again.
void TContactTest::hideEvent(QHideEvent* event) {
    Timer1.stop();
    QDialog::hideEvent(event);
}

void TContactTest::keyPressEvent(QKeyEvent* event) {
    // The window has no button for Esc.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace pallix::applets
