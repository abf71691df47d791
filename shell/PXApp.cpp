/*
 * Starts the program, serves its menu commands and takes it down again. InitInstance publishes the
 * preferences, the device UI and the graph host through process-wide setters, and ExitInstance and
 * the destructor withdraw those pointers before the objects behind them go. Commands arrive as ids
 * in RunCommand; the launch, readout, status and archive commands then share WithDevice, which
 * finds the device, runs the operation and cleans up. Data files named on the command line, picked
 * in the open dialog or handed over by another process meet in OpenDatafile, which gives each its
 * own graph window.
 */
#include "shell/PXApp.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>

#include "datamodel/DeviceError.h"
#include "datamodel/MeasRegistry.h"
#include "devices/Device.h"
#include "devices/DeviceUi.h"
#include "devices/ui/ConnectProgressDlg.h"
#include "devices/ui/M41ArchiveDlg.h"
#include "devices/ui/QtDeviceUi.h"
#include "devices/ui/WagonetDataDlg.h"
#include "graph/PrinterSetup.h"
#include "graph/ui/DetailsPanelHost.h"
#include "graph/ui/GraphDoc.h"
#include "graph/ui/GraphView.h"
#include "graph/ui/StandardGraphDialogs.h"
#include "graph/ui/ViewInfoDlg.h"
#include "platform/qt/SettingsStore.h"
#include "platform/qt/UiServices.h"
#include "services/ACPIPowerDlg.h"
#include "services/BusyScope.h"
#include "services/DontAskAgainDlg.h"
#include "services/FileOpenSaveDlg.h"
#include "services/OpenDocument.h"
#include "services/SharedFolders.h"
#include "services/preferences/ApplicationPreferences.h"
#include "services/preferences/ControlPanelPreferences.h"
#include "services/preferences/DateTimePreferences.h"
#include "services/preferences/IntlPreferences.h"
#include "services/preferences/PreferencesEvents.h"
#include "shell/AboutDlg.h"
#include "shell/AppletHost.h"
#include "shell/ConnectDevice.h"
#include "shell/Language.h"
#include "shell/MainFrame.h"
#include "shell/MultiLaunchDlg.h"
#include "shell/SingleInstance.h"
#include "shell/WaitCursor.h"

