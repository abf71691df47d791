// Cressel's main window: its settings, ports and port dialog, the command-line switches in
// their order, the hand-back of a readout to Pallix, and its commands kept from starting
// inside one another.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <optional>
#include <thread>

#include "applets/cressel/ui/MainForm.h"
#include "platform/DevicePaths.h"
#include "platform/qt/LocaleInfo.h"
#include "services/HandBackMessage.h"
#include "sim/CresselLogger.h"
#include "sim/PtyLine.h"
#include "tests/cressel/windows/CresselWindows.h"

namespace pallix::applets::test {
namespace {

using pallix::test::SaveScreenshot;
using Calls = std::vector<std::string>;

// The suite's channel as a running Pallix serves it: one message, answered.
class SuiteChannel {
  public:
    // The socket is bound and listening by the time the constructor returns, so a client that
    // connects straight away is queued by the system even if the thread has not reached accept.
    explicit SuiteChannel(const std::string& path) : path_(path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        listening_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(fd_, 1) == 0;
        // No thread is started when bind or listen fails. Received and the destructor test
        // joinable() for that case, and Received then returns an empty optional.
        if (listening_) thread_ = std::thread([this] { Serve(); });
    }
    // The join comes first because Serve still uses fd_ until it ends; with no caller that can
    // take the full five seconds of its poll. Removing the socket file lets the next channel bind
    // the same path, since bind fails on a name that exists.
    ~SuiteChannel() {
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
        ::unlink(path_.c_str());
    }
    bool Listening() const { return listening_; }
    // The message received; waits for the server to finish.
    std::optional<HandBackMessage> Received() {
        // Joining puts the thread's write of received_ before the read below, so no lock is
        // needed. After it joinable() is false, so a second call returns the same value and the
        // destructor does not join again.
        if (thread_.joinable()) thread_.join();
        return received_;
    }

  private:
    // Takes one client and then ends. Each wait has its own limit of five seconds, so a client
    // that stays silent ends the thread instead of hanging the test. received_ stays empty on a
    // timeout, a closed connection or a message that does not parse.
    void Serve() {
        pollfd wait{fd_, POLLIN, 0};
        if (::poll(&wait, 1, 5000) <= 0) return;
        const int client = ::accept(fd_, nullptr, nullptr);
        if (client < 0) return;
        HandBackParser parser;
        std::uint8_t buffer[512];
        // A stream may deliver one message in several pieces, so the parser keeps its state
        // between reads. The loop stops as soon as the state is no longer Incomplete, which need
        // not mean Complete; hence the check after it.
        while (parser.GetState() == HandBackParser::State::Incomplete) {
            pollfd data{client, POLLIN, 0};
            if (::poll(&data, 1, 5000) <= 0) break;
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            parser.Feed(buffer, static_cast<std::size_t>(got));
        }
        // The answer byte goes out for a complete message alone; in other cases the client just
        // sees the connection close. MSG_NOSIGNAL keeps a client that has already gone from ending
        // the test process with SIGPIPE.
        if (parser.GetState() == HandBackParser::State::Complete) {
            received_ = parser.Message();
            const std::uint8_t answer = kHandBackAnswer;
            ::send(client, &answer, 1, MSG_NOSIGNAL);
        }
        ::close(client);
    }

    std::string path_;
    int fd_ = -1;
    bool listening_ = false;
    std::thread thread_;
    // Written by the server thread and read through Received, after the join.
    std::optional<HandBackMessage> received_;
};

// The main window with its logger sequences, options and export recorded instead of run.
class RecordingMain : public TMain {
  public:
    // The call list belongs to the test and must outlive the window. The dialog scripts write to
    // the same list, so the order of commands and dialogs can be checked together.
    RecordingMain(QStringList parameters, Calls& calls)
        : TMain(std::move(parameters)), calls_(calls) {}
    void Status1Click() override { calls_.push_back("status"); }
    void Launch1Click() override { calls_.push_back("launch"); }
    // Sets the path a finished readout would leave behind, which is what the window then sends
    // over the suite's channel.
    void Readout1Click() override {
        calls_.push_back("readout");
        FReadoutPath = readoutPath;
    }
    void Option1Click() override { calls_.push_back("options"); }
    // The path is recorded as it arrives, which shows that a bare file name from the command line
    // has become a full path by then.
    void ExportDataFile(const std::string& path) override { calls_.push_back("export " + path); }
    std::string readoutPath;

