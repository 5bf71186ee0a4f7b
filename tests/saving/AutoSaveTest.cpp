// Autosave copies, the key that lists them, and the recovery after a run
// that ended without its shut-down.
#include "tests/saving/SavingFixture.h"

#include "app/files/Autosave.h"
#include "app/files/Recovery.h"
#include "app/files/Worksets.h"
#include "app/install/SingleInstance.h"
#include "platform/CodePage.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QMutex>
#include <QLabel>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <thread>
#include <utility>

using namespace zkl;
using namespace zkl::test;

namespace {

QStringList ListedCopies()
{
    TRegistry r;
    if (!r.OpenKeyReadOnly(AutosaveKey()))
        return {QStringLiteral("<no key>")};
    return r.GetValueNames();
}

// One folder is on a network mount; the rest is local.
class NetworkFolderProbe : public IFileSystemProbe {
public:
    explicit NetworkFolderProbe(QString folder) : folder_(std::move(folder)) {}
    DriveKind KindOf(const QString& p) const override
    {
        return QFileInfo(p).absoluteFilePath().startsWith(folder_) ? DriveKind::Network : DriveKind::Fixed;
    }
    bool IsReadOnlyMount(const QString&) const override { return false; }
    bool HasWriteBit(const QString&) const override { return true; }

private:
    QString folder_;
};

// One folder cannot be written (a full or read-only disk, as a save sees it).
class UnwritableFolderProbe : public IFileSystemProbe {
public:
    explicit UnwritableFolderProbe(QString folder) : folder_(std::move(folder)) {}
    DriveKind KindOf(const QString&) const override { return DriveKind::Fixed; }
    bool IsReadOnlyMount(const QString&) const override { return false; }
    bool HasWriteBit(const QString& p) const override { return QFileInfo(p).absoluteFilePath() != folder_; }

private:
    QString folder_;
};

class AutoSaveTest : public SavingFixture {
protected:
    TAutoSave* Auto() { return AutoSaveOf(main_.get()); }
    // One tick, and its end: the worker's writes and the removals after them.
    void Tick()
    {
        Auto()->tmAutoSaveTimer();
        Settle();
    }
    void Settle() { Auto()->WaitIdle(); }
    QString Dir() const { return QDir(docs_.path()).absolutePath(); }
    // Started, shown and active, so keys reach the editor and its menus.
    void StartShown()
    {
        Start();
        main_->show();
        main_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    }
    static void TypeAtEnd(TfmEditor* w, const char* text)
    {
        w->seEditor->setFocus();
        QTest::keyClick(w->seEditor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(w->seEditor, QString::fromLatin1(text));
    }
    static void CtrlS(TfmEditor* w) { QTest::keyClick(w->seEditor, Qt::Key_S, Qt::ControlModifier); }
    static void Append(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(bytes);
    }
};

} // namespace

TEST(AutosaveNames, CopyNamesMapBackToTheirDocuments)
{
    struct Case {
        const char* key;
        const char* copy;
    } cases[] = {
        {"/w/page.html", "/w/page~.html"},
        {"/srv/www.site/p.html", "/srv/www.site/p~.html"}, // a dotted folder keeps its name
        {"/srv/www.site/Makefile", "/srv/www.site/Makefile~"},
        {"/w/.htaccess", "/w/~.htaccess"},
        {"/w/a.b.c", "/w/a~.b.c"},
        {"/w/page~", "/w/page~~"},
        {"/w/a b/x y.php", "/w/a b/x y~.php"},
    };
    for (const Case& c : cases) {
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(AutosaveNameOf(key), QString::fromUtf8(c.copy)) << c.key;
        EXPECT_NE(AutosaveNameOf(key), key) << c.key;
        EXPECT_EQ(OriginalNameOf(AutosaveNameOf(key)), key) << c.key;
    }
    const QString unnamed = QString::fromUtf8("Документ 12");
    EXPECT_EQ(AutosaveNameOf(unnamed), AutosaveDir() + QString::fromUtf8("/Документ 12~.tmp"));
    EXPECT_EQ(OriginalNameOf(AutosaveNameOf(unnamed)), unnamed);
}

// An interval of 0 (or less) means no autosave: a timer without pause
// would never let the user work, and the ticks come back with a positive one.
TEST_F(AutoSaveTest, ZeroIntervalStopsTheTicksUntilAPositiveOneComes)
{
    MessageRecorder boxes;
    TRegistry r;
    // A store of this version: a new version's start would set the defaults.
    ASSERT_TRUE(r.OpenKey(ZklKey(), true));
    r.WriteString(QStringLiteral("AppVersion"), QStringLiteral(ZKL_VERSION_STRING));
    ASSERT_TRUE(r.OpenKey(ZklSubKey(QStringLiteral("Application")), true));
    ASSERT_TRUE(r.WriteInteger(QStringLiteral("AutoSaveInt"), 0));
    r.CloseKey();
    Start();
    ASSERT_EQ(main_->AppOptions.AutoSaveInt, 0);
    TAutoSave* a = AutoSaveOf(main_.get());
    QTimer* timer = a->tmAutoSave;
    EXPECT_FALSE(timer->isActive());
    const struct {
        int option;
        bool active;
        int interval; // checked while active
    } steps[] = {{2500, true, 2500}, {-1, false, 0}, {0, false, 0}, {10000, true, 10000}, {0, false, 0}};
    for (const auto& s : steps) {
        a->SetInterval(s.option);
        EXPECT_EQ(timer->isActive(), s.active) << s.option;
        if (s.active)
            EXPECT_EQ(timer->interval(), s.interval) << s.option;
    }
    // After the shut-down's stop no option starts it again.
    a->Stop();
    a->SetInterval(3000);
    EXPECT_FALSE(timer->isActive());
}

TEST_F(AutoSaveTest, TwoModifiedDocumentsSurviveACrashAndAreRestored)
{
    MessageRecorder boxes;
    Start();
    TfmEditor* blank = main_->ActiveDocWindow(); // "Документ 1"
    ASSERT_TRUE(blank && blank->FileName.isEmpty());
    Type(blank, QString::fromUtf8("<p>набрано без имени</p>"));
    const QString path = WriteDoc(QStringLiteral("page.html"), "saved\r\n");
    TfmEditor* w = Open(path);
    Type(w, QString::fromUtf8("<h1>правка €</h1>"));
    const QString plain = WriteDoc(QStringLiteral("plain.css"), "a{}\r\n");
    Open(plain); // open but unmodified: no copy

    Tick();
    const QString unnamedCopy = AutosaveDir() + QString::fromUtf8("/Документ 1~.tmp");
    const QString fileCopy = Dir() + QStringLiteral("/page~.html");
    EXPECT_EQ(ListedCopies(), (QStringList{unnamedCopy, fileCopy}));
    EXPECT_EQ(ReadBytes(fileCopy), EncodeCp1251(QString::fromUtf8("<h1>правка €</h1>")));
    EXPECT_EQ(ReadBytes(path), QByteArray("saved\r\n")); // the file itself is untouched

    Crash();
    QStringList notice;
    onDialog_ = [&](QDialog* d) {
        if (auto* r = qobject_cast<TfmFilesRestore*>(d))
            for (int i = 0; i < r->lbRestoreFiles->count(); ++i)
                notice << r->lbRestoreFiles->item(i)->text();
        return int(QDialog::Accepted);
    };
    Start();
    EXPECT_EQ(notice, (QStringList{path, QString::fromUtf8("Документ 1")}));
    TfmEditor* b = main_->FindDocWindow(QString::fromUtf8("Документ 1"));
    TfmEditor* f = main_->FindDocWindow(path);
    ASSERT_TRUE(b && f);
    // A new document's line break is LF; a file's stays its own.
    EXPECT_EQ(b->seEditor->Text(), QString::fromUtf8("<p>набрано без имени</p>"));
    EXPECT_EQ(f->seEditor->Text(), QString::fromUtf8("<h1>правка €</h1>"));
    EXPECT_TRUE(b->seEditor->Modified());
    EXPECT_TRUE(f->seEditor->Modified());
    EXPECT_EQ(main_->FindDocWindow(plain), nullptr);
    // The copies stay until their documents are saved or closed.
    EXPECT_TRUE(QFile::exists(unnamedCopy));
    EXPECT_TRUE(QFile::exists(fileCopy));

    ASSERT_TRUE(SaveDoc(f));
    Settle();
    EXPECT_FALSE(QFile::exists(fileCopy)); // gone with the save, before any tick
    Tick();
    EXPECT_FALSE(QFile::exists(fileCopy));
    EXPECT_TRUE(QFile::exists(unnamedCopy));
    EXPECT_EQ(ListedCopies(), QStringList{unnamedCopy});
    EXPECT_TRUE(boxes.shown().empty());

    // A normal end removes the copies and the key.
    ShutDownNormally();
    EXPECT_FALSE(QFile::exists(unnamedCopy));
    EXPECT_FALSE(TRegistry().KeyExists(AutosaveKey()));
}

TEST_F(AutoSaveTest, CopyOfAFileThatWasDeletedIsStillOfferedAsANewDocument)
{
    MessageRecorder boxes;
    Start();
    const QString path = WriteDoc(QStringLiteral("gone.html"), "x\r\n");
    Type(Open(path), QStringLiteral("only copy of this"));
    Tick();
    Crash();
    ASSERT_TRUE(QFile::remove(path));
    Start();
    QStringList texts;
    for (TfmEditor* w : main_->DocWindows())
        texts << w->seEditor->Text();
    EXPECT_TRUE(texts.contains(QStringLiteral("only copy of this")));
    EXPECT_TRUE(QFile::exists(Dir() + QStringLiteral("/gone~.html")));
    EXPECT_EQ(dialogs_, QStringList{QStringLiteral("zkl::TfmFilesRestore")});
}

// A file deleted before the restart comes back as a new document; a new
// document listed after it keeps its own number. Had the first taken that
// number, both would be one document to the copies, and a second crash
// would keep only one of the two texts.
TEST_F(AutoSaveTest, DeletedFilesTextAndANewDocumentComeBackAsTwoDocumentsThroughTwoCrashes)
{
    MessageRecorder boxes;
    Start(); // shows the blank "Документ 1"
    TfmEditor* blank = main_->ActiveDocWindow();
    ASSERT_EQ(DocKey(blank), QString::fromUtf8("Документ 1"));
    const QString path = WriteDoc(QStringLiteral("gone.html"), "x\n");
    main_->CreateDocWindow(false, path, 0, false);
    TfmEditor* file = main_->FindDocWindow(path);
    ASSERT_NE(file, nullptr);
    Type(file, QStringLiteral("text of the deleted file"));
    Tick(); // its copy is listed first
    Type(blank, QStringLiteral("text of the new document"));
    Tick();
    Crash();
    ASSERT_TRUE(QFile::remove(path));

    const auto texts = [this] {
        QStringList t;
        for (TfmEditor* w : main_->DocWindows())
            t << w->seEditor->Text();
        t.sort();
        return t;
    };
    const QStringList both{QStringLiteral("text of the deleted file"), QStringLiteral("text of the new document")};
    Start();
    EXPECT_EQ(texts(), both);
    QStringList keys = Keys();
    keys.removeDuplicates();
    EXPECT_EQ(keys.size(), 2) << Keys().join(u'|').toStdString();
    Tick(); // nothing typed since the restore
    Crash();
    Start();
    EXPECT_EQ(texts(), both);
}

// The file was replaced by a link to a file in another folder before the
// crash: the copy's text comes back as a new document (never dropped, and
// never put over the file the link leads to).
TEST_F(AutoSaveTest, CopyOfAFileReplacedByALinkComesBackWithoutTouchingTheLinkedFile)
{
    MessageRecorder boxes;
    Start();
    const QString path = WriteDoc(QStringLiteral("page.html"), "p\r\n");
    QDir(Dir()).mkpath(QStringLiteral("other"));
    const QString target = WriteDoc(QStringLiteral("other/target.html"), "someone else's\r\n");
    Type(Open(path), QStringLiteral("only copy of this"));
    Tick();
    Crash();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(target, path));
    Start();
    QStringList texts;
    for (TfmEditor* w : main_->DocWindows())
        texts << w->seEditor->Text();
    EXPECT_TRUE(texts.contains(QStringLiteral("only copy of this"))) << texts.join(u'|').toStdString();
    EXPECT_EQ(main_->FindDocWindow(target), nullptr);
    EXPECT_TRUE(QFile::exists(Dir() + QStringLiteral("/page~.html")));
    EXPECT_EQ(ReadBytes(target), QByteArray("someone else's\r\n"));
}

