// The road from a device's readout to saved, logged and opened data files.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <ctime>

#include "datamodel/LoggerDatafile.h"
#include "datamodel/LoggerFile.h"
#include "datamodel/MeasArray.h"
#include "datamodel/ReadoutJotbook.h"
#include "devices/Device.h"
#include "devices/DeviceFactory.h"
#include "devices/DeviceUi.h"
#include "devices/Ferrix.h"
#include "devices/Wagonet.h"
#include "devices/ui/WagonetDataDlg.h"
#include "graph/GraphBuilders.h"
#include "graph/LGView.h"
#include "graph/ui/DetailsPanelHost.h"
#include "graph/ui/ViewInfoDlg.h"
#include "platform/LocalTime.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"
#include "services/BusyScope.h"
#include "services/DontAskAgainDlg.h"
#include "services/FileOpenSaveDlg.h"
#include "services/SharedFolders.h"
#include "services/preferences/ApplicationPreferences.h"
#include "shell/LogDialogBar.h"
#include "shell/MainFrame.h"
#include "shell/PXApp.h"
#include "shell/WaitCursor.h"

namespace pallix {

namespace {

using platform::MessageButtons;
using platform::MessageIcon;

int Ask(QWidget* parent, const char* text, MessageButtons buttons, MessageIcon icon) {
    return platform::CurrentUi().MessageBox(parent, QString::fromLatin1(text),
                                            QString::fromLatin1(CPXApp::kAppName), buttons, icon);
}

// Before a transfer device is launched, what waits to be painted is; the user's input
// waits until the device is done.
void DispatchWaitingMessages() {
    // Excluded input is kept by Qt and delivered later, but timers and queued calls still run
    // here, so other slots may execute in the middle of a readout handler.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The format must take an unsigned long and then a string, in that order. A result longer than 255
// characters is cut to fit the buffer.
QString FormatName(const char* format, unsigned long serial, const std::string& when) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, serial, when.c_str());
    return QString::fromLatin1(buffer);
}

}  // namespace

bool CPXApp::AskAutoSave(const char* description) {
    CDontAskAgainDlg ask("AutoSave", QString::fromLatin1(description),
                         QString::fromLatin1(kAutoSaveMessage), CDontAskAgainDlg::kKindBoth, 0,
                         CDontAskAgainDlg::kIconQuestion, {}, {}, {}, {}, {}, nullptr, 0, 0,
                         mainFrame_.get());
    // Switched off, the question answers Cancel, which saves automatically too.
    return ask.DoModal() != CDontAskAgainDlg::kNo;
}

// Reads the device out, then saves its files one after another through SaveOneDatafile. Error code
// 15 is the one failure that does not end the run: the user may go on, and the files are then
// offered under kCorruptName instead of their descriptions.
void CPXApp::SaveOffloadedDatafiles(CDevice& device) {
    WaitCursor wait;
    autoSave_ = false;
    // SaveAutomatically carries this counter from file to file, so it is reset once per readout
    // and not once per file.
    autoSaveCounter_ = 0;
    if (!device.Readout() && device.GetErrorCode() != 15) {
        wait.Restore();
        CurrentDeviceUi().ShowLoggerError(device.GetErrorCode());
        return;
    }
    const bool corrupt = device.GetErrorCode() == 15;
    if (corrupt) {
        wait.Restore();
        CurrentDeviceUi().ShowLoggerError(15);
        if (Ask(mainFrame_.get(), kDisplayCorrupt, MessageButtons::YesNo, MessageIcon::Question) !=
            platform::kIdYes)
            return;
    }
    // The transfer devices hold many loggers' files and offer to save them unasked.
    if (device.HoldsManyLoggers()) autoSave_ = AskAutoSave(kAutoSaveFerrix);
    // A false result leaves the whole function, so the device is not launched after a failed save.
    // A save the user cancelled in the dialog returns true and lets the loop go on.
    for (CLoggerDatafile* datafile : device.GetDatafiles())
        if (datafile && !SaveOneDatafile(*datafile, corrupt)) return;
    // A Vexo Ferrix read out whole is armed again for its next collection.
    if (device.GetErrorCode() == 0 && device.SetLaunchFollowsReadout(true)) {
        DispatchWaitingMessages();
        wait.Show();
        if (!device.Launch()) {
            wait.Restore();
            CurrentDeviceUi().ShowLoggerError(device.GetErrorCode());
        }
    }
}

