// The confirmation the user can ask not to see again, the unplug reminder and the link.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryFile>

#include "ShellTestSupport.h"
#include "services/ACPIPowerDlg.h"
#include "services/DontAskAgainDlg.h"
#include "services/HyperLink.h"
#include "services/OpenDocument.h"
#include "services/preferences/ApplicationPreferences.h"
#include "services/preferences/ConfirmationPreferencesDlg.h"
#include "services/preferences/PreferencesTexts.h"

namespace pallix::test {
namespace {

using Dlg = CDontAskAgainDlg;
constexpr int kEscape = -1;  // the script closes the dialog with Escape

// The tree under test is installed as the application's preferences, so the dialog reads and
// writes the same m_Confirmation that the tests inspect and change. Ask answers a question through
// a script that runs inside DoModal, and AskAgain then finds out whether the same key would still
// show a dialog. Tests combine the two to prove what a tick, a button or a preference setting
// leaves behind.
class ConfirmationTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        SetApplicationPreferences(&tree);
    }
    void TearDown() override {
        // The tree is a member of the fixture and dies with it, so the global pointer is cleared
        // while the tree still exists. Otherwise later users of the application preferences would
        // follow a dangling pointer.
        SetApplicationPreferences(nullptr);
        ShellTest::TearDown();
    }

    // Asks once; when the dialog shows, ticks the box if asked to and presses button.
    int Ask(const std::string& key, int kind, int notice, bool tick, int button) {
        // The script has to be queued before DoModal, which runs it. The box is clicked before the
        // button, because the button ends the dialog and the state of the box at that moment
        // decides whether the answer is remembered.
        ui.dialogScripts.push_back([tick, button](QDialog& d) {
            if (tick) d.findChild<QCheckBox*>(QString::number(Dlg::kIdCheck))->click();
            // Escape has no button to press, so the dialog is rejected directly, and its result is
            // then QDialog::Rejected, which is 0.
            if (button == kEscape) {
                d.reject();
                return d.result();
            }
            return Press(d, button);
        });
        Dlg dialog(key, QStringLiteral("Description"), QStringLiteral("Message"), kind, notice,
                   Dlg::kIconQuestion);
        const int result = dialog.DoModal();
        // A script left in the queue would answer the next dialog of the same test.
        if (!ui.dialogScripts.empty()) ui.dialogScripts.clear();  // it did not show
        return result;
    }
    // Asks again without touching anything; -2 when the dialog showed.
    int AskAgain(const std::string& key, int kind, int notice) {
        // The answer alone cannot tell whether the dialog showed: Escape and a remembered No both
        // come back as kNo. The count of dialogs run settles it.
        const int shownBefore = ui.dialogsRun;
        ui.dialogScripts.push_back([](QDialog& d) {
            d.reject();
            return d.result();
        });
        Dlg dialog(key, QString(), QString(), kind, notice, Dlg::kIconQuestion);
        const int result = dialog.DoModal();
        // The dialog has used up the script here, so only the path below has one to clear.
        if (ui.dialogsRun != shownBefore) return -2;
        ui.dialogScripts.clear();
        return result;
    }

    CApplicationPreferences tree;
};

