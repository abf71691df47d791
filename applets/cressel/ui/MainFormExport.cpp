// Cressel's text export of a data file, from the Export command or a file named on the
// command line.

#include "applets/cressel/DataExport.h"
#include "applets/cressel/ui/MainForm.h"
#include "platform/qt/UiServices.h"

namespace pallix::applets {

// The export's windows: the confirmation window's texts, the launch dialog filled from the
// file's header, and the chart while the main window asks for it.
class TMain::ExportProgress : public ExportWindows {
  public:
    explicit ExportProgress(TMain& main) : main_(main) {}
    void ShowProgress(const std::string& text) override {
        main_.ShowConfirmationWindow(text, false);
    }
    // The file's header replaces the logger's; the launch dialog is not filled, so an
    // export asks nothing of the line.
    void HeaderLoaded(const LoggerHeader& header, const std::string& data) override {
        main_.Header = header;
        main_.FReadoutData = data;
    }
    void ResetChart(const std::string& title, const std::string& axisTitle) override {
        if (main_.FChartExport) main_.DataChart->ResetChart(title, axisTitle);
    }
    void AddPoint(double days, double degrees) override {
        if (main_.FChartExport) main_.DataChart->AddPoint(days, degrees);
    }
    void ProcessMessages() override { main_.Ui->ProcessMessages(); }

  private:
    TMain& main_;
};

bool TMain::ExportChosenFile(const std::string& source, bool keepFolders) {
    std::string target;
    if (!ChooseTargetFile(source, target)) return false;
    if (platform::CurrentUi().ExecDialog(*TemperatureUnitsSelection) != 1) return false;
    const bool fahrenheit =
        TemperatureUnitsSelection->ItemIndex() == TTemperatureUnitsSelection::kFahrenheit;
    if (!ConvertDataFileToText(source, target, fahrenheit)) return false;
    if (!keepFolders) RememberExportFolders(source, target);
    return true;
}

bool TMain::ConvertDataFileToText(const std::string& source, const std::string& target,
                                  bool fahrenheit) {
    ExportProgress windows(*this);
    const ExportResult result =
        applets::ConvertDataFileToText(source, target, fahrenheit, windows, RegionalSeparators());
    if (!result.ok) {
        ConfirmationDialog->hide();
        if (!result.error.empty()) ShowError(result.error);
        return false;
    }
    ConfirmExport();
    return true;
}

void TMain::Export1Click() {
    FChartExport = false;
    std::string source;
    if (!ChooseSourceFile(source)) return;
    ExportChosenFile(source, false);
}

void TMain::ExportDataFile(const std::string& path) {
    std::string source = path;
    if (!ChooseSourceFile(source)) return;
    ExportChosenFile(source, true);
}

}  // namespace pallix::applets
