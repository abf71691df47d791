/*
 * Gives the settings editors their common exchange, OK handling and button row. Derived dialogs
 * list their controls in DoDataExchange; UpdateData runs it in either direction, and OK closes the
 * dialog only after a successful pass.
 */
#include "services/preferences/PreferencesDialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPushButton>

#include "services/preferences/PreferencesEvents.h"

namespace pallix {

CPreferencesDialog::CPreferencesDialog(QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()) {}

bool CPreferencesDialog::UpdateData(bool saveAndValidate, bool quiet) {
    // The exchange object lives for one pass, so an earlier failure does not affect the next
    // attempt.
    CDataExchange dx(this, saveAndValidate, quiet);
    DoDataExchange(dx);
    return !dx.Failed();
}

void CPreferencesDialog::OnOK() {
    if (UpdateData(true)) done(QDialog::Accepted);
}

namespace {
bool g_helpOffered = true;
}  // namespace

// Read only while a button row is being built, so it must be set before the dialog is constructed.
void CPreferencesDialog::OfferHelp(bool offered) { g_helpOffered = offered; }

QBoxLayout* CPreferencesDialog::AddButtonRow(QBoxLayout* layout, bool help, bool vertical) {
    auto* row = vertical ? static_cast<QBoxLayout*>(new QVBoxLayout)
                         : static_cast<QBoxLayout*>(new QHBoxLayout);
    // The stretch before the buttons pushes a horizontal row to the right; the one added at the
    // end keeps a vertical row at the top.
    if (!vertical) row->addStretch(1);
    auto* ok = Named(new QPushButton(tr("OK"), this), 1);
    ok->setDefault(true);
    auto* cancel = Named(new QPushButton(tr("Cancel"), this), 2);
    row->addWidget(ok);
    row->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, &CPreferencesDialog::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    if (help && g_helpOffered) {
        // Help is the application's command, not the editor's.
        auto* button = Named(new QPushButton(tr("Help"), this), kIdHelp);
        row->addWidget(button);
        connect(button, &QPushButton::clicked, this,
                [] { PreferencesEvents::Instance().RequestHelp(); });
    }
    if (vertical) row->addStretch(1);
    layout->addLayout(row);
    return row;
}

}  // namespace pallix
