#include "applets/cressel/ui/MainForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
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

#include "devices/RS232Port.h"
#include "platform/qt/SettingsStore.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"
#include "services/HandBackClient.h"
#include "services/preferences/ControlPanelPreferences.h"

namespace pallix::applets {

namespace {

using platform::SettingsStore;

constexpr const char* kNoHelp = "Help is not available: the help file\n\n%1\n\nwas not found.";

// The decimal number at the start of text; 0 when there is none.
std::uint32_t LeadingNumber(std::string_view text) {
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
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return fallback;
    return value != 0;
}

void WriteFlag(SettingsStore& store, const char* section, const char* entry, bool value) {
    store.WriteProfileString(section, entry, value ? "1" : "0");
}

}  // namespace

// While a command runs, the window's menus and buttons are off, so that no second command
// starts inside the waits of the first.
class TMain::CommandScope {
  public:
    explicit CommandScope(TMain& main) : main_(main) {
        if (main_.busy_++ == 0) Enable(false);
    }
    ~CommandScope() {
        if (--main_.busy_ == 0) Enable(true);
    }
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

  private:
    void Enable(bool on) {
        main_.menuBar()->setEnabled(on);
        main_.centralWidget()->setEnabled(on);
    }
    TMain& main_;
};

TMain::TMain(QStringList parameters, QWidget* parent, std::unique_ptr<QtAppletUi> ui)
    : QMainWindow(parent),
      Ui(ui ? std::move(ui) : std::make_unique<QtAppletUi>()),
      parameters_(std::move(parameters)) {
    setWindowTitle(QString::fromLatin1(kCaption));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    programPath_ = QCoreApplication::applicationFilePath();
    helpFile_ = ProgramFolder() + QString::fromLatin1(kTitle) + QStringLiteral(".hlp");
    suiteChannel_ = HandBackClient::DefaultServerPath();

    auto* central = new QWidget(this);
    Image1 = new QLabel(central);
    Image1->setGeometry(16, 12, 360, 100);
    Image1->setPixmap(Logo());
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);
    StatusButton = new QPushButton(QStringLiteral("Status"), central);
    LaunchButton = new QPushButton(QStringLiteral("Launch"), central);
    ReadoutButton = new QPushButton(QStringLiteral("Readout"), central);
    ExportButton = new QPushButton(QStringLiteral("Export"), central);
    int left = 16;
    for (QPushButton* button : {StatusButton, LaunchButton, ReadoutButton, ExportButton}) {
        button->setGeometry(left, 126, 84, 34);
        left += 92;
    }
    setCentralWidget(central);
    BuildMenus();
    connect(StatusButton, &QPushButton::clicked, this, [this] { Command(&TMain::Status1Click); });
    connect(LaunchButton, &QPushButton::clicked, this, [this] { Command(&TMain::Launch1Click); });
    connect(ReadoutButton, &QPushButton::clicked, this, [this] { Command(&TMain::Readout1Click); });
    connect(ExportButton, &QPushButton::clicked, this, [this] { Command(&TMain::Export1Click); });
    setFixedSize(392, 172 + menuBar()->sizeHint().height());

    // The session's messages and waits go through this window; received chunks reach it
    // while no wait takes them.
    Ui->SetParent(this);
    SetUi(Ui.get());
    DeliverChunksOnWindowThread(AdvancedCom1, this);
    AppControl1.SetOnIdle([this](QObject*, bool& done) { AppControl1Idle(done); });

