// The single-instance channel: the message format and its parser, and a running instance
// served in-process by clients on other threads or by raw sockets that misbehave.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "services/HandBackMessage.h"
#include "shell/SingleInstance.h"

namespace pallix::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Raw(), Header() and Message() put bytes together by hand and check nothing, so that tests can
// send what EncodeHandBack() refuses to build.
Bytes Raw(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Eight bytes: four of magic, version, kind, then the path length with its low byte first. A path
// of 10 bytes gives 0A 00, and 0xFFFF is the largest length the two bytes can hold.
Bytes Header(std::uint8_t version, std::uint8_t kind, std::size_t length) {
    Bytes bytes = Raw("PXHB");
    bytes.insert(bytes.end(), {version, kind, static_cast<std::uint8_t>(length & 0xFF),
                               static_cast<std::uint8_t>(length >> 8)});
    return bytes;
}

// The length is taken from the path itself, so a message built here can be wrong in its kind or
// its path but not in its length.
Bytes Message(std::uint8_t kind, const std::string& path) {
    Bytes bytes = Header(1, kind, path.size());
    bytes.insert(bytes.end(), path.begin(), path.end());
    return bytes;
}

// ---- the format ----

TEST(HandBackMessageTest, EveryKindTravelsWholeAndBytewise) {
    // The slash and kMaxHandBackPath - 1 letters make exactly the longest path allowed. The next
    // test refuses one byte more.
    const std::string longest = "/" + std::string(kMaxHandBackPath - 1, 'p');
    const HandBackMessage cases[] = {
        {HandBackKind::Activate, ""},
        {HandBackKind::Open, "/home/ann/Vexo 1.dtf"},
        {HandBackKind::Readout, "/home/ann/Readouts/Vexo_0001.dtf"},
        {HandBackKind::Readout, ""},
        {HandBackKind::Readout, longest},
    };
    for (const HandBackMessage& message : cases) {
        // Cut to 40 characters so that a failure with the longest path stays readable.
        SCOPED_TRACE(message.path.substr(0, 40));
        Bytes bytes = EncodeHandBack(message.kind, message.path);
        // Header and path and nothing else: no zero ends the path, its length does.
        ASSERT_EQ(bytes.size(), kHandBackHeaderSize + message.path.size());
        EXPECT_EQ(DecodeHandBack(bytes.data(), bytes.size()), message);

        // A byte at a time, with the start of a second message behind it: the parser
        // stops at the end of the first.
        const Bytes next = EncodeHandBack(HandBackKind::Activate, "");
        bytes.insert(bytes.end(), next.begin(), next.end());
        HandBackParser parser;
        std::size_t used = 0;
        // Feed() returns how many bytes it took. Once the first message is complete it takes none,
        // so the sum stops at that message's length although the loop goes on through the second.
        for (std::uint8_t byte : bytes) used += parser.Feed(&byte, 1);
        EXPECT_EQ(parser.GetState(), HandBackParser::State::Complete);
        EXPECT_EQ(used, bytes.size() - next.size());
        EXPECT_EQ(parser.Message(), message);
    }
}

TEST(HandBackMessageTest, AnythingMalformedIsRefused) {
    // Byte 3 of the path, the p of /tmp, becomes zero. The length still says 6, so the content
    // alone is at fault.
    Bytes zeroInside = Message(3, "/tmp/a");
    zeroInside[kHandBackHeaderSize + 3] = 0;
    const std::pair<const char*, Bytes> cases[] = {
        {"other magic", Raw("GET / HTTP/1.0\r\n\r\n")},
        {"version 2", Header(2, 3, 0)},
        {"kind 0", Header(1, 0, 0)},
        {"kind 4", Header(1, 4, 0)},
        {"activate with a path", Message(1, "/tmp/a")},
        {"open without a path", Header(1, 2, 0)},
        {"path too long", Header(1, 3, kMaxHandBackPath + 1)},
        {"zero in the path", zeroInside},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(DecodeHandBack(bytes.data(), bytes.size()));
        HandBackParser parser;
        // Several of these cases are a bare header. The parser must refuse them from the header
        // alone, without waiting for a path: with a length of kMaxHandBackPath + 1 and no path
        // byte sent, the state is already Malformed, not Incomplete.
        parser.Feed(bytes.data(), bytes.size());
        EXPECT_EQ(parser.GetState(), HandBackParser::State::Malformed);
        // Once refused, nothing more is taken.
        EXPECT_EQ(parser.Feed(bytes.data(), bytes.size()), 0u);
    }
    // A stranger is turned away at its first byte; a cut message is merely incomplete.
    HandBackParser stranger;
    const Bytes http = Raw("GET /");
    // The magic begins with P, so the G settles it: one byte is taken and the other four are left.
    EXPECT_EQ(stranger.Feed(http.data(), http.size()), 1u);
    const Bytes cut = Message(2, "/tmp/a.dtf");
    EXPECT_FALSE(DecodeHandBack(cut.data(), cut.size() - 1));
    // One byte too many. DecodeHandBack() wants exactly one message, whereas the parser would stop
    // at the end of the first and leave the rest.
    const Bytes trailing = [&] {
        Bytes b = cut;
        b.push_back('x');
        return b;
    }();
    EXPECT_FALSE(DecodeHandBack(trailing.data(), trailing.size()));

    // Encoding keeps the same rules as decoding and reports a refusal as an empty vector, which no
    // valid message can be, since each has at least its header.
    EXPECT_TRUE(
        EncodeHandBack(HandBackKind::Readout, std::string(kMaxHandBackPath + 1, 'a')).empty());
    // The length is given because a plain literal would end at the zero and leave the valid path
    // /a.
    EXPECT_TRUE(EncodeHandBack(HandBackKind::Readout, std::string("/a\0b", 4)).empty());
    EXPECT_TRUE(EncodeHandBack(HandBackKind::Activate, "/a").empty());
    EXPECT_TRUE(EncodeHandBack(HandBackKind::Open, "").empty());
}

// ---- the channel ----

// No wait here ends by the clock unless the channel is broken.
constexpr int kBoundMs = 30000;
// A connection deadline no test lives to see.
constexpr int kNeverMs = 10 * kBoundMs;

// A client on a bare socket, for senders no well-behaved program would be.
class RawClient {
  public:
    // Connecting does not need the server to run: the kernel queues the connection until the event
    // loop accepts it. A test can therefore open clients on the thread that also serves them. The
    // zeroed address supplies the zero after the name, provided path is shorter than sun_path.
    explicit RawClient(const QString& path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), name.size());
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { ::close(fd_); }
    bool Connected() const { return connected_; }
    // MSG_NOSIGNAL turns a send to a server that has hung up into a failed assertion; otherwise
    // SIGPIPE would end the whole test program. The send blocks the thread that serves, so the
    // bytes must fit the socket's buffer.
    void Send(const Bytes& bytes) {
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    // What the server sent before it hung up, serving events meanwhile; nullopt when it
    // neither answered nor hung up in time.
    std::optional<std::string> Outcome(int ms = kBoundMs) {
        // An empty string and nullopt mean different things to the tests: the first is a hang-up
        // without an answer, the second a connection still open when time ran out.
        std::string received;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            // The server lives on this thread, so its events and the socket take turns in short
            // steps. Waiting on the socket alone would keep the server from ever replying.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            pollfd wait{fd_, POLLIN, 0};
            if (::poll(&wait, 1, 5) <= 0) continue;
            char buffer[64];
            const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
            // Zero is an orderly close. A negative result counts as a hang-up too, since closing a
            // socket with unread bytes can reset the other end. What arrived earlier is still
            // returned.
            if (got <= 0) return received;
            received.append(buffer, static_cast<std::size_t>(got));
        }
        return std::nullopt;
    }

  private:
    int fd_ = -1;
    bool connected_ = false;
};