// Follows the same path as SaveOffloadedDatafiles, but makes its own connection and owns the
// device, which is released on every return. Here a readout that fails is reported without an
// offer to save.
void CPXApp::OnOpticFerrixReadout() {
    BusyScope busy;
    int error = 0;
    const int port = preferences_ ? preferences_->GetComPort() : 1;
    std::unique_ptr<COpticFerrix> device = ConnectOpticFerrix(port, &error);
    if (!device) return;
    WaitCursor wait;
    CloseConnectProgressDlg();
    autoSave_ = false;
    autoSaveCounter_ = 0;
    if (!device->Readout()) {
        wait.Restore();
        CurrentDeviceUi().ShowLoggerError(device->GetErrorCode());
    } else {
        autoSave_ = AskAutoSave(kAutoSaveFerrix);
        for (CLoggerDatafile* datafile : device->GetDatafiles())
            if (datafile && !SaveOneDatafile(*datafile, false)) return;
    }
    // Both branches above arrive here, so it is the device's error code that decides whether it is
    // launched.
    if (device->GetErrorCode() == 0) {
        DispatchWaitingMessages();
        wait.Show();
        if (!device->Launch()) {
            wait.Restore();
            CurrentDeviceUi().ShowLoggerError(device->GetErrorCode());
        }
    }
}

