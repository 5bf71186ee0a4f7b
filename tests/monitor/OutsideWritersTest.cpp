// Other programs write the open documents' files while the user works in
// this one: a shell job appending, a formatter replacing the file through a
// rename, a move to another folder, a rename onto another open document's
// name. Each is met with a question, and the bytes on disk after the answer
// and a save are the ones the user chose.
#include <gtest/gtest.h>

#include "app/document/DocumentWindow.h"
#include "app/files/DirectoryMonitor.h"
#include "app/files/FileIdentity.h"
#include "app/files/Saving.h"
#include "app/mainwindow/MainWindow.h"
#include "core/Routines.h"
#include "core/editor/SynEdit.h"
#include "platform/MessageBox.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestEnv.h"
#include "tests/platform/TypingUser.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace zkl {
namespace {

#define S QStringLiteral

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QString ModifiedQuestion(const QString& path, bool edits)
{
    return edits ? S("Текст в файле \"%1\" был изменен из другой программы!\n\rЗагрузить текст заново? "
                     "Несохраненные изменения документа будут потеряны.")
                       .arg(path)
                 : S("Текст в файле \"%1\" был изменен из другой программы!\n\rЗагрузить текст заново?").arg(path);
}

QString OverwriteQuestion(const QString& path)
{
    return S("Файл \"%1\" был изменен другой программой после того, как документ был прочитан или сохранен!\n\r"
             "Записать текст документа поверх этих изменений?")
        .arg(path);
}

class OutsideWriters : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        MarkCurrentVersion();
        Start();
        ASSERT_TRUE(ShowActive());
        // The user works in the program the whole time.
        SetAppActive(true);
        previous_ = SetMessageHook([this](MsgKind, const QString& text, MsgButtons) {
            asked_ << text;
            keeps_ << CurrentMessageKeep().value_or(MsgAnswer::Help);
            if (during_) {
                auto d = std::move(during_);
                d();
            }
            return answers_.isEmpty() ? MsgAnswer::Cancel : answers_.takeFirst();
        });
    }
    void TearDown() override
    {
        SetMessageHook(previous_);
        for (TfmEditor* w : main_->DocWindows())
            w->seEditor->SetModified(false);
        MainWindowFixture::TearDown();
    }
    TfmEditor* Open(const QString& path)
    {
        main_->CreateDocWindow(false, path, 0, true);
        Monitor()->Sync();
        EXPECT_TRUE(Monitor()->IsWatched(path));
        return main_->FindDocWindow(path);
    }
    // The user types into the focused document.
    static void TypeAtEnd(TfmEditor* w, const QString& text)
    {
        w->seEditor->setFocus();
        QTest::keyClick(w->seEditor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(w->seEditor, text);
    }
    void PressCtrlS(TfmEditor* w)
    {
        w->seEditor->setFocus();
        QTest::keyClick(w->seEditor, Qt::Key_S, Qt::ControlModifier);
    }
    TDirectoryMonitor* Monitor() { return DirectoryMonitorOf(main_.get()); }
    // Until a question has come (or the hang guard ran out), then a moment
    // for any question that should not come.
    void WaitForQuestions(int count)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return asked_.size() >= count; }, 5000)) << asked_.join(u'\n').toStdString();
        QTest::qWait(TDirectoryMonitor::kSettleMs + 200);
    }
    static void Run(const QString& script)
    {
        QProcess p;
        p.start(S("/bin/sh"), {S("-c"), script});
        ASSERT_TRUE(p.waitForFinished(10000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    static QString Quoted(const QString& path) { return u'\'' + path + u'\''; }

    QStringList asked_;
    QList<MsgAnswer> keeps_; // each box's default (Help: a box without one)
    QList<MsgAnswer> answers_;
    std::function<void()> during_;
    MessageHook previous_;
};

// A shell job appends, or a formatter writes a new file and renames it over
// the old one, while the user edits the document in front.
TEST_F(OutsideWriters, ChangeWhileTheUserWorksHereIsAskedAndTheAnswerDecidesWhatTheSaveWrites)
{
    struct Case {
        const char* what;
        const char* script; // %1: the file
        QByteArray theirs;  // the file after the outside writer
        MsgAnswer answer;
        QByteArray saved;   // the file after the answer, typing "!" and Ctrl+S
    };
    const Case cases[] = {
        {"append, reload", "echo more >> %1", "<p>disk</p>\nmore\n", MsgAnswer::Ok, "<p>disk</p>\nmore\n!\n"},
        {"append, keep mine", "echo more >> %1", "<p>disk</p>\nmore\n", MsgAnswer::Cancel,
         "<p>disk</p>\nmine!\n"},
        {"replace by rename, reload", "printf 'fmt\\n' > %1.tmp && mv %1.tmp %1", "fmt\n", MsgAnswer::Ok,
         "fmt\n!\n"},
        {"replace by rename, keep mine", "printf 'fmt\\n' > %1.tmp && mv %1.tmp %1", "fmt\n", MsgAnswer::Cancel,
         "<p>disk</p>\nmine!\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = WriteFile(S("page%1.html").arg(++n), "<p>disk</p>\n");
        TfmEditor* w = Open(path);
        ASSERT_NE(w, nullptr);
        TypeAtEnd(w, S("mine"));
        ASSERT_TRUE(w->seEditor->Modified());
        asked_.clear();
        answers_ = {c.answer};
        Run(QString::fromLatin1(c.script).arg(Quoted(path)));
        ASSERT_EQ(Bytes(path), c.theirs);
        WaitForQuestions(1);
        ASSERT_EQ(asked_, QStringList{ModifiedQuestion(path, true)});
        // The user goes on and saves. After a reload nothing more is
        // asked; keeping one's text is no consent to write over theirs, so
        // the save asks first, and its OK writes what the user chose.
        TypeAtEnd(w, S("!"));
        asked_.clear();
        answers_ = {MsgAnswer::Ok};
        PressCtrlS(w);
        if (c.answer == MsgAnswer::Ok)
            EXPECT_TRUE(asked_.isEmpty()) << asked_.join(u'\n').toStdString();
        else
            EXPECT_EQ(asked_, QStringList{OverwriteQuestion(path)});
        EXPECT_EQ(Bytes(path), c.saved);
        EXPECT_FALSE(w->seEditor->Modified());
    }
}

// The save itself compares the file with what the document last read or
// wrote: a change the watch has not yet reported is asked about too.
TEST_F(OutsideWriters, SaveAsksBeforeWritingOverAChangeItHasNotSeen)
{
    for (const MsgAnswer answer : {MsgAnswer::Cancel, MsgAnswer::Ok}) {
        SCOPED_TRACE(answer == MsgAnswer::Ok ? "overwrite" : "keep theirs");
        const QString path = WriteFile(answer == MsgAnswer::Ok ? S("o.html") : S("k.html"), "<p>disk</p>\n");
        TfmEditor* w = Open(path);
        TypeAtEnd(w, S("mine"));
        asked_.clear();
        answers_ = {answer};
        // No event loop between the outside write and the save.
        Run(S("echo theirs >> %1").arg(Quoted(path)));
        PressCtrlS(w);
        ASSERT_EQ(asked_.size(), 1);
        EXPECT_EQ(asked_[0], S("Файл \"%1\" был изменен другой программой после того, как документ был прочитан "
                               "или сохранен!\n\rЗаписать текст документа поверх этих изменений?")
                                 .arg(path));
        if (answer == MsgAnswer::Ok) {
            EXPECT_EQ(Bytes(path), "<p>disk</p>\nmine\n");
            EXPECT_FALSE(w->seEditor->Modified());
        } else {
            EXPECT_EQ(Bytes(path), "<p>disk</p>\ntheirs\n");
            EXPECT_TRUE(w->seEditor->Modified());
        }
        // The save's answer settles the change: the watch asks nothing more.
        QTest::qWait(TDirectoryMonitor::kSettleMs + 300);
        EXPECT_EQ(asked_.size(), answer == MsgAnswer::Ok ? 1 : 2);
        answers_.clear();
    }
}

// The question tells of the user's edits only when there are some; a
// second change made while it is on screen is asked about after it.
TEST_F(OutsideWriters, QuestionSaysWhenEditsWouldBeLostAndASecondChangeIsAskedAfterIt)
{
    const QString clean = WriteFile(S("clean.html"), "a\n");
    Open(clean);
    answers_ = {MsgAnswer::Cancel, MsgAnswer::Ok};
    during_ = [&] { Run(S("echo second >> %1").arg(Quoted(clean))); };
    Run(S("echo first >> %1").arg(Quoted(clean)));
    WaitForQuestions(2);
    ASSERT_EQ(asked_.size(), 2);
    EXPECT_EQ(asked_[0], ModifiedQuestion(clean, false));
    // Cancel kept the text and marked it modified: now the edits would go.
    EXPECT_EQ(asked_[1], ModifiedQuestion(clean, true));
    EXPECT_EQ(main_->FindDocWindow(clean)->seEditor->Text(), S("a\nfirst\nsecond\n"));
}

// The user types a sentence at full speed; 1.5 s into it another program
// appends to a document's file, the one being typed in or one behind it.
// The real question shows: no key answers it, none is lost, the document
// in front stays in front, and when the user turns to the question its
// default (Return) and Escape keep the text.
TEST_F(OutsideWriters, QuestionThatComesWhileTheUserTypesTakesNoKeyAndItsDefaultKeepsTheText)
{
    struct Case {
        const char* what;
        bool background;
        Qt::Key answer;
    };
    const Case cases[] = {
        {"typed-in document, Return", false, Qt::Key_Return},
        {"typed-in document, Escape", false, Qt::Key_Escape},
        {"document behind, Return", true, Qt::Key_Return},
    };
    SetMessageHook({});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString page = WriteFile(S("page%1.html").arg(++n), "<p>disk</p>\n");
        const QString other = WriteFile(S("other%1.html").arg(n), "<p>other</p>\n");
        TfmEditor* changed = Open(page);
        TfmEditor* front = c.background ? Open(other) : changed;
        ASSERT_EQ(main_->ActiveDocWindow(), front);
        TypeAtEnd(front, S("MY UNSAVED WORK. "));
        const QByteArray sentence = "and the sentence goes on while another program writes the file";
        QString textWhenTyped;
        TfmEditor* frontWhenTyped = nullptr;
        bool askedWhenTyped = false;
        test::TypingUser user(
            test::TypingUser::Text(sentence),
            [&](int i) {
                if (i == 22) // 1.5 s into the sentence
                    Run(S("echo 'outside line' >> %1").arg(Quoted(page)));
            },
            [&] {
                textWhenTyped = front->seEditor->Text();
                frontWhenTyped = main_->ActiveDocWindow();
                askedWhenTyped = test::ShownMessageBox() != nullptr;
            },
            kUnaskedKeyGraceMs + 200, c.answer);
        ASSERT_TRUE(QTest::qWaitFor([&] { return user.Answered() && !test::ShownMessageBox(); }, 30000));
        const QString typed = (c.background ? S("<p>other</p>\n") : S("<p>disk</p>\n")) + S("MY UNSAVED WORK. ")
            + QString::fromLatin1(sentence);
        EXPECT_TRUE(askedWhenTyped);
        EXPECT_EQ(textWhenTyped, typed);
        EXPECT_EQ(frontWhenTyped, front);
        EXPECT_EQ(front->seEditor->Text(), typed);
        EXPECT_TRUE(front->seEditor->Modified());
        // The changed document kept its text and is marked to be saved.
        EXPECT_EQ(changed->seEditor->Text(), c.background ? S("<p>disk</p>\n") : typed);
        EXPECT_TRUE(changed->seEditor->Modified());
        EXPECT_EQ(Bytes(page), "<p>disk</p>\noutside line\n");
    }
}

// An untouched document changes outside; the user types into it while the
// question waits, then presses OK: the typed text is not dropped without a
// second question that says so, and Cancel there keeps it.
TEST_F(OutsideWriters, TextTypedWhileTheReloadQuestionWaitsIsNotDroppedWithoutSayingSo)
{
    const QString path = WriteFile(S("typed.html"), "<p>disk</p>\n");
    TfmEditor* w = Open(path);
    answers_ = {MsgAnswer::Ok, MsgAnswer::Cancel};
    during_ = [&] { TypeAtEnd(w, S("typed meanwhile")); };
    Run(S("echo more >> %1").arg(Quoted(path)));
    WaitForQuestions(2);
    ASSERT_EQ(asked_, (QStringList{ModifiedQuestion(path, false), ModifiedQuestion(path, true)}));
    EXPECT_EQ(w->seEditor->Text(), S("<p>disk</p>\ntyped meanwhile"));
    EXPECT_TRUE(w->seEditor->Modified());
}

// Another program appends while the user has typed; the reload question
// waits and the user presses Ctrl+S: the save asks on its own, defaulting
// to leave their change, and after «Отмена» on the reload question (keep
// my text) a later save still asks before replacing what they wrote.
TEST_F(OutsideWriters, ASaveWhileTheQuestionWaitsOrAfterKeepingOnesTextAsksBeforeWritingOverTheirChange)
{
    const QString path = WriteFile(S("page.txt"), "line one\nline two\n");
    TfmEditor* w = Open(path);
    TypeAtEnd(w, S("typed "));
    const QByteArray theirs = "line one\nline two\nAPPENDED BY ANOTHER PROGRAM\n";
    during_ = [&] { PressCtrlS(w); };
    Run(S("echo 'APPENDED BY ANOTHER PROGRAM' >> %1").arg(Quoted(path)));
    WaitForQuestions(2);
    EXPECT_EQ(asked_, (QStringList{ModifiedQuestion(path, true), OverwriteQuestion(path)}));
    EXPECT_EQ(keeps_, (QList<MsgAnswer>{MsgAnswer::Cancel, MsgAnswer::Cancel}));
    EXPECT_EQ(Bytes(path), theirs);
    for (int save = 0; save < 2; ++save) {
        asked_.clear();
        PressCtrlS(w);
        EXPECT_EQ(asked_, QStringList{OverwriteQuestion(path)});
        EXPECT_EQ(Bytes(path), theirs);
    }
    // Nor does the watch ask again about the change already answered.
    asked_.clear();
    QTest::qWait(TDirectoryMonitor::kSettleMs + 300);
    EXPECT_TRUE(asked_.isEmpty()) << asked_.join(u'\n').toStdString();
    EXPECT_EQ(w->seEditor->Text(), S("line one\nline two\ntyped "));
}

// The same with real boxes and real keys: the reload question shows without
// the keyboard; 2 s later the user presses Ctrl+S, which goes to the editor;
// the save's question comes up and the user, typing on, sends " ab" into it
// at once (the keys go back to the document), then 2 s later Return, its
// default: nothing is written over the other program's line.
TEST_F(OutsideWriters, RealKeysWhileTheQuestionsWaitNeitherAnswerThemNorWriteOverTheirChange)
{
    SetMessageHook({});
    test::FakeMessageClock clock;
    const QString path = WriteFile(S("real.txt"), "line one\nline two\n");
    TfmEditor* w = Open(path);
    TypeAtEnd(w, S("typed"));
    const QByteArray theirs = "line one\nline two\nAPPENDED BY ANOTHER PROGRAM\n";
    QString saveDefault;
    QByteArray bytesAfterSave;
    bool done = false;
    test::WhenShown(
        [&](QMessageBox* reload) {
            // Shown without the keyboard (a test platform that hands it over
            // at once gives it back to the window typed in).
            if (reload->isActiveWindow()) {
                main_->activateWindow();
                EXPECT_TRUE(QTest::qWaitFor([&] { return main_->isActiveWindow(); }, 5000));
                w->seEditor->setFocus();
            }
            clock.now += 2000;
            test::WhenShown(
                [&](QMessageBox* save) {
                    if (save->defaultButton())
                        saveDefault = save->defaultButton()->text();
                    for (const Qt::Key k : {Qt::Key_Space, Qt::Key_A, Qt::Key_B})
                        QTest::keyClick(save->windowHandle(), k);
                    clock.now += 2000;
                    QTest::keyClick(save->windowHandle(), Qt::Key_Return);
                },
                S("Записать текст документа поверх"));
            PressCtrlS(w);
            bytesAfterSave = Bytes(path);
            // Then the user turns to the reload question and keeps the text.
            reload->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([&] { return reload->isActiveWindow(); }, 5000));
            clock.now += 2000;
            QTest::keyClick(reload->windowHandle(), Qt::Key_Escape);
            done = true;
        },
        S("изменен из другой программы"));
    Run(S("echo 'APPENDED BY ANOTHER PROGRAM' >> %1").arg(Quoted(path)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done && !test::ShownMessageBox(); }, 30000));
    EXPECT_EQ(saveDefault, S("Отмена"));
    EXPECT_EQ(bytesAfterSave, theirs);
    EXPECT_EQ(Bytes(path), theirs);
    EXPECT_EQ(w->seEditor->Text(), S("line one\nline two\ntyped ab"));
    EXPECT_TRUE(w->seEditor->Modified());
}