// One HandBack signal as delivered. The kind stays an int, as the signal carries it, and is
// compared with SingleInstance's constants.
struct Received {
    int kind;
    QString path;
    bool operator==(const Received&) const = default;
};

// Found by GoogleTest through the argument's namespace; it makes a failed comparison show kind and
// path.
void PrintTo(const Received& r, std::ostream* out) {
    *out << "{" << r.kind << ", " << r.path.toStdString() << "}";
}

// A running instance on the test's own thread, with its socket and lock in a temporary folder, so
// that a Pallix the user has open is not touched. What it hands back is collected in received.
class HandBackChannelTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(files_.isValid());
        serverPath = files_.filePath(QStringLiteral("pallix.socket"));
        instance = std::make_unique<SingleInstance>(serverPath);
        // Connected before the channel opens, so the record is complete from the first message on.
        QObject::connect(instance.get(), &SingleInstance::HandBack,
                         [this](int kind, const QString& path) {
                             received.push_back({kind, path});
                         });
        ASSERT_TRUE(instance->CheckSingleInstance());
        ASSERT_TRUE(instance->IsListening());
        dataFile = File(QStringLiteral("Vexo_0001.dtf"));
    }
    void TearDown() override {
        // Destroyed here and not with the members: those go in reverse order, which would take the
        // folder and received away while the instance, whose signal writes to received, still
        // existed.
        instance.reset();
        ShellTest::TearDown();
    }

    // The file is closed when this returns, so it is on disk before its path is sent. Its contents
    // are a mere placeholder.
    QString File(const QString& name) {
        const QString path = files_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
        return path;
    }
    QString Path(const QString& name) const { return files_.filePath(name); }
    // SendHandBack() waits for an answer that comes from this thread's event loop. Called directly
    // it would block the very thread it waits for, hence ServeWhile().
    bool Send(HandBackKind kind, const QString& path) {
        return ServeWhile([&] { return HandBackClient::SendHandBack(serverPath, kind, path); });
    }

    QString serverPath;
    QString dataFile;
    std::unique_ptr<SingleInstance> instance;
    std::vector<Received> received;

  private:
    QTemporaryDir files_;
};

