// The main window's start-up, document list, close prompts and editor
// services, each run on a fresh settings store and program folder.
#include <gtest/gtest.h>

#include "core/editor/SynEdit.h"
#include "app/document/BracketMatch.h"
#include "app/document/DocumentWindow.h"
#include "app/document/EditorServices.h"
#include "core/Routines.h"
#include "app/install/SingleInstance.h"
#include "app/mainwindow/MainWindow.h"
#include "platform/CodePage.h"
#include "platform/Registry.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestEnv.h"
#include "tests/platform/TypingUser.h"
#include "tools/LineMarks.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QScopeGuard>
#include <functional>
#include <memory>
#include <cstdlib>
#include <cstdio>
#include <chrono>
#include <thread>
#include <atomic>

#include <fcntl.h>
#include <unistd.h>

using namespace zkl;
using zkl::test::MessageRecorder;

namespace {

// Compared whole with the recorded question, line breaks included. %1 is the file's name without
// its folder.
const QString kModifiedPrompt = QStringLiteral("Текст в файле \"%1\" был изменен!\n\rСохранить изменения?");

class MainWindowTest : public zkl::test::MainWindowFixture {
protected:
    // The entries of the document list: a full path for a file, the caption such as "Документ 1"
    // for an unnamed document.
    QStringList ListKeys() const
    {
        QStringList out;
        for (int i = 0; i < main_->lbFilesList->count(); ++i)
            out << main_->lbFilesList->item(i)->text();
        return out;
    }
    // The tab captions in tab order. A file shows its bare name here, so the list and the tabs
    // differ for the same document.
    QStringList TabCaptions() const
    {
        QStringList out;
        for (int i = 0; i < main_->tcChildrenTabs->count(); ++i)
            out << main_->tcChildrenTabs->tabText(i);
        return out;
    }

};

} // namespace

TEST_F(MainWindowTest, FirstStartOpensBlankDocumentAndStoresVersion)
{
    MessageRecorder boxes; // none expected: a first start asks nothing
    TfmZKLMain* m = Start();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(m->ProgramFolderWritable);
    EXPECT_TRUE(m->ClosingAllowed);
    EXPECT_TRUE(QDir(DataDir()).exists());
    EXPECT_TRUE(QDir(SchemesDir()).exists());
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(ZklKey()));
    EXPECT_EQ(reg.ReadString(QStringLiteral("AppVersion")).value_or(QString()), QStringLiteral(ZKL_VERSION_STRING));
    EXPECT_EQ(ListKeys(), QStringList{QStringLiteral("Документ 1")});
    EXPECT_EQ(TabCaptions(), QStringList{QStringLiteral("Документ 1")});
    // Opener and closer alternate in this string, with a quote standing for both halves of its own
    // pair.
    EXPECT_EQ(m->BracketPairs, QStringLiteral("''\"\"(){}[]<>"));
    EXPECT_EQ(m->ColorsNamed.size(), 139);
    EXPECT_EQ(m->windowTitle(), QStringLiteral("Zelkora - [Документ 1]"));
    // No write-test file is left behind.
    EXPECT_TRUE(QDir(prog_.path()).entryList({QStringLiteral("TempFile*")}, QDir::Files).isEmpty());
}

// Three steps on one store: seed it with the running version, start and see nothing happen, then
// write an older version and start again.
TEST_F(MainWindowTest, LaterStartWithSameVersionAsksNothingNewVersionInforms)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(ZklKey(), true));
        reg.WriteString(QStringLiteral("AppVersion"), QStringLiteral(ZKL_VERSION_STRING));
        ASSERT_TRUE(reg.OpenKey(ZklSubKey(QStringLiteral("Layout")), true));
        // The value itself means nothing; it makes the Layout key exist, so that its survival or
        // removal can be seen.
        reg.WriteInteger(QStringLiteral("x"), 1);
    }
    {
        MessageRecorder boxes;
        Start();
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_TRUE(TRegistry().KeyExists(ZklSubKey(QStringLiteral("Layout"))));
        // The first window has to be gone before Start creates the next one on the same store.
        main_.reset();
    }
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(ZklKey(), true));
        reg.WriteString(QStringLiteral("AppVersion"), QStringLiteral("0.9.0.0"));
    }
    MessageRecorder boxes;
    Start();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Information);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("Обнаружен запуск новой версии")));
    // A change of version drops the stored layout, while the start with the same version above
    // left it alone.
    EXPECT_FALSE(TRegistry().KeyExists(ZklSubKey(QStringLiteral("Layout"))));
}

TEST_F(MainWindowTest, StartWithSettingsAppliesThemAndShutDownWritesThem)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(ZklKey(), true));
        // With the running version already stored, the start counts as neither first nor new, so
        // no message mixes with the settings tested here.
        reg.WriteString(QStringLiteral("AppVersion"), QStringLiteral(ZKL_VERSION_STRING));
        ASSERT_TRUE(reg.OpenKey(ZklSubKey(QStringLiteral("Application")), true));
        reg.WriteInteger(QStringLiteral("FontSize"), 14);
        reg.WriteInteger(QStringLiteral("Indent"), 4);
        reg.WriteInteger(QStringLiteral("Duplicate"), 1);
    }
    MessageRecorder boxes;
    TfmZKLMain* m = Start();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(m->AppOptions.FontSize, 14);
    EXPECT_TRUE(m->AppOptions.Duplicate);
    TSynEdit* e = m->ActiveDocWindow()->seEditor;
    // The stored "Indent" arrives in the editor as its tab width.
    EXPECT_EQ(e->tabWidth(), 4);
    EXPECT_EQ(e->font().pointSize(), 14);
    // Changed in memory only. The 12 read back below can have come only from the write at close,
    // as the store held 14.
    m->AppOptions.FontSize = 12;
    EXPECT_TRUE(m->close());
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(ZklSubKey(QStringLiteral("Application"))));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("FontSize")).value_or(0), 12);
}

TEST_F(MainWindowTest, ReadOnlyProgramFolderWarnsAndWritesNothing)
{
    // Root passes every access test: a folder that cannot exist stands in,
    // and neither the program folder nor the user's data folder takes files.
    const QString blocker = WriteDoc(QStringLiteral("plain-file"), QStringLiteral("x"));
    // A path below a plain file can never become a folder, not even for root, so every attempt to
    // create something there fails.
    qputenv("ZKL_PROGRAM_DIR", (blocker + QStringLiteral("/sub")).toLocal8Bit());
    const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", (blocker + QStringLiteral("/data")).toLocal8Bit());
    // Runs on every way out, including a failed ASSERT that returns early; the probe and the
    // variable belong to the whole process and would otherwise change later tests.
    auto restore = qScopeGuard([&] {
        SetFolderWritableProbe(nullptr);
        qputenv("XDG_DATA_HOME", oldXdg);
        // qgetenv gives an empty array for an unset variable as well, so an empty old value is
        // turned back into no variable.
        if (oldXdg.isEmpty())
            qunsetenv("XDG_DATA_HOME");
    });
    // The answer is forced before Start, because the window tests the folder while starting.
    SetFolderWritableProbe([](const QString&) { return false; });
    MessageRecorder boxes;
    TfmZKLMain* m = Start();
    EXPECT_FALSE(m->ProgramFolderWritable);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Warning);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("Вы не сможете полноценно работать")));
    // The start has to do without the data folder and not create it elsewhere.
    EXPECT_FALSE(QDir(DataDir()).exists());
    EXPECT_EQ(m->DocWindows().size(), 1); // the program otherwise runs
}