// The file was replaced by a link, then by a plain file again: appends to
// it are still seen, and the link's old target is no longer taken for it.
TEST_F(OutsideWriters, AFileThatWasALinkAndIsAPlainFileAgainIsWatchedAsItIsNow)
{
    const QString path = WriteFile(S("g1.html"), "mine\n");
    const QString target = WriteFile(S("target.html"), "target\n");
    Open(path);
    answers_ = {MsgAnswer::Ok, MsgAnswer::Ok};
    Run(S("rm %1 && ln -s %2 %1").arg(Quoted(path), Quoted(target)));
    WaitForQuestions(1);
    Run(S("rm %1 && printf 'plain again\\n' > %1").arg(Quoted(path)));
    WaitForQuestions(2);
    asked_.clear();
    answers_.clear();
    Run(S("echo 'to the old target' >> %1").arg(Quoted(target)));
    QTest::qWait(TDirectoryMonitor::kSettleMs + 500);
    EXPECT_TRUE(asked_.isEmpty()) << asked_.join(u'\n').toStdString();
    Run(S("echo appended >> %1").arg(Quoted(path)));
    WaitForQuestions(1);
    ASSERT_EQ(asked_.size(), 1) << asked_.join(u'\n').toStdString();
    EXPECT_TRUE(asked_[0].startsWith(S("Текст в файле \"%1\" был изменен из другой программы!").arg(path)));
}