TEST_F(HandBackChannelTest, AnAppletsDataFileIsAnsweredThenOpened) {
    EXPECT_TRUE(Send(HandBackKind::Readout, dataFile));
    EXPECT_EQ(received, (std::vector<Received>{{SingleInstance::kReadout, dataFile}}));
}

TEST_F(HandBackChannelTest, AHandBackNamingNoFileOfTheUsersIsAnsweredButNotOpened) {
    ASSERT_TRUE(QDir(Path({})).mkdir(QStringLiteral("Folder.dtf")));
    const QString strangers = File(QStringLiteral("Stranger.dtf"));
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(strangers).constData(), 65534, 65534), 0);
    }
    // A pipe with a data file's name. Opening one for reading blocks until somebody writes, so a
    // check that simply opened the path would hang the instance.
    const QString fifo = Path(QStringLiteral("Pipe.dtf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Giving a file to another user takes root. Without it the missing file stands in, so the
    // table keeps its shape.
    const QString cases[] = {
        Path(QStringLiteral("Folder.dtf")),
        Path(QStringLiteral("Missing.dtf")),
        fifo,
        root ? strangers : Path(QStringLiteral("Missing.dtf")),
        QString(),  // an empty path is ignored
    };
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        // True although nothing is opened: the answer tells the sender that its message was taken,
        // not that the file was any good.
        EXPECT_TRUE(Send(HandBackKind::Readout, path));
        // What follows is served: only it arrives.
        EXPECT_TRUE(Send(HandBackKind::Readout, dataFile));
        EXPECT_EQ(received, (std::vector<Received>{{SingleInstance::kReadout, dataFile}}));
        received.clear();
    }
    // A path without its folder means nothing to the running instance, wherever it runs.
    const QString previous = QDir::currentPath();
    // The file does exist under this relative name from here, so it is refused for lacking a
    // folder and not for being missing. The raw client sends the name exactly as written.
    QDir::setCurrent(Path({}));
    RawClient relative(serverPath);
    relative.Send(Message(3, "Vexo_0001.dtf"));
    EXPECT_EQ(relative.Outcome(), std::string(1, static_cast<char>(kHandBackAnswer)));
    // The current directory belongs to the whole process, so it is put back before the test goes
    // on.
    QDir::setCurrent(previous);
    EXPECT_TRUE(Send(HandBackKind::Readout, dataFile));
    EXPECT_EQ(received, (std::vector<Received>{{SingleInstance::kReadout, dataFile}}));
    received.clear();

    // A second start may open a file the user can read though it is someone else's.
    if (root) {
        EXPECT_TRUE(Send(HandBackKind::Open, strangers));
        EXPECT_EQ(received, (std::vector<Received>{{SingleInstance::kOpen, strangers}}));
    }
}

