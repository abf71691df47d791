/*
 * Finds the socket of the running instance and exchanges one message for a one-byte answer. The
 * socket path joins a folder closed to other users with a tag hashed from the settings location,
 * so processes of one user with the same profile and environment arrive at the same path. Send
 * encodes the message before it connects, and one time limit covers connecting, writing and
 * reading.
 */
#include "services/HandBackClient.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <algorithm>
#include <cerrno>

#include "platform/qt/SettingsStore.h"

namespace pallix {

namespace {

// A tag of the settings profile in force, so that a trial profile runs an instance of its
// own beside the user's.
QString ProfileTag() {
    const QByteArray where = QFile::encodeName(platform::SettingsStore::Profile().Location());
    return QString::fromLatin1(
        QCryptographicHash::hash(where, QCryptographicHash::Sha1).toHex().left(16));
}

std::vector<std::uint8_t> Encode(HandBackKind kind, const QString& path) {
    // A relative path is resolved here, against this process's working directory, because the
    // receiver may run in another one. An empty path stays empty, as Activate requires.
    const QByteArray name =
        path.isEmpty() ? QByteArray() : QFile::encodeName(QFileInfo(path).absoluteFilePath());
    return EncodeHandBack(kind, std::string_view(name.constData(), name.size()));
}

}  // namespace

QString HandBackClient::RuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsPrivateFolder(runtime)) return runtime;
    return PrivateFolder(QDir::tempPath());
}

QString HandBackClient::DefaultServerPath() {
    const QString folder = RuntimeFolder();
    if (folder.isEmpty()) return {};
    return QDir(folder).filePath(QStringLiteral("pallix-") + ProfileTag() +
                                 QStringLiteral(".socket"));
}

bool HandBackClient::IsPrivateFolder(const QString& path) {
    struct stat info {};
    // lstat looks at a link itself, so a link to a folder fails the directory test. Any permission
    // bit for group or others fails the mask: 0700 & 077 is 0, but 0750 & 077 is 050.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

QString HandBackClient::PrivateFolder(const QString& base) {
    const QString folder =
        QDir(base).filePath(QStringLiteral("pallix-") + QString::number(::geteuid()));
    // An existing folder isn't an error yet; the check below decides whether it may be used.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) return {};
    return IsPrivateFolder(folder) ? folder : QString();
}

HandBackClient::Result HandBackClient::Send(const QString& serverPath, HandBackKind kind,
                                            const QString& path, int timeoutMs) {
    if (serverPath.isEmpty()) return Result::NoServer;
    const std::vector<std::uint8_t> bytes = Encode(kind, path);
    if (bytes.empty()) return Result::NoAnswer;
    QElapsedTimer clock;
    clock.start();
    // What is left of the shared limit: if connecting took 1200 of 5000 ms, writing and reading
    // have 3800 ms together. The floor of 0 matters because Qt takes -1 as waiting without limit.
    const auto remaining = [&] {
        return static_cast<int>(std::max<qint64>(0, timeoutMs - clock.elapsed()));
    };
    QLocalSocket socket;
    socket.connectToServer(serverPath);
    if (!socket.waitForConnected(remaining())) return Result::NoServer;
    const auto size = static_cast<qint64>(bytes.size());
    if (socket.write(reinterpret_cast<const char*>(bytes.data()), size) != size)
        return Result::NoAnswer;
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(remaining())) return Result::NoAnswer;
    // Buffered bytes are checked first, since waitForReadyRead waits for new data and could time
    // out on an answer that has already arrived.
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(remaining())) return Result::NoAnswer;
    char answer = 0;
    if (socket.read(&answer, 1) != 1) return Result::NoAnswer;
    return static_cast<std::uint8_t>(answer) == kHandBackAnswer ? Result::Answered
                                                                : Result::NoAnswer;
}

bool HandBackClient::SendHandBack(const QString& serverPath, HandBackKind kind, const QString& path,
                                  int timeoutMs) {
    return Send(serverPath, kind, path, timeoutMs) == Result::Answered;
}

}  // namespace pallix