  private:
    Calls& calls_;
};

class MainWindowTest : public CresselWindowTest {
  protected:
    // A user who has run Cressel before, on COM1.
    void KnownUser() {
        // The stored version is what marks the user as known: with it alone ReadSettings returns
        // true, as the test of the moved folders shows. With nothing stored it returns false and
        // start-up asks for a port.
        Put(QStringLiteral("Cressel/Program/Version"), QStringLiteral("100"));
        Put(QStringLiteral("Cressel/Ports/ComNum"), QStringLiteral("COM1"));
    }
    // The port dialog and the About box: noted; the port dialog answered with the port
    // given (none: Cancel).
    void AnswerDialogs(Calls& calls, std::optional<std::string> port, int count = 3) {
        // Queues one script for each dialog that may come, so count is the largest number of
        // dialogs that get an answer. calls is held by reference and must outlive the scripts;
        // port is copied because the parameter is gone by the time they run.
        for (int i = 0; i < count; ++i)
            desktop.dialogScripts.push_back([&calls, port](QDialog& dialog) {
                // The dialogs are told apart by type. Whatever is not the port dialog is taken for
                // the About box, and the title check fails the test if some other dialog turns up.
                auto* ports = dynamic_cast<TPortSet*>(&dialog);
                if (!ports) {
                    calls.push_back("about");
                    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About"));
                    return 1;
                }
                calls.push_back("port dialog");
                EXPECT_EQ(ports->windowTitle(), QStringLiteral("Port Setup"));
                // A result of 2 is Cancel and 1 is OK. On Cancel the list is left as it was.
                if (!port) return 2;
                // Where a combo box is not editable, Qt selects the entry with this text and
                // ignores text it does not hold, so the port given has to be one the dialog lists.
                ports->PortComboBox->setCurrentText(QString::fromStdString(*port));
                return 1;
            });
    }
    std::string SocketPath() const {
        return (Folder() + QStringLiteral("/pallix.socket")).toStdString();
    }
};

// One command line and all that should follow from it. Each case gets its own window, call list
// and suite channel.
struct SwitchCase {
    const char* name;
    QStringList parameters;
    // The port dialog's answer when it comes; none: Cancel.
    std::optional<std::string> dialogPort;
    // The commands and dialogs in the order they should run, which can differ from the order of
    // the switches.
    Calls calls;
    // The port open at the end; 0: none.
    int port;
    // Set for the cases with -r, whose readout must reach the suite's channel; in the others the
    // channel must receive nothing.
    bool handBack;
    std::vector<std::string> errors;
};

TEST_F(MainWindowTest, IsBuiltWhateverFolderTheFileDialogsLastVisited) {
    ExpectTheWindowIsBuiltWhateverFolderTheFileDialogsLastVisited<TMain>();
}

// The window sets the order, not the command line: "-s -o -a -l" runs About, launch, options,
// status, and "-r -l" launches before it reads out. A data file is exported before the status
// command.
TEST_F(MainWindowTest, SwitchesRunInTheirOrderAndTheWindowCloses) {
    // A name the system spells in UTF-8, as given on the command line and handed back.
    const QString name = QString::fromUtf8("\u00c9tang \u0436.dtf");
    const std::string data = (Folder() + QLatin1Char('/') + name).toStdString();
    const std::vector<SwitchCase> cases = {
        {"-p 3 -r: COM3, readout, hand-back", {"-p", "3", "-r"}, {}, {"readout"}, 3, true, {}},
        {"-p -s: port dialog, then status",
         {"-p", "-s"},
         "COM5",
         {"port dialog", "status"},
         5,
         false,
         {}},
        {"-r -l: launch before readout", {"-r", "-l"}, {}, {"launch", "readout"}, 1, true, {}},
        {"-s -o -a -l: fixed order",
         {"-s", "-o", "-a", "-l"},
         {},
         {"about", "launch", "options", "status"},
         1,
         false,
         {}},
        {"a data file is exported first",
         {"-s", name},
         {},
         {"export " + data, "status"},
         1,
         false,
         {}},
        {"a port that fails closes at once",
         {"-p", "7", name, "-s"},
         std::nullopt,
         {"port dialog"},
         0,
         false,
         {"Error opening comm port COM7", "Error opening original port: COM7",
          "No open comm port"}},
    };
    QFile file(QString::fromStdString(data));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The working folder belongs to the whole process, so it is kept here and put back after the
    // loop. The cases need it changed because they name the data file without a folder.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Folder()));
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored again for each case because closing the window writes its own port. After the
        // second case ComNum is COM5, and the third, which has no -p, would not end on COM1.
        KnownUser();
        desktop.messages.clear();
        Calls calls;
        AnswerDialogs(calls, c.dialogPort);
        // Declared before the window so that it is already listening when the switches run and
        // outlives the window. Its destructor frees the path for the next case.
        SuiteChannel suite(SocketPath());
        ASSERT_TRUE(suite.Listening());
        RecordingMain main(c.parameters, calls);
        main.SetSuiteChannel(QString::fromStdString(SocketPath()));
        main.readoutPath = data;
        QSignalSpy ends(&main, &TMain::ProgramEnds);
        bool done = true;
        // The idle handler is called directly, without an event loop. All switches have run and
        // the window has closed by the time it returns, so the results can be checked at once.
        main.AppControl1Idle(done);

        EXPECT_EQ(calls, c.calls);
        EXPECT_TRUE(main.Closing());
        EXPECT_EQ(ends.count(), 1);
        EXPECT_FALSE(main.isVisible());
        // The port number counts only while the port is open; otherwise the comparison uses 0. In
        // the failing case COM7 does not open and the dialog is cancelled, so neither the export
        // nor the status command is reached.
        EXPECT_EQ(main.AdvancedCom1.Initialized() ? static_cast<int>(main.AdvancedCom1.Port()) : 0,
                  c.port);
        EXPECT_EQ(Messages(), c.errors);
        // The settings were written at the close.
        EXPECT_EQ(Stored(QStringLiteral("Cressel/Program/Version")), QStringLiteral("100"));
        // With no port open at the end, the stored name is left unchecked.
        if (c.port) {
            EXPECT_EQ(Stored(QStringLiteral("Cressel/Ports/ComNum")),
                      QStringLiteral("COM%1").arg(c.port));
        }
        if (c.handBack) {
            const std::optional<HandBackMessage> message = suite.Received();
            ASSERT_TRUE(message);
            EXPECT_EQ(message->kind, HandBackKind::Readout);
            EXPECT_EQ(message->path, data);
        } else {
            // Nobody called: let the channel give up waiting.
            const int wake = ::socket(AF_UNIX, SOCK_STREAM, 0);
            // Connecting and closing at once makes accept return and recv read 0 bytes, so the
            // server thread ends without waiting out its five seconds.
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::snprintf(address.sun_path, sizeof address.sun_path, "%s", SocketPath().c_str());
            ::connect(wake, reinterpret_cast<sockaddr*>(&address), sizeof address);
            ::close(wake);
            // This also shows that the window sent nothing: a hand-back would have been accepted
            // first and its message kept.
            EXPECT_FALSE(suite.Received());
        }
        // A second idle event does nothing more.
        main.AppControl1Idle(done);
        EXPECT_EQ(calls, c.calls);
        // Scripts that were not used still refer to this round's call list, which ends with the
        // round. The first case opens no dialog, so all three of its scripts would be left for the
        // next.
        desktop.dialogScripts.clear();
    }
    QDir::setCurrent(previous);
}

// No SuiteChannel is created, so nothing listens on the path and the hand-back cannot connect. The
// window reports this and still closes.
TEST_F(MainWindowTest, AReadoutWithNoPallixRunningSaysSo) {
    KnownUser();
    Calls calls;
    RecordingMain main({"-r"}, calls);
    main.SetSuiteChannel(QString::fromStdString(SocketPath()));
    bool done = true;
    main.AppControl1Idle(done);
    EXPECT_EQ(calls, Calls{"readout"});
    EXPECT_EQ(Messages(), std::vector<std::string>{"Could not find Pallix Pro 4 window"});
    EXPECT_TRUE(main.Closing());
}

TEST_F(MainWindowTest, TheWholePathGoesBackToPallix) {
    KnownUser();
    // The finished path has more than 400 characters, well past the 260 of a classic Windows path,
    // so a fixed buffer of that size on the way would cut it. The file is not created; just its
    // name travels.
    std::string longPath = Folder().toStdString();
    while (longPath.size() < 400) longPath += "/a-rather-long-folder-name";
    longPath += "/Pond.dtf";
    SuiteChannel suite(SocketPath());
    Calls calls;
    RecordingMain main({}, calls);
    main.SetSuiteChannel(QString::fromStdString(SocketPath()));
    // The window sends from this thread while the channel reads and answers on its own, so the
    // exchange can finish within this call.
    EXPECT_TRUE(main.SendFileNameToSuite(longPath));
    const std::optional<HandBackMessage> message = suite.Received();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->path, longPath);
}