TEST_F(AutoSaveTest, UsersFileNamedLikeACopyIsNeverWrittenNorDeleted)
{
    MessageRecorder boxes;
    Start();
    const QString path = WriteDoc(QStringLiteral("page.html"), "p\r\n");
    const QString mine = WriteDoc(QStringLiteral("page~.html"), "my own file\r\n");
    Type(Open(path), QStringLiteral("edited"));
    Tick();
    EXPECT_EQ(ReadBytes(mine), QByteArray("my own file\r\n"));
    EXPECT_FALSE(ListedCopies().contains(mine));
    ShutDownNormally();
    EXPECT_EQ(ReadBytes(mine), QByteArray("my own file\r\n"));
}

TEST_F(AutoSaveTest, SavingOntoACopysPathMakesItTheUsersFile)
{
    MessageRecorder boxes;
    Start();
    const QString path = WriteDoc(QStringLiteral("index.html"), "i\r\n");
    Type(Open(path), QStringLiteral("draft"));
    Tick();
    const QString copy = Dir() + QStringLiteral("/index~.html");
    ASSERT_TRUE(QFile::exists(copy));
    // A tick may come while the Save As dialog is open; the user then saves
    // another document under the copy's name.
    TfmEditor* other = NewBlank();
    Type(other, QStringLiteral("kept by the user"));
    answers_ = {copy};
    ASSERT_TRUE(SaveDocAs(other, false));
    Tick();
    EXPECT_EQ(ReadBytes(copy), QByteArray("kept by the user\n"));
    ShutDownNormally();
    EXPECT_EQ(ReadBytes(copy), QByteArray("kept by the user\n"));
}

