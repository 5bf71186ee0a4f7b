// The watch for outside changes: the judgement of a file against its
// snapshot, and the questions a user meets when another program changes,
// deletes or renames an open document's file.
#include <gtest/gtest.h>

#include "app/document/DocumentWindow.h"
#include "app/files/DirectoryMonitor.h"
#include "app/files/Saving.h"
#include "app/mainwindow/MainWindow.h"
#include "core/Routines.h"
#include "core/editor/SynEdit.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestEnv.h"
#include "tools/EditorSearch.h"
#include "tools/SearchDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>

namespace zkl {
namespace {

// Wraps each literal so that it is a QString built at compile time; the long Russian questions
// below then compare directly with the recorded text.
#define S QStringLiteral

TEST(OutsideChange, ClassifiesASnapshotAgainstTheFileAsItIsNow)
{
    // Each of the three copies below differs from this one in a single field (size 10 to 11, time
    // 5000 to 6000, inode 100 to 101), so a failing case names the field that went unnoticed.
    const TFileSnapshot known{true, 1, 100, 10, 5000};
    TFileSnapshot longer = known;
    longer.Size = 11;
    TFileSnapshot touched = known;
    touched.MtimeNs = 6000;
    TFileSnapshot replaced = known;
    replaced.Inode = 101;
    // Serves on both sides of the comparison: as the present state it is a file that has gone, as
    // the known state one that was never there.
    const TFileSnapshot gone{};
    struct Case {
        const char* what;
        TFileSnapshot known, now;
        QString moved;
        TOutsideChange kind;
    };
    // "gone" and "moved" have the same two snapshots and differ only in the path the lookup
    // returns: empty means Removed, "/x/new" means Renamed. "same" and "never existed" also offer
    // a path but expect None, because a found path counts only when a known file has disappeared.
    const Case cases[] = {
        {"same", known, known, S("/x/new"), TOutsideChange::None},
        {"longer", known, longer, {}, TOutsideChange::Modified},
        {"touched", known, touched, {}, TOutsideChange::Modified},
        {"replaced", known, replaced, {}, TOutsideChange::Modified},
        {"gone", known, gone, {}, TOutsideChange::Removed},
        {"moved", known, gone, S("/x/new"), TOutsideChange::Renamed},
        {"never existed", gone, gone, S("/x/new"), TOutsideChange::None},
        {"created", gone, known, {}, TOutsideChange::Modified},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TOutsideChangeFound f = ClassifyOutsideChange(c.known, c.now, [&] { return c.moved; });
        EXPECT_EQ(f.Kind, c.kind);
        // NewPath has to stay empty for every other kind, even where the lookup had "/x/new" to
        // give.
        EXPECT_EQ(f.NewPath, c.kind == TOutsideChange::Renamed ? c.moved : QString());
    }
}

// A rename within a folder keeps the inode, so a snapshot taken under the old name can still pick
// the file out under the new one.
TEST(OutsideChange, FindsARenamedFileByItsInode)
{
    QTemporaryDir dir;
    // The new name holds a space and a "%2", and both must come back in the found path unchanged.
    const QString a = dir.filePath(S("a.html")), b = dir.filePath(S("b %2.html"));
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<p>");
    f.close();
    // A second entry in the folder, so that the search has to compare inodes and cannot pass by
    // returning whatever file it meets.
    QFile(dir.filePath(S("other.html"))).open(QIODevice::WriteOnly);
    const TFileSnapshot known = TakeFileSnapshot(a);
    ASSERT_TRUE(known.Exists);
    ASSERT_TRUE(QFile::rename(a, b));
    EXPECT_FALSE(TakeFileSnapshot(a).Exists);
    EXPECT_EQ(FindFileByInode(dir.path(), known, a), b);
    // The snapshot of a file that does not exist must match no entry, although the folder has two
    // files in it.
    EXPECT_EQ(FindFileByInode(dir.path(), TFileSnapshot{}, a), QString());
}

// Runs the main window with the program marked as being in the background. A test opens a document
// with Open, changes its file from outside, lets Settle turn the event loop while a
// MessageRecorder answers, and then checks the questions, the text and the modified mark.
class DirectoryMonitorFixture : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        MarkCurrentVersion();
        Start();
        SetAppActive(false);
    }
    void TearDown() override
    {
        SetAppActive(true);
        MainWindowFixture::TearDown();
    }
    // Leaves the document's path in path_, which the next Open replaces; a test that opens several
    // documents must copy it first. Sync comes before the return so that a change made right
    // afterwards is not missed.
    TfmEditor* Open(const QString& name, const QString& text)
    {
        path_ = WriteDoc(name, text);
        main_->CreateDocWindow(false, path_, 0, true);
        Monitor()->Sync();
        // EXPECT and not ASSERT, because gtest's ASSERT macros can only be used in functions that
        // return void.
        EXPECT_TRUE(Monitor()->IsWatched(path_));
        return main_->FindDocWindow(path_);
    }
    TDirectoryMonitor* Monitor() { return DirectoryMonitorOf(main_.get()); }
    // Waits for the events and the settling pause, then a little more.
    void Settle(int extraMs = 200)
    {
        // No pending event at all is fine too: some changes raise none.
        (void)QTest::qWaitFor([this] { return Monitor()->PendingCount() > 0; }, 2000);
        // qWait keeps the event loop running, so the question is raised and answered inside this
        // call and its outcome can be checked as soon as it returns.
        QTest::qWait(TDirectoryMonitor::kSettleMs + extraMs);
    }
    // Truncates and writes in place, so the file keeps its inode, unlike a replacement through a
    // rename. The bytes are flushed when f is destroyed at the end. A failed ASSERT leaves only
    // this helper, not the calling test.
    static void Overwrite(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QString path_;
};

TEST_F(DirectoryMonitorFixture, OutsideChangeOfAnUnmodifiedFileReloadsAfterTheQuestion)
{
    TfmEditor* w = Open(S("page.html"), S("<p>old</p>"));
    test::MessageRecorder rec(MsgAnswer::Ok);
    Overwrite(path_, "<p>new text</p>");
    Settle();
    ASSERT_EQ(rec.shown().size(), 1u);
    EXPECT_EQ(rec.shown()[0].text,
              S("Текст в файле \"%1\" был изменен из другой программы!\n\rЗагрузить текст заново?").arg(path_));
    EXPECT_EQ(w->seEditor->Text(), S("<p>new text</p>"));
    EXPECT_FALSE(w->seEditor->Modified());
}

// The replace question is modal: a reload inside it would change the text
// under the run. The outside change waits and is asked about after it.
TEST_F(DirectoryMonitorFixture, OutsideChangeDuringTheReplaceQuestionWaitsForTheRunToEnd)
{
    // Two matches, so the run asks twice: the outside write falls into the first question, and the
    // second shows that the run went on afterwards.
    TfmEditor* w = Open(S("page.html"), S("a a"));
    ASSERT_EQ(main_->ActiveDocWindow(), w);
    test::MessageRecorder rec(MsgAnswer::Ok);
    int asked = 0;
    SetConfirmReplaceHook([&](const QString&) {
        if (++asked == 1) {
            // The user is in another program, which writes while the
            // question stands.
            SetAppActive(false);
            Overwrite(path_, "theirs");
            // Turns the event loop inside the hook, while the replace command is still on the
            // stack. The monitor thus gets its full chance to ask, and the checks below show that
            // it held back.
            Settle();
            EXPECT_TRUE(rec.shown().empty());
            EXPECT_EQ(w->seEditor->Text(), S("a a"));
        }
        return TReplaceAction::Replace;
    });
    // Queued before the command is triggered, because the search dialog is modal and trigger()
    // does not return until it is closed; the timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TfmSearch*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->peSearchText->setEditText(S("a"));
        d->peReplaceText->setEditText(S("b"));
        d->btSearch->click();
    });
    main_->FindCommand(S("dxReplace"))->trigger();
    // The hook refers to locals of this test, so it must not outlive them.
    SetConfirmReplaceHook({});
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(rec.shown().empty());
    EXPECT_EQ(w->seEditor->Text(), S("b b"));
    // After the run the change is asked about; the text is modified, so the
    // question is the one that warns of losing the edits.
    QTest::qWait(TDirectoryMonitor::kSettleMs + 300);
    ASSERT_EQ(rec.shown().size(), 1u);
}

