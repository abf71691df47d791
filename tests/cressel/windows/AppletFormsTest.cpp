// The applets' shared windows: the About box and the version information it reads, the
// lost-communications and check windows, the application's events, and the lock that lets one
// logger applet run at a time.
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QProcess>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QWidget>

#include "applets/common/ui/AboutWin.h"
#include "applets/common/ui/AppControl.h"
#include "applets/common/ui/LoggerCheckForm.h"
#include "applets/common/ui/LoggerMutex.h"
#include "applets/common/ui/LostCommunicationsForm.h"
#include "applets/cressel/ui/CresselVersion.h"
#include "tests/cressel/CresselFakes.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix::applets {
namespace {

using pallix::test::SaveScreenshot;

// Swaps the program-wide version resource for the length of a scope. The constructor reads the old
// pointer in its initializer list, before the body replaces it, and the destructor puts it back,
// so nested scopes unwind correctly.
class ScopedVersion {
  public:
    explicit ScopedVersion(const VersionResource* resource) : previous_(ProgramVersionResource()) {
        SetProgramVersionResource(resource);
    }
    ~ScopedVersion() { SetProgramVersionResource(previous_); }

  private:
    // Not owned. Whatever resource was set before must outlive this object, since the destructor
    // hands it back.
    const VersionResource* previous_;
};

TEST(AboutBoxTest, ShowsTheProductVersionOfTheProgram) {
    ScopedVersion cressel(&CresselVersionResource());
    // The resource has to be set before this line: the labels are read below without the form
    // having been shown, so they are filled during construction.
    TAboutLogoForm about(QStringLiteral("Vexo Cressel"));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(about.VersionLabel->text(), QStringLiteral("Version "));
    EXPECT_EQ(about.VersionNumberLabel->text(), QStringLiteral("2.0.2"));
    EXPECT_EQ(about.ProductNameFore->text(), QStringLiteral("Vexo Cressel"));
    EXPECT_EQ(about.ProductNameBack->text(), QStringLiteral("Vexo Cressel"));
    // The form is not shown yet, so isVisible() would be false for every label. isVisibleTo()
    // tells whether this one would appear together with its form.
    EXPECT_FALSE(about.OvcRotatedLabel1->isVisibleTo(&about));
    EXPECT_EQ(about.size(), QSize(348, 190));
    SaveScreenshot(about, QStringLiteral("cressel-about"));

    // OK answers 1; Esc closes with 2.
    about.show();
    about.OKButton->click();
    EXPECT_EQ(about.result(), 1);
    about.show();
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_EQ(about.result(), 2);
    EXPECT_FALSE(about.isVisible());
}

TEST(AboutBoxTest, AProgramWithoutVersionInformationShowsNoVersion) {
    // A null resource is a legal setting and means the program has no version information; the
    // label must then be empty and not keep a design-time text.
    ScopedVersion none(nullptr);
    TAboutLogoForm about(QStringLiteral("Vexo Cressel"));
    EXPECT_EQ(about.VersionNumberLabel->text(), QString());
}

TEST(VersionInfoTest, ValuesAreReadUnderTheFirstTranslation) {
    VersionResource block;
    // Each pair is a language and a code page. Written as four hex digits each, the first pair
    // gives the table name 040904E4 used in the keys below.
    block.translations = {{0x0409, 0x04E4}, {0x0407, 0x04B0}};
    block.values = {{"\\StringFileInfo\\040904E4\\ProductVersion", "2.0.3"},
                    {"\\StringFileInfo\\040904E4\\FileVersion", "2.0.3.0"},
                    {"\\StringFileInfo\\040704B0\\CompanyName", "Other table"}};
    EXPECT_EQ(TVersionInfo::BasePath(block.translations[0]), "\\StringFileInfo\\040904E4");
    TVersionInfo info(&block);
    EXPECT_EQ(info.Text(TVersionInfo::ProductVersion), "2.0.3");
    EXPECT_EQ(info.Text(TVersionInfo::FileVersion), "2.0.3.0");
    // Only the first translation's table counts.
    EXPECT_EQ(info.Text(TVersionInfo::CompanyName), "");

    // A linked label shows its value at once; one for a value the block lacks is emptied.
    QLabel version(QStringLiteral("3.00"));
    QLabel company(QStringLiteral("#Company Name#"));
    // Both labels are declared after info, so they are destroyed before it and unlink themselves
    // from an object that still exists.
    info.SetLabel(TVersionInfo::ProductVersion, &version);
    info.SetLabel(TVersionInfo::CompanyName, &company);
    EXPECT_EQ(version.text(), QStringLiteral("2.0.3"));
    EXPECT_EQ(company.text(), QString());

    // A label that goes away unlinks itself.
    {
        QLabel gone;
        // The label dies at the closing brace while info lives on, which is the order in which a
        // stale pointer could remain.
        info.SetLabel(TVersionInfo::Comments, &gone);
    }
    EXPECT_EQ(info.Label(TVersionInfo::Comments), nullptr);
    // No check follows. The call only has to return without touching the destroyed label, while
    // the two labels linked earlier are still alive.
    info.Loaded();

    // No translation: nothing is read.
    block.translations.clear();
    EXPECT_EQ(TVersionInfo(&block).Text(TVersionInfo::ProductVersion), "");
    // A null block is accepted by the constructor and reads like one without translations: each
    // value is the empty text.
    EXPECT_EQ(TVersionInfo(nullptr).Text(TVersionInfo::ProductVersion), "");
    EXPECT_EQ(TVersionInfo(&CresselVersionResource()).Text(TVersionInfo::FileVersion), "2.0.2.0");
}

TEST(LostCommunicationsTest, ShownFromTheSecondFailureInARowUntilTheNextSuccess) {
    TLostCommunicationsDisplay display;
    EXPECT_EQ(display.windowTitle(), QStringLiteral("Warning"));
    EXPECT_EQ(display.Label1->text(), QStringLiteral("Logger not responding"));
    // The first failure only counts, so a single missed answer does not disturb the user; the
    // second brings the window up and the third leaves it there.
    display.CountFailure();
    EXPECT_FALSE(display.isVisible());
    display.CountFailure();
    EXPECT_TRUE(display.isVisible());
    // Not modal, so the warning does not block the applet's other windows while the logger stays
    // silent.
    EXPECT_FALSE(display.isModal());
    SaveScreenshot(display, QStringLiteral("cressel-lost-communications"));
    display.CountFailure();
    EXPECT_TRUE(display.isVisible());
    // Hiding also sets the count back to 0. Without that, the next failure would be number 4 and
    // would show the window at once instead of starting a new row.
    display.HideDisplay();
    EXPECT_FALSE(display.isVisible());
    EXPECT_EQ(display.FailureCount(), 0);
    // After a success a single failure leaves it hidden again.
    display.CountFailure();
    EXPECT_FALSE(display.isVisible());
}

TEST(LoggerCheckTest, CancelAndEscEndTheTransactionInProgress) {
    int aborts = 0;
    // The window does not end the transaction itself; it calls this function, and the counter
    // shows one call for each Cancel or Esc.
    TLoggerCheckMessage check([&] { ++aborts; });
    EXPECT_EQ(check.windowTitle(), QStringLiteral("Logger Check"));
    EXPECT_FALSE(check.Timer1.isActive());
    EXPECT_EQ(check.Timer1.interval(), 3000);
    // These three lines leave the window as an earlier check might have, so that the expectations
    // after show() prove that showing resets both texts and the button.
    check.Label1->setText(QStringLiteral("Found logger"));
    check.Label2->setText(QStringLiteral("left over"));
    check.CancelButton->setEnabled(false);
    check.show();
    EXPECT_EQ(check.Label1->text(), QStringLiteral("Checking for logger"));
    EXPECT_EQ(check.Label2->text(), QString());
    EXPECT_TRUE(check.CancelButton->isEnabled());
    SaveScreenshot(check, QStringLiteral("cressel-logger-check"));

    check.CancelButton->click();
    EXPECT_EQ(aborts, 1);
    QTest::keyClick(&check, Qt::Key_Escape);
    EXPECT_EQ(aborts, 2);
    // Esc is taken by the window, which stays.
    EXPECT_TRUE(check.isVisible());

    // The timer is started so that finding it inactive afterwards means something. Its handler is
    // then called directly, which saves waiting out the 3000 ms.
    check.Timer1.start();
    check.Timer1Timer();
    EXPECT_TRUE(check.TimerFired());
    EXPECT_FALSE(check.Timer1.isActive());
}

TEST(AppControlTest, TheIdleEventComesOnceTheLoopIsIdleAndCanBeReplaced) {
    TAppControl control;
    std::vector<std::string> seen;
    // The handler leaves its bool as it came, and that counts as done: one call, then silence
    // until something new happens.
    control.SetOnIdle([&](QObject*, bool&) { seen.push_back("first"); });
    QCoreApplication::processEvents();
    ASSERT_EQ(seen, std::vector<std::string>{"first"});
    // Left done, it waits for the next message.
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.size(), 1u);
    control.SetOnIdle([&](QObject*, bool& done) {
        seen.push_back("second");
        // One entry is already there, so the calls make the size 2, 3 and 4. The first two leave
        // done false and ask for another call; the third ends the series.
        done = seen.size() >= 4;
    });
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second", "second", "second"}));
    // An empty function removes the handler, so the count stays at 4.
    control.SetOnIdle({});
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.size(), 4u);
}

