/*
 * Runs an applet's main window: apart from Exit, its menus and buttons go through Command, which
 * lets one command run at a time and shows what it throws. Started without parameters, the first
 * show queues StartUp, which lists the ports, reads the settings and opens the port. Started with
 * parameters, the first idle event hides the window, runs StartUp, carries out the parameters and
 * closes. Closing writes the settings back. The port name, the two folders and the closing_ flag
 * are shared state; the remaining methods choose, check and write readout and export files.
 */
#include "applets/common/ui/AppletMain.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <charconv>
#include <cmath>
#include <exception>

#include "applets/common/Utilities.h"
#include "devices/RS232Port.h"
#include "platform/DateTimeFormat.h"
#include "platform/FileIO.h"
#include "platform/qt/LocaleInfo.h"
#include "platform/qt/SettingsStore.h"
#include "platform/qt/UiServices.h"
#include "services/FileOpenSaveDlg.h"
#include "services/HandBackClient.h"

namespace pallix::applets {

namespace {

using platform::SettingsStore;

constexpr const char* kNoHelp = "Help is not available: the help file\n\n%1\n\nwas not found.";

// The picture's first ASCII character that is not a letter, a quote or a blank: its
// separator. The picture is UTF-8; its other characters (marks, letters of other scripts)
// are no byte an export can write.
char PictureSeparator(const std::string& picture, char fallback) {
    for (const char c : picture) {
        const auto byte = static_cast<unsigned char>(c);
        // Letters are the picture's fields and are passed over: "dd.MM.yyyy" gives '.', "HH:mm"
        // gives ':'. A picture of letters alone gives the fallback.
        if (byte < 0x80 && !std::isalpha(byte) && c != '\'' && c != ' ') return c;
    }
    return fallback;
}

// The decimal number at the start of text; 0 when there is none.
std::uint32_t LeadingNumber(std::string_view text) {
    // Text without a leading digit leaves value at 0, and reading stops at the first other
    // character, so "12x" gives 12. A number too large for 32 bits is held at 0xFFFFFFFF, whether
    // or not it still fits the wider type.
    unsigned long long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) return 0xFFFFFFFF;
    return static_cast<std::uint32_t>(std::min<unsigned long long>(value, 0xFFFFFFFF));
}

// A flag as the registry keeps it: a decimal number, non-zero for true.
bool ReadFlag(const SettingsStore& store, const char* section, const char* entry, bool fallback) {
    const std::string text = store.GetProfileString(section, entry, "");
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "0" is false, "-1" is true, and "1x" or a missing entry
    // takes the fallback.
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return fallback;
    return value != 0;
}

void WriteFlag(SettingsStore& store, const char* section, const char* entry, bool value) {
    store.WriteProfileString(section, entry, value ? "1" : "0");
}

QString FolderOf(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).absolutePath();
}

}  // namespace

// While a command runs, the window's menus and buttons are off, so that no second command
// starts inside the waits of the first.
class TAppletMain::CommandScope {
  public:
    explicit CommandScope(TAppletMain& main) : main_(main) {
        // The count lets scopes nest: the outermost one switches the window off, and its
        // destructor, the last to run, switches it on again.
        if (main_.busy_++ == 0) Enable(false);
    }
    ~CommandScope() {
        if (--main_.busy_ == 0) Enable(true);
    }
    // A copy would lower busy_ a second time when destroyed.
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

  private:
    void Enable(bool on) {
        main_.menuBar()->setEnabled(on);
        main_.centralWidget()->setEnabled(on);
    }
    TAppletMain& main_;
};

