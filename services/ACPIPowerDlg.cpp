/*
 * Builds the reminder to unplug the logger and runs it only while the user's confirmation settings
 * ask for it. The constructor reads the setting once and builds the controls either way; DoModal
 * then answers OK at once or runs the dialog through the current UI services. More Info opens a
 * document over the running dialog and reports a failure in a message box.
 */
#include "services/ACPIPowerDlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "platform/qt/UiServices.h"
#include "services/DontAskAgainDlg.h"
#include "services/OpenDocument.h"
#include "services/preferences/ApplicationPreferences.h"
#include "services/preferences/PreferencesTexts.h"

namespace pallix {

CACPIPowerDlg::CACPIPowerDlg(QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()) {
    const CApplicationPreferences* tree = GetApplicationPreferences();
    // Only a stored answer of exactly 0 skips the reminder; without a preferences tree it is
    // shown. A change made after construction does not reach this object.
    skip_ =
        tree && tree->m_Confirmation.GetAsk(CConfirmationPreferences::FullKey("SerialUnplug")) == 0;

    setWindowTitle(QStringLiteral("Disconnect Logger"));
    auto* grid = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(ConfirmationIcon(CDontAskAgainDlg::kIconPlain, this));
    icon->setAlignment(Qt::AlignTop);
    grid->addWidget(icon, 0, 0, 2, 1);
    auto* unplug = new QLabel(
        QStringLiteral("UNPLUG the logger from the serial cable BEFORE pressing OK"), this);
    QFont bold = unplug->font();
    bold.setBold(true);
    unplug->setFont(bold);
    grid->addWidget(unplug, 0, 1, 1, 2);
    auto* hint = new QLabel(
        QStringLiteral(
            "Select \"More Info\" to see if you can eliminate this dialog in the future"),
        this);
    hint->setWordWrap(true);
    grid->addWidget(hint, 1, 1, 1, 2);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    // Object names carry the control ids; this one equals kIdOk.
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* moreInfo = new QPushButton(QStringLiteral("&More Info"), this);
    moreInfo->setObjectName(QString::number(kIdMoreInfo));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(moreInfo);
    grid->addLayout(buttons, 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(moreInfo, &QPushButton::clicked, this, &CACPIPowerDlg::OnMoreInfo);
}

int CACPIPowerDlg::DoModal() {
    if (skip_) return platform::kIdOk;
    const int result = platform::CurrentUi().ExecDialog(*this);
    // Qt's Rejected is 0 while callers expect 2, so the result is translated; Escape ends here as
    // kIdCancel.
    return result == QDialog::Accepted ? platform::kIdOk : platform::kIdCancel;
}

void CACPIPowerDlg::OnMoreInfo() {
    const int result = OpenDocument(MoreInfoPath());
    // Above 32 counts as opened; any other result is passed on to get the error text.
    if (result > 32) return;
    platform::CurrentUi().Beep();
    platform::CurrentUi().MessageBox(
        this, QStringLiteral("Unable to open MoreInfo.htm:\n\n") + OpenDocumentErrorText(result),
        QString::fromUtf8(kAppCaption), platform::MessageButtons::Ok,
        platform::MessageIcon::Warning);
}

}  // namespace pallix
