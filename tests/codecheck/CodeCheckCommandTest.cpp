// F8 on a real main window: the report in the description panel, the error
// line marked and the caret on it; the save before the check, the messages,
// a checker that hangs, hostile names, and the rows kept in the store.
#include <gtest/gtest.h>

#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "app/tools/CodeCheckCommand.h"
#include "assist/DescriptionPanel.h"
#include "core/editor/SynEdit.h"
#include "platform/Registry.h"
#include "tests/support/LinePaint.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/codecheck/CheckerHelpers.h"
#include "tests/support/TestEnv.h"
#include "tools/CodeCheck.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QImage>
#include <QStandardPaths>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <unistd.h>

using namespace zkl;

namespace {

using zkl::test::Have;
using zkl::test::S;

// A file that cannot be opened reads as empty, the same as an empty file.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using zkl::test::LinePaint;

// Runs the check through the real window: Open shows a document, PressF8 runs the checker to its
// end, and Memo reads the report from the description panel. Message boxes are collected in
// messages_, so a test can compare their text and number.
class CodeCheckCommand : public zkl::test::MainWindowFixture {
protected:
    // The preview page starts the browser, whose sandbox refuses root.
    static void SetUpTestSuite()
    {
        if (geteuid() == 0)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    void TearDown() override
    {
        // The time limit is set through a free function and does not belong to the window. Without
        // this reset the 800 ms of one test would still hold for the next one in the same process.
        SetCodeCheckTimeout(0);
        MainWindowFixture::TearDown();
    }
    // The window is started by the first call only, so a test may open several documents or call
    // Start itself beforehand. The result can be null, which is why callers assert on it before
    // use.
    TfmEditor* Open(const QString& path)
    {
        if (!main_) {
            MarkCurrentVersion();
            Start();
            main_->show();
        }
        main_->CreateDocWindow(false, path, 0, true);
        main_->activateWindow();
        // Keyboard focus needs an active window. EXPECT is used because ASSERT cannot return from
        // a function that has a result.
        EXPECT_TRUE(QTest::qWaitForWindowActive(main_.get()));
        return main_->FindDocWindow(path);
    }
    // The key goes to the editor widget, so the editor takes the focus first. The tests read the
    // report and the error line right after this returns, so the check has to be over by then.
    void PressF8(TfmEditor* w)
    {
        w->seEditor->setFocus();
        QTest::keyClick(w->seEditor, Qt::Key_F8);
        QApplication::processEvents();
    }
    QString Memo() const { return main_->DescriptionPanel->meHintDesc->toPlainText(); }
    zkl::test::MessageRecorder messages_;
};

} // namespace

TEST_F(CodeCheckCommand, F8ShowsThePerlReportMarksTheLineAndTakesTheCaretThere)
{
    if (!Have("perl"))
        GTEST_SKIP() << "perl is not installed";
    // The sample is copied into the test's own folder because F8 may save the document, and the
    // shared sample must stay as it is.
    TfmEditor* w = Open(WriteFile(S("bad.pl"), ReadAll(zkl::test::DataPath(S("codecheck/bad.pl")))));
    ASSERT_NE(w, nullptr);
    main_->ShowDockPanel(main_->dpDescriptionHint, 0);
    // Page 1 is the preview, so this visit is what brings in the browser that the suite setup
    // prepares for. Page 0 is the editor, where the check has to leave the user.
    w->SetPage(1);
    w->SetPage(0);
    PressF8(w);
    EXPECT_TRUE(Memo().contains(S("syntax error"))) << Memo().toStdString();
    EXPECT_FALSE(main_->dpDescriptionHint->isHidden());
    EXPECT_EQ(w->Page(), 0);
    // perl stops at the second "print", line 5.
    EXPECT_EQ(w->ErrorLine, 5);
    EXPECT_EQ(w->seEditor->CaretY(), 5);
    EXPECT_EQ(w->seEditor->CaretX(), 1);
    // White on maroon.
    EXPECT_EQ(LinePaint(w->seEditor, 5), QColor(0x80, 0, 0));
    // The line above serves as a control: the colour must belong to the error line alone.
    EXPECT_NE(LinePaint(w->seEditor, 4), QColor(0x80, 0, 0));
    // A cursor still overridden here would mean that the wait cursor outlived the check.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(messages_.shown().empty());
    // Typing clears the mark; a clean file clears it on the next check too.
    w->seEditor->SetSelStart(0);
    QTest::keyClick(w->seEditor, Qt::Key_Space);
    EXPECT_EQ(w->ErrorLine, -1);
}

TEST_F(CodeCheckCommand, LeadingBlankLinesAreSavedAndTheCheckersLineIsTheEditorsLine)
{
    if (!Have("perl"))
        GTEST_SKIP() << "perl is not installed";
    const QString path = WriteFile(S("lead.pl"), "print 1;\n");
    TfmEditor* w = Open(path);
    ASSERT_NE(w, nullptr);
    // Two blank lines before the text are saved as they stand, so the
    // checker's line numbers are the editor's.
    w->seEditor->SetText(S("\n  \nuse strict;\nmy $x = 1;\n\nprint \"a\"\nprint \"b\";\n"));
    PressF8(w);
    EXPECT_TRUE(ReadAll(path).startsWith("\n  \nuse strict;"));
    EXPECT_TRUE(Memo().contains(S("line 7"))) << Memo().toStdString();
    EXPECT_EQ(w->ErrorLine, 7);
    EXPECT_EQ(w->seEditor->CaretY(), 7);
}

TEST_F(CodeCheckCommand, WithoutSaveForCheckTheFileIsCheckedAsLastSaved)
{
    if (!Have("perl"))
        GTEST_SKIP() << "perl is not installed";
    const QByteArray good = ReadAll(zkl::test::DataPath(S("codecheck/good.pl")));
    const QString path = WriteFile(S("good.pl"), good);
    TfmEditor* w = Open(path);
    ASSERT_NE(w, nullptr);
    main_->AppOptions.SaveForCheck = false;
    // The editor now holds a syntax error while the file on disk is still correct. "syntax OK" in
    // the report therefore shows that the file was checked and not the editor's text.
    w->seEditor->SetText(S("print \"a\"\nprint \"b\";\n"));
    w->ErrorLine = 3; // an earlier check's mark goes
    PressF8(w);
    EXPECT_EQ(ReadAll(path), good);
    EXPECT_TRUE(Memo().contains(S("syntax OK"))) << Memo().toStdString();
    EXPECT_EQ(w->ErrorLine, -1);
    // The document stays modified, since a check without a save must not make unsaved text look
    // saved.
    EXPECT_TRUE(w->seEditor->Modified());
}

TEST_F(CodeCheckCommand, MessagesForUnsavedDocumentsAndFilesWithoutChecker)
{
    MarkCurrentVersion();
    Start();
    main_->show();
    const QString noChecker = S("Не найдена выполняемая строка!\rПроверьте параметры программы из меню Сервис");
    // No document: nothing at all.
    main_->dxCloseAllWindowsClick();
    // The command is triggered directly, as there is no editor here that could receive the key.
    main_->FindCommand(S("dxCheckCode"))->trigger();
    EXPECT_TRUE(messages_.shown().empty());

    main_->dxNewClick();
    main_->FindCommand(S("dxCheckCode"))->trigger();
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown().back().text, S("Документ не сохранялся!"));
    EXPECT_EQ(messages_.shown().back().kind, MsgKind::Information);

