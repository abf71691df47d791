/*
 * Asks the user for one file to open or save and hands the choice back through the caller's
 * string. DoFileOpenSaveDialog cleans the proposed name, picks a starting folder, then builds the
 * dialog, whose constructor turns the bar-separated filter into Qt name filters. The dialog runs
 * through the current UI services. The caller's path is written only after an accepted choice, so
 * a cancelled dialog leaves it as it was.
 */
#include "services/FileOpenSaveDlg.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>

#include "platform/qt/UiServices.h"
#include "services/SharedFolders.h"

namespace pallix {

namespace {

constexpr char kUnsafe[] = "*?%/;,:<>|=\\\"'";
constexpr char kAllFiles[] = "All Files (*.*)|*.*||";

}  // namespace

std::string& SanitizeFileName(std::string& name) {
    for (char& c : name)
        if (c != '\0' && std::char_traits<char>::find(kUnsafe, sizeof kUnsafe - 1, c)) c = '_';
    return name;
}

// Only ASCII code units are looked up, so accented and non-Latin letters pass unchanged.
QString& SanitizeFileName(QString& name) {
    for (QChar& c : name)
        if (c.unicode() < 0x80 && c.unicode() != 0 &&
            std::char_traits<char>::find(kUnsafe, sizeof kUnsafe - 1, c.toLatin1()))
            c = QLatin1Char('_');
    return name;
}

QStringList FilterToNameFilters(const QString& filter) {
    QStringList result;
    // "Text|*.txt|All Files (*.*)|*.*||" splits into two pairs and then empty parts; the first
    // empty description ends the loop. The result is "Text (*.txt)" and "All Files (*)".
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        // "Text Files (*.txt)" / "*.txt;*.log": Qt reads the patterns in parentheses.
        QString description = parts[i];
        description.remove(QRegularExpression(QStringLiteral("\\s*\\([^)]*\\)\\s*$")));
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // As a wildcard, "*.*" would match only names that contain a dot; "*" also matches names
        // without one.
        for (QString& pattern : patterns)
            if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
        result << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    return result;
}

CFileOpenSaveDlg::CFileOpenSaveDlg(bool open, const QString& defaultExtension,
                                   const QString& fileName, const QString& filter, QWidget* parent)
    : QFileDialog(parent) {
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    setDefaultSuffix(defaultExtension);
    setNameFilters(FilterToNameFilters(filter));
    if (!fileName.isEmpty()) selectFile(fileName);
    connect(this, &QFileDialog::filterSelected, this, [this] { update(); });
}

bool DoFileOpenSaveDialog(bool open, QString& path, const QString& defaultExtension,
                          const QString& filter, bool noOverwritePrompt, bool useFolderSetting,
                          int folderKind) {
    QString proposed = path;
    // The proposal is treated as a bare name: "a/b.txt" becomes "a_b.txt", so it can't choose the
    // folder.
    SanitizeFileName(proposed);
    // A filter that isn't empty has to end in a single '|', so that the appended pair starts an
    // entry of its own.
    const QString filters = filter + QString::fromLatin1(kAllFiles);

    QString folder = QDir::currentPath();
    const bool remembered = useFolderSetting && !defaultExtension.isEmpty();
    if (remembered && folderKind == kFolderData)
        EnsureDataFolder(folder);
    else if (remembered && folderKind == kFolderExport)
        EnsureExportFolder(folder);

    CFileOpenSaveDlg dialog(open, defaultExtension, QString(), filters,
                            QApplication::activeWindow());
    dialog.setDirectory(folder);
    // The name is selected after the directory is set, so that it belongs to that folder; this is
    // why the constructor was given an empty name.
    if (!proposed.isEmpty()) dialog.selectFile(proposed);
    if (!open && noOverwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);

    if (platform::CurrentUi().ExecDialog(dialog) != QDialog::Accepted) return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return false;
    path = chosen.constFirst();

    if (!open && remembered) {
        // The slash is kept: "/home/data/run.txt" gives "/home/data/".
        const QString chosenFolder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
        if (folderKind == kFolderData)
            SetDataFolder(chosenFolder);
        else if (folderKind == kFolderExport)
            SetExportFolder(chosenFolder);
    }
    return true;
}

}  // namespace pallix