// Each row asks twice with the same key, kind and notice: first through the scripted button, then
// untouched. In the row with kind 2 and notice 1, OK closes the ticked notice with kCancel, yet
// the next call answers kYes without showing, while the same notice in kind 0 repeats kCancel.
TEST_F(ConfirmationTest, AnswersPerKindAndTick) {
    struct Case {
        // Decides which answers a tick can keep: kind 0 keeps either, kind 1 leaves only No
        // available and kind 2 only Yes.
        int kind;
        // With 1 the dialog offers a single OK button and answers kCancel however it is closed;
        // with 0 or 2 Escape answers kNo.
        int notice;
        bool tick;
        int button;
        int first;
        int next;  // -2: asked again
    };
    const Case cases[] = {
        {0, 0, false, Dlg::kIdYesButton, Dlg::kYes, -2},
        {0, 0, true, Dlg::kIdYesButton, Dlg::kYes, Dlg::kYes},
        {0, 0, true, Dlg::kIdNoButton, Dlg::kNo, Dlg::kNo},  // the answer given is kept
        {0, 0, true, kEscape, Dlg::kNo, Dlg::kNo},
        {3, 0, true, Dlg::kIdNoButton, Dlg::kNo, Dlg::kNo},
        {1, 0, true, Dlg::kIdNoButton, Dlg::kNo, Dlg::kNo},
        {1, 0, true, kEscape, Dlg::kNo, Dlg::kNo},
        {2, 0, true, Dlg::kIdYesButton, Dlg::kYes, Dlg::kYes},
        {2, 0, true, kEscape, Dlg::kNo, -2},  // No cannot be remembered in this kind
        {2, 0, false, Dlg::kIdNoButton, Dlg::kNo, -2},
        {0, 1, true, Dlg::kIdOkButton, Dlg::kCancel, Dlg::kCancel},
        {0, 1, false, kEscape, Dlg::kCancel, -2},
        {2, 1, true, Dlg::kIdOkButton, Dlg::kCancel, Dlg::kYes},
        {0, 2, false, kEscape, Dlg::kNo, -2},  // only notice 1 closes with Cancel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " notice " << c.notice << " tick "
                                        << c.tick << " button " << c.button);
        // A tick in one row would switch the question off for the next. After the second row, for
        // example, the third would get the remembered Yes and its own script would never run.
        tree.m_Confirmation.SetDefaults();
        EXPECT_EQ(Ask("AutoSave", c.kind, c.notice, c.tick, c.button), c.first);
        EXPECT_EQ(AskAgain("AutoSave", c.kind, c.notice), c.next);
    }
}

TEST_F(ConfirmationTest, AutoSaveTickedWithNoStopsAskingAndNeverSavesAutomatically) {
    // The readout road saves automatically on any answer but No.
    EXPECT_EQ(Ask("AutoSave", 0, 0, true, Dlg::kIdNoButton), Dlg::kNo);
    // 0 in m_Ask means the question is no longer asked, and m_Response then supplies the answer.
    EXPECT_EQ(tree.m_Confirmation.m_Ask[CConfirmationPreferences::kAutoSave], 0);
    EXPECT_EQ(tree.m_Confirmation.m_Response[CConfirmationPreferences::kAutoSave], Dlg::kNo);
    // Three askings in a row show that the remembered answer is not used up by being given.
    for (int readout = 0; readout < 3; ++readout) EXPECT_EQ(AskAgain("AutoSave", 0, 0), Dlg::kNo);
    // Remembered in memory; the store is written with the tree.
    EXPECT_TRUE(Stored().empty());
    ASSERT_TRUE(tree.SaveAll(""));
    EXPECT_EQ(Stored().at(Key("Preferences\\Confirmation\\AutoSave", "Ask")), "1");
    // kNo is written as the number 0, so this is the No checked in memory above.
    EXPECT_EQ(Stored().at(Key("Preferences\\Confirmation\\AutoSave", "Response")), "0");
}