TEST_F(MainWindowTest, FirstRunAsksForThePortAndUsesTheProgramFolder) {
    Calls calls;
    // One script is enough, as a first run should ask once. Nothing is stored beforehand, which is
    // what makes this a first run.
    AnswerDialogs(calls, "COM2", 1);
    TMain main;
    main.SetProgramPath(Folder() + QStringLiteral("/cressel"));
    EXPECT_FALSE(main.ReadSettings());
    main.StartUp();
    EXPECT_EQ(calls, Calls{"port dialog"});
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(main.AdvancedCom1.Initialized());
    EXPECT_EQ(main.GetPortName(), "COM2");
    EXPECT_EQ(main.FPortList, (std::vector<std::string>{"COM1", "COM2", "COM3", "COM5"}));
    const std::string folder = Folder().toStdString() + "/";
    // With no folders stored, both default to the folder of the program path, with a slash at the
    // end.
    EXPECT_EQ(main.FDataFolder, folder);
    EXPECT_EQ(main.FExportFolder, folder);
    EXPECT_EQ(main.HelpFile(), Folder() + QStringLiteral("/cressel.hlp"));
    main.close();
    EXPECT_EQ(Stored(QStringLiteral("Cressel/Ports/ComNum")), QStringLiteral("COM2"));
    EXPECT_EQ(Stored(QStringLiteral("Common/DataFolder")), QString::fromStdString(folder));
}