TEST_F(OutsideWriters, MoveIntoAnotherWatchedFolderIsARenameNotADeletion)
{
    const QString a = WriteFile(S("one/a.html"), "<p>a</p>\n");
    const QString b = WriteFile(S("two/b.html"), "<p>b</p>\n");
    TfmEditor* wa = Open(a);
    Open(b);
    TypeAtEnd(wa, S("mine"));
    const QString moved = docs_.filePath(S("two/a.html"));
    answers_ = {MsgAnswer::Cancel, MsgAnswer::Ok};
    Run(S("mv %1 %2").arg(Quoted(a), Quoted(moved)));
    WaitForQuestions(2);
    ASSERT_EQ(asked_.size(), 2) << asked_.join(u'\n').toStdString();
    EXPECT_EQ(asked_[0], S("Файл \"%1\" был переименован на \"%2\"!\n\rСохранить под прежним именем оставшийся в "
                           "открытой форме текст?")
                             .arg(a, moved));
    // Loaded from the new place, the edits kept: a save writes there only.
    ASSERT_EQ(main_->FindDocWindow(moved), wa);
    PressCtrlS(wa);
    EXPECT_EQ(Bytes(moved), "<p>a</p>\nmine\n");
    EXPECT_FALSE(QFile::exists(a));
}