TEST_F(HandBackChannelTest, AnotherUsersProcessIsNotServed) {
    // Another user's id, and no id at all: a peer that cannot be identified is treated like a
    // stranger.
    const std::optional<uid_t> peers[] = {65534u, std::nullopt};
    for (const std::optional<uid_t>& peer : peers) {
        instance->SetPeerUidReader([peer](qintptr) { return peer; });
        EXPECT_FALSE(Send(HandBackKind::Readout, dataFile));
        // Refused as well, though it names no file: who is asking is what counts, not what is
        // asked.
        EXPECT_FALSE(Send(HandBackKind::Activate, {}));
    }
    EXPECT_TRUE(received.empty());
    // With the user's own id the same instance serves again, so the refusals above came from the
    // id and left nothing behind.
    instance->SetPeerUidReader([](qintptr) { return std::optional<uid_t>(::geteuid()); });
    EXPECT_TRUE(Send(HandBackKind::Readout, dataFile));
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(HandBackChannelTest, GarbageIsDroppedUnansweredAndTheChannelServesOn) {
    // The header announces 65535 bytes and 70000 are sent in all, more than the 65543 that header
    // and path would need. The refusal is therefore due to the length and not to missing bytes.
    Bytes oversized = Header(1, 3, 0xFFFF);
    oversized.resize(70000, 'a');
    const std::pair<const char*, Bytes> cases[] = {
        {"a stranger's protocol", Raw("GET / HTTP/1.0\r\n\r\n")},
        {"a path longer than any", oversized},
        {"a zero inside the path", Message(3, std::string("/tmp\0/x", 7))},
        {"a message of a later version", Header(2, 1, 0)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        RawClient client(serverPath);
        ASSERT_TRUE(client.Connected());
        client.Send(bytes);
        // Hung up on without the answer byte. A nullopt would mean that the server was still
        // waiting for more.
        EXPECT_EQ(client.Outcome(), std::string());
    }
    // A message whose sender hangs up at once is still taken.
    {
        // The client is closed at the end of the block, before the event loop has run. Its message
        // waits in the socket's buffer and is read afterwards, when nobody is left to take the
        // answer.
        RawClient client(serverPath);
        client.Send(Message(3, dataFile.toStdString()));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, kBoundMs));
    EXPECT_TRUE(Send(HandBackKind::Activate, {}));
    EXPECT_EQ(received, (std::vector<Received>{{SingleInstance::kReadout, dataFile},
                                               {SingleInstance::kActivate, QString()}}));
}

TEST_F(HandBackChannelTest, ASlowSenderHoldsNobodyUp) {
    // Keeps the deadline from ending the slow connection, so the pause between the two halves may
    // last as long as the other sender needs.
    instance->SetConnectionDeadlineMs(kNeverMs);
    const Bytes message = Message(3, dataFile.toStdString());
    // Taken first, its message half sent.
    RawClient slow(serverPath);
    // Five bytes are the magic and the version: valid so far, but short of a header, so the parser
    // has to wait.
    slow.Send(Bytes(message.begin(), message.begin() + 5));
    // The window thread serves others meanwhile.
    EXPECT_TRUE(Send(HandBackKind::Activate, {}));
    slow.Send(Bytes(message.begin() + 5, message.end()));
    EXPECT_EQ(slow.Outcome(), std::string(1, static_cast<char>(kHandBackAnswer)));
    // The answer goes out before the file is handed on, so having seen it does not yet mean that
    // the signal has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, kBoundMs));
    EXPECT_EQ(received, (std::vector<Received>{{SingleInstance::kActivate, QString()},
                                               {SingleInstance::kReadout, dataFile}}));
}

TEST_F(HandBackChannelTest, AFullChannelTurnsTheNextSenderAwayAtOnce) {
    // Nobody's time is up while the test runs: a sender that is hung up on was turned away.
    instance->SetConnectionDeadlineMs(kNeverMs);
    std::vector<std::unique_ptr<RawClient>> idle;
    // These connections are merely queued by the kernel. The instance accepts them in order once
    // Outcome() runs its events, so the one made last is the one too many.
    for (int i = 0; i < SingleInstance::kMaxConnections; ++i)
        idle.push_back(std::make_unique<RawClient>(serverPath));
    RawClient oneTooMany(serverPath);
    EXPECT_EQ(oneTooMany.Outcome(), std::string());
    // Those taken are still heard.
    idle.back()->Send(Message(3, dataFile.toStdString()));
    EXPECT_EQ(idle.back()->Outcome(), std::string(1, static_cast<char>(kHandBackAnswer)));
}

TEST_F(HandBackChannelTest, IdleSendersAreDroppedWhenTheirTimeIsUpAndFreeTheChannel) {
    instance->SetConnectionDeadlineMs(100);
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < SingleInstance::kMaxConnections; ++i)
        idle.push_back(std::make_unique<RawClient>(serverPath));
    // Stops at the first failure, as each client that is not dropped would cost the full bound.
    for (auto& client : idle) ASSERT_EQ(client->Outcome(), std::string());
    // Their places are free again, though none of them has hung up.
    instance->SetConnectionDeadlineMs(kNeverMs);
    EXPECT_TRUE(Send(HandBackKind::Readout, dataFile));
    EXPECT_EQ(received, (std::vector<Received>{{SingleInstance::kReadout, dataFile}}));
}