TEST_F(ConfirmationTest, TurningAQuestionBackOnForgetsTheAnswerRememberedWithIt) {
    EXPECT_EQ(Ask("AutoSave", 0, 0, true, Dlg::kIdNoButton), Dlg::kNo);
    // The check boxes of the preferences dialog are numbered in the order of the question
    // constants, starting at kFirstCheckId, and are found by that number as their object name.
    const int check =
        CConfirmationPreferencesDlg::kFirstCheckId + CConfirmationPreferences::kAutoSave;
    // Each call opens a fresh dialog on the record, as a new visit to the preferences would, and
    // UpdateData(true) carries the box into the record.
    auto toggle = [&](bool on) {
        CConfirmationPreferencesDlg dialog(&tree.m_Confirmation, nullptr);
        auto* box = dialog.findChild<QCheckBox*>(QString::number(check));
        ASSERT_NE(box, nullptr);
        box->setChecked(on);
        ASSERT_TRUE(dialog.UpdateData(true));
    };
    // Turning the question on has to drop the No kept by the first Ask. If it stayed, turning the
    // question off again would bring it back and the last check would get kNo. The unticked Yes in
    // between is not remembered and so cannot be the source of the final kYes.
    toggle(true);
    EXPECT_EQ(Ask("AutoSave", 0, 0, false, Dlg::kIdYesButton), Dlg::kYes);
    toggle(false);
    // Switched off in the preferences: readouts save automatically, the old No is gone.
    EXPECT_EQ(AskAgain("AutoSave", 0, 0), Dlg::kYes);
}

TEST_F(ConfirmationTest, SwitchedOffInThePreferencesAnswersWithoutShowing) {
    // Only the asking flags are cleared, and m_Response keeps its defaults. That is the state of a
    // user who switched the questions off without ever ticking a box.
    tree.m_Confirmation.m_Ask.fill(0);
    EXPECT_EQ(AskAgain("AutoSave", 0, 0), Dlg::kYes);  // saves automatically, as before
    EXPECT_EQ(AskAgain("Launch", 2, 0), Dlg::kYes);
    EXPECT_EQ(AskAgain("RLDBDeleteSelected", 2, 0), Dlg::kYes);
    // The sound belongs to showing the dialog, so a question that is skipped must be silent as
    // well.
    EXPECT_TRUE(ui.sounds.empty());
}

// Both keys are asked with kind 0, where a ticked No could be kept. In kind 2 a No is never
// remembered, so the test would pass there without proving that the missing tick matters.
TEST_F(ConfirmationTest, AnAnswerGivenUntickedIsNotTheOneASwitchedOffQuestionGives) {
    EXPECT_EQ(Ask("AutoSave", 0, 0, false, Dlg::kIdNoButton), Dlg::kNo);
    EXPECT_EQ(Ask("Launch", 0, 0, false, Dlg::kIdNoButton), Dlg::kNo);
    tree.m_Confirmation.m_Ask.fill(0);
    EXPECT_EQ(AskAgain("AutoSave", 0, 0), Dlg::kYes);
    EXPECT_EQ(AskAgain("Launch", 0, 0), Dlg::kYes);
}

TEST_F(ConfirmationTest, UnknownKeyIsAlwaysAskedAndNeverRemembered) {
    EXPECT_EQ(Ask("NoSuchKey", 2, 0, true, Dlg::kIdYesButton), Dlg::kYes);
    EXPECT_EQ(AskAgain("NoSuchKey", 2, 0), -2);
    // Comparing both arrays as a whole with a new record also catches an answer written to the
    // slot of some other question.
    const CConfirmationPreferences fresh;
    EXPECT_EQ(tree.m_Confirmation.m_Ask, fresh.m_Ask);
    EXPECT_EQ(tree.m_Confirmation.m_Response, fresh.m_Response);
}

