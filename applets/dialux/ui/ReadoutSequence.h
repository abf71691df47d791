// Dialux's readout and text export through the main window's shared windows: the logger
// check, the question for a logger that logs, the header, the save dialog, the memory read
// with its progress window and its recovery after a power failure, the data file and its
// confirmation; and the export's two file dialogs, its confirmation window and the chart.
#pragma once

#include <functional>
#include <string>

#include "applets/common/AppletUi.h"
#include "applets/common/ui/AppletMain.h"
#include "applets/dialux/LoggerFunctions.h"
#include "applets/dialux/LoggerHeader.h"

namespace pallix::applets::dialux {

// What the readout and the export work with; none owned.
struct DialuxReadoutContext {
    DialuxSession& session;
    DialuxHeader& header;
    AppletUi& ui;
    // The shared query, progress and confirmation windows, the file dialogs and folders,
    // the image and path of the readout, the chart and its flag.
    TAppletMain& main;
    // Wakes the logger and checks its model, reporting a failure in a message box.
    std::function<bool()> CheckLogger;
    // Reads the logger's header into header and the launch dialog.
    std::function<bool()> ReadAndShowHeader;
    // Shows header, just taken from a data file, in the launch dialog; may be empty.
    std::function<void()> ShowHeaderInLaunchDialog;
};

class TDialuxReadout {
  public:
    static constexpr const char* kHeaderError = "Error reading logger header";
    static constexpr const char* kStillLogging = "This logger is currently collecting data";

    explicit TDialuxReadout(DialuxReadoutContext context) : c_(std::move(context)) {}

    // The readout command: the logger's memory into a data file the user names.
    void Readout1Click();
    // The export command, its folders following the files.
    void Export1Click();
    // The export of a data file named on the command line; the folders stay.
    void ExportDataFile(const std::string& path);

    // The memory into the main window's image, with the progress window.
    bool ReadLoggerData();
    bool ConvertDataFileToText(const std::string& source, const std::string& target);

  private:
    bool ExportChosenFile(const std::string& source, bool keepFolders);

    DialuxReadoutContext c_;
};

}  // namespace pallix::applets::dialux
