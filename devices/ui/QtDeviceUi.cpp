/*
 * Qt side of the device code's user interface: message boxes, questions, the connect, status and
 * launch dialogs, and waiting for work on another thread. Texts arrive as Windows-1252 strings and
 * are converted just before Qt shows them. Optional hooks replace or supply behaviour, and an
 * empty hook means a default or no action. DeviceDlgServices gives the dialogs their
 * confirmations, help and date formats, the last derived from the system locale through
 * PictureToFormat.
 */
#include "devices/ui/QtDeviceUi.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <thread>

#include "devices/ui/CommTestDlg.h"
#include "devices/ui/ConnectOpticFerrixDlg.h"
#include "devices/ui/ConnectProgressDlg.h"
#include "devices/ui/ConnectRetryDlg.h"
#include "devices/ui/LaunchDialogs.h"
#include "devices/ui/LoggerErrorDlg.h"
#include "devices/ui/WSStatusDlg.h"
#include "platform/DateTimeFormat.h"
#include "platform/qt/LocaleInfo.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"
#include "services/ThreadDlg.h"

namespace pallix {

int QtDeviceUi::RunThreadDlg(ThreadProc proc, CThreadParam& param, bool cancellable,
                             const ThreadDlgTexts& texts) {
    return QtThreadRunner().RunThreadDlg(proc, param, cancellable, texts);
}

void QtDeviceUi::ShowLoggerError(int code) {
    CLoggerErrorDlg dialog;
    dialog.ShowError(code);
}

void QtDeviceUi::ShowMessage(const std::string& text) {
    platform::CurrentUi().MessageBox(nullptr, platform::FromWindows1252(text),
                                     QGuiApplication::applicationDisplayName(),
                                     platform::MessageButtons::Ok, platform::MessageIcon::Warning);
}

void QtDeviceUi::ShowMessageBox(const std::string& text, const std::string& caption,
                                MessageKind kind) {
    // A warning belongs to the active window, while an information box is shown without a parent.
    const bool warning = kind == MessageKind::kWarning;
    platform::CurrentUi().MessageBox(
        warning ? QApplication::activeWindow() : nullptr, platform::FromWindows1252(text),
        platform::FromWindows1252(caption), platform::MessageButtons::Ok,
        warning ? platform::MessageIcon::Warning : platform::MessageIcon::Information);
}

// Gives an empty string when the time can't be converted to local time. Date and time are joined
// by two spaces: with the fallback formats, 5 March 2024 14:07:09 becomes "3/5/2024  2:07:09 PM".
std::string QtDeviceUi::FormatDateAndTime(platform::CalTime t) {
    std::tm tm{};
    if (!platform::ToLocal(t, tm)) return {};
    const DateTimeFormats formats = dialogServices_.GetDateTimeFormats();
    return platform::FormatDateTime(tm, formats.date) + "  " +
           platform::FormatDateTime(tm, formats.time);
}

void QtDeviceUi::CloseConnectProgressDlg() {
    if (closeConnectProgress_) closeConnectProgress_();
}

void QtDeviceUi::RunDisconnectReminder() {
    if (disconnectReminder_) disconnectReminder_();
}

}  // namespace pallix

