// The data and export folders that every program of the suite shares, kept as "DataFolder"
// and "ExportFolder" under the settings store's "Common" key.
#pragma once

#include <QString>

namespace pallix {

// The stored folder, or the process's current directory when none is stored.
QString GetDataFolder();
QString GetExportFolder();
// Stores the folder; a failure is not reported.
void SetDataFolder(const QString& folder);
void SetExportFolder(const QString& folder);

// The folder to use: the stored one, repaired with the user's help when it does not exist,
// or the current directory. Nothing is stored. Always true.
bool EnsureDataFolder(QString& folder);
bool EnsureExportFolder(QString& folder);

// Offers the user to create the folder or browse for another. True when the folder was
// created or a folder picked (or the browser cancelled: the caller asks again); false with
// message set for the next attempt, empty when the user cancelled.
bool ResolveFolder(QString& folder, QString& message);

}  // namespace pallix