TEST_F(HandBackChannelTest, ASecondStartHandsOverItsFileAndEnds) {
    // Does what a second program start does, on another thread: it tries to become the instance
    // and, when refused, hands its file over. The result is true when both went that way. Without
    // a file the running instance is asked to come forward.
    const auto secondStart = [&](const QString& file) {
        return ServeWhile([&] {
            SingleInstance second(serverPath);
            const bool alone = second.CheckSingleInstance();
            return !alone && SingleInstance::SendToRunning(file, serverPath);
        });
    };
    EXPECT_TRUE(secondStart(dataFile));
    EXPECT_TRUE(secondStart(QString()));
    EXPECT_EQ(received, (std::vector<Received>{{SingleInstance::kOpen, dataFile},
                                               {SingleInstance::kActivate, QString()}}));
    // Finding another instance is an ordinary outcome, so no message box appears.
    EXPECT_TRUE(ui.messages.empty());
    // The first instance still holds the channel.
    EXPECT_TRUE(instance->IsListening());
}

// A file opened from the desktop while the first Pallix is still starting: it holds the
// lock but does not listen yet, for longer than a blink. The lock stays held throughout,
// as the first one's does; its channel is served by hand here.
TEST_F(HandBackChannelTest, ASecondStartWaitsForAFirstThatIsStillSettingUp) {
    // Frees the lock and the socket, which this test then takes over one at a time.
    instance.reset();
    // Must be the name the instance itself uses for its lock, the server path with .lock added, or
    // the sender would not see that somebody is starting.
    QLockFile starting(serverPath + QStringLiteral(".lock"));
    ASSERT_TRUE(starting.tryLock(0));
    auto sent = std::async(std::launch::async,
                           [&] { return SingleInstance::SendToRunning(dataFile, serverPath); });
    // There is no socket to connect to yet, and still the sender has not given up after a second
    // and a half: the held lock tells it that an instance is on its way.
    ASSERT_NE(sent.wait_for(std::chrono::milliseconds(1500)), std::future_status::ready);

    QLocalServer first;
    ASSERT_TRUE(first.listen(serverPath));
    ASSERT_TRUE(first.waitForNewConnection(kBoundMs));
    QLocalSocket* socket = first.nextPendingConnection();
    ASSERT_NE(socket, nullptr);
    HandBackParser parser;
    // A stream may deliver the message in pieces, so reading goes on until the parser has decided
    // or nothing more comes in time.
    while (parser.GetState() == HandBackParser::State::Incomplete &&
           socket->waitForReadyRead(kBoundMs)) {
        const QByteArray bytes = socket->readAll();
        parser.Feed(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                    static_cast<std::size_t>(bytes.size()));
    }
    ASSERT_EQ(parser.GetState(), HandBackParser::State::Complete);
    const char answer = static_cast<char>(kHandBackAnswer);
    // Without this byte the sender would not count its message as delivered, and sent.get() below
    // would not be true.
    socket->write(&answer, 1);
    // No event loop runs in this test, so the write has to be pushed out explicitly.
    socket->waitForBytesWritten(kBoundMs);
    EXPECT_TRUE(sent.get());
    EXPECT_EQ(parser.Message().kind, HandBackKind::Open);
    // The path travels as bytes in the file system's encoding, so it is compared in that form.
    EXPECT_EQ(parser.Message().path, QFile::encodeName(dataFile).toStdString());
}

