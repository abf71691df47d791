// Dialux's main window: the applets' main window with the temperature/relative-humidity
// logger's session, the check that wakes the one logger on the cable behind the "Logger
// Check" window, the status window and the port dialog's cable test.
#pragma once

#include <memory>
#include <string>

#include "applets/common/ui/AppletMain.h"
#include "applets/common/ui/LoggerCheckForm.h"
#include "applets/dialux/LoggerFunctions.h"
#include "applets/dialux/LoggerHeader.h"
#include "applets/dialux/ui/AdvancedForm.h"
#include "applets/dialux/ui/CommTestForm.h"
#include "applets/dialux/ui/LaunchForm.h"
#include "applets/dialux/ui/LoggerStatusForm.h"
#include "applets/dialux/ui/ReadoutSequence.h"

namespace pallix::applets::dialux {

class TMain : public TAppletMain, public DialuxSession {
    Q_OBJECT

  public:
    static constexpr const char* kCaption = "Launch/Readout Software for Vexo Dialux";
    static constexpr const char* kTitle = "Vexo Dialux";
    // The program's key below the organisation's.
    static constexpr const char* kProgramKey = "Dialux";
    static constexpr const char* kNoLoggerFound = "No Vexo Dialux Logger found";
    static constexpr const char* kNotDialux = "Logger is not a Vexo Dialux";
    static constexpr const char* kHeaderError = "Error reading logger header";
    static const AppletIdentity kIdentity;

    explicit TMain(QStringList parameters = {}, QWidget* parent = nullptr,
                   std::unique_ptr<QtAppletUi> ui = {});
    ~TMain() override;

    void Status1Click() override;
    void Launch1Click() override;
    void Readout1Click() override { Readout->Readout1Click(); }
    void Export1Click() override { Readout->Export1Click(); }
    void ExportDataFile(const std::string& path) override { Readout->ExportDataFile(path); }

    // The first step of status, launch and readout: wakes the logger behind the "Logger
    // Check" window and checks its model. A failure is reported in a message box, or for a
    // launch in the result window.
    bool CheckLogger(bool launch);
    bool ReadAndShowHeader();
    // The status window, modal, refreshing once a second.
    void ShowLoggerStatus();

    // The logger's header as last read.
    DialuxHeader Header;
    // The clocks' display: the system's short date and long time, strftime notation.
    std::string FDateTimeFormat = "%#m/%#d/%Y %#I:%M:%S %p";

    std::unique_ptr<TLaunchDialog> LaunchDialog;
    std::unique_ptr<TAdvancedOptions> AdvancedOptions;
    std::unique_ptr<TDialuxReadout> Readout;
    std::unique_ptr<TCommTest> CommTest;
    std::unique_ptr<TLoggerStatus> LoggerStatus;
    std::unique_ptr<TLoggerCheckMessage> LoggerCheckMessage;

  protected:
    TAdvancedCom& Com() override { return AdvancedCom1; }
    void CreateLink() override { Link(); }
};

}  // namespace pallix::applets::dialux
