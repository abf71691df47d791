// Pallix's one application object: the start-up in its fixed order, the objects that live
// as long as the program, the menu commands that are not a window's own, the roads from a
// readout to saved, logged and opened data files, and the shutdown.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace pallix {

class AppletHost;
class CApplicationPreferences;
class CConnectProgressDlg;
class CDevice;
class CLanguage;
class CLoggerDatafile;
class CM41ArchiveDlg;
class CPreferences;
class CPXMainFrame;
class CViewInfoDlg;
class CWagonet;
class CWagonetDataDlg;
class LGView;
class QtDeviceUi;
class SingleInstance;
class WaitCursor;

class CPXApp : public QObject {
    Q_OBJECT
  public:
    // Command ids of the menus, keys and tool bar.
    enum Command : int {
        kFileOpen = 57601,
        kFilePrintSetup = 57606,
        kCloseAll = 40022,
        kEditPreferences = 40009,
        kLoggerLaunch = 40001,
        kLoggerReadout = 40000,
        kGetStatus = 32857,
        kVexoFerrixReadout = 40011,
        kOpticFerrixReadout = 40010,
        kReadArchives = 40033,
        kMultipleLaunch = 32815,
        kReadoutWagonet = 32850,
        kViewDetails = 40028,
        kHelpContents = 40017,
        kHelpFramework = 57670,
        kTestPort = 40018,
        kAppAbout = 57664,
        kCredits = 32847,
    };

    static constexpr char kAppName[] = "Pallix Pro 4.3.1.1";
    static constexpr char kFrameTitle[] = "Pallix Pro 4";  // string 101
    static constexpr char kVersionText[] = "v4.3.1.1";

    CPXApp();
    ~CPXApp() override;
    CPXApp(const CPXApp&) = delete;
    CPXApp& operator=(const CPXApp&) = delete;

    // The one application object; null outside its life.
    static CPXApp* Current();

    // The start-up; false when the program must end (another instance took the command
    // line, the main window could not be made, a file named could not be opened).
    bool InitInstance(const QStringList& arguments);
    // The shutdown; what the program returns.
    int ExitInstance();

    // Tests and timings start without the start picture.
    void SetSplashAllowed(bool allowed) { splashAllowed_ = allowed; }

    CPXMainFrame* GetMainFrame() const { return mainFrame_.get(); }
    AppletHost& GetAppletHost() const { return *applets_; }
    CViewInfoDlg* GetViewDetails() const;
    CM41ArchiveDlg* GetArchiveDlg() const { return archives_.get(); }
    CWagonetDataDlg* GetWagonetDataDlg() const { return carrierFiles_.get(); }
    QString GetAppFolder() const;
    // The help file resolved at start.
    const QString& GetHelpPath() const { return helpPath_; }

    // Opens a data file as a graph window; false (the user told why) when it could not.
    bool OpenDatafile(const QString& path);
    // The connect-progress window, made and shown on the first call.
    CConnectProgressDlg* GetConnectProgressDlg();
    void CloseConnectProgressDlg();

    // Set while a file an applet handed back is being opened: the document logs it.
    void SetLogNextOpen(bool set);

    // Commands.
    void OnFileOpen();
    void OnFilePrintSetup();
    void OnCloseAll();
    void OnEditPreferences();
    void OnLoggerLaunch();
    void OnLoggerReadout();
    void OnGetStatus();
    void OnTestPort();
    void OnMultipleLaunch();
    // The status report's Update Status: the command runs again once this one has ended.
    void OnStatusUpdate();
    void OnReadArchives();
    // Connects to the Optic Ferrix, reads it out, saves its files and arms it again.
    void OnOpticFerrixReadout();
    void OnViewDetails();
    bool IsViewDetailsShown() const { return viewDetailsShown_; }
    void SetViewDetailsShown(bool shown) { viewDetailsShown_ = shown; }
    void OnHelpContents();
    void OnAppAbout();
    void OnCredits();
    // Reads the handheld carrier out, then saves its files or lists them in its dialog.
    void OnReadoutWagonet();
    // Runs a command by its id; false for an id nobody here serves.
    bool RunCommand(int id);