// The older folder under the program's section wins over the shared one: /data/old is taken, not
// /data/shared, and the old key is removed during reading. The export folder has no older key
// here, so the shared value stands. Both gain a closing slash.
TEST_F(MainWindowTest, FoldersKeptUnderTheProgramMoveToTheSharedSection) {
    Put(QStringLiteral("Cressel/Program/Version"), QStringLiteral("100"));
    Put(QStringLiteral("Cressel/Program/DataFolder"), QStringLiteral("/data/old"));
    Put(QStringLiteral("Common/DataFolder"), QStringLiteral("/data/shared"));
    Put(QStringLiteral("Common/ExportFolder"), QStringLiteral("/exports"));
    Put(QStringLiteral("Cressel/Options/SuggestTime"), QStringLiteral("0"));
    Put(QStringLiteral("Cressel/Options/ShowLaunchWarning"), QStringLiteral("junk"));
    TMain main;
    EXPECT_TRUE(main.ReadSettings());
    EXPECT_EQ(main.FDataFolder, "/data/old/");
    EXPECT_EQ(main.FExportFolder, "/exports/");
    EXPECT_FALSE(HasStored(QStringLiteral("Cressel/Program/DataFolder")));
    // Options that are absent or unreadable stay on: SuggestSN is not stored and ShowLaunchWarning
    // holds "junk", yet both read as true. The stored 0 turns SuggestTime off.
    EXPECT_TRUE(main.FSuggestSN);
    EXPECT_FALSE(main.FSuggestTime);
    EXPECT_TRUE(main.FShowLaunchWarning);
    // Without a stored port the name is COM0, which stands for no port. WriteSettings does not
    // store that name; it writes COM1, as checked below.
    EXPECT_EQ(main.FPortName, "COM0");

    main.FSuggestDeployment = false;
    main.WriteSettings();
    EXPECT_EQ(Stored(QStringLiteral("Common/DataFolder")), QStringLiteral("/data/old/"));
    EXPECT_EQ(Stored(QStringLiteral("Common/ExportFolder")), QStringLiteral("/exports/"));
    EXPECT_EQ(Stored(QStringLiteral("Cressel/Options/SuggestSN")), QStringLiteral("1"));
    EXPECT_EQ(Stored(QStringLiteral("Cressel/Options/SuggestDeployment")), QStringLiteral("0"));
    EXPECT_EQ(Stored(QStringLiteral("Cressel/Options/SuggestTime")), QStringLiteral("0"));
    EXPECT_EQ(Stored(QStringLiteral("Cressel/Ports/ComNum")), QStringLiteral("COM1"));
    EXPECT_FALSE(HasStored(QStringLiteral("Cressel/Program/DataFolder")));
}

