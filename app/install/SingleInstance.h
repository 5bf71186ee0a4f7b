#pragma once
// One running copy of the program. The running main window listens on a
// per-user local socket in the user's runtime folder; a copy started while
// it runs queues its command line's files in the settings key FilesToOpen,
// then tells the running copy, which opens all of them at once and comes to
// the front. The running copy also polls the key once a second on its main
// thread, for files queued while it could not open them.
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class QLocalServer;

namespace zkl {

// The files of a command line, one an argument, in order: a shell, a file
// manager and the desktop entry's %F pass one argument a file. A relative
// path is made absolute against `workingDir`, the folder of the process
// that was given it. Empty arguments are dropped.
QStringList CommandLineFiles(const QStringList& args, const QString& workingDir);

// The queue key: each value's name and data are the handed-over text, so
// equal hand-overs make one value.
QString FilesToOpenKey();
bool QueueFileToOpen(const QString& text);
// Takes the first value out of the queue: read and deleted in one
// transaction; empty when there is none or the delete did not commit
// (or, without waitForLock, when the store was held at that moment).
QString TakeQueuedFile(bool waitForLock = true);

// The socket of the running main window: a full path in the user's runtime
// folder; empty when there is no usable runtime folder (then each copy
// runs on its own).
QString SingleInstanceSocketPath();

// The second copy's side: when a running copy answers at the socket,
// queues the command line's files, in order, then asks it to open them and
// come to the front (with this process's activation token, if any), and
// returns true; the caller then ends with exit code 0. Never waits for an
// answer: the running copy may sit in a modal dialog. False when no copy
// runs.
bool HandOverToRunningInstance(const QStringList& args, const QString& workingDir);

class TFilesToOpen;

// Claims the one running copy for this process, right after the
// application object exists and before any window. A lock file beside the
// socket decides between copies started at the same moment: the copy that
// holds it is the running one and listens at once; a copy that finds it
// held waits for that copy to listen (it may still be starting) and hands
// over. A copy whose lock holder ended without listening takes the lock.
struct TInstanceClaim {
    bool HandedOver = false;          // this process ends now
    TFilesToOpen* Server = nullptr;   // listening; the main window adopts it
    // `onClaimed` runs once this process holds the lock, before it
    // listens: what must be decided before a second copy can write
    // anything (the first-start decision).
};
TInstanceClaim ClaimSingleInstance(const QStringList& args, const QString& workingDir,
                                   const std::function<void()>& onClaimed = {}, int waitMs = 20000);

// The running copy's side: the listening socket and the once-a-second
// poller. Created by the main window's initialisation, after the version
// check, so that a second copy's queue key can never be taken for a
// first start.
class TFilesToOpen : public QObject {
    Q_OBJECT
public:
    // `busy` tells when the main window is in the middle of opening or
    // closing windows: nothing is taken and the texts stay queued.
    // `open` gets every text the queue held, in order, at once.
    TFilesToOpen(std::function<bool()> busy, std::function<void(const QStringList&)> open, QObject* parent = nullptr);
    ~TFilesToOpen() override;
    // For a poller made before its main window: until then the queue is
    // left alone.
    void SetHandlers(std::function<bool()> busy, std::function<void(const QStringList&)> open);

    // Starts listening at `socketPath` (SingleInstanceSocketPath() when
    // empty). A socket file left by a crashed copy is removed only after a
    // connection to it failed. False when another copy listens there or
    // listening is impossible; the poller runs in any case.
    bool Listen(const QString& socketPath = QString());
    bool Listening() const;
    QString SocketPath() const { return path_; }

    // One poll step (the timer's tick): takes every queued text, unless a
    // second copy is still handing over (it tells when it is done).
    void FilesToOpenPoll();
    // A second copy is connected and has not told yet.
    bool HandOverUnderWay() const { return !handingOver_.isEmpty(); }
    static constexpr int kPollIntervalMs = 1000;
    // Texts taken at one time at most; the rest come with the next tick.
    static constexpr int kMaxFilesATurn = 500;

signals:
    // A second copy asked for the front, after its files were opened;
    // `token` is its activation token (XDG_ACTIVATION_TOKEN or
    // DESKTOP_STARTUP_ID), possibly empty.
    void activateRequested(const QString& token);

private:
    void OnNewConnection();
    void OpenQueuedFiles();

    std::function<bool()> busy_;
    std::function<void(const QStringList&)> open_;
    QSet<const QObject*> handingOver_;
    QTimer timer_;
    QLocalServer* server_ = nullptr;
    QString path_;
};

// Brings a main window to the front: restores it when minimised and passes
// the activation token on to the window system. A refusal by the window
// manager is not an error.
void BringWindowToFront(class QWidget* window, const QString& token);

} // namespace zkl
