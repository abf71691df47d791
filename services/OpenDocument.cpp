/*
 * Hands a file or an address to the desktop through the UI services and turns the outcome into a
 * number, where anything above 32 means success. A target is first sorted into address or path; a
 * path must exist and is made absolute, while an address goes on as given. ShowWrittenFile builds
 * on that result and falls back to a message box, and OpenDocumentErrorText puts a failure number
 * into words.
 */
#include "services/OpenDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

#include "platform/qt/UiServices.h"

namespace pallix {

namespace {

// Decides by the length of the scheme: "mailto:..." has six letters and counts as an address,
// "C:\a.txt" has one and "a.txt" has none, so both are treated as files.
bool LooksLikeAddress(const QString& target) {
    const QUrl url(target);
    return url.isValid() && url.scheme().size() > 1;  // "C:" is a drive, not a scheme
}

}  // namespace

int OpenDocument(const QString& target) {
    if (target.isEmpty()) return 2;
    QString resolved = target;
    if (!LooksLikeAddress(target)) {
        const QFileInfo file(target);
        if (!file.exists()) return 2;
        // An absolute path keeps its meaning if the program that opens it runs in another
        // directory.
        resolved = file.absoluteFilePath();
    }
    // The UI services answer only yes or no, so every refusal becomes 31, whatever its cause.
    return platform::CurrentUi().OpenDocument(resolved) ? kOpenSucceeded : 31;
}

void ShowWrittenFile(QWidget* parent, const QString& path) {
    // Both failures, 2 and 31, lead to the message box.
    if (OpenDocument(path) > 32) return;
    platform::CurrentUi().MessageBox(parent, QString::fromLatin1(kWrittenFileUnshown).arg(path),
                                     QGuiApplication::applicationDisplayName(),
                                     platform::MessageButtons::Ok,
                                     platform::MessageIcon::Information);
}

QString OpenDocumentErrorText(int code) {
    // Meant for failure codes only: the success value 33 would fall to the default and read
    // "Unknown Error (33) occurred."
    switch (code) {
        case 0:
            return QStringLiteral("The operating system is out\nof memory or resources.");
        case 2:
            return QStringLiteral("The specified file was not found.");
        case 3:
            return QStringLiteral("The specified path was not found.");
        case 5:
            return QStringLiteral("The operating system denied\naccess to the specified file.");
        case 8:
            return QStringLiteral("There was not enough memory to complete the operation.");
        case 11:
            return QStringLiteral(
                "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
        case 26:
            return QStringLiteral("A sharing violation occurred. ");
        case 27:
            return QStringLiteral("The filename association is\nincomplete or invalid.");
        case 28:
            return QStringLiteral(
                "The DDE transaction could not\nbe completed because the request timed out.");
        case 29:
            return QStringLiteral("The DDE transaction failed.");
        case 30:
            return QStringLiteral(
                "The DDE transaction could not\nbe completed because other DDE "
                "transactions\nwere being processed.");
        case 31:
            return QStringLiteral(
                "There is no application associated\nwith the given filename extension.");
        case 32:
            return QStringLiteral("The specified dynamic-link library was not found.");
        default:
            return QStringLiteral("Unknown Error (%1) occurred.").arg(code);
    }
}

QString MoreInfoPath() {
    // Built from the program's own directory, so the current directory does not matter. Existence
    // is not checked here; OpenDocument gives 2 if the page is missing.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("MoreInfo.htm"));
}

}  // namespace pallix