TEST_F(OutsideWriters, RenameOntoAnotherOpenDocumentNeverKeysTwoWindowsToOneFile)
{
    const QString x1 = WriteFile(S("x1.html"), "one\n");
    const QString x2 = WriteFile(S("x2.html"), "two\n");
    TfmEditor* w1 = Open(x1);
    TfmEditor* w2 = Open(x2);
    TypeAtEnd(w1, S("mine"));
    // Cancel to keeping the old name, then OK to whatever comes next.
    answers_ = {MsgAnswer::Cancel, MsgAnswer::Ok, MsgAnswer::Ok};
    Run(S("mv %1 %2").arg(Quoted(x1), Quoted(x2)));
    WaitForQuestions(2);
    ASSERT_EQ(asked_.size(), 2) << asked_.join(u'\n').toStdString();
    EXPECT_TRUE(asked_[0].startsWith(S("Файл \"%1\" был переименован на \"%2\"!").arg(x1, x2)));
    // The replaced document is asked about as any changed file.
    EXPECT_EQ(asked_[1], ModifiedQuestion(x2, false));
    EXPECT_EQ(w1->FileName, x1);
    EXPECT_EQ(w2->FileName, x2);
    EXPECT_EQ(w2->seEditor->Text(), S("one\n"));
    QStringList tabs;
    for (int i = 0; i < main_->tcChildrenTabs->count(); ++i)
        tabs << main_->tcChildrenTabs->tabText(i);
    EXPECT_EQ(tabs.count(S("x2.html")), 1) << tabs.join(u',').toStdString();
}

