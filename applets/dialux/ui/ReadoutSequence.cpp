/*
 * Runs the readout from logger to data file and the export from data file to text, using the main
 * window's shared dialogs. Small adapters let the conversion and memory-read functions drive those
 * windows through plain interfaces. A readout passes the image through the main window's
 * FReadoutData and sets FReadoutPath as its last step. An export shares the same header object,
 * which afterwards may describe the file's logger and not the one on the cable.
 */
#include "applets/dialux/ui/ReadoutSequence.h"

#include "applets/common/Utilities.h"
#include "applets/dialux/DataExport.h"
#include "applets/dialux/Readout.h"
#include "platform/CivilDate.h"
#include "platform/DateTimeFormat.h"
#include "platform/qt/UiServices.h"

namespace pallix::applets::dialux {

namespace {

// The chart's date-times count days from 1899-12-30; wall clock seconds count from 1970.
double ChartDateTime(platform::CalTime wall) {
    // The time of day becomes the fraction. Noon on 1 January 1970 is 43200 seconds, or 0.5 days;
    // kOleEpochDays is the older epoch's day number relative to 1970, -25569, so the result is
    // 25569.5.
    return static_cast<double>(wall) / 86400.0 - static_cast<double>(platform::kOleEpochDays);
}

// Passes the memory read's progress to the shared window. It holds a reference, so the window must
// outlive it; here it lives for one call.
class WindowProgress : public ReadoutProgress {
  public:
    explicit WindowProgress(TProgressDialog& window) : window_(window) {}
    void Begin(std::uint32_t maximum) override { window_.Begin(static_cast<int>(maximum)); }
    // Goes straight to the bar, so the limit can change during a read without a second Begin.
    void SetMaximum(std::uint32_t maximum) override {
        window_.ProgressBar1->SetMaximum(static_cast<int>(maximum));
    }
    void SetPosition(std::uint32_t position) override {
        window_.SetPosition(static_cast<int>(position));
    }
    void CloseAfter(std::uint32_t ms) override { window_.CloseAfter(static_cast<int>(ms)); }

  private:
    TProgressDialog& window_;
};

class WindowStatus : public ExportStatus {
  public:
    explicit WindowStatus(TAppletMain& main) : main_(main) {}
    void ShowText(const std::string& text, bool withOk) override {
        main_.ShowConfirmationWindow(text, withOk);
    }
    void WaitUntilClosed() override { main_.WaitForConfirmationWindow(); }
    void HideWindow() override { main_.ConfirmationDialog->hide(); }

  private:
    TAppletMain& main_;
};

class WindowChart : public ExportChart {
  public:
    explicit WindowChart(TDataChart& chart) : chart_(chart) {}
    void ResetChart(const std::string& title, const std::string& leftAxisTitle,
                    const std::string& rightAxisTitle) override {
        chart_.ResetChart(title, leftAxisTitle, rightAxisTitle);
    }
    // The chart takes the time first and the value second, the reverse of this interface; both are
    // doubles there, so a mix-up might well compile.
    void AddPoint(double value, platform::CalTime time) override {
        chart_.AddPoint(ChartDateTime(time), value);
    }
    void AddHumidityPoint(double value, platform::CalTime time) override {
        chart_.AddHumidityPoint(ChartDateTime(time), value);
    }
    void ShowChart() override { chart_.show(); }

  private:
    TDataChart& chart_;
};

}  // namespace

void TDialuxReadout::Readout1Click() {
    TAppletMain& main = c_.main;
    DialuxSession& session = c_.session;
    // Emptied before the first step that can fail, so after an abandoned readout the path is empty
    // and does not name an earlier file.
    main.FReadoutPath.clear();
    if (!c_.CheckLogger()) return;
    if (session.IsLogging()) {
        TStopLoggingQueryForm& query = *main.StopLoggingQueryForm;
        query.Label1->setText(QString::fromLatin1(kStillLogging));
        // Answer 1 stops the logger before reading, 6 reads on while it keeps logging, and any
        // other answer ends the readout.
        const int answer = platform::CurrentUi().ExecDialog(query);
        if (answer == 1) {
            if (!session.StopLogging()) {
                c_.ui.ShowError("Error stopping logger: " + session.LinkErrorText());
                return;
            }
        } else if (answer != 6) {
            return;
        }
    }
    // Read after a possible stop and before the file dialog, which builds its suggested name from
    // the header's description, serial number and deployment number.
    if (!c_.ReadAndShowHeader()) {
        c_.ui.ShowError(kHeaderError);
        return;
    }
    std::tm local{};
    platform::ToLocal(GetUtcNow(), local);
    const DialuxHeaderFields fields = c_.header.Fields();
    std::string path;
    // Asked before the memory is read, so that cancelling costs no transfer.
    if (!main.ChooseReadoutFile(main.ReadoutFileName(fields.launchDescription, fields.serialNumber,
                                                     fields.deploymentNumber, local),
                                path))
        return;
    if (!ReadLoggerData()) {
        c_.ui.ShowError("Error reading logger data: " + session.LinkErrorText());
        return;
    }
    // A file that was not saved gets neither the stop nor the confirmation, and its folder
    // is not remembered.
    if (!main.WriteDataFile(path, kHeaderSize)) return;
    main.RememberDataFolder(path);
    // The result is not checked: the data are already on disk, and a failed stop does not undo the
    // readout.
    if (session.IsNotLaunched()) session.StopLogging();
    main.ConfirmReadout();
    main.FReadoutPath = path;
}

bool TDialuxReadout::ReadLoggerData() {
    WindowProgress progress(*c_.main.ProgressDialog);
    // The dialux:: prefix selects the free function; the bare name would find this member, which
    // takes no arguments.
    return dialux::ReadLoggerData(c_.session, c_.header, c_.ui, progress, c_.main.FReadoutData);
}

bool TDialuxReadout::ConvertDataFileToText(const std::string& source, const std::string& target) {
    WindowStatus status(c_.main);
    WindowChart chart(*c_.main.DataChart);
    // A null chart pointer means an export without a chart.
    const bool ok = dialux::ConvertDataFileToText(source, target, c_.header, c_.ui, status,
                                                  c_.main.FChartExport ? &chart : nullptr,
                                                  TAppletMain::RegionalSeparators());
    // The launch dialog shows the logger of the file whose header was read.
    if (c_.header.IsHeaderValid() && c_.ShowHeaderInLaunchDialog) c_.ShowHeaderInLaunchDialog();
    return ok;
}

bool TDialuxReadout::ExportChosenFile(const std::string& source, bool keepFolders) {
    std::string target;
    if (!c_.main.ChooseTargetFile(source, target)) return false;
    if (!ConvertDataFileToText(source, target)) return false;
    // Reached after a successful conversion; a cancelled or failed export leaves the remembered
    // folders as they were.
    if (!keepFolders) c_.main.RememberExportFolders(source, target);
    return true;
}

void TDialuxReadout::Export1Click() {
    // The menu export draws no chart. ExportDataFile leaves this flag as its caller set it.
    c_.main.FChartExport = false;
    std::string source;
    if (!c_.main.ChooseSourceFile(source)) return;
    ExportChosenFile(source, false);
}

void TDialuxReadout::ExportDataFile(const std::string& path) {
    std::string source = path;
    if (!c_.main.ChooseSourceFile(source)) return;
    ExportChosenFile(source, true);
}

}  // namespace pallix::applets::dialux
