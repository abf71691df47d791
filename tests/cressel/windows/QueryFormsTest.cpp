// The applets' query and message forms: the answer each button gives, what Esc does, the
// launch result window's buttons and repeat flag, and the off-load progress dialog's wait.
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <memory>

#include "applets/common/ui/ConfirmationForm.h"
#include "applets/common/ui/HoldForLaunchQueryForm.h"
#include "applets/common/ui/LaunchWarning.h"
#include "applets/common/ui/LoggerAlreadyLaunchedQuery.h"
#include "applets/common/ui/MultiLaunchConfirmationForm.h"
#include "applets/common/ui/OptionsForm.h"
#include "applets/common/ui/ProgressUnit.h"
#include "applets/common/ui/StopLoggingQuery.h"
#include "applets/common/ui/TempUnitsSelect.h"
#include "platform/Clock.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix::applets {
namespace {

using pallix::test::SaveScreenshot;

// Runs the form modally and does act once its loop runs; the form's answer.
int Answer(QDialog& form, std::function<void()> act) {
    // The timer is set before exec() but fires only once the form's event loop runs, so act finds
    // the form open. With the form as context object, the call is dropped if the form is destroyed
    // first.
    QTimer::singleShot(0, &form, std::move(act));
    // Blocks until something ends the dialog. An act that leaves the form open would hang the test
    // here instead of failing it.
    return form.exec();
}

int Click(QDialog& form, QPushButton* button) {
    // click() does nothing on a disabled button, so the button must be enabled or the form's loop
    // does not end.
    return Answer(form, [button] { button->click(); });
}

// Esc where the user presses it: on the control that has the focus.
int Esc(QDialog& form) {
    // Sending the key to the focused control also checks that the control lets Esc through to the
    // form. If nothing has the focus, the expectation fails, but the key still goes to the form so
    // that the loop can end.
    return Answer(form, [&form] {
        QWidget* focus = form.focusWidget();
        EXPECT_NE(focus, nullptr);
        QTest::keyClick(focus ? focus : &form, Qt::Key_Escape);
    });
}

TEST(QueryFormsTest, EachButtonAndEscAnswerWithTheirCode) {
    // The forms live through the whole table and are run again for each of their rows, so an
    // answer must not linger from one run to the next.
    TStopLoggingQueryForm stop;
    TAlreadyLaunchedQueryForm launched;
    THoldForLaunchQuery hold;
    TLaunchWarningDialog warning;
    TTemperatureUnitsSelection units;
    TOptionsDialog options;
    const struct {
        QDialog& form;
        // The warning has no Esc row because it ignores that key, and exec() would not return. In
        // the other forms Esc gives the same 2 as their cancelling button.
        QPushButton* button;  // none: Esc
        const char* caption;
        int result;
    } cases[] = {
        {stop, stop.Button1, "Stop Logging and Off-load Data", 1},
        {stop, stop.Button2, "Off-load Data While Logging", 6},
        {stop, stop.Button3, "Cancel This Off-load", 2},
        {stop, nullptr, "", 2},
        {launched, launched.Button1, "Continue With Launch", 1},
        {launched, launched.Button2, "View Status Only", 6},
        {launched, launched.Button3, "Cancel", 2},
        {launched, nullptr, "", 2},
        {hold, hold.Button1, "Launch Logger With Existing Settings", 4},
        {hold, hold.Button2, "Continue With Launch Dialog", 1},
        {hold, hold.Button3, "View Status Only", 6},
        {hold, hold.Button4, "Cancel", 2},
        {hold, nullptr, "", 2},
        {warning, warning.Button1, "Yes", 6},
        {warning, warning.Button2, "No", 7},
        {units, units.Button1, "OK", 1},
        {units, units.Button2, "Cancel", 2},
        {units, nullptr, "", 2},
        {options, options.Button1, "OK", 1},
        {options, options.Button2, "Cancel", 2},
        {options, nullptr, "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form.windowTitle().toStdString() + ": " + (c.button ? c.caption : "Esc"));
        if (c.button) {
            EXPECT_EQ(c.button->text(), QString::fromLatin1(c.caption));
            EXPECT_EQ(Click(c.form, c.button), c.result);
        } else {
            EXPECT_EQ(Esc(c.form), c.result);
        }
        // exec() has returned by now, and the form must be hidden as well before its next row runs
        // it again.
        EXPECT_FALSE(c.form.isVisible());
    }
}

TEST(QueryFormsTest, EscLeavesTheWarningAndTheMessageWindowsOpen) {
    TLaunchWarningDialog warning;
    TConfirmationDialog confirmation;
    TMultiLaunchConfirmationDialog result;
    TProgressDialog progress;
    for (QDialog* form :
         std::initializer_list<QDialog*>{&warning, &confirmation, &result, &progress}) {
        SCOPED_TRACE(form->windowTitle().toStdString());
        // show() returns at once, unlike exec(), so a form that ignores Esc can be checked and
        // then hidden by the test itself.
        form->show();
        QTest::keyClick(form, Qt::Key_Escape);
        EXPECT_TRUE(form->isVisible());
        form->hide();
    }
    // The warning's own answers still end it.
    EXPECT_EQ(Answer(warning,
                     [&] {
                         // The same key, this time inside the modal loop. The click that follows
                         // is what gives the answer 7 and lets exec() return.
                         QTest::keyClick(&warning, Qt::Key_Escape);
                         warning.Button2->click();
                     }),
              7);
}

TEST(QueryFormsTest, EveryFormIsCentredWithoutTitleBarButtons) {
    TStopLoggingQueryForm stop;
    TAlreadyLaunchedQueryForm launched;
    THoldForLaunchQuery hold;
    TLaunchWarningDialog warning;
    TMultiLaunchConfirmationDialog result;
    TTemperatureUnitsSelection units;
    TConfirmationDialog confirmation;
    TOptionsDialog options;
    TProgressDialog progress;
    const struct {
        QDialog& form;
        const char* caption;
        bool onTop;
        const char* picture;
    } cases[] = {
        {stop, "Logger Is Launched", false, "query-stop-logging"},
        {launched, "Logger Is Already Launched", false, "query-logger-already-launched"},
        {hold, "Logger Holding for Launch", false, "query-hold-for-launch"},
        {warning, "Warning", false, "launch-warning"},
        {result, "Confirmation", true, "launch-result"},
        {units, "Select Temperature Units", false, "temperature-units"},
        {confirmation, "Confirmation", false, "confirmation"},
        {options, "Program Options", false, "program-options"},
        {progress, "Off-load Progress", true, "offload-progress"},
    };
    // The available area leaves out space taken by the system, such as a task bar, so this can
    // differ from the centre of the whole screen.
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.form.windowTitle(), QString::fromLatin1(c.caption));
        const Qt::WindowFlags flags = c.form.windowFlags();
        // This hint switches off the default title bar decorations, so a button appears only if
        // its own hint is set. The next check therefore tests the absence of each one.
        EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
        EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
        EXPECT_EQ(bool(flags & Qt::WindowStaysOnTopHint), c.onTop);
        c.form.show();
        // Measured after show(), because the window frame is not part of the geometry before that.
        // The horizontal and vertical offsets are added up; 2 allows one pixel on each axis for
        // centres rounded to whole pixels.
        EXPECT_LE((c.form.frameGeometry().center() - centre).manhattanLength(), 2);
        SaveScreenshot(c.form, QString::fromLatin1(c.picture));
        c.form.hide();
    }
    EXPECT_EQ(result.size(), QSize(234, 101));
    EXPECT_EQ(progress.size(), QSize(242, 68));
}