namespace pallix {

// The step runs off the GUI thread, so it must not touch widgets, and it must not throw, since an
// exception leaving a std::thread ends the program. The captures by reference hold because the
// worker is joined before this returns.
void QtDeviceUi::RunWhileWaiting(const std::function<void()>& step) {
    QEventLoop loop;
    std::thread worker([&] {
        step();
        // Queued, so that a step that finishes before exec() has started still ends the loop: the
        // quit waits in the event queue, whereas a direct call would come too early and be lost.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Painting goes on; a click or key would start another command on the same port.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop can also end because the application is quitting: the step still owns
    // the port and the link, so it is waited for.
    worker.join();
}

}  // namespace pallix

namespace pallix {

namespace {

// A picture of the date and time controls ("M/d/yyyy", "h:mm:ss tt") in the strftime
// notation with the '#' flag.
std::string PictureToFormat(const std::string& picture) {
    struct Token {
        char letter;
        int count;
        const char* format;
    };
    // The first fitting row wins, so the longer forms of a letter must stand before its shorter
    // ones. "M/d/yyyy" gives "%#m/%#d/%Y": the run of four y's meets the row for three first. The
    // single row for 't' serves both "t" and "tt".
    static constexpr Token kTokens[] = {
        {'d', 4, "%A"},  {'d', 3, "%a"},  {'d', 2, "%d"},  {'d', 1, "%#d"}, {'M', 4, "%B"},
        {'M', 3, "%b"},  {'M', 2, "%m"},  {'M', 1, "%#m"}, {'y', 3, "%Y"},  {'y', 2, "%y"},
        {'y', 1, "%#y"}, {'h', 2, "%I"},  {'h', 1, "%#I"}, {'H', 2, "%H"},  {'H', 1, "%#H"},
        {'m', 2, "%M"},  {'m', 1, "%#M"}, {'s', 2, "%S"},  {'s', 1, "%#S"}, {'t', 1, "%p"},
    };
    std::string out;
    for (std::size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        if (c == '\'') {
            // Quoted text is copied without its quotes and its letters are not taken as fields: "d
            // 'de' MMMM" gives "%#d de %B". Without a closing quote, the rest of the picture
            // counts as quoted.
            const std::size_t end = picture.find('\'', i + 1);
            out += picture.substr(i + 1, (end == std::string::npos ? picture.size() : end) - i - 1);
            i = end == std::string::npos ? picture.size() : end + 1;
            continue;
        }
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) ++run;
        const Token* token = nullptr;
        for (const Token& t : kTokens)
            if (t.letter == c && static_cast<std::size_t>(t.count) <= run) {
                token = &t;
                break;
            }
        // Separators and unknown letters are copied one character at a time; a percent sign is
        // doubled so that strftime prints it instead of starting a field.
        if (!token) {
            out += c == '%' ? "%%" : std::string(1, c);
            ++i;
            continue;
        }
        // A run longer than the longest form of its field is that form.
        out += token->format;
        i += run;
    }
    return out;
}

}  // namespace

bool DeviceDlgServices::ConfirmLaunch(QWidget* parent) const {
    return Ask(kLaunchKey, QString::fromLatin1(kLaunchWarning),
               QString::fromLatin1(kContinueQuestion), parent) == platform::kIdOk;
}

// The cursor covers the work that the dialog's own done() does while closing. Qt keeps override
// cursors on a stack, so each set needs its restore.
void CloseWithWaitCursor(QDialog& dialog, int result) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    dialog.done(result);
    QGuiApplication::restoreOverrideCursor();
}

// A confirm hook takes over completely and is the only user of the key. The plain message box
// turns Yes into kIdOk, the value ConfirmLaunch tests for, and every other answer into kIdNo.
int DeviceDlgServices::Ask(const std::string& key, const QString& message, const QString& question,
                           QWidget* parent) const {
    if (confirm) return confirm(key, message, question, parent);
    const int answer = platform::CurrentUi().MessageBox(
        parent, message + QStringLiteral("\n\n") + question,
        QGuiApplication::applicationDisplayName(), platform::MessageButtons::YesNo,
        platform::MessageIcon::Warning);
    return answer == platform::kIdYes ? platform::kIdOk : platform::kIdNo;
}

DateTimeFormats DeviceDlgServices::GetDateTimeFormats() const {
    if (formats) return formats();
    // These values stand when the locale can't be read, and each one also stands alone when its
    // own picture is empty.
    DateTimeFormats result{"%#m/%#d/%Y", "%#I:%M:%S %p", ':'};
    platform::LocaleConventions locale;
    if (!platform::ReadSystemLocale(locale)) return result;
    if (!locale.shortDatePicture.empty()) result.date = PictureToFormat(locale.shortDatePicture);
    if (!locale.timePicture.empty()) {
        result.time = PictureToFormat(locale.timePicture);
        // The separator is the first character after the hour field. Searching from the hours
        // skips a leading AM/PM marker: in "tt h:mm" the hours are at 3 and the ':' at 4. A
        // picture without hours, or with nothing after them, keeps the default ':'.
        const std::size_t hours = locale.timePicture.find_first_of("hH");
        const std::size_t separator =
            locale.timePicture.find_first_not_of("hH", hours == std::string::npos ? 0 : hours);
        if (hours != std::string::npos && separator != std::string::npos)
            result.timeSeparator = locale.timePicture[separator];
    }
    return result;
}

void DeviceDlgServices::ShowHelp() const {
    if (help) help();
}

Answer QtDeviceUi::AskQuestion(const std::string& text, bool withCancel) {
    // Any result other than Yes or No is reported as kCancel, even when no Cancel button was asked
    // for.
    const int answer = platform::CurrentUi().MessageBox(
        QApplication::activeWindow(), platform::FromWindows1252(text),
        QGuiApplication::applicationDisplayName(),
        withCancel ? platform::MessageButtons::YesNoCancel : platform::MessageButtons::YesNo,
        platform::MessageIcon::Information);
    return answer == platform::kIdYes  ? Answer::kYes
           : answer == platform::kIdNo ? Answer::kNo
                                       : Answer::kCancel;
}

void QtDeviceUi::ShowStatusReport(const std::string& text) {
    std::function<void()> help;
    // The help function stays empty when the services have none, so the dialog can tell that there
    // is no help to offer.
    if (dialogServices_.help) help = [this] { dialogServices_.ShowHelp(); };
    CWSStatus dialog(platform::FromWindows1252(text), std::move(help),
                     QApplication::activeWindow());
    // The update hook runs only after the modal dialog has ended with the update button's result.
    if (dialog.DoModal() == CWSStatus::kIdUpdate && statusUpdate_) statusUpdate_();
}

int QtDeviceUi::RunLaunchDialog(CDevice& device, LoggerFile& image, LaunchChoices& choices) {
    const LaunchDialogRunner run = FindLaunchDialog(choices.GetLaunchDialog());
    // An unknown dialog kind gives the same result as a cancelled one, so the caller needs no
    // separate case.
    return run ? run(device, image, choices, dialogServices_) : kLaunchDlgCancel;
}

}  // namespace pallix

