// Opening a file or address with the desktop's default program, with the system's result
// codes: above 32 is success, otherwise a code of the table of OpenDocumentErrorText.
#pragma once

#include <QString>

namespace pallix {

inline constexpr int kOpenSucceeded = 33;

// Opens the target as one address (never through a command line). A file that does not
// exist gives 2; a target nothing could open gives 31.
int OpenDocument(const QString& target);
// The text of a failure code ("The specified file was not found." ...).
QString OpenDocumentErrorText(int code);

// The help page opened by the "More Info" buttons, beside the program.
QString MoreInfoPath();

}  // namespace pallix
