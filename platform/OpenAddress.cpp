#include "platform/OpenAddress.h"

#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zkl {

namespace {

QString& LauncherSlot()
{
    static QString launcher;
    return launcher;
}

QString ShownAddress(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

void TellFailure(const QUrl& url, const QString& why, QWidget* parent)
{
    ShowMessage(MsgKind::Warning, FormatText(QStringLiteral("Не удалось открыть \"%s\":\n\r%s"), {ShownAddress(url), why}),
                MsgButtons::Ok, parent);
}

// Starts the launcher without a shell; its standard input is empty. The
// child is not tied to this process: it goes on after the program ends.
pid_t Spawn(const QString& program, const QString& argument)
{
    const QByteArray prog = QFile::encodeName(program);
    const QByteArray arg = argument.toUtf8();
    char* argv[] = {const_cast<char*>(prog.constData()), const_cast<char*>(arg.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, prog.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Waits for the launcher on the event loop, reaping it when it ends.
void WatchLauncher(pid_t pid, const QUrl& url, QWidget* parent)
{
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(100);
    QPointer<QWidget> owner(parent);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, pid, url, owner] {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == 0)
            return;
        timer->stop();
        timer->deleteLater();
        if (done == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return;
        // Exit codes of xdg-open: 3 no program for the address, 4 it failed.
        const bool none = done == pid && WIFEXITED(status) && WEXITSTATUS(status) == 3;
        TellFailure(url,
                    none ? QStringLiteral("в системе нет программы для этого адреса.")
                         : QStringLiteral("программа для этого адреса завершилась с ошибкой."),
                    owner.data());
    });
    timer->start();
}

} // namespace

bool IsProgramFile(const QString& path)
{
    const QFileInfo info(path);
    return path.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive) || (info.isFile() && info.isExecutable());
}

bool OpenAddress(const QUrl& url, QWidget* parent)
{
    // Only a whole address with its scheme: a bare word could be read by
    // the launcher as one of its options.
    if (!url.isValid() || url.isEmpty() || url.scheme().isEmpty()) {
        TellFailure(url, QStringLiteral("это не адрес."), parent);
        return false;
    }
    if (url.isLocalFile() && IsProgramFile(url.toLocalFile())) {
        TellFailure(url, QStringLiteral("это программа, она не запускается из редактора."), parent);
        return false;
    }
    QString launcher = LauncherSlot();
    if (launcher.isEmpty())
        launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    const pid_t pid = launcher.isEmpty() ? -1 : Spawn(launcher, url.toString(QUrl::FullyEncoded));
    if (pid < 0) {
        TellFailure(url, QStringLiteral("в системе нет программы для этого адреса."), parent);
        return false;
    }
    WatchLauncher(pid, url, parent);
    return true;
}

void SetAddressLauncher(const QString& program)
{
    LauncherSlot() = program;
}

} // namespace zkl