    // The first two names have no usable row: one has no extension at all, the other has an
    // unknown one inside a folder whose name holds a dot. The HTML page would find a default row,
    // so the rows are cleared for it. That case stays last because the rows are not put back.
    const struct {
        const char* name;
        bool emptyRows;
    } cases[] = {{"Makefile", false}, {"site.d/notes.txt", false}, {"page.html", true}};
    for (const auto& c : cases) {
        if (c.emptyRows)
            main_->CodeChecks.clear();
        Open(WriteFile(S(c.name), "x\n"));
        // Counted after the file is opened, so the one message expected below comes from the
        // command.
        const size_t before = messages_.shown().size();
        main_->FindCommand(S("dxCheckCode"))->trigger();
        ASSERT_EQ(messages_.shown().size(), before + 1) << c.name;
        EXPECT_EQ(messages_.shown().back().text, noChecker) << c.name;
    }
    // A row without a command line says the same.
    main_->CodeChecks = {{S("*.x"), QString(), S("line "), QString(), QString()}};
    Open(WriteFile(S("a.x"), "x\n"));
    main_->FindCommand(S("dxCheckCode"))->trigger();
    EXPECT_EQ(messages_.shown().back().text, noChecker);
}

TEST_F(CodeCheckCommand, HostileNameReachesTheFakeCheckerWholeAndItsMarkersAreRead)
{
    // The script prints its first argument on standard output and the position on standard error,
    // so the report shows both what arrived and that the two streams were joined.
    const QString fake = WriteFile(S("fake.sh"), "echo \"checked [$1]\"\necho \"problem at line 3 column 2\" >&2\n");
    // The name holds spaces, quotes, a command substitution, a semicolon and backticks. If it were
    // split at spaces, the script would print only the part up to the first one.
    const QString path = WriteFile(S("sub/a b \"q\" $(touch pwned); `touch pwned2`.x"), "one\ntwo\nthree\n");
    TfmEditor* w = Open(path);
    ASSERT_NE(w, nullptr);
    main_->CodeChecks = {{S("*.x"), S("sh ") + fake + S(" \"%FILENAME%\""), S("line "), S("column "), QString()}};
    PressF8(w);
    EXPECT_EQ(Memo(), S("checked [") + path + S("]\nproblem at line 3 column 2"));
    EXPECT_EQ(w->ErrorLine, 3);
    EXPECT_EQ(w->seEditor->CaretY(), 3);
    EXPECT_EQ(w->seEditor->CaretX(), 2);
    // These files would appear if a shell had read the name as commands. The current folder is
    // looked at as well, because a relative touch would write there.
    for (const char* planted : {"pwned", "pwned2", "sub/pwned", "sub/pwned2"})
        EXPECT_FALSE(QFileInfo::exists(docs_.filePath(S(planted)))) << planted;
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(S("pwned"))));
}

