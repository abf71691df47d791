// What the logger applets' main windows share: four big buttons and a menu for status,
// launch, readout and export; the settings kept under the program's key; the COM port of
// the serial component; the command-line automation; the hand-back of a saved data file
// to Pallix; and the shared query, progress and result windows the commands use. Each
// applet adds its logger's session and commands.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "applets/common/ComThread.h"
#include "applets/common/ExportSeparators.h"
#include "applets/common/ui/AboutWin.h"
#include "applets/common/ui/AppControl.h"
#include "applets/common/ui/ChartForm.h"
#include "applets/common/ui/ConfirmationForm.h"
#include "applets/common/ui/HoldForLaunchQueryForm.h"
#include "applets/common/ui/LaunchWarning.h"
#include "applets/common/ui/LoggerAlreadyLaunchedQuery.h"
#include "applets/common/ui/LostCommunicationsForm.h"
#include "applets/common/ui/MultiLaunchConfirmationForm.h"
#include "applets/common/ui/OptionsForm.h"
#include "applets/common/ui/PortSetupForm.h"
#include "applets/common/ui/ProgressUnit.h"
#include "applets/common/ui/QIRDebugForm.h"
#include "applets/common/ui/QtAppletUi.h"
#include "applets/common/ui/StopLoggingQuery.h"

namespace pallix::applets {

// What tells one applet from the other.
struct AppletIdentity {
    const char* caption;      // the main window's
    const char* title;        // the program's: "Vexo Cressel"
    const char* programKey;   // its settings key below the organisation's
    const char* subtitle;     // under the title in the logo
    const char* readoutItem;  // the Logger menu's readout item
    TDebugQIRDialog::Variant packetTrace;
    TDataChart::Variant chart = TDataChart::Variant::Temperature;
};

class TAppletMain : public QMainWindow {
    Q_OBJECT

  public:
    static constexpr int kSettingsVersion = 100;
    static constexpr int kPortCount = 16;
    // The title of the suite's main window that a readout is handed back to.
    static constexpr const char* kSuiteTitle = "Pallix Pro 4";
    static constexpr const char* kNoSuite = "Could not find Pallix Pro 4 window";

    // parameters: the command line after the program's name; ui: the message boxes and
    // message loop (the Qt desktop's when none is given).
    TAppletMain(const AppletIdentity& identity, QStringList parameters, QWidget* parent,
                std::unique_ptr<QtAppletUi> ui);
    ~TAppletMain() override;

    void FormShow();
    void StartUp();
    void FormClose();
    // False on the first run.
    bool ReadSettings();
    void WriteSettings();

    // The logger commands and the export; the buttons share them.
    virtual void Status1Click() = 0;
    virtual void Launch1Click() = 0;
    virtual void Readout1Click() = 0;
    virtual void Export1Click() = 0;
    // Exports one data file given on the command line.
    virtual void ExportDataFile(const std::string& path) = 0;
    virtual void Option1Click();
    void Port1Click();
    void Exit1Click();
    void About1Click();
    void Image1Click();
    void Contents1Click();
    void Debug1Click();

    virtual bool OpenPort(const std::string& portName);
    std::string GetPortName() const;
    // Fills list with the names of the ports among COM1 ... COM<count> (at most 99) that
    // open; false when none does.
    bool EnumerateComPorts(int count, std::vector<std::string>& list);
    // Whether the save dialog may close on file: it must be writable, or creatable.
    bool SaveDialog1CanClose(const std::string& file);

    void ShowError(const std::string& text);
    void ShowWarning(const std::string& text);
    bool AskWarning(const std::string& text);

    // The path made absolute when it names something that exists; else unchanged.
    static void ExpandToLongPath(std::string& path);
    // The folder with the path separator appended when it is not empty and lacks one.
    static std::string AddTrailingBackslash(const std::string& folder);
    // Every character outside 32..126 becomes "_"; the characters \\ / : * ? " < > | go.
    static std::string MakeFileNameSafe(const std::string& text);
    // Hands the path to the suite's running main window; an error when none listens.
    bool SendFileNameToSuite(const std::string& path);

    // The application's idle event: the command-line automation, once.
    void AppControl1Idle(bool& done);

    // The program's file (its folder is the default of the data folders, its name with
    // ".hlp" the help file) and the channel of the suite's main window; tests change them.
    void SetProgramPath(const QString& path) { programPath_ = path; }
    void SetSuiteChannel(const QString& serverPath) { suiteChannel_ = serverPath; }
    QString ProgramFolder() const;
    const QString& HelpFile() const { return helpFile_; }
    const QStringList& Parameters() const { return parameters_; }
    // Whether a command runs; the window's commands are off meanwhile.
    bool Busy() const { return busy_ > 0; }
    // Whether the window has closed, which ends the program.
    bool Closing() const { return closing_; }

    // The main window's logo picture.
    QPixmap Logo() const;

