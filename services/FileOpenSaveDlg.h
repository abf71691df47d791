// The one open/save wrapper through which Pallix's file dialogs run, and the cleaning of
// proposed file names.
#pragma once

#include <QFileDialog>
#include <string>

namespace pallix {

// Folder kinds of DoFileOpenSaveDialog.
enum FolderKind : int { kFolderNone = 0, kFolderData = 1, kFolderExport = 2 };

// The file dialog; it repaints itself when another file type is picked.
class CFileOpenSaveDlg : public QFileDialog {
    Q_OBJECT
  public:
    CFileOpenSaveDlg(bool open, const QString& defaultExtension, const QString& fileName,
                     const QString& filter, QWidget* parent);
};

// Replaces each of * ? % / ; , : < > | = \ " ' by '_'; returns the same text.
std::string& SanitizeFileName(std::string& name);
QString& SanitizeFileName(QString& name);

// Name filters of a filter in the "Text|*.txt|...|" form.
QStringList FilterToNameFilters(const QString& filter);

// Runs the open or save dialog. path: the proposed name in, the chosen full path out.
// filter may be empty; "All Files (*.*)" is always offered. With useFolderSetting and a
// default extension the dialog starts in the data (kind 1) or export (kind 2) folder, and
// a save stores the chosen folder back. False when cancelled (path unchanged).
bool DoFileOpenSaveDialog(bool open, QString& path, const QString& defaultExtension,
                          const QString& filter, bool noOverwritePrompt, bool useFolderSetting,
                          int folderKind);

}  // namespace pallix
