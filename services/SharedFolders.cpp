/*
 * Reads and writes the shared folders in the settings store and, when a stored folder is missing,
 * loops with the user until there is one to use. ResolveFolder makes a single attempt;
 * EnsureFolder repeats it and reads the outcome from the folder itself and from the message, not
 * from the returned bool. A repaired folder goes back to the caller only, who must store it to
 * keep it.
 */
#include "services/SharedFolders.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "platform/qt/SettingsStore.h"
#include "platform/qt/UiServices.h"
#include "services/ResolveFolderDlg.h"

namespace pallix {

namespace {

using platform::SettingsStore;

QString GetFolder(const char* name) {
    const auto stored = SettingsStore::Profile().GetSharedString(SettingsStore::kCommonKey, name);
    return stored ? QString::fromStdString(*stored) : QDir::currentPath();
}

void SetFolder(const char* name, const QString& folder) {
    SettingsStore::Profile().WriteSharedString(SettingsStore::kCommonKey, name,
                                               folder.toStdString());
}

bool IsDirectory(const QString& folder) { return QFileInfo(folder).isDir(); }

bool EnsureFolder(QString& folder, QString stored) {
    folder = std::move(stored);
    QString message = QStringLiteral("The folder does not exist!");
    // An empty message is the sign that the user gave up. A failed creation leaves "Could not
    // create path!" for the next round, and a cancelled browser leaves the text as it was, so both
    // ask again.
    while (!IsDirectory(folder) && !message.isEmpty()) {
        ResolveFolder(folder, message);
        if (IsDirectory(folder)) break;
    }
    // Reached without a directory only after a cancel.
    if (!IsDirectory(folder)) folder = QDir::currentPath();
    return true;
}

}  // namespace

QString GetDataFolder() { return GetFolder("DataFolder"); }
QString GetExportFolder() { return GetFolder("ExportFolder"); }
void SetDataFolder(const QString& folder) { SetFolder("DataFolder", folder); }
void SetExportFolder(const QString& folder) { SetFolder("ExportFolder", folder); }

bool EnsureDataFolder(QString& folder) { return EnsureFolder(folder, GetDataFolder()); }
bool EnsureExportFolder(QString& folder) { return EnsureFolder(folder, GetExportFolder()); }

bool ResolveFolder(QString& folder, QString& message) {
    CResolveFolderDlg dialog(nullptr);
    dialog.m_Message = message;
    dialog.m_Folder = folder;
    dialog.UpdateData(false);
    const int choice = platform::CurrentUi().ExecDialog(dialog);
    folder = dialog.m_Folder;
    // The browser replaces the folder only when something was picked; otherwise the old path stays
    // and the caller's check fails again.
    if (choice == CResolveFolderDlg::kIdBrowse) {
        QFileDialog browser(nullptr, QStringLiteral("Browse For A Folder"), QDir::currentPath());
        browser.setFileMode(QFileDialog::Directory);
        browser.setOption(QFileDialog::ShowDirsOnly, true);
        if (platform::CurrentUi().ExecDialog(browser) == QDialog::Accepted &&
            !browser.selectedFiles().isEmpty())
            folder = browser.selectedFiles().constFirst();
        return true;
    }
    if (choice == CResolveFolderDlg::kIdCreate) {
        // mkpath also makes missing parent folders and succeeds if the path already exists.
        if (!QDir().mkpath(folder)) {
            message = QStringLiteral("Could not create path!");
            return false;
        }
        return true;
    }
    // Cancelling must clear the message, or the loop in EnsureFolder would not end.
    message.clear();
    return false;
}

}  // namespace pallix