TEST_F(DirectoryMonitorFixture, OutsideChangeOfAModifiedFileAsksAndCancelKeepsTheEdits)
{
    TfmEditor* w = Open(S("page.html"), S("<p>old</p>"));
    w->seEditor->SetText(S("<p>my edit</p>"));
    // Guards the premise: without the modified mark this would repeat the case of an untouched
    // document.
    ASSERT_TRUE(w->seEditor->Modified());
    test::MessageRecorder rec(MsgAnswer::Cancel);
    Overwrite(path_, "<p>theirs</p>");
    Settle();
    ASSERT_EQ(rec.shown().size(), 1u);
    EXPECT_EQ(w->seEditor->Text(), S("<p>my edit</p>"));
    EXPECT_TRUE(w->seEditor->Modified());
}

TEST_F(DirectoryMonitorFixture, ABurstOfWritesGivesOneQuestionAndOurOwnSaveNone)
{
    TfmEditor* w = Open(S("page.html"), S("<p>old</p>"));
    {
        test::MessageRecorder rec(MsgAnswer::Cancel);
        // Six writes 20 ms apart, each with different content, must be gathered into a single
        // question.
        for (int i = 0; i < 6; ++i) {
            Overwrite(path_, QByteArray("<p>") + QByteArray::number(i) + "</p>");
            QTest::qWait(20);
        }
        Settle();
        EXPECT_EQ(rec.shown().size(), 1u);
    }
    {
        // Saved by the program while it is in the background (and its
        // backup). Keeping one's text was no consent to write over the
        // other program's: the save asks that once, and its own writes ask
        // nothing.
        main_->AppOptions.SaveBKP = true;
        test::MessageRecorder rec(MsgAnswer::Ok);
        w->seEditor->SetText(S("<p>saved by us</p>"));
        // The first save meets the other program's last write and raises the one question. The
        // second must find only our own bytes on disk, or the count below would be 2.
        ASSERT_TRUE(SaveDoc(w));
        ASSERT_TRUE(SaveDoc(w));
        QTest::qWait(TDirectoryMonitor::kSettleMs + 400);
        ASSERT_EQ(rec.shown().size(), 1u);
        EXPECT_TRUE(rec.shown()[0].text.contains(S("был изменен другой программой после того")));
    }
}