    // The forms, in the order the program has always made them.
    PortSet = std::make_unique<TPortSet>(
        [this](int count, std::vector<std::string>& list) {
            return EnumerateComPorts(count, list);
        },
        this);
    LostCommunicationsDisplay = std::make_unique<TLostCommunicationsDisplay>(this);
    LaunchDialog =
        std::make_unique<TLaunchDialog>(*this, Header, *Ui, *LostCommunicationsDisplay, this);
    LaunchDialog->OnHelp = [this] { Contents1Click(); };
    AboutLogoForm = std::make_unique<TAboutLogoForm>(QString::fromLatin1(kTitle), this);
    StopLoggingQueryForm = std::make_unique<TStopLoggingQueryForm>(this);
    LoggerCheckMessage = std::make_unique<TLoggerCheckMessage>([this] { Link().Abort(); }, this);
    LoggerStatus =
        std::make_unique<TLoggerStatus>(*this, Header, *Ui, *LostCommunicationsDisplay, this);
    AlreadyLaunchedQueryForm = std::make_unique<TAlreadyLaunchedQueryForm>(this);
    TemperatureUnitsSelection = std::make_unique<TTemperatureUnitsSelection>(this);
    ConfirmationDialog = std::make_unique<TConfirmationDialog>(this);
    OptionsDialog = std::make_unique<TOptionsDialog>(this);
    DataChart = std::make_unique<TDataChart>(this);
    DataChart->ShowMessage = [this](const QString& text) {
        Ui->ShowMessage(platform::ToWindows1252(text));
    };
    MultiLaunchConfirmationDialog = std::make_unique<TMultiLaunchConfirmationDialog>(this);
    MultiLaunchConfirmationDialog->SetRepeatLaunch = [this](bool repeat) {
        LaunchDialog->RepeatLaunch = repeat;
    };
    TemperatureLog = std::make_unique<TTemperatureLog>(this);
    LoggerStatus->ShowLogWindow = [this] { TemperatureLog->show(); };
    LoggerStatus->HideLogWindow = [this] { TemperatureLog->hide(); };
    LoggerStatus->AddLogReading = [this](double reading, bool fahrenheit) {
        TemperatureLog->AddReading(reading, fahrenheit);
    };
    ProgressDialog = std::make_unique<TProgressDialog>(this);
    MultipleLoggersDialog = std::make_unique<TMultipleLoggersDialog>(this);
    LaunchWarningDialog = std::make_unique<TLaunchWarningDialog>(this);
    LoggerSearchProgress = std::make_unique<TLoggerSearchProgress>(*this, *Ui, this);
    HoldForLaunchQuery = std::make_unique<THoldForLaunchQuery>(this);
    ChooseAmongLoggers = [this](const std::vector<std::string>& entries) -> std::size_t {
        MultipleLoggersDialog->SetEntries(entries);
        platform::CurrentUi().ExecDialog(*MultipleLoggersDialog);
        const int chosen = MultipleLoggersDialog->SelectedIndex();
        return chosen < 0 ? 0 : static_cast<std::size_t>(chosen);
    };

    // Dates and clocks in the system's short date and time formats.
    CControlPanelPreferences regional;
    regional.Load({});
    if (!regional.GetShortDateFormat().empty()) ShortDateFormat = regional.GetShortDateFormat();
    if (!regional.GetTimeFormat().empty()) {
        LaunchDialog->DateTimeFormat = ShortDateFormat + " " + regional.GetTimeFormat();
        LoggerStatus->DateTimeFormat = LaunchDialog->DateTimeFormat;
    }

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TMain::~TMain() {
    // The reader thread ends before the window its chunks are posted to.
    FLink.reset();
    AdvancedCom1.ComClose();
    AdvancedCom1.SetNotifier({});
}

void TMain::BuildMenus() {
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
    Readout1 = LoggerMenu->addAction(QStringLiteral("&Readout..."));
    HelpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    About1 = HelpMenu->addAction(QStringLiteral("&About"));
    Contents1 = HelpMenu->addAction(QStringLiteral("&Contents"));
    Debug1 = HelpMenu->addAction(QStringLiteral("&Debug"));

    const std::pair<QAction*, void (TMain::*)()> commands[] = {
        {Export1, &TMain::Export1Click}, {Port1, &TMain::Port1Click},
        {Option1, &TMain::Option1Click}, {Status1, &TMain::Status1Click},
        {Launch1, &TMain::Launch1Click}, {Readout1, &TMain::Readout1Click},
        {About1, &TMain::About1Click},   {Contents1, &TMain::Contents1Click},
        {Debug1, &TMain::Debug1Click}};
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, [this, handler = handler] { Command(handler); });
    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
}

QPixmap TMain::Logo() {
    QPixmap logo(360, 100);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient water(0, 0, 0, 100);
    water.setColorAt(0, QColor(210, 235, 250));
    water.setColorAt(1, QColor(30, 110, 170));
    p.fillRect(logo.rect(), water);
    // Ripples across the water.
    p.setPen(QPen(QColor(255, 255, 255, 120), 2));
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
    p.drawText(QRect(0, 8, 360, 44), Qt::AlignCenter, QString::fromLatin1(kTitle));
    QFont subtitle(QStringLiteral("Sans Serif"));
    subtitle.setPixelSize(12);
    p.setFont(subtitle);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 76, 360, 20), Qt::AlignCenter, QStringLiteral("Water temperature logger"));
    return logo;
}

