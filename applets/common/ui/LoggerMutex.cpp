/*
 * Guards the applet's start with a lock file in a folder. StartOnlyInstance takes the lock and
 * turns the outcome into going on or ending. The lock goes with the TLoggerMutex object, which
 * therefore has to live as long as the applet runs.
 */
#include "applets/common/ui/LoggerMutex.h"

#include <QDir>

#include "services/HandBackClient.h"

namespace pallix::applets {

TLoggerMutex::TLoggerMutex(QString folder) : folder_(std::move(folder)) {}

TLoggerMutex::~TLoggerMutex() = default;

QString TLoggerMutex::DefaultFolder() { return HandBackClient::RuntimeFolder(); }

TLoggerMutex::Result TLoggerMutex::Take() {
    // A second call keeps the lock it has; replacing the QLockFile below would release it.
    if (Taken()) return Result::Taken;
    if (folder_.isEmpty()) {
        error_ = QStringLiteral("No private folder for the lock.");
        return Result::Failed;
    }
    lock_ = std::make_unique<QLockFile>(QDir(folder_).filePath(QLatin1String(kName)));
    // Held for as long as the applet runs; only a holder that is gone leaves it stale.
    lock_->setStaleLockTime(0);
    // Zero means one try without waiting.
    if (lock_->tryLock(0)) return Result::Taken;
    // Read before the reset destroys the object that holds it.
    const QLockFile::LockError error = lock_->error();
    lock_.reset();
    if (error == QLockFile::LockFailedError) return Result::Held;
    error_ = error == QLockFile::PermissionError
                 ? QStringLiteral("Access is denied.")
                 : QStringLiteral("The lock file could not be made.");
    return Result::Failed;
}

bool TLoggerMutex::Taken() const { return lock_ && lock_->isLocked(); }

bool StartOnlyInstance(TLoggerMutex& mutex, AppletUi& ui) {
    switch (mutex.Take()) {
        case TLoggerMutex::Result::Held:
            ui.ShowWarning(TLoggerMutex::kAlreadyRunning);
            return false;
        // Only a lock known to be held elsewhere ends the applet; a failure just shows its reason.
        case TLoggerMutex::Result::Failed:
            ui.ShowError(TLoggerMutex::kSetupError + mutex.ErrorText().toStdString());
            return true;
        case TLoggerMutex::Result::Taken:
            break;
    }
    return true;
}

}  // namespace pallix::applets