TEST_F(MainWindowTest, CommandLineOpensExistingIgnoresMissing)
{
    const QString page = WriteDoc(QStringLiteral("page.html"), QString::fromUtf8("<p>Привет</p>"));
    {
        TfmZKLMain* m = Start(page);
        ASSERT_EQ(m->DocWindows().size(), 1); // the blank was never needed
        TfmEditor* w = m->ActiveDocWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->FileName, page);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("page.html"));
        EXPECT_EQ(w->seEditor->Text(), QString::fromUtf8("<p>Привет</p>"));
        EXPECT_FALSE(w->seEditor->Modified());
        EXPECT_EQ(ListKeys(), QStringList{page});
        EXPECT_EQ(TabCaptions(), QStringList{QStringLiteral("page.html")});
        // Ends the first run before a second start with another argument.
        main_.reset();
    }
    // A missing file is passed over without a window of its own, and the start falls back to the
    // blank document.
    TfmZKLMain* m = Start(docs_.filePath(QStringLiteral("missing.html")));
    EXPECT_EQ(ListKeys(), QStringList{QStringLiteral("Документ 1")});
    EXPECT_EQ(m->DocWindows().size(), 1);
}

// `zelkora a.txt b.txt "c d.txt"`: one argument a file, all opened in
// order and the last in front; a folder and a missing file in between open
// nothing and stop nothing.
TEST_F(MainWindowTest, CommandLineOpensEveryFileInOrderWithTheLastInFront)
{
    const QString a = WriteDoc(QStringLiteral("a.txt"), QStringLiteral("a"));
    const QString b = WriteDoc(QStringLiteral("b.txt"), QStringLiteral("b"));
    const QString cd = WriteDoc(QStringLiteral("c d.txt"), QStringLiteral("c d"));
    QDir(docs_.path()).mkdir(QStringLiteral("folder"));
    MessageRecorder boxes;
    // The bare names are resolved against the folder given as the second argument, so the list
    // below holds full paths without the working folder being changed.
    TfmZKLMain* m = Start(CommandLineFiles({QStringLiteral("a.txt"), QStringLiteral("folder"), QStringLiteral("b.txt"),
                                            QStringLiteral("missing.txt"), QStringLiteral("c d.txt")},
                                           docs_.path()));
    EXPECT_EQ(ListKeys(), (QStringList{a, b, cd}));
    EXPECT_EQ(TabCaptions(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c d.txt")}));
    ASSERT_NE(m->ActiveDocWindow(), nullptr);
    EXPECT_EQ(m->ActiveDocWindow()->FileName, cd);
    EXPECT_EQ(m->ActiveDocWindow()->seEditor->Text(), QStringLiteral("c d"));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(MainWindowTest, RelativePathWithoutSlashIsAFileOfTheWorkingFolder)
{
    const QString page = WriteDoc(QStringLiteral("page.html"), QStringLiteral("x"));
    // The working folder belongs to the whole process, so it is put back straight after each use
    // and before the checks that follow.
    const QString keep = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(docs_.path()));
    TfmZKLMain* m = Start(CommandLineFiles({QStringLiteral("page.html")}, QDir::currentPath()));
    QDir::setCurrent(keep);
    EXPECT_EQ(ListKeys(), QStringList{page});
    // And CreateDocWindow itself resolves a bare name the same way.
    ASSERT_TRUE(QDir::setCurrent(docs_.path()));
    m->CreateDocWindow(false, QStringLiteral("page.html"));
    QDir::setCurrent(keep);
    // The bare name leads to the same full path as the open document, so it is found again and no
    // second window appears.
    EXPECT_EQ(m->DocWindows().size(), 1);
}

TEST_F(MainWindowTest, NamesDifferingInCaseAreTwoDocuments)
{
    const QString lower = WriteDoc(QStringLiteral("a.html"), QStringLiteral("lower"));
    // Needs a file system that tells case apart; elsewhere this would overwrite "a.html" and the
    // two texts could not differ.
    const QString upper = WriteDoc(QStringLiteral("A.html"), QStringLiteral("upper"));
    TfmZKLMain* m = Start(lower);
    m->CreateDocWindow(false, upper, 0, true);
    ASSERT_EQ(m->DocWindows().size(), 2);
    EXPECT_EQ(ListKeys(), (QStringList{lower, upper}));
    // Each key finds its own text, so lookups compare paths with case.
    EXPECT_EQ(m->FindDocWindow(lower)->seEditor->Text(), QStringLiteral("lower"));
    EXPECT_EQ(m->FindDocWindow(upper)->seEditor->Text(), QStringLiteral("upper"));
    // Opening the first again only brings it to the front.
    m->CreateDocWindow(false, lower, 0, true);
    EXPECT_EQ(m->DocWindows().size(), 2);
    EXPECT_EQ(m->ActiveDocWindow()->FileName, lower);
    EXPECT_EQ(m->tcChildrenTabs->currentIndex(), 0);
    // Closing "A.html" removes its own entry and tab, not "a.html"'s.
    m->FindDocWindow(upper)->close();
    // Lets the events queued by the close run before the list and the tabs are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(ListKeys(), QStringList{lower});
    EXPECT_EQ(TabCaptions(), QStringList{QStringLiteral("a.html")});
    EXPECT_EQ(m->ListOpenDocs(false), lower);
}

TEST_F(MainWindowTest, FileNamedLikeTheBlankIsNotTakenForIt)
{
    const QString odd = WriteDoc(QStringLiteral("Документ 1"), QStringLiteral("file"));
    TfmZKLMain* m = Start();
    m->CreateDocWindow(false, odd, 0, true); // replaces the untouched blank
    ASSERT_EQ(m->DocWindows().size(), 1);
    // The file's key is its full path and the blank's was the bare caption, so with the blank
    // replaced nothing answers to the bare name.
    EXPECT_EQ(m->FindDocWindow(QStringLiteral("Документ 1")), nullptr);
    EXPECT_FALSE(m->IsDocOpen(QStringLiteral("Документ 1")));
    EXPECT_TRUE(m->IsDocOpen(odd));
}

TEST_F(MainWindowTest, BlankIsReplacedOnlyWhenUntouchedAndAlone)
{
    const QString a = WriteDoc(QStringLiteral("a.css"), QStringLiteral("a"));
    const QString b = WriteDoc(QStringLiteral("b.css"), QStringLiteral("b"));
    TfmZKLMain* m = Start();
    // This makes the blank a modified document, so opening a file has to keep it.
    m->ActiveDocWindow()->seEditor->SetText(QStringLiteral("typed"));
    m->CreateDocWindow(false, a, 0, true);
    EXPECT_EQ(ListKeys(), (QStringList{QStringLiteral("Документ 1"), a}));
    m->dxNewClick();
    EXPECT_EQ(ListKeys().last(), QStringLiteral("Документ 2"));
    // Numbered documents raise the counter.
    m->CreateDocWindow(false, QString(), 7);
    m->dxNewClick();
    EXPECT_EQ(ListKeys().last(), QStringLiteral("Документ 8"));
    // An unreadable path opens nothing and leaves no window.
    const int before = m->DocWindows().size();
    m->CreateDocWindow(false, docs_.path(), 0, true); // a folder is no file
    // A device is refused like the folder above, though it can be opened and read: it is no
    // regular file.
    m->CreateDocWindow(false, QStringLiteral("/dev/null"), 0, true);
    EXPECT_EQ(m->DocWindows().size(), before);
    Q_UNUSED(b);
}

// A file of the kernel's whose read blocks until the kernel logs again
// (/proc/kmsg, readable as root in containers and CI): opening it, from
// the open dialog or a command line, is refused at once, never waited for.
TEST_F(MainWindowTest, AFileWhoseReadWouldBlockIsRefusedNotWaitedFor)
{
    // Tried without blocking and closed at once, only to learn whether this process may open the
    // file at all; without that right the test would prove nothing and is skipped.
    const int probe = ::open("/proc/kmsg", O_RDONLY | O_NONBLOCK);
    if (probe < 0)
        GTEST_SKIP() << "/proc/kmsg cannot be opened here";
    ::close(probe);
    TfmZKLMain* m = Start();
    const int before = m->DocWindows().size();
    // Shared by two threads, hence atomic.
    std::atomic<bool> done{false};
    // The read under test would block this thread, and no check here could then fail. A second
    // thread waits 300 times 100 ms and ends the whole process instead. Nothing between its start
    // and join() may return early, because destroying a running std::thread terminates the
    // program.
    std::thread watchdog([&done] {
        for (int i = 0; i < 300 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!done) {
            std::fputs("opening /proc/kmsg still waits for a read after 30 s\n", stderr);
            std::_Exit(1);
        }
    });
    MessageRecorder boxes;
    m->CreateDocWindow(false, QStringLiteral("/proc/kmsg"), 0, true);
    // Set before join(), which would otherwise wait until the watchdog gives up and ends the
    // process.
    done = true;
    watchdog.join();
    EXPECT_EQ(m->DocWindows().size(), before);
    ASSERT_EQ(boxes.shown().size(), 1u);
    // The refusal is told to the user and names the path.
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("/proc/kmsg")));
}