// Port 12 is the one that opens here, so reading just the first digit, as port 1, would fail.
// Asking for COM0 afterwards returns false and also closes COM12; the earlier port is not kept.
TEST_F(MainWindowTest, OpenPortTakesTheNumberAfterCom) {
    openPorts = {12};
    TMain main;
    EXPECT_TRUE(main.OpenPort("COM12"));
    EXPECT_EQ(main.AdvancedCom1.Port(), 12u);
    EXPECT_EQ(main.FPortName, "COM12");
    EXPECT_EQ(main.GetPortName(), "COM12");
    EXPECT_FALSE(main.OpenPort("COM0"));
    EXPECT_EQ(main.AdvancedCom1.Port(), 0u);
    EXPECT_FALSE(main.AdvancedCom1.Initialized());
}

TEST_F(MainWindowTest, AComPortAboveNineOpensThroughTheSuitesPortMapping) {
    // Clears the fixture's port maker so that the real serial port code runs, here against a
    // pseudo-terminal that the scoped mapping puts behind number 12.
    RS232Port::SetMaker({});
    sim::PtyLine pty(peer, 57600);
    ASSERT_TRUE(pty.Start());
    const ScopedDevicePaths paths({{12, pty.DevicePath()}});
    TMain main;
    EXPECT_TRUE(main.OpenPort("COM12"));
    std::vector<std::string> ports;
    EXPECT_TRUE(main.EnumerateComPorts(16, ports));
    // The list is searched, not compared as a whole, because real ports of the machine running the
    // test may be found too.
    EXPECT_NE(std::find(ports.begin(), ports.end(), "COM12"), ports.end());
    // The open port is open again afterwards.
    EXPECT_TRUE(main.AdvancedCom1.Initialized());
}

TEST_F(MainWindowTest, EnumeratingFindsThePortsThatOpen) {
    // Port 17 would open but lies above the limit of 16 passed below, so it must be left out. The
    // "stale" entry shows that the list is emptied before it is filled.
    openPorts = {2, 5, 14, 17};
    TMain main;
    ASSERT_TRUE(main.OpenPort("COM5"));
    std::vector<std::string> ports{"stale"};
    EXPECT_TRUE(main.EnumerateComPorts(16, ports));
    EXPECT_EQ(ports, (std::vector<std::string>{"COM2", "COM5", "COM14"}));
    EXPECT_TRUE(main.AdvancedCom1.Initialized());
    EXPECT_EQ(main.AdvancedCom1.Port(), 5u);

    // Now the port that was open cannot be opened again after the search, so the window ends with
    // none.
    openPorts.clear();
    EXPECT_FALSE(main.EnumerateComPorts(16, ports));
    EXPECT_TRUE(ports.empty());
    EXPECT_FALSE(main.AdvancedCom1.Initialized());
}

TEST_F(MainWindowTest, ThePortDialog) {
    TMain main;
    // Filled by hand, so the dialog first shows these names and not the ports that would open. The
    // search for ports comes when the list is dropped down.
    main.FPortList = {"COM1", "COM2", "COM3"};
    ASSERT_TRUE(main.OpenPort("COM2"));
    desktop.dialogScripts.push_back([&](QDialog& dialog) {
        auto& ports = dynamic_cast<TPortSet&>(dialog);
        EXPECT_EQ(ports.PortComboBox->count(), 3);
        EXPECT_EQ(ports.PortComboBox->currentText(), QStringLiteral("COM2"));
        EXPECT_EQ(ports.Label1->text(), QStringLiteral("Comm port"));
        SaveScreenshot(ports, QStringLiteral("cressel-port-setup"));
        // Opening the list looks for the ports again and keeps the choice.
        openPorts = {2, 3, 9};
        ports.PortComboBoxDropDown();
        // The count is 3 before and after, so it is the third entry, COM9 in place of COM3, that
        // proves the list was built anew.
        EXPECT_EQ(ports.PortComboBox->count(), 3);
        EXPECT_EQ(ports.PortComboBox->itemText(2), QStringLiteral("COM9"));
        EXPECT_EQ(ports.PortComboBox->currentText(), QStringLiteral("COM2"));
        ports.PortComboBox->setCurrentIndex(2);
        return 1;
    });
    main.Port1Click();
    EXPECT_EQ(main.GetPortName(), "COM9");
    EXPECT_TRUE(main.AdvancedCom1.Initialized());
    EXPECT_TRUE(Messages().empty());

    // No port opens: "None", and OK without a choice says so.
    desktop.dialogScripts.push_back([&](QDialog& dialog) {
        auto& ports = dynamic_cast<TPortSet&>(dialog);
        openPorts.clear();
        ports.PortComboBoxDropDown();
        EXPECT_EQ(ports.PortComboBox->currentIndex(), -1);
        EXPECT_EQ(ports.PortComboBox->placeholderText(), QStringLiteral("None"));
        // OK with no entry selected: the window shows the message checked below.
        return 1;
    });
    main.Port1Click();
    EXPECT_EQ(Messages(), std::vector<std::string>{"No port selected"});

    // Cancel goes back to the port that was chosen before.
    openPorts = {9};
    // A real key press tests the dialog's own handling of Escape, and its result is passed on
    // instead of a fixed number. COM9 can open again by now, so the earlier choice comes back.
    desktop.dialogScripts.push_back([](QDialog& dialog) {
        QTest::keyClick(&dialog, Qt::Key_Escape);
        return dialog.result();
    });
    main.Port1Click();
    EXPECT_TRUE(main.AdvancedCom1.Initialized());
    EXPECT_EQ(main.GetPortName(), "COM9");
}