// In kind 2, for example, ticking turns Yes into the "to all" caption and greys out No with its
// caption unchanged, since that answer cannot be kept. Kind 1 is the mirror image, and kind 0
// changes both captions and disables neither button.
TEST_F(ConfirmationTest, TickingSetsTheButtonsByKind) {
    struct Case {
        int kind;
        const char* yes;
        bool yesEnabled;
        const char* no;
        bool noEnabled;
    };
    const Case cases[] = {
        {1, kStrYes, false, kStrNoToAll, true},
        {2, kStrYesToAll, true, kStrNo, false},
        {0, kStrYesToAll, true, kStrNoToAll, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Capturing the row by reference is sound because DoModal runs the script within the same
        // pass of the loop.
        ui.dialogScripts.push_back([&c](QDialog& d) {
            auto* yes = d.findChild<QPushButton*>(QString::number(Dlg::kIdYesButton));
            auto* no = d.findChild<QPushButton*>(QString::number(Dlg::kIdNoButton));
            auto* check = d.findChild<QCheckBox*>(QString::number(Dlg::kIdCheck));
            EXPECT_EQ(yes->text(), QString::fromUtf8(kStrYes));
            EXPECT_EQ(no->text(), QString::fromUtf8(kStrNo));
            EXPECT_EQ(check->text(), QString::fromUtf8(kStrDontAskAgain));
            check->click();
            EXPECT_EQ(yes->text(), QString::fromUtf8(c.yes));
            EXPECT_EQ(yes->isEnabled(), c.yesEnabled);
            EXPECT_EQ(no->text(), QString::fromUtf8(c.no));
            EXPECT_EQ(no->isEnabled(), c.noEnabled);
            // The second click clears the box and must undo both the captions and the disabling.
            // It also makes No usable in kind 2, and because nothing is remembered, the next row
            // shows its dialog without a reset.
            check->click();
            EXPECT_TRUE(yes->isEnabled() && no->isEnabled());
            EXPECT_EQ(yes->text(), QString::fromUtf8(kStrYes));
            return Press(d, Dlg::kIdNoButton);
        });
        Dlg dialog("Launch", QString(), QString(), c.kind, 0, Dlg::kIconExclamation);
        EXPECT_EQ(dialog.DoModal(), Dlg::kNo);
    }
}

TEST_F(ConfirmationTest, ShowingSetsTextsIconAndSound) {
    ui.dialogScripts.push_back([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Launch Warning"));
        // isHidden reports whether the button itself was hidden, whereas isVisible would also
        // depend on the dialog being on the screen.
        EXPECT_FALSE(d.findChild<QPushButton*>(QString::number(Dlg::kIdYesButton))->isHidden());
        EXPECT_TRUE(d.findChild<QPushButton*>(QString::number(Dlg::kIdOkButton))->isHidden());
        EXPECT_FALSE(d.findChild<QLabel*>(QString::number(Dlg::kIdIcon))->isHidden());
        EXPECT_EQ(d.findChild<QLabel*>(QString::number(Dlg::kIdDescription))->text(),
                  QString::fromUtf8(kStrLaunchWarning));
        auto* link = d.findChild<CHyperLink*>(QString::number(Dlg::kIdLink));
        EXPECT_FALSE(link->isHidden());
        EXPECT_EQ(link->GetLinkTarget(), QStringLiteral("https://example.com/"));
        return Press(d, Dlg::kIdYesButton);
    });
    Dlg dialog("Launch", QString::fromUtf8(kStrLaunchWarning),
               QString::fromUtf8(kStrDoYouWishToContinue), 2, 0, Dlg::kIconExclamation,
               QStringLiteral("Launch Warning"), QString(), QString(), QStringLiteral("More Info"),
               QStringLiteral("https://example.com/"));
    EXPECT_EQ(dialog.DoModal(), Dlg::kYes);
    // Comparing the whole list proves that the exclamation icon played its sound exactly once.
    EXPECT_EQ(ui.sounds, std::vector<QString>{QStringLiteral("SystemExclamation")});

    ui.dialogScripts.push_back([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Pallix Pro"));
        EXPECT_TRUE(d.findChild<QPushButton*>(QString::number(Dlg::kIdYesButton))->isHidden());
        EXPECT_FALSE(d.findChild<QPushButton*>(QString::number(Dlg::kIdOkButton))->isHidden());
        EXPECT_EQ(d.findChild<QCheckBox*>(QString::number(Dlg::kIdCheck))->text(),
                  QString::fromUtf8(kStrDontTellAgain));
        EXPECT_TRUE(d.findChild<CHyperLink*>(QString::number(Dlg::kIdLink))->isHidden());
        return Press(d, Dlg::kIdOkButton);
    });
    // Leaving the optional arguments out is what is tested here: without a title the program name
    // appears, and without a link the link label is hidden.
    Dlg notice("SerialUnplug", QStringLiteral("Notice"), QString(), 0, 1, Dlg::kIconPlain);
    EXPECT_EQ(notice.DoModal(), Dlg::kCancel);
    EXPECT_EQ(ui.sounds.size(), 1u);  // the plain icon plays nothing
}

// The two dialogs differ only in the extra text, so the difference in height comes from its five
// lines alone.
TEST_F(ConfirmationTest, EmptyExtraTextMakesTheDialogShorter) {
    const QString extra = QStringLiteral("Line one\nLine two\nLine three\nLine four\nLine five");
    Dlg with("Launch", QStringLiteral("Description"), QStringLiteral("Message"), 2, 0, 3, QString(),
             extra);
    Dlg without("Launch", QStringLiteral("Description"), QStringLiteral("Message"), 2, 0, 3);
    int withHeight = 0, withoutHeight = 0;
    // Scripts are used in the order they were queued, which has to match the order of the DoModal
    // calls below. Neither script ticks the box, so the first dialog does not stop the second from
    // showing.
    ui.dialogScripts.push_back([&](QDialog& d) {
        withHeight = d.sizeHint().height();
        return Press(d, Dlg::kIdYesButton);
    });
    ui.dialogScripts.push_back([&](QDialog& d) {
        withoutHeight = d.sizeHint().height();
        return Press(d, Dlg::kIdYesButton);
    });
    with.DoModal();
    without.DoModal();
    // 60 pixels are 12 for each of the five lines. It is a lower bound, not an exact height,
    // because font metrics differ between systems.
    EXPECT_GE(withHeight - withoutHeight, 60);
}

// The callback is a plain function and cannot capture anything, so the tests steer it through
// these globals. -1 matches no event, so nothing is vetoed.
int g_vetoed = -1;
std::vector<int> g_events;
// Records each event before deciding, so a vetoed step still appears in g_events. Returning 0
// forbids the step and 1 allows it. The user data 77 and the identifier 5 must arrive just as they
// were given to the constructor.
int Veto(int event, std::uint32_t userData, int identifier) {
    EXPECT_EQ(userData, 77u);
    EXPECT_EQ(identifier, 5);
    g_events.push_back(event);
    return event == g_vetoed ? 0 : 1;
}

TEST_F(ConfirmationTest, CallbackSeesEveryStepAndCanVetoOne) {
    // With the question switched off the dialog would normally stay hidden, so its showing proves
    // that the veto kept the stored setting from being read.
    tree.m_Confirmation.m_Ask[CConfirmationPreferences::kLaunch] = 0;
    g_events.clear();
    g_vetoed = Dlg::kEventConstruct;  // the remembered answer is not read: the dialog shows
    {
        ui.dialogScripts.push_back([](QDialog& d) {
            Press(d, Dlg::kIdCheck);
            return Press(d, Dlg::kIdYesButton);
        });
        Dlg dialog("Launch", QString(), QString(), 2, 0, 3, {}, {}, {}, {}, {}, Veto, 77, 5);
        EXPECT_EQ(dialog.DoModal(), Dlg::kYes);
    }
    // The order counts as well as the content: step 3 has to come before step 2.
    EXPECT_EQ(g_events, (std::vector<int>{0, 1, 3, 2, 4, 5, 9, 10}));

    g_vetoed = Dlg::kEventDestruct;  // nothing is written back
    // The first dialog was ticked and left Launch switched off, so it must be turned on again for
    // the next one to show.
    tree.m_Confirmation.SetDefaults();
    {
        ui.dialogScripts.push_back([](QDialog& d) {
            Press(d, Dlg::kIdCheck);
            return Press(d, Dlg::kIdYesButton);
        });
        Dlg dialog("Launch", QString(), QString(), 2, 0, 3, {}, {}, {}, {}, {}, Veto, 77, 5);
        EXPECT_EQ(dialog.DoModal(), Dlg::kYes);
    }
    // Ticking Yes in kind 2 would normally set this to 0. It stays 1 because the vetoed event is
    // the one that writes the answer back.
    EXPECT_EQ(tree.m_Confirmation.m_Ask[CConfirmationPreferences::kLaunch], 1);

    // The dialog shows without another reset, because the veto above left Launch switched on.
    g_vetoed = Dlg::kEventNo;  // No is ignored; Yes still works
    {
        ui.dialogScripts.push_back([](QDialog& d) {
            d.findChild<QPushButton*>(QString::number(Dlg::kIdNoButton))->click();
            EXPECT_EQ(d.result(), 0);
            EXPECT_TRUE(d.findChild<QPushButton*>(QString::number(Dlg::kIdNoButton))->isEnabled());
            return Press(d, Dlg::kIdYesButton);
        });
        Dlg dialog("Launch", QString(), QString(), 2, 0, 3, {}, {}, {}, {}, {}, Veto, 77, 5);
        EXPECT_EQ(dialog.DoModal(), Dlg::kYes);
    }
}

// The reminder uses the same kSerialUnplug setting. Switched off, it answers kIdOk as if the user
// had confirmed, so a caller need not tell the two cases apart. The count of two at the end proves
// that the third call showed nothing.
TEST_F(ConfirmationTest, UnplugReminderSkipsWhenSwitchedOff) {
    {
        ui.dialogScripts.push_back(PressScript(1));
        CACPIPowerDlg reminder;
        EXPECT_FALSE(reminder.Skip());
        EXPECT_EQ(reminder.DoModal(), platform::kIdOk);
    }
    {
        ui.dialogScripts.push_back([](QDialog& d) {
            d.reject();
            return d.result();
        });
        CACPIPowerDlg reminder;
        EXPECT_EQ(reminder.DoModal(), platform::kIdCancel);
    }
    tree.m_Confirmation.m_Ask[CConfirmationPreferences::kSerialUnplug] = 0;
    CACPIPowerDlg reminder;
    EXPECT_EQ(reminder.DoModal(), platform::kIdOk);
    EXPECT_EQ(ui.dialogsRun, 2);
}

TEST_F(ConfirmationTest, MoreInfoIsLookedForBesideTheProgramAndItsFailureExplained) {
    // A page of that name in the current directory is not the program's.
    QFile stray(QDir(Folder()).filePath(QStringLiteral("MoreInfo.htm")));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    const QString previous = QDir::currentPath();
    // The current directory belongs to the whole process, so it is put back before the checks,
    // where a failing ASSERT would leave the test early.
    ASSERT_TRUE(QDir::setCurrent(Folder()));
    CACPIPowerDlg reminder;
    // The button is pressed on a dialog that was never run, which is enough to reach its handler.
    Press(reminder, CACPIPowerDlg::kIdMoreInfo);  // no MoreInfo.htm beside the tests
    QDir::setCurrent(previous);
    EXPECT_EQ(ui.beeps, 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              QStringLiteral("Unable to open MoreInfo.htm:\n\nThe specified file was not found."));
    EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Warning);
    // Had the stray page been found through the current directory, it would be listed here.
    EXPECT_TRUE(ui.opened.empty());
}