// Another program renames the file and appends to it, or removes it and
// makes a new file that gets the freed inode at once. The hurried user
// answers Cancel to saving under the old name, OK to loading the new file,
// then presses Ctrl+S: the new file's text is loaded and nothing of it is
// written over. A new file in the freed inode is no rename at all.
TEST_F(OutsideWriters, RenameWithAnAppendOrAFreedInodeReusedNeverGetsTheOtherFileOverwritten)
{
    const QString page = WriteFile(S("page.html"), "<p>page</p>\n");
    TfmEditor* w = Open(page);
    if (KnownFileOf(w)->BirthNs == 0)
        GTEST_SKIP() << "the file system keeps no birth time: a moved and changed file is not told from a new one";
    TypeAtEnd(w, S("mine"));
    const QString renamed = docs_.filePath(S("renamed.html"));
    answers_ = {MsgAnswer::Cancel, MsgAnswer::Ok};
    Run(S("mv %1 %2 && echo 'outside line' >> %2").arg(Quoted(page), Quoted(renamed)));
    WaitForQuestions(2);
    ASSERT_EQ(asked_.size(), 2) << asked_.join(u'\n').toStdString();
    EXPECT_TRUE(asked_[0].startsWith(S("Файл \"%1\" был переименован на \"%2\"!").arg(page, renamed)));
    EXPECT_EQ(asked_[1], S("Загрузить текст из нового файла \"%1\"? Несохраненные изменения документа будут "
                           "потеряны.")
                             .arg(renamed));
    TfmEditor* loaded = main_->FindDocWindow(renamed);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->seEditor->Text(), S("<p>page</p>\noutside line\n"));
    asked_.clear();
    PressCtrlS(loaded);
    EXPECT_TRUE(asked_.isEmpty()) << asked_.join(u'\n').toStdString();
    EXPECT_EQ(Bytes(renamed), "<p>page</p>\noutside line\n");

    // rm, then another program's new file takes the freed inode.
    TypeAtEnd(loaded, S("more"));
    const QString other = docs_.filePath(S("other.html"));
    const quint64 inode = TakeFileSnapshot(renamed).Inode;
    asked_.clear();
    answers_ = {MsgAnswer::Cancel};
    Run(S("rm %1 && echo 'their file' > %2").arg(Quoted(renamed), Quoted(other)));
    WaitForQuestions(1);
    ASSERT_EQ(asked_.size(), 1) << asked_.join(u'\n').toStdString();
    EXPECT_TRUE(asked_[0].startsWith(S("Файл \"%1\" был удален!").arg(renamed))) << asked_[0].toStdString()
        << (TakeFileSnapshot(other).Inode == inode ? " (inode reused)" : "");
    asked_.clear();
    PressCtrlS(loaded);
    EXPECT_TRUE(asked_.isEmpty()) << asked_.join(u'\n').toStdString();
    EXPECT_EQ(Bytes(other), "their file\n");
    EXPECT_EQ(Bytes(renamed), "<p>page</p>\noutside line\nmore\n");
}