namespace pallix {

namespace {

CPXApp* g_app = nullptr;
// Only its address is handed out, in InitInstance, and the shutdown here does not take it back;
// static storage keeps the object valid past the application object's life.
StandardGraphDialogs g_graphDialogs;

using platform::MessageButtons;
using platform::MessageIcon;

// The box belongs to the main window once there is one; before that, or with no application
// object, it has no parent.
int Message(const QString& text, MessageButtons buttons = MessageButtons::Ok,
            MessageIcon icon = MessageIcon::Warning) {
    QWidget* parent = g_app && g_app->GetMainFrame() ? g_app->GetMainFrame() : nullptr;
    return platform::CurrentUi().MessageBox(parent, text, QString::fromLatin1(CPXApp::kAppName),
                                            buttons, icon);
}

}  // namespace

// The applet host is made here and not in InitInstance, because GetAppletHost and GetAppFolder
// dereference it without a check.
CPXApp::CPXApp() : applets_(std::make_unique<AppletHost>()) { g_app = this; }

// Covers a run that ends without ExitInstance, for instance after a start that failed. When
// ExitInstance has already run, the resets find empty pointers and do nothing.
CPXApp::~CPXApp() {
    if (GetApplicationPreferences() == preferences_.get()) SetApplicationPreferences(nullptr);
    SetCurrentGraphHost(nullptr);
    SetCurrentDeviceUi(nullptr);
    // The windows the main frame owns go before it.
    carrierFiles_.reset();
    archives_.reset();
    language_.reset();
    mainFrame_.reset();
    if (g_app == this) g_app = nullptr;
}

CPXApp* CPXApp::Current() { return g_app; }

bool CPXApp::InitInstance(const QStringList& arguments) {
    // Another Pallix of this user and profile takes the command line and comes forward.
    instance_ = std::make_unique<SingleInstance>();
    if (!instance_->CheckSingleInstance()) {
        QStringList files;
        // The program's own name is skipped and so are switches: for "pallix -x a.dtf b.dtf" two
        // messages go out, one per file.
        for (const QString& argument : arguments.mid(1))
            if (!argument.startsWith('-')) files << argument;
        // With no file to send, one empty message still goes out; the running instance answers an
        // empty path by coming to the front.
        if (files.isEmpty()) SingleInstance::SendToRunning({});
        for (const QString& file : files) SingleInstance::SendToRunning(file);
        return false;
    }
    connect(instance_.get(), &SingleInstance::HandBack, this, &CPXApp::OnHandBack);
    connect(instance_.get(), &SingleInstance::HandBackRefused, this, &CPXApp::OnHandBackRefused);

    CSplashWnd::EnableSplashScreen(splashAllowed_);
    QApplication::setApplicationName(QString::fromLatin1(kAppName));
    platform::SettingsStore::UseStoredDevicePaths();
    preferences_ = std::make_unique<CApplicationPreferences>();
    SetApplicationPreferences(preferences_.get());
    preferences_->LoadAll("");
    // Needs the loaded preferences, as the help setting picks the file name.
    ResolveHelpFile();
    // May come before the main window exists, since the installed callbacks look mainFrame_ up
    // when they are called, not now.
    InstallDeviceUi();
    SetCurrentGraphDialogs(&g_graphDialogs);

    mainFrame_ = std::make_unique<CPXMainFrame>(*this);
    SetCurrentGraphHost(&mainFrame_->GetGraphHost());
    if (CViewInfoDlg* panel = GetViewDetails())
        connect(panel, &CViewInfoDlg::closedByUser, this, [this] {
            // OnViewDetails toggles this flag without looking at the panel. Left true after the
            // user closed the panel, it would make the next View Details command hide a panel that
            // is already hidden.
            viewDetailsShown_ = false;
            if (QAction* item = mainFrame_->GetAction(kViewDetails)) item->setChecked(false);
        });
    CSplashWnd::ShowSplashScreen(mainFrame_.get());
    if (!mainFrame_->OnCreate()) return false;
    mainFrame_->show();
    archives_ = std::make_unique<CM41ArchiveDlg>();
    archives_->Create(mainFrame_.get());
    archives_->SetOpenHook([this](CLoggerDatafile& datafile, const QString& name) {
        SaveThroughDialog(datafile, name, SaveOrder::kOpenThenLog);
    });
    carrierFiles_ = std::make_unique<CWagonetDataDlg>();
    carrierFiles_->Create(mainFrame_.get());
    carrierFiles_->SetOpenHook([this](CLoggerDatafile& datafile, const QString& name) {
        SaveThroughDialog(datafile, name, SaveOrder::kOpenThenLog);
    });
    language_ = std::make_unique<CLanguage>(0, mainFrame_.get());

    // Queued, so the handler runs from the event loop after the code that announced the change has
    // returned.
    connect(&PreferencesEvents::Instance(), &PreferencesEvents::Changed, this,
            &CPXApp::OnPreferencesChanged, Qt::QueuedConnection);
    connect(&PreferencesEvents::Instance(), &PreferencesEvents::HelpContents, this,
            &CPXApp::OnHelpContents);

    // The registry is filled before a file named on the command line is opened, which
    // reads it.
    MeasRegistry::Init();
    // A named file that cannot be opened ends the start, even though the main window is already
    // showing.
    if (!ProcessCommandLine(arguments)) return false;
    ApplyPrintOrientation();
    mainFrame_->GetGraphHost().SetLogNextOpen(false);
    return true;
}

// The order matters: the window state is saved while the documents are still open, the documents
// close before the registry is cleaned up, and the preferences are saved before they are withdrawn
// and deleted. Each step copes with a start that stopped early and left its object unmade.
int CPXApp::ExitInstance() {
    if (mainFrame_) {
        mainFrame_->SaveState();
        mainFrame_->CloseAllDocuments();
    }
    MeasRegistry::Cleanup();
    if (preferences_) {
        preferences_->SaveAll("");
        SetApplicationPreferences(nullptr);
        preferences_.reset();
    }
    // The graph host is part of the main frame, so the global pointer to it must be gone before
    // mainFrame_ is reset.
    SetCurrentGraphHost(nullptr);
    SetCurrentDeviceUi(nullptr);
    // A Qt parent deletes its children. Windows still alive when the main frame goes would be
    // deleted by it and then once more by their own unique_ptr.
    carrierFiles_.reset();
    archives_.reset();
    language_.reset();
    mainFrame_.reset();
    instance_.reset();
    return 0;
}

// Gives device code its way to the user: it reaches dialogs, formats and help through
// CurrentDeviceUi and these callbacks, without knowing the shell. The callbacks capture this, so
// the pointer must be withdrawn before the application object goes.
void CPXApp::InstallDeviceUi() {
    deviceUi_ = std::make_unique<QtDeviceUi>();
    deviceUi_->SetConnectProgress([this] { return GetConnectProgressDlg(); });
    deviceUi_->SetCloseConnectProgress([this] { CloseConnectProgressDlg(); });
    deviceUi_->SetDisconnectReminder([this] {
        CACPIPowerDlg reminder(mainFrame_.get());
        reminder.DoModal();
    });
    deviceUi_->SetConfirm([](const std::string& key, const QString& message,
                             const QString& question, QWidget* parent) {
        CDontAskAgainDlg ask(key, message, question, CDontAskAgainDlg::kKindYes, 0,
                             CDontAskAgainDlg::kIconExclamation, {}, {}, {}, {}, {}, nullptr, 0, 0,
                             parent);
        // Only an explicit No refuses; any other result of the dialog counts as consent.
        return ask.DoModal() == CDontAskAgainDlg::kNo ? 0 : 1;
    });
    deviceUi_->SetDateTimeFormats([] {
        DateTimeFormats formats;
        // Without preferences, as before they are loaded or after ExitInstance, the default
        // formats are returned.
        if (CApplicationPreferences* tree = GetApplicationPreferences()) {
            const CDateTimePreferences& dates = *tree->GetDateTimePreferences();
            formats.date = dates.GetDateFormat(false, 7);
            formats.time = dates.GetTimeFormat(false, 7, false, '.');
            formats.timeSeparator = dates.GetTimeSeparator();
        }
        return formats;
    });
    deviceUi_->SetHelp([this] { OnHelpContents(); });
    deviceUi_->SetStatusUpdate([this] { OnStatusUpdate(); });
    SetCurrentDeviceUi(deviceUi_.get());
}

void CPXApp::ResolveHelpFile() {
    // A stored path wins over a later change of the help setting.
    auto& store = platform::SettingsStore::Profile();
    const std::string stored = store.GetProfileString("", "AppModuleHelp", "");
    if (!stored.empty()) {
        helpPath_ = QString::fromStdString(stored);
        return;
    }
    const bool tk = preferences_ && preferences_->GetHelpConfig() == 1;
    const QString name = QString::fromLatin1(tk ? "PXP4-TK.HLP" : "PXP4-RV.HLP");
    helpPath_ = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    // From the next start on this entry is found above and taken as it stands. Whether the file
    // exists is not checked until help is asked for, in OnHelpContents.
    store.WriteProfileString("", "AppModuleHelp", helpPath_.toStdString());
}

bool CPXApp::ProcessCommandLine(const QStringList& arguments) {
    // A plain start opens nothing; a start with a data file opens it.
    for (const QString& argument : arguments.mid(1)) {
        if (argument.startsWith('-')) continue;
        // Stops at the first failure: with a good file, a missing one and another good one, the
        // first opens, the second returns false and the third is not tried.
        if (!OpenDatafile(argument)) return false;
    }
    return true;
}

void CPXApp::OnHandBack(int kind, const QString& path) {
    // A file handed over while a readout or an export runs would open in its middle and
    // could take the readout's log flag.
    BusyScope::WhenIdle([this, kind, path] { OpenHandedBack(kind, path); });
}

void CPXApp::BringForward() {
    // Only a minimized window is restored, so a maximized one keeps its size. Callers check
    // mainFrame_ first.
    if (mainFrame_->isMinimized()) mainFrame_->showNormal();
    mainFrame_->raise();
    mainFrame_->activateWindow();
}

void CPXApp::OpenHandedBack(int kind, const QString& path) {
    // The call may have waited for a long operation, and the main window may have gone meanwhile.
    if (!mainFrame_) return;
    BringForward();
    if (path.isEmpty()) return;
    const bool readout = kind == SingleInstance::kReadout;
    // The flag is set for this one file and cleared after it whether or not the file opened, so a
    // failed readout file cannot make the next ordinary one be logged.
    SetLogNextOpen(readout);
    OpenDatafile(path);
    SetLogNextOpen(false);
}

void CPXApp::OnHandBackRefused(int kind, const QString& path) {
    // An applet's refused file stays unheard of; a second start's user is waiting for it.
    if (kind != SingleInstance::kOpen) return;
    BusyScope::WhenIdle([this, path] {
        if (!mainFrame_) return;
        BringForward();
        // Opening what is missing, a folder or unreadable fails at once with the reason
        // File > Open gives; a pipe or a device is not opened, as it could wait forever.
        const QFileInfo info(path);
        // A relative path would be resolved against this process's working folder, not the
        // sender's, so it gets the message alone. Something that exists but is neither folder nor
        // regular file, such as a named pipe, fails all three tests and also ends there.
        if (info.isAbsolute() && (!info.exists() || info.isDir() || info.isFile()))
            OpenDatafile(path);
        else
            Message(
                QString::fromLatin1(CGraphDoc::kOpenFailure).replace(QLatin1String("%s"), path));
    });
}

void CPXApp::SetLogNextOpen(bool set) {
    if (mainFrame_) mainFrame_->GetGraphHost().SetLogNextOpen(set);
}

void CPXApp::OnPreferencesChanged(int code, CPreferences*) {
    if (code == kChangeApplication) ApplyPrintOrientation();
}

// Reloads the system's regional records and then announces an application change, the same code
// that makes OnPreferencesChanged set the print orientation again.
void CPXApp::OnSystemSettingsChanged() {
    // Only the records taken from the system follow it; the user's answers stay.
    if (!preferences_) return;
    preferences_->GetDateTimePreferences()->GetIntlPreferences().GetControlPanelPreferences().Load(
        "");
    PreferencesEvents::Instance().PostChange(kChangeApplication, preferences_.get());
}

void CPXApp::ApplyPrintOrientation() {
    // Any print mode other than 0 means landscape; without preferences it is portrait.
    const bool landscape = preferences_ && preferences_->GetPrintMode() != 0;
    SetDefaultPrintOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

CViewInfoDlg* CPXApp::GetViewDetails() const {
    return mainFrame_ ? mainFrame_->GetGraphHost().GetPanel() : nullptr;
}

QString CPXApp::GetAppFolder() const { return applets_->GetAppFolder(); }

// ---- documents ----

bool CPXApp::OpenDatafile(const QString& path) {
    if (!mainFrame_) return false;
    WaitCursor wait;
    auto doc = std::make_unique<CGraphDoc>();
    doc->SetDialogParent(mainFrame_.get());
    doc->SetModifiedFlag(false);
    // On failure the unique_ptr deletes the half-opened document, and neither a window nor a
    // recent-file entry has been made yet.
    if (!doc->OnOpenDocument(path)) return false;
    doc->SetModifiedFlag(false);
    // The document moves into the child window here and doc is empty afterwards, which is why the
    // last call reaches it through the child.
    CPXChildFrame* child = mainFrame_->AddChild(std::move(doc));
    child->GetView()->SetIgnoreNextClick(false);
    mainFrame_->AddRecentFile(path);
    // Cleared once more after the window is built, so that a freshly opened file does not count as
    // edited.
    child->GetDocument()->SetModifiedFlag(false);
    return true;
}

void CPXApp::OnFileOpen() {
    CFileOpenSaveDlg dialog(true, QStringLiteral("dtf"), {},
                            QStringLiteral("Logger Datafiles (*.dtf)|*.dtf|All Files (*.*)|*.*||"),
                            nullptr);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setDirectory(GetDataFolder());
    if (platform::CurrentUi().ExecDialog(dialog) != QDialog::Accepted) return;
    // Several files may be chosen. Each result is ignored, so one that fails does not keep the
    // rest from opening.
    for (const QString& path : dialog.selectedFiles()) OpenDatafile(path);
}

void CPXApp::OnFilePrintSetup() {
    QPrinter printer(QPrinter::HighResolution);
    PrepareDefaultPrinter(printer);
    QPageSetupDialog setup(&printer, mainFrame_.get());
    if (platform::CurrentUi().ExecDialog(setup) == QDialog::Accepted) ApplyPrintOrientation();
}

void CPXApp::OnCloseAll() {
    if (mainFrame_) mainFrame_->CloseAllDocuments();
    ClearViewDetails();
}

void CPXApp::OnEditPreferences() {
    if (preferences_) preferences_->Edit();
}

void CPXApp::OnViewDetails() {
    // The flag is the master: panel and menu item are set from it, and it flips even when neither
    // exists yet.
    viewDetailsShown_ = !viewDetailsShown_;
    if (CViewInfoDlg* panel = GetViewDetails()) panel->setVisible(viewDetailsShown_);
    if (QAction* item = mainFrame_ ? mainFrame_->GetAction(kViewDetails) : nullptr)
        item->setChecked(viewDetailsShown_);
}

void CPXApp::OnHelpContents() {
    // A result of 32 or less counts as failure: 33 returns quietly, while 32 brings up the
    // message, as a missing file does.
    if (QFileInfo(helpPath_).isFile() && OpenDocument(helpPath_) > 32) return;
    Message(QString::fromLatin1(kNoHelp).arg(helpPath_), MessageButtons::Ok,
            MessageIcon::Information);
}

void CPXApp::OnAppAbout() {
    CPXAboutDlg about(mainFrame_.get());
    platform::CurrentUi().ExecDialog(about);
}

void CPXApp::OnCredits() {
    Message(QStringLiteral("Developed by:\n\nThe Pallix Pro team\nTulka Computer Corporation"),
            MessageButtons::Ok, MessageIcon::Information);
}

// ---- device commands ----

CConnectProgressDlg* CPXApp::GetConnectProgressDlg() {
    // Made on demand with the main window as parent, and kept until CloseConnectProgressDlg
    // deletes it, so repeated calls during one connection share a window.
    if (!connectProgress_) {
        connectProgress_ = new CConnectProgressDlg(mainFrame_.get());
        connectProgress_->Create();
    }
    return connectProgress_;
}

void CPXApp::CloseConnectProgressDlg() {
    // Calling this with no window open does nothing, so an operation may close the window early
    // and WithDevice may close it again.
    if (!connectProgress_) return;
    connectProgress_->close();
    delete connectProgress_;
    // Must be null again, or the next GetConnectProgressDlg would hand out the deleted window.
    connectProgress_ = nullptr;
}

// Runs one device command from search to clean-up. The operation is skipped when no device was
// found; it gets the wait cursor so that it can restore the normal one before showing a message.
// While busy lives, files handed over by other processes wait.
void CPXApp::WithDevice(const std::function<void(CDevice&, WaitCursor&)>& operation) {
    BusyScope busy;
    WaitCursor wait;
    int error = 0;
    std::unique_ptr<CDevice> device = CreateDeviceOnComPort(&error);
    if (device) operation(*device, wait);
    wait.Restore();
    // A search the user gave up in the retry dialog needs no message.
    if (!device && error != kUserCancelled) CurrentDeviceUi().ShowLoggerError(error);
    // Deleted by hand so that the device goes before the progress window does; left to its scope,
    // it would outlive it.
    device.reset();
    CloseConnectProgressDlg();
}

void CPXApp::OnLoggerLaunch() {
    WithDevice([](CDevice& device, WaitCursor& wait) {
        // A launch of its own follows no readout. For a device that heeds that, painting
        // goes on while the user's input waits for it.
        if (device.SetLaunchFollowsReadout(false))
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (device.Launch()) return;
        wait.Restore();
        CurrentDeviceUi().ShowLoggerError(device.GetErrorCode());
    });
}

void CPXApp::OnLoggerReadout() {
    WithDevice([this](CDevice& device, WaitCursor&) { SaveOffloadedDatafiles(device); });
}

void CPXApp::OnGetStatus() {
    // A status asked for again from its report needs no second warning.
    const bool ask = askStatusWarning_;
    askStatusWarning_ = true;
    if (ask && Message(QString::fromLatin1(kStatusWarning), MessageButtons::YesNo,
                       MessageIcon::Information) != platform::kIdYes)
        return;
    // Only the packet logger reports a status; other devices show nothing further.
    WithDevice([](CDevice& device, WaitCursor& wait) {
        if (!device.ReportStatus()) {
            wait.Restore();
            // A user who cancelled knows why there is no report, so only other failures are shown.
            if (device.GetErrorCode() != kUserCancelled)
                CurrentDeviceUi().ShowLoggerError(device.GetErrorCode());
        }
    });
}

void CPXApp::OnMultipleLaunch() {
    // WithDevice is not used, as the dialog needs a new device for each press of Start. It holds
    // its own BusyScope and calls the second function to close the progress window after each one.
    CMultiLaunchDlg dialog([this](int& error) { return CreateDeviceOnComPort(&error); },
                           [this] { CloseConnectProgressDlg(); }, GetMainFrame());
    dialog.DoModal();
}

void CPXApp::OnTestPort() {
    int port = GetApplicationPreferences()->GetComPort();
    deviceUi_->RunPortTest(port, false);
}

void CPXApp::OnStatusUpdate() {
    askStatusWarning_ = false;
    // After the command that showed the report has ended, as a posted command runs.
    QTimer::singleShot(0, this, [this] { RunCommand(kGetStatus); });
}

void CPXApp::OnReadArchives() {
    WithDevice([this](CDevice& device, WaitCursor& wait) {
        if (!device.KeepsArchives()) {
            wait.Restore();
            Message(QString::fromLatin1(kNotSupported));
            return;
        }
        // Closed before the readout begins instead of after the whole command; the later call in
        // WithDevice then finds nothing to close.
        CloseConnectProgressDlg();
        const ArchiveReadout result = device.ReadArchives();
        // An unreachable archive is reported as unsupported, a cancelled readout stays silent, and
        // other failures show the device's code. None of them returns.
        if (result != ArchiveReadout::kRead) {
            wait.Restore();
            if (result == ArchiveReadout::kUnreachable)
                Message(QString::fromLatin1(kNotSupported));
            else if (device.GetErrorCode() != kUserCancelled)
                CurrentDeviceUi().ShowLoggerError(device.GetErrorCode());
        }
        // Also reached after a failed readout, so files the device did deliver before it stopped
        // are still listed.
        if (device.GetDatafileCount() > 0 && archives_) {
            archives_->SetArchives(device.GetDatafiles());
            archives_->show();
        }
    });
}

// True means that the id is known here, not that the command succeeded, since the handlers report
// their own failures.
bool CPXApp::RunCommand(int id) {
    switch (id) {
        case kFileOpen:
            OnFileOpen();
            break;
        case kFilePrintSetup:
            OnFilePrintSetup();
            break;
        case kCloseAll:
            OnCloseAll();
            break;
        case kEditPreferences:
            OnEditPreferences();
            break;
        case kLoggerLaunch:
            OnLoggerLaunch();
            break;
        case kLoggerReadout:
        case kVexoFerrixReadout:
            OnLoggerReadout();
            break;
        case kGetStatus:
            OnGetStatus();
            break;
        case kTestPort:
            OnTestPort();
            break;
        case kMultipleLaunch:
            OnMultipleLaunch();
            break;
        case kOpticFerrixReadout:
            OnOpticFerrixReadout();
            break;
        case kReadArchives:
            OnReadArchives();
            break;
        case kReadoutWagonet:
            OnReadoutWagonet();
            break;
        case kViewDetails:
            OnViewDetails();
            break;
        case kHelpContents:
        case kHelpFramework:
            OnHelpContents();
            break;
        case kAppAbout:
            OnAppAbout();
            break;
        case kCredits:
            OnCredits();
            break;
        default:
            // Applet commands take a whole range of ids, both ends included. The offset turns it
            // into an index from 0: kFirstApplet runs applet 0, the id after it applet 1.
            if (id >= CGraphView::kFirstApplet && id <= CGraphView::kLastApplet) {
                applets_->RunApplet(id - CGraphView::kFirstApplet, false);
                break;
            }
            return false;
    }
    return true;
}

}  // namespace pallix
