// Cressel's main window: four big buttons and a menu for status, launch, readout and
// export, the logger session, the settings kept under the program's key, the open COM
// port, the command-line automation and the hand-back of a saved data file to Pallix.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "applets/common/ui/AboutWin.h"
#include "applets/common/ui/AppControl.h"
#include "applets/common/ui/ChartForm.h"
#include "applets/common/ui/ConfirmationForm.h"
#include "applets/common/ui/HoldForLaunchQueryForm.h"
#include "applets/common/ui/LaunchWarning.h"
#include "applets/common/ui/LoggerAlreadyLaunchedQuery.h"
#include "applets/common/ui/LoggerCheckForm.h"
#include "applets/common/ui/LostCommunicationsForm.h"
#include "applets/common/ui/MultiLaunchConfirmationForm.h"
#include "applets/common/ui/OptionsForm.h"
#include "applets/common/ui/ProgressUnit.h"
#include "applets/common/ui/QtAppletUi.h"
#include "applets/common/ui/StopLoggingQuery.h"
#include "applets/common/ui/TempUnitsSelect.h"
#include "applets/cressel/DataExport.h"
#include "applets/cressel/LoggerFunctions.h"
#include "applets/cressel/LoggerHeader.h"
#include "applets/cressel/ui/LaunchForm.h"
#include "applets/cressel/ui/LoggerSearchProgressForm.h"
#include "applets/cressel/ui/LoggerStatusForm.h"
#include "applets/cressel/ui/MultipleLoggersForm.h"
#include "applets/cressel/ui/PortSetupForm.h"
#include "applets/cressel/ui/TemperatureLogForm.h"

namespace pallix::applets {

class TMain : public QMainWindow, public CresselSession {
    Q_OBJECT

  public:
    static constexpr const char* kCaption = "Launch/Readout Software for Vexo Cressel";
    static constexpr const char* kTitle = "Vexo Cressel";
    // The program's key below the organisation's, and its sections.
    static constexpr const char* kProgramKey = "Cressel";
    static constexpr int kSettingsVersion = 100;
    static constexpr int kPortCount = 16;
    // The title of the suite's main window that a readout is handed back to.
    static constexpr const char* kSuiteTitle = "Pallix Pro 4";
    static constexpr const char* kNoSuite = "Could not find Pallix Pro 4 window";
    static constexpr const char* kCanceled = "Canceled";
    static constexpr const char* kNoLoggerFound = "No Vexo Cressel found";

    // parameters: the command line after the program's name; ui: the message boxes and
    // message loop (the Qt desktop's when none is given).
    explicit TMain(QStringList parameters = {}, QWidget* parent = nullptr,
                   std::unique_ptr<QtAppletUi> ui = {});
    ~TMain() override;

    void FormShow();
    void StartUp();
    void FormClose();
    // False on the first run.
    bool ReadSettings();
    void WriteSettings();

    // The logger commands and the export; the buttons share them.
    virtual void Status1Click();
    virtual void Launch1Click();
    virtual void Readout1Click();
    virtual void Export1Click();
    virtual void Option1Click();
    // Exports one data file given on the command line.
    virtual void ExportDataFile(const std::string& path);
    void Port1Click();
    void Exit1Click();
    void About1Click();
    void Image1Click();
    void Contents1Click();
    void Debug1Click();

    // Finds the loggers with the search window and addresses the one the user chose.
    bool ChooseLogger(const std::string& operation);
    // The common start of the logger commands: the search, the address and the model check;
    // a failure is reported in a message box, or in the result window for a launch.
    bool FindLogger(const std::string& operation, bool launch);
    bool ReadAndShowHeader();
    // Fills the launch dialog's logger information from the header, and the header's
    // memory layout; false without a header.
    bool ShowHeaderInLaunchDialog();
    // Reads the logger's memory from address 0 as far as it holds data, into FReadoutData.
    bool ReadLoggerData();
    bool ReadMemoryRange(std::uint32_t start, std::uint32_t count, bool showProgress);
    bool WriteDataFile(const std::string& path);
    // The data file as text, in degrees F or C; the confirmation window shows how it goes.
    bool ConvertDataFileToText(const std::string& source, const std::string& target,
                               bool fahrenheit);
    // The date, time and decimal separators of the system's regional settings.
    static ExportSeparators RegionalSeparators();
    // Every character outside 32..126 becomes "_"; the characters \ / : * ? " < > | go.
    static std::string MakeFileNameSafe(const std::string& text);
    // The readout's file name: the launch description and, by the options, serial number,
    // deployment number and the time of day.
    std::string ProposedReadoutName(const std::tm& localNow) const;

