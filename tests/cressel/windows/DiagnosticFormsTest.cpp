// Cressel's diagnostic windows: the detection test against simulated loggers sharing one
// line, each fault it reports, its Retry, Halt and Close; the contact test's button cycle
// and counting; and the packet-trace window of both applets.
#include <QTest>
#include <QTextBlock>
#include <algorithm>

#include "applets/common/ui/QIRDebugForm.h"
#include "applets/cressel/ui/ContactTestForm.h"
#include "applets/cressel/ui/DebugForm.h"
#include "sim/CresselImage.h"
#include "sim/CresselLogger.h"
#include "tests/cressel/windows/CresselWindows.h"

namespace pallix::applets::test {
namespace {

using pallix::test::SaveScreenshot;
using Lines = std::vector<std::string>;

// Blank blocks are dropped, so the empty block that may follow the last line of text does not
// count, and the result can be compared with a plain list of lines.
Lines ConsoleLines(const TConsole& console) {
    Lines lines;
    for (QTextBlock block = console.document()->begin(); block.isValid(); block = block.next())
        if (!block.text().isEmpty()) lines.push_back(block.text().toStdString());
    return lines;
}

// Tests here drive the detection dialog in one of two ways: Simulate puts full simulated loggers
// on the line, while tests that do not call it script the answers of `peer` request by request.
// The dialog, the session and the hooked UI are shared by the whole test, and `ui.onTurn` lets a
// test act while a pass is still running.
class DiagnosticFormsTest : public CresselWindowTest {
  protected:
    void SetUp() override {
        CresselWindowTest::SetUp();
        // The session gets the hooked UI before a test runs, so a test can press buttons or close
        // a window from inside a call that has not yet returned.
        session.SetUi(&ui);
    }
    void TearDown() override {
        // The line goes before the session.
        session.AdvancedCom1.ComClose();
        CresselWindowTest::TearDown();
    }
    // Simulated loggers of these serial numbers on the line.
    void Simulate(std::initializer_list<std::uint32_t> serials) {
        // Each serial number gets its own memory image and its own logger, and the line takes
        // ownership of the logger.
        for (const std::uint32_t serial : serials)
            simulated.Add(std::make_unique<sim::CresselLogger>(
                *sim::CresselMemory::From(sim::CresselImage().Serial(serial).Build())));
        // From here on the line leads to the simulated loggers, so `peer` and its recorded
        // requests say nothing about a test that calls this.
        logger = &simulated;
    }
    // The first two entries are the tries for the broadcast and for the confirmation, the third is
    // the number of loggers expected. They are set as text because the dialog does the parsing and
    // clamping, which TriesAreClampedToOneToFiveHundred relies on with entries such as "x".
    void SetEntries(const char* first, const char* confirm, const char* loggers) {
        debug.Edit1->setText(QString::fromLatin1(first));
        debug.Edit2->setText(QString::fromLatin1(confirm));
        debug.Edit3->setText(QString::fromLatin1(loggers));
    }
    // Broadcast and confirmation both send "@", so the serial number has to be matched as well to
    // count the two kinds of tries apart.
    int Requests(std::uint32_t serial, const std::string& command) const {
        return static_cast<int>(
            std::count_if(peer.requests.begin(), peer.requests.end(), [&](const auto& request) {
                return request.serial == serial && request.command == command;
            }));
    }

