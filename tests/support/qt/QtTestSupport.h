// What every Qt test program shares: one QApplication for the whole program (set up
// before the first test, offscreen unless told otherwise) with settings of its own, a
// scripted desktop that answers message boxes and runs dialogs, and pictures for a person
// to look at.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QRect>
#include <QString>
#include <deque>
#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/qt/UiServices.h"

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
            // Code that reopens a dialog after every refusal would otherwise never end.
            if (++unexpectedDialogs >= kMaxUnexpectedDialogs)
                throw std::runtime_error("unscripted dialogs keep opening: the code loops");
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

  private:
    static constexpr int kMaxUnexpectedDialogs = 50;
    int unexpectedDialogs = 0;
};

// The folder below which this test program, and the programs it starts, keep their
// settings (Qt's file-dialog settings among them); removed when the program ends.
QString ProgramSettingsFolder();
// Makes url the folder Qt's file dialogs remember as the one last visited, in this
// program's own settings; the dialogs made after it open there.
void SetFileDialogsLastVisited(const QString& url);

// Expects every visible control of the widget, laid out as it would be shown, to lie
// wholly inside its parent and clear of its visible siblings: nothing cut off, nothing
// drawn over another control.
void ExpectTidyLayout(QWidget& widget);
// Saves an image under the build tree for a person to look at.
void SaveImage(const QImage& image, const QString& name);
// Saves a picture of the widget under the build tree for a person to look at, and expects
// its layout to be tidy.
void SaveScreenshot(QWidget& widget, const QString& name);

// Pixels of exactly the colour inside the rectangle of the image.
int CountPixels(const QImage& image, const QRect& rect, const QColor& colour);

// A control of a dialog by its id (its object name); a failure when there is none.
template <class W>
W* Control(QWidget& dialog, int id) {
    auto* control = dialog.findChild<W*>(QString::number(id));
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

// The results a dialog ended with, in order.
class Endings {
  public:
    explicit Endings(QDialog& dialog) {
        QObject::connect(&dialog, &QDialog::finished, [this](int r) { results.push_back(r); });
    }
    std::size_t count() const { return results.size(); }
    std::vector<int> results;
};

}  // namespace pallix::test
