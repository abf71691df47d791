// One Pallix per user and settings profile. The first start holds a lock file and listens
// on a local socket that only its user can reach; a second start hands its file (or just
// the wish to come forward) to it and ends, and the applets hand back the data files they
// saved over the same socket (services/HandBackClient.h). What arrives is checked before
// the window hears of it.
#pragma once

#include <sys/types.h>

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "services/HandBackClient.h"
#include "services/HandBackMessage.h"

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace pallix {

class SingleInstance : public QObject {
    Q_OBJECT

  public:
    // The user id of the process at the other end of a connected local socket; nullopt
    // when it cannot be told.
    using PeerUidReader = std::function<std::optional<uid_t>(qintptr descriptor)>;

    static constexpr char kFailedToRegister[] = "Failed to register window class!";
    // A client that has not finished its message by then is dropped.
    static constexpr int kConnectionDeadlineMs = HandBackClient::kDeadlineMs;
    // More clients at once than any start-up or applet makes are turned away.
    static constexpr int kMaxConnections = 8;

    // The channel of this user and settings profile.
    explicit SingleInstance(QObject* parent = nullptr);
    // A channel at the given socket path (tests, or a folder of one's own).
    explicit SingleInstance(const QString& serverPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The kinds of message, as the HandBack signal gives them.
    static constexpr int kActivate = static_cast<int>(HandBackKind::Activate);
    static constexpr int kOpen = static_cast<int>(HandBackKind::Open);
    static constexpr int kReadout = static_cast<int>(HandBackKind::Readout);

    // True when no other instance runs: this one then listens. False when the program must
    // end: another instance runs (SendToRunning hands it the command line), or the channel
    // could not be set up, which is reported.
    bool CheckSingleInstance();
    bool IsListening() const;
    const QString& ServerPath() const { return serverPath_; }

    // Replaces the way the peer's user id is read (tests).
    void SetPeerUidReader(PeerUidReader reader) { peerUid_ = std::move(reader); }
    // How long a client may take over its message (tests shorten it).
    void SetConnectionDeadlineMs(int ms) { deadlineMs_ = ms; }

    // A second start's hand-over: file to open (a plain start when empty, which only
    // brings the running window forward), waiting while the first instance is still on
    // its way to listening; true when it answered.
    static bool SendToRunning(const QString& file,
                              const QString& serverPath = HandBackClient::DefaultServerPath());

  signals:
    // A message that passed the checks (kind kActivate, kOpen or kReadout), on the window
    // thread after it was answered. The path is empty for kActivate.
    void HandBack(int kind, const QString& path);
    // A message from the user's own process whose path failed the checks; nothing of it
    // is done.
    void HandBackRefused(int kind, const QString& path);

  private:
    struct Client;

    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);
    void Accept(QLocalSocket* socket, const HandBackMessage& message);
    void Drop(QLocalSocket* socket);

    QString serverPath_;
    PeerUidReader peerUid_;
    int deadlineMs_ = kConnectionDeadlineMs;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
    std::map<QLocalSocket*, std::unique_ptr<Client>> clients_;
};

}  // namespace pallix