TEST_F(AutoSaveTest, SaveAfterATickDropsTheCopySoACrashNeverRestoresAnOlderText)
{
    MessageRecorder boxes;
    Start();
    const QString path = WriteDoc(QStringLiteral("late.html"), "v0\r\n");
    TfmEditor* w = Open(path);
    Type(w, QStringLiteral("v1"));
    TfmEditor* blank = NewBlank();
    Type(blank, QStringLiteral("draft"));
    Tick();
    const QString copy = Dir() + QStringLiteral("/late~.html");
    const QString blankCopy = AutosaveNameOf(DocKey(blank));
    ASSERT_TRUE(QFile::exists(blankCopy));
    ASSERT_TRUE(QFile::exists(copy));
    Type(w, QStringLiteral("v2"));
    ASSERT_TRUE(SaveDoc(w));
    Settle();
    EXPECT_FALSE(QFile::exists(copy));
    answers_ = {Dir() + QStringLiteral("/named.html")};
    ASSERT_TRUE(SaveDocAs(blank, false));
    Settle();
    EXPECT_FALSE(QFile::exists(blankCopy));
    EXPECT_EQ(ListedCopies(), QStringList{});
    Crash();
    Start();
    EXPECT_TRUE(dialogs_.isEmpty()); // nothing to restore
    // The last workset reopens the file as saved, not the copy's older text.
    TfmEditor* again = main_->FindDocWindow(path);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->seEditor->Text(), QStringLiteral("v2\r\n"));
    EXPECT_FALSE(again->seEditor->Modified());
}