    bool OpenPort(const std::string& portName);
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
    static QPixmap Logo();

    bool FFirstShow = true;
    std::string FPortName;
    std::vector<std::string> FPortList;
    std::vector<std::string> FFoundLoggers;
    bool FSuggestSN = true;
    bool FSuggestDeployment = true;
    bool FSuggestTime = true;
    bool FShowLaunchWarning = true;
    bool FHostSetsClock = false;
    std::string FReadoutPath;
    std::string FDataFolder;
    std::string FExportFolder;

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
    std::unique_ptr<TLoggerCheckMessage> LoggerCheckMessage;
    std::unique_ptr<TMultipleLoggersDialog> MultipleLoggersDialog;
    std::unique_ptr<TLostCommunicationsDisplay> LostCommunicationsDisplay;
    std::unique_ptr<TLoggerSearchProgress> LoggerSearchProgress;
    std::unique_ptr<TLaunchDialog> LaunchDialog;
    std::unique_ptr<TStopLoggingQueryForm> StopLoggingQueryForm;
    std::unique_ptr<TLoggerStatus> LoggerStatus;
    std::unique_ptr<TAlreadyLaunchedQueryForm> AlreadyLaunchedQueryForm;
    std::unique_ptr<TTemperatureUnitsSelection> TemperatureUnitsSelection;
    std::unique_ptr<TConfirmationDialog> ConfirmationDialog;
    std::unique_ptr<TOptionsDialog> OptionsDialog;
    std::unique_ptr<TDataChart> DataChart;
    std::unique_ptr<TMultiLaunchConfirmationDialog> MultiLaunchConfirmationDialog;
    std::unique_ptr<TTemperatureLog> TemperatureLog;
    std::unique_ptr<TProgressDialog> ProgressDialog;
    std::unique_ptr<TLaunchWarningDialog> LaunchWarningDialog;
    std::unique_ptr<THoldForLaunchQuery> HoldForLaunchQuery;

    // The logger's header as last read, or the header of the data file being exported.
    LoggerHeader Header;
    // The memory image a readout reads, or the data file an export reads.
    std::string FReadoutData;
    // The export feeds the chart window too; nothing sets it.
    bool FChartExport = false;

  signals:
    // The window closed and wrote its settings: the program ends.
    void ProgramEnds();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class CommandScope;
    // Runs a command of the window unless one runs already.
    void Command(void (TMain::*handler)());
    void BuildMenus();
    // Opens FPortName; on failure the port dialog, then an error when still closed. False
    // when the port stays closed.
    bool OpenPortOrAsk(const std::string& noPortText);
    void ShowLoggerStatus();
    // One pass of the launch sequence; its outcome is left in the result window.
    void LaunchPass();
    void StartWithExistingSettings();
    // Shows the result window and waits until its buttons hide it.
    void WaitForResultWindow();
    // The bytes up to the logger's write position and the terminator after it.
    std::uint32_t WritePositionCount() const;
    class ExportProgress;
    // The open dialog, starting at path when one is given; false when cancelled.
    bool ChooseSourceFile(std::string& path);
    // The target, the units and the conversion; the folders follow unless kept.
    bool ExportChosenFile(const std::string& source, bool keepFolders);
    // The save dialog with its close check; false when cancelled.
    bool ChooseReadoutFile(const std::string& proposal, std::string& path);

    QStringList parameters_;
    QString programPath_;
    QString helpFile_;
    QString suiteChannel_;
    int busy_ = 0;
    bool closing_ = false;
};

}  // namespace pallix::applets