TEST_F(MainWindowTest, ClosingModifiedDocumentYesNoCancel)
{
    const QString path = WriteDoc(QStringLiteral("doc.html"), QStringLiteral("old"));
    // Cancel, No and Yes each get their own window on the same path. The file is written anew in
    // each round, so no round depends on what the one before left on disk.
    for (MsgAnswer answer : {MsgAnswer::Cancel, MsgAnswer::No, MsgAnswer::Yes}) {
        WriteDoc(QStringLiteral("doc.html"), QStringLiteral("old"));
        TfmZKLMain* m = Start(path);
        TfmEditor* w = m->ActiveDocWindow();
        ASSERT_NE(w, nullptr);
        // Leading and trailing blanks and the empty last line are there to show that saving trims
        // nothing.
        w->seEditor->SetText(QString::fromUtf8("  новый текст\nвторая  \n\n"));
        EXPECT_TRUE(w->seEditor->Modified());
        EXPECT_EQ(m->StatusPanelText(5), QStringLiteral("Изменен"));
        MessageRecorder boxes(answer);
        // close() answers whether the window really closed: Cancel makes it false, the other two
        // true.
        const bool closed = m->close();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Confirmation);
        EXPECT_EQ(boxes.shown()[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(boxes.shown()[0].text, kModifiedPrompt.arg(QStringLiteral("doc.html")));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray onDisk = f.readAll();
        if (answer == MsgAnswer::Cancel) {
            EXPECT_FALSE(closed);
            // The editor is still there after Cancel, so `w` may be used in this branch; the other
            // two branches leave it alone.
            EXPECT_EQ(m->DocWindows().size(), 1);
            EXPECT_EQ(onDisk, QByteArray("old"));
            EXPECT_TRUE(w->seEditor->Modified());
        } else if (answer == MsgAnswer::No) {
            EXPECT_TRUE(closed);
            EXPECT_EQ(onDisk, QByteArray("old"));
        } else {
            EXPECT_TRUE(closed);
            // The file had no line break: the document takes this system's LF.
            EXPECT_EQ(onDisk, EncodeCp1251(QString::fromUtf8("  новый текст\nвторая  \n\n")));
        }
        main_.reset();
    }
}

// Ctrl+F4 amid typing: the keys typed on (a space, a Return) land in the
// document and answer nothing; Return once the question could be read
// keeps the document open and its file as it was.
TEST_F(MainWindowTest, KeysTypedOnAfterCtrlF4AnswerNothingAndReturnKeepsTheDocument)
{
    const QString path = WriteDoc(QStringLiteral("doc.html"), QStringLiteral("old"));
    TfmZKLMain* m = Start(path);
    ASSERT_TRUE(ShowActive());
    TfmEditor* w = m->ActiveDocWindow();
    ASSERT_NE(w, nullptr);
    // An empty hook takes the recorder away, so the real message box appears and receives real key
    // events. The recorder comes back at the end of the test.
    const MessageHook recorder = SetMessageHook({});
    const auto restore = qScopeGuard([&] { SetMessageHook(recorder); });
    // The box reads its time from this clock, so the test moves time by hand and does not depend
    // on how fast the machine is.
    test::FakeMessageClock clock;
    w->seEditor->setFocus();
    QTest::keyClick(w->seEditor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(w->seEditor, QStringLiteral("new"));

    bool askedOn = false;
    bool done = false;
    // Registered before Ctrl+F4 is sent, so the question finds its handler waiting.
    test::WhenShown(
        [&](QMessageBox* box) {
            // Wrapped in QByteArray because a loop over the bare literal would also send its
            // closing zero byte.
            for (const char c : QByteArray(" ab"))
                QTest::keyClick(box->windowHandle(), c);
            // No time has passed on the clock yet, so this Return is still typing: it becomes the
            // line break at the end of the text checked below.
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            askedOn = box->isVisible();
            // Two seconds on, the box takes keys as answers, and the same key now chooses the
            // default, which keeps the document.
            clock.now += 2000;
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            done = true;
        },
        QStringLiteral("Сохранить изменения?"));
    QTest::keyClick(w->seEditor, Qt::Key_F4, Qt::ControlModifier);
    // Waits for both the handler's end and the box's disappearance, so the checks do not run while
    // the question is still up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done && !test::ShownMessageBox(); }, test::kLoadedWaitMs));
    EXPECT_TRUE(askedOn);
    ASSERT_EQ(m->DocWindows().size(), 1);
    EXPECT_EQ(m->ActiveDocWindow(), w);
    // "old" from the file, "new" typed before the question, " ab" and the line break typed while
    // it was shown.
    EXPECT_EQ(w->seEditor->Text(), QStringLiteral("oldnew ab\n"));
    EXPECT_TRUE(w->seEditor->Modified());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
}

namespace {

// One key press for PressOnBox, which plays a list of them in order.
struct KeyAt {
    // Counted from the previous key and not from the moment the box appeared.
    int afterMs;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    // UTF-8, as the rows use Cyrillic letters.
    const char* text;
};
// Qt has no named constants for Cyrillic letters; the key code is the Unicode value of the
// capital.
const Qt::Key kEn = Qt::Key(0x041D); // "Н" of "&Нет"
const Qt::Key kDe = Qt::Key(0x0414); // "Д" of "&Да"

// Keys pressed on the box shown, each `afterMs` after the one before on
// the guard's clock; then, while it still shows, Escape once it could be
// read. True when it still showed after the keys.
bool PressOnBox(QMessageBox* box, test::FakeMessageClock& clock, const std::vector<KeyAt>& keys)
{
    // Its time counts from when it has the keyboard.
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->isActiveWindow(); }, 5000));
    // The delays add up: 1300 followed by four times 70 puts the last key at 1580 ms.
    for (const KeyAt& k : keys) {
        clock.now += k.afterMs;
        QTest::sendKeyEvent(QTest::Click, box->windowHandle(), k.key, QString::fromUtf8(k.text), k.mods);
    }
    QTest::qWait(300); // a button answers a shortcut after a short animation
    // Compared with the very box it was given, so a different box that followed an answer does not
    // count as still shown.
    const bool shown = test::ShownMessageBox() == box;
    if (shown) {
        // Moves past the time in which early keys are ignored, so that Escape closes the box and
        // the caller does not wait in vain.
        clock.now += 2000;
        QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
    }
    return shown;
}

} // namespace

