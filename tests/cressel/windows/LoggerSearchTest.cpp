// The "Logger List" window searching a line with Cressel loggers on it, and the pick list
// of the search without a window.
#include <QTest>

#include "applets/cressel/ui/LoggerSearchProgressForm.h"
#include "applets/cressel/ui/MainForm.h"
#include "sim/CresselImage.h"
#include "sim/CresselLogger.h"
#include "tests/cressel/windows/CresselWindows.h"

namespace pallix::applets::test {
namespace {

using pallix::test::SaveScreenshot;
using Entries = std::vector<std::string>;

// The tests play the user from ui.onTurn: Execute does not return until the window is accepted or
// cancelled, so every click has to come from a hook set before the call.
class LoggerSearchTest : public CresselWindowTest {
  protected:
    void SetUp() override {
        CresselWindowTest::SetUp();
        // The peer gives up 999 first, as the stop test shows, so the order in which loggers are
        // found differs from the order in which they are listed.
        peer.loggers = {999, 1002};
        // The session gets the same ui as the form, so the hook can also run while the session
        // waits for a reply; the Esc test depends on this.
        session.SetUi(&ui);
    }
    bool Finished() const {
        // One button serves two purposes: it reads "Stop search" during the search and takes the
        // operation's name, such as "Status", once the search is over.
        return form.ControlButton->text() == QString::fromStdString(form.OperationName);
    }
    // Accepts once the search is over.
    void AcceptWhenFinished() {
        // Done is checked because further turns may come after the click, and a second click would
        // accept twice.
        if (form.isVisible() && Finished() && !form.Done) form.ControlButton->click();
    }

