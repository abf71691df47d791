// The Help button every dialog of the suite has: a click asks the application for its help.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QObject>
#include <QPushButton>
#include <QString>

#include "services/preferences/PreferencesEvents.h"

namespace pallix::test {

// Clicks the dialog's Help button and gives how many times the application was asked for
// its help; a failure, and -1, when the dialog has no Help button.
inline int HelpRequestsOfClick(QDialog& dialog) {
    auto* help = dialog.findChild<QPushButton*>(QString::number(kIdHelp));
    EXPECT_NE(help, nullptr) << "no Help button";
    if (!help) return -1;
    EXPECT_EQ(help->text(), QStringLiteral("Help"));
    int requests = 0;
    const QMetaObject::Connection counted =
        QObject::connect(&PreferencesEvents::Instance(), &PreferencesEvents::HelpContents,
                         [&requests] { ++requests; });
    help->click();
    QObject::disconnect(counted);
    return requests;
}

}  // namespace pallix::test