    // What the logger commands of both applets use.
    // Shows the launch result window and waits until its buttons hide it.
    void WaitForResultWindow();
    // The readout's save dialog ("Off-load Logger") with its close check; false when
    // cancelled.
    bool ChooseReadoutFile(const std::string& proposal, std::string& path);
    // Writes FReadoutData, which must hold more than the header's bytes.
    bool WriteDataFile(const std::string& path, std::size_t headerSize);
    // The readout's file name: the launch description (code-page bytes) made safe, then by
    // the options the serial number, the deployment number as stored and the time of day.
    // It is ASCII only, so the same in UTF-8.
    std::string ReadoutFileName(const std::string& description, std::uint32_t serial,
                                int deployment, const std::tm& localNow) const;
    // The export's open dialog, starting at path when one is given; false when cancelled.
    bool ChooseSourceFile(std::string& path);
    // The export's save dialog for the text of source, in the export folder; false when
    // cancelled.
    bool ChooseTargetFile(const std::string& source, std::string& target);
    // The data folder becomes the file's.
    void RememberDataFolder(const std::string& path);
    // After a good export from the menu, the folders follow the two files.
    void RememberExportFolders(const std::string& source, const std::string& target);
    // "Data off-load successful" in the confirmation window, modal.
    void ConfirmReadout();
    // The confirmation window, modeless, with the text and with its OK button or without.
    void ShowConfirmationWindow(const std::string& text, bool withOk);
    // Keeps the message loop running until the confirmation window is closed.
    void WaitForConfirmationWindow();
    // The confirmation window's success text, waiting for its OK; then the chart when the
    // export fed it.
    void ConfirmExport();
    // The date, time and decimal separators of the system's regional settings.
    static ExportSeparators RegionalSeparators();

    bool FFirstShow = true;
    std::string FPortName;
    std::vector<std::string> FPortList;
    bool FSuggestSN = true;
    bool FSuggestDeployment = true;
    bool FSuggestTime = true;
    bool FShowLaunchWarning = true;
    bool FHostSetsClock = false;
    std::string FReadoutPath;
    std::string FDataFolder;
    std::string FExportFolder;
    // The memory image a readout reads, or the data file an export reads.
    std::string FReadoutData;
    // The export feeds the chart window too; nothing sets it.
    bool FChartExport = false;

    QLabel* Image1;
    QPushButton* StatusButton;
    QPushButton* LaunchButton;
    QPushButton* ReadoutButton;
    QPushButton* ExportButton;
    QMenu* FileMenu;
    QMenu* LoggerMenu;
    QMenu* HelpMenu;
    QAction* Export1;
    QAction* Port1;
    QAction* Option1;
    QAction* Exit1;
    QAction* Status1;
    QAction* Launch1;
    QAction* Readout1;
    QAction* About1;
    QAction* Contents1;
    QAction* Debug1;

    TAppControl AppControl1;
    std::unique_ptr<QtAppletUi> Ui;
    std::unique_ptr<TPortSet> PortSet;
    std::unique_ptr<TAboutLogoForm> AboutLogoForm;
    std::unique_ptr<TLostCommunicationsDisplay> LostCommunicationsDisplay;
    std::unique_ptr<TStopLoggingQueryForm> StopLoggingQueryForm;
    std::unique_ptr<TAlreadyLaunchedQueryForm> AlreadyLaunchedQueryForm;
    std::unique_ptr<TConfirmationDialog> ConfirmationDialog;
    std::unique_ptr<TOptionsDialog> OptionsDialog;
    std::unique_ptr<TDataChart> DataChart;
    std::unique_ptr<TMultiLaunchConfirmationDialog> MultiLaunchConfirmationDialog;
    std::unique_ptr<TProgressDialog> ProgressDialog;
    std::unique_ptr<TLaunchWarningDialog> LaunchWarningDialog;
    std::unique_ptr<THoldForLaunchQuery> HoldForLaunchQuery;
    // The packet-trace console, which nothing writes into or shows.
    std::unique_ptr<TDebugQIRDialog> DebugQIRDialog;

  signals:
    // The window closed and wrote its settings: the program ends.
    void ProgramEnds();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The serial component of the applet's session.
    virtual TAdvancedCom& Com() = 0;
    const TAdvancedCom& Com() const { return const_cast<TAppletMain*>(this)->Com(); }
    // Makes the packet link on the serial component when there is none yet.
    virtual void CreateLink() = 0;
    // The port has just opened.
    virtual void PortOpened() {}
    // Runs a command of the window unless one runs already.
    void Command(const std::function<void()>& handler);
    // Opens FPortName; on failure the port dialog, then an error when still closed. False
    // when the port stays closed.
    bool OpenPortOrAsk(const std::string& noPortText);

  private:
    class CommandScope;
    void BuildMenus(const AppletIdentity& identity);

    const char* title_;
    const char* subtitle_;
    QStringList parameters_;
    QString programPath_;
    QString helpFile_;
    QString suiteChannel_;
    int busy_ = 0;
    bool closing_ = false;
};

}  // namespace pallix::applets