    // Outlives the session, whose line may still be open when a test ends early.
    sim::CresselLine simulated;
    CresselSession session;
    HookedUi ui;
    // Members are destroyed in reverse order, so the form goes before the ui and the session it
    // was built on.
    TLoggerSearchProgress form{session, ui};
};

TEST_F(LoggerSearchTest, TwoLoggersAreListedInTextOrderAndTheFirstIsChosen) {
    // Limits the checks to one turn, and afterwards proves that the hook really saw a finished
    // search.
    bool pictured = false;
    ui.onTurn = [&] {
        if (!pictured && Finished()) {
            pictured = true;
            SaveScreenshot(form, QStringLiteral("cressel-search-two-loggers"));
            EXPECT_EQ(form.Label1->text(), QStringLiteral("Finished searching - 2 loggers found"));
            EXPECT_EQ(form.Label2->text(), QStringLiteral("Choose one below"));
            EXPECT_TRUE(form.RefreshButton->isEnabled());
        }
        AcceptWhenFinished();
    };
    ASSERT_TRUE(form.Execute("Status"));
    EXPECT_TRUE(pictured);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Logger List for Status"));
    // Entries sort as text, not as numbers: '1' comes before '9', so 1002 precedes 999.
    EXPECT_EQ(form.Entries(), (Entries{"1002: Pond sensor", "999: Pond sensor"}));
    EXPECT_EQ(form.SelectedEntry(), "1002: Pond sensor");
    EXPECT_FALSE(form.Cancelled);
    EXPECT_FALSE(form.isVisible());
    // Every logger was released first, then each was asked for its description.
    EXPECT_EQ(pallix::test::First(peer.requests).serial, CresselSession::kBroadcast);
    EXPECT_EQ(pallix::test::First(peer.requests).command, "I");
    int reads = 0;
    // The command contains zero bytes, so the string is built with its length of 5; without it the
    // text would end after "E" and no request would match.
    for (const auto& request : peer.requests)
        if (request.command == std::string("E\0\x00\x40\x28", 5)) ++reads;
    EXPECT_EQ(reads, 2);
}

// The suite's simulated loggers, made from the description of the wire and the memory.
TEST_F(LoggerSearchTest, TheSimulatedLoggersOfALineAreListedInTextOrder) {
    for (const std::uint32_t serial : {999u, 1002u})
        simulated.Add(std::make_unique<sim::CresselLogger>(
            *sim::CresselMemory::From(sim::CresselImage().Serial(serial).Build())));
    // Set before Execute, so that the search talks to the simulated line instead of the scripted
    // peer.
    logger = &simulated;
    ui.onTurn = [&] { AcceptWhenFinished(); };
    ASSERT_TRUE(form.Execute("Status"));
    const Entries entries = form.Entries();
    // An assertion that ends the test, since the lines below index both entries.
    ASSERT_EQ(entries.size(), 2u);
    // rfind from position 0 matches at the start or not at all, so this tests the prefix and
    // leaves the description open.
    EXPECT_EQ(entries[0].rfind("1002: ", 0), 0u) << entries[0];
    EXPECT_EQ(entries[1].rfind("999: ", 0), 0u) << entries[1];
    EXPECT_EQ(form.SelectedEntry(), entries[0]);
}

TEST_F(LoggerSearchTest, StopKeepsTheEntriesFoundSoFar) {
    bool stopped = false;
    std::size_t asked = 0;
    ui.onTurn = [&] {
        if (!stopped && form.Entries().size() == 1 && form.ControlButton->isEnabled()) {
            // Counted before the click, so that the comparison at the end shows any request sent
            // after it.
            asked = peer.requests.size();
            EXPECT_EQ(form.ControlButton->text(), QStringLiteral("Stop search"));
            EXPECT_EQ(form.Label1->text(),
                      QStringLiteral("Searching for loggers - 1 logger found"));
            EXPECT_EQ(form.Label2->text(), QStringLiteral("You may STOP at any time"));
            stopped = true;
            form.ControlButton->click();
            // Stopping does not accept.
            EXPECT_FALSE(form.Done);
            // Leaves acceptance to a later turn, so the finished label can be checked before the
            // window closes.
            return;
        }
        if (stopped && Finished()) {
            EXPECT_EQ(form.Label1->text(), QStringLiteral("Finished searching - 1 logger found"));
        }
        AcceptWhenFinished();
    };
    ASSERT_TRUE(form.Execute("Launch"));
    EXPECT_EQ(form.Entries(), (Entries{"999: Pond sensor"}));
    // Pressed between two rounds, it asks the line nothing more.
    EXPECT_EQ(peer.requests.size(), asked);
}

TEST_F(LoggerSearchTest, EscWhileABroadcastWaitsEndsTheSearchWithTheEntriesSoFar) {
    // With three loggers, two are still unlisted when Esc is pressed, so a search that carried on
    // would show up as extra entries.
    peer.loggers = {999, 1002, 5000};
    bool pressed = false;
    ui.onTurn = [&] {
        // The broadcast serial number tells a wait for new loggers from the reading of one
        // logger's description.
        if (!pressed && form.Entries().size() == 1 &&
            session.FSerialNumber == CresselSession::kBroadcast) {
            pressed = true;
            QTest::keyClick(&form, Qt::Key_Escape);
            // A plain QDialog closes on Escape; here the window must stay open with its entries,
            // and the key must not set the Stop button's flag.
            EXPECT_TRUE(form.isVisible());
            EXPECT_FALSE(form.StopRequested);
            return;
        }
        AcceptWhenFinished();
    };
    ASSERT_TRUE(form.Execute("Readout"));
    EXPECT_TRUE(pressed);
    EXPECT_EQ(form.Entries(), (Entries{"999: Pond sensor"}));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Finished searching - 1 logger found"));
}

TEST_F(LoggerSearchTest, CancelDuringTheSearchEmptiesTheList) {
    ui.onTurn = [&] {
        if (form.Entries().size() == 1 && !form.Done) form.CancelButton->click();
    };
    EXPECT_FALSE(form.Execute("Status"));
    EXPECT_TRUE(form.Cancelled);
    EXPECT_TRUE(form.Entries().empty());
    EXPECT_FALSE(form.isVisible());

    // Cancel after the search keeps the list for the next command.
    ui.onTurn = [&] {
        if (Finished() && !form.Done) form.CancelButton->click();
    };
    // The cancelled search left an empty list, so this call searches again and finds both loggers.
    EXPECT_FALSE(form.Execute("Status"));
    EXPECT_TRUE(form.Cancelled);
    EXPECT_EQ(form.Entries().size(), 2u);
}

TEST_F(LoggerSearchTest, TheNextCommandOffersTheOldListAndRefreshSearchesAnew) {
    ui.onTurn = [&] { AcceptWhenFinished(); };
    ASSERT_TRUE(form.Execute("Launch"));
    const std::size_t asked = peer.requests.size();

    // The line changes behind the old list, so the final entries can come from nothing but the
    // refresh.
    peer.loggers = {1002, 31};
    int phase = 0;
    ui.onTurn = [&] {
        if (phase == 0) {
            // click() runs its handler before returning. Turns that occur inside it see phase 1
            // and do nothing; accepting starts at phase 2, after the click has returned.
            phase = 1;
            // At once, without a word on the line.
            EXPECT_EQ(peer.requests.size(), asked);
            EXPECT_EQ(form.Label1->text(), QStringLiteral("Finished searching - 2 loggers found"));
            EXPECT_EQ(form.ControlButton->text(), QStringLiteral("Status"));
            form.RefreshButton->click();
            phase = 2;
            return;
        }
        if (phase == 2) AcceptWhenFinished();
    };
    ASSERT_TRUE(form.Execute("Status"));
    EXPECT_EQ(form.Entries(), (Entries{"1002: Pond sensor", "31: Pond sensor"}));
}

TEST_F(LoggerSearchTest, NoLoggerOnTheLine) {
    peer.loggers.clear();
    ui.onTurn = [&] {
        if (Finished()) {
            EXPECT_EQ(form.Label1->text(), QStringLiteral("No loggers were found"));
            EXPECT_EQ(form.Label2->text(), QString());
            // Accepting an empty list gives no selection.
            form.LoggerListBox->setFocus();
            AcceptWhenFinished();
        }
    };
    // Accepting an empty list still returns true, so a caller must also check that there is a
    // selected entry.
    EXPECT_TRUE(form.Execute("Status"));
    EXPECT_EQ(form.SelectedEntry(), std::nullopt);
}

TEST_F(LoggerSearchTest, ALoggerThatKeepsAnsweringIsListedOnceAndEndsTheSearch) {
    // It answers every broadcast, silenced or not.
    peer.loggers = {777};
    peer.honourSilence = false;
    ui.onTurn = [&] { AcceptWhenFinished(); };
    ASSERT_TRUE(form.Execute("Status"));
    // A serial number heard again must add no second entry and must end the loop, or this peer
    // would keep the search going forever.
    EXPECT_EQ(form.Entries(), (Entries{"777: Pond sensor"}));
}

TEST_F(LoggerSearchTest, ALoggerWhoseDescriptionCannotBeReadIsListedWithoutOne) {
    peer.script = [&](const CresselPeer::Request& r) -> std::optional<std::string> {
        // Drops just the reads addressed to 1002; its answers to broadcasts still pass through, so
        // it is found but stays undescribed.
        if (r.command[0] == 'E' && r.serial == 1002) return std::nullopt;
        return peer.Answer(r);
    };
    ui.onTurn = [&] { AcceptWhenFinished(); };
    ASSERT_TRUE(form.Execute("Status"));
    EXPECT_EQ(form.Entries(), (Entries{"1002: ", "999: Pond sensor"}));
}

TEST_F(LoggerSearchTest, DoubleClickAcceptsOnlyOnceTheSearchIsOver) {
    ui.onTurn = [&] {
        // A double click in mid-search must be ignored; the two entries at the end show that it
        // did not cut the search short either.
        if (form.Entries().size() == 1 && !Finished()) {
            form.LoggerListBoxDblClick();
            EXPECT_FALSE(form.Done);
        }
        if (Finished() && !form.Done) form.LoggerListBoxDblClick();
    };
    EXPECT_TRUE(form.Execute("Status"));
    EXPECT_EQ(form.Entries().size(), 2u);
}

TEST_F(LoggerSearchTest, ButtonsAreCentredOnThirdsOfTheWindow) {
    form.show();
    // A width of 420 gives thirds of 140 with centres 70 in from their edges, so the left edges
    // fall at 313, 173 and 33.
    form.resize(420, 260);
    QCoreApplication::processEvents();
    // Each button's left edge: its point less half its width of 75.
    EXPECT_EQ(form.CancelButton->x(), 420 - 70 - 37);
    EXPECT_EQ(form.ControlButton->x(), 420 - 140 - 70 - 37);
    EXPECT_EQ(form.RefreshButton->x(), 420 - 280 - 70 - 37);
    // The list fills the full width between the top 73 and the bottom 41 pixels, which leaves a
    // height of 146.
    EXPECT_EQ(form.LoggerListBox->geometry(), QRect(0, 73, 420, 260 - 73 - 41));
}

// The search without a window shows the pick list when more than one logger answers.
TEST_F(CresselWindowTest, SeveralLoggersAreOfferedInThePickList) {
    peer.loggers = {999, 1002};
    TMain main;
    ASSERT_TRUE(main.OpenPort("COM1"));
    // Queued before SelectLogger, which runs the dialog and returns after it has been answered.
    desktop.dialogScripts.push_back([](QDialog& dialog) {
        auto& pick = dynamic_cast<TMultipleLoggersDialog&>(dialog);
        EXPECT_EQ(pick.windowTitle(), QStringLiteral("Multiple Loggers Visible"));
        EXPECT_EQ(pick.ListBox1->count(), 2);
        EXPECT_EQ(pick.SelectedIndex(), 0);
        EXPECT_EQ(pick.ListBox1->item(0)->text(), QStringLiteral("1002: Pond sensor"));
        SaveScreenshot(pick, QStringLiteral("cressel-multiple-loggers"));
        // Row 1 is 999, not the preselected 1002, so the serial number checked below proves that
        // the user's choice was used.
        pick.ListBox1->setCurrentRow(1);
        pick.OKButton->click();
        EXPECT_EQ(pick.result(), 1);
        return pick.result();
    });
    ASSERT_TRUE(main.SelectLogger());
    EXPECT_EQ(main.FSerialNumber, 999u);
    EXPECT_EQ(desktop.dialogsRun, 1);
}

}  // namespace
}  // namespace pallix::applets::test