// The close question after Ctrl+F4 takes no accelerator in its first
// second and no plain letter ever (a word typed on lands in the document):
// only the user's own turn to it closes the document, judged by the text
// and the file's bytes.
TEST_F(MainWindowTest, TheCloseQuestionTakesNoEarlyAcceleratorAndNoPlainLetter)
{
    // `answered` and `closed` are separate because Return answers the question and still keeps the
    // document. `text` is looked at only for a document that stays open.
    struct Case {
        const char* what;
        std::vector<KeyAt> keys;
        bool answered;
        bool closed;
        const char* text;   // the document's, when still open
        const char* onDisk; // the file's bytes
    };
    // Early accelerators and plain letters at any time must leave the box standing, and what was a
    // letter or a space moves into the text. In the last row Yes saves, so the file gains "new"
    // and a closing line break.
    const Case cases[] = {
        {"Alt+Н at 0.3 s", {{300, kEn, Qt::AltModifier, "н"}}, false, false, "oldnew", "old"},
        {"Alt+Д at 0.3 s", {{300, kDe, Qt::AltModifier, "д"}}, false, false, "oldnew", "old"},
        {"Space at 0.3 s", {{300, Qt::Key_Space, Qt::NoModifier, " "}}, false, false, "oldnew ", "old"},
        {"нужно from 1.3 s",
         {{1300, kEn, Qt::NoModifier, "н"}, {70, Qt::Key(0x0423), Qt::NoModifier, "у"},
          {70, Qt::Key(0x0416), Qt::NoModifier, "ж"}, {70, kEn, Qt::NoModifier, "н"},
          {70, Qt::Key(0x041E), Qt::NoModifier, "о"}},
         false, false, "oldnewнужно", "old"},
        {"д at 1.5 s", {{1500, kDe, Qt::NoModifier, "д"}}, false, false, "oldnewд", "old"},
        {"Return at 1.1 s (the default keeps)", {{1100, Qt::Key_Return, Qt::NoModifier, "\r"}}, true, false, "oldnew",
         "old"},
        {"Alt+Н at 1.1 s", {{1100, kEn, Qt::AltModifier, "н"}}, true, true, "", "old"},
        {"Alt+Д at 1.5 s", {{1500, kDe, Qt::AltModifier, "д"}}, true, true, "", "oldnew\n"},
    };
    const MessageHook recorder = SetMessageHook({});
    const auto restore = qScopeGuard([&] { SetMessageHook(recorder); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written again for every row, so a row that saves cannot change the start of another.
        const QString path = WriteDoc(QStringLiteral("doc.html"), QStringLiteral("old"));
        TfmZKLMain* m = Start(path);
        ASSERT_TRUE(ShowActive());
        TfmEditor* w = m->ActiveDocWindow();
        ASSERT_NE(w, nullptr);
        test::FakeMessageClock clock;
        w->seEditor->setFocus();
        QTest::keyClick(w->seEditor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(w->seEditor, QStringLiteral("new"));
        // Filled in by the handler below, which holds both variables by reference; they are read
        // only after the wait has seen `done`.
        bool shownAfter = false;
        bool done = false;
        test::WhenShown(
            [&](QMessageBox* box) {
                shownAfter = PressOnBox(box, clock, c.keys);
                done = true;
            },
            QStringLiteral("Сохранить изменения?"));
        QTest::keyClick(w->seEditor, Qt::Key_F4, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return done && !test::ShownMessageBox(); }, test::kLoadedWaitMs));
        // The handler reports whether the box outlived the keys, the opposite of having been
        // answered.
        EXPECT_EQ(shownAfter, !c.answered);
        EXPECT_EQ(m->DocWindows().isEmpty(), c.closed);
        // After a close `w` no longer belongs to an open document, so the editor is read only when
        // the document was kept.
        if (!c.closed) {
            ASSERT_EQ(m->ActiveDocWindow(), w);
            EXPECT_EQ(w->seEditor->Text(), QString::fromUtf8(c.text));
            EXPECT_TRUE(w->seEditor->Modified());
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray(c.onDisk));
        // The recorder is off, so a question about this document would be a real box with nobody
        // to answer it; an unmodified document gives no reason to ask.
        if (!c.closed)
            w->seEditor->SetModified(false);
        main_.reset();
    }
}

// «Выход» with two edited documents: "н", then 1.3 s later "н" again, on
// the question about the first; neither is an answer, the program stays
// and both edits (and their files) are as they were.
TEST_F(MainWindowTest, ExitWithTwoEditedDocumentsTakesNoPlainLetter)
{
    const QString a = WriteDoc(QStringLiteral("a.txt"), QStringLiteral("a"));
    const QString b = WriteDoc(QStringLiteral("b.txt"), QStringLiteral("b"));
    TfmZKLMain* m = Start(a);
    m->CreateDocWindow(false, b);
    ASSERT_TRUE(ShowActive());
    const MessageHook recorder = SetMessageHook({});
    const auto restore = qScopeGuard([&] { SetMessageHook(recorder); });
    test::FakeMessageClock clock;
    // Each document gets a "2" at its end, "a2" and "b2", and typing through the widget marks both
    // as modified.
    for (const QString& path : {a, b}) {
        TfmEditor* w = m->FindDocWindow(path);
        m->ShowDocWindow(path, false);
        w->seEditor->setFocus();
        QTest::keyClick(w->seEditor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(w->seEditor, QStringLiteral("2"));
    }
    int asked = 0;
    bool shownAfter = false;
    test::WhenShown(
        [&](QMessageBox* box) {
            ++asked;
            // The letters come at 300 ms and 1600 ms, one before and one after the first second.
            // Neither is an answer, and the Escape that PressOnBox sends afterwards cancels the
            // exit.
            shownAfter = PressOnBox(box, clock, {{300, kEn, Qt::NoModifier, "н"}, {1300, kEn, Qt::NoModifier, "н"}});
        },
        QStringLiteral("Сохранить изменения?"));
    m->Command(QStringLiteral("dxExit"))->trigger();
    // Exactly one question: cancelling the first must keep the second document from being asked
    // about.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked == 1 && !test::ShownMessageBox(); }, test::kLoadedWaitMs));
    EXPECT_TRUE(shownAfter);
    EXPECT_TRUE(m->isVisible());
    ASSERT_EQ(m->DocWindows().size(), 2);
    // The letters landed in the document asked about, whichever that was.
    QStringList texts;
    int typedOn = 0;
    for (TfmEditor* w : m->DocWindows()) {
        EXPECT_TRUE(w->seEditor->Modified());
        QString text = w->seEditor->Text();
        // Both letters must have gone to one document. They are counted and cut off here, so what
        // remains can be compared with the text typed before.
        if (text.endsWith(QString::fromUtf8("нн"))) {
            ++typedOn;
            text.chop(2);
        }
        texts << text;
    }
    // Sorted because the order of the windows is not what this test is about.
    texts.sort();
    EXPECT_EQ(typedOn, 1);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("a2"), QStringLiteral("b2")}));
    QFile fa(a), fb(b);
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
    ASSERT_TRUE(fb.open(QIODevice::ReadOnly));
    EXPECT_EQ(fa.readAll(), QByteArray("a"));
    EXPECT_EQ(fb.readAll(), QByteArray("b"));
    // Leaves nothing to ask about when the window is torn down while real boxes are in use.
    for (TfmEditor* w : m->DocWindows())
        w->seEditor->SetModified(false);
}