    // Order matters in these members: the dialog is built from the session and the UI, so it must
    // be declared after them. It is then also destroyed before them.
    sim::CresselLine simulated;
    CresselSession session;
    HookedUi ui;
    TDebugDialog debug{session, ui};
};

TEST_F(DiagnosticFormsTest, ThePassFindsEveryLoggerOnTheLineOnce) {
    // The loggers are added out of order on purpose; the list and the console are expected in
    // ascending order whatever their order on the line.
    Simulate({52003, 52001, 52002});
    SetEntries("3", "3", "3");
    debug.show();
    debug.RunDetectionTest();
    EXPECT_EQ(debug.FoundList, (Lines{"52001", "52002", "52003"}));
    EXPECT_EQ(ConsoleLines(*debug.Console1),
              (Lines{"52001", "52002", "52003", "3 loggers detected"}));
    // Three were expected and three found, so the pass ends without a halt request and without a
    // beep. ACountOtherThanExpectedHaltsAndBeeps covers the opposite outcome.
    EXPECT_FALSE(debug.HaltRequested);
    EXPECT_FALSE(debug.Busy);
    EXPECT_EQ(desktop.beeps, 0);
    for (QPushButton* button : {debug.Button1, debug.Button2, debug.Button3})
        EXPECT_TRUE(button->isEnabled());
    SaveScreenshot(debug, QStringLiteral("cressel-debugging-messages"));

    // Each logger's frames: the broadcast and its answer, the confirmation and its answer.
    ASSERT_EQ(debug.FullLog.size(), 3 * 5 + 1);
    // A find limited to position 0 is a test for a prefix, so the bytes that follow the number in
    // the frame are left unchecked. Four FF bytes after C0 are the broadcast number.
    EXPECT_EQ(debug.FullLog[0].rfind("First (s):   FF FF C0 FF FF FF FF ", 0), 0u)
        << debug.FullLog[0];
    // The answer from 52001 (00 00 CB 21) as the link holds it.
    EXPECT_EQ(debug.FullLog[1].rfind("First (r):   C0 00 00 CB 21 ", 0), 0u) << debug.FullLog[1];
    // The confirmation goes to the number just received: 52001 is CB21 in hex, sent as four bytes
    // with the high byte first.
    EXPECT_EQ(debug.FullLog[2].rfind("Confirm (s): FF FF C0 00 00 CB 21 ", 0), 0u)
        << debug.FullLog[2];
    EXPECT_EQ(debug.FullLog[3].rfind("Confirm (r): C0 00 00 CB 21 ", 0), 0u) << debug.FullLog[3];
    // The plain number follows its four frames, which makes five lines per logger. The count line
    // closes the log, giving the 16 lines asserted above.
    EXPECT_EQ(debug.FullLog[4], "52001");
    EXPECT_EQ(pallix::test::Last(debug.FullLog), "3 loggers detected");

    // Full shows the whole log.
    debug.Button2->click();
    // The match is exact, so the short list shown before must be gone from the console and not
    // merely followed by the log.
    EXPECT_EQ(ConsoleLines(*debug.Console1), debug.FullLog);
}

TEST_F(DiagnosticFormsTest, ACountOtherThanExpectedHaltsAndBeeps) {
    // Two loggers answer where three are expected. Nothing is wrong with either one, so the halt
    // and the beep come from the count alone.
    Simulate({52001, 52002});
    SetEntries("3", "3", "3");
    debug.RunDetectionTest();
    EXPECT_EQ(pallix::test::Last(ConsoleLines(*debug.Console1)), "2 loggers detected");
    EXPECT_TRUE(debug.HaltRequested);
    EXPECT_EQ(desktop.beeps, 1);
}

// The faults are made by changing how `peer` answers, and one dialog runs the cases one after the
// other. Since the console is compared as a whole, this also shows that a pass begins with an
// empty console.
TEST_F(DiagnosticFormsTest, EachFaultEndsThePassWithItsLine) {
    constexpr std::uint32_t kLogger = 0x01020304;  // 16909060
    struct Case {
        const char* name;
        std::function<void()> arrange;
        Lines console;
    };
    // The `arrange` functions capture by reference and run inside the loop below, while the test's
    // locals are still alive.
    const std::vector<Case> cases = {
        {"silent to its own number",
         [&] {
             // An empty optional means that no answer comes. Requests other than the confirmation
             // go on to the normal answer, so the broadcast still finds the logger and the pass
             // gets as far as confirming it.
             peer.script = [&](const CresselPeer::Request& request) -> std::optional<std::string> {
                 if (request.serial == kLogger && request.command == "@") return std::nullopt;
                 return peer.Answer(request);
             };
         },
         {"No confirmation for SN 16909060", "0 loggers detected"}},
        {"another number answers",
         [&] {
             peer.script = [&](const CresselPeer::Request& request) -> std::optional<std::string> {
                 // The confirmation is answered in the name of 99, so the number received differs
                 // from the one asked for, and the logger is not counted.
                 if (request.serial == kLogger && request.command == "@")
                     return CresselPeer::Reply(99, request, "");
                 return peer.Answer(request);
             };
         },
         {"Incorrect SN responseSent 16909060, received 99", "0 loggers detected"}},
        {"answers the broadcast again",
         [&] { peer.honourSilence = false; },
         {"16909060", "Double response for logger 16909060", "1 loggers detected"}},
    };
    // One logger is expected. In the third case the count is 1 as well, so the halt and the beep
    // there can come only from the double response. In the first two cases the count of 0 would be
    // a mismatch too.
    SetEntries("2", "2", "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Script, silence and beeps are put back before `arrange` runs, otherwise the fault of one
        // case would carry over into the next.
        peer.script = {};
        peer.honourSilence = true;
        desktop.beeps = 0;
        c.arrange();
        debug.RunDetectionTest();
        EXPECT_EQ(ConsoleLines(*debug.Console1), c.console);
        EXPECT_TRUE(debug.HaltRequested);
        EXPECT_GE(desktop.beeps, 1);
        // The count line is written even after a fault, so it is the last line of the full log as
        // well as of the console.
        EXPECT_EQ(pallix::test::Last(debug.FullLog), c.console.back());
        EXPECT_TRUE(debug.Button3->isEnabled());
    }
}

TEST_F(DiagnosticFormsTest, TriesAreClampedToOneToFiveHundred) {
    constexpr std::uint32_t kAll = CresselSession::kBroadcast;
    struct Case {
        const char* entry;
        int tries;
    };
    // Nobody answers the broadcast, so every try is sent.
    peer.loggers = {};
    // An entry below 1 becomes 1, one above 500 becomes 500, and text that is no number counts as
    // 1. The 7 shows that a value inside the range is used as it stands.
    for (const Case& c : std::vector<Case>{{"0", 1}, {"9999", 500}, {"7", 7}, {"x", 1}}) {
        SCOPED_TRACE(c.entry);
        // The request list grows from pass to pass, so it is emptied first; otherwise the tries of
        // earlier cases would be added in.
        peer.requests.clear();
        SetEntries(c.entry, "1", "0");
        debug.RunDetectionTest();
        EXPECT_EQ(Requests(kAll, "@"), c.tries);
    }
    // A logger that does not confirm gets the confirmation's tries.
    peer.loggers = {0x01020304};
    // The broadcast is answered and anything else is met with silence, so the tries counted below
    // are those of the confirmation alone.
    peer.script = [&](const CresselPeer::Request& request) -> std::optional<std::string> {
        if (request.serial != kAll) return std::nullopt;
        return peer.Answer(request);
    };
    for (const Case& c : std::vector<Case>{{"0", 1}, {"9999", 500}}) {
        SCOPED_TRACE(c.entry);
        peer.requests.clear();
        SetEntries("1", c.entry, "1");
        debug.RunDetectionTest();
        EXPECT_EQ(Requests(0x01020304, "@"), c.tries);
    }
}

// The hook runs on each turn of the waiting loop and watches Busy change. A rise after the first
// pass marks the start of the second one, and a fall marks the end of a pass. During the wait
// after the second pass it presses Close, which has to end the wait, the loop and the window
// together.
TEST_F(DiagnosticFormsTest, RetryRepeatsUntilCloseEndsItsWait) {
    Simulate({52001, 52002});
    SetEntries("2", "2", "2");
    debug.show();
    int passes = 0;
    bool wasBusy = false;
    std::uint64_t endedAt = 0;
    std::uint64_t nextStartedAt = 0;
    std::uint64_t closedAt = 0;
    ui.onTurn = [&] {
        // With `passes` at 1 and Busy just risen, this is the first turn seen in the second pass.
        if (debug.Busy && !wasBusy && passes == 1) nextStartedAt = clock.NowMs();
        if (!debug.Busy && wasBusy) {
            ++passes;
            if (passes == 1) endedAt = clock.NowMs();
        }
        // The old state is updated after both comparisons; done earlier, no change of Busy would
        // be noticed.
        wasBusy = debug.Busy;
        // In the wait after the second pass.
        if (passes == 2 && !debug.Busy && closedAt == 0 && debug.Button1->isEnabled()) {
            // Besides giving the time for the check below, a value other than 0 keeps the hook
            // from pressing Close a second time.
            closedAt = clock.NowMs();
            debug.Button1->click();
        }
    };
    // The click returns when the retry loop has ended, so the passes and the close all happen
    // inside this call, by way of the hook.
    debug.Button3->click();
    EXPECT_EQ(passes, 2);
    // The next pass came after the two-second wait.
    EXPECT_GE(nextStartedAt - endedAt, TDebugDialog::kRetryWaitMs);
    // Close ended the wait at once and closed the window.
    EXPECT_LT(clock.NowMs() - closedAt, 100u);
    EXPECT_TRUE(debug.HaltRequested);
    EXPECT_FALSE(debug.isVisible());
    // Closing also empties both lists, so nothing of the last pass is left in the dialog.
    EXPECT_TRUE(debug.FullLog.empty());
    EXPECT_TRUE(debug.FoundList.empty());
}

TEST_F(DiagnosticFormsTest, HaltEndsRetryAfterThePass) {
    Simulate({52001});
    SetEntries("2", "2", "1");
    int passes = 0;
    ui.onTurn = [&] {
        // The halt is pressed once a logger has been found and the pass is still running. The
        // check of HaltRequested keeps it to one press per pass, so a second pass would show as a
        // count of 2.
        if (debug.Busy && debug.FoundList.size() == 1 && !debug.HaltRequested) {
            ++passes;
            debug.Button4->click();
        }
    };
    debug.Button3Click();
    EXPECT_EQ(passes, 1);
    EXPECT_TRUE(debug.HaltRequested);
    // The count line proves that the pass ran to its end: the halt stops the repeating, not the
    // pass under way.
    EXPECT_EQ(pallix::test::Last(ConsoleLines(*debug.Console1)), "1 loggers detected");
}

TEST_F(DiagnosticFormsTest, CloseDuringAPassClosesWhenThePassEnds) {
    Simulate({52001});
    SetEntries("2", "2", "1");
    debug.show();
    ui.onTurn = [&] {
        // On a later turn close() is called again if the window is still visible, so a repeated
        // request during one pass has to be harmless.
        if (debug.Busy && debug.isVisible() && debug.FoundList.size() == 1) debug.close();
    };
    debug.RunDetectionTest();
    EXPECT_FALSE(debug.isVisible());
    EXPECT_FALSE(debug.Busy);
    EXPECT_TRUE(debug.HaltRequested);
}

TEST_F(DiagnosticFormsTest, TheContactTestCountsPassesAndFailuresUntilStopped) {
    Simulate({52001});
    TContactTest contact(session);
    EXPECT_EQ(contact.windowTitle(), QStringLiteral("Contact Test"));
    EXPECT_EQ(contact.Timer1.interval(), 5000);
    contact.show();
    EXPECT_EQ(contact.Button1->text(), QStringLiteral("Start"));
    EXPECT_EQ(contact.PassLabel->text(), QStringLiteral("0"));
    EXPECT_EQ(contact.FailLabel->text(), QStringLiteral("0"));
    EXPECT_FALSE(contact.Timer1.isActive());

    contact.Button1->click();
    EXPECT_EQ(contact.Button1->text(), QStringLiteral("Stop"));
    EXPECT_TRUE(contact.Timer1.isActive());
    // The tick is called directly, so the test does not wait out the five-second interval.
    contact.Timer1Timer();
    // Passing means that the tick selected the logger, which leaves its serial number in the
    // session.
    EXPECT_EQ(session.FSerialNumber, 52001u);
    EXPECT_EQ(contact.PassLabel->text(), QStringLiteral("1"));
    EXPECT_TRUE(contact.Timer1.isActive());
    SaveScreenshot(contact, QStringLiteral("cressel-contact-test"));

    // The logger falls silent; Stop pressed while the selection waits keeps the timer off.
    simulated.Logger(0).Faults().silent = true;
    // The flag limits the hook to one click. After the stop the button reads "OK", and a further
    // click could close the window before the labels are checked.
    bool stopped = false;
    ui.onTurn = [&] {
        if (!stopped) {
            stopped = true;
            contact.Button1->click();
        }
    };
    contact.Timer1Timer();
    // The selection that was under way when Stop was pressed is still counted, here as a failure,
    // and the pass count is left alone.
    EXPECT_EQ(contact.FailLabel->text(), QStringLiteral("1"));
    EXPECT_EQ(contact.PassLabel->text(), QStringLiteral("1"));
    EXPECT_EQ(contact.Button1->text(), QStringLiteral("OK"));
    EXPECT_FALSE(contact.Timer1.isActive());

    // The endings are watched from before the click, so the list shows that OK ended the dialog
    // exactly once, with result 1.
    pallix::test::Endings endings(contact);
    contact.Button1->click();
    EXPECT_EQ(endings.results, std::vector<int>{1});
    EXPECT_FALSE(contact.isVisible());

    // Shown again, it starts from nothing.
    contact.show();
    EXPECT_EQ(contact.Button1->text(), QStringLiteral("Start"));
    EXPECT_EQ(contact.PassLabel->text(), QStringLiteral("0"));
}

// What differs between the two applets' windows. `reasons` is the number of numbered lines that
// close the legend and fixes where `last` stands; `picture` names the screenshot and also the case
// in test output.
struct TraceVariant {
    TDebugQIRDialog::Variant variant;
    const char* caption;
    const char* first;
    const char* last;
    int reasons;
    const char* picture;
};

// GoogleTest finds this function through the type's namespace, so it must stay beside
// TraceVariant. Without it a failing case would be printed as raw bytes.
void PrintTo(const TraceVariant& variant, std::ostream* out) { *out << variant.picture; }

class PacketTraceTest : public ::testing::TestWithParam<TraceVariant> {};

TEST_P(PacketTraceTest, ShowsItsLegendAndMarksClearsAndCloses) {
    const TraceVariant& v = GetParam();
    int unchecked = 0;
    // The callback stands for the owner of the window, which has to learn that the trace was
    // switched off; the counter shows how often it was called.
    TDebugQIRDialog trace(v.variant, [&] { ++unchecked; });
    EXPECT_EQ(trace.windowTitle(), QString::fromLatin1(v.caption));
    EXPECT_EQ(trace.StatusConsole->BufferSize(), 30000);
    EXPECT_TRUE(trace.StatusConsole->isReadOnly());
    // This is a reference to the live document, not a copy, so the later checks through `legend`
    // see the text after Clear and Mark.
    const QTextDocument& legend = *trace.StatusConsole->document();
    EXPECT_EQ(legend.firstBlock().text(), QString::fromLatin1(v.first));
    EXPECT_EQ(legend.findBlockByNumber(2).text(),
              QStringLiteral("Packets sent from the Host to the Logger are"));
    EXPECT_EQ(legend.findBlockByNumber(16).text(),
              QStringLiteral("1) Not receiving the Start Byte"));
    // Blocks count from 0 and the reasons begin at block 16, so the last one is at 15 + `reasons`:
    // block 20 for five reasons, 19 for four.
    EXPECT_EQ(legend.findBlockByNumber(15 + v.reasons).text(), QString::fromLatin1(v.last));
    // 21 or 20 lines, and the empty line after the last.
    EXPECT_EQ(legend.blockCount(), 16 + v.reasons + 1);
    SaveScreenshot(trace, QString::fromLatin1(v.picture));

    // The buttons sit at the middles of the panel's thirds: Mark, Clear, Done.
    const int third = trace.width() / 3;
    // With a width of 300 a third is 100, and the centres are at 250, 150 and 50. The integer
    // divisions have to match those of the layout, or a centre is off by a pixel.
    EXPECT_EQ(trace.DoneButton->geometry().center().x(), trace.width() - third / 2);
    EXPECT_EQ(trace.ClearButton->geometry().center().x(), trace.width() - third - third / 2);
    EXPECT_EQ(trace.MarkButton->geometry().center().x(), trace.width() - 2 * third - third / 2);

    trace.show();
    trace.ClearButton->click();
    EXPECT_EQ(trace.StatusConsole->CurrentMemoLen(), 0);
    trace.MarkButton->click();
    // The console was just cleared, so the mark, a line of 49 dashes, is the first block.
    EXPECT_EQ(legend.firstBlock().text(), QString(49, u'-'));
    trace.DoneButton->click();
    // Done both hides the window and calls the callback, and calls it once.
    EXPECT_EQ(unchecked, 1);
    EXPECT_FALSE(trace.isVisible());
    // The text stays while hidden.
    EXPECT_EQ(legend.firstBlock().text(), QString(49, u'-'));
}

// The test runs once per applet. `reasons` must agree with the number that starts `last`, 5 and 4
// here, as the position of that line is worked out from it.
INSTANTIATE_TEST_SUITE_P(
    BothApplets, PacketTraceTest,
    ::testing::Values(TraceVariant{TDebugQIRDialog::Variant::Qir, "QIR Commands",
                                   "QIR packets will be displayed in hex", "5) Minor errors", 5,
                                   "cressel-qir-commands"},
                      TraceVariant{TDebugQIRDialog::Variant::Qser, "QSER Packets",
                                   "QSER packets will be displayed in hex",
                                   "4) Minor errors that prompted a retry of the command", 4,
                                   "dialux-qser-packets"}));

}  // namespace
}  // namespace pallix::applets::test
