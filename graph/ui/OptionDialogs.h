// The option dialogs of the graph's parts as the graph window's properties commands run
// them, and what those dialogs share: the framework's field checks with their messages,
// three-state check boxes, number texts and names in the data files' code page.
#pragma once

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QString>
#include <string>

#include "services/DialogControls.h"
#include "services/preferences/PreferencesEvents.h"

class QCheckBox;
class QLineEdit;
class QWidget;

namespace pallix {

class LGView;

enum GraphPropertiesCommand : int {
    kAxisPropertiesCmd = 32807,
    kLegendPropertiesCmd = 32808,
    kSeriesPropertiesCmd = 32809,
    kTitlePropertiesCmd = 32810,
    kViewPropertiesCmd = 32811,
};

// Runs the options dialog of the command modally on the graph: the axis, legend, series
// and title dialogs act on the selected panes (nothing happens unless the first selected
// pane is of the dialog's kind), the view dialog on the graph. The caller redraws.
void RunGraphProperties(QWidget* parent, LGView& graph, int command);

// OK, Cancel and Help at the bottom right, none of them taking Enter from another button;
// OK runs ok.
template <class Dialog>
QHBoxLayout* MakeOkCancelHelp(Dialog* dialog, void (Dialog::*ok)()) {
    auto* buttons = new QHBoxLayout;
    auto* okButton = Named(new QPushButton(QStringLiteral("OK"), dialog), Dialog::kIdOk);
    auto* cancel = Named(new QPushButton(QStringLiteral("Cancel"), dialog), Dialog::kIdCancel);
    auto* help = Named(new QPushButton(QStringLiteral("Help"), dialog), Dialog::kIdHelp);
    for (QPushButton* button : {okButton, cancel, help}) button->setAutoDefault(false);
    okButton->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    QObject::connect(okButton, &QPushButton::clicked, dialog, ok);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Help is the application's command, as in every dialog of the suite.
    QObject::connect(help, &QPushButton::clicked, dialog,
                     [] { PreferencesEvents::Instance().RequestHelp(); });
    return buttons;
}

namespace optdlg {

// A format of the program's ("\"%s\"") with its "%s" replaced by the text.
QString FormatText(const char* format, const QString& text);

// "%.*g" in the C locale.
QString NumberText(double value, int digits);

// An edit that takes no more than limit characters as the user types; a longer text set
// from a pane stays until the length check refuses it.
QLineEdit* MakeLimitedEdit(QWidget* parent, int limit);

// 0 unchecked, 1 checked, 2 undecided; a box given state 2 becomes a three-state box.
void SetCheck(QCheckBox* box, int state);
int GetCheck(const QCheckBox* box);

// Pane names are Windows-1252 bytes; a character outside it becomes '?'.
QString NameToText(const char* name);
std::string TextToName(const QString& text);

}  // namespace optdlg

}  // namespace pallix