// Closing the last document leaves no word of it on the status bar.
TEST_F(MainWindowTest, TheStatusBarForgetsTheLastDocumentClosed)
{
    TfmZKLMain* m = Start(WriteDoc(QStringLiteral("doc.txt"), QStringLiteral("abc\ndef")));
    ASSERT_TRUE(ShowActive());
    TfmEditor* w = m->ActiveDocWindow();
    ASSERT_NE(w, nullptr);
    w->seEditor->setFocus();
    QTest::keyClick(w->seEditor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(w->seEditor, Qt::Key_Insert);
    // The caret is after "def", so column 4. Waiting for it proves that the panels showed
    // something before the close; otherwise empty panels at the end would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m->StatusPanels[3]->text().startsWith(QStringLiteral("X=4")); }));
    QTest::keyClick(w->seEditor, Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m->DocWindows().isEmpty(); }, test::kLoadedWaitMs));
    // Starts at panel 3, the caret position, which is followed by the input mode, the modified
    // state and the other words about the document.
    for (int i = 3; i < int(m->StatusPanels.size()); ++i)
        EXPECT_EQ(m->StatusPanels[i]->text(), QString()) << i;
}

TEST_F(MainWindowTest, YesSavesTheDocumentThatAsked)
{
    const QString a = WriteDoc(QStringLiteral("a.txt"), QStringLiteral("a"));
    const QString b = WriteDoc(QStringLiteral("b.txt"), QStringLiteral("b"));
    TfmZKLMain* m = Start(a);
    m->CreateDocWindow(false, b);
    TfmEditor* wa = m->FindDocWindow(a);
    TfmEditor* wb = m->FindDocWindow(b);
    wa->seEditor->SetText(QStringLiteral("a2"));
    wb->seEditor->SetText(QStringLiteral("b2"));
    // The other document is brought to the front on purpose: saving must follow the window that
    // asked and not the active one.
    m->ShowDocWindow(b, false);
    MessageRecorder boxes(MsgAnswer::Yes);
    // Calls the close question directly, so `wa` is still there afterwards and its modified mark
    // can be read.
    EXPECT_TRUE(wa->FormCloseQuery());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, kModifiedPrompt.arg(QStringLiteral("a.txt")));
    QFile fa(a), fb(b);
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
    ASSERT_TRUE(fb.open(QIODevice::ReadOnly));
    // "a2" had no line break at its end, so saving added one; the file of the other document is
    // untouched.
    EXPECT_EQ(fa.readAll(), QByteArray("a2\n"));
    EXPECT_EQ(fb.readAll(), QByteArray("b"));
    EXPECT_FALSE(wa->seEditor->Modified());
    EXPECT_TRUE(wb->seEditor->Modified());
}

TEST_F(MainWindowTest, CloseAllStopsAtTheFirstCancel)
{
    TfmZKLMain* m = Start();
    m->dxNewClick();
    m->dxNewClick();
    for (TfmEditor* w : m->DocWindows())
        w->seEditor->SetText(QStringLiteral("text"));
    // Taken before anything closes, since the list of windows shrinks on the way; the lambda is
    // run at once to give a constant.
    const QStringList order = [&] {
        QStringList k;
        for (TfmEditor* w : m->DocWindows())
            k << DocKey(w);
        return k;
    }();
    MessageRecorder boxes;
    // The answers are used up in turn: No closes the first document without saving, Cancel keeps
    // the second.
    boxes.QueueAnswers({MsgAnswer::No, MsgAnswer::Cancel});
    m->dxCloseAllWindowsClick();
    QCoreApplication::processEvents();
    // Two questions for three modified documents: the third is never reached, which is why it is
    // still open below.
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_FALSE(m->IsDocOpen(order[0]));
    EXPECT_TRUE(m->IsDocOpen(order[1]));
    EXPECT_TRUE(m->IsDocOpen(order[2]));
    EXPECT_EQ(m->DocWindows().size(), 2);
}

TEST_F(MainWindowTest, StartDocumentsOpenOnlyOnce)
{
    TfmZKLMain* m = Start();
    m->FormShow(); // as after a minimise and restore
    EXPECT_EQ(m->DocWindows().size(), 1);
    // The counter holds the next number. It stays at 2 when the second FormShow creates no
    // document.
    EXPECT_EQ(m->UnnamedCounter, 2);
}

TEST_F(MainWindowTest, CaretPositionIsRememberedPerFileAndClamped)
{
    const QString path = WriteDoc(QStringLiteral("c.html"), QString::fromUtf8("Ёлки-палки"));
    TfmZKLMain* m = Start(path);
    // Positions count characters, not bytes: 4 lies after "Ёлки", which takes 8 bytes in UTF-8.
    m->ActiveDocWindow()->seEditor->SetSelStart(4);
    m->ActiveDocWindow()->close();
    QCoreApplication::processEvents();
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly(ZklSubKey(QStringLiteral("OpenedFiles"))));
        // The value's name is the file's full path, and -1 would mean that nothing was stored.
        EXPECT_EQ(reg.ReadInteger(path).value_or(-1), 4);
    }
    m->CreateDocWindow(false, path);
    EXPECT_EQ(m->ActiveDocWindow()->seEditor->SelStart(), 4);
    m->ActiveDocWindow()->close();
    QCoreApplication::processEvents();
    // The file shrank meanwhile: the stored place is clamped to its end.
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(ZklSubKey(QStringLiteral("OpenedFiles")), true));
        // Far beyond the text on purpose, as if the file had been longer when the position was
        // stored.
        reg.WriteInteger(path, 500);
    }
    m->CreateDocWindow(false, path);
    // "Ёлки-палки" has 10 characters, so 500 is brought down to 10.
    EXPECT_EQ(m->ActiveDocWindow()->seEditor->SelStart(), 10);
}

TEST_F(MainWindowTest, InsertAtCaretAndEditorCommands)
{
    TfmZKLMain* m = Start();
    TfmEditor* w = m->ActiveDocWindow();
    TSynEdit* e = w->seEditor;
    e->SetText(QString::fromUtf8("Строка раз\r\nстрока два\r\n"));
    // Offset 7 is just before "раз", after six letters and a space.
    e->SetSelStart(7);
    InsertAtCaret(w, QStringLiteral("alert()"), false);
    EXPECT_EQ(e->LineText(1), QString::fromUtf8("Строка alert()раз"));
    // Text that ends in "()" leaves the caret one character before its end: 7 + 7 - 1 = 13.
    EXPECT_EQ(e->SelStart(), 13); // between the parentheses
    InsertAtCaret(w, QStringLiteral("()"), false);
    // Now inserted at 13, so 13 + 2 - 1 = 14, inside the inner pair.
    EXPECT_EQ(e->SelStart(), 14);
    InsertAtCaret(w, QStringLiteral("x"), false);
    EXPECT_EQ(e->SelStart(), 15);
    // With the last argument true the inserted text ends up selected instead of leaving the caret
    // behind it.
    InsertAtCaret(w, QStringLiteral("sel"), true);
    EXPECT_EQ(e->SelText(), QStringLiteral("sel"));
    const QString before = e->Text();
    // An empty insertion changes nothing in the text.
    InsertAtCaret(w, QString(), false);
    EXPECT_EQ(e->Text(), before);
    EXPECT_TRUE(m->SkipExplorerRefresh);

    // A bookmark command sets a line mark of the current kind beside it.
    SetCurrentMarkKind(mkBug);
    e->SetCaretXY(1, 2);
    // This command toggles bookmark 4 on the caret's line: the first call sets it, the same call
    // below removes it again.
    ExecEditorCommand(355);
    EXPECT_EQ(e->BookmarkLine(4), 2);
    // The two lookups count differently: BookmarkLine from 1, with 0 for a bookmark not set, and
    // LineMarkKindAt from 0, so 2 and 1 are the same line.
    EXPECT_EQ(LineMarkKindAt(e, 1), mkBug);
    ExecEditorCommand(355);
    EXPECT_EQ(e->BookmarkLine(4), 0);
    EXPECT_EQ(LineMarkKindAt(e, 1), 0);
    // The current kind is set through a free function and not on this window, so the test does not
    // leave mkBug chosen.
    SetCurrentMarkKind(mkPointer);
    // Case commands through the service.
    e->Select(0, 6);
    ExecEditorCommand(625);
    EXPECT_TRUE(e->Text().startsWith(QString::fromUtf8("СТРОКА")));
}