// A file replaced by a link to a file in another folder: the question says
// where the link leads, and Ctrl+S never writes through it unasked.
TEST_F(OutsideWriters, AFileReplacedByALinkIsToldAsSuchAndNeverWrittenThroughUnasked)
{
    const QString page = WriteFile(S("site/page.html"), "<p>page</p>\n");
    const QString target = WriteFile(S("elsewhere/target.html"), "<p>target</p>\n");
    TfmEditor* w = Open(page);
    TypeAtEnd(w, S("mine"));
    answers_ = {MsgAnswer::Cancel};
    Run(S("rm %1 && ln -s %2 %1").arg(Quoted(page), Quoted(target)));
    WaitForQuestions(1);
    ASSERT_EQ(asked_.size(), 1) << asked_.join(u'\n').toStdString();
    EXPECT_EQ(asked_[0], S("Файл \"%1\" заменен ссылкой на файл \"%2\"!\n\rЗагрузить текст из файла, на который "
                           "указывает ссылка? Несохраненные изменения документа будут потеряны.")
                             .arg(page, target));
    EXPECT_EQ(w->seEditor->Text(), S("<p>page</p>\nmine"));
    const QString linkQuestion = S("Файл \"%1\" заменен ссылкой на файл \"%2\"!\n\rЗаписать текст документа в файл, "
                                   "на который указывает ссылка?")
                                     .arg(page, target);
    for (const MsgAnswer answer : {MsgAnswer::Cancel, MsgAnswer::Ok}) {
        asked_.clear();
        answers_ = {answer};
        PressCtrlS(w);
        EXPECT_EQ(asked_, QStringList{linkQuestion});
        EXPECT_EQ(Bytes(target), answer == MsgAnswer::Ok ? "<p>page</p>\nmine\n" : "<p>target</p>\n");
        EXPECT_EQ(w->seEditor->Modified(), answer != MsgAnswer::Ok);
        EXPECT_TRUE(QFileInfo(page).isSymLink());
    }
}