// The application's other events reach their handlers as Qt raises them; a handler
// assigned takes effect at once.
TEST(AppControlTest, TheApplicationsEventsReachTheirHandlers) {
    QWidget window;
    // Declared after the window it watches, so it is destroyed first and never outlives it.
    TAppControl control(&window);
    std::vector<std::string> seen;
    const auto note = [&](const char* what) {
        // The returned handler runs after note() has ended, so it takes the parameter by value.
        // The pointer stays good because it points to a string literal.
        return [&seen, what](QObject* sender) {
            EXPECT_NE(sender, nullptr);
            seen.push_back(what);
        };
    };
    control.SetOnActivate(note("activate"));
    control.SetOnDeactivate(note("deactivate"));
    control.SetOnMinimize(note("minimize"));
    control.SetOnRestore(note("restore"));
    control.SetOnHint(
        [&](QObject*, const QString& hint) { seen.push_back("hint " + hint.toStdString()); });

    // The signal is emitted by hand, twice with the same state. Only one "activate" is expected,
    // so a repeated state must not call the handler again.
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);

    // The window is never shown; changing its state is enough to raise the event. Leaving the
    // minimized state counts as the restore.
    window.setWindowState(Qt::WindowMinimized);
    window.setWindowState(Qt::WindowNoState);

    QWidget button(&window);
    QStatusTipEvent tip(QStringLiteral("Reads the logger"));
    // The tip goes to a child, not to the window given to the control, and still has to arrive at
    // the hint handler.
    QCoreApplication::sendEvent(&button, &tip);
    EXPECT_EQ(seen, (std::vector<std::string>{"activate", "deactivate", "minimize", "restore",
                                              "hint Reads the logger"}));
}