// A copy that cannot be written beside its file goes to the program's own
// folder; when even that fails, the older copy stays whole and listed.
TEST_F(AutoSaveTest, FailedWriteKeepsTheOlderCopyListedOrANewerOneInTheProgramsFolder)
{
    MessageRecorder boxes;
    Start();
    const QString path = WriteDoc(QStringLiteral("disk.html"), "d\r\n");
    TfmEditor* w = Open(path);
    Type(w, QStringLiteral("first tick"));
    Tick();
    const QString copy = Dir() + QStringLiteral("/disk~.html");
    const QString fallback = FallbackCopyNameOf(path);
    ASSERT_EQ(ReadBytes(copy), QByteArray("first tick"));
    UnwritableFolderProbe probe(Dir());
    SetFileSystemProbe(&probe);
    SetWriteFaultHook([&](const QString& p) { return p == fallback ? ENOSPC : 0; });
    auto noFault = qScopeGuard([] { SetWriteFaultHook({}); });
    Type(w, QStringLiteral("second tick"));
    Tick();
    EXPECT_EQ(ReadBytes(copy), QByteArray("first tick"));
    EXPECT_EQ(ListedCopies(), QStringList{copy});
    SetWriteFaultHook({});
    Type(w, QStringLiteral("third tick"));
    Tick();
    EXPECT_EQ(ReadBytes(fallback), QByteArray("third tick"));
    EXPECT_EQ(ListedCopies(), QStringList{fallback});
    // Said in the status line, never in a box on a timer.
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(main_->StatusPanels[9]->text().contains(QStringLiteral("не может записать")))
        << main_->StatusPanels[9]->text().toStdString();
}

TEST_F(AutoSaveTest, TicksWithoutModifiedOrWithoutOpenDocuments)
{
    MessageRecorder boxes;
    Start();
    const QString path = WriteDoc(QStringLiteral("n.html"), "n\r\n");
    TfmEditor* w = Open(path);
    Type(w, QStringLiteral("changed"));
    Tick();
    w->seEditor->SetModified(false);
    Tick();
    EXPECT_EQ(ListedCopies(), QStringList{}); // the key stays, empty
    EXPECT_FALSE(QFile::exists(Dir() + QStringLiteral("/n~.html")));
    main_->dxCloseAllWindowsClick();
    ASSERT_TRUE(main_->DocWindows().isEmpty());
    Tick();
    EXPECT_FALSE(TRegistry().KeyExists(AutosaveKey()));
}

TEST_F(AutoSaveTest, FileOnANetworkMountGetsNoCopy)
{
    MessageRecorder boxes;
    Start();
    const QString path = WriteDoc(QStringLiteral("net.html"), "n\r\n");
    Type(Open(path), QStringLiteral("remote"));
    NetworkFolderProbe probe(Dir());
    SetFileSystemProbe(&probe);
    Tick();
    EXPECT_FALSE(QFile::exists(Dir() + QStringLiteral("/net~.html")));
    EXPECT_EQ(ListedCopies(), QStringList{});
}

namespace {

// Holds the worker at the start of each copy's write until released, so a
// test sees the disk and the store as a kill at that moment would leave them.
class WriteGate {
public:
    WriteGate()
    {
        SetAutosaveWriteHook([this](const QString& copy) {
            {
                QMutexLocker lock(&mutex_);
                writes_ << copy;
            }
            if (holding_) {
                entered_.release();
                open_.acquire();
            }
        });
    }
    ~WriteGate() { SetAutosaveWriteHook({}); }
    QStringList Writes()
    {
        QMutexLocker lock(&mutex_);
        return std::exchange(writes_, {});
    }
    void Hold() { holding_ = true; }
    bool WaitEntered() { return entered_.tryAcquire(1, 10000); }
    void Release()
    {
        holding_ = false;
        open_.release();
    }

private:
    QMutex mutex_;
    QStringList writes_;
    std::atomic<bool> holding_{false};
    QSemaphore entered_, open_;
};

QFileDevice::Permissions Mode(const QString& path)
{
    return QFile::permissions(path) & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                       | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
}

void ListCopies(const QStringList& paths)
{
    QList<QPair<QString, QString>> values;
    for (const QString& p : paths)
        values.append({p, p});
    ASSERT_TRUE(TRegistry::RewriteStringKey(AutosaveKey(), values));
}

void EmptyHandOverQueue()
{
    while (!TakeQueuedFile().isEmpty()) {
    }
}

QStringList NoticeLines(QDialog* d)
{
    QStringList lines;
    if (auto* r = qobject_cast<TfmFilesRestore*>(d))
        for (int i = 0; i < r->lbRestoreFiles->count(); ++i)
            lines << r->lbRestoreFiles->item(i)->text();
    return lines;
}

} // namespace

