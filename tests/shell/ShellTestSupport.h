// Shared pieces of the shell tests: a settings store in a temporary folder, scripted
// message boxes and dialogs, and access to controls by their ids.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "platform/qt/LocaleInfo.h"
#include "platform/qt/SettingsStore.h"
#include "platform/qt/UiServices.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix::test {

// Clicks the button with the given id and returns the dialog's result.
int Press(QDialog& dialog, int id);
// A script that clicks one button.
ScriptedUi::DialogScript PressScript(int id);
// A script that notes an error dialog's code (-1 for any other dialog) and closes it.
ScriptedUi::DialogScript NoteErrorCode(std::vector<int>& codes);

// Runs work on a thread of its own while this thread serves its events, until the work is
// done, however long that takes; the work's result. What the work's end left queued here,
// such as a signal posted before an answer went out, is served too.
template <class Work>
auto ServeWhile(Work work) {
    auto done = std::async(std::launch::async, std::move(work));
    while (done.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    return done.get();
}

// Every key in the store file, as QSettings names it ("Pallix Pro 4.3.1.1/Preferences/...").
std::map<QString, QString> StoredValues(const QString& folder);

// Each test gets its own settings store and scripted desktop; nothing touches the user's.
class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    QString Folder() const { return folder_.path(); }
    std::map<QString, QString> Stored() const { return StoredValues(folder_.path()); }
    static QString Key(const std::string& section, const std::string& entry);
    // Writes a value straight into the store, as a user or another program would.
    void Put(const std::string& section, const std::string& entry, const QVariant& value);

    ScriptedUi ui;

  private:
    QTemporaryDir folder_;
    std::unique_ptr<platform::ScopedUi> scopedUi_;
};

}  // namespace pallix::test
