// The option dialogs of the graph's parts as the graph window's properties commands run
// them, and what those dialogs share: the framework's field checks with their messages,
// three-state check boxes, number texts and names in the data files' code page.
#pragma once

#include <QString>
#include <string>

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

namespace optdlg {

// The framework's messages for a field it refuses.
inline constexpr char kEnterNumber[] = "Please enter a number.";
inline constexpr char kEnterUnsigned[] = "Please enter a positive integer.";
inline constexpr char kEnterNumberBetween[] = "Please enter a number between %1 and %2.";
inline constexpr char kEnterIntegerBetween[] = "Please enter an integer between %1 and %2.";
inline constexpr char kEnterNoMoreThan[] = "Please enter no more than %1 characters.";

// Significant digits of the number fields: a double's and a float's.
inline constexpr int kDoubleDigits = 15;
inline constexpr int kFloatDigits = 6;

// A message box over the dialog, as the framework shows its refusals.
void Message(QWidget* dialog, const QString& text);

// Each check reads a field, and when it refuses shows the framework's message, puts the
// focus on the field with its text selected and returns false.
bool ReadDouble(QWidget* dialog, QLineEdit* edit, double& value);
bool ReadDoubleInRange(QWidget* dialog, QLineEdit* edit, double low, double high, double& value);
bool ReadUnsigned(QWidget* dialog, QLineEdit* edit, unsigned& value);
bool ReadUnsignedInRange(QWidget* dialog, QLineEdit* edit, unsigned low, unsigned high,
                         unsigned& value);
bool CheckLength(QWidget* dialog, QLineEdit* edit, int limit);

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
