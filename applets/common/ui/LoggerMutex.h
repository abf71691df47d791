// The lock that lets one logger applet run at a time for a user: Cressel and Dialux take
// the same one. Taking it is one atomic step, so two applets started together cannot both
// get it; a lock left by an applet that is gone is taken over.
#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

#include "applets/common/AppletUi.h"

namespace pallix::applets {

class TLoggerMutex {
  public:
    static constexpr const char* kName = "_Tulka_Logger_mutex_";
    static constexpr const char* kAlreadyRunning = "Tulka logger program already running";
    static constexpr const char* kSetupError = "Error setting up application: ";

    enum class Result { Taken, Held, Failed };

    // The lock in folder; by default the user's private runtime folder.
    explicit TLoggerMutex(QString folder = DefaultFolder());
    ~TLoggerMutex();
    TLoggerMutex(const TLoggerMutex&) = delete;
    TLoggerMutex& operator=(const TLoggerMutex&) = delete;

    static QString DefaultFolder();

    // Held: another applet has it. Failed: the lock could not be made, ErrorText says why.
    Result Take();
    bool Taken() const;
    const QString& ErrorText() const { return error_; }

  private:
    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QString error_;
};

// Takes the lock at an applet's start: false, after the warning, when another logger
// applet runs and this one must end; a lock that cannot be made is reported and the
// applet goes on without it.
bool StartOnlyInstance(TLoggerMutex& mutex, AppletUi& ui);

}  // namespace pallix::applets