// The texts are compared exactly, including the blank at the end of the first. A code without a
// text of its own is named by its number.
TEST(OpenDocumentTest, FailureTexts) {
    EXPECT_EQ(OpenDocumentErrorText(26), QStringLiteral("A sharing violation occurred. "));
    EXPECT_EQ(
        OpenDocumentErrorText(31),
        QStringLiteral("There is no application associated\nwith the given filename extension."));
    EXPECT_EQ(OpenDocumentErrorText(99), QStringLiteral("Unknown Error (99) occurred."));
}

TEST_F(ConfirmationTest, HyperLinkColoursAndOpening) {
    // The name holds blanks and quotes on purpose, to show that the path reaches the opener
    // unchanged. Qt replaces the X characters with a unique part.
    QTemporaryFile page(Folder() + QStringLiteral("/More \"Info\" XXXXXX.htm"));
    ASSERT_TRUE(page.open());
    CHyperLink link;
    link.setText(QStringLiteral("More Info"));
    link.SetLinkTarget(page.fileName());
    link.Attach();
    EXPECT_EQ(link.toolTip(), page.fileName());
    EXPECT_EQ(link.CurrentColour(), QColor(0, 0, 238));
    EXPECT_FALSE(link.font().underline());
    // The events are sent straight to the label, so the hover colour and underline do not depend
    // on a real mouse.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&link, &enter);
    EXPECT_EQ(link.CurrentColour(), QColor(255, 0, 0));
    EXPECT_TRUE(link.font().underline());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&link, &leave);
    EXPECT_FALSE(link.font().underline());

    link.OpenTarget();
    EXPECT_EQ(ui.opened, std::vector<QString>{page.fileName()});  // whole, quotes and all
    EXPECT_TRUE(link.GetVisited());
    EXPECT_EQ(link.CurrentColour(), QColor(85, 26, 139));

    ui.openSucceeds = false;
    link.OpenTarget();
    // The link was visited a moment ago, so a failed opening must take that mark back and not
    // merely leave it unset.
    EXPECT_FALSE(link.GetVisited());
    EXPECT_EQ(ui.beeps, 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              QStringLiteral("Unable to open hyperlink:\n\nThere is no application "
                             "associated\nwith the given filename extension."));

    // No target is set here, so Attach has to take the text as the target. The underline is there
    // without the mouse over the link.
    CHyperLink named;
    named.setText(QStringLiteral("https://example.com/"));
    named.SetUnderline(CHyperLink::kUnderlineAlways);
    named.Attach();
    EXPECT_EQ(named.GetLinkTarget(), QStringLiteral("https://example.com/"));
    EXPECT_TRUE(named.font().underline());
}