TEST(QueryFormsTest, TheLaunchResultWindowOffersItsButtonsOnlyWhenAsked) {
    TMultiLaunchConfirmationDialog window;
    // The calls below go through this base reference, while the checks read the widgets of the
    // same object.
    LaunchResult& result = window;
    using Show = void (LaunchResult::*)(const std::string&, bool);
    // Each call with buttons is followed by one without, so the second has to undo what the first
    // switched on, and the next title has to bring the buttons back.
    const struct {
        Show show;
        const char* caption;
        bool buttons;
    } cases[] = {
        {&LaunchResult::ShowConfirmation, "Confirmation", true},
        {&LaunchResult::ShowConfirmation, "Confirmation", false},
        {&LaunchResult::ShowWarning, "Warning", true},
        {&LaunchResult::ShowWarning, "Warning", false},
        {&LaunchResult::ShowError, "Error", true},
        {&LaunchResult::ShowError, "Error", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + (c.buttons ? " with buttons" : " without"));
        // The texts are UTF-8, as the paths of the system are.
        (result.*c.show)("Launch canceled: /home/jos\xC3\xA9/\xD0\x96", c.buttons);
        // The calls only prepare the window.
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.windowTitle(), QString::fromLatin1(c.caption));
        EXPECT_EQ(window.MainLabel->text(),
                  QString::fromUtf8("Launch canceled: /home/jos\u00e9/\u0416"));
        for (QPushButton* button : {window.OKButton, window.MultiButton}) {
            // The window is still hidden, so isVisible() would be false for both buttons in every
            // row. isVisibleTo() tells whether they would appear once the window is shown.
            EXPECT_EQ(button->isVisibleTo(&window), c.buttons);
            EXPECT_EQ(button->isEnabled(), c.buttons);
        }
    }
    window.ShowError("Launch failed: no reply from the logger", false);
    window.show();
    SaveScreenshot(window, QStringLiteral("launch-result-error-without-buttons"));
    window.hide();
}

