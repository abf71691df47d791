// Sheafer: exports many data files to text in one run.
#include <QApplication>
#include <memory>

#include "datamodel/MeasRegistry.h"
#include "platform/qt/SettingsStore.h"
#include "platform/qt/UiServices.h"
#include "services/preferences/ApplicationPreferences.h"
#include "services/preferences/PreferencesDialog.h"
#include "utilities/sheafer/SheaferDlg.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(pallix::CSheaferDlg::kCaption));
    // Every value Sheafer keeps lies below its own key.
    pallix::platform::SettingsStore::SetProfile(
        std::make_unique<pallix::platform::SettingsStore>(pallix::CSheaferDlg::kKey));
    // Sheafer has no help file: its settings editors come without Help.
    pallix::CPreferencesDialog::OfferHelp(false);
    // Its settings records send no change notices, speak under its own caption, and its
    // Control Panel warning remembers the answer under its own key.
    pallix::CPreferences::UseBatchExporterRecords(
        QString::fromLatin1(pallix::CSheaferDlg::kCaption));
    pallix::CApplicationPreferences settings;
    pallix::SetApplicationPreferences(&settings);
    pallix::CSheaferDlg::LoadSettings(settings);
    pallix::MeasRegistry::Init();
    int result = 0;
    {
        pallix::CSheaferDlg dialog(settings);
        result = dialog.exec();
    }
    pallix::MeasRegistry::Cleanup();
    pallix::SetApplicationPreferences(nullptr);
    (void)result;
    return 0;
}
