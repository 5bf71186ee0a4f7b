// Saving and autosave on a disk that refuses the write (full, read-only, no
// rights): the user is told the real cause, the old file stays whole, and
// autosave keeps a copy in the program's own folder so a crash loses
// nothing. Files with more than one name keep sharing their text.
#include "tests/saving/SavingFixture.h"

#include "app/files/Autosave.h"
#include "app/files/Recovery.h"
#include "platform/MessageBox.h"
#include "tests/platform/TypingUser.h"

#include <QLabel>
#include <QMessageBox>
#include <QTabBar>
#include <QTest>
#include <QScopeGuard>

#include <cerrno>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zkl;
using namespace zkl::test;

namespace {

#define S QStringLiteral

struct stat StatOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// A tiny file system of its own for a test: mounting needs root (as in CI);
// elsewhere the test that needs it is skipped.
class TinyFileSystem {
public:
    explicit TinyFileSystem(const QString& dir) : dir_(QFile::encodeName(dir))
    {
        QDir().mkpath(dir);
        mounted_ = ::geteuid() == 0 && ::mount("tmpfs", dir_.constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~TinyFileSystem()
    {
        if (mounted_)
            ::umount2(dir_.constData(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    bool ReadOnly(bool on)
    {
        return ::mount(nullptr, dir_.constData(), nullptr, MS_REMOUNT | (on ? MS_RDONLY : 0), "size=64k") == 0;
    }
    // Takes every free block but `leave` bytes.
    void Fill(qint64 leave)
    {
        QFile f(QFile::decodeName(dir_) + S("/filler"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray block(1024, 'f');
        while (f.write(block) == block.size()) {
        }
        f.resize(qMax<qint64>(0, f.size() - leave));
    }

private:
    QByteArray dir_;
    bool mounted_ = false;
};

class DiskFaultTest : public SavingFixture {
protected:
    void TearDown() override
    {
        SetWriteFaultHook({});
        SavingFixture::TearDown();
    }
    TAutoSave* Auto() { return AutoSaveOf(main_.get()); }
    void Tick()
    {
        Auto()->tmAutoSaveTimer();
        Auto()->WaitIdle();
    }
    QString StatusLine() const { return main_->StatusPanels[9]->text(); }
    // Shown and active: the keys of the menus reach it.
    void StartShown()
    {
        Start();
        main_->show();
        main_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    }
    QString Dir() const { return QDir(docs_.path()).absolutePath(); }
    static QString CannotSave(const QString& path, const QString& cause)
    {
        return CannotSaveText(path) + S("\n\r\n\rПричина: ") + cause + u'.';
    }
};

} // namespace

TEST_F(DiskFaultTest, AFailedSaveNamesItsRealCauseAndLeavesTheFileWhole)
{
    const struct {
        int error;
        const char* cause;
    } cases[] = {
        {ENOSPC, "на носителе не осталось свободного места (ENOSPC)"},
        {EROFS, "носитель подключен только для чтения (EROFS)"},
        {EACCES, "нет прав на запись в файл или его папку (EACCES)"},
        {EDQUOT, "исчерпана дисковая квота пользователя (EDQUOT)"},
    };
    Start();
    const QString path = WriteDoc(S("page.html"), "old\n");
    TfmEditor* w = Open(path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        SetWriteFaultHook([&](const QString& p) { return p == path ? c.error : 0; });
        Type(w, S("new"));
        MessageRecorder boxes;
        EXPECT_FALSE(SaveDoc(w));
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, CannotSave(path, QString::fromUtf8(c.cause)));
        EXPECT_EQ(ReadBytes(path), "old\n");
        EXPECT_TRUE(w->seEditor->Modified());
    }
}

// Save As into a folder that is not there (or a "folder" that is a file):
// the box says so, not that the file may be hidden or read-only; the
// document stays unnamed and modified.
TEST_F(DiskFaultTest, SaveAsIntoAMissingFolderSaysTheFolderDoesNotExist)
{
    Start();
    WriteDoc(S("note.txt"), "a file\n");
    for (const QString& folder : {Dir() + S("/нет такой папки"), Dir() + S("/note.txt")}) {
        SCOPED_TRACE(folder.toStdString());
        TfmEditor* w = NewBlank();
        Type(w, S("<p>text</p>"));
        const QString path = folder + S("/page.html");
        answers_ = {path};
        MessageRecorder boxes;
        EXPECT_FALSE(SaveDocAs(w, false));
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text,
                  S("Не удается сохранить файл:\n\r") + path + S("\n\r\n\rПапка \"") + folder + S("\" не существует (ENOENT)."));
        EXPECT_FALSE(boxes.shown()[0].text.contains(S("Скрытый")));
        EXPECT_TRUE(w->FileName.isEmpty());
        EXPECT_TRUE(w->seEditor->Modified());
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

// A real full file system: the plain file and one with two names.
TEST_F(DiskFaultTest, SaveOnAFullFileSystemSaysSoAndKeepsEveryNameWhole)
{
    TinyFileSystem fs(Dir() + S("/tiny"));
    if (!fs.Mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    Start();
    const QString plain = Dir() + S("/tiny/plain.html");
    const QString linked = Dir() + S("/tiny/linked.html");
    const QString other = Dir() + S("/tiny/other-name.html");
    for (const QString& p : {plain, linked}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8 * 1024, 'o') + "\n");
    }
    ASSERT_EQ(::link(QFile::encodeName(linked).constData(), QFile::encodeName(other).constData()), 0);
    const QByteArray old = ReadBytes(plain);
    // Room for a copy of the old text, not for the new one: the file with
    // two names is written in place and fails half way.
    fs.Fill(12 * 1024);
    for (const QString& p : {plain, linked}) {
        SCOPED_TRACE(p.toStdString());
        TfmEditor* w = Open(p);
        Type(w, QString(40 * 1024, u'n'));
        MessageRecorder boxes;
        EXPECT_FALSE(SaveDoc(w));
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.shown()[0].text.endsWith(S("(ENOSPC).")))
            << boxes.shown()[0].text.toStdString();
        EXPECT_EQ(ReadBytes(p), old);
    }
    EXPECT_EQ(ReadBytes(other), old);
    EXPECT_EQ(StatOf(linked).st_nlink, 2u);
    // No copy is left behind beside them.
    EXPECT_EQ(QDir(Dir() + S("/tiny")).entryList(QDir::Files | QDir::Hidden).size(), 4)
        << QDir(Dir() + S("/tiny")).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
}

TEST_F(DiskFaultTest, SavingAFileWithTwoNamesWritesItInPlaceForBoth)
{
    MessageRecorder boxes;
    Start();
    const QString path = WriteDoc(S("a.html"), "old\n");
    const QString second = Dir() + S("/b.html");
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()), 0);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const struct stat before = StatOf(path);
    TfmEditor* w = Open(path);
    Type(w, S("new text"));
    ASSERT_TRUE(SaveDoc(w));
    EXPECT_EQ(ReadBytes(path), "new text\n");
    EXPECT_EQ(ReadBytes(second), "new text\n");
    const struct stat after = StatOf(path);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mode, before.st_mode);
    // Shorter text: the rest of the old one is cut off.
    Type(w, S("n"));
    ASSERT_TRUE(SaveDoc(w));
    EXPECT_EQ(ReadBytes(second), "n\n");
    // The usual file is still replaced whole, never written in place.
    const QString single = WriteDoc(S("c.html"), "c\n");
    const ino_t singleBefore = StatOf(single).st_ino;
    TfmEditor* c = Open(single);
    Type(c, S("cc"));
    ASSERT_TRUE(SaveDoc(c));
    EXPECT_EQ(ReadBytes(single), "cc\n");
    EXPECT_NE(StatOf(single).st_ino, singleBefore);
    EXPECT_EQ(QDir(Dir()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    EXPECT_TRUE(boxes.shown().empty());
}

// The copy beside the file cannot be written: said once, in the status
// line (never a box on a timer), with the cause; the copy goes to the
// program's own folder, a crash restores it, and the return of protection
// is said too.
TEST_F(DiskFaultTest, AutosaveThatCannotWriteBesideTheFileFallsBackAndSaysSo)
{
    Start();
    const QString path = WriteDoc(S("page.html"), "saved\n");
    TfmEditor* w = Open(path);
    const QString beside = Dir() + S("/page~.html");
    const QString fallback = FallbackCopyNameOf(path);
    ASSERT_TRUE(fallback.startsWith(AutosaveDir() + u'/'));
    SetWriteFaultHook([&](const QString& p) { return p == beside ? EROFS : 0; });
    {
        MessageRecorder boxes;
        Type(w, S("typed after the remount"));
        Tick();
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_TRUE(StatusLine().contains(S("не может записать"))) << StatusLine().toStdString();
        EXPECT_TRUE(StatusLine().contains(path)) << StatusLine().toStdString();
        EXPECT_TRUE(StatusLine().contains(S("(EROFS)"))) << StatusLine().toStdString();
        EXPECT_EQ(ReadBytes(fallback), "typed after the remount");
        EXPECT_FALSE(QFile::exists(beside));
        // Said once: the next ticks write on quietly.
        Type(w, S("typed later"));
        Tick();
        Tick();
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(ReadBytes(fallback), "typed later");
    }
    Crash();
    SetWriteFaultHook({});
    {
        MessageRecorder boxes;
        Start();
        TfmEditor* back = main_->FindDocWindow(path);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->seEditor->Text(), S("typed later"));
        EXPECT_TRUE(back->seEditor->Modified());
        EXPECT_EQ(ReadBytes(path), "saved\n");
        // The folder beside the file takes copies again.
        Type(back, S("after the fix"));
        SetWriteFaultHook([&](const QString& p) { return p == beside ? ENOSPC : 0; });
        Tick();
        SetWriteFaultHook({});
        Type(back, S("after the fix 2"));
        Tick();
        EXPECT_EQ(ReadBytes(beside), "after the fix 2");
        EXPECT_FALSE(QFile::exists(fallback));
        EXPECT_TRUE(StatusLine().contains(S("снова"))) << StatusLine().toStdString();
        EXPECT_TRUE(boxes.shown().empty());
    }
}

// The same against a real read-only remount, then a kill.
TEST_F(DiskFaultTest, AutosaveOnAReadOnlyRemountKeepsTheTextForRecovery)
{
    TinyFileSystem fs(Dir() + S("/mnt"));
    if (!fs.Mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    const QString path = Dir() + S("/mnt/site.html");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("disk\n");
    }
    Start();
    TfmEditor* w = Open(path);
    {
        MessageRecorder boxes;
        Type(w, S("before"));
        Tick();
        EXPECT_TRUE(boxes.shown().empty());
        ASSERT_TRUE(fs.ReadOnly(true));
        Type(w, S("typed after the remount"));
        Tick();
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_TRUE(StatusLine().contains(S("(EROFS)"))) << StatusLine().toStdString();
    }
    Crash();
    MessageRecorder boxes;
    Start();
    TfmEditor* back = main_->FindDocWindow(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->seEditor->Text(), S("typed after the remount"));
    ASSERT_TRUE(fs.ReadOnly(false));
}

// No copy can be written anywhere (a full disk): the status line and the
// document's tab say so, no box comes on the timer, and a Ctrl+S typed
// next is the user's: a save that fails too says it again with the copy's
// trouble; one that works writes the file and clears the tab.
TEST_F(DiskFaultTest, AutosaveThatCannotWriteAnyCopyMarksTheTabAndCtrlSIsNeverSwallowed)
{
    StartShown();
    const QString path = WriteDoc(S("full.html"), "saved\n");
    TfmEditor* w = Open(path);
    const QString beside = Dir() + S("/full~.html");
    const QString fallback = FallbackCopyNameOf(path);
    bool fileFull = true;
    SetWriteFaultHook([&](const QString& p) { return p == beside || p == fallback || (fileFull && p == path) ? ENOSPC : 0; });
    MessageRecorder boxes;
    w->seEditor->setFocus();
    QTest::keyClick(w->seEditor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(w->seEditor, S("typed"));
    Tick();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(StatusLine().contains(S("(ENOSPC)"))) << StatusLine().toStdString();
    const int tab = main_->DocListIndex(path);
    ASSERT_GE(tab, 0);
    EXPECT_TRUE(main_->tcChildrenTabs->tabToolTip(tab).contains(S("не защищен"))) << main_->tcChildrenTabs->tabToolTip(tab).toStdString();
    EXPECT_TRUE(main_->tcChildrenTabs->tabTextColor(tab).isValid());

    // Ctrl+S on the full disk: the user is told, the copy's trouble again.
    main_->SetStatusPanel(9, QString());
    QTest::keyClick(w->seEditor, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(CannotSaveText(path))) << boxes.shown()[0].text.toStdString();
    EXPECT_TRUE(boxes.shown()[0].text.contains(S("не защищен от сбоя"))) << boxes.shown()[0].text.toStdString();
    EXPECT_TRUE(StatusLine().contains(S("(ENOSPC)"))) << StatusLine().toStdString();
    EXPECT_EQ(ReadBytes(path), "saved\n");

    // Room again for the file: the next Ctrl+S writes it.
    fileFull = false;
    QTest::keyClick(w->seEditor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(ReadBytes(path), "saved\ntyped\n");
    EXPECT_FALSE(w->seEditor->Modified());
    EXPECT_FALSE(main_->tcChildrenTabs->tabTextColor(tab).isValid());
    EXPECT_FALSE(main_->tcChildrenTabs->tabToolTip(tab).contains(S("не защищен")));
    EXPECT_FALSE(StatusLine().contains(S("(ENOSPC)"))) << StatusLine().toStdString();
}

// The copy first goes to the program's folder, then that folder fails too
// (it filled up): the document is told unprotected now, in the status line
// and its tab, never left saying its copy is kept; and when the program's
// folder takes the copy again, the tab no longer says the text is bare.
TEST_F(DiskFaultTest, AutosaveTellsWhenTheFallbackCopyFailsTooAndWhenItWorksAgain)
{
    Start();
    const QString path = WriteDoc(S("page.html"), "saved\n");
    TfmEditor* w = Open(path);
    const QString beside = Dir() + S("/page~.html");
    const QString fallback = FallbackCopyNameOf(path);
    bool fallbackFails = false;
    SetWriteFaultHook([&](const QString& p) { return p == beside || (fallbackFails && p == fallback) ? ENOSPC : 0; });
    MessageRecorder boxes;
    const int tab = main_->DocListIndex(path);
    ASSERT_GE(tab, 0);
    auto bare = [&] {
        return main_->tcChildrenTabs->tabTextColor(tab).isValid()
            && main_->tcChildrenTabs->tabToolTip(tab).contains(S("не защищен"));
    };

    Type(w, S("one"));
    Tick();
    EXPECT_EQ(ReadBytes(fallback), "one");
    EXPECT_TRUE(StatusLine().contains(S("папку программы"))) << StatusLine().toStdString();
    EXPECT_FALSE(bare());

    fallbackFails = true;
    Type(w, S("two"));
    Tick();
    EXPECT_EQ(ReadBytes(fallback), "one");
    EXPECT_TRUE(StatusLine().contains(S("не защищен"))) << StatusLine().toStdString();
    EXPECT_EQ(main_->StatusPanels[9]->toolTip(), StatusLine()); // the panel cuts a long line
    EXPECT_TRUE(bare());

    fallbackFails = false;
    Type(w, S("three"));
    Tick();
    EXPECT_EQ(ReadBytes(fallback), "three");
    EXPECT_FALSE(bare());
    EXPECT_TRUE(StatusLine().contains(S("папку программы"))) << StatusLine().toStdString();
    EXPECT_TRUE(boxes.shown().empty());
}

// Ctrl+Alt+S with untouched documents on a read-only file, a full disk and
// a big file without a final line break beside one edited document: only
// the edited one is written; the others keep their bytes and times and
// raise nothing.
TEST_F(DiskFaultTest, CtrlAltSWritesOnlyTheEditedDocumentAndLeavesUntouchedOnesAsTheyAre)
{
    StartShown();
    const QString readOnly = WriteDoc(S("ro.html"), "\n  read only");
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QString full = WriteDoc(S("full.html"), "on a full disk\n");
    const QString big = WriteDoc(S("big.html"), QByteArray(4 << 20, 'b'));
    const QString edited = WriteDoc(S("edited.html"), "\n\n  <p>x</p>");
    SetWriteFaultHook([&](const QString& p) { return p == full ? ENOSPC : 0; });
    QList<struct stat> before;
    for (const QString& p : {readOnly, full, big})
        before << StatOf(p);
    for (const QString& p : {readOnly, full, big})
        Open(p);
    TfmEditor* w = Open(edited);
    ::usleep(20000); // a rewrite would show in the times
    MessageRecorder boxes;
    w->seEditor->setFocus();
    QTest::keyClick(w->seEditor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(w->seEditor, S("!"));
    QTest::keyClick(w->seEditor, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(ReadBytes(edited), "\n\n  <p>x</p>!\n");
    EXPECT_FALSE(w->seEditor->Modified());
    EXPECT_EQ(ReadBytes(readOnly), "\n  read only");
    EXPECT_EQ(ReadBytes(full), "on a full disk\n");
    EXPECT_EQ(ReadBytes(big), QByteArray(4 << 20, 'b'));
    int i = 0;
    for (const QString& p : {readOnly, full, big}) {
        SCOPED_TRACE(p.toStdString());
        const struct stat now = StatOf(p);
        EXPECT_EQ(now.st_ino, before[i].st_ino);
        EXPECT_EQ(now.st_mtim.tv_sec, before[i].st_mtim.tv_sec);
        EXPECT_EQ(now.st_mtim.tv_nsec, before[i].st_mtim.tv_nsec);
        ++i;
    }
}

// The user types on while a box about their own save or their own typing
// is up: the full disk's error after Ctrl+S, the refusal of a character
// Windows-1251 cannot hold. The keys typed right after (a space and a
// Ctrl+S among them) land in the document and none closes the box unread;
// the failed save is told on the status line once the box is gone.
TEST_F(DiskFaultTest, KeysTypedOnWhileASavesErrorOrARefusalShowsLandInTheDocument)
{
    StartShown();
    const QString path = WriteDoc(S("typing.html"), "saved\n");
    TfmEditor* w = Open(path);
    const MessageHook guard = SetMessageHook({});
    test::FakeMessageClock clock;
    w->seEditor->setFocus();
    QTest::keyClick(w->seEditor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(w->seEditor, S("abc"));

    SetWriteFaultHook([&](const QString& p) { return p == path ? ENOSPC : 0; });
    bool errorShownAfterTyping = false;
    test::WhenShown(
        [&](QMessageBox* box) {
            for (const char c : QByteArray("def ghi"))
                QTest::keyClick(box->windowHandle(), c);
            errorShownAfterTyping = box->isVisible();
            clock.now += 2000;
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        },
        S("Не удается сохранить файл"));
    QTest::keyClick(w->seEditor, Qt::Key_S, Qt::ControlModifier);
    SetWriteFaultHook({});
    EXPECT_TRUE(errorShownAfterTyping);
    EXPECT_EQ(w->seEditor->Text(), S("saved\nabcdef ghi"));
    EXPECT_EQ(ReadBytes(path), "saved\n");
    EXPECT_TRUE(StatusLine().startsWith(S("Файл \"%1\" не сохранен.").arg(path))) << StatusLine().toStdString();

    // The window manager gives the window the keyboard back.
    main_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    w->seEditor->setFocus();
    bool done = false;
    QByteArray savedMeanwhile;
    test::WhenShown(
        [&](QMessageBox* box) {
            QTest::keyClick(box->windowHandle(), 'y');
            QTest::keyClick(box->windowHandle(), Qt::Key_S, Qt::ControlModifier);
            QTest::qWait(400); // the window gets the keyboard back, and its keys
            savedMeanwhile = ReadBytes(path);
            box->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([box] { return box->isActiveWindow(); }, 5000));
            clock.now += 2000;
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            done = true;
        },
        S("нельзя записать в кодировке Windows-1251"));
    QTest::keyClicks(w->seEditor, S("x"));
    QTest::sendKeyEvent(QTest::Click, w->seEditor, Qt::Key_unknown, QString::fromUtf8("→"), Qt::NoModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return done && !test::ShownMessageBox(); }, 10000));
    EXPECT_EQ(savedMeanwhile, "saved\nabcdef ghixy\n");
    EXPECT_EQ(w->seEditor->Text(), S("saved\nabcdef ghixy\n"));
    EXPECT_FALSE(w->seEditor->Modified());
    SetMessageHook(guard);
}
