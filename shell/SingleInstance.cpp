#include "shell/SingleInstance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "platform/qt/UiServices.h"

namespace pallix {

namespace {

// The framework's application title, the caption of messages before the settings key
// names the program.
constexpr char kStartCaption[] = "Pallix Pro 4";
// How long a second start keeps trying while the first one is still setting up.
constexpr int kStartPatienceMs = 5000;
constexpr int kRetryPauseMs = 100;

std::optional<uid_t> SocketPeerUid(qintptr descriptor) {
#if defined(SO_PEERCRED)
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) !=
            0 ||
        length != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (getpeereid(static_cast<int>(descriptor), &uid, &gid) != 0) return std::nullopt;
    return uid;
#endif
}

// Whether the running instance may act on the path: an absolute path naming an existing
// regular file the user can read; a readout must also be the user's own file, as a data
// file just saved by one of the user's applets is.
bool AcceptablePath(HandBackKind kind, const QString& path) {
    if (!QDir::isAbsolutePath(path)) return false;
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (kind == HandBackKind::Readout && info.st_uid != ::geteuid()) return false;
    return ::access(name.constData(), R_OK) == 0;
}

QString LockPath(const QString& serverPath) { return serverPath + QStringLiteral(".lock"); }

}  // namespace

struct SingleInstance::Client {
    HandBackParser parser;
};

SingleInstance::SingleInstance(QObject* parent)
    : SingleInstance(HandBackClient::DefaultServerPath(), parent) {}

SingleInstance::SingleInstance(const QString& serverPath, QObject* parent)
    : QObject(parent), serverPath_(serverPath), peerUid_(SocketPeerUid) {}

SingleInstance::~SingleInstance() {
    // The clients' sockets go with the server and must not call back into a half-gone
    // object on their way.
    if (server_) {
        for (QLocalSocket* socket : server_->findChildren<QLocalSocket*>())
            socket->disconnect(this);
        server_->close();
    }
    server_.reset();
    clients_.clear();
}

bool SingleInstance::IsListening() const { return server_ && server_->isListening(); }

bool SingleInstance::CheckSingleInstance() {
    const auto fail = [this] {
        server_.reset();
        lock_.reset();
        platform::CurrentUi().MessageBox(
            nullptr, QString::fromLatin1(kFailedToRegister), QString::fromLatin1(kStartCaption),
            platform::MessageButtons::Ok, platform::MessageIcon::Error);
        return false;
    };
    if (serverPath_.isEmpty()) return fail();

    lock_ = std::make_unique<QLockFile>(LockPath(serverPath_));
    // Held for as long as the program runs; only a holder that is gone leaves it stale.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        if (lock_->error() != QLockFile::LockFailedError) return fail();
        lock_.reset();
        return false;
    }

    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->setMaxPendingConnections(kMaxConnections);
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    // A socket left behind by an instance that crashed: the lock says nobody serves it.
    QLocalServer::removeServer(serverPath_);
    if (!server_->listen(serverPath_)) return fail();
    return true;
}

bool SingleInstance::SendToRunning(const QString& file, const QString& serverPath) {
    const HandBackKind kind = file.isEmpty() ? HandBackKind::Activate : HandBackKind::Open;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const HandBackClient::Result result =
            HandBackClient::Send(serverPath, kind, file, kConnectionDeadlineMs);
        if (result != HandBackClient::Result::NoServer)
            return result == HandBackClient::Result::Answered;
        // The first instance holds the lock before it listens; without a lock nobody is
        // coming.
        if (serverPath.isEmpty() || !QFileInfo::exists(LockPath(serverPath)) ||
            clock.elapsed() >= kStartPatienceMs)
            return false;
        QThread::msleep(kRetryPauseMs);
    }
}

void SingleInstance::OnNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        const std::optional<uid_t> uid = peerUid_(socket->socketDescriptor());
        if (!uid || *uid != ::geteuid() ||
            clients_.size() >= static_cast<std::size_t>(kMaxConnections)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        clients_[socket] = std::make_unique<Client>();
        socket->setReadBufferSize(static_cast<qint64>(kMaxHandBackMessage));
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // What came before the sender hung up still counts.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            OnReadyRead(socket);
            Drop(socket);
        });
        // A sender that never finishes is not waited for.
        QTimer::singleShot(deadlineMs_, socket, [this, socket] {
            if (clients_.count(socket) != 0)
                Drop(socket);
            else
                socket->abort();
        });
        if (socket->bytesAvailable() > 0) OnReadyRead(socket);
    }
}

void SingleInstance::OnReadyRead(QLocalSocket* socket) {
    const auto found = clients_.find(socket);
    if (found == clients_.end()) return;
    HandBackParser& parser = found->second->parser;
    char buffer[1024];
    while (parser.GetState() == HandBackParser::State::Incomplete) {
        const qint64 read = socket->read(buffer, sizeof buffer);
        if (read <= 0) break;
        parser.Feed(reinterpret_cast<const std::uint8_t*>(buffer), static_cast<std::size_t>(read));
    }
    if (parser.GetState() == HandBackParser::State::Malformed)
        Drop(socket);
    else if (parser.GetState() == HandBackParser::State::Complete)
        Accept(socket, parser.Message());
}

void SingleInstance::Accept(QLocalSocket* socket, const HandBackMessage& message) {
    const HandBackKind kind = message.kind;
    const int kindCode = static_cast<int>(kind);
    const QString path = QFile::decodeName(
        QByteArray(message.path.data(), static_cast<qsizetype>(message.path.size())));
    const bool act =
        kind == HandBackKind::Activate || (!path.isEmpty() && AcceptablePath(kind, path));

    // Whatever follows the message is not read; the sender hears that it was taken.
    clients_.erase(socket);
    socket->disconnect(this);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    const char answer = static_cast<char>(kHandBackAnswer);
    socket->write(&answer, 1);
    socket->disconnectFromServer();
    if (socket->state() == QLocalSocket::UnconnectedState) socket->deleteLater();

    // Opening a file may show messages of its own; the socket's handler is left first.
    if (act)
        QMetaObject::invokeMethod(
            this, [this, kindCode, path] { emit HandBack(kindCode, path); }, Qt::QueuedConnection);
    else if (!path.isEmpty())
        QMetaObject::invokeMethod(
            this, [this, kindCode, path] { emit HandBackRefused(kindCode, path); },
            Qt::QueuedConnection);
}

void SingleInstance::Drop(QLocalSocket* socket) {
    if (clients_.erase(socket) == 0) return;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

}  // namespace pallix