TEST_F(MainWindowTest, TheMainWindow) {
    TMain main;
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Launch/Readout Software for Vexo Cressel"));
    // The indent marks the items inside a menu. The texts are read before the first show, so Debug
    // is still in the Help menu.
    EXPECT_EQ(
        MenuTexts(main),
        (std::vector<QString>{"&File", "  &Export...", "  &Port...", "  &Options...", "  E&xit",
                              "&Logger", "  &Status...", "  &Launch...", "  &Readout...", "&Help",
                              "  &About", "  &Contents", "  &Debug"}));
    EXPECT_EQ(main.StatusButton->text(), QStringLiteral("Status"));
    EXPECT_EQ(main.LaunchButton->text(), QStringLiteral("Launch"));
    EXPECT_EQ(main.ReadoutButton->text(), QStringLiteral("Readout"));
    EXPECT_EQ(main.ExportButton->text(), QStringLiteral("Export"));
    EXPECT_FALSE(main.windowFlags() & Qt::WindowMaximizeButtonHint);
    SaveScreenshot(main, QStringLiteral("cressel-main-window"));

    // A click on the picture shows the About box.
    desktop.dialogScripts.push_back([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About"));
        return 1;
    });
    QTest::mouseClick(main.Image1, Qt::LeftButton);
    // Without this count the test would pass even if no dialog came, since the title is checked
    // inside the script.
    EXPECT_EQ(desktop.dialogsRun, 1);
}

TEST_F(MainWindowTest, TheFirstShowStartsUpOnceAndDropsDebug) {
    KnownUser();
    TMain main;
    main.show();
    // Lets work queued by the show run before the checks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(main.AdvancedCom1.Initialized());
    EXPECT_FALSE(main.FFirstShow);
    for (QAction* item : main.HelpMenu->actions())
        EXPECT_NE(item->text(), QStringLiteral("&Debug"));
    main.hide();
    // Closing the port between the two shows makes a second start-up visible, because it would
    // open COM1 again.
    main.AdvancedCom1.ComClose();
    main.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(main.AdvancedCom1.Initialized());
    main.close();
}

TEST_F(MainWindowTest, TheSaveDialogNeedsAFileItCanWrite) {
    TMain main;
    // The messages name the files as the system spells them.
    const std::string locked = (Folder() + QString::fromUtf8("/Verrouill\u00e9.dtf")).toStdString();
    QFile file(QString::fromStdString(locked));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The file exists but may not be written, which gives "Cannot write". The permission has no
    // effect for a superuser, so the test needs an ordinary account.
    ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    EXPECT_FALSE(main.SaveDialog1CanClose(locked));
    // The folder in this path does not exist, so the file cannot be made, which gives "Cannot
    // create" instead.
    const std::string missing =
        (Folder() + QString::fromUtf8("/\u043d\u0435\u0442/New.dtf")).toStdString();
    EXPECT_FALSE(main.SaveDialog1CanClose(missing));
    const std::string fresh = (Folder() + QStringLiteral("/New.dtf")).toStdString();
    EXPECT_TRUE(main.SaveDialog1CanClose(fresh));
    // Checking a new name must leave no file behind.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(fresh)));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Cannot write to file " + locked,
                                                    "Cannot create file " + missing}));
}