TEST(QueryFormsTest, DoneAndLaunchAnotherSetTheRepeatFlagAndHideTheResultWindow) {
    TMultiLaunchConfirmationDialog window;
    std::vector<bool> repeats;
    // The window must still be visible when this is called, so the flag is handed over before the
    // window hides. Collecting the values, rather than keeping the last one, also catches a second
    // call for one click.
    window.SetRepeatLaunch = [&](bool repeat) {
        EXPECT_TRUE(window.isVisible());
        repeats.push_back(repeat);
    };
    window.ShowConfirmation("Logger launched", true);
    window.show();
    SaveScreenshot(window, QStringLiteral("launch-result-confirmation"));
    // As the default button, OK is also what the Enter key presses in this window.
    EXPECT_TRUE(window.OKButton->isDefault());
    window.OKButton->click();
    EXPECT_FALSE(window.isVisible());
    // Shown again without a new ShowConfirmation: the buttons set up by the first call must still
    // be there and enabled.
    window.show();
    window.MultiButton->click();
    EXPECT_FALSE(window.isVisible());
    // OKButton reports false and MultiButton true, with exactly one report per click and in that
    // order.
    EXPECT_EQ(repeats, (std::vector<bool>{false, true}));
}

TEST(QueryFormsTest, TheConfirmationClosesOnOkAndShowsWhatItsCallerSet) {
    TConfirmationDialog confirmation;
    EXPECT_EQ(confirmation.MainLabel->text(), QStringLiteral("Launching logger"));
    // The label is a public widget that callers write to directly; the text it starts with is just
    // a default.
    confirmation.MainLabel->setText(QStringLiteral("Data off-load successful"));
    EXPECT_EQ(Click(confirmation, confirmation.OKButton), 1);
    EXPECT_FALSE(confirmation.isVisible());

    // The export's modeless wait: no button while it converts.
    confirmation.MainLabel->setText(QStringLiteral("Reading data file"));
    // The same dialog is reused after its modal run. Disabling the button as well as hiding it
    // leaves the caller in charge of closing the window.
    confirmation.OKButton->setEnabled(false);
    confirmation.OKButton->hide();
    confirmation.show();
    SaveScreenshot(confirmation, QStringLiteral("confirmation-reading-without-button"));
    // exec() makes a dialog modal for its own run only, so a later show() must not block the other
    // windows.
    EXPECT_FALSE(confirmation.isModal());
}