// Other programs write while the user works here too: asked about all the
// same, while the program's own saves are not.
TEST_F(DirectoryMonitorFixture, ChangesWhileTheProgramIsActiveAreAskedButOwnSavesAreNot)
{
    TfmEditor* w = Open(S("page.html"), S("<p>old</p>"));
    // Overrides the background state that SetUp leaves.
    SetAppActive(true);
    test::MessageRecorder rec(MsgAnswer::Cancel);
    w->seEditor->SetText(S("<p>ours</p>"));
    ASSERT_TRUE(SaveDoc(w));
    QTest::qWait(TDirectoryMonitor::kSettleMs + 400);
    // Checked before the outside write, so the single question counted at the end can only come
    // from Overwrite.
    EXPECT_EQ(rec.shown().size(), 0u);
    Overwrite(path_, "<p>changed meanwhile</p>");
    Settle();
    EXPECT_EQ(rec.shown().size(), 1u);
}

TEST_F(DirectoryMonitorFixture, DeletedFileIsWrittenAnewOnOk)
{
    TfmEditor* w = Open(S("page.html"), S("<p>keep me</p>"));
    // Ok here means writing the open text back under the old name, so the file exists again and
    // nothing is left unsaved.
    test::MessageRecorder rec(MsgAnswer::Ok);
    ASSERT_TRUE(QFile::remove(path_));
    Settle();
    ASSERT_EQ(rec.shown().size(), 1u);
    EXPECT_EQ(rec.shown()[0].text,
              S("Файл \"%1\" был удален!\n\rСохранить под этим же именем оставшийся в открытой форме текст?").arg(path_));
    EXPECT_TRUE(QFile::exists(path_));
    EXPECT_FALSE(w->seEditor->Modified());
}