// The export writes single bytes: a separator is the picture's first ASCII character that
// is no letter, quote or blank; marks and letters of other scripts are passed over.
TEST(RegionalSeparatorsTest, TheExportTakesTheRegionsSeparatorsThatAreOneByte) {
    // Finland's "H.mm.ss" gives '.' for the time, as the first character that is neither letter
    // nor blank. Egypt's mark before the slash is skipped, so '/' is found, and its decimal '\0'
    // becomes '.'. The Japanese pictures hold no such character, so '/' and ':' stand in.
    const struct {
        const char* name;
        platform::LocaleConventions locale;
        ExportSeparators expected;
    } cases[] = {
        {"United States", {"", "M/d/yyyy", "h:mm:ss tt", '.'}, {'/', ':', '.'}},
        {"Germany", {"", "dd.MM.yyyy", "HH:mm:ss", ','}, {'.', ':', ','}},
        {"Finland", {"", "d.M.yyyy", "H.mm.ss", ','}, {'.', '.', ','}},
        // Right-to-left marks before each slash; a decimal sign outside one byte.
        {"Egypt", {"", "d\u200F/M\u200F/yyyy", "h:mm:ss tt", '\0'}, {'/', ':', '.'}},
        {"Japan, long form",
         {"", "yyyy\u5e74M\u6708d\u65e5", "H\u6642mm\u5206ss\u79d2", '.'},
         {'/', ':', '.'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The override points at the case itself and is taken back before the checks, so no later
        // test reads through it.
        platform::SetLocaleOverride(&c.locale);
        const ExportSeparators read = TAppletMain::RegionalSeparators();
        platform::SetLocaleOverride(nullptr);
        EXPECT_EQ(read.date, c.expected.date);
        EXPECT_EQ(read.time, c.expected.time);
        EXPECT_EQ(read.decimal, c.expected.decimal);
    }
}

// The logger commands find the logger through the search window.
class ChooseLoggerTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        peer.loggers = {999, 1002};
        auto hooked = std::make_unique<HookedUi>();
        // The window takes ownership of the hooks in the next step. This plain pointer stays valid
        // for as long as the window lives.
        ui = hooked.get();
        main = std::make_unique<CountingMain>(std::move(hooked));
        ASSERT_TRUE(main->OpenPort("COM1"));
    }
    void TearDown() override {
        // The window goes before the base fixture is taken down, since it still holds a port the
        // fixture provides.
        main.reset();
        MainWindowTest::TearDown();
    }
    TLoggerSearchProgress& Search() { return *main->LoggerSearchProgress; }
    // The search window's button carries the name of the command once the search is over, so its
    // text tells whether a click would accept the logger found or stop the search.
    bool Finished() {
        return Search().ControlButton->text() == QString::fromStdString(Search().OperationName);
    }

    class CountingMain : public TMain {
      public:
        explicit CountingMain(std::unique_ptr<QtAppletUi> ui) : TMain({}, nullptr, std::move(ui)) {}
        void Launch1Click() override { ++launches; }
        int launches = 0;
    };
    HookedUi* ui = nullptr;
    std::unique_ptr<CountingMain> main;
};

TEST_F(ChooseLoggerTest, TheChosenLoggerIsAddressedAfterTheOthersAreReleased) {
    // The hook runs while the command waits and plays the user. Testing Done keeps it from
    // clicking again once the search window has been answered.
    ui->onTurn = [&] {
        if (Finished() && !Search().Done) Search().ControlButton->click();
    };
    ASSERT_TRUE(main->ChooseLogger("Status"));
    EXPECT_EQ(main->FSerialNumber, 1002u);
    // The last two requests are read from the end, so there must be at least two. The broadcast
    // has to come before the one to the chosen logger.
    ASSERT_GE(peer.requests.size(), 2u);
    const auto& release = peer.requests[peer.requests.size() - 2];
    EXPECT_EQ(release.serial, CresselSession::kBroadcast);
    EXPECT_EQ(release.command, "I");
    EXPECT_EQ(pallix::test::Last(peer.requests).serial, 1002u);
    EXPECT_EQ(pallix::test::Last(peer.requests).command, "@");
}

TEST_F(ChooseLoggerTest, ACommandCancelledOrWithoutALoggerSaysSo) {
    ui->onTurn = [&] {
        if (!Search().Done) Search().CancelButton->click();
    };
    main->StatusButton->click();
    // The second command runs against an empty line: its search ends by itself with no entry, and
    // accepting that gives the other message.
    peer.loggers.clear();
    ui->onTurn = [&] {
        if (Finished() && !Search().Done) Search().ControlButton->click();
    };
    main->ReadoutButton->click();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Canceled", "No Vexo Cressel found"}));
    EXPECT_EQ(desktop.messages[0].caption, QStringLiteral("Warning"));
}

