#include "app/install/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include "platform/Registry.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zkl {

namespace {

// The one command the running copy understands, optionally followed by a
// blank and an activation token, ended by a line feed.
constexpr char kActivate[] = "activate";
constexpr qsizetype kMaxCommand = 512;
constexpr int kConnectMs = 500;
constexpr int kWriteMs = 1000;
constexpr int kQueueAttempts = 10;
constexpr int kQueuePauseMs = 200;
constexpr int kPeerSilenceMs = 5000;

// An activation token is printable ASCII without blanks; anything else is
// dropped rather than passed to the window system.
bool PlausibleToken(const QString& t)
{
    if (t.isEmpty() || t.size() > 400)
        return false;
    for (const QChar c : t)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            return false;
    return true;
}

} // namespace

QStringList CommandLineFiles(const QStringList& args, const QString& workingDir)
{
    QStringList files;
    for (const QString& arg : args)
        if (!arg.isEmpty())
            files << QDir::cleanPath(QDir(workingDir).absoluteFilePath(arg));
    return files;
}

QString FilesToOpenKey()
{
    return ZklSubKey(QStringLiteral("FilesToOpen"));
}

bool QueueFileToOpen(const QString& text)
{
    if (text.isEmpty())
        return false;
    TRegistry reg;
    return reg.OpenKey(FilesToOpenKey(), true) && reg.WriteString(text, text);
}

QString TakeQueuedFile(bool waitForLock)
{
    const auto taken = TRegistry::TakeFirstValue(FilesToOpenKey(), RegRoot::CurrentUser, waitForLock);
    return taken ? taken->second : QString();
}

QString SingleInstanceSocketPath()
{
    // Qt falls back to a private /tmp/runtime-<user> when XDG_RUNTIME_DIR
    // is unset, and gives "" when that folder belongs to someone else.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    return runtime + QStringLiteral("/zelkora-main.sock");
}

bool HandOverToRunningInstance(const QStringList& args, const QString& workingDir)
{
    const QString path = SingleInstanceSocketPath();
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path, QIODevice::WriteOnly);
    if (!socket.waitForConnected(kConnectMs))
        return false;

    // Paths travel through the store only, never through the socket, in
    // the order given (the store lists values in the order written), all
    // before the running copy is told: told, it opens what is queued at
    // once, and it leaves the queue alone while this connection is open,
    // so the files open together. A store another copy holds for a moment
    // is tried again for a while: this copy has no window to keep
    // responsive.
    for (const QString& text : CommandLineFiles(args, workingDir))
        for (int attempt = 0; attempt < kQueueAttempts; ++attempt) {
            if (QueueFileToOpen(text) || !TRegistry::StoreRecentlyBusy())
                break;
            QThread::msleep(kQueuePauseMs);
        }

    QByteArray command(kActivate);
    QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    if (!PlausibleToken(token))
        token = qEnvironmentVariable("DESKTOP_STARTUP_ID");
    if (PlausibleToken(token))
        command += ' ' + token.toLatin1();
    command += '\n';
    auto tell = [&] {
        return socket.write(command) == command.size() && socket.waitForBytesWritten(kWriteMs);
    };
    // A running copy drops a connection that stays silent for long (a
    // store held for seconds): then it is told on a new one. Untold, it
    // still finds the files at its next poll.
    if (!tell()) {
        socket.abort();
        socket.connectToServer(path, QIODevice::WriteOnly);
        if (socket.waitForConnected(kConnectMs))
            tell();
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kWriteMs);
    return true;
}

TInstanceClaim ClaimSingleInstance(const QStringList& args, const QString& workingDir,
                                   const std::function<void()>& onClaimed, int waitMs)
{
    TInstanceClaim claim;
    const QString socketPath = SingleInstanceSocketPath();
    if (socketPath.isEmpty())
        return claim; // no runtime folder: each copy runs on its own
    // Kept open for the life of the process: the lock goes with it, also
    // when it crashes. Not inherited by the programs it starts.
    const QByteArray lockPath = QFile::encodeName(socketPath + QStringLiteral(".lock"));
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // No lock to be had at all (no file, a file system without locks):
        // the socket alone decides, as before the claim existed.
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) {
            if (onClaimed)
                onClaimed();
            claim.Server = new TFilesToOpen({}, {});
            claim.Server->Listen(socketPath);
            return claim;
        }
        // Another copy holds the lock: running, or starting and about to
        // listen.
        if (HandOverToRunningInstance(args, workingDir)) {
            claim.HandedOver = true;
            return claim;
        }
        if (waited.elapsed() > waitMs) {
            // A holder that never listens (hung in its start): this copy
            // runs on its own rather than not at all.
            ::close(fd);
            return claim;
        }
        QThread::msleep(50);
    }
}