TEST_F(DirectoryMonitorFixture, RenameAsksTwiceAndCancelTwiceKeepsTheOldNameMarkedModified)
{
    // The "%2" in the name tests how the question is put together. With chained calls,
    // .arg(path).arg(to), the second would also fill the "%2" inside "a%2.html" with the new path;
    // the two-argument form fills both places in one pass.
    TfmEditor* w = Open(S("a%2.html"), S("<p>a</p>"));
    const QString to = docs_.filePath(S("renamed.html"));
    test::MessageRecorder rec(MsgAnswer::Cancel);
    ASSERT_TRUE(QFile::rename(path_, to));
    Settle();
    ASSERT_EQ(rec.shown().size(), 2u);
    EXPECT_EQ(rec.shown()[0].text, S("Файл \"%1\" был переименован на \"%2\"!\n\rСохранить под прежним именем "
                                     "оставшийся в открытой форме текст?")
                                       .arg(path_, to));
    EXPECT_EQ(rec.shown()[1].text, S("Загрузить текст из нового файла \"%1\"?").arg(to));
    EXPECT_EQ(w->FileName, path_);
    // No file is left under the old name, so the text counts as unsaved even though the user never
    // edited it.
    EXPECT_TRUE(w->seEditor->Modified());
    EXPECT_EQ(main_->RenamedFromPath, path_);
}

TEST_F(DirectoryMonitorFixture, RenameLoadedFromTheNewFileKeepsUnsavedEdits)
{
    // The document of the first round stays open as u2.html, so the second round uses names of its
    // own.
    for (bool edited : {false, true}) {
        SCOPED_TRACE(edited);
        TfmEditor* w = Open(edited ? S("e.html") : S("u.html"), S("<p>disk</p>"));
        const QString from = path_;
        const QString to = docs_.filePath(edited ? S("e2.html") : S("u2.html"));
        if (edited)
            w->seEditor->SetText(S("<p>unsaved</p>"));
        test::MessageRecorder rec(MsgAnswer::Ok);
        // Cancel declines saving under the old name, then Ok accepts the new file.
        rec.QueueAnswers({MsgAnswer::Cancel, MsgAnswer::Ok});
        ASSERT_TRUE(QFile::rename(from, to));
        Settle();
        ASSERT_EQ(rec.shown().size(), 2u);
        QTest::qWait(50);
        EXPECT_FALSE(main_->IsDocOpen(from));
        TfmEditor* now = main_->FindDocWindow(to);
        ASSERT_NE(now, nullptr);
        // The rename left the content alone, so Ok moves the window to the new name without
        // dropping edits: the edited round keeps "<p>unsaved</p>" and its modified mark, the other
        // shows the text on disk.
        EXPECT_EQ(now->seEditor->Text(), edited ? S("<p>unsaved</p>") : S("<p>disk</p>"));
        EXPECT_EQ(now->seEditor->Modified(), edited);
    }
}

TEST_F(DirectoryMonitorFixture, AFileThatIsNotOpenAsksNothing)
{
    // Opened only to have the watch running; without it the silence would prove nothing.
    Open(S("page.html"), S("<p>x</p>"));
    test::MessageRecorder rec(MsgAnswer::Ok);
    WriteFile(S("other.html"), "<p>other</p>");
    QTest::qWait(TDirectoryMonitor::kSettleMs + 300);
    EXPECT_EQ(rec.shown().size(), 0u);
}

} // namespace
} // namespace zkl
