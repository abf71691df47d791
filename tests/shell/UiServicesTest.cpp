// The Qt desktop's message box: which buttons each choice shows, and what each button,
// Escape and the window's close box answer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "platform/qt/UiServices.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix::platform {
namespace {

using Buttons = QMessageBox::StandardButtons;

// Shows a message through the Qt desktop and, once the box is up, lets act answer it.
int AskAndAnswer(MessageButtons buttons, MessageIcon icon,
                 const std::function<void(QMessageBox&)>& act) {
    // MessageBox does not return until the box is answered, so a timer started beforehand has to
    // answer from within the box's own event loop. It looks every 10 ms for an active modal
    // message box and gives up after a minute.
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Stopping first makes sure act runs only once, even if it serves events itself.
            poll.stop();
            act(*box);
        } else if (waited.elapsed() > 60000) {
            poll.stop();
            ADD_FAILURE() << "no message box showed";
            // Closing whatever modal window is up instead lets a blocked call return, so the test
            // can fail rather than hang.
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        }
    });
    poll.start(10);
    QtUiServices desktop;
    return desktop.MessageBox(nullptr, QStringLiteral("Replace the file?"),
                              QStringLiteral("Pallix Pro 4"), buttons, icon);
}

// One choice of buttons, the exact set the box must show for it, the button to press and the code
// MessageBox must then return. A choice has one row for each of its buttons.
struct Case {
    const char* what;
    MessageButtons buttons;
    Buttons shown;
    QMessageBox::StandardButton press;
    int answer;
};

TEST(QtUiServices, EachButtonAnswersItsDialogCode) {
    const Case cases[] = {
        {"OK", MessageButtons::Ok, QMessageBox::Ok, QMessageBox::Ok, kIdOk},
        {"OK of OK/Cancel", MessageButtons::OkCancel, QMessageBox::Ok | QMessageBox::Cancel,
         QMessageBox::Ok, kIdOk},
        {"Cancel of OK/Cancel", MessageButtons::OkCancel, QMessageBox::Ok | QMessageBox::Cancel,
         QMessageBox::Cancel, kIdCancel},
        {"Yes of Yes/No", MessageButtons::YesNo, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Yes, kIdYes},
        {"No of Yes/No", MessageButtons::YesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
         kIdNo},
        {"Yes of Yes/No/Cancel", MessageButtons::YesNoCancel,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, kIdYes},
        {"No of Yes/No/Cancel", MessageButtons::YesNoCancel,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No, kIdNo},
        {"Cancel of Yes/No/Cancel", MessageButtons::YesNoCancel,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel, kIdCancel},
        {"Retry of Retry/Cancel", MessageButtons::RetryCancel,
         QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry, kIdRetry},
        {"Cancel of Retry/Cancel", MessageButtons::RetryCancel,
         QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Cancel, kIdCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as the empty set, so a box that never came up cannot match the expected buttons.
        Buttons shown;
        const int answer = AskAndAnswer(c.buttons, MessageIcon::Question, [&](QMessageBox& box) {
            // The box is inspected before it is answered, while it is still certain to exist.
            shown = box.standardButtons();
            EXPECT_EQ(box.text(), QStringLiteral("Replace the file?"));
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Pallix Pro 4"));
            // button() gives null for a button the box lacks. Closing the box then ends its loop,
            // and the comparison of the button sets below reports the difference.
            if (QAbstractButton* button = box.button(c.press))
                button->click();
            else
                box.close();
        });
        // The sets must be equal, so an extra button fails as much as a missing one.
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(answer, c.answer);
    }
}

// Escape and the close box answer as the box's way out: Cancel where there is one, the
// only button of a one-button box, and No of a Yes/No question.
TEST(QtUiServices, EscapeAndTheCloseBoxAnswerTheWayOut) {
    const std::pair<MessageButtons, int> cases[] = {
        {MessageButtons::Ok, kIdOk},
        {MessageButtons::OkCancel, kIdCancel},
        {MessageButtons::YesNo, kIdNo},
        {MessageButtons::YesNoCancel, kIdCancel},
        {MessageButtons::RetryCancel, kIdCancel},
    };
    // Each choice is asked twice, since an answer ends the box: first by Escape, then by closing
    // the window. Both must give the same code.
    for (const auto& [buttons, expected] : cases) {
        SCOPED_TRACE(static_cast<int>(buttons));
        EXPECT_EQ(AskAndAnswer(buttons, MessageIcon::Warning,
                               [](QMessageBox& box) {
                                   QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape,
                                                    Qt::NoModifier);
                                   // The key goes straight to the box, so the test does not depend
                                   // on which window has the keyboard focus.
                                   QApplication::sendEvent(&box, &escape);
                               }),
                  expected);
        EXPECT_EQ(
            AskAndAnswer(buttons, MessageIcon::Warning, [](QMessageBox& box) { box.close(); }),
            expected);
    }
}

TEST(QtUiServices, IconsShowAsTheirQtKinds) {
    const std::pair<MessageIcon, QMessageBox::Icon> cases[] = {
        {MessageIcon::None, QMessageBox::NoIcon},
        {MessageIcon::Information, QMessageBox::Information},
        {MessageIcon::Question, QMessageBox::Question},
        {MessageIcon::Warning, QMessageBox::Warning},
        {MessageIcon::Error, QMessageBox::Critical},
    };
    for (const auto& [icon, expected] : cases) {
        SCOPED_TRACE(static_cast<int>(icon));
        QMessageBox::Icon shown = QMessageBox::NoIcon;
        // Only the icon matters here, so the answer is dropped. The icon is copied out before the
        // click, because the box is gone once the call returns.
        AskAndAnswer(MessageButtons::Ok, icon, [&](QMessageBox& box) {
            shown = box.icon();
            box.button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(shown, expected);
    }
}

}  // namespace
}  // namespace pallix::platform