// A file reached through a linked folder and through its real path, in
// either order, is one document: the second opening brings it to the front.
TEST_F(OutsideWriters, AFileOpenedThroughALinkedFolderAndItsRealPathIsOneDocument)
{
    const QString real = WriteFile(S("site/wp.html"), "<p>wp</p>\n");
    WriteFile(S("site/index.html"), "<p>index</p>\n");
    QDir().mkpath(docs_.filePath(S("home")));
    ASSERT_TRUE(QFile::link(docs_.filePath(S("site")), docs_.filePath(S("home/site"))));
    const QString viaLink = docs_.filePath(S("home/site/wp.html"));
    for (const bool realFirst : {true, false}) {
        SCOPED_TRACE(realFirst ? "real path first" : "linked folder first");
        const QString first = realFirst ? real : viaLink;
        const QString second = realFirst ? viaLink : real;
        TfmEditor* w = Open(first);
        ASSERT_NE(w, nullptr);
        TypeAtEnd(w, S("edit"));
        Open(docs_.filePath(S("site/index.html")));
        ASSERT_NE(main_->ActiveDocWindow(), w);
        const int before = int(main_->DocWindows().size());
        main_->CreateDocWindow(false, second, 0, true);
        EXPECT_EQ(main_->DocWindows().size(), before);
        EXPECT_EQ(main_->ActiveDocWindow(), w);
        EXPECT_EQ(w->seEditor->Text(), S("<p>wp</p>\nedit"));
        w->seEditor->SetModified(false);
        main_->dxCloseAllWindowsClick();
        ASSERT_TRUE(main_->DocWindows().isEmpty());
    }
}

// A folder that can be entered but not listed takes no watch: nothing is
// said at opening but one note in the status line, and a change of the
// file itself is still seen.
TEST_F(OutsideWriters, AFolderThatCannotBeWatchedIsNotedOnceAndTheFileIsStillWatched)
{
    TDirectoryMonitor::RefuseFolderWatch = [](const QString&) { return true; };
    const QString a = WriteFile(S("a.html"), "a\n");
    const QString b = WriteFile(S("b.html"), "b\n");
    Open(a);
    const QString note = main_->StatusPanels[9]->text();
    EXPECT_TRUE(note.contains(S("не заметит"))) << note.toStdString();
    EXPECT_TRUE(note.contains(docs_.path())) << note.toStdString();
    main_->SetStatusPanel(9, QString());
    Open(b);
    TDirectoryMonitor::RefuseFolderWatch = {};
    EXPECT_TRUE(asked_.isEmpty()) << asked_.join(u'\n').toStdString();
    // Once per folder.
    EXPECT_TRUE(main_->StatusPanels[9]->text().isEmpty()) << main_->StatusPanels[9]->text().toStdString();
    answers_ = {MsgAnswer::Ok};
    Run(S("echo more >> %1").arg(Quoted(a)));
    WaitForQuestions(1);
    ASSERT_EQ(asked_, QStringList{ModifiedQuestion(a, false)});
    EXPECT_EQ(main_->FindDocWindow(a)->seEditor->Text(), S("a\nmore\n"));
}

TEST_F(OutsideWriters, ShutDownStopsTheWatchBeforeItsFirstQuestion)
{
    const QString a = WriteFile(S("a.html"), "a\n");
    Open(a);
    // The change is pending when the shut-down begins (a command holds the
    // documents meanwhile).
    Monitor()->Busy = [] { return true; };
    Run(S("echo more >> %1").arg(Quoted(a)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Monitor()->PendingCount() > 0; }, 5000));
    main_->FindDocWindow(a)->seEditor->SetModified(false);
    main_->ShutDown();
    EXPECT_EQ(Monitor()->PendingCount(), 0);
    EXPECT_TRUE(Monitor()->WatchedFolders().isEmpty());
    Run(S("echo again >> %1").arg(Quoted(a)));
    QTest::qWait(TDirectoryMonitor::kSettleMs + 400);
    EXPECT_TRUE(asked_.isEmpty()) << asked_.join(u'\n').toStdString();
}

} // namespace
} // namespace zkl
