// Cressel's main window: the applets' main window with the water-temperature logger's
// session, its logger search, the launch dialog, the status window and its temperature log.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "applets/common/ui/AppletMain.h"
#include "applets/common/ui/LoggerCheckForm.h"
#include "applets/common/ui/TempUnitsSelect.h"
#include "applets/cressel/DataExport.h"
#include "applets/cressel/LoggerFunctions.h"
#include "applets/cressel/LoggerHeader.h"
#include "applets/cressel/ui/ContactTestForm.h"
#include "applets/cressel/ui/DebugForm.h"
#include "applets/cressel/ui/LaunchForm.h"
#include "applets/cressel/ui/LoggerSearchProgressForm.h"
#include "applets/cressel/ui/LoggerStatusForm.h"
#include "applets/cressel/ui/MultipleLoggersForm.h"
#include "applets/cressel/ui/TemperatureLogForm.h"

namespace pallix::applets {

class TMain : public TAppletMain, public CresselSession {
    Q_OBJECT

  public:
    static constexpr const char* kCaption = "Launch/Readout Software for Vexo Cressel";
    static constexpr const char* kTitle = "Vexo Cressel";
    // The program's key below the organisation's.
    static constexpr const char* kProgramKey = "Cressel";
    static constexpr const char* kCanceled = "Canceled";
    static constexpr const char* kNoLoggerFound = "No Vexo Cressel found";
    static const AppletIdentity kIdentity;

    explicit TMain(QStringList parameters = {}, QWidget* parent = nullptr,
                   std::unique_ptr<QtAppletUi> ui = {});
    ~TMain() override;

    void Status1Click() override;
    void Launch1Click() override;
    void Readout1Click() override;
    void Export1Click() override;
    void ExportDataFile(const std::string& path) override;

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
    // The readout's file name: the launch description and, by the options, serial number,
    // deployment number and the time of day.
    std::string ProposedReadoutName(const std::tm& localNow) const;

    std::vector<std::string> FFoundLoggers;
    std::unique_ptr<TLaunchDialog> LaunchDialog;
    std::unique_ptr<TLoggerCheckMessage> LoggerCheckMessage;
    std::unique_ptr<TLoggerStatus> LoggerStatus;
    std::unique_ptr<TTemperatureUnitsSelection> TemperatureUnitsSelection;
    std::unique_ptr<TTemperatureLog> TemperatureLog;
    std::unique_ptr<TMultipleLoggersDialog> MultipleLoggersDialog;
    std::unique_ptr<TLoggerSearchProgress> LoggerSearchProgress;
    std::unique_ptr<TDebugDialog> DebugDialog;
    std::unique_ptr<TContactTest> ContactTest;

    // The logger's header as last read, or the header of the data file being exported.
    LoggerHeader Header;

  protected:
    TAdvancedCom& Com() override { return AdvancedCom1; }
    void CreateLink() override { Link(); }
    void PortOpened() override { SignalBaudRate(AdvancedCom1.Baud()); }

  private:
    class ExportProgress;
    void ShowLoggerStatus();
    // One pass of the launch sequence; its outcome is left in the result window.
    void LaunchPass();
    // The bytes up to the logger's write position and the terminator after it.
    std::uint32_t WritePositionCount() const;
    // The target, the units and the conversion; the folders follow unless kept.
    bool ExportChosenFile(const std::string& source, bool keepFolders);
};

}  // namespace pallix::applets