TEST(QueryFormsTest, TheWarningsTickAndTheUnitsChoiceStayBetweenShows) {
    TLaunchWarningDialog warning;
    EXPECT_FALSE(warning.NeverShowAgainCheckBox->isChecked());
    EXPECT_EQ(Answer(warning,
                     [&] {
                         // The tick is set and the form answered in one run; the checks after it
                         // read the box once the form has closed.
                         warning.NeverShowAgainCheckBox->click();
                         warning.Button1->click();
                     }),
              6);
    EXPECT_TRUE(warning.NeverShowAgainCheckBox->isChecked());
    // A second run with the other answer: neither showing the form again nor answering No clears
    // the tick.
    EXPECT_EQ(Click(warning, warning.Button2), 7);
    EXPECT_TRUE(warning.NeverShowAgainCheckBox->isChecked());

    TTemperatureUnitsSelection units;
    EXPECT_EQ(units.ItemIndex(), TTemperatureUnitsSelection::kFahrenheit);
    EXPECT_EQ(Answer(units,
                     [&] {
                         // The choice is changed and accepted in one run. The Esc run after it
                         // returns 2 but leaves Celsius selected, so cancelling does not bring
                         // back the initial Fahrenheit.
                         units.CelsiusItem->click();
                         units.Button1->click();
                     }),
              1);
    EXPECT_EQ(Esc(units), 2);
    EXPECT_EQ(units.ItemIndex(), TTemperatureUnitsSelection::kCelsius);
    // Setting the index from code has to move the visible selection too, which the item's own
    // checked state confirms.
    units.SetItemIndex(TTemperatureUnitsSelection::kFahrenheit);
    EXPECT_TRUE(units.FahrenheitItem->isChecked());
}

TEST(QueryFormsTest, TheProgressDialogMovesItsBarAndWaitsOnTheProcessClock) {
    // Starting at 5000 rather than 0 shows that the wait is measured from the current reading. The
    // clock is declared before the object that installs it, so it outlives the installation, and
    // the dialog is destroyed before both.
    platform::VirtualClock clock(5000);
    platform::ScopedClock scoped(clock);
    TProgressDialog dialog;
    TProgress& bar = *dialog.ProgressBar1;
    EXPECT_EQ(bar.Text(), QStringLiteral("0%"));
    EXPECT_EQ(bar.BorderStyle(), TProgress::bsRaised);
    EXPECT_EQ(bar.ColorFrom(), QColor(128, 128, 128));
    EXPECT_EQ(bar.ColorTo(), QColor(0, 0, 255));

    // As the readout drives it.
    bar.SetMaximum(2048);
    bar.SetText(QString());
    bar.SetPercentDone(0);
    bar.SetProgress(0);
    dialog.show();
    // Half of 2048, so the bar stands at exactly 50 %. The dialog passes the position on, and the
    // bar derives the percentage from it.
    dialog.SetPosition(1024);
    EXPECT_EQ(bar.Progress(), 1024);
    EXPECT_EQ(bar.PercentDone(), 50);
    SaveScreenshot(dialog, QStringLiteral("offload-progress-half"));
    dialog.SetPosition(2048);
    EXPECT_EQ(bar.PercentDone(), 100);

    // 0 ms: hidden at once, no time passes.
    dialog.CloseAfter(0);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(clock.Peek(), 5000u);

    // 2000 ms: the window thread's messages flow until the clock has moved on that far.
    dialog.show();
    bool delivered = false;
    // Queued before the wait and run only if CloseAfter processes events while it waits. The check
    // inside also requires the dialog to stay visible until the time is up.
    QTimer::singleShot(0, &dialog, [&] {
        delivered = true;
        EXPECT_TRUE(dialog.isVisible());
    });
    dialog.CloseAfter(2000);
    EXPECT_TRUE(delivered);
    EXPECT_FALSE(dialog.isVisible());
    // The wait starts at 5000 and lasts 2000, so it must not end before 7000. The upper limit
    // allows less than 100 ms of overshoot, for a wait that moves the clock in steps.
    EXPECT_GE(clock.Peek(), 7000u);
    EXPECT_LT(clock.Peek(), 7100u);
}

}  // namespace
}  // namespace pallix::applets
