/*
 * Builds a modal window around one finished report text and turns its closing into one of two
 * answers. The constructor lays out the text and buttons, and DoModal runs the dialog. The window
 * does not fetch a new report itself: Update Status only ends it with kIdUpdate, and the caller
 * has to act on that.
 */
#include "devices/ui/WSStatusDlg.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/UiServices.h"
#include "services/DialogControls.h"

namespace pallix {

CWSStatus::CWSStatus(const QString& report, std::function<void()> help, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Status..."));
    auto* layout = new QVBoxLayout(this);
    auto* text = Named(new QPlainTextEdit(this), kIdText);
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The report's lines use \r\n as the logger's programs wrote them.
    QString plain = report;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text->setPlainText(plain);
    const QFontMetrics metrics(text->font());
    // At least 72 letter widths by 28 lines, measured in the fixed font, so the font must be set
    // before this.
    text->setMinimumSize(metrics.horizontalAdvance(QLatin1Char('M')) * 72,
                         metrics.lineSpacing() * 28);
    layout->addWidget(text, 1);

    auto* buttons = new QHBoxLayout;
    auto* doneButton = Named(new QPushButton(QStringLiteral("DONE"), this), kIdDone);
    auto* helpButton = Named(new QPushButton(QStringLiteral("HELP"), this), kIdHelp);
    auto* update = Named(new QPushButton(QStringLiteral("Update Status"), this), kIdUpdate);
    doneButton->setDefault(true);
    buttons->addWidget(update);
    buttons->addStretch(1);
    buttons->addWidget(doneButton);
    buttons->addWidget(helpButton);
    layout->addLayout(buttons);
    connect(doneButton, &QPushButton::clicked, this, [this] { done(kIdDone); });
    connect(update, &QPushButton::clicked, this, [this] { done(kIdUpdate); });
    // An empty help function leaves the button visible but disabled.
    helpButton->setEnabled(static_cast<bool>(help));
    connect(helpButton, &QPushButton::clicked, this, [help] {
        if (help) help();
    });
}

int CWSStatus::DoModal() {
    const int result = platform::CurrentUi().ExecDialog(*this);
    // Closing by Escape or the window frame ends with QDialog's own reject result, 0, which counts
    // as Done here.
    return result == kIdUpdate ? kIdUpdate : kIdDone;
}

}  // namespace pallix