TEST_F(AutoSaveTest, OnlyDocumentsChangedSinceTheirLastCopyAreReadAndWritten)
{
    MessageRecorder boxes;
    WriteGate gate;
    Start();
    const QString a = WriteDoc(QStringLiteral("a.html"), "a\n");
    const QString b = WriteDoc(QStringLiteral("b.html"), "b\n");
    TfmEditor* wa = Open(a);
    TfmEditor* wb = Open(b);
    Type(wa, QStringLiteral("first a"));
    Type(wb, QStringLiteral("first b"));
    const QString ca = Dir() + QStringLiteral("/a~.html");
    const QString cb = Dir() + QStringLiteral("/b~.html");
    Tick();
    EXPECT_EQ(gate.Writes(), (QStringList{ca, cb}));

    // Nothing changed: no copy is written, and both stay listed and on disk.
    Tick();
    EXPECT_EQ(gate.Writes(), QStringList{});
    EXPECT_EQ(ListedCopies(), (QStringList{ca, cb}));
    EXPECT_EQ(ReadBytes(ca), QByteArray("first a"));

    // One key typed in b: only b's copy is written, completely.
    wb->seEditor->SetSelStart(wb->seEditor->TextLength());
    wb->seEditor->SetSelText(QStringLiteral("!"));
    Tick();
    EXPECT_EQ(gate.Writes(), QStringList{cb});
    EXPECT_EQ(ReadBytes(cb), QByteArray("first b!"));
    EXPECT_EQ(ReadBytes(ca), QByteArray("first a"));
    EXPECT_EQ(ListedCopies(), (QStringList{ca, cb}));

    // A copy removed behind the program's back is written again.
    ASSERT_TRUE(QFile::remove(ca));
    Tick();
    EXPECT_EQ(gate.Writes(), QStringList{ca});
    EXPECT_EQ(ReadBytes(ca), QByteArray("first a"));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(AutoSaveTest, KillDuringAWriteLeavesTheLastCompleteCopyListed)
{
    MessageRecorder boxes;
    WriteGate gate;
    Start();
    const QString path = WriteDoc(QStringLiteral("k.html"), "k\n");
    TfmEditor* w = Open(path);
    Type(w, QStringLiteral("version one"));
    Tick();
    const QString copy = Dir() + QStringLiteral("/k~.html");
    ASSERT_EQ(ReadBytes(copy), QByteArray("version one"));
    gate.Writes();

    Type(w, QStringLiteral("version two"));
    gate.Hold();
    Auto()->tmAutoSaveTimer(); // returns while the worker writes
    ASSERT_TRUE(gate.WaitEntered());
    EXPECT_TRUE(Auto()->Busy());
    // What a kill now would leave: the older copy whole and listed.
    EXPECT_EQ(ReadBytes(copy), QByteArray("version one"));
    EXPECT_EQ(ListedCopies(), QStringList{copy});
    // Typing goes on, and a tick that comes meanwhile does not overlap.
    Type(w, QStringLiteral("version three"));
    Auto()->tmAutoSaveTimer();
    gate.Release();
    Settle();
    EXPECT_EQ(gate.Writes(), QStringList{copy});
    EXPECT_EQ(ReadBytes(copy), QByteArray("version two"));
    Tick(); // the skipped tick's change comes with the next one
    EXPECT_EQ(ReadBytes(copy), QByteArray("version three"));

    // A save while a tick writes the copy: the copy leaves the key and the
    // disk after that write, never to bring back the older text.
    Type(w, QStringLiteral("version four"));
    gate.Hold();
    Auto()->tmAutoSaveTimer();
    ASSERT_TRUE(gate.WaitEntered());
    ASSERT_TRUE(SaveDoc(w));
    gate.Release();
    Settle();
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_EQ(ListedCopies(), QStringList{});
    EXPECT_EQ(ReadBytes(path), QByteArray("version four\n"));
}

TEST_F(AutoSaveTest, RecoveryRestoresOnlyWhatItCanAndNeverTouchesAUsersFile)
{
    // The key, as a stale or edited store leaves it: a user's own file, a
    // document's own file, a copy that is gone, a copy full of garbage and a
    // good copy.
    const QString mine = WriteDoc(QStringLiteral("mine.html"), "my own text\n");
    const QString page = WriteDoc(QStringLiteral("page.html"), "page\n");
    WriteDoc(QStringLiteral("gone.html"), "g\n");
    const QString gone = Dir() + QStringLiteral("/gone~.html");
    WriteDoc(QStringLiteral("junk.html"), "j\n");
    const QString junk = WriteDoc(QStringLiteral("junk~.html"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\x01\x02", 18));
    WriteDoc(QStringLiteral("good.html"), "old\n");
    const QString good = WriteDoc(QStringLiteral("good~.html"), "restored text\r\n");

    for (MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        SCOPED_TRACE(answer == MsgAnswer::Yes ? "garbage restored" : "garbage skipped");
        WriteDoc(QStringLiteral("junk~.html"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\x01\x02", 18));
        WriteDoc(QStringLiteral("good~.html"), "restored text\r\n");
        ListCopies({mine, page, gone, junk, good});
        MessageRecorder boxes(answer);
        QStringList notice;
        onDialog_ = [&](QDialog* d) {
            notice << NoticeLines(d);
            return int(QDialog::Accepted);
        };
        Start();
        // The notice names what is restored and what is not, and why.
        EXPECT_EQ(notice.size(), 5);
        EXPECT_TRUE(notice.contains(Dir() + QStringLiteral("/good.html")));
        EXPECT_TRUE(notice.contains(mine + QString::fromUtf8(" — не копия автосохранения, не трогается")));
        EXPECT_TRUE(notice.contains(page + QString::fromUtf8(" — не копия автосохранения, не трогается")));
        EXPECT_TRUE(notice.contains(Dir() + QString::fromUtf8("/gone.html — не восстанавливается: копия не найдена")));
        EXPECT_TRUE(notice.contains(Dir() + QString::fromUtf8("/junk.html — копия не похожа на текст: ") + junk));
        // The garbage copy is restored only when the user says so.
        QStringList asked;
        for (const auto& s : boxes.shown())
            if (s.kind == MsgKind::Confirmation && s.buttons == MsgButtons::YesNo)
                asked << s.text;
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].contains(junk));
        EXPECT_EQ(main_->FindDocWindow(Dir() + QStringLiteral("/junk.html")) != nullptr, answer == MsgAnswer::Yes);
        EXPECT_EQ(main_->FindDocWindow(mine), nullptr);
        TfmEditor* g = main_->FindDocWindow(Dir() + QStringLiteral("/good.html"));
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->seEditor->Text(), QStringLiteral("restored text\r\n"));

        // A tick, then the user opens the listed file, edits it and closes
        // it with "Нет", then a tick and a normal end: it keeps its bytes.
        Tick();
        TfmEditor* m = Open(mine);
        Type(m, QStringLiteral("edited, then dropped"));
        boxes.QueueAnswers({MsgAnswer::No});
        ASSERT_TRUE(m->close());
        QCoreApplication::processEvents();
        Tick();
        EXPECT_EQ(ReadBytes(mine), QByteArray("my own text\n"));
        EXPECT_EQ(ReadBytes(page), QByteArray("page\n"));
        ShutDownNormally();
        EXPECT_EQ(ReadBytes(mine), QByteArray("my own text\n"));
        EXPECT_EQ(ReadBytes(page), QByteArray("page\n"));
        EXPECT_FALSE(QFile::exists(good)); // the restored copy was ours
        EXPECT_FALSE(QFile::exists(junk));
        onDialog_ = {};
    }
}

TEST_F(AutoSaveTest, CopiesAndBackupsOfAPrivateFileStayPrivate)
{
    MessageRecorder boxes;
    Start();
    main_->AppOptions.SaveBKP = true;
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QString path = WriteDoc(QStringLiteral("secret.html"), "s\n");
    ASSERT_TRUE(QFile::setPermissions(path, owner));
    // Leftovers made readable by all are made private too when rewritten.
    const QString backup = path + QStringLiteral(".bkp");
    WriteDoc(QStringLiteral("secret.html.bkp"), "old backup\n");
    ASSERT_TRUE(QFile::setPermissions(backup, owner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    TfmEditor* w = Open(path);
    Type(w, QStringLiteral("private"));
    Tick();
    const QString copy = Dir() + QStringLiteral("/secret~.html");
    ASSERT_TRUE(QFile::exists(copy));
    EXPECT_EQ(Mode(copy), owner);
    ASSERT_TRUE(SaveDoc(w));
    EXPECT_EQ(ReadBytes(backup), QByteArray("s\n"));
    EXPECT_EQ(Mode(backup), owner);
    EXPECT_EQ(Mode(path), owner);
    Type(w, QStringLiteral("private 2"));
    ASSERT_TRUE(SaveDoc(w));
    EXPECT_EQ(Mode(backup), owner);
}

// Said in the status line: a box on a timer would take the typed keys.
TEST_F(AutoSaveTest, UnusableStoreKeepsTheCopiesAndSaysSoOnce)
{
    const QByteArray store = qgetenv("ZKL_REGISTRY");
    QTemporaryDir broken;
    const QString garbage = broken.filePath(QStringLiteral("registry.db"));
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, '\x5a'));
    }
    auto restoreStore = qScopeGuard([&] {
        qputenv("ZKL_REGISTRY", store);
        TRegistry::CloseThreadConnection();
    });
    const QString autosaveText = QString::fromUtf8("Автосохранение");
    auto autosaveMessages = [&](const MessageRecorder& boxes) {
        int n = 0;
        for (const auto& s : boxes.shown())
            n += s.text.contains(autosaveText);
        return n;
    };

    {
        // The store breaks while the program runs.
        MessageRecorder boxes;
        Start();
        const QString path = WriteDoc(QStringLiteral("s.html"), "s\n");
        TfmEditor* w = Open(path);
        qputenv("ZKL_REGISTRY", garbage.toLocal8Bit());
        Type(w, QStringLiteral("one"));
        Tick();
        Type(w, QStringLiteral("two"));
        Tick();
        EXPECT_EQ(ReadBytes(Dir() + QStringLiteral("/s~.html")), QByteArray("two"));
        EXPECT_EQ(autosaveMessages(boxes), 0);
        EXPECT_TRUE(main_->StatusPanels[9]->text().contains(QStringLiteral("список резервных копий")))
            << main_->StatusPanels[9]->text().toStdString();
        ShutDownNormally();
        EXPECT_FALSE(QFile::exists(Dir() + QStringLiteral("/s~.html"))); // ours, removed at the end
        qputenv("ZKL_REGISTRY", store);
    }
    {
        // Unusable from the start: the start-up speaks of it, autosave does not.
        qputenv("ZKL_REGISTRY", garbage.toLocal8Bit());
        MessageRecorder boxes;
        Start();
        TfmEditor* w = NewBlank();
        Type(w, QStringLiteral("unnamed"));
        Tick();
        EXPECT_EQ(ReadBytes(AutosaveNameOf(DocKey(w))), QByteArray("unnamed"));
        EXPECT_EQ(autosaveMessages(boxes), 0);
    }
}

// The program's own workset goes with each tick, written on the worker (its
// flush may wait behind a big copy on a busy disk); a tick's write still
// waiting at the shut-down never lands after the shut-down's own.
TEST_F(AutoSaveTest, OwnWorksetIsWrittenOffTheWindowAndNeverOverTheShutDownsOwn)
{
    MessageRecorder boxes;
    WriteGate gate;
    QThread* window = QThread::currentThread();
    std::atomic<int> written{0}, onWindow{0};
    SetWriteFaultHook([&](const QString& p) {
        if (p == ReservedWorksetPath()) {
            ++written;
            if (QThread::currentThread() == window)
                ++onWindow;
        }
        return 0;
    });
    const auto unhook = qScopeGuard([] { SetWriteFaultHook({}); });
    Start();
    const QString path = WriteDoc(QStringLiteral("w.html"), "0123456789\n");
    TfmEditor* w = Open(path);
    w->seEditor->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(w->seEditor, Qt::Key_Right);
    QTest::keyClick(w->seEditor, Qt::Key_X);
    const QString own = ReservedWorksetPath();
    Tick();
    EXPECT_EQ(written.load(), 1);
    EXPECT_EQ(onWindow.load(), 0);
    EXPECT_TRUE(ReadBytes(own).contains((path + QStringLiteral("|4|0|1\r\n")).toUtf8())) << ReadBytes(own).constData();

    // A tick's write queued behind a copy being written, the caret moved
    // after it, then the shut-down: the file says where the caret is now.
    QTest::keyClick(w->seEditor, Qt::Key_Y);
    gate.Hold();
    Auto()->tmAutoSaveTimer();
    ASSERT_TRUE(gate.WaitEntered());
    QTest::keyClick(w->seEditor, Qt::Key_End);
    const QByteArray now = (path + QStringLiteral("|12|0|1\r\n")).toUtf8();
    std::thread opener([&] {
        // The worker goes on once the shut-down has written its own.
        for (int i = 0; i < 1000 && !ReadBytes(own).contains(now); ++i)
            QThread::msleep(10);
        gate.Release();
    });
    ShutDownNormally();
    opener.join();
    EXPECT_TRUE(ReadBytes(own).contains(now)) << ReadBytes(own).constData();
    EXPECT_EQ(onWindow.load(), 1); // the shut-down's own, at once
}

// While recovery's question waits, a second start hands over the file the
// copy belongs to: it waits until start-up's questions are answered. Had
// the file been opened and typed in all the same, «Да» never replaces what
// was typed: the copy opens beside it as a new document.
TEST_F(AutoSaveTest, RecoveryNeverLoadsOverADocumentTheUserEditedWhileItsQuestionWaited)
{
    const QString u1 = WriteDoc(QStringLiteral("u1.html"), "file text\n");
    const QString junk = WriteDoc(QStringLiteral("u1~.html"), QByteArray("copy\0text\n", 10));
    ListCopies({junk});
    EmptyHandOverQueue();
    bool handedOverMeanwhile = true;
    MessageRecorder boxes(MsgAnswer::Yes);
    const MessageHook recorder = SetMessageHook({});
    SetMessageHook([&](MsgKind kind, const QString& text, MsgButtons buttons) {
        if (buttons == MsgButtons::YesNo) {
            QueueFileToOpen(u1);
            main_->FilesToOpenThread->FilesToOpenPoll();
            handedOverMeanwhile = main_->FindDocWindow(u1) != nullptr;
            main_->CreateDocWindow(false, u1, 0, true);
            Type(main_->FindDocWindow(u1), QStringLiteral("typed meanwhile "));
        }
        return recorder(kind, text, buttons);
    });
    Start();
    SetMessageHook(recorder);
    EmptyHandOverQueue();
    EXPECT_FALSE(handedOverMeanwhile);
    TfmEditor* typed = main_->FindDocWindow(u1);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->seEditor->Text(), QStringLiteral("typed meanwhile "));
    bool copyBeside = false;
    for (TfmEditor* w : main_->DocWindows())
        copyBeside = copyBeside || (w != typed && w->seEditor->Text().startsWith(QStringLiteral("copy")));
    EXPECT_TRUE(copyBeside);
    EXPECT_EQ(ReadBytes(u1), QByteArray("file text\n"));
}

