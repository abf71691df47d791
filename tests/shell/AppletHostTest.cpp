// The plug-in applets: their popups in the Logger menu, built from the manifests in a
// PlugIns folder of the test's own, and starting an applet with an item's switch.
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>

#include "ShellTestSupport.h"
#include "shell/AppletHost.h"

namespace pallix::test {
namespace {

// Every applet of the tests is this script: it notes its arguments, one a line, and the
// folder it runs in, then renames its note into place so that it is read only whole.
constexpr char kScript[] =
    "#!/bin/sh\n"
    "{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; pwd; } > ran.tmp\n"
    "mv ran.tmp ran.txt\n";

// Cressel's and Dialux's manifests but for the title.
QStringList SixItems(const QString& title) {
    // Lines are id=text. Ids 50000 to 50002 hold the identification, the title and the item count.
    // From 50003 on, each item takes two ids, its text and then its switch, so item i has its text
    // at 50003 + 2i: Status, i = 2, has its text at 50007 and its switch at 50008.
    // AnItemStartsItsAppletWithTheSwitchAsArguments replaces a line by its index in this list, so
    // the order matters there too.
    QStringList lines = {QStringLiteral("50000=Pallix Information"),
                         QStringLiteral("50001=") + title, QStringLiteral("50002=6")};
    const char* items[][2] = {{"Launch", "-l"}, {"Readout", "-r"}, {"Status", "-s"},
                              {"Port", "-p"},   {"Options", "-o"}, {"About", "-a"}};
    // Each of the two statements in the loop takes one id, which keeps texts on odd ids and
    // switches on even ones, up to 50014 for the last switch.
    int id = 50003;
    for (const auto& [text, switches] : items) {
        lines << QStringLiteral("%1=%2").arg(id++).arg(QString::fromLatin1(text));
        lines << QStringLiteral("%1=%2").arg(id++).arg(QString::fromLatin1(switches));
    }
    return lines;
}

// What the tests compare of a menu item: its text and the command id kept in the action's data.
// The defaulted equality lets whole vectors of items go into one EXPECT_EQ.
struct Item {
    QString text;
    int id;
    bool operator==(const Item&) const = default;
};

// GoogleTest finds this by argument lookup and uses it when a comparison fails. The id is printed
// in hex because the expectations give ids that way, and the stream is set back to decimal for
// whatever is printed next.
void PrintTo(const Item& item, std::ostream* out) {
    *out << "{" << item.text.toStdString() << ", 0x" << std::hex << item.id << std::dec << "}";
}

// Reads a popup in display order. An action without a number in its data comes out with id 0,
// which no expectation here accepts.
std::vector<Item> Items(const QMenu* popup) {
    std::vector<Item> items;
    for (const QAction* action : popup->actions())
        items.push_back({action->text(), action->data().toInt()});
    return items;
}

// Gives each test a temporary folder with an empty PlugIns in it, a host that looks there, and a
// menu bar to build into. A test adds its applets first, then calls BuildAppletMenu, then reads
// the result through Popups() and the host's entries.
class AppletHostTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // A failed assertion here keeps GoogleTest from running the test body, so no test meets a
        // null host or logger.
        ASSERT_TRUE(app_.isValid());
        ASSERT_TRUE(QDir(app_.path()).mkdir(QStringLiteral("PlugIns")));
        // The host is given the folder that contains PlugIns, ending in a slash, and not PlugIns
        // itself.
        host = std::make_unique<AppletHost>(app_.path() + QLatin1Char('/'));
        // With the hook set, the host's messages land in this list. AFailedStartSaysWhy takes the
        // hook away again to see the message box.
        host->SetMessageHook([this](const QString& text) { messages.push_back(text); });
        logger = MakeMenuBar(bar);
    }

    // Ends in a slash so that callers can append a file name directly.
    QString PlugIns() const { return app_.path() + QStringLiteral("/PlugIns/"); }

