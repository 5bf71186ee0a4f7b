// One running copy: the hand-over queue, the socket of the running copy and
// a real second process that hands a relative path over and ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMessageBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QWindow>
#include <QTabBar>
#include <QStatusBar>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QThread>
#include <QTest>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/install/SingleInstance.h"
#include "tests/platform/TypingUser.h"
#include "core/editor/SynEdit.h"
#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "tools/SearchDialogs.h"
#include "tests/support/TestEnv.h"
#include "platform/Registry.h"

using namespace zkl;

namespace {

// Each test gets a runtime folder of its own, as XDG_RUNTIME_DIR.
class RuntimeFolder {
public:
    RuntimeFolder()
        : old_(qgetenv("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_RUNTIME_DIR", dir_.path().toLocal8Bit());
    }
    ~RuntimeFolder() { qputenv("XDG_RUNTIME_DIR", old_); }
    QString Path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray old_;
};

template <typename Pred>
bool WaitFor(Pred pred, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void EmptyQueue()
{
    TRegistry reg;
    reg.DeleteKey(FilesToOpenKey());
}

// A write lock on SQLite's lock bytes of the store, as another program's
// (or thread's) commit holds it; gone with Release or the object.
class StoreWriteLock {
public:
    StoreWriteLock()
    {
        fd_ = ::open(QFile::encodeName(TRegistry::StorePath()).constData(), O_RDWR | O_CLOEXEC);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 0x40000000;
        fl.l_len = 512;
        held_ = fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &fl) == 0;
    }
    ~StoreWriteLock() { Release(); }
    bool Held() const { return held_; }
    void Release()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    bool held_ = false;
};

TEST(HandOver, EachArgumentIsOneFileMadeAbsoluteWhereItWasGiven)
{
    struct Case {
        QStringList args;
        QStringList expected;
    };
    const Case cases[] = {
        {{}, {}},
        {{QStringLiteral("page.html")}, {QStringLiteral("/work/site/page.html")}},
        {{QStringLiteral("../img/a.png")}, {QStringLiteral("/work/img/a.png")}},
        {{QStringLiteral("/x/My File.html")}, {QStringLiteral("/x/My File.html")}},
        {{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c d.txt")},
         {QStringLiteral("/work/site/a.txt"), QStringLiteral("/work/site/b.txt"), QStringLiteral("/work/site/c d.txt")}},
        {{QString(), QStringLiteral("/x/b.html")}, {QStringLiteral("/x/b.html")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandLineFiles(c.args, QStringLiteral("/work/site")), c.expected) << c.args.join(u'|').toStdString();
}

TEST(HandOver, QueueKeepsOneValueForEqualTextsAndHandsThemOutInOrder)
{
    EmptyQueue();
    EXPECT_TRUE(TakeQueuedFile().isEmpty());
    EXPECT_FALSE(QueueFileToOpen(QString()));
    EXPECT_TRUE(QueueFileToOpen(QStringLiteral("/a/My File.html")));
    EXPECT_TRUE(QueueFileToOpen(QStringLiteral("/a/My File.html")));
    EXPECT_TRUE(QueueFileToOpen(QStringLiteral("/a/B.html")));
    EXPECT_EQ(TakeQueuedFile(), QStringLiteral("/a/My File.html"));
    EXPECT_EQ(TakeQueuedFile(), QStringLiteral("/a/B.html"));
    EXPECT_TRUE(TakeQueuedFile().isEmpty());
    // The key stays, empty.
    TRegistry reg;
    EXPECT_TRUE(reg.KeyExists(FilesToOpenKey()));
}

TEST(HandOver, PollerLeavesTheTextQueuedWhileWindowsOpenOrClose)
{
    EmptyQueue();
    bool busy = true;
    QStringList opened;
    TFilesToOpen poller([&] { return busy; }, [&](const QStringList& t) { opened << t; });
    QueueFileToOpen(QStringLiteral("/a/x.html"));
    poller.FilesToOpenPoll();
    EXPECT_TRUE(opened.isEmpty());
    busy = false;
    poller.FilesToOpenPoll();
    EXPECT_EQ(opened, QStringList{QStringLiteral("/a/x.html")});
    poller.FilesToOpenPoll();
    EXPECT_EQ(opened.size(), 1);
}

// Everything queued opens at one time, in order: no file waits a tick of
// its own (twelve files once took twelve seconds, one a second).
TEST(HandOver, PollerOpensEveryQueuedFileAtOnce)
{
    EmptyQueue();
    QList<QStringList> batches;
    TFilesToOpen poller({}, [&](const QStringList& t) { batches << t; });
    QStringList files;
    for (int i = 0; i < 12; ++i)
        files << QStringLiteral("/site/f%1.html").arg(i, 2, 10, QLatin1Char('0'));
    for (const QString& f : files)
        ASSERT_TRUE(QueueFileToOpen(f));
    poller.FilesToOpenPoll();
    EXPECT_EQ(batches, QList<QStringList>{files});
    poller.FilesToOpenPoll();
    EXPECT_EQ(batches.size(), 1);
}

// A second copy that is still queueing its files holds the poll back; when
// it tells, they open together, before the window comes forward.
TEST(HandOver, FilesOfACopyStillHandingOverOpenTogetherWhenItTells)
{
    RuntimeFolder rt;
    EmptyQueue();
    QList<QStringList> batches;
    TFilesToOpen first({}, [&](const QStringList& t) { batches << t; });
    ASSERT_TRUE(first.Listen());
    int openedWhenActivated = -1;
    QObject::connect(&first, &TFilesToOpen::activateRequested, [&] { openedWhenActivated = batches.size(); });

    QLocalSocket copy;
    copy.connectToServer(SingleInstanceSocketPath());
    ASSERT_TRUE(copy.waitForConnected(1000));
    ASSERT_TRUE(WaitFor([&] { return first.HandOverUnderWay(); }));
    ASSERT_TRUE(QueueFileToOpen(QStringLiteral("/site/a.html")));
    first.FilesToOpenPoll(); // the timer's tick in the middle of the hand-over
    ASSERT_TRUE(QueueFileToOpen(QStringLiteral("/site/b.html")));
    EXPECT_TRUE(batches.isEmpty());
    copy.write("activate\n");
    copy.flush();
    ASSERT_TRUE(WaitFor([&] { return openedWhenActivated >= 0; }));
    EXPECT_EQ(openedWhenActivated, 1);
    EXPECT_EQ(batches, (QList<QStringList>{{QStringLiteral("/site/a.html"), QStringLiteral("/site/b.html")}}));
}

// The poll runs on the window's thread every second: a store held elsewhere
// at that moment (another program, the autosave's worker committing behind a
// big copy) is no reason to stand still, nor to count the store as failing,
// which would make the window's next settings writes give up. The file
// comes with a later poll.
TEST(HandOver, PollerNeverWaitsForAStoreHeldElsewhere)
{
    EmptyQueue();
    QStringList opened;
    TFilesToOpen poller({}, [&](const QStringList& t) { opened << t; });
    ASSERT_TRUE(QueueFileToOpen(QStringLiteral("/a/held.html")));
    StoreWriteLock lock;
    ASSERT_TRUE(lock.Held());
    poller.FilesToOpenPoll();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(TRegistry::StoreRecentlyBusy());
    lock.Release();
    poller.FilesToOpenPoll();
    EXPECT_EQ(opened, QStringList{QStringLiteral("/a/held.html")});
}

TEST(RunningCopy, SocketLivesInTheUsersRuntimeFolder)
{
    RuntimeFolder rt;
    EXPECT_EQ(SingleInstanceSocketPath(), rt.Path() + QStringLiteral("/zelkora-main.sock"));
}

// A socket file left by a crashed copy: nobody answers, so it is replaced.
TEST(RunningCopy, TakesOverTheSocketOfACrashedCopy)
{
    RuntimeFolder rt;
    const QByteArray path = SingleInstanceSocketPath().toLocal8Bit();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    qstrncpy(addr.sun_path, path.constData(), sizeof(addr.sun_path));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd); // the file stays, as after a crash

    TFilesToOpen copy({}, {});
    EXPECT_TRUE(copy.Listen());
    EXPECT_TRUE(copy.Listening());
}

// Another copy answers: the socket is never removed from under it.
TEST(RunningCopy, NeverTakesTheSocketOfALiveCopy)
{
    RuntimeFolder rt;
    TFilesToOpen first({}, {});
    ASSERT_TRUE(first.Listen());
    TFilesToOpen second({}, {});
    EXPECT_FALSE(second.Listen());
    EXPECT_TRUE(first.Listening());

    QString token = QStringLiteral("none");
    QObject::connect(&first, &TFilesToOpen::activateRequested, [&](const QString& t) { token = t; });
    QLocalSocket s;
    s.connectToServer(SingleInstanceSocketPath());
    ASSERT_TRUE(s.waitForConnected(1000));
    s.write("activate\n");
    s.flush();
    EXPECT_TRUE(WaitFor([&] { return token != QLatin1String("none"); }));
    EXPECT_TRUE(token.isEmpty());
}

TEST(RunningCopy, AnswersOnlyTheActivateCommand)
{
    RuntimeFolder rt;
    TFilesToOpen copy({}, {});
    ASSERT_TRUE(copy.Listen());
    QStringList tokens;
    QObject::connect(&copy, &TFilesToOpen::activateRequested, [&](const QString& t) { tokens << t; });
    for (const QByteArray& command : {QByteArray("open /etc/passwd\n"), QByteArray("activatex\n"), QByteArray(2000, 'a'),
                                      QByteArray("activate tok\x01en\n"), QByteArray("activate wl:123_abc\n")}) {
        QLocalSocket s;
        s.connectToServer(SingleInstanceSocketPath());
        ASSERT_TRUE(s.waitForConnected(1000));
        s.write(command);
        s.flush();
        s.waitForDisconnected(100);
    }
    EXPECT_TRUE(WaitFor([&] { return tokens.size() >= 2; }));
    QCoreApplication::processEvents();
    // The token with a control character is dropped, the command kept.
    EXPECT_EQ(tokens, (QStringList{QString(), QStringLiteral("wl:123_abc")}));
}

// Runs as the second copy when the test below starts this program again.
TEST(SecondCopy, Run)
{
    if (!qEnvironmentVariableIsSet("ZKL_SECOND_COPY_ARGS"))
        GTEST_SKIP() << "only as the second process of HandsItsFileToTheRunningCopy";
    const QStringList args = qEnvironmentVariable("ZKL_SECOND_COPY_ARGS").split(u'\x1f');
    if (const int delay = qEnvironmentVariableIntValue("ZKL_SECOND_COPY_DELAY_MS"); delay > 0)
        QThread::msleep(delay);
    // As the program starts: through the claim, which waits for a copy
    // that holds it to listen; or the bare hand-over to a listening copy.
    const bool handed = qEnvironmentVariableIsSet("ZKL_SECOND_COPY_CLAIM")
                          ? ClaimSingleInstance(args, QDir::currentPath()).HandedOver
                          : HandOverToRunningInstance(args, QDir::currentPath());
    fflush(nullptr);
    _exit(handed ? 0 : 3);
}

TEST(SecondCopy, HandsItsFileToTheRunningCopyAndEnds)
{
    RuntimeFolder rt;
    EmptyQueue();
    QStringList opened, tokens;
    TFilesToOpen first({}, [&](const QStringList& t) { opened << t; });
    ASSERT_TRUE(first.Listen());
    QObject::connect(&first, &TFilesToOpen::activateRequested, [&](const QString& t) { tokens << t; });

    QTemporaryDir work;
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZKL_SECOND_COPY_ARGS"), QStringLiteral("sub dir/page.html"));
    env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("token-42"));
    env.insert(QStringLiteral("ZKL_TEST_KEEP_RUNTIME"), QStringLiteral("1"));
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(work.path());
    second.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SecondCopy.Run")});
    ASSERT_TRUE(WaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardOutput().toStdString();
    EXPECT_TRUE(WaitFor([&] { return !tokens.isEmpty(); }));
    EXPECT_EQ(tokens, QStringList{QStringLiteral("token-42")});
    // The first copy's next tick opens the path, absolute against the
    // second copy's working folder.
    first.FilesToOpenPoll();
    EXPECT_EQ(opened, QStringList{work.path() + QStringLiteral("/sub dir/page.html")});
}

// A store some other program holds for longer than one wait: the second
// copy tries again for a while, and the text still arrives.
TEST(SecondCopy, HandsOverThroughAStoreLockedForAWhile)
{
    RuntimeFolder rt;
    EmptyQueue();
    QStringList opened;
    TFilesToOpen first({}, [&](const QStringList& t) { opened << t; });
    ASSERT_TRUE(first.Listen());

    // A write lock on SQLite's lock bytes, released after 800 ms.
    StoreWriteLock lock;
    ASSERT_TRUE(lock.Held());
    QTimer::singleShot(800, [&] { lock.Release(); });

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZKL_SECOND_COPY_ARGS"), QStringLiteral("/site/locked.html"));
    env.insert(QStringLiteral("ZKL_TEST_KEEP_RUNTIME"), QStringLiteral("1"));
    second.setProcessEnvironment(env);
    second.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SecondCopy.Run")});
    ASSERT_TRUE(WaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
    lock.Release();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardOutput().toStdString();
    first.FilesToOpenPoll();
    EXPECT_EQ(opened, QStringList{QStringLiteral("/site/locked.html")});
}

TEST(SecondCopy, RunsOnItsOwnWhenNoCopyAnswers)
{
    RuntimeFolder rt;
    EmptyQueue();
    EXPECT_FALSE(HandOverToRunningInstance({QStringLiteral("/a/b.html")}, QStringLiteral("/")));
    EXPECT_TRUE(TakeQueuedFile().isEmpty());
}

// The running main window itself: a second start brings it forward from
// the task bar and the file it was given opens within the next tick.
TEST(SecondCopy, RunningMainWindowComesForwardAndOpensTheFile)
{
    RuntimeFolder rt;
    EmptyQueue();
    QTemporaryDir prog, docs;
    qputenv("ZKL_PROGRAM_DIR", prog.path().toLocal8Bit());
    TRegistry().DeleteKey(ZklKey());
    const QString page = docs.filePath(QStringLiteral("page one.html"));
    const QString second = docs.filePath(QStringLiteral("b.txt"));
    for (const QString& path : {page, second}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<p>x</p>\r\n");
    }
    QDir(docs.path()).mkdir(QStringLiteral("folder"));
    {
        zkl::test::MessageRecorder boxes;
        auto main = std::make_unique<TfmZKLMain>();
        main->FormCreate();
        main->FormShow();
        ASSERT_NE(main->FilesToOpenThread, nullptr);
        ASSERT_TRUE(main->FilesToOpenThread->Listen());
        main->showMinimized();
        ASSERT_TRUE(WaitFor([&] { return main->isMinimized(); }));

        // What the second process does with `zelkora "page one.html" folder
        // b.txt`: one argument a file; the folder opens nothing.
        EXPECT_TRUE(HandOverToRunningInstance(
            {QStringLiteral("page one.html"), QStringLiteral("folder"), QStringLiteral("b.txt")}, docs.path()));
        EXPECT_TRUE(WaitFor([&] { return !main->isMinimized(); }));
        EXPECT_TRUE(WaitFor([&] { return main->FindDocWindow(second) != nullptr; }, 10000));
        EXPECT_NE(main->FindDocWindow(page), nullptr);
        EXPECT_EQ(main->ActiveDocWindow(), main->FindDocWindow(second));
        EXPECT_EQ(main->DocWindows().size(), 2); // the untouched blank gave way
        EXPECT_TRUE(boxes.shown().empty());
        main.reset();
    }
    qunsetenv("ZKL_PROGRAM_DIR");
}

// A handed-over file whose read would wait (/proc/kmsg, readable as root)
// opens nothing and is named on the status line: no box takes the keys of
// the user typing in the running copy.
TEST(SecondCopy, AHandedOverFileWhoseReadWouldBlockIsToldOnTheStatusLine)
{
    const int probe = ::open("/proc/kmsg", O_RDONLY | O_NONBLOCK);
    if (probe < 0)
        GTEST_SKIP() << "/proc/kmsg cannot be opened here";
    ::close(probe);
    RuntimeFolder rt;
    EmptyQueue();
    QTemporaryDir prog;
    qputenv("ZKL_PROGRAM_DIR", prog.path().toLocal8Bit());
    TRegistry().DeleteKey(ZklKey());
    {
        zkl::test::MessageRecorder boxes;
        auto main = std::make_unique<TfmZKLMain>();
        main->FormCreate();
        main->FormShow();
        ASSERT_TRUE(main->FilesToOpenThread && main->FilesToOpenThread->Listen());
        const int before = main->DocWindows().size();
        const QString kmsg = QStringLiteral("/proc/kmsg");
        EXPECT_TRUE(HandOverToRunningInstance({kmsg}, QStringLiteral("/")));
        {
            zkl::test::BlockedReadGuard guard("a handed-over /proc/kmsg");
            EXPECT_TRUE(WaitFor([&] { return main->statusBar()->currentMessage().contains(kmsg); }, 10000));
        }
        EXPECT_EQ(main->statusBar()->currentMessage(), QStringLiteral("Не удается открыть файл: /proc/kmsg"));
        EXPECT_EQ(main->DocWindows().size(), before);
        EXPECT_TRUE(boxes.shown().empty());
        main.reset();
    }
    qunsetenv("ZKL_PROGRAM_DIR");
}

// A handed-over file too big for the editor (a sparse 2.2 GB file) opens
// nothing and is named with its size on the status line, not in a box.
TEST(SecondCopy, AHandedOverFileTooBigForTheEditorIsToldOnTheStatusLine)
{
    RuntimeFolder rt;
    EmptyQueue();
    QTemporaryDir prog, docs;
    qputenv("ZKL_PROGRAM_DIR", prog.path().toLocal8Bit());
    TRegistry().DeleteKey(ZklKey());
    const QString big = docs.filePath(QStringLiteral("big2g.txt"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(2200000000));
    }
    {
        zkl::test::MessageRecorder boxes;
        auto main = std::make_unique<TfmZKLMain>();
        main->FormCreate();
        main->FormShow();
        ASSERT_TRUE(main->FilesToOpenThread && main->FilesToOpenThread->Listen());
        const int before = main->DocWindows().size();
        EXPECT_TRUE(HandOverToRunningInstance({big}, docs.path()));
        EXPECT_TRUE(WaitFor([&] { return main->statusBar()->currentMessage().contains(big); }, 10000));
        EXPECT_TRUE(main->statusBar()->currentMessage().contains(QStringLiteral("2,05 ГБ")))
            << main->statusBar()->currentMessage().toStdString();
        EXPECT_EQ(main->DocWindows().size(), before);
        EXPECT_TRUE(boxes.shown().empty());
        main.reset();
    }
    qunsetenv("ZKL_PROGRAM_DIR");
}

// `zelkora f00.html ... f11.html` while the user types in the running copy:
// the twelve open together (already open when the window is told to come
// forward), in order, the last in front; what was typed before stays in its
// document, what is typed after goes to the last file, and no other file
// gets a key. A folder, a missing file or one that cannot be read opens
// nothing and raises no box.
TEST(SecondCopy, TwelveFilesOpenTogetherAndTheKeyboardMovesOnce)
{
    RuntimeFolder rt;
    EmptyQueue();
    QTemporaryDir prog, docs;
    qputenv("ZKL_PROGRAM_DIR", prog.path().toLocal8Bit());
    TRegistry().DeleteKey(ZklKey());
    QStringList names, files;
    for (int i = 0; i < 12; ++i) {
        names << QStringLiteral("f%1.html").arg(i, 2, 10, QLatin1Char('0'));
        files << docs.filePath(names.last());
        QFile f(files.last());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<p>" + names.last().toLatin1() + "</p>\n");
    }
    QDir(docs.path()).mkdir(QStringLiteral("folder"));
    const QString locked = docs.filePath(QStringLiteral("locked.html"));
    {
        QFile f(locked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QFile::setPermissions(locked, QFileDevice::Permissions());
    const bool lockedUnreadable = !QFileInfo(locked).isReadable(); // root reads everything
    {
        zkl::test::MessageRecorder boxes;
        auto main = std::make_unique<TfmZKLMain>();
        main->FormCreate();
        main->FormShow();
        ASSERT_TRUE(main->FilesToOpenThread && main->FilesToOpenThread->Listen());
        main->resize(1000, 700);
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        TfmEditor* typedInto = main->ActiveDocWindow();
        ASSERT_NE(typedInto, nullptr);
        auto type = [](const char* text) {
            for (const char* c = text; *c; ++c) {
                QWindow* target = QGuiApplication::focusWindow();
                ASSERT_NE(target, nullptr);
                QTest::keyClick(target, *c);
            }
            QCoreApplication::processEvents();
        };
        type("abc");
        ASSERT_EQ(typedInto->seEditor->Text(), QStringLiteral("abc"));

        int activations = 0, openWhenActivated = -1;
        QObject::connect(main->FilesToOpenThread, &TFilesToOpen::activateRequested, main.get(), [&] {
            ++activations;
            openWhenActivated = main->DocWindows().size();
        });
        QStringList args = names;
        args.insert(3, QStringLiteral("folder"));
        args.insert(7, QStringLiteral("missing.html"));
        args.insert(9, QStringLiteral("locked.html"));
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZKL_SECOND_COPY_ARGS"), args.join(QChar(0x1f)));
        env.insert(QStringLiteral("ZKL_TEST_KEEP_RUNTIME"), QStringLiteral("1"));
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(docs.path());
        second.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SecondCopy.Run")});
        ASSERT_TRUE(WaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardOutput().toStdString();
        ASSERT_TRUE(WaitFor([&] { return activations > 0; }));
        QCoreApplication::processEvents();

        // Open by the time the window was told, so by no timer tick.
        const int expected = 13 + (lockedUnreadable ? 0 : 1);
        EXPECT_EQ(openWhenActivated, expected);
        EXPECT_EQ(activations, 1);
        for (const QString& f : files)
            EXPECT_NE(main->FindDocWindow(f), nullptr) << f.toStdString();
        QStringList tabs;
        for (int i = 0; i < main->tcChildrenTabs->count(); ++i)
            if (main->tcChildrenTabs->tabText(i).startsWith(u'f'))
                tabs << main->tcChildrenTabs->tabText(i);
        EXPECT_EQ(tabs, names);
        EXPECT_EQ(main->ActiveDocWindow(), main->FindDocWindow(files.last()));
        if (lockedUnreadable) {
            EXPECT_EQ(main->FindDocWindow(locked), nullptr);
            EXPECT_TRUE(main->statusBar()->currentMessage().contains(locked));
        }
        EXPECT_TRUE(boxes.shown().empty());

        type("def");
        EXPECT_EQ(typedInto->seEditor->Text(), QStringLiteral("abc"));
        for (int i = 0; i < files.size(); ++i) {
            const QString text = main->FindDocWindow(files[i])->seEditor->Text();
            EXPECT_EQ(text.contains(QStringLiteral("def")), i == files.size() - 1) << names[i].toStdString();
        }
        for (TfmEditor* w : main->DocWindows())
            w->seEditor->SetModified(false);
        main.reset();
    }
    qunsetenv("ZKL_PROGRAM_DIR");
}

// A file handed over while the find dialog is open waits for it: the
// dialog's search goes to the document the user sees behind it (the handed
// file opened in front of it made "not found" of a word on the screen, and
// a replace would change a hidden document); the file opens once the
// dialog is closed.
TEST(SecondCopy, AFileHandedOverWaitsForTheOpenDialog)
{
    RuntimeFolder rt;
    EmptyQueue();
    QTemporaryDir prog, docs;
    qputenv("ZKL_PROGRAM_DIR", prog.path().toLocal8Bit());
    TRegistry().DeleteKey(ZklKey());
    const QString first = docs.filePath(QStringLiteral("first.html"));
    const QString second = docs.filePath(QStringLiteral("second.html"));
    for (const QString& path : {first, second}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<p>alpha</p>\n");
    }
    {
        zkl::test::MessageRecorder boxes;
        auto main = std::make_unique<TfmZKLMain>();
        main->FormCreate();
        main->FormShow();
        ASSERT_TRUE(main->FilesToOpenThread && main->FilesToOpenThread->Listen());
        main->CreateDocWindow(false, first, 0, true);
        TfmEditor* seen = main->FindDocWindow(first);
        ASSERT_NE(seen, nullptr);
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        seen->seEditor->SetSelStart(0);

        bool opened = false, secondOpenDuringDialog = true;
        TfmEditor* activeDuringDialog = nullptr;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TfmSearch*>(QApplication::activeModalWidget());
            opened = d != nullptr;
            if (!d)
                return;
            d->peSearchText->setEditText(QStringLiteral("alpha"));
            // `zelkora second.html` from a terminal while the dialog is open;
            // two poll ticks pass.
            EXPECT_TRUE(HandOverToRunningInstance({second}, docs.path()));
            QTest::qWait(int(TFilesToOpen::kPollIntervalMs * 2.5));
            secondOpenDuringDialog = main->FindDocWindow(second) != nullptr;
            activeDuringDialog = main->ActiveDocWindow();
            QTest::mouseClick(d->btSearch, Qt::LeftButton);
        });
        main->FindCommand(QStringLiteral("dxFind"))->trigger();
        ASSERT_TRUE(opened);
        EXPECT_FALSE(secondOpenDuringDialog);
        EXPECT_EQ(activeDuringDialog, seen);
        EXPECT_EQ(seen->seEditor->SelText(), QStringLiteral("alpha"));
        EXPECT_TRUE(boxes.shown().empty());
        // Closed, the dialog lets the file in.
        EXPECT_TRUE(WaitFor([&] { return main->FindDocWindow(second) != nullptr; }, 5000));
        EXPECT_EQ(main->ActiveDocWindow(), main->FindDocWindow(second));
        main.reset();
    }
    qunsetenv("ZKL_PROGRAM_DIR");
}

} // namespace

// A second start 0.3 s after the first, while the first is still starting
// up: it hands its file over and ends; the file opens once start-up is done.
TEST(SecondCopy, DuringTheFirstCopysStartUpHandsItsFileOver)
{
    RuntimeFolder rt;
    EmptyQueue();
    QTemporaryDir prog, docs;
    qputenv("ZKL_PROGRAM_DIR", prog.path().toLocal8Bit());
    TRegistry().DeleteKey(ZklKey());
    const QString page = docs.filePath(QStringLiteral("handed.html"));
    {
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<p>x</p>\n");
    }
    // The program claims its one copy before the main window exists.
    const TInstanceClaim claim = ClaimSingleInstance({}, docs.path());
    ASSERT_FALSE(claim.HandedOver);
    ASSERT_TRUE(claim.Server && claim.Server->Listening());
    auto main = std::make_unique<TfmZKLMain>();
    main->FilesToOpenThread = claim.Server;
    main->SingleInstanceSocket = SingleInstanceSocketPath();

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZKL_SECOND_COPY_ARGS"), page);
    env.insert(QStringLiteral("ZKL_SECOND_COPY_CLAIM"), QStringLiteral("1"));
    env.insert(QStringLiteral("ZKL_SECOND_COPY_DELAY_MS"), QStringLiteral("300"));
    env.insert(QStringLiteral("ZKL_TEST_KEEP_RUNTIME"), QStringLiteral("1"));
    second.setProcessEnvironment(env);
    second.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SecondCopy.Run")});
    ASSERT_TRUE(second.waitForStarted());
    main->FormCreate();
    ASSERT_TRUE(main->FilesToOpenThread && main->FilesToOpenThread->Listening());
    // The second copy is started as this copy begins; it asks the socket
    // while start-up is under way, never after.
    ASSERT_TRUE(WaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardOutput().toStdString();
    main->show();
    main->FormShow();
    EXPECT_TRUE(WaitFor([&] { return main->FindDocWindow(page) != nullptr; }, 5000));
    main.reset();
    qunsetenv("ZKL_PROGRAM_DIR");
}

// The program itself, started twice 0.05 s apart, as `zelkora & sleep 0.05;
// zelkora page.html` does: the copy that claims the instance first runs,
// the other hands its file over and ends, whichever of the two is still
// starting up. Never two programs on one settings store.
TEST(TwoStarts, FiftyMillisecondsApartMakeOneProgram)
{
    RuntimeFolder rt;
    EmptyQueue();
    QTemporaryDir prog, docs, home;
    const QString page = docs.filePath(QStringLiteral("page.html"));
    {
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<p>x</p>\n");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZKL_REGISTRY"), TRegistry::StorePath());
    env.insert(QStringLiteral("ZKL_PROGRAM_DIR"), prog.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), rt.Path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    QProcess first, second;
    for (QProcess* p : {&first, &second}) {
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(docs.path());
        p->setProcessChannelMode(QProcess::MergedChannels);
    }
    first.start(QStringLiteral(ZKL_PROGRAM_FILE), {});
    ASSERT_TRUE(first.waitForStarted());
    QThread::msleep(50);
    second.start(QStringLiteral(ZKL_PROGRAM_FILE), {QStringLiteral("page.html")});
    ASSERT_TRUE(second.waitForStarted());
    auto stop = qScopeGuard([&] {
        for (QProcess* p : {&first, &second})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
    });

    // One of them ends at once, handing over; the other runs on.
    ASSERT_TRUE(WaitFor([&] { return first.state() == QProcess::NotRunning || second.state() == QProcess::NotRunning; },
                        60000));
    QProcess& ended = first.state() == QProcess::NotRunning ? first : second;
    QProcess& running = &ended == &first ? second : first;
    EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ended.exitCode(), 0) << ended.readAll().toStdString();
    QThread::msleep(500);
    QCoreApplication::processEvents();
    EXPECT_EQ(running.state(), QProcess::Running) << running.readAll().toStdString();
    // The running copy takes the handed-over file from the queue as soon as
    // its start-up is done (the second copy's own file needs no queue).
    EXPECT_TRUE(WaitFor([] {
        TRegistry reg;
        return !reg.OpenKey(FilesToOpenKey(), false) || reg.GetValueNames().isEmpty();
    }, 60000));
}

// A file handed over while the «Окно» menu is open, or while a question
// waits on screen, waits for them to close: never opened under them, where
// the menu's next command or the answer would act on it.
TEST(SecondCopy, AHandedOverFileWaitsWhileAMenuOrAQuestionIsOpen)
{
    EmptyQueue();
    QTemporaryDir prog, docs;
    qputenv("ZKL_PROGRAM_DIR", prog.path().toLocal8Bit());
    TRegistry().DeleteKey(ZklKey());
    const QString f5 = docs.filePath(QStringLiteral("f5.html"));
    {
        QFile f(f5);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<p>f5</p>\n");
    }
    {
        auto main = std::make_unique<TfmZKLMain>();
        main->FormCreate();
        main->FormShow();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        QMenu* menu = main->Menus.miWindow;
        ASSERT_NE(menu, nullptr);
        menu->popup(main->mapToGlobal(QPoint(20, 20)));
        ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        ASSERT_TRUE(QueueFileToOpen(f5));
        main->FilesToOpenThread->FilesToOpenPoll();
        EXPECT_EQ(main->FindDocWindow(f5), nullptr);
        menu->close();
        ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));

        // A question that came by itself is on screen.
        zkl::test::FakeMessageClock clock;
        bool openedUnderIt = true;
        zkl::test::WhenShown([&](QMessageBox* box) {
            main->FilesToOpenThread->FilesToOpenPoll();
            openedUnderIt = main->FindDocWindow(f5) != nullptr;
            box->activateWindow();
            EXPECT_TRUE(WaitFor([box] { return box->isActiveWindow(); }));
            clock.now += 2000;
            QTest::keyClick(box, Qt::Key_Escape);
        });
        const MessageHook recorder = SetMessageHook({});
        ShowUnaskedMessage(MsgKind::Confirmation, QStringLiteral("Загрузить текст заново?"), MsgButtons::OkCancel,
                           MsgAnswer::Cancel, main.get());
        SetMessageHook(recorder);
        EXPECT_FALSE(openedUnderIt);
        main->FilesToOpenThread->FilesToOpenPoll();
        EXPECT_NE(main->FindDocWindow(f5), nullptr);
        main.reset();
    }
    EmptyQueue();
    qunsetenv("ZKL_PROGRAM_DIR");
}
