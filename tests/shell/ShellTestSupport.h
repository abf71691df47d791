// Shared pieces of the shell tests: a settings store in a temporary folder, scripted
// message boxes and dialogs, and access to controls by their ids.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/LocaleInfo.h"
#include "platform/SettingsStore.h"
#include "platform/UiServices.h"

namespace pallix::test {

struct ShownMessage {
    QString text;
    QString caption;
    platform::MessageButtons buttons;
    platform::MessageIcon icon;
};

// Answers message boxes and runs dialogs from scripts; records what was shown.
class ScriptedUi : public platform::UiServices {
  public:
    using DialogScript = std::function<int(QDialog&)>;

    int MessageBox(QWidget*, const QString& text, const QString& caption,
                   platform::MessageButtons buttons, platform::MessageIcon icon) override {
        messages.push_back({text, caption, buttons, icon});
        if (!messageAnswers.empty()) {
            const int answer = messageAnswers.front();
            messageAnswers.pop_front();
            return answer;
        }
        return buttons == platform::MessageButtons::YesNo ? platform::kIdNo : platform::kIdOk;
    }
    int ExecDialog(QDialog& dialog) override {
        ++dialogsRun;
        if (dialogScripts.empty()) {
            ADD_FAILURE() << "unexpected dialog " << dialog.windowTitle().toStdString();
            return QDialog::Rejected;
        }
        DialogScript script = std::move(dialogScripts.front());
        dialogScripts.pop_front();
        return script(dialog);
    }
    void PlaySystemSound(const QString& name) override { sounds.push_back(name); }
    void Beep() override { ++beeps; }
    bool OpenDocument(const QString& target) override {
        opened.push_back(target);
        return openSucceeds;
    }

    std::vector<ShownMessage> messages;
    std::deque<int> messageAnswers;
    std::deque<DialogScript> dialogScripts;
    std::vector<QString> sounds;
    std::vector<QString> opened;
    int beeps = 0;
    int dialogsRun = 0;
    bool openSucceeds = true;
};

// Clicks the button with the given id and returns the dialog's result.
int Press(QDialog& dialog, int id);
// A script that clicks one button.
ScriptedUi::DialogScript PressScript(int id);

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

// Saves a picture of the widget under the build tree for a person to look at.
void SaveScreenshot(QWidget& widget, const QString& name);

}  // namespace pallix::test
