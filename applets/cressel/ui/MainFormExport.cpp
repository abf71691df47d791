// Cressel's text export of a data file, from the Export command or a file named on the
// command line.

#include "applets/cressel/DataExport.h"
#include "applets/cressel/ui/MainForm.h"
#include "platform/qt/LocaleInfo.h"
#include "platform/qt/UiServices.h"

namespace pallix::applets {

namespace {

// The first character of the picture that is not a letter or a quote: its separator.
char PictureSeparator(const std::string& picture, char fallback) {
    for (const char c : picture)
        if (!std::isalpha(static_cast<unsigned char>(c)) && c != '\'' && c != ' ') return c;
    return fallback;
}

}  // namespace

// The export's windows: the confirmation window's texts, the launch dialog filled from the
// file's header, and the chart while the main window asks for it.
class TMain::ExportProgress : public ExportWindows {
  public:
    explicit ExportProgress(TMain& main) : main_(main) {}
    void ShowProgress(const std::string& text) override {
        TConfirmationDialog& window = *main_.ConfirmationDialog;
        window.MainLabel->setText(QString::fromStdString(text));
        window.OKButton->setEnabled(false);
        window.OKButton->setVisible(false);
        window.show();
        main_.Ui->ProcessMessages();
    }
    void HeaderLoaded(const LoggerHeader& header, const std::string& data) override {
        main_.Header = header;
        main_.FReadoutData = data;
        main_.ShowHeaderInLaunchDialog();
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

ExportSeparators TMain::RegionalSeparators() {
    ExportSeparators separators;
    platform::LocaleConventions locale;
    if (!platform::ReadSystemLocale(locale)) return separators;
    separators.date = PictureSeparator(locale.shortDatePicture, separators.date);
    separators.time = PictureSeparator(locale.timePicture, separators.time);
    if (locale.decimalSeparator != '\0') separators.decimal = locale.decimalSeparator;
    return separators;
}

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