// Enter after "{" adds the block only when that "{" has no "}" of its own,
// however many blank lines come between (and wherever that "}" stands).
TEST_F(MainWindowTest, BraceBlockLooksBelowBlankLinesForTheClosingBrace)
{
    TfmZKLMain* m = Start();
    TSynEdit* e = m->ActiveDocWindow()->seEditor;
    // The first two rows have their "}", so Enter adds one line: 4 become 5 and 3 become 4. In the
    // last row no "}" follows and the block adds two, the inner line and the "}".
    struct Case {
        const char* text;
        int lines;  // after Enter at the end of the first line
        int braces; // closing braces then
    } cases[] = {
        {"if (a) {\r\n\r\n \t \r\n  }", 5, 1},
        {"if (a) {\r\n\r\n x }", 4, 1},
        {"if (a) {\r\n\r\n\r\n", 5, 1},
    };
    for (const Case& c : cases) {
        e->SetText(QString::fromUtf8(c.text));
        // 8 is the length of "if (a) {", so the caret is right after the brace.
        e->SetSelStart(8);
        QTest::keyClick(e, Qt::Key_Return);
        EXPECT_EQ(e->Lines().size(), c.lines) << c.text;
        EXPECT_EQ(e->Text().count(u'}'), c.braces) << c.text;
    }
}

// Enter at the end of the opening line of a function that has its body and
// its "}" only opens a line, in real PHP and JavaScript files; the same line
// typed anew (among the class's other methods, among the script's other
// functions) still gets its "}". A "}" in a string or a comment is nobody's.
TEST_F(MainWindowTest, BraceBlockOnlyForABraceWithoutItsOwnClosingBrace)
{
    // Has to come before the first Start: each row insists that the opened editor has a lexer.
    ASSERT_TRUE(test::PlantCarriedSchemes(prog_.path()));
    // Line breaks are brought to LF, so that insertLine can split the text on "\n" and put it
    // together again.
    auto read = [](const char* name) {
        QFile f(test::DataPath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        return QString::fromUtf8(f.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    };
    const QString php = read("php/EnumMap.php"), js = read("js/underscore.js");
    // A script wrapped whole in one function, longer than the look below a
    // brace reaches.
    QString wrapped = QStringLiteral("(function (global) {\n  function first(a) {\n    return a;\n  }\n");
    while (wrapped.size() < 2 * kBraceBlockRoom)
        wrapped += QStringLiteral("  function f%1(x) {\n    if (x) { return '}'; }\n    return x + %1;\n  }\n").arg(wrapped.size());
    wrapped += QStringLiteral("})(this);\n");
    // `head` above a script whose function has its body.
    auto page = [](const QString& head) {
        return head + QStringLiteral("<script>\nfunction f() {\n  return 1;\n}\n</script>\n<p>x</p>\n");
    };
    const QString newMethod = QStringLiteral("    public function added() {");
    const QString newFunction = QStringLiteral("  function added(a) {");
    auto insertLine = [](QString text, int before, const QString& line) {
        QStringList lines = text.split(u'\n');
        lines.insert(before - 1, line);
        return lines.join(u'\n');
    };
    // A row's name is more than a label: its beginning chooses the file extension further down,
    // and with it the language the text is opened as.
    const struct Case {
        const char* name;
        QString text;
        int line;     // 1-based: Enter at its end
        bool closing; // a "}" is added
    } cases[] = {
        {"php if with body", php, 76, false},
        {"php class brace", php, 26, false},
        {"php method brace", php, 75, false},
        {"js function with body", js, 64, false},
        {"js inner function with body", js, 66, false},
        {"php new method among methods", insertLine(php, 74, newMethod), 74, true},
        {"js new function among functions", insertLine(js, 64, newFunction), 64, true},
        {"js function in a long wrapped script", wrapped, 2, false},
        // Its own "}" is beyond the look; the body below it shows.
        {"js wrapper of a long wrapped script", wrapped, 1, false},
        {"js new function in a long wrapped script", insertLine(wrapped, 2, newFunction), 2, true},
        {"php brace in a string and a comment",
         QStringLiteral("<?php\nfunction f() {\n$s = \"}\"; // }\n/* } */\n$t = '}';\n"), 2, true},
        {"js brace in a string and a comment",
         QStringLiteral("function g() {\n  var s = \"}\"; // }\n  var r = '}';\n"), 1, true},
        // A page's style and script blocks are texts of their own: a rule
        // still being typed above, or a block left open in another script,
        // is nothing to a function below; nor is a "}" after the end tag.
        {"html script below a rule being typed", page(QStringLiteral("<style>\nh1 {\n</style>\n")), 5, false},
        {"php script below a rule being typed", page(QStringLiteral("<style>\nh1 {\n</style>\n")), 5, false},
        {"html script below an open script block", page(QStringLiteral("<script>\nif (a) {\n</script>\n")), 5, false},
        {"html new function, a brace after the end tag",
         QStringLiteral("<script>\nfunction f() {\n</script>\n<script>\n}\n</script>\n"), 2, true},
        {"html rule being typed above a script", page(QStringLiteral("<style>\nh1 {\n</style>\n")), 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        // "p..." gives php, "html..." gives html and anything else js, so the same page text can
        // be tried both as a PHP and as an HTML file.
        const QString ext = name.startsWith(u'p') ? QStringLiteral("php")
                            : name.startsWith(QStringLiteral("html")) ? QStringLiteral("html")
                                                                       : QStringLiteral("js");
        TfmZKLMain* m = Start(WriteFile(QStringLiteral("doc.") + ext, c.text.toUtf8()));
        TfmEditor* w = m->ActiveDocWindow();
        ASSERT_TRUE(w);
        TSynEdit* e = w->seEditor;
        // A text without a lexer would pass through other conditions than a real PHP, HTML or
        // JavaScript document.
        ASSERT_NE(e->lexer(), nullptr);
        const QString line = e->LineText(c.line);
        // Guards the line numbers in the rows: if a data file shifts, the test stops here and does
        // not try Enter on some other line.
        ASSERT_TRUE(line.trimmed().endsWith(u'{')) << line.toStdString();
        // Columns count from 1, so the place behind the last character is the length plus one.
        e->SetCaretXY(int(line.size()) + 1, c.line);
        const QString before = e->Text();
        const QString br = e->LineBreak();
        QTest::keyClick(e, Qt::Key_Return);
        const QString after = e->Text();
        EXPECT_EQ(after.count(u'}'), before.count(u'}') + (c.closing ? 1 : 0));
        // The line is opened in any case, and nothing else moves.
        const int at = e->IndexOfLineStart(c.line) + int(line.size());
        EXPECT_EQ(after.left(at), before.left(at));
        EXPECT_TRUE(after.mid(at).endsWith(before.mid(at)));
        EXPECT_TRUE(after.mid(at).startsWith(br));
        if (c.closing) {
            // The line ends in "{", so what trimmed() takes away is its leading blanks. For "
            // public function added() {" that is four spaces: the inner line gets six and the "}"
            // four.
            QString indent = line.left(line.size() - line.trimmed().size());
            EXPECT_TRUE(after.mid(at).startsWith(br + indent + QStringLiteral("  ") + br + indent + u'}'))
                << after.mid(at, 40).toStdString();
        }
        // The edits are dropped before the window goes, as the next row starts a new one.
        ForgetChanges();
        main_.reset();
    }
}

// Enter over a stream or a column selection whose caret stands after a "{"
// does what Enter does with the brace block off: the selection goes, no
// block is made at one caret.
TEST_F(MainWindowTest, EnterOverASelectionReplacesItWhateverTheBraceBefore)
{
    TfmZKLMain* m = Start();
    TSynEdit* e = m->ActiveDocWindow()->seEditor;
    const QString text = QStringLiteral("x = 1;\nif (a) {\nif (b) {\n");
    const struct Case {
        const char* name;
        std::function<void()> select;
    } cases[] = {
        {"stream up to the brace", [&] { e->SendScintilla(QsciScintillaBase::SCI_SETSEL, 4UL, 15L); }},
        {"stream over the brace line", [&] { e->SendScintilla(QsciScintillaBase::SCI_SETSEL, 7UL, 15L); }},
        {"column of carets after the braces",
         [&] {
             // 15 and 24 are both column 8 of their lines, so the rectangle has no width and is
             // just a caret on each line.
             e->SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONANCHOR, 15UL);
             e->SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONCARET, 24UL);
         }},
        {"column over the braces",
         [&] {
             // From column 3 of one line to column 8 of the next, so text on both lines is
             // selected, braces included.
             e->SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONANCHOR, 10UL);
             e->SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONCARET, 24UL);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString expected;
        // The order matters: the run with the option off supplies the expected text for the run
        // with it on.
        for (bool block : {false, true}) {
            m->AppOptions.FigureIndent = block;
            e->SetText(text);
            c.select();
            // A column of no width reports an empty selection, so it is accepted through
            // ColumnSelection instead.
            ASSERT_FALSE(e->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEMPTY) && !e->ColumnSelection());
            QTest::keyClick(e, Qt::Key_Return);
            if (!block)
                expected = e->Text();
            else
                EXPECT_EQ(e->Text().toStdString(), expected.toStdString());
            // Without this, two runs in which Enter did nothing would agree and pass.
            EXPECT_NE(e->Text(), text);
        }
    }
    ForgetChanges();
}