// Another program appends to the file after the document read it; the user
// keeps their text; autosave; kill -9; restore; Ctrl+S. The copy remembers
// the file it was made from, so the restored document's save asks as it
// would have without the crash, and the box's default keeps the file. A
// copy listed as an earlier version listed it tells nothing of the file:
// its document's save asks too, saying why.
TEST_F(AutoSaveTest, RestoredDocumentAsksBeforeWritingOverWhatAnotherProgramWrote)
{
    const QByteArray original = "<p>contact</p>\n";
    const QByteArray appended = "<!-- added by deploy script -->\n";
    const struct {
        const char* what;
        bool append;       // another program appends after the document read the file
        bool earlierList;  // the key as an earlier version wrote it: each value its path
        const char* asked; // what the save's question says; "" when it asks nothing
    } cases[] = {
        {"outside append", true, false, "был изменен другой программой"},
        {"untouched file", false, false, ""},
        {"earlier version's copy", false, true, "нельзя узнать, каким был файл"},
        {"earlier version's copy, outside append", true, true, "нельзя узнать, каким был файл"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The watch's question about the append is answered "Отмена" too.
        MessageRecorder boxes(MsgAnswer::Cancel);
        const QString path = WriteDoc(QStringLiteral("contact.html"), original);
        StartShown();
        TfmEditor* w = Open(path);
        ASSERT_NE(w, nullptr);
        TypeAtEnd(w, "edited by hand");
        QTest::keyClick(w->seEditor, Qt::Key_Return);
        const QByteArray typed = w->seEditor->Utf8Bytes();
        ASSERT_EQ(typed, original + "edited by hand\n");
        if (c.append)
            Append(path, appended);
        Tick();
        const QString copy = Dir() + QStringLiteral("/contact~.html");
        ASSERT_EQ(ListedCopies(), QStringList{copy});
        if (c.earlierList)
            ASSERT_TRUE(TRegistry::RewriteStringKey(AutosaveKey(), {{copy, copy}}));
        Crash();

        StartShown();
        TfmEditor* back = main_->FindDocWindow(path);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->seEditor->Utf8Bytes(), typed);
        const QByteArray onDisk = c.append ? original + appended : original;
        const size_t before = boxes.shown().size();
        CtrlS(back);
        if (!*c.asked) {
            EXPECT_EQ(boxes.shown().size(), before);
            EXPECT_EQ(ReadBytes(path), typed);
            EXPECT_FALSE(back->seEditor->Modified());
        } else {
            ASSERT_EQ(boxes.shown().size(), before + 1);
            const auto& box = boxes.shown().back();
            EXPECT_EQ(box.buttons, MsgButtons::OkCancel);
            EXPECT_TRUE(box.text.contains(QString::fromUtf8(c.asked))) << box.text.toStdString();
            EXPECT_TRUE(box.text.contains(path));
            EXPECT_EQ(ReadBytes(path), onDisk); // the default answer keeps the file
            EXPECT_TRUE(back->seEditor->Modified());
            // Asked again, and now the user says to write.
            boxes.QueueAnswers({MsgAnswer::Ok});
            CtrlS(back);
            EXPECT_EQ(boxes.shown().size(), before + 2);
            EXPECT_EQ(ReadBytes(path), typed);
            EXPECT_FALSE(back->seEditor->Modified());
            // Written with leave: the next save asks nothing.
            TypeAtEnd(back, "x");
            CtrlS(back);
            EXPECT_EQ(boxes.shown().size(), before + 2);
            EXPECT_EQ(ReadBytes(path), typed + "x\n");
        }
        ShutDownNormally();
    }
}