TEST_F(HandBackChannelTest, NobodyListeningIsToldAtOnce) {
    // Here the lock is gone along with the socket. That is the difference from an instance still
    // starting, for which SendToRunning() would wait.
    instance.reset();
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(HandBackClient::SendHandBack(serverPath, HandBackKind::Readout, dataFile));
    EXPECT_FALSE(SingleInstance::SendToRunning(dataFile, serverPath));
    // Neither waited for an answer nor for an instance on its way.
    EXPECT_LT(clock.elapsed(), SingleInstance::kConnectionDeadlineMs);
}

// An instance that crashed leaves its lock and its socket behind.
TEST_F(HandBackChannelTest, WhatACrashedInstanceLeftIsClearedAway) {
    instance.reset();
    const QString lockPath = serverPath + QStringLiteral(".lock");
    QByteArray contents;
    {
        // Lets QLockFile write a genuine lock file, to be altered below. It is read while held
        // because unlocking removes it.
        QLockFile lock(lockPath);
        ASSERT_TRUE(lock.tryLock(0));
        QFile file(lockPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        contents = file.readAll();
    }
    // A child that ends at once, and is then waited for, yields a process id that belonged to a
    // real process and no longer does. _exit() keeps the child from running the test program's own
    // cleanup.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    // The first line of the lock file is the owner's process id. Everything before the first line
    // break is replaced by the dead child's id, and the rest stays as QLockFile wrote it.
    contents = QByteArray::number(gone) + contents.mid(contents.indexOf('\n'));
    {
        QFile file(lockPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(serverPath);
        std::memcpy(address.sun_path, name.constData(), name.size());
        // Binding creates the socket's file and closing the descriptor does not remove it, which
        // is what a crash leaves: a name that is taken but that nobody listens on.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    ASSERT_TRUE(QFile::exists(serverPath));

    instance = std::make_unique<SingleInstance>(serverPath);
    // The connection made in SetUp() went with the old instance, so the new one needs its own.
    QObject::connect(instance.get(), &SingleInstance::HandBack,
                     [this](int kind, const QString& path) {
                         received.push_back({kind, path});
                     });
    EXPECT_TRUE(instance->CheckSingleInstance());
    EXPECT_TRUE(Send(HandBackKind::Readout, dataFile));
    EXPECT_EQ(received.size(), 1u);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(HandBackChannelTest, AChannelThatCannotBeSetUpIsReported) {
    // The folder is missing, so neither lock nor socket can be created there.
    SingleInstance nowhere(Path(QStringLiteral("no-such-folder/pallix.socket")));
    // The same false as for a second start. What tells the two apart is the message box, which a
    // second start does not show.
    EXPECT_FALSE(nowhere.CheckSingleInstance());
    EXPECT_FALSE(nowhere.IsListening());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Failed to register window class!"));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("Pallix Pro 4"));
    EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Error);
}

// ---- where the channel lives ----

// Sets an environment variable for the length of a test.
class ScopedEnv {
  public:
    // The old value is read in the initialisers, before the body overwrites it. The environment
    // belongs to the whole process, so the change is also seen outside the test's own code.
    ScopedEnv(const char* name, const QString& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), previous_(qgetenv(name)) {
        qputenv(name, QFile::encodeName(value));
    }
    ~ScopedEnv() {
        if (had_)
            qputenv(name_, previous_);
        else
            qunsetenv(name_);
    }

  private:
    // Kept as a pointer and used again in the destructor, so the name must outlive the object; the
    // tests pass literals.
    const char* name_;
    // Tells a variable that was unset from one that was empty, which previous_ alone would not
    // make plain: the first is removed again, the second restored.
    bool had_;
    QByteArray previous_;
};

// Gives the tests a base folder of their own in which to create, open up and replace channel
// folders.
class ChannelFolderTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(base_.isValid());
    }
    QString Base() const { return base_.path(); }
    // The folder name expected for the current user: pallix-1000 for user id 1000.
    static QString Own() { return QStringLiteral("pallix-") + QString::number(::geteuid()); }
    // lstat() looks at a link itself and not at its target. The mask drops the file type and keeps
    // the permission bits: a folder's 040755 becomes 0755. A missing path gives 0, as info starts
    // out zeroed.
    static mode_t Mode(const QString& path) {
        struct stat info {};
        ::lstat(QFile::encodeName(path).constData(), &info);
        return info.st_mode & 07777;
    }

  private:
    QTemporaryDir base_;
};

TEST_F(ChannelFolderTest, OnlyAFolderOfTheUsersOwnWithNoAccessForOthersIsUsed) {
    const QString fresh = HandBackClient::PrivateFolder(Base());
    EXPECT_EQ(fresh, QDir(Base()).filePath(Own()));
    EXPECT_EQ(Mode(fresh), 0700u);
    // The second call finds the folder already there and must accept it, or a later start would
    // lose the channel.
    EXPECT_EQ(HandBackClient::PrivateFolder(Base()), fresh);

    // Opened up to others, or not a folder of its own: not used, and left as it is.
    ASSERT_EQ(::chmod(QFile::encodeName(fresh).constData(), 0755), 0);
    EXPECT_EQ(HandBackClient::PrivateFolder(Base()), QString());
    EXPECT_EQ(Mode(fresh), 0755u);

    // The target is itself a private folder of the user's, so the link is the one thing that can
    // rule it out.
    QTemporaryDir linked;
    ASSERT_TRUE(QDir(fresh).removeRecursively());
    ASSERT_TRUE(QFile::link(linked.path(), fresh));
    EXPECT_EQ(HandBackClient::PrivateFolder(Base()), QString());

    if (::geteuid() == 0) {
        // Removes the link and not the folder it points to, which frees the name for a real
        // folder.
        ASSERT_TRUE(QFile::remove(fresh));
        ASSERT_EQ(::mkdir(QFile::encodeName(fresh).constData(), 0700), 0);
        // The mode is right and root could use the folder anyway, so the owner is the one ground
        // for refusing it.
        ASSERT_EQ(::chown(QFile::encodeName(fresh).constData(), 65534, 65534), 0);
        EXPECT_EQ(HandBackClient::PrivateFolder(Base()), QString());
    }
}

TEST_F(ChannelFolderTest, EachSettingsProfileHasAChannelOfItsOwn) {
    const QString runtime = QDir(Base()).filePath(QStringLiteral("run"));
    // Must be 0700: a runtime folder open to others would be passed over, as the end of this test
    // shows.
    ASSERT_EQ(::mkdir(QFile::encodeName(runtime).constData(), 0700), 0);
    const QString temporary = QDir(Base()).filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temporary));
    // Both variables point into the base folder until the test ends, so the user's real runtime
    // and temporary folders stay out of it.
    ScopedEnv useRuntime("XDG_RUNTIME_DIR", runtime);
    ScopedEnv useTemporary("TMPDIR", temporary);

    const QString users = HandBackClient::DefaultServerPath();
    EXPECT_TRUE(users.startsWith(runtime + QLatin1Char('/'))) << users.toStdString();
    // The same path on each call: a sender and a running instance work it out separately and have
    // to meet there.
    EXPECT_EQ(HandBackClient::DefaultServerPath(), users);
    QTemporaryDir trial;
    // From here on the settings come from another folder, and the channel's path has to change
    // with them, so that a trial profile does not reach the user's own instance.
    platform::SettingsStore::SetProfile(std::make_unique<platform::SettingsStore>(
        trial.path(), platform::SettingsStore::kPallixKey));
    const QString trials = HandBackClient::DefaultServerPath();
    EXPECT_TRUE(trials.startsWith(runtime + QLatin1Char('/')));
    EXPECT_NE(trials, users);

    // A runtime folder open to others is passed over for one under the temporary folder.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0755), 0);
    const QString fallback = HandBackClient::DefaultServerPath();
    // The fallback lies in a per-user folder and not directly in the temporary folder, which is
    // commonly shared with other users.
    EXPECT_EQ(QFileInfo(fallback).path(), QDir(temporary).filePath(Own()));
    EXPECT_EQ(Mode(QDir(temporary).filePath(Own())), 0700u);
}

}  // namespace
}  // namespace pallix::test
