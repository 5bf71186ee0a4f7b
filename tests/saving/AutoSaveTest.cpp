// Autosave copies, the key that lists them, and the recovery after a run
// that ended without its shut-down.
#include "tests/saving/SavingFixture.h"

#include "app/uAutoSave.h"
#include "app/uFilesRestore.h"
#include "platform/CodePage.h"

#include <QListWidget>
#include <QTimer>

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

TEST(AutosaveNames, IntervalIsNeverZeroOrNegative)
{
    EXPECT_EQ(AutosaveIntervalOf(0), 10000);
    EXPECT_EQ(AutosaveIntervalOf(-250), 10000);
    EXPECT_EQ(AutosaveIntervalOf(3000), 3000);
}

TEST_F(AutoSaveTest, TimerTakesTheIntervalAndStartsAtTheFirstShow)
{
    MessageRecorder boxes; // the settings key without a version: a new version
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(ZklSubKey(QStringLiteral("Application")), true));
    ASSERT_TRUE(r.WriteInteger(QStringLiteral("AutoSaveInt"), 0));
    r.CloseKey();
    Start();
    QTimer* timer = AutoSaveOf(main_.get())->tmAutoSave;
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 10000);
    main_->AppOptions.AutoSaveInt = -1;
    AutoSaveOf(main_.get())->SetInterval(main_->AppOptions.AutoSaveInt);
    EXPECT_EQ(timer->interval(), 10000);
    AutoSaveOf(main_.get())->SetInterval(2500);
    EXPECT_EQ(timer->interval(), 2500);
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
    EXPECT_EQ(ReadBytes(fileCopy), EncodeCp1251(QString::fromUtf8("<h1>правка €</h1>\r\n")));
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
    EXPECT_EQ(b->seEditor->Text(), QString::fromUtf8("<p>набрано без имени</p>\r\n"));
    EXPECT_EQ(f->seEditor->Text(), QString::fromUtf8("<h1>правка €</h1>\r\n"));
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
    EXPECT_TRUE(texts.contains(QStringLiteral("only copy of this\r\n")));
    EXPECT_TRUE(QFile::exists(Dir() + QStringLiteral("/gone~.html")));
    EXPECT_EQ(dialogs_, QStringList{QStringLiteral("zkl::TfmFilesRestore")});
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
    EXPECT_EQ(ReadBytes(copy), QByteArray("kept by the user\r\n"));
    ShutDownNormally();
    EXPECT_EQ(ReadBytes(copy), QByteArray("kept by the user\r\n"));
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

TEST_F(AutoSaveTest, FailedWriteKeepsTheOlderCopyListed)
{
    MessageRecorder boxes;
    Start();
    const QString path = WriteDoc(QStringLiteral("disk.html"), "d\r\n");
    TfmEditor* w = Open(path);
    Type(w, QStringLiteral("first tick"));
    Tick();
    const QString copy = Dir() + QStringLiteral("/disk~.html");
    ASSERT_EQ(ReadBytes(copy), QByteArray("first tick\r\n"));
    UnwritableFolderProbe probe(Dir());
    SetFileSystemProbe(&probe);
    Type(w, QStringLiteral("second tick"));
    Tick();
    EXPECT_EQ(ReadBytes(copy), QByteArray("first tick\r\n"));
    EXPECT_EQ(ListedCopies(), QStringList{copy});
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