void TMain::Command(void (TMain::*handler)()) {
    if (busy_ > 0 || closing_) return;
    CommandScope scope(*this);
    // What the window's commands raise is shown, as the application shows an exception.
    try {
        (this->*handler)();
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

bool TMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        Image1->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        Command(&TMain::Image1Click);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

QString TMain::ProgramFolder() const {
    return QFileInfo(programPath_).absolutePath() + QLatin1Char('/');
}

void TMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FormShow();
}

void TMain::FormShow() {
    if (!parameters_.isEmpty() || !FFirstShow) return;
    FFirstShow = false;
    HelpMenu->removeAction(Debug1);
    Debug1->deleteLater();
    Debug1 = nullptr;
    // Start-up shows dialogs of its own, so it runs once the window is up.
    QMetaObject::invokeMethod(
        this, [this] { Command(&TMain::StartUp); }, Qt::QueuedConnection);
}

void TMain::StartUp() {
    if (!EnumerateComPorts(kPortCount, FPortList)) ShowError("No Comm Ports found");
    const std::string programFolder = ProgramFolder().toStdString();
    if (!ReadSettings()) {
        Port1Click();
        FDataFolder = FExportFolder = programFolder;
    }
    const QFileInfo program(programPath_);
    helpFile_ = program.absolutePath() + QLatin1Char('/') + program.completeBaseName() +
                QStringLiteral(".hlp");
    if (FDataFolder.empty()) FDataFolder = programFolder;
    if (FExportFolder.empty()) FExportFolder = programFolder;
    if (AdvancedCom1.Initialized()) return;
    OpenPortOrAsk("No open comm port - please exit");
}

bool TMain::OpenPortOrAsk(const std::string& noPortText) {
    if (OpenPort(FPortName)) return true;
    ShowError("Error opening comm port " + FPortName);
    Port1Click();
    if (AdvancedCom1.Initialized()) return true;
    ShowError(noPortText);
    return false;
}

void TMain::closeEvent(QCloseEvent* event) {
    // A command ends through its own windows; closing in its middle would pull the session
    // from under it.
    if (busy_ > 0 && !closing_) {
        event->ignore();
        return;
    }
    event->accept();
    if (closing_) return;
    closing_ = true;
    FormClose();
    emit ProgramEnds();
}

void TMain::FormClose() { WriteSettings(); }

std::string TMain::AddTrailingBackslash(const std::string& folder) {
    if (folder.empty() || folder.back() == '/') return folder;
    return folder + '/';
}

bool TMain::ReadSettings() {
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
    FPortName = store.GetProfileString("Ports", "ComNum", "COM0");
    if (FDataFolder.empty())
        FDataFolder = AddTrailingBackslash(
            store.GetSharedString(SettingsStore::kCommonKey, "DataFolder").value_or(""));
    if (FExportFolder.empty())
        FExportFolder = AddTrailingBackslash(
            store.GetSharedString(SettingsStore::kCommonKey, "ExportFolder").value_or(""));
    return version != 0;
}

void TMain::WriteSettings() {
    SettingsStore& store = SettingsStore::Profile();
    store.WriteProfileString("Program", "Version", std::to_string(kSettingsVersion));
    WriteFlag(store, "Options", "SuggestSN", FSuggestSN);
    WriteFlag(store, "Options", "SuggestDeployment", FSuggestDeployment);
    WriteFlag(store, "Options", "SuggestTime", FSuggestTime);
    WriteFlag(store, "Options", "ShowLaunchWarning", FShowLaunchWarning);
    store.WriteProfileString("Ports", "ComNum", GetPortName());
    store.WriteSharedString(SettingsStore::kCommonKey, "DataFolder",
                            AddTrailingBackslash(FDataFolder));
    store.WriteSharedString(SettingsStore::kCommonKey, "ExportFolder",
                            AddTrailingBackslash(FExportFolder));
}

bool TMain::OpenPort(const std::string& portName) {
    AdvancedCom1.ComClose();
    FPortName = portName;
    const std::string_view name(portName);
    AdvancedCom1.SetPort(name.substr(0, 3) == "COM" ? LeadingNumber(name.substr(3)) : 0);
    Link();
    AdvancedCom1.ComInit();
    if (!AdvancedCom1.Initialized()) return false;
    SignalBaudRate(AdvancedCom1.Baud());
    return true;
}

std::string TMain::GetPortName() const { return "COM" + std::to_string(AdvancedCom1.Port()); }

bool TMain::EnumerateComPorts(int count, std::vector<std::string>& list) {
    const bool wasOpen = AdvancedCom1.Initialized();
    AdvancedCom1.ComClose();
    list.clear();
    const int last = std::min(count, RS232Port::kLastAppletPort);
    for (int n = 1; n <= last; ++n) {
        const std::unique_ptr<IOPort> port = RS232Port::Create(RS232Port::kLastAppletPort);
        if (port->Open(n, AdvancedCom1.BufSize(), AdvancedCom1.BufSize()) != IOPort::kOk) continue;
        list.push_back("COM" + std::to_string(n));
        port->Close();
    }
    if (list.empty()) return false;
    if (wasOpen) OpenPort(FPortName);
    return true;
}

bool TMain::SaveDialog1CanClose(const std::string& file) {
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
    if (probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        probe.close();
        probe.remove();
        return true;
    }
    ShowError("Cannot create file " + file);
    return false;
}

void TMain::ShowError(const std::string& text) { Ui->ShowError(text); }
void TMain::ShowWarning(const std::string& text) { Ui->ShowWarning(text); }
bool TMain::AskWarning(const std::string& text) { return Ui->AskWarning(text); }

void TMain::ExpandToLongPath(std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    if (!path.empty() && info.exists()) path = info.absoluteFilePath().toStdString();
}

bool TMain::SendFileNameToSuite(const std::string& path) {
    const HandBackClient::Result result =
        HandBackClient::Send(suiteChannel_, HandBackKind::Readout, QString::fromStdString(path));
    if (result == HandBackClient::Result::NoServer) {
        ShowError(kNoSuite);
        return false;
    }
    return result == HandBackClient::Result::Answered;
}

bool TMain::ChooseLogger(const std::string& operation) {
    if (!LoggerSearchProgress->Execute(operation)) return false;
    const std::optional<std::string> entry = LoggerSearchProgress->SelectedEntry();
    if (!entry) return false;
    FSerialNumber = kBroadcast;
    SendRelease();
    const std::uint32_t serial = LeadingNumber(*entry);
    return Ping(serial, 50);
}

void TMain::Option1Click() {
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

void TMain::Port1Click() {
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

void TMain::Exit1Click() { close(); }

void TMain::About1Click() { platform::CurrentUi().ExecDialog(*AboutLogoForm); }

void TMain::Image1Click() { About1Click(); }

void TMain::Contents1Click() {
    if (QFileInfo(helpFile_).isFile() && platform::CurrentUi().OpenDocument(helpFile_)) return;
    ShowError(QString::fromLatin1(kNoHelp).arg(helpFile_).toStdString());
}

void TMain::Debug1Click() {}

void TMain::AppControl1Idle(bool&) {
    if (parameters_.isEmpty() || !FFirstShow) return;
    hide();
    FFirstShow = false;
    StartUp();

    bool status = false, options = false, launch = false, readout = false, about = false;
    bool portDialog = false;
    // Once the window has closed, nothing more is done.
    for (qsizetype i = 0; i < parameters_.size() && !closing_; ++i) {
        const QString& parameter = parameters_[i];
        if (parameter == QLatin1String("-p")) {
            const bool number = i + 1 < parameters_.size() && !parameters_[i + 1].isEmpty() &&
                                parameters_[i + 1][0] >= QLatin1Char('0') &&
                                parameters_[i + 1][0] <= QLatin1Char('9');
            if (!number) {
                portDialog = true;
                continue;
            }
            FPortName = "COM" + parameters_[++i].toStdString();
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
    if (!AdvancedCom1.Initialized() && !OpenPortOrAsk("No open comm port")) {
        close();
        return;
    }
    if (launch) Launch1Click();
    if (options && !closing_) Option1Click();
    if (readout && !closing_) {
        Readout1Click();
        SendFileNameToSuite(FReadoutPath);
    }
    if (status && !closing_) Status1Click();
    close();
}

}  // namespace pallix::applets