// Keeps the custom events that reach it.
class EventRecorder : public QObject {
  public:
    std::vector<int> got;

  protected:
    // QObject::event() passes events of type QEvent::User and above to this method, so an event
    // stopped beforehand leaves no trace in got.
    void customEvent(QEvent* event) override { got.push_back(event->type()); }
};

TEST(AppControlTest, AMessageHandlerSeesEveryEventAndMayStopIt) {
    TAppControl control;
    EventRecorder receiver;
    std::vector<int> seen;
    control.SetOnMessage([&](QObject* to, QEvent* event, bool& handled) {
        // The handler is called for events to other objects too. Those are ignored here, and
        // handled stays as it came, so they travel on.
        if (to != &receiver) return;
        seen.push_back(event->type());
        // Stops the plain User event and lets the next type, User + 1, through. Both land in seen,
        // but only the second in the receiver's list.
        handled = event->type() == QEvent::User;
    });
    const auto other = static_cast<QEvent::Type>(QEvent::User + 1);
    QEvent stopped(QEvent::User);
    QCoreApplication::sendEvent(&receiver, &stopped);
    QEvent passed(other);
    QCoreApplication::sendEvent(&receiver, &passed);
    EXPECT_EQ(seen, (std::vector<int>{QEvent::User, other}));
    EXPECT_EQ(receiver.got, std::vector<int>{other});

    control.SetOnMessage({});
    // sendEvent() does not take ownership, so the event on the stack can be sent again. With the
    // handler gone it now reaches the receiver, behind the one that passed earlier.
    QCoreApplication::sendEvent(&receiver, &stopped);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(receiver.got, (std::vector<int>{other, QEvent::User}));
}