    // Readout saving: the device found by the factory is read out and its files saved,
    // logged and opened; the caller deletes the device.
    void SaveOffloadedDatafiles(CDevice& device);
    // One data file of a readout; false when the road must end.
    bool SaveOneDatafile(CLoggerDatafile& datafile, bool corruptName);
    // The carrier is read out and its files saved, logged and opened; it goes at the end.
    void SaveWagonetDatafiles(std::unique_ptr<CWagonet> carrier);
    void ShowInViewDetails(LGView* graph);
    void ClearViewDetails();

    // The printer orientation from the PrintMode setting.
    void ApplyPrintOrientation();
    // The desktop's regional settings changed: the records taken from them are read again
    // and the windows told.
    void OnSystemSettingsChanged();

    // Texts.
    static constexpr char kAutoSaveFerrix[] =
        "Pallix Pro can AutoSave files during ferrix offloads to save time.";
    static constexpr char kAutoSaveCarrier[] = "Pallix Pro can AutoSave files to save time.";
    static constexpr char kAutoSaveMessage[] = "Do you want Pallix Pro to do this?";
    static constexpr char kCorruptName[] = "Corrupt Datafile.dtf";
    static constexpr char kNoDescriptionName[] = "DeviceNum %lu  -  SaveDate %s";
    static constexpr char kDisplayCorrupt[] =  // 12094
        "The datafile contains corrupted data, display anyway?";
    static constexpr char kSaveError[] =
        "There was an error saving one or more of the offloaded datafiles!";
    static constexpr char kCancelSaveQuestion[] =
        "You have chosen not to save your data.  You will not be able to view your data "
        "unless it is saved.\n\nAre you sure you want to cancel?";
    static constexpr char kNotSupported[] =  // 12097
        "That operation is not supported for this type of device!";
    static constexpr char kStatusWarning[] =
        "If your logger does not support the \"Get Status\" command, \nit may stop the logger "
        "if it is currently logging.\n\nDo you wish to continue?\n\n";
    static constexpr char kOpenFailure[] = "Failed to open document.";  // 61700
    static constexpr char kOutOfMemory[] =
        "Out of memory!  Please close some applications and restart Pallix Pro.";
    static constexpr char kNoHelp[] =
        "Help is not available: the help file\n\n%1\n\nwas not found.";

  private:
    void ResolveHelpFile();
    bool ProcessCommandLine(const QStringList& arguments);
    void OnHandBack(int kind, const QString& path);
    void OpenHandedBack(int kind, const QString& path);
    void OnHandBackRefused(int kind, const QString& path);
    void BringForward();
    void OnPreferencesChanged(int code, CPreferences* record);
    void InstallDeviceUi();
    // Every device command: the device on the ComPort port, the operation on it, then the
    // device deleted and the connect-progress window closed; a failed search reported.
    void WithDevice(const std::function<void(CDevice&, WaitCursor&)>& operation);
    // The AutoSave question; true unless the user said No.
    bool AskAutoSave(const char* description);
    bool SaveAutomatically(CLoggerDatafile& datafile, const QString& name);
    // A readout's file is logged, then opened; an archive's is logged once it opened.
    enum class SaveOrder { kLogThenOpen, kOpenThenLog };
    bool SaveThroughDialog(CLoggerDatafile& datafile, const QString& name,
                           SaveOrder order = SaveOrder::kLogThenOpen);
    void LogAndOpen(CLoggerDatafile& datafile, const QString& path, SaveOrder order);

    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<CApplicationPreferences> preferences_;
    std::unique_ptr<AppletHost> applets_;
    std::unique_ptr<QtDeviceUi> deviceUi_;
    std::unique_ptr<CPXMainFrame> mainFrame_;
    std::unique_ptr<CLanguage> language_;
    std::unique_ptr<CM41ArchiveDlg> archives_;
    std::unique_ptr<CWagonetDataDlg> carrierFiles_;
    CConnectProgressDlg* connectProgress_ = nullptr;
    QString helpPath_;
    bool viewDetailsShown_ = false;
    // The Get Status warning is asked but when the report itself asked for a new one.
    bool askStatusWarning_ = true;
    bool splashAllowed_ = true;
    // Readout road state: the counter of automatic names and the AutoSave answer.
    int autoSaveCounter_ = 0;
    bool autoSave_ = false;
};

}  // namespace pallix