void CPXApp::OnReadoutWagonet() {
    WaitCursor wait;
    if (!carrierFiles_) {
        wait.Restore();
        Ask(mainFrame_.get(), kOutOfMemory, MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    auto carrier = std::make_unique<CWagonet>();
    // Without preferences the files are saved directly. The test also guarantees that preferences_
    // is not null in the lines after this block.
    if (!preferences_ || preferences_->GetWGDisplayDialogMethod() == 0) {
        SaveWagonetDatafiles(std::move(carrier));
        return;
    }
    // The carrier is read before it is handed over, so carrierFiles_ is shown only with a carrier
    // whose readout succeeded. SetCarrier then receives the ownership.
    if (!carrier->Readout(preferences_->GetWagonetComPort())) return;
    carrierFiles_->SetCarrier(std::move(carrier));
    carrierFiles_->show();
}

void CPXApp::SaveWagonetDatafiles(std::unique_ptr<CWagonet> carrier) {
    WaitCursor wait;
    autoSave_ = false;
    autoSaveCounter_ = 0;
    if (!carrier->Readout(preferences_ ? preferences_->GetWagonetComPort() : 1)) return;
    // The carrier is no transfer device of the factory, yet it holds many loggers' files.
    autoSave_ = AskAutoSave(kAutoSaveCarrier);
    // Each data file is created when its turn comes and freed before the next one. An index that
    // yields none is skipped.
    for (int i = 0; i < carrier->GetFileCount(); ++i) {
        std::unique_ptr<CLoggerDatafile> datafile = carrier->CreateDatafile(i);
        if (datafile && !SaveOneDatafile(*datafile, false)) return;
    }
}

// False tells the calling loop to stop with the remaining files. It comes from a data file that is
// not parsed or has no image, or from a save that failed.
bool CPXApp::SaveOneDatafile(CLoggerDatafile& datafile, bool corruptName) {
    LoggerFile* image = datafile.GetLoggerFile();
    if (!datafile.IsParsed() || !image) {
        CurrentDeviceUi().ShowLoggerError(datafile.GetParseError());
        return false;
    }
    QString name;
    if (corruptName) {
        name = QString::fromLatin1(kCorruptName);
    } else {
        std::string description = image->GetDescription();
        // The description is cleaned as single Windows-1252 bytes, before the conversion to
        // QString.
        SanitizeFileName(description);
        name = platform::FromWindows1252(description);
    }
    // Catches a description that was empty as well as one of which cleaning left nothing. The name
    // is then built from the serial number and the local time, with underscores because slashes
    // would split the path: 14:05:09 becomes 14_05_09.
    if (name.isEmpty()) {
        std::tm local{};
        platform::ToLocal(platform::TimeNow(), local);
        char when[64];
        std::strftime(when, sizeof when, "%m_%d_%y %H_%M_%S", &local);
        name = FormatName(kNoDescriptionName, image->GetSerialNumber(), when);
    }
    return autoSave_ ? SaveAutomatically(datafile, name) : SaveThroughDialog(datafile, name);
}

bool CPXApp::SaveAutomatically(CLoggerDatafile& datafile, const QString& name) {
    QString folder;
    EnsureDataFolder(folder);
    if (!folder.endsWith('/')) folder += '/';
    // The numbered name is claimed by creating it, so two saves never share one.
    for (;;) {
        // "%s%s_%04d.dtf" of folder, name and counter.
        const QString candidate =
            folder + name +
            QStringLiteral("_%1.dtf").arg(autoSaveCounter_, 4, 10, QLatin1Char('0'));
        // Cleared on every pass, because it separates the two ways SaveAsNew can fail: a name in
        // use moves on to the next number, anything else ends the loop with an error message.
        bool taken = false;
        if (datafile.SaveAsNew(QFile::encodeName(candidate).toStdString(), &taken)) {
            LogAndOpen(datafile, candidate, SaveOrder::kLogThenOpen);
            return true;
        }
        if (!taken) break;
        // The counter does not advance after a success. If Pump_0000.dtf was just saved, the next
        // file called Pump finds 0000 taken and becomes Pump_0001.dtf, while a file with another
        // name still tries 0000 first. Four digits are the minimum width, so 9999 is followed by
        // 10000.
        ++autoSaveCounter_;
    }
    Ask(mainFrame_.get(), kSaveError, MessageButtons::Ok, MessageIcon::Warning);
    return false;
}

// Shows a preview of the data in the details panel while the user picks a file name. The preview
// belongs to this function and the panel only gets a plain pointer, so the panel has to let go of
// it before the return.
bool CPXApp::SaveThroughDialog(CLoggerDatafile& datafile, const QString& name, SaveOrder order) {
    std::unique_ptr<LGView> preview;
    if (LoggerFile* image = datafile.GetLoggerFile()) {
        if (std::unique_ptr<MeasArray> array = BuildMeasArray(*image)) {
            // Marks every series as shown before the view is built from the array.
            for (std::uint16_t i = 0; i < array->GetCount(); ++i) (*array)[i].shown = 1;
            preview = BuildGraphView(*image, *array);
        } else {
            preview = MakeGraphView(*image);
        }
    }
    if (preview) ShowInViewDetails(preview.get());
    CViewInfoDlg* panel = GetViewDetails();
    // Remembered so that a panel opened just for the preview is hidden again at the end, while one
    // the user already had open stays.
    const bool wasVisible = panel && panel->isVisible();
    if (panel) panel->show();

    bool saved = true;
    // Repeats only when the user cancels the dialog and then answers No to the question. Each pass
    // starts again from the suggested name.
    for (;;) {
        QString path = name;
        if (DoFileOpenSaveDialog(false, path, QStringLiteral("dtf"),
                                 QStringLiteral("Logger Datafiles (*.dtf)|*.dtf|"), false, true,
                                 kFolderData)) {
            if (!datafile.SaveAs(path.toStdString())) {
                Ask(mainFrame_.get(), kSaveError, MessageButtons::Ok, MessageIcon::Warning);
                // A failed write is not retried under another name; the loop ends and the caller
                // stops.
                saved = false;
            } else {
                LogAndOpen(datafile, path, order);
            }
            break;
        }
        // Yes gives up this file only: saved stays true, so the caller continues with the next
        // one.
        if (Ask(mainFrame_.get(), kCancelSaveQuestion, MessageButtons::YesNo,
                MessageIcon::Warning) == platform::kIdYes) {
            ClearViewDetails();
            break;
        }
        if (preview) ShowInViewDetails(preview.get());
    }
    if (mainFrame_) mainFrame_->activateWindow();
    if (panel && !wasVisible) panel->hide();
    // The panel must not keep rows of the preview that goes now.
    if (preview && panel && panel->GetList().GetView() == preview.get()) ClearViewDetails();
    return saved;
}

// The order decides what a failed opening means. With kOpenThenLog it prevents the log entry; with
// kLogThenOpen the entry is already made and the result of opening is ignored.
void CPXApp::LogAndOpen(CLoggerDatafile& datafile, const QString& path, SaveOrder order) {
    if (order == SaveOrder::kOpenThenLog && !OpenDatafile(path)) return;
    // A record is logged only when the data file could fill it.
    CReadoutJotbook record;
    datafile.FillReadoutRecord(record, false);
    if (datafile.IsParsed() && mainFrame_ && mainFrame_->GetLogBar())
        mainFrame_->GetLogBar()->AddEntry(record);
    if (order == SaveOrder::kLogThenOpen) OpenDatafile(path);
}

// A graph without a series group leaves the panel as it was; clearing it takes ClearViewDetails,
// which passes a null view.
void CPXApp::ShowInViewDetails(LGView* graph) {
    if (!graph || !graph->GetSeriesGroup() || !mainFrame_) return;
    mainFrame_->GetGraphHost().FillPanel(graph, nullptr);
}

void CPXApp::ClearViewDetails() {
    if (mainFrame_) mainFrame_->GetGraphHost().FillPanel(nullptr, nullptr);
}

}  // namespace pallix
