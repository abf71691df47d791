// Shared pieces of the device dialog tests: one QApplication, a desktop that records
// message boxes and runs dialogs from scripts, and pictures for a person to look at.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "platform/UiServices.h"

namespace pallix::test {

class RecordingUi : public platform::UiServices {
  public:
    struct Message {
        QString text;
        QString caption;
        platform::MessageIcon icon;
    };
    using DialogScript = std::function<int(QDialog&)>;

    int MessageBox(QWidget*, const QString& text, const QString& caption, platform::MessageButtons,
                   platform::MessageIcon icon) override {
        messages.push_back({text, caption, icon});
        return platform::kIdOk;
    }
    int ExecDialog(QDialog& dialog) override {
        if (scripts.empty()) {
            ADD_FAILURE() << "unexpected dialog " << dialog.windowTitle().toStdString();
            return QDialog::Rejected;
        }
        DialogScript script = std::move(scripts.front());
        scripts.pop_front();
        return script(dialog);
    }
    void PlaySystemSound(const QString&) override {}
    void Beep() override {}
    bool OpenDocument(const QString&) override { return false; }

    std::vector<Message> messages;
    std::deque<DialogScript> scripts;
};

// Saves a picture of the widget under the build tree.
void SaveScreenshot(QWidget& widget, const QString& name);

}  // namespace pallix::test
