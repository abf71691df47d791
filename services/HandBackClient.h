// The client side of Pallix's channel: where the running Pallix of this user and settings
// profile listens, and sending it one message. A second start of Pallix and the applets
// handing back a saved data file both use it.
#pragma once

#include <QString>

#include "services/HandBackMessage.h"

namespace pallix {

class HandBackClient {
  public:
    enum class Result { Answered, NoServer, NoAnswer };

    // A client that has not finished its message by then is dropped by the server.
    static constexpr int kDeadlineMs = 5000;

    // The socket path of this user's channel for the settings profile in force, in
    // RuntimeFolder(); empty when no private folder can be had.
    static QString DefaultServerPath();
    // $XDG_RUNTIME_DIR when that is a private folder, else a private folder under the
    // temporary folder; empty when neither can be had.
    static QString RuntimeFolder();
    // A folder "pallix-<uid>" under base that only this user can reach, made when
    // missing; empty when it exists but is not a folder of this user's with no access for
    // others (a link is not followed).
    static QString PrivateFolder(const QString& base);
    // Whether path is a real folder of this user's that nobody else may enter.
    static bool IsPrivateFolder(const QString& path);

    // Sends one message to the instance listening at serverPath and waits at most
    // timeoutMs for its answer. A relative path is made absolute first; a message that
    // cannot be encoded counts as not answered.
    static Result Send(const QString& serverPath, HandBackKind kind, const QString& path,
                       int timeoutMs = kDeadlineMs);
    // True when it answered.
    static bool SendHandBack(const QString& serverPath, HandBackKind kind, const QString& path,
                             int timeoutMs = kDeadlineMs);
};

}  // namespace pallix