// ---- the running copy ---------------------------------------------------------

TFilesToOpen::TFilesToOpen(std::function<bool()> busy, std::function<void(const QStringList&)> open, QObject* parent)
    : QObject(parent)
    , busy_(std::move(busy))
    , open_(std::move(open))
{
    timer_.setInterval(kPollIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &TFilesToOpen::FilesToOpenPoll);
    timer_.start();
}

void TFilesToOpen::SetHandlers(std::function<bool()> busy, std::function<void(const QStringList&)> open)
{
    busy_ = std::move(busy);
    open_ = std::move(open);
}

TFilesToOpen::~TFilesToOpen()
{
    timer_.stop();
    if (server_)
        server_->close(); // removes the socket file
}

bool TFilesToOpen::Listen(const QString& socketPath)
{
    path_ = socketPath.isEmpty() ? SingleInstanceSocketPath() : socketPath;
    if (path_.isEmpty())
        return false;
    if (!server_) {
        // No socket options: with them Qt binds elsewhere and renames the
        // socket into place, silently replacing a live copy's socket. The
        // runtime folder is the user's own (0700), which keeps others out.
        server_ = new QLocalServer(this);
        connect(server_, &QLocalServer::newConnection, this, &TFilesToOpen::OnNewConnection);
    }
    // Someone answers there: another copy runs, and this one stays without
    // a socket. Only a socket nobody answers is a crashed copy's leftover.
    auto someoneAnswers = [this] {
        QLocalSocket probe;
        probe.connectToServer(path_);
        const bool answered = probe.waitForConnected(kConnectMs);
        probe.abort();
        return answered;
    };
    if (someoneAnswers())
        return false;
    if (server_->listen(path_))
        return true;
    if (server_->serverError() != QAbstractSocket::AddressInUseError || someoneAnswers())
        return false;
    QLocalServer::removeServer(path_);
    return server_->listen(path_);
}

bool TFilesToOpen::Listening() const
{
    return server_ && server_->isListening();
}

void TFilesToOpen::OnNewConnection()
{
    while (QLocalSocket* s = server_->nextPendingConnection()) {
        // Until it speaks, the copy on the other end may still be queueing
        // its files: the poll waits for it.
        handingOver_.insert(s);
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QObject::destroyed, this, [this, s] { handingOver_.remove(s); });
        connect(s, &QLocalSocket::readyRead, this, [this, s] {
            if (!s->canReadLine()) {
                if (s->bytesAvailable() > kMaxCommand)
                    s->abort();
                return;
            }
            const QByteArray line = s->readLine(kMaxCommand).trimmed();
            handingOver_.remove(s);
            s->abort();
            const qsizetype blank = line.indexOf(' ');
            const QByteArray word = blank < 0 ? line : line.left(blank);
            if (word != kActivate)
                return; // anything else is ignored
            const QString token = blank < 0 ? QString() : QString::fromLatin1(line.mid(blank + 1));
            // What it queued opens now, all together, and the window then
            // comes forward once.
            OpenQueuedFiles();
            emit activateRequested(PlausibleToken(token) ? token : QString());
        });
        // A peer that never sends a full line is dropped after a while.
        QPointer<QLocalSocket> guard(s);
        QTimer::singleShot(kPeerSilenceMs, s, [this, guard] {
            if (guard) {
                handingOver_.remove(guard.data());
                guard->abort();
            }
        });
    }
}

void TFilesToOpen::FilesToOpenPoll()
{
    // A copy that is still queueing tells when it is done; its files then
    // open together.
    if (HandOverUnderWay())
        return;
    OpenQueuedFiles();
}

void TFilesToOpen::OpenQueuedFiles()
{
    // The timer and the socket also fire inside nested event loops (modal
    // dialogs, the close of all windows): while windows are being opened
    // or closed the texts wait for a later tick.
    if (!open_ || (busy_ && busy_()))
        return;
    // Never waits for the store's lock: a commit elsewhere (an autosave
    // tick's list behind a big copy on a busy disk) can hold it for long,
    // and the window would stand still; the next poll takes the rest.
    QStringList texts;
    while (texts.size() < kMaxFilesATurn) {
        const QString text = TakeQueuedFile(false);
        if (text.isEmpty())
            break;
        texts << text;
    }
    if (!texts.isEmpty() && open_)
        open_(texts);
}

void BringWindowToFront(QWidget* window, const QString& token)
{
    if (!window)
        return;
    if (!token.isEmpty()) {
        // The window system plugins read these when activating a window.
        qputenv("XDG_ACTIVATION_TOKEN", token.toLatin1());
        qputenv("DESKTOP_STARTUP_ID", token.toLatin1());
    }
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace zkl