TEST_F(MainWindowTest, TypingAids)
{
    TfmZKLMain* m = Start();
    m->AppOptions.Duplicate = true;
    TfmEditor* w = m->ActiveDocWindow();
    TSynEdit* e = w->seEditor;
    // Each case starts from a known text and caret, so the cases do not build on one another. The
    // caret is a character offset.
    auto reset = [&](const char* text, int caret) {
        e->SetText(QString::fromUtf8(text));
        e->SetSelStart(caret);
    };
    // Brace block: Enter at the end of "{" with nothing after.
    reset("function f() {", 14);
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(e->Lines(), (QStringList{QStringLiteral("function f() {"), QStringLiteral("  "), QStringLiteral("}")}));
    EXPECT_EQ(e->CaretY(), 2);
    EXPECT_EQ(e->CaretX(), 3);
    // A single undo takes back the whole block and not just its last part.
    e->undo();
    EXPECT_EQ(e->Text(), QStringLiteral("function f() {"));
    // Not when the rest of the document starts with "}".
    reset("if (a) {\r\n}", 8);
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(e->Lines().size(), 3);
    EXPECT_EQ(e->Lines().last(), QStringLiteral("}"));
    EXPECT_FALSE(e->Text().contains(QStringLiteral("}\r\n}")));

    // Alt+D closes the last open tag.
    reset("<p class=\"x\">text", 17);
    QTest::keyClick(e, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(e->Text(), QStringLiteral("<p class=\"x\">text</p>"));
    // The end tag goes in behind the caret: 13 characters of start tag plus 4 of text is still 17.
    EXPECT_EQ(e->SelStart(), 17);
    reset("<p>a</p> text", 13);
    // The only tag is already closed, so there is nothing to add.
    QTest::keyClick(e, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(e->Text(), QStringLiteral("<p>a</p> text"));
    reset("<xsl:template match=\"/\">", 24);
    QTest::keyClick(e, Qt::Key_D, Qt::AltModifier);
    // The name ends at the blank before the attribute, and its prefix is kept in the end tag.
    EXPECT_EQ(e->Text(), QStringLiteral("<xsl:template match=\"/\"></xsl:template>"));
    // Under the Russian layout Alt+D arrives as "В".
    reset("<b>x", 4);
    // Built by hand so that it carries the Cyrillic key code together with its own text; sendEvent
    // delivers it at once, so the result can be checked on the next line.
    QKeyEvent ve(QEvent::KeyPress, 0x0412, Qt::AltModifier, QString::fromUtf8("в"));
    QCoreApplication::sendEvent(e, &ve);
    EXPECT_EQ(e->Text(), QStringLiteral("<b>x</b>"));

    // Alt+, and Alt+.
    reset("", 0);
    QTest::keyClick(e, Qt::Key_Comma, Qt::AltModifier);
    EXPECT_EQ(e->Text(), QStringLiteral("<>"));
    EXPECT_EQ(e->SelStart(), 1);

    // Ctrl+B without a selection: caret between the tags; Ctrl+Enter.
    reset("", 0);
    QTest::keyClick(e, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(e->Text(), QStringLiteral("<b></b>"));
    // 3 is the length of "<b>", which puts the caret between the tags.
    EXPECT_EQ(e->SelStart(), 3);
    reset("", 0);
    QTest::keyClick(e, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(e->Text(), QStringLiteral("<br>"));

    // Pairs: a partner is added unless it already stands at the caret.
    reset("", 0);
    QTest::keyClick(e, '(');
    EXPECT_EQ(e->Text(), QStringLiteral("()"));
    EXPECT_EQ(e->SelStart(), 1);
    reset(")", 0);
    // The ")" already at the caret serves as the partner, so the result is "()" and not "())".
    QTest::keyClick(e, '(');
    EXPECT_EQ(e->Text(), QStringLiteral("()"));
    reset("ab", 0);
    e->Select(0, 2);
    QTest::keyClick(e, '[');
    // Typing over a selection replaces it, and no partner is added then.
    EXPECT_EQ(e->Text(), QStringLiteral("["));
    // In overwrite mode nothing is paired.
    reset("xyz", 0);
    // Typing now replaces "x" with "{"; a partner would have overwritten "y" or pushed the text
    // along.
    e->SetInsertMode(false);
    QTest::keyClick(e, '{');
    EXPECT_EQ(e->Text(), QStringLiteral("{yz"));
    // Insert mode is restored, because the cases below use the same editor.
    e->SetInsertMode(true);

    // User buffer: Ctrl+Alt+Shift+3 stores, Ctrl+Alt+3 inserts.
    reset("буфер", 0);
    e->Select(0, 5);
    // With Shift held, the 3 key arrives as "#", so the event is built that way and must still
    // address buffer 3.
    QKeyEvent store(QEvent::KeyPress, Qt::Key_NumberSign, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier,
                    QStringLiteral("#"));
    QCoreApplication::sendEvent(e, &store);
    // Drops the selection and moves behind the word; otherwise the insertion would replace the
    // selected text and the result could not double.
    e->SetSelStart(5);
    QTest::keyClick(e, Qt::Key_3, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(e->Text(), QString::fromUtf8("буфербуфер"));
    EXPECT_EQ(m->LastEditorKey.Key, int(Qt::Key_3));
}

TEST_F(MainWindowTest, StatusBarShowsTheActiveDocument)
{
    TfmZKLMain* m = Start();
    TSynEdit* e = m->ActiveDocWindow()->seEditor;
    // A new document's line break is LF, one character.
    e->SetText(QString::fromUtf8("Ёж\r\nёлка"));
    e->Select(3, 2);
    // Asks for the report now, so the panels can be read in the next lines.
    e->ReportStatus();
    // X is the column behind the two selected letters, while Abs is the offset at which the
    // selection starts.
    EXPECT_EQ(m->StatusPanelText(3), QStringLiteral("X=3; Y=2; Abs=3; Sel=2"));
    EXPECT_EQ(m->StatusPanelText(4), QStringLiteral("Вставка"));
    e->SetReadOnly(true);
    EXPECT_EQ(m->StatusPanelText(7), QStringLiteral("Только чтение"));
    e->SetSelectionMode(TSelectionMode::Column);
    EXPECT_EQ(m->StatusPanelText(6), QStringLiteral("Выделение столбцов"));
}

TEST_F(MainWindowTest, ShutDownAsksAboutALargeOwnClipboardText)
{
    TfmZKLMain* m = Start();
    // One character above the 500 that the next test shows to be accepted without a question.
    const QString big(501, u'x');
    m->LastClipboard.Text = big;
    // Own marks the text as the program's, which is the case this question is about.
    m->LastClipboard.Own = true;
    QApplication::clipboard()->setText(big);
    m->LastClipboard.Text = big; // the capture may have run meanwhile
    m->LastClipboard.Own = true;
    MessageRecorder boxes(MsgAnswer::No);
    EXPECT_TRUE(m->close());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].buttons, MsgButtons::YesNo);
    // The answer No empties the clipboard, while the window still closes.
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    // The explorer's thread pointer must be cleared by the time the window has closed.
    EXPECT_EQ(m->CodeExplorerThread, nullptr);
}

TEST_F(MainWindowTest, ExactlyFiveHundredCharactersAskNothing)
{
    TfmZKLMain* m = Start();
    // The largest length that raises no question, together with 501 above the exact edge of the
    // rule.
    const QString text(500, u'y');
    QApplication::clipboard()->setText(text);
    m->LastClipboard.Text = text;
    m->LastClipboard.Own = true;
    MessageRecorder boxes;
    EXPECT_TRUE(m->close());
    EXPECT_TRUE(boxes.shown().empty());
}

// Runs without the fixture: the window is only constructed, never started, as commands exist from
// then on.
TEST(MainWindowCommands, UnconnectedCommandIsDisabledAndOwnerReplacesHandler)
{
    TfmZKLMain win;
    QAction* print = win.Command(QStringLiteral("dxPrint"));
    EXPECT_FALSE(print->isEnabled()); // placed by the shell before its owner arrives
    // Asking again returns the same action, so a menu item placed early is the one that its owner
    // connects later.
    EXPECT_EQ(win.Command(QStringLiteral("dxPrint")), print);
    int first = 0, second = 0;
    win.SetCommand(QStringLiteral("dxPrint"), [&] { ++first; });
    // Replaces the first handler instead of adding to it; with both connected, one trigger would
    // raise both counters.
    win.SetCommand(QStringLiteral("dxPrint"), [&] { ++second; });
    EXPECT_TRUE(print->isEnabled());
    print->trigger();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // An empty handler takes the command back to its disabled state.
    win.SetCommand(QStringLiteral("dxPrint"), nullptr);
    EXPECT_FALSE(print->isEnabled());
    // Looking a command up does not create it, and an unknown name gives null.
    EXPECT_EQ(win.FindCommand(QStringLiteral("dxNothing")), nullptr);
}

// Tries a store that is no database and one that is locked. In both cases the program has to say
// so once, run on defaults and leave the file's contents as they were.
TEST_F(MainWindowTest, UnusableStoreIsReportedOnceAndTheProgramRunsOnDefaults)
{
    const QByteArray saved = qgetenv("ZKL_REGISTRY");
    struct Case {
        const char* name;
        bool locked; // else garbage
    };
    const Case cases[] = {{"garbage", false}, {"locked by another program", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("registry.db"));
        qputenv("ZKL_REGISTRY", path.toLocal8Bit());
        // The connection is kept per thread, so it has to be closed for the new path in
        // ZKL_REGISTRY to take effect.
        TRegistry::CloseThreadConnection();
        QByteArray bytes;
        int lockFd = -1;
        if (c.locked) {
            {
                TRegistry reg;
                ASSERT_TRUE(reg.OpenKey(ZklSubKey(QStringLiteral("Application")), true));
                // Stored while the file is still free. It differs from the default 10, so the
                // checks below can tell whether it was read, and whether it survived.
                reg.WriteInteger(QStringLiteral("FontSize"), 14);
            }
            // The test's own connection is given up first, so the lock taken next is the only
            // thing between the program and the file.
            TRegistry::CloseThreadConnection();
            // Another program's write lock on SQLite's lock bytes.
            lockFd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            // The range begins at SQLite's pending byte and takes in the reserved and shared bytes
            // after it, so a reader is kept out as well as a writer.
            fl.l_start = 0x40000000;
            fl.l_len = 512;
            // An open file description lock, because an ordinary fcntl lock belongs to the process
            // and would not stand in the way of a connection opened by this same process.
            ASSERT_EQ(::fcntl(lockFd, F_OFD_SETLK, &fl), 0);
        } else {
            // The length is given because the data ends in a zero byte, which would otherwise be
            // taken for the string's end. 26 bytes repeated 500 times make a file of 13000.
            bytes = QByteArray("\x13\x37 not a settings store \xff\x00", 26).repeated(500);
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }

        MessageRecorder boxes;
        QElapsedTimer t;
        t.start();
        TfmZKLMain* m = Start();
        // Hang guards only: a wait per value would take minutes.
        EXPECT_LT(t.elapsed(), 15000);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Warning);
        const QString text = boxes.shown()[0].text;
        EXPECT_TRUE(text.contains(path)) << text.toStdString();
        // The reason is told apart: a store in use by another process, or a file that is not a
        // database.
        EXPECT_TRUE(text.contains(c.locked ? QStringLiteral("занято другим процессом")
                                           : QStringLiteral("не является базой данных")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("восстановление документов после сбоя отключено")));
        // The default even in the locked case, where 14 is stored but cannot be read.
        EXPECT_EQ(m->AppOptions.FontSize, 10);
        EXPECT_EQ(TabCaptions(), QStringList{QStringLiteral("Документ 1")});

        t.restart();
        // Closing writes settings too, so it has to get through without a second message and
        // without a wait for each value.
        EXPECT_TRUE(m->close());
        EXPECT_LT(t.elapsed(), 15000);
        main_.reset();
        EXPECT_EQ(boxes.shown().size(), 1u); // once per run

        // Closing the descriptor releases the lock. The store then opens again and still holds 14,
        // not the default the program ran with.
        if (lockFd >= 0) {
            ::close(lockFd);
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKeyReadOnly(ZklSubKey(QStringLiteral("Application"))));
            EXPECT_EQ(reg.ReadInteger(QStringLiteral("FontSize")), 14);
        } else {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // A plain comparison, so that a failure does not print 13000 bytes twice.
            EXPECT_TRUE(f.readAll() == bytes);
        }
        // Closes the connection to this row's file before its temporary folder is removed and
        // before the next path is used.
        TRegistry::CloseThreadConnection();
    }
    // The variable belongs to the process, so later tests need the earlier store back.
    qputenv("ZKL_REGISTRY", saved);
}
