/*
 * Carries the dialogs' message boxes, modal runs, sounds and document openings to Qt, and holds
 * the process-wide pointer that decides which implementation answers. Callers go through
 * CurrentUi, which falls back to one shared Qt implementation while that pointer is null. A
 * message box has its icon and buttons translated to Qt's values, runs modally, and has the
 * pressed button translated back to a DialogCode.
 */
#include "platform/qt/UiServices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>
#include <atomic>

namespace pallix::platform {

namespace {

// Built on the first call; initialisation of a function-local static is thread-safe, so that call
// may come from any thread.
QtUiServices& DesktopUi() {
    static QtUiServices services;
    return services;
}

std::atomic<UiServices*> g_current{nullptr};

QMessageBox::Icon ToQt(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQt(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MessageButtons::RetryCancel:
            return QMessageBox::Retry | QMessageBox::Cancel;
        case MessageButtons::Ok:
            break;
    }
    return QMessageBox::Ok;
}

// A button not listed here becomes kIdCancel, so an unexpected result reads as a refusal and not
// as consent.
int FromQt(int button) {
    switch (button) {
        case QMessageBox::Ok:
            return kIdOk;
        case QMessageBox::Yes:
            return kIdYes;
        case QMessageBox::No:
            return kIdNo;
        case QMessageBox::Retry:
            return kIdRetry;
        case QMessageBox::Abort:
            return kIdAbort;
        case QMessageBox::Ignore:
            return kIdIgnore;
        default:
            return kIdCancel;
    }
}

}  // namespace

int QtUiServices::MessageBox(QWidget* parent, const QString& text, const QString& caption,
                             MessageButtons buttons, MessageIcon icon) {
    QMessageBox box(ToQt(icon), caption, text, ToQt(buttons), parent);
    return FromQt(box.exec());
}

int QtUiServices::ExecDialog(QDialog& dialog) { return dialog.exec(); }

// The desktop offers no named event sounds; the beep stands in for all of them.
void QtUiServices::PlaySystemSound(const QString&) { QApplication::beep(); }

void QtUiServices::Beep() { QApplication::beep(); }

bool QtUiServices::OpenDocument(const QString& target) {
    // The target goes to the desktop as one address, never through a command line.
    const QUrl url =
        QFileInfo::exists(target) ? QUrl::fromLocalFile(target) : QUrl::fromUserInput(target);
    // True means that the desktop accepted the request; openUrl does not wait for the program to
    // show the document.
    return url.isValid() && QDesktopServices::openUrl(url);
}

UiServices& CurrentUi() {
    // Loaded once, so the null test and the dereference use the same pointer even when another
    // thread changes it in between.
    UiServices* current = g_current.load();
    return current ? *current : DesktopUi();
}

void SetCurrentUi(UiServices* services) { g_current = services; }

}  // namespace pallix::platform