// A crash during the recovery, and another after the restored document's
// next copy: each start brings the text back, and what the document knew
// of its file survives both, so Ctrl+S still asks before writing over the
// outside append (the default keeps the file).
TEST_F(AutoSaveTest, WhatARestoredDocumentKnowsOfItsFileSurvivesFurtherCrashes)
{
    MessageRecorder boxes(MsgAnswer::Cancel);
    const QByteArray original = "<p>contact</p>\n";
    const QByteArray appended = "<!-- added by deploy script -->\n";
    const QString path = WriteDoc(QStringLiteral("contact.html"), original);
    const QString copy = Dir() + QStringLiteral("/contact~.html");
    StartShown();
    TfmEditor* w = Open(path);
    ASSERT_NE(w, nullptr);
    TypeAtEnd(w, "edited");
    const QByteArray typed = w->seEditor->Utf8Bytes();
    Append(path, appended);
    Tick();
    Crash();

    // Killed while the recovery's notice is up: the key and the copy are
    // as they were.
    QStringList listedDuringRecovery;
    QByteArray copyDuringRecovery;
    onDialog_ = [&](QDialog*) {
        listedDuringRecovery = ListedCopies();
        copyDuringRecovery = ReadBytes(copy);
        return int(QDialog::Accepted);
    };
    StartShown();
    EXPECT_EQ(listedDuringRecovery, QStringList{copy});
    EXPECT_EQ(copyDuringRecovery, typed);
    Crash();

    onDialog_ = {};
    StartShown();
    ASSERT_NE(main_->FindDocWindow(path), nullptr);
    Tick(); // the restored document is copied again, untouched
    EXPECT_EQ(ReadBytes(copy), typed);
    Crash();

    StartShown();
    TfmEditor* back = main_->FindDocWindow(path);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->seEditor->Utf8Bytes(), typed);
    const size_t before = boxes.shown().size();
    CtrlS(back);
    ASSERT_EQ(boxes.shown().size(), before + 1);
    EXPECT_TRUE(boxes.shown().back().text.contains(QStringLiteral("был изменен другой программой")))
        << boxes.shown().back().text.toStdString();
    EXPECT_EQ(ReadBytes(path), original + appended);
    EXPECT_TRUE(back->seEditor->Modified());
    ShutDownNormally();
}