// The handler sees the tool tip about to show, and may change it or keep it from showing.
TEST(AppControlTest, AShowHintHandlerMayChangeOrForbidTheHint) {
    TAppControl control;
    QWidget window;
    window.setToolTip(QStringLiteral("Status of the logger"));
    window.show();
    std::vector<std::string> seen;
    // Captured by reference, so changing it later changes the answer of the handler already
    // assigned.
    bool allow = false;
    control.SetOnShowHint([&](QString& hint, bool& canShow, QHelpEvent&) {
        seen.push_back(hint.toStdString());
        canShow = allow;
        hint = QStringLiteral("Changed");
    });
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), window.mapToGlobal(QPoint(5, 5)));
    // The event counts as taken even when the handler forbids the tip; otherwise Qt would offer it
    // further.
    EXPECT_TRUE(QCoreApplication::sendEvent(&window, &help));
    EXPECT_FALSE(QToolTip::isVisible());
    allow = true;
    QCoreApplication::sendEvent(&window, &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Changed"));
    // The second call sees the original text again: the first call's "Changed" altered only the
    // hint passed in, not the widget's own tool tip.
    EXPECT_EQ(seen, (std::vector<std::string>{"Status of the logger", "Status of the logger"}));
    // The tool tip belongs to the whole application, so it is dismissed here and not left over for
    // later tests.
    QToolTip::hideText();
}

TEST(AppControlTest, VisibleHidesAndShowsTheOwnersWindow) {
    QWidget window;
    window.show();
    TAppControl control(&window);
    EXPECT_TRUE(control.Visible());
    control.SetVisible(false);
    EXPECT_FALSE(control.Visible());
    // Visible() and the real window are checked separately, so the control cannot merely remember
    // the value it was given.
    EXPECT_FALSE(window.isVisible());
    control.SetVisible(true);
    EXPECT_TRUE(window.isVisible());
}

class LoggerMutexTest : public ::testing::Test {
  protected:
    // A fatal failure in SetUp() keeps the test body from running, so no test works with a folder
    // that was not created.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    // Each test gets a new folder, removed with the fixture. No lock can carry over from one test
    // to the next or meet that of an applet really running.
    QTemporaryDir folder;
    test::FakeUi ui;
};

TEST_F(LoggerMutexTest, ASecondAppletIsRefusedWhileTheLockIsHeld) {
    TLoggerMutex first(folder.path());
    ASSERT_TRUE(StartOnlyInstance(first, ui));
    EXPECT_TRUE(ui.messages.empty());

    // The first lock is still held by this same process, so the refusal must not depend on the
    // holder being another process.
    TLoggerMutex second(folder.path());
    EXPECT_FALSE(StartOnlyInstance(second, ui));
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{"Warning: Tulka logger program already running"});
    EXPECT_FALSE(second.Taken());
}

TEST_F(LoggerMutexTest, ALockLeftByAnAppletThatIsGoneIsTakenOver) {
    // A lock file naming a process that has ended.
    QProcess gone;
    // This command ends at once, which gives a process that has certainly finished.
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForFinished());
    // processId() is 0 once a process has ended, and then the fixed number is written instead. The
    // case needs a number that no running process has.
    const qint64 pid = gone.processId() ? gone.processId() : 999999;
    QFile stale(folder.filePath(QString::fromLatin1(TLoggerMutex::kName)));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // One line each for process id, application name and host name. The host has to be this
    // machine, because a process id from another one says nothing about the processes here.
    stale.write(QByteArray::number(pid) + "\ncressel\n" + QSysInfo::machineHostName().toUtf8() +
                "\n");
    // Closing writes the buffered text to disk; before that the lock would find an incomplete
    // file.
    stale.close();

    TLoggerMutex mutex(folder.path());
    EXPECT_TRUE(StartOnlyInstance(mutex, ui));
    EXPECT_TRUE(mutex.Taken());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(LoggerMutexTest, ALockThatCannotBeMadeIsReportedAndTheAppletGoesOn) {
    TLoggerMutex mutex(folder.filePath(QStringLiteral("missing/folder")));
    // The answer is true although no lock was taken: failing to create it is reported but does not
    // keep the applet from starting, unlike a lock held by another.
    EXPECT_TRUE(StartOnlyInstance(mutex, ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string expected = "Error: Error setting up application: ";
    // rfind() with position 0 matches only at the start, so this is a prefix test. The reason that
    // follows varies with the system, so only its presence is checked.
    EXPECT_EQ(ui.messages[0].rfind(expected, 0), 0u) << ui.messages[0];
    EXPECT_GT(ui.messages[0].size(), expected.size());
}

}  // namespace
}  // namespace pallix::applets