TEST_F(CodeCheckCommand, HangingCheckerIsStoppedAndItsPartialReportShown)
{
    const QString fake = WriteFile(S("hang.sh"), "echo \"error on line 2\"\nsleep 100\n");
    TfmEditor* w = Open(WriteFile(S("slow.x"), "a\nb\nc\n"));
    ASSERT_NE(w, nullptr);
    main_->CodeChecks = {{S("*.x"), S("sh ") + fake, S("line "), QString(), QString()}};
    // The script sleeps for 100 seconds, so finishing within ten shows that the limit ended it.
    // The 800 ms are shown to the user as one second.
    SetCodeCheckTimeout(800);
    QElapsedTimer t;
    t.start();
    PressF8(w);
    EXPECT_LT(t.elapsed(), 10000);
    // The report says it is not the whole of it.
    EXPECT_EQ(Memo(), S("error on line 2\nПроверка остановлена: программа проверки работала дольше 1 с."));
    // A report that was cut short is still searched for its line number.
    EXPECT_EQ(w->ErrorLine, 2);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CodeCheckCommand, ReportWithoutLineOrWithLineZeroMovesNothing)
{
    const QString fake = WriteFile(S("say.sh"), "echo \"$1\"\n");
    TfmEditor* w = Open(WriteFile(S("x.x"), "a\nb\nc\n"));
    ASSERT_NE(w, nullptr);
    // -1 means that no number was found, while 0 and 99 are kept as read although the text has
    // only three lines.
    const struct {
        const char* said;
        int errorLine;
    } cases[] = {{"all fine", -1}, {"line 0", 0}, {"line 99", 99}};
    for (const auto& c : cases) {
        main_->CodeChecks = {{S("*.x"), S("sh ") + fake + S(" \"") + S(c.said) + S("\""), S("line "), QString(), QString()}};
        w->seEditor->SetCaretXY(2, 2);
        w->seEditor->SetModified(false);
        PressF8(w);
        EXPECT_EQ(w->ErrorLine, c.errorLine) << c.said;
        // A line past the end puts the caret at the end.
        if (c.errorLine == 99)
            EXPECT_GE(w->seEditor->CaretY(), 3);
        else
            EXPECT_EQ(w->seEditor->CaretY(), 2) << c.said;
    }
}