// A document whose last line has no line break comes back from its copy
// exactly as it was (no line added), and its save then writes what the
// same save writes without the crash (cmp against a twin never crashed).
TEST_F(AutoSaveTest, DocumentWithoutAFinalLineBreakComesBackAsItWas)
{
    const struct {
        const char* what;
        QByteArray bytes; // the file, its last line without a break
    } cases[] = {
        {"Windows-1251, LF", EncodeCp1251(QString::fromUtf8("<p>первый</p>\n<p>второй</p>"))},
        {"UTF-8 with its mark, CR LF", QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("<p>ёж</p>\r\n<p>ель</p>").toUtf8()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MessageRecorder boxes;
        const QString path = WriteDoc(QStringLiteral("page.html"), c.bytes);
        const QString twin = WriteDoc(QStringLiteral("twin.html"), c.bytes);
        StartShown();
        TfmEditor* w = Open(path);
        ASSERT_NE(w, nullptr);
        TypeAtEnd(w, " X1");
        const QByteArray doc = w->seEditor->Utf8Bytes();
        const int lines = w->seEditor->lines();
        Tick();
        // The copy holds the document's text as it is: the file's bytes and
        // what was typed, nothing more.
        EXPECT_EQ(ReadBytes(Dir() + QStringLiteral("/page~.html")), c.bytes + " X1");
        Crash();

        StartShown();
        TfmEditor* back = main_->FindDocWindow(path);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->seEditor->Utf8Bytes(), doc);
        EXPECT_EQ(back->seEditor->lines(), lines);
        CtrlS(back);
        TfmEditor* other = Open(twin);
        ASSERT_NE(other, nullptr);
        TypeAtEnd(other, " X1");
        CtrlS(other);
        EXPECT_EQ(ReadBytes(path), ReadBytes(twin));
        EXPECT_EQ(ReadBytes(path).size(), c.bytes.size() + 3 + back->Format.LineBreak.size());
        EXPECT_TRUE(boxes.shown().empty());
        ShutDownNormally();
    }
}