TAppletMain::TAppletMain(const AppletIdentity& identity, QStringList parameters, QWidget* parent,
                         std::unique_ptr<QtAppletUi> ui)
    : QMainWindow(parent),
      Ui(ui ? std::move(ui) : std::make_unique<QtAppletUi>()),
      title_(identity.title),
      subtitle_(identity.subtitle),
      parameters_(std::move(parameters)) {
    setWindowTitle(QString::fromLatin1(identity.caption));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // ProgramFolder derives from this path, so it has to be set before the help file name is
    // built.
    programPath_ = QCoreApplication::applicationFilePath();
    // A provisional name made from the title; StartUp puts one made from the program's own base
    // name in its place.
    helpFile_ = ProgramFolder() + QString::fromLatin1(identity.title) + QStringLiteral(".hlp");
    suiteChannel_ = HandBackClient::DefaultServerPath();

    auto* central = new QWidget(this);
    Image1 = new QLabel(central);
    Image1->setGeometry(16, 12, 360, 100);
    Image1->setPixmap(Logo());
    Image1->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter watches for the mouse release.
    Image1->installEventFilter(this);
    StatusButton = new QPushButton(QStringLiteral("Status"), central);
    LaunchButton = new QPushButton(QStringLiteral("Launch"), central);
    ReadoutButton = new QPushButton(QStringLiteral("Readout"), central);
    ExportButton = new QPushButton(QStringLiteral("Export"), central);
    int left = 16;
    // The buttons stand 8 pixels apart at 16, 108, 200 and 292; the last ends at 376, in line with
    // the picture's right edge.
    for (QPushButton* button : {StatusButton, LaunchButton, ReadoutButton, ExportButton}) {
        button->setGeometry(left, 126, 84, 34);
        left += 92;
    }
    setCentralWidget(central);
    BuildMenus(identity);
    connect(StatusButton, &QPushButton::clicked, this,
            [this] { Command([this] { Status1Click(); }); });
    connect(LaunchButton, &QPushButton::clicked, this,
            [this] { Command([this] { Launch1Click(); }); });
    connect(ReadoutButton, &QPushButton::clicked, this,
            [this] { Command([this] { Readout1Click(); }); });
    connect(ExportButton, &QPushButton::clicked, this,
            [this] { Command([this] { Export1Click(); }); });
    // The width adds a 16 pixel margin to 376; the height adds 12 to the buttons' lower edge at
    // 160, plus the menu bar's own height.
    setFixedSize(392, 172 + menuBar()->sizeHint().height());

    Ui->SetParent(this);
    AppControl1.SetOnIdle([this](QObject*, bool& done) { AppControl1Idle(done); });

    // The windows both applets' commands share.
    PortSet = std::make_unique<TPortSet>(
        [this](int count, std::vector<std::string>& list) {
            return EnumerateComPorts(count, list);
        },
        this);
    LostCommunicationsDisplay = std::make_unique<TLostCommunicationsDisplay>(this);
    AboutLogoForm = std::make_unique<TAboutLogoForm>(QString::fromLatin1(identity.title), this);
    StopLoggingQueryForm = std::make_unique<TStopLoggingQueryForm>(this);
    AlreadyLaunchedQueryForm = std::make_unique<TAlreadyLaunchedQueryForm>(this);
    ConfirmationDialog = std::make_unique<TConfirmationDialog>(this);
    OptionsDialog = std::make_unique<TOptionsDialog>(this);
    DataChart = std::make_unique<TDataChart>(this, identity.chart);
    DataChart->ShowMessage = [this](const QString& text) { Ui->ShowMessage(text.toStdString()); };
    MultiLaunchConfirmationDialog = std::make_unique<TMultiLaunchConfirmationDialog>(this);
    ProgressDialog = std::make_unique<TProgressDialog>(this);
    LaunchWarningDialog = std::make_unique<TLaunchWarningDialog>(this);
    HoldForLaunchQuery = std::make_unique<THoldForLaunchQuery>(this);
    DebugQIRDialog = std::make_unique<TDebugQIRDialog>(
        identity.packetTrace,
        [this] {
            // Debug1 is null once FormShow has taken the item out of the menu.
            if (Debug1) Debug1->setChecked(false);
        },
        this);

    // Has to follow setFixedSize, since rect() supplies the size to centre.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Members are destroyed before the QMainWindow base deletes its children, so the windows held here
// have left the child list by then and are not deleted twice.
TAppletMain::~TAppletMain() = default;

void TAppletMain::BuildMenus(const AppletIdentity& identity) {
    FileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    Export1 = FileMenu->addAction(QStringLiteral("&Export..."));
    Port1 = FileMenu->addAction(QStringLiteral("&Port..."));
    FileMenu->addSeparator();
    Option1 = FileMenu->addAction(QStringLiteral("&Options..."));
    FileMenu->addSeparator();
    Exit1 = FileMenu->addAction(QStringLiteral("E&xit"));
    LoggerMenu = menuBar()->addMenu(QStringLiteral("&Logger"));
    Status1 = LoggerMenu->addAction(QStringLiteral("&Status..."));
    Launch1 = LoggerMenu->addAction(QStringLiteral("&Launch..."));
    Readout1 = LoggerMenu->addAction(QString::fromLatin1(identity.readoutItem));
    HelpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    About1 = HelpMenu->addAction(QStringLiteral("&About"));
    Contents1 = HelpMenu->addAction(QStringLiteral("&Contents"));
    Debug1 = HelpMenu->addAction(QStringLiteral("&Debug"));

    const std::pair<QAction*, std::function<void()>> commands[] = {
        {Export1, [this] { Export1Click(); }}, {Port1, [this] { Port1Click(); }},
        {Option1, [this] { Option1Click(); }}, {Status1, [this] { Status1Click(); }},
        {Launch1, [this] { Launch1Click(); }}, {Readout1, [this] { Readout1Click(); }},
        {About1, [this] { About1Click(); }},   {Contents1, [this] { Contents1Click(); }},
        {Debug1, [this] { Debug1Click(); }}};
    // Each connection keeps its own copy of the function, because the array ends with this method.
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, [this, handler = handler] { Command(handler); });
    // Exit stays outside Command: inside it busy_ would be 1 and closeEvent would ignore the
    // close.
    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
}

