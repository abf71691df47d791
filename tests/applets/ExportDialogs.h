// The applets' export dialogs answered by a test's scripted desktop.
#pragma once

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QString>

#include "tests/support/qt/QtTestSupport.h"

namespace pallix::applets::test {

// The export's open and save dialogs choose these files; an empty source keeps the one
// the dialog was given.
inline void ChooseFiles(pallix::test::ScriptedUi& desktop, const QString& source,
                        const QString& target) {
    desktop.dialogScripts.push_back([source](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Source Datafile"));
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (files == nullptr) return platform::kIdCancel;  // another dialog came first
        if (!source.isEmpty()) files->selectFile(source);
        return platform::kIdOk;
    });
    desktop.dialogScripts.push_back([target](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Target Text File"));
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (files == nullptr) return platform::kIdCancel;
        files->selectFile(target);
        return platform::kIdOk;
    });
}

}  // namespace pallix::applets::test