// Produces the pictures and checks nothing itself. The two questions are captured from within
// their scripts while DoModal runs, and the reminder is captured without being run.
TEST_F(ConfirmationTest, Screenshots) {
    {
        ui.dialogScripts.push_back([](QDialog& d) {
            SaveScreenshot(d, QStringLiteral("DontAskAgainDlg"));
            return Press(d, Dlg::kIdYesButton);
        });
        Dlg dialog("Launch", QString::fromUtf8(kStrLaunchWarning),
                   QString::fromUtf8(kStrDoYouWishToContinue), 2, 0, Dlg::kIconExclamation,
                   QString(),
                   QStringLiteral("Loggers with Data Archiving keep their earlier readouts."),
                   QString(), QStringLiteral("More Info"), QStringLiteral("MoreInfo.htm"));
        dialog.DoModal();
    }
    {
        ui.dialogScripts.push_back([](QDialog& d) {
            SaveScreenshot(d, QStringLiteral("DontAskAgainDlgNotice"));
            return Press(d, Dlg::kIdOkButton);
        });
        Dlg dialog("M41EnblDisblChan",
                   QStringLiteral("Did You Know?  You can use the \"Enable/Disable Channels\" "
                                  "button to change the types of measurement that will be "
                                  "recorded."),
                   QString(), 2, 1, Dlg::kIconInformation);
        dialog.DoModal();
    }
    CACPIPowerDlg reminder;
    SaveScreenshot(reminder, QStringLiteral("ACPIPowerDlg"));
}

}  // namespace
}  // namespace pallix::test