    // The Logger menu as Pallix's menu bar has it.
    static QMenu* MakeMenuBar(QMenuBar& menuBar) {
        QMenu* file = menuBar.addMenu(QStringLiteral("&File"));
        file->addAction(QStringLiteral("&Open...\tCtrl+O"));
        // The host looks for this title and for "Get Status..." below with the ampersands exactly
        // as here; AMenuBarWithoutItsInsertLocationIsReported shows that a moved or added one is
        // not found. The menu must keep six entries, separators included, because Popups() counts
        // from there.
        QMenu* loggerMenu = menuBar.addMenu(QStringLiteral("L&ogger"));
        loggerMenu->addAction(QStringLiteral("&Launch..."));
        loggerMenu->addAction(QStringLiteral("&Readout..."));
        loggerMenu->addAction(QStringLiteral("Get Status..."));
        loggerMenu->addSeparator();
        loggerMenu->addAction(QStringLiteral("Read &Archives..."));
        loggerMenu->addSeparator();
        menuBar.addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About Pallix..."));
        return loggerMenu;
    }

    // An applet program and, unless lines is null, its manifest.
    void AddApplet(const QString& name, const std::optional<QStringList>& lines,
                   bool executable = true) {
        // Opening for writing empties an existing file, so adding the same name again replaces the
        // program, and the manifest too when lines are given.
        QFile program(PlugIns() + name);
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write(kScript);
        program.close();
        // A file newly made by QFile has no execute permission, so the mode is set explicitly.
        // Passing false for executable leaves a file that the host must pass over.
        ASSERT_EQ(
            ::chmod(QFile::encodeName(program.fileName()).constData(), executable ? 0755 : 0644),
            0);
        // An older manifest of the same name stays in place here, so a caller that wants none must
        // remove it first.
        if (!lines) return;
        QFile manifest(PlugIns() + name + QStringLiteral(".strings"));
        ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
        manifest.write((lines->join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }

    // The popups the build appended after the Logger menu's own items.
    std::vector<QMenu*> Popups() const {
        std::vector<QMenu*> popups;
        const QList<QAction*> actions = logger->actions();
        // Indexes 0 to 5 are the entries MakeMenuBar put in. An appended action that is not a
        // popup gives a null pointer in the list, so the tests can notice it.
        for (qsizetype i = 6; i < actions.size(); ++i) popups.push_back(actions[i]->menu());
        return popups;
    }

    // What the started applet noted: its arguments, then its folder.
    QStringList WaitForRun() const {
        // The applet runs as a process of its own, so its note is polled for, for up to a minute.
        // On a timeout the list is empty and the caller's comparison fails. Skipping empty parts
        // drops the piece after the last newline, but would also hide an empty argument.
        QFile note(PlugIns() + QStringLiteral("ran.txt"));
        QElapsedTimer clock;
        clock.start();
        while (!note.exists() && clock.elapsed() < 60000) QThread::msleep(10);
        if (!note.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(note.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    std::unique_ptr<AppletHost> host;
    std::vector<QString> messages;
    QMenuBar bar;
    // Owned by its menu bar. Popups() reads whichever Logger menu this points to, so a test that
    // builds into another bar must repoint it before calling Popups().
    QMenu* logger = nullptr;

  private:
    // Removed with all it contains when the fixture is destroyed, so no applet or note carries
    // over to the next test.
    QTemporaryDir app_;
};

// Dialux is added before Cressel, so a menu in order of creation would fail.
TEST_F(AppletHostTest, EachAppletAddsAPopupInFileNameOrder) {
    AddApplet(QStringLiteral("Dialux"), SixItems(QStringLiteral("Vexo Dialux")));
    AddApplet(QStringLiteral("Cressel"), SixItems(QStringLiteral("Vexo Cressel")));
    // Neither a program nor an applet: passed over.
    AddApplet(QStringLiteral("ReadMe.txt"), SixItems(QStringLiteral("Not Executable")), false);

    ASSERT_TRUE(host->BuildAppletMenu(&bar));
    EXPECT_TRUE(messages.empty());
    const std::vector<QMenu*> popups = Popups();
    ASSERT_EQ(popups.size(), 2u);
    const char* texts[] = {"Launch", "Readout", "Status", "Port", "Options", "About"};
    const char* switches[] = {"-l", "-r", "-s", "-p", "-o", "-a"};
    const QString names[] = {QStringLiteral("Cressel"), QStringLiteral("Dialux")};
    for (int a = 0; a < 2; ++a) {
        ASSERT_NE(popups[a], nullptr);
        EXPECT_EQ(popups[a]->title(), QStringLiteral("Vexo ") + names[a]);
        std::vector<Item> expected;
        for (int i = 0; i < 6; ++i) {
            // Entries are numbered straight through the popups: Dialux is a = 1 and its Readout i
            // = 1, giving entry 7 and id 0xA607.
            const int k = 6 * a + i;
            expected.push_back({QString::fromLatin1(texts[i]), 0xA600 + k});
            EXPECT_EQ(host->GetEntry(k).fileName, names[a]);
            EXPECT_EQ(host->GetEntry(k).switches, QString::fromLatin1(switches[i]));
            EXPECT_EQ(host->GetMenuText(k), QString::fromLatin1(texts[i]));
        }
        EXPECT_EQ(Items(popups[a]), expected);
    }
    EXPECT_EQ(host->GetCount(), 12);

    // The other menu bar gets popups of its own with the same ids.
    QMenuBar documentBar;
    // A second build refills the table instead of adding to it: the count stays at 12, and this
    // bar's Logger menu has its six own entries plus two popups, Dialux's at index 7.
    QMenu* documentLogger = MakeMenuBar(documentBar);
    ASSERT_TRUE(host->BuildAppletMenu(&documentBar));
    ASSERT_EQ(documentLogger->actions().size(), 8);
    EXPECT_EQ(Items(documentLogger->actions()[7]->menu()), Items(popups[1]));
    EXPECT_EQ(host->GetCount(), 12);

    // For a person to look at: the menu bar, the Logger menu and Cressel's popup.
    bar.resize(bar.sizeHint());
    // The menus are never shown, so they must be sized to their contents before they are grabbed.
    logger->adjustSize();
    popups[0]->adjustSize();
    const QImage barImage = bar.grab().toImage();
    const QImage loggerImage = logger->grab().toImage();
    const QImage popupImage = popups[0]->grab().toImage();
    const int loggerLeft = bar.actionGeometry(logger->menuAction()).left();
    // Places the popup's picture level with its own row in the Logger menu, as it would open on
    // screen.
    const int popupTop = barImage.height() + logger->actionGeometry(popups[0]->menuAction()).top();
    QImage picture(
        std::max(barImage.width(), loggerLeft + loggerImage.width() + popupImage.width()),
        std::max(barImage.height() + loggerImage.height(), popupTop + popupImage.height()),
        QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(0, 0, barImage);
    painter.drawImage(loggerLeft, barImage.height(), loggerImage);
    painter.drawImage(loggerLeft + loggerImage.width(), popupTop, popupImage);
    // Painting has to be finished before the image is saved.
    painter.end();
    SaveImage(picture, QStringLiteral("LoggerMenuApplets"));
}

TEST_F(AppletHostTest, ManifestsThatAreShortOrWrong) {
    const QStringList head = {QStringLiteral("50000=Pallix Information"),
                              QStringLiteral("50001=Probe")};
    const QString longText(60, QLatin1Char('x'));
    // One manifest for the applet Probe and what must come of it. An empty items list and nullopt
    // differ: the negative count still gives a popup, only without items, while a count that is no
    // number gives none.
    struct Case {
        const char* what;
        std::optional<QStringList> lines;
        QString message;                         // shown, if any
        std::optional<std::vector<Item>> items;  // the popup's items; nullopt: no popup
        QStringList switches;
    };
    // In the first case the count 3 covers the texts 50003, 50005 and 50007. The middle one is
    // missing, so Three becomes entry 1 with id 0xA601, not 0xA602. Only a missing or wrong
    // identification brings a message; a missing title or count drops the applet silently.
    const Case cases[] = {
        {"a missing item keeps the ids consecutive",
         head + QStringList{"50002=3", "50003=One", "50004=-1", "50007=Three", "50008=-3"},
         {},
         std::vector<Item>{{"One", 0xA600}, {"Three", 0xA601}},
         {"-1", "-3"}},
        {"an empty text counts as missing",
         head + QStringList{"50002=2", "50003=", "50004=-1", "50005=Two", "50006=-2"},
         {},
         std::vector<Item>{{"Two", 0xA600}},
         {"-2"}},
        {"the first line of an id counts",
         head + QStringList{"50002=1", "50003=One", "50004=-1", "50001=Other", "50003=Two",
                            "50004=-2"},
         {},
         std::vector<Item>{{"One", 0xA600}},
         {"-1"}},
        {"a missing switch is empty",
         head + QStringList{"50002=1", "50003=One"},
         {},
         std::vector<Item>{{"One", 0xA600}},
         {""}},
        {"a count with words after it",
         head + QStringList{"50002= 2 items", "50003=One", "50005=Two"},
         {},
         std::vector<Item>{{"One", 0xA600}, {"Two", 0xA601}},
         {"", ""}},
        {"texts are cut to 49 characters",
         head + QStringList{"50002=1 item", QStringLiteral("50003=") + longText},
         {},
         std::vector<Item>{{longText.left(49), 0xA600}},
         {""}},
        {"a count that is no number", head + QStringList{"50002=six", "50003=One"}, {}, {}, {}},
        {"a negative count",
         head + QStringList{"50002=-2", "50003=One"},
         {},
         std::vector<Item>{},
         {}},
        {"no title", QStringList{"50000=Pallix Information", "50002=1", "50003=One"}, {}, {}, {}},
        {"no count", head + QStringList{"50003=One"}, {}, {}, {}},
        {"no identification",
         QStringList{"50001=Probe", "50002=1", "50003=One"},
         "Resources not found in applet: Probe",
         {},
         {}},
        {"no manifest", std::nullopt, "Resources not found in applet: Probe", {}, {}},
        {"another identification",
         QStringList{"50000=pallix information", "50001=Probe", "50002=1", "50003=One"},
         "Invalid resources in plugin applet: pallix information",
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // AddApplet leaves an old manifest alone when it is given no lines, so without this the
        // "no manifest" case would read the one from the case before.
        QFile::remove(PlugIns() + QStringLiteral("Probe.strings"));
        AddApplet(QStringLiteral("Probe"), c.lines);
        QMenuBar menuBar;
        // A new bar for each case keeps the popups of earlier cases out of Popups().
        logger = MakeMenuBar(menuBar);
        messages.clear();
        // True even for the cases whose applet is refused: the result tells whether the insert
        // location was found, not whether an applet was added.
        ASSERT_TRUE(host->BuildAppletMenu(&menuBar));

        EXPECT_EQ(messages,
                  c.message.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.message});
        const std::vector<QMenu*> popups = Popups();
        if (!c.items) {
            EXPECT_TRUE(popups.empty());
            // Zero although earlier cases filled entries, so each build must start the table
            // afresh.
            EXPECT_EQ(host->GetCount(), 0);
            continue;
        }
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_EQ(popups[0]->title(), QStringLiteral("Probe"));
        EXPECT_EQ(Items(popups[0]), *c.items);
        // Fatal, since the loop below indexes the expected switches by the host's count.
        ASSERT_EQ(host->GetCount(), c.switches.size());
        for (int k = 0; k < host->GetCount(); ++k)
            EXPECT_EQ(host->GetEntry(k).switches, c.switches[k]);
    }
}

// Three applets of 100 items ask for 300 entries, but the table holds 256. A takes 0 to 99, B 100
// to 199, and C gets the 56 left, 200 to 255, ending with Item 55 at 0xA600 + 255 = 0xA6FF.
TEST_F(AppletHostTest, ItemsBeyondTheTableAreLeftOut) {
    QStringList hundred = {QStringLiteral("50000=Pallix Information"), QStringLiteral("50002=100")};
    // Only the even offsets from 50003 are written, so the items have texts and no switches. The
    // title is appended after them for each applet, which also shows that a manifest's lines need
    // not be in id order.
    for (int i = 0; i < 100; ++i) hundred << QStringLiteral("%1=Item %2").arg(50003 + 2 * i).arg(i);
    for (const char* name : {"A", "B", "C"})
        AddApplet(QString::fromLatin1(name),
                  hundred + QStringList{QStringLiteral("50001=") + name});

    ASSERT_TRUE(host->BuildAppletMenu(&bar));
    const std::vector<QMenu*> popups = Popups();
    ASSERT_EQ(popups.size(), 3u);
    EXPECT_EQ(popups[0]->actions().size(), 100);
    EXPECT_EQ(popups[1]->actions().size(), 100);
    ASSERT_EQ(popups[2]->actions().size(), 56);
    EXPECT_EQ(popups[2]->actions().front()->data().toInt(), 0xA600 + 200);
    EXPECT_EQ(popups[2]->actions().back()->data().toInt(), 0xA6FF);
    EXPECT_EQ(popups[2]->actions().back()->text(), QStringLiteral("Item 55"));
    EXPECT_EQ(host->GetCount(), 256);
}

TEST_F(AppletHostTest, AMenuBarWithoutItsInsertLocationIsReported) {
    // Each bar has one of the two texts right and the other wrong only in its ampersand, so each
    // lookup is seen to fail by itself.
    QMenuBar noLogger;
    noLogger.addMenu(QStringLiteral("&Logger"))->addAction(QStringLiteral("Get Status..."));
    QMenuBar noStatus;
    noStatus.addMenu(QStringLiteral("L&ogger"))->addAction(QStringLiteral("Get &Status..."));
    AddApplet(QStringLiteral("Cressel"), SixItems(QStringLiteral("Vexo Cressel")));
    for (QMenuBar* menuBar : {&noLogger, &noStatus}) {
        messages.clear();
        EXPECT_FALSE(host->BuildAppletMenu(menuBar));
        EXPECT_EQ(messages, std::vector<QString>{QStringLiteral(
                                "Internal Error: Couldn't find insert location for dyamic "
                                "applet menu.")});
        // The failed build must leave the menu as it was, with its single item.
        EXPECT_EQ(menuBar->actions().front()->menu()->actions().size(), 1);
    }
    EXPECT_EQ(host->GetCount(), 0);
}

#if defined(PALLIX_CRESSEL_PROGRAM) || defined(PALLIX_DIALUX_PROGRAM)
// The build puts the applets and their manifests in PlugIns beside Pallix.
TEST_F(AppletHostTest, TheBuiltAppletsAreInPallixsLoggerMenu) {
    struct Built {
        const char* program;
        const char* title;
        const char* fileName;
    };
    // Either entry can be compiled out, but the condition around the test leaves at least one, so
    // front() below has an element.
    const std::vector<Built> applets = {
#ifdef PALLIX_CRESSEL_PROGRAM
        {PALLIX_CRESSEL_PROGRAM, "Vexo Cressel", "cressel"},
#endif
#ifdef PALLIX_DIALUX_PROGRAM
        {PALLIX_DIALUX_PROGRAM, "Vexo Dialux", "dialux"},
#endif
    };
    const QString built = QFileInfo(QString::fromLatin1(applets.front().program)).path();
    ASSERT_EQ(QFileInfo(built).fileName(), QStringLiteral("PlugIns"));
    // The fixture's host looks in the temporary folder, so this test needs one set on the folder
    // above the built PlugIns.
    AppletHost beside(QFileInfo(built).path() + QLatin1Char('/'));
    beside.SetMessageHook([this](const QString& text) { messages.push_back(text); });
    ASSERT_TRUE(beside.BuildAppletMenu(&bar));
    EXPECT_TRUE(messages.empty());
    const std::vector<QMenu*> popups = Popups();
    for (const Built& applet : applets) {
        SCOPED_TRACE(applet.title);
        EXPECT_EQ(QFileInfo(QString::fromLatin1(applet.program)).path(), built);
        // Found by title and not by position, so the check holds whichever applets were built and
        // whatever else stands in the folder.
        const auto popup = std::find_if(popups.begin(), popups.end(), [&](const QMenu* p) {
            return p->title() == QString::fromLatin1(applet.title);
        });
        ASSERT_NE(popup, popups.end());
        const std::vector<Item> items = Items(*popup);
        ASSERT_EQ(items.size(), 6u);
        std::vector<QString> texts, switches;
        for (const Item& item : items) {
            texts.push_back(item.text);
            // An item's id less the first applet id is its index in the host's table.
            const auto& entry = beside.GetEntry(item.id - AppletHost::kFirstAppletId);
            switches.push_back(entry.switches);
            EXPECT_EQ(entry.fileName, QString::fromLatin1(applet.fileName));
        }
        EXPECT_EQ(texts, (std::vector<QString>{"Launch", "Readout", "Status", "Port", "Options",
                                               "About"}));
        EXPECT_EQ(switches, (std::vector<QString>{"-l", "-r", "-s", "-p", "-o", "-a"}));
    }
}
#endif

TEST_F(AppletHostTest, AnItemStartsItsAppletWithTheSwitchAsArguments) {
    // Index 6 is Readout's switch: three heading lines, two for Launch, then Readout's text at 5.
    QStringList lines = SixItems(QStringLiteral("Vexo Cressel"));
    // Shell syntax in a switch is only text to the applet.
    lines[6] = QStringLiteral("50006=-r \"two words\" $(touch hacked);x");
    AddApplet(QStringLiteral("Cressel"), lines);
    ASSERT_TRUE(host->BuildAppletMenu(&bar));

    // Action 1 of the only popup is Readout, whose switch was replaced above.
    Popups()[0]->actions()[1]->trigger();
    // The switch is split at spaces, with the double quotes holding "two words" together and then
    // dropped; $( and ; pass through as they are. The last line is the applet's working folder,
    // and path() gives PlugIns without its closing slash to match what pwd prints.
    EXPECT_EQ(WaitForRun(),
              (QStringList{"-r", "two words", "$(touch", "hacked);x", QDir(PlugIns()).path()}));
    // Had a shell run the switch, the file would be here, in the folder the applet runs in. The
    // check comes after WaitForRun, when the applet has already written its note.
    EXPECT_FALSE(QFile::exists(PlugIns() + QStringLiteral("hacked")));
    EXPECT_TRUE(messages.empty());
}

TEST_F(AppletHostTest, AFailedStartSaysWhy) {
    AddApplet(QStringLiteral("Cressel"), SixItems(QStringLiteral("Vexo Cressel")));
    AddApplet(QStringLiteral("Dialux"), SixItems(QStringLiteral("Vexo Dialux")));
    ASSERT_TRUE(host->BuildAppletMenu(&bar));
    // Both programs are spoiled only after the build, so their entries are still in the table:
    // Cressel's from 0, Dialux's from 6. A removed file and one without execute permission must
    // give different reasons.
    ASSERT_TRUE(QFile::remove(PlugIns() + QStringLiteral("Cressel")));
    ASSERT_EQ(::chmod(QFile::encodeName(PlugIns() + QStringLiteral("Dialux")).constData(), 0644),
              0);
    const QString notFound =
        QStringLiteral("Error Launching Applet:\n\nThe specified file was not found.");
    const QString denied = QStringLiteral(
        "Error Launching Applet:\n\nThe operating system denied access to the specified file.");

    EXPECT_FALSE(host->RunApplet(0));
    EXPECT_FALSE(host->RunApplet(6));
    EXPECT_FALSE(host->RunApplet(200));  // an entry no build filled
    EXPECT_EQ(messages, (std::vector<QString>{notFound, denied, notFound}));

    // The graph windows start applets without a word on failure.
    messages.clear();
    // Quiet suppresses only the message; the failure is still returned.
    EXPECT_FALSE(host->RunApplet(0, /*quiet=*/true));
    EXPECT_TRUE(messages.empty());

    // Without a hook the message box carries the program's caption and a warning.
    host->SetMessageHook({});
    // An empty hook sends the message to the message box, which the test's ui records. The earlier
    // failures went to the hook or were quiet, so exactly one box is expected.
    EXPECT_FALSE(host->RunApplet(6));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, denied);
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("Pallix Pro 4.3.1.1"));
    EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Warning);
}

}  // namespace
}  // namespace pallix::test