TEST_F(ChooseLoggerTest, NoSecondCommandStartsWhileOneRuns) {
    // Limits the attempt to one turn and afterwards proves that it took place; without it the test
    // would pass even if the search window never appeared.
    bool tried = false;
    ui->onTurn = [&] {
        if (!tried && Search().isVisible()) {
            tried = true;
            EXPECT_TRUE(main->Busy());
            EXPECT_FALSE(main->menuBar()->isEnabled());
            EXPECT_FALSE(main->LaunchButton->isEnabled());
            // The menu item and the button are separate ways to the same command, so both are
            // tried. The launch count must still be 0 afterwards.
            main->Launch1->trigger();
            main->LaunchButton->click();
            // Nor does the window close under the search.
            EXPECT_FALSE(main->close());
        }
        if (Finished() && !Search().Done) Search().ControlButton->click();
    };
    main->StatusButton->click();
    EXPECT_TRUE(tried);
    EXPECT_EQ(main->launches, 0);
    EXPECT_FALSE(main->Busy());
    EXPECT_TRUE(main->menuBar()->isEnabled());
    // The same button works once the first command has ended, so the block is lifted and not
    // permanent.
    main->LaunchButton->click();
    EXPECT_EQ(main->launches, 1);
}

// The trial run's set-up: a simulated logger on a pseudo-terminal behind COM5, reached
// through the real serial port on the real clock.
TEST_F(MainWindowTest, StatusFindsTheSimulatedLoggerBehindComFive) {
    RS232Port::SetMaker({});
    // The simulated logger answers through a real pseudo-terminal, so the waits must run on real
    // time and not on a test clock.
    platform::SetCurrentClock(nullptr);
    sim::CresselLine simulated;
    simulated.Add(sim::CresselLogger::Trial(800000000, 0));
    sim::PtyLine pty(simulated, sim::CresselLogger::kBaud);
    ASSERT_TRUE(pty.Start());
    const ScopedDevicePaths paths({{5, pty.DevicePath()}});
    KnownUser();
    Put(QStringLiteral("Cressel/Ports/ComNum"), QStringLiteral("COM5"));
    {
        // The inner block destroys the window before the pseudo-terminal and the device mapping it
        // uses.
        auto hooked = std::make_unique<HookedUi>();
        HookedUi& ui = *hooked;
        TMain main({}, nullptr, std::move(hooked));
        main.StartUp();
        ASSERT_TRUE(main.AdvancedCom1.Initialized());
        TLoggerSearchProgress& search = *main.LoggerSearchProgress;
        std::string found;
        // Works in two steps: with one entry found, the first click stops the search; when the
        // button then reads "Status", the second accepts the logger. StopRequested and Done keep
        // either click from being repeated.
        ui.onTurn = [&] {
            // The one logger is there; its search need not wait out the silence after it.
            if (search.Entries().size() == 1 && !search.StopRequested)
                search.ControlButton->click();
            if (search.ControlButton->text() == QStringLiteral("Status") && !search.Done) {
                found = pallix::test::First(search.Entries());
                search.ControlButton->click();
            }
        };
        // The status window shows the logger's launch and what it reports live.
        QString launchStatus;
        // The script stands in for the dialog's own loop, so the status is refreshed by hand and
        // not by the timer. The label is copied before Done is clicked and compared after the
        // command, which also fails the test if the dialog never came.
        desktop.dialogScripts.push_back([&](QDialog& dialog) {
            EXPECT_EQ(&dialog, main.LoggerStatus.get());
            EXPECT_TRUE(main.LoggerStatus->Timer1.isActive());
            dialog.show();
            main.LoggerStatus->RefreshStatus();
            launchStatus = main.LoggerStatus->LaunchStatusLabel->text();
            main.LoggerStatus->DoneButton->click();
            return 1;
        });
        main.StatusButton->click();
        EXPECT_EQ(launchStatus, QStringLiteral("Logger is launched and logging data"));
        // Searching backwards from position 0 can match at the start alone, so this tests for a
        // prefix.
        EXPECT_EQ(found.rfind("520117: ", 0), 0u) << found;
        EXPECT_EQ(main.FSerialNumber, 520117u);
        EXPECT_TRUE(Messages().empty());
        main.AdvancedCom1.ComClose();
    }
}

}  // namespace
}  // namespace pallix::applets::test
