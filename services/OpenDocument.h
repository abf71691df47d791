// Opening a file or address with the desktop's default program, with the system's result
// codes: above 32 is success, otherwise a code of the table of OpenDocumentErrorText.
#pragma once

#include <QString>

class QWidget;

namespace pallix {

inline constexpr int kOpenSucceeded = 33;

// Opens the target as one address (never through a command line). A file that does not
// exist gives 2; a target nothing could open gives 31.
int OpenDocument(const QString& target);
// Shows a file the user just wrote in the desktop's program for it; where none can show
// it, tells the user where it was written, so an export is never lost from sight.
void ShowWrittenFile(QWidget* parent, const QString& path);
inline constexpr char kWrittenFileUnshown[] =
    "The file was written to\n\n%1\n\nbut no program was found to show it.";
// The text of a failure code ("The specified file was not found." ...).
QString OpenDocumentErrorText(int code);

// The help page opened by the "More Info" buttons, beside the program.
QString MoreInfoPath();

}  // namespace pallix