TEST_F(CodeCheckCommand, RowsEditedInTheOptionsAreStoredAndComeBack)
{
    MarkCurrentVersion();
    Start();
    EXPECT_EQ(main_->CodeChecks, DefaultCodeChecks());
    main_->CodeChecks.removeAt(0);
    main_->CodeChecks.append({S("*.x"), S("sh check.sh \"%FILENAME%\""), S("at "), S("col "), S("out|put.txt")});
    // The rows are copied now because the window that owns them is destroyed before the
    // comparison.
    const QList<TCodeCheck> rows = main_->CodeChecks;
    // Shutting down writes the rows to the store. The window is then destroyed so that the second
    // Start builds a new one, which has to read them back.
    main_->ShutDown();
    main_.reset();
    TRegistry r;
    ASSERT_TRUE(r.OpenKeyReadOnly(ZklSubKey(S("CodeCheck"))));
    // The masks are the value's name and the other four fields are joined by bars. Only the first
    // three bars separate fields on reading, so the bar inside "out|put.txt" survives.
    EXPECT_EQ(r.ReadString(S("*.x")), S("sh check.sh \"%FILENAME%\"|at |col |out|put.txt"));
    Start();
    EXPECT_EQ(main_->CodeChecks, rows);
}

// While a checker runs the program paints and offers to stop it; stopped,
// the report says so.
TEST_F(CodeCheckCommand, RunningCheckerShowsANoteWithAStopButton)
{
    const QString fake = WriteFile(S("hang.sh"), "echo started\nsleep 100\n");
    TfmEditor* w = Open(WriteFile(S("slow.x"), "a\nb\nc\n"));
    ASSERT_NE(w, nullptr);
    main_->CodeChecks = {{S("*.x"), S("sh ") + fake, S("line "), QString(), QString()}};
    // The limit is longer than the 30 seconds allowed below, so passing that check means the
    // button ended the run and not the timeout.
    SetCodeCheckTimeout(60000);
    bool stopped = false;
    QTimer poll;
    // PressF8 does not return while the checker runs, so the click has to come from a timer served
    // during the wait. The timer keeps firing until the note appears as the active modal window.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* note = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (!note || stopped)
            return;
        EXPECT_TRUE(note->labelText().contains(S("slow.x")));
        QPushButton* stop = note->findChild<QPushButton*>();
        ASSERT_NE(stop, nullptr);
        EXPECT_EQ(stop->text(), S("Остановить"));
        // Set before the click, so a timer tick arriving while the click is handled does nothing.
        stopped = true;
        QTest::mouseClick(stop, Qt::LeftButton);
    });
    poll.start(50);
    QElapsedTimer t;
    t.start();
    PressF8(w);
    EXPECT_TRUE(stopped);
    EXPECT_LT(t.elapsed(), 30000);
    EXPECT_EQ(Memo(), S("started\nПроверка остановлена пользователем."));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A checker of a UTF-8 file counts the bytes of the line; the caret goes to
// the character.
TEST_F(CodeCheckCommand, ByteColumnOfAUtf8ReportBecomesTheCharacterColumn)
{
    const QString fake = WriteFile(S("col.sh"), "echo \"line 1 column 27 - Error: <tabel> is not recognized!\"\n");
    // Both files hold the tag at byte 27. In the UTF-8 one the nine Cyrillic letters take two
    // bytes each, so the character column is 27 - 9 = 18. The other file has one byte for each
    // character and keeps 27.
    const struct {
        const char* name;
        QByteArray bytes;
        int column;
    } cases[] = {
        {"u.html", QByteArray("<p>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80</p><tabel>x</tabel>\n"), 18},
        {"w.html", QByteArray("<p>\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0 and more</p><tabel>x</tabel>\n"), 27},
    };
    for (const auto& c : cases) {
        TfmEditor* w = Open(WriteFile(S(c.name), c.bytes));
        ASSERT_NE(w, nullptr);
        main_->CodeChecks = {{S("*.html"), S("sh ") + fake, S("line "), S("column "), QString()}};
        PressF8(w);
        EXPECT_EQ(w->seEditor->CaretY(), 1) << c.name;
        EXPECT_EQ(w->seEditor->CaretX(), c.column) << c.name;
    }
    EXPECT_EQ(CharColumnOfByteColumn(S("Привет"), 5), 3); // the 3rd letter starts at byte 5
    EXPECT_EQ(CharColumnOfByteColumn(S("Привет"), 6), 3); // inside it: that letter
    EXPECT_EQ(CharColumnOfByteColumn(S("ab"), 5), 5);     // past the end: as far past
}