QPixmap TAppletMain::Logo() const {
    QPixmap logo(360, 100);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient water(0, 0, 0, 100);
    water.setColorAt(0, QColor(210, 235, 250));
    water.setColorAt(1, QColor(30, 110, 170));
    p.fillRect(logo.rect(), water);
    // Ripples across the water.
    p.setPen(QPen(QColor(255, 255, 255, 120), 2));
    // Three sine lines at heights 62, 74 and 86, each swinging 3 pixels either way; the row * 40
    // shift keeps their crests from lining up.
    for (int row = 0; row < 3; ++row) {
        QPainterPath ripple;
        const double y = 62 + row * 12;
        ripple.moveTo(0, y);
        for (int x = 0; x <= 360; x += 6) ripple.lineTo(x, y + 3 * std::sin((x + row * 40) / 14.0));
        p.drawPath(ripple);
    }
    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(30);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(10, 50, 100));
    p.drawText(QRect(0, 8, 360, 44), Qt::AlignCenter, QString::fromLatin1(title_));
    QFont subtitle(QStringLiteral("Sans Serif"));
    subtitle.setPixelSize(12);
    p.setFont(subtitle);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 76, 360, 20), Qt::AlignCenter, QString::fromLatin1(subtitle_));
    return logo;
}

void TAppletMain::Command(const std::function<void()>& handler) {
    // A command arriving while another runs is dropped, not kept for later; the same holds once
    // the window is closing.
    if (busy_ > 0 || closing_) return;
    // The scope encloses the try block, so the menus and buttons are still off while the error is
    // shown and come back on after it.
    CommandScope scope(*this);
    // What the window's commands raise is shown, as the application shows an exception.
    try {
        handler();
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

bool TAppletMain::eventFilter(QObject* watched, QEvent* event) {
    // Like a button, the picture reacts when the left button is released over it; dragging off it
    // first cancels the click.
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        Image1->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        Command([this] { Image1Click(); });
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

QString TAppletMain::ProgramFolder() const {
    return QFileInfo(programPath_).absolutePath() + QLatin1Char('/');
}

void TAppletMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FormShow();
}

void TAppletMain::FormShow() {
    // showEvent comes with every show, so FFirstShow limits this to the first. With parameters the
    // flag is left set for AppControl1Idle, which does the start-up itself.
    if (!parameters_.isEmpty() || !FFirstShow) return;
    FFirstShow = false;
    HelpMenu->removeAction(Debug1);
    Debug1->deleteLater();
    // The deletion waits for the event loop; the pointer is cleared now so that other code can
    // test it.
    Debug1 = nullptr;
    // Start-up shows dialogs of its own, so it runs once the window is up.
    QMetaObject::invokeMethod(
        this, [this] { Command([this] { StartUp(); }); }, Qt::QueuedConnection);
}

void TAppletMain::StartUp() {
    // A failed listing is reported and start-up goes on; the port is still tried below.
    if (!EnumerateComPorts(kPortCount, FPortList)) ShowError("No Comm Ports found");
    const std::string programFolder = ProgramFolder().toStdString();
    // False means that no settings version was stored, as on a first start: the user picks the
    // port, and both folders begin at the program's own.
    if (!ReadSettings()) {
        Port1Click();
        FDataFolder = FExportFolder = programFolder;
    }
    const QFileInfo program(programPath_);
    helpFile_ = program.absolutePath() + QLatin1Char('/') + program.completeBaseName() +
                QStringLiteral(".hlp");
    if (FDataFolder.empty()) FDataFolder = programFolder;
    if (FExportFolder.empty()) FExportFolder = programFolder;
    // Port1Click may already have opened a port above.
    if (Com().Initialized()) return;
    OpenPortOrAsk("No open comm port - please exit");
}

// Tries the current port first and falls back on the port dialog. Port1Click returns nothing, so
// the outcome is read from Com(); cancelling the dialog can succeed too, since that retries the
// former port.
bool TAppletMain::OpenPortOrAsk(const std::string& noPortText) {
    if (OpenPort(FPortName)) return true;
    ShowError("Error opening comm port " + FPortName);
    Port1Click();
    if (Com().Initialized()) return true;
    ShowError(noPortText);
    return false;
}

void TAppletMain::closeEvent(QCloseEvent* event) {
    // A command ends through its own windows; closing in its middle would pull the session
    // from under it.
    if (busy_ > 0 && !closing_) {
        event->ignore();
        return;
    }
    event->accept();
    if (closing_) return;
    // Set before the settings are written, so that the waiting loops and the parameter run stop,
    // and a further close event is accepted without writing them again.
    closing_ = true;
    FormClose();
    emit ProgramEnds();
}

void TAppletMain::FormClose() { WriteSettings(); }

// Adds a forward slash in spite of the name. An empty folder stays empty, as ReadSettings and
// StartUp take that to mean not set.
std::string TAppletMain::AddTrailingBackslash(const std::string& folder) {
    if (folder.empty() || folder.back() == '/') return folder;
    return folder + '/';
}

// Takes each folder from the program's own section first, and from the shared section when that
// gives nothing. Returns whether a non-zero settings version was stored.
bool TAppletMain::ReadSettings() {
    SettingsStore& store = SettingsStore::Profile();
    const int version = store.GetProfileInt("Program", "Version", 0);
    FDataFolder = AddTrailingBackslash(store.GetProfileString("Program", "DataFolder", ""));
    FExportFolder = AddTrailingBackslash(store.GetProfileString("Program", "ExportFolder", ""));
    // Folders kept here by older versions move to the shared section at close.
    if (!FDataFolder.empty()) store.DeleteProfileEntry("Program", "DataFolder");
    if (!FExportFolder.empty()) store.DeleteProfileEntry("Program", "ExportFolder");
    FSuggestSN = ReadFlag(store, "Options", "SuggestSN", true);
    FSuggestDeployment = ReadFlag(store, "Options", "SuggestDeployment", true);
    FSuggestTime = ReadFlag(store, "Options", "SuggestTime", true);
    FShowLaunchWarning = ReadFlag(store, "Options", "ShowLaunchWarning", true);
    // Without a stored entry the name is COM0, which OpenPort turns into port number 0.
    FPortName = store.GetProfileString("Ports", "ComNum", "COM0");
    if (FDataFolder.empty())
        FDataFolder = AddTrailingBackslash(
            store.GetSharedString(SettingsStore::kCommonKey, "DataFolder").value_or(""));
    if (FExportFolder.empty())
        FExportFolder = AddTrailingBackslash(
            store.GetSharedString(SettingsStore::kCommonKey, "ExportFolder").value_or(""));
    return version != 0;
}

void TAppletMain::WriteSettings() {
    SettingsStore& store = SettingsStore::Profile();
    // ReadSettings judges by this entry whether settings were saved before.
    store.WriteProfileString("Program", "Version", std::to_string(kSettingsVersion));
    WriteFlag(store, "Options", "SuggestSN", FSuggestSN);
    WriteFlag(store, "Options", "SuggestDeployment", FSuggestDeployment);
    WriteFlag(store, "Options", "SuggestTime", FSuggestTime);
    WriteFlag(store, "Options", "ShowLaunchWarning", FShowLaunchWarning);
    // Written from the number held by Com(), not from FPortName.
    store.WriteProfileString("Ports", "ComNum", GetPortName());
    store.WriteSharedString(SettingsStore::kCommonKey, "DataFolder",
                            AddTrailingBackslash(FDataFolder));
    store.WriteSharedString(SettingsStore::kCommonKey, "ExportFolder",
                            AddTrailingBackslash(FExportFolder));
}

// Closes the old port, sets the number, creates the link and then initializes, in that order;
// PortOpened runs on success alone. "COM12" gives port 12, and a name without the COM prefix gives
// 0. FPortName changes even when opening fails, so a caller who wants the old name back must keep
// a copy.
bool TAppletMain::OpenPort(const std::string& portName) {
    Com().ComClose();
    FPortName = portName;
    const std::string_view name(portName);
    Com().SetPort(name.substr(0, 3) == "COM" ? LeadingNumber(name.substr(3)) : 0);
    CreateLink();
    Com().ComInit();
    if (!Com().Initialized()) return false;
    PortOpened();
    return true;
}

std::string TAppletMain::GetPortName() const { return "COM" + std::to_string(Com().Port()); }

// Lists the ports with the applet's own port closed; after a successful listing it is reopened
// under FPortName if it was open before.
bool TAppletMain::EnumerateComPorts(int count, std::vector<std::string>& list) {
    const bool wasOpen = Com().Initialized();
    Com().ComClose();
    if (!ListComPorts(count, list, Com().BufSize())) return false;
    if (wasOpen) OpenPort(FPortName);
    return true;
}

// Tells whether a chosen file can be written, and shows an error when it can't. An existing file
// is judged by its type and permissions and left untouched; a new name is tested by creating it.
bool TAppletMain::SaveDialog1CanClose(const std::string& file) {
    const QString name = QString::fromStdString(file);
    const QFileInfo info(name);
    if (info.exists()) {
        // A file nobody may write is read-only, also to a user whom the system lets write.
        const bool readOnly =
            !(info.permissions() &
              (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
        if (info.isFile() && info.isWritable() && !readOnly) return true;
        ShowError("Cannot write to file " + file);
        return false;
    }
    QFile probe(name);
    // NewOnly refuses a file that has appeared since the check above, so the probe can neither
    // empty nor remove somebody else's file.
    if (probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        probe.close();
        probe.remove();
        return true;
    }
    ShowError("Cannot create file " + file);
    return false;
}

void TAppletMain::ShowError(const std::string& text) { Ui->ShowError(text); }

void TAppletMain::ShowWarning(const std::string& text) { Ui->ShowWarning(text); }

bool TAppletMain::AskWarning(const std::string& text) { return Ui->AskWarning(text); }

void TAppletMain::ExpandToLongPath(std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    // A path that does not exist is left as given.
    if (!path.empty() && info.exists()) path = info.absoluteFilePath().toStdString();
}

// Returns true when the suite answered. A missing server is reported here; other failures return
// false without a message.
bool TAppletMain::SendFileNameToSuite(const std::string& path) {
    const HandBackClient::Result result =
        HandBackClient::Send(suiteChannel_, HandBackKind::Readout, QString::fromStdString(path));
    if (result == HandBackClient::Result::NoServer) {
        ShowError(kNoSuite);
        return false;
    }
    return result == HandBackClient::Result::Answered;
}

// The check boxes are filled from the flags each time, so what was ticked before a cancel is
// forgotten. Accepted values live in the flags until WriteSettings stores them at close.
void TAppletMain::Option1Click() {
    TOptionsDialog& options = *OptionsDialog;
    options.SNCheckBox->setChecked(FSuggestSN);
    options.LaunchNumberCheckBox->setChecked(FSuggestDeployment);
    options.TimeCheckBox->setChecked(FSuggestTime);
    options.LaunchingWillEraseDataCheckBox->setChecked(FShowLaunchWarning);
    if (platform::CurrentUi().ExecDialog(options) != 1) return;
    FSuggestSN = options.SNCheckBox->isChecked();
    FSuggestDeployment = options.LaunchNumberCheckBox->isChecked();
    FSuggestTime = options.TimeCheckBox->isChecked();
    FShowLaunchWarning = options.LaunchingWillEraseDataCheckBox->isChecked();
}

void TAppletMain::Port1Click() {
    // OpenPort overwrites FPortName, so the name is kept here for the reopening after a cancel.
    const std::string remembered = FPortName;
    PortSet->Fill(FPortList, GetPortName());
    if (platform::CurrentUi().ExecDialog(*PortSet) == platform::kIdOk) {
        const std::string chosen = PortSet->Selected();
        if (chosen.empty())
            ShowError("No port selected");
        else if (!OpenPort(chosen))
            ShowError("Error opening port: " + chosen);
    } else if (!OpenPort(remembered)) {
        ShowError("Error opening original port: " + remembered);
    }
}

void TAppletMain::Exit1Click() { close(); }

void TAppletMain::About1Click() { platform::CurrentUi().ExecDialog(*AboutLogoForm); }

void TAppletMain::Image1Click() { About1Click(); }

void TAppletMain::Contents1Click() {
    if (QFileInfo(helpFile_).isFile() && platform::CurrentUi().OpenDocument(helpFile_)) return;
    ShowError(QString::fromLatin1(kNoHelp).arg(helpFile_).toStdString());
}

void TAppletMain::Debug1Click() {}

// Carries out the command line, once. It runs outside Command and so does not raise busy_, which
// would make closeEvent ignore the close() calls. done is left true, so no further idle event is
// asked for.
void TAppletMain::AppControl1Idle(bool&) {
    if (parameters_.isEmpty() || !FFirstShow) return;
    hide();
    FFirstShow = false;
    StartUp();

    // Switches are gathered first and acted on in a fixed order: about, port dialog, launch,
    // options, readout, status. A port number and file names act at once, so "-s -p 2 -l" opens
    // COM2, then calls Launch1Click, then Status1Click.
    bool status = false, options = false, launch = false, readout = false, about = false;
    bool portDialog = false;
    // Once the window has closed, nothing more is done.
    for (qsizetype i = 0; i < parameters_.size() && !closing_; ++i) {
        const QString& parameter = parameters_[i];
        if (parameter == QLatin1String("-p")) {
            // The first character decides. In "-p 3" the number is consumed with the switch; in
            // "-p -s" the port dialog is noted and -s is read on the next pass as a switch of its
            // own.
            const bool number = i + 1 < parameters_.size() && !parameters_[i + 1].isEmpty() &&
                                parameters_[i + 1][0] >= QLatin1Char('0') &&
                                parameters_[i + 1][0] <= QLatin1Char('9');
            if (!number) {
                portDialog = true;
                continue;
            }
            FPortName = "COM" + parameters_[++i].toStdString();
            // close() sets closing_ through closeEvent, and that ends the loop.
            if (!OpenPortOrAsk("No open comm port")) close();
        } else if (parameter == QLatin1String("-s")) {
            status = true;
        } else if (parameter == QLatin1String("-o")) {
            options = true;
        } else if (parameter == QLatin1String("-l")) {
            launch = true;
        } else if (parameter == QLatin1String("-r")) {
            readout = true;
        } else if (parameter == QLatin1String("-a")) {
            about = true;
        } else {
            std::string path = parameter.toStdString();
            ExpandToLongPath(path);
            ExportDataFile(path);
        }
    }
    if (closing_) return;
    if (about) About1Click();
    if (portDialog) Port1Click();
    // Nothing below runs without an open port; one more attempt is made, with the dialog as
    // fallback, before giving up.
    if (!Com().Initialized() && !OpenPortOrAsk("No open comm port")) {
        close();
        return;
    }
    if (launch) Launch1Click();
    // The window may have been closed during the command before, so closing_ is tested again ahead
    // of each following one.
    if (options && !closing_) Option1Click();
    if (readout && !closing_) {
        Readout1Click();
        SendFileNameToSuite(FReadoutPath);
    }
    if (status && !closing_) Status1Click();
    close();
}

// Works byte by byte: control and non-ASCII bytes become '_', so a two-byte UTF-8 letter gives
// two, and characters that Windows forbids in file names are dropped. "Lab 3: é" becomes "Lab 3
// __".
std::string TAppletMain::MakeFileNameSafe(const std::string& text) {
    std::string safe;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const char shown = byte < 32 || byte > 126 ? '_' : c;
        if (std::string_view("\\/:*?\"<>|").find(shown) == std::string_view::npos) safe += shown;
    }
    return safe;
}

// Joins the parts the options ask for with hyphens. With all three on, "Pier 4", serial 1234,
// deployment 7 and a time of 15:04:05 give "Pier 4-1234-7-150405"; the caller's dialog supplies
// the extension.
std::string TAppletMain::ReadoutFileName(const std::string& description, std::uint32_t serial,
                                         int deployment, const std::tm& localNow) const {
    std::string name = MakeFileNameSafe(description);
    if (FSuggestSN) name += "-" + std::to_string(serial);
    if (FSuggestDeployment) name += "-" + std::to_string(deployment);
    if (FSuggestTime) name += "-" + platform::FormatDateTime(localNow, "%H%M%S");
    // A name of nothing or only dots names no file of its own: the serial number does.
    if (name.find_first_not_of('.') == std::string::npos) name = std::to_string(serial);
    return name;
}

void TAppletMain::WaitForResultWindow() {
    TMultiLaunchConfirmationDialog& result = *MultiLaunchConfirmationDialog;
    result.show();
    while (result.isVisible() && !closing_) {
        Ui->ProcessMessages();
        // The messages just handled may have closed the window; without this second test the loop
        // would wait for input once more.
        if (result.isVisible()) WaitForUser();
    }
}

bool TAppletMain::ChooseReadoutFile(const std::string& proposal, std::string& path) {
    // A data folder that no longer exists is replaced by the program's folder, for later commands
    // too.
    if (!QFileInfo(QString::fromStdString(FDataFolder)).isDir())
        FDataFolder = AddTrailingBackslash(ProgramFolder().toStdString());
    CFileOpenSaveDlg dialog(false, QStringLiteral("dtf"), QString::fromStdString(proposal),
                            QStringLiteral("Logger Datafile (*.dtf)|*.dtf|Any file (*.*)|*.*"),
                            this);
    dialog.setWindowTitle(QStringLiteral("Off-load Logger"));
    dialog.setDirectory(QString::fromStdString(FDataFolder));
    dialog.selectFile(QString::fromStdString(proposal));
    // A file that cannot be written brings the dialog back; a cancel or an empty choice ends the
    // loop with false. path may then hold the last rejected name.
    for (;;) {
        if (platform::CurrentUi().ExecDialog(dialog) != platform::kIdOk) return false;
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty()) return false;
        path = chosen.first().toStdString();
        if (SaveDialog1CanClose(path)) return true;
    }
}

bool TAppletMain::WriteDataFile(const std::string& path, std::size_t headerSize) {
    // The data must reach past the header: with a header of 64 bytes, 64 are refused and 65
    // accepted.
    if (FReadoutData.size() <= headerSize) {
        ShowError("Datafile corrupted");
        return false;
    }
    int error = 0;
    if (platform::WriteFileAtomically(path,
                                      reinterpret_cast<const std::uint8_t*>(FReadoutData.data()),
                                      FReadoutData.size(), &error))
        return true;
    // The error code from the write picks the wording: a failure to open or create, or one while
    // writing.
    ShowError(
        (CouldNotCreateFile(error) ? "Error opening or creating file " : "Error writing to file ") +
        path);
    return false;
}

// path is both input and result: when empty the dialog starts in the data folder, otherwise at
// that file. A cancel leaves it unchanged.
bool TAppletMain::ChooseSourceFile(std::string& path) {
    CFileOpenSaveDlg dialog(true, QStringLiteral("dtf"), QString::fromStdString(path),
                            QStringLiteral("Logger Datafiles (*.dtf)|*.dtf|All Files (*.*)|*.*"),
                            this);
    dialog.setWindowTitle(QStringLiteral("Select Source Datafile"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (path.empty()) {
        if (!QFileInfo(QString::fromStdString(FDataFolder)).isDir())
            FDataFolder = AddTrailingBackslash(ProgramFolder().toStdString());
        dialog.setDirectory(QString::fromStdString(FDataFolder));
    } else {
        dialog.selectFile(QString::fromStdString(path));
    }
    if (platform::CurrentUi().ExecDialog(dialog) != platform::kIdOk) return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return false;
    path = chosen.first().toStdString();
    return true;
}

bool TAppletMain::ChooseTargetFile(const std::string& source, std::string& target) {
    if (!QFileInfo(QString::fromStdString(FExportFolder)).isDir())
        FExportFolder = AddTrailingBackslash(ProgramFolder().toStdString());
    const QFileInfo sourceInfo(QString::fromStdString(source));
    // completeBaseName drops the last suffix alone, so run.2.dtf proposes run.2.txt, in the
    // source's folder.
    const QString proposal =
        sourceInfo.dir().filePath(sourceInfo.completeBaseName() + QStringLiteral(".txt"));
    CFileOpenSaveDlg dialog(false, QStringLiteral("txt"), proposal,
                            QStringLiteral("Text files (*.txt)|*.txt|Any file (*.*)|*.*"), this);
    dialog.setWindowTitle(QStringLiteral("Select Target Text File"));
    dialog.setDirectory(QString::fromStdString(FExportFolder));
    dialog.selectFile(proposal);
    // Asks again until a writable target is chosen or the dialog is cancelled.
    do {
        if (platform::CurrentUi().ExecDialog(dialog) != platform::kIdOk) return false;
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty()) return false;
        target = chosen.first().toStdString();
    } while (!SaveDialog1CanClose(target));
    return true;
}

// The source's folder becomes the data folder, which ChooseReadoutFile uses as well, so an export
// also moves where the next readout is offered.
void TAppletMain::RememberExportFolders(const std::string& source, const std::string& target) {
    RememberDataFolder(source);
    FExportFolder = AddTrailingBackslash(FolderOf(target).toStdString());
}

void TAppletMain::RememberDataFolder(const std::string& path) {
    FDataFolder = AddTrailingBackslash(FolderOf(path).toStdString());
}

void TAppletMain::ConfirmReadout() {
    TConfirmationDialog& confirmation = *ConfirmationDialog;
    confirmation.MainLabel->setText(QStringLiteral("Data off-load successful"));
    // ShowConfirmationWindow uses the same dialog and may have hidden the button, so it is
    // switched on again here.
    confirmation.OKButton->setEnabled(true);
    confirmation.OKButton->setVisible(true);
    platform::CurrentUi().ExecDialog(confirmation);
}

// Shows the window without blocking and returns; a caller that needs the user's reply goes on to
// WaitForConfirmationWindow.
void TAppletMain::ShowConfirmationWindow(const std::string& text, bool withOk) {
    TConfirmationDialog& confirmation = *ConfirmationDialog;
    confirmation.MainLabel->setText(QString::fromStdString(text));
    confirmation.OKButton->setEnabled(withOk);
    confirmation.OKButton->setVisible(withOk);
    confirmation.show();
    // Lets the window paint before the caller's next step occupies the thread.
    Ui->ProcessMessages();
}

void TAppletMain::WaitForConfirmationWindow() {
    TConfirmationDialog& confirmation = *ConfirmationDialog;
    while (confirmation.isVisible() && !closing_) {
        Ui->ProcessMessages();
        if (confirmation.isVisible()) WaitForUser();
    }
    // Takes effect when closing_ ended the loop with the window still up.
    confirmation.hide();
}

void TAppletMain::ConfirmExport() {
    ShowConfirmationWindow("Data successfully exported", true);
    WaitForConfirmationWindow();
    // The chart comes up after the wait, so it does not compete with the confirmation for the
    // user's attention.
    if (FChartExport) DataChart->show();
}

// Starts from the defaults of ExportSeparators and replaces each one the system locale supplies: a
// short date of "dd/MM/yyyy" gives '/'. An unreadable locale returns the defaults whole, and a
// zero decimal separator keeps the default one.
ExportSeparators TAppletMain::RegionalSeparators() {
    ExportSeparators separators;
    platform::LocaleConventions locale;
    if (!platform::ReadSystemLocale(locale)) return separators;
    separators.date = PictureSeparator(locale.shortDatePicture, separators.date);
    separators.time = PictureSeparator(locale.timePicture, separators.time);
    if (locale.decimalSeparator != '\0') separators.decimal = locale.decimalSeparator;
    return separators;
}

}  // namespace pallix::applets