namespace pallix {

void QtDeviceUi::ShowConnectProgressDlg() {
    if (connectProgress_) connectProgress_();
}

void QtDeviceUi::SetConnectStatus(const std::string& text) {
    // The hook may be missing or return null; the status text is then dropped.
    CConnectProgressDlg* dialog = connectProgress_ ? connectProgress_() : nullptr;
    if (dialog) dialog->SetStatus(platform::FromWindows1252(text));
}

// The port is both input and output: it preselects the dialog's port and is overwritten only on
// acceptance, so a cancelled retry leaves the caller's value alone.
bool QtDeviceUi::RunConnectRetry(int& port) {
    CConnectRetryDlg::Help help;
    if (dialogServices_.help) help = [this] { dialogServices_.ShowHelp(); };
    CConnectRetryDlg::PortTest test = portTest_;
    if (!test) {
        // Used when no test hook is set. RunPortTest writes the accepted port into the lambda's
        // own copy, which is then returned; nullopt means that the test was not accepted.
        test = [this](int tested) -> std::optional<int> {
            if (!RunPortTest(tested, true)) return std::nullopt;
            return tested;
        };
    }
    CConnectRetryDlg dialog(nullptr, std::move(test), std::move(help));
    dialog.port = port;
    if (dialog.DoModal() != QDialog::Accepted) return false;
    port = dialog.port;
    return true;
}

// Follows the same rule for the port as RunConnectRetry, whose default test calls it with
// showRetry on.
bool QtDeviceUi::RunPortTest(int& port, bool showRetry) {
    CCommTestDlg::Help help;
    if (dialogServices_.help) help = [this] { dialogServices_.ShowHelp(); };
    CCommTestDlg dialog(showRetry, QApplication::activeWindow(), nullptr, std::move(help));
    dialog.port = port;
    if (dialog.DoModal() != QDialog::Accepted) return false;
    port = dialog.port;
    return true;
}

bool QtDeviceUi::RunConnectOpticFerrix(FerrixLocatorThreadParam& param, const std::string& text) {
    CConnectOpticFerrixDlg dialog(param);
    // The text must be in place before DoModal, which returns only when the dialog has ended.
    dialog.text = platform::FromWindows1252(text);
    return dialog.DoModal() == QDialog::Accepted;
}

}  // namespace pallix
