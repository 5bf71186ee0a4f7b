// A line too long to lay out at typing speed, by every road into an
// editable document: a file's text (open, a duplicate, the backup, a
// recovery copy) is shown cut, read-only, with a note naming the file that
// keeps the whole text, and nothing can be saved from it over that file;
// text put in (a paste) goes in broken at the bound.
#include "tests/saving/SavingFixture.h"

#include "app/files/Autosave.h"
#include "app/files/Worksets.h"
#include "app/tools/MacroCommands.h"
#include "app/tools/MacroRecorder.h"
#include "core/DocumentFile.h"
#include "tools/EditorSearch.h"
#include "tools/SearchDialogs.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QStatusBar>
#include <QTest>
#include <unistd.h>

using namespace zkl;
using namespace zkl::test;

namespace {

class LongLinesTest : public SavingFixture {
protected:
    // One line of 10,000,000 characters and a short one.
    static QByteArray TenMegabyteLine() { return QByteArray(10000000, 'x') + "\ntail\n"; }

    // The file is byte for byte what it was (judged by cmp against a
    // reference written beside it).
    void ExpectUntouched(const QString& path, const QByteArray& bytes)
    {
        const QString reference = WriteDoc(QStringLiteral("reference.bin"), bytes);
        EXPECT_EQ(QProcess::execute(QStringLiteral("cmp"), {QStringLiteral("-s"), path, reference}), 0) << path.toStdString();
    }
    // Shown cut at the bound, read-only, the note naming `source`.
    static void ExpectCut(TfmEditor* w, const QString& source)
    {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->LinesCut());
        EXPECT_TRUE(w->seEditor->ReadOnly());
        EXPECT_EQ(w->seEditor->LineText(1).size(), kMaxShownLine);
        EXPECT_EQ(w->LinesCutSource(), source);
        EXPECT_FALSE(w->lbLinesCut->isHidden());
        EXPECT_TRUE(w->lbLinesCut->text().contains(source)) << w->lbLinesCut->text().toStdString();
    }
    // Save and Save As over `path`, answered "replace": both refused with
    // the note, the file as it was.
    void ExpectNoSaveOver(TfmEditor* w, const QString& path, const QByteArray& bytes)
    {
        MessageRecorder boxes(MsgAnswer::Yes);
        answers_ = {path};
        EXPECT_FALSE(SaveDocAs(w, false));
        EXPECT_FALSE(SaveDocAs(w, true));
        EXPECT_FALSE(SaveDoc(w));
        ASSERT_FALSE(boxes.shown().empty());
        EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("не целиком"))) << boxes.shown()[0].text.toStdString();
        ExpectUntouched(path, bytes);
    }
    QString Status() const { return main_->statusBar()->currentMessage(); }
};

} // namespace

// «Дублировать окно» of a document shown cut: the copy is cut the same way,
// read-only, noted with the original's file; closed the original, the copy
// cannot be saved over that file nor its hard link.
TEST_F(LongLinesTest, ADuplicateOfACutDocumentIsCutAndCannotBeSavedOverTheFile)
{
    MessageRecorder boxes;
    Start();
    const QByteArray bytes = TenMegabyteLine();
    const QString path = WriteDoc(QStringLiteral("line.js"), bytes);
    const QString link = docs_.filePath(QStringLiteral("link.js"));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
    TfmEditor* original = Open(path);
    ExpectCut(original, path);
    for (const bool selection : {false, true}) {
        SCOPED_TRACE(selection ? "a selection" : "the whole text");
        main_->ShowDocWindow(path, true);
        if (selection)
            original->seEditor->Select(0, 100);
        else
            original->seEditor->SetSelStart(0);
        main_->FindCommand(QStringLiteral("dxDuplicateWindow"))->trigger();
        TfmEditor* copy = main_->ActiveDocWindow();
        ASSERT_NE(copy, original);
        EXPECT_TRUE(copy->FileName.isEmpty());
        EXPECT_TRUE(copy->LinesCut());
        EXPECT_TRUE(copy->seEditor->ReadOnly());
        EXPECT_EQ(copy->LinesCutSource(), path);
        EXPECT_FALSE(copy->lbLinesCut->isHidden());
    }
    TfmEditor* copy = main_->ActiveDocWindow();
    original->close();
    QCoreApplication::processEvents();
    ASSERT_EQ(main_->FindDocWindow(path), nullptr);
    ExpectNoSaveOver(copy, path, bytes);
    ExpectNoSaveOver(copy, link, bytes);
}

// «Отменить сохранение» with a backup holding the long line: the backup's
// text comes cut, read-only, noted with the backup; the file is never
// saved over from it; «Вернуть» brings the file's text back editable.
TEST_F(LongLinesTest, ABackupWithALongLineComesBackCutAndTheFileStays)
{
    MessageRecorder boxes;
    Start();
    main_->AppOptions.SaveBKP = true;
    const QString path = WriteDoc(QStringLiteral("page.js"), "short\n");
    const QString backup = BackupNameOf(path);
    {
        QFile f(backup);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(TenMegabyteLine());
    }
    TfmEditor* w = Open(path);
    main_->Command(QStringLiteral("dxCancelSave"))->trigger();
    ExpectCut(w, backup);
    EXPECT_TRUE(w->seEditor->Modified());
    ExpectNoSaveOver(w, path, "short\n");
    ASSERT_TRUE(RevertDoc(w));
    EXPECT_FALSE(w->LinesCut());
    EXPECT_FALSE(w->seEditor->ReadOnly());
    EXPECT_TRUE(w->lbLinesCut->isHidden());
    EXPECT_EQ(w->seEditor->Text(), QStringLiteral("short\n"));
}

// A recovery copy holding the long line, of a file and of an unnamed
// document: it comes back cut, read-only, noted with the copy; the copy is
// never written again nor removed (ticks, a normal end), so the whole text
// stays where the note says; the file keeps its bytes.
TEST_F(LongLinesTest, ARecoveredDocumentWithALongLineIsCutAndItsCopyStaysWhole)
{
    const QByteArray fileBytes = TenMegabyteLine();
    const QByteArray copyBytes = QByteArray(10000000, 'y') + "\nedited\n";
    const QString path = WriteDoc(QStringLiteral("app.js"), fileBytes);
    const QStringList keys = {path, QStringLiteral("Документ 3")};
    QStringList copies;
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(AutosaveKey(), true));
        for (const QString& key : keys) {
            const QString copy = AutosaveNameOf(key);
            QDir().mkpath(QFileInfo(copy).absolutePath());
            QFile f(copy);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(copyBytes);
            r.WriteString(copy, copy);
            copies << copy;
        }
    }
    MessageRecorder boxes;
    Start();
    for (int i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i].toStdString());
        TfmEditor* w = main_->FindDocWindow(keys[i]);
        ExpectCut(w, copies[i]);
        EXPECT_EQ(w->seEditor->LineText(1), QString(kMaxShownLine, u'y'));
        EXPECT_TRUE(w->seEditor->Modified());
    }
    AutoSaveOf(main_.get())->tmAutoSaveTimer();
    AutoSaveOf(main_.get())->WaitIdle();
    ExpectNoSaveOver(main_->FindDocWindow(path), path, fileBytes);
    ShutDownNormally();
    for (const QString& copy : copies)
        ExpectUntouched(copy, copyBytes);
}

// A paste of one line of 3,000,000 characters into a new document: it goes
// in broken into lines of the bound, told on the status line, and what is
// shown is what is saved.
TEST_F(LongLinesTest, APastedLineTooLongToLayOutGoesInBrokenAndIsSavedAsShown)
{
    MessageRecorder boxes;
    Start();
    TfmEditor* w = NewBlank();
    QByteArray line;
    while (line.size() < 3000000)
        line += "a=b;";
    QGuiApplication::clipboard()->setText(QString::fromLatin1(line));
    w->seEditor->setFocus();
    main_->FindCommand(QStringLiteral("dxPaste"))->trigger();
    EXPECT_FALSE(w->seEditor->ReadOnly());
    EXPECT_FALSE(w->LinesCut());
    EXPECT_TRUE(w->seEditor->Modified());
    const QByteArray shown = w->seEditor->Utf8Bytes();
    const qsizetype bound = w->seEditor->MaxLine();
    EXPECT_LE(LongestLine(shown), bound);
    EXPECT_GE(bound, qsizetype(60000)); // a minified script's usual line stays whole
    EXPECT_EQ(shown.count('\n'), line.size() / bound); // each piece ends at a ";" near the bound
    EXPECT_EQ(QByteArray(shown).replace("\n", ""), line);
    EXPECT_TRUE(Status().contains(QStringLiteral("разбит"))) << Status().toStdString();
    const QString saved = docs_.filePath(QStringLiteral("pasted.js"));
    answers_ = {saved};
    ASSERT_TRUE(SaveDocAs(w, false));
    ExpectUntouched(saved, shown + "\n"); // a saved text ends with a line break
    EXPECT_TRUE(boxes.shown().empty());
}

// In a cut document, paste, «Вставить из файла», replace and macro play
// change nothing and say why on the status line; «Только чтение» is shown
// once (the status bar's panel), the note does not repeat it.
TEST_F(LongLinesTest, CommandsThatCannotChangeACutDocumentSayWhy)
{
    MessageRecorder boxes;
    Start();
    const QByteArray bytes = TenMegabyteLine();
    const QString path = WriteDoc(QStringLiteral("line.js"), bytes);
    TfmEditor* w = Open(path);
    ExpectCut(w, path);
    int chooserCalls = 0;
    SetInsertFileChooser([&](QWidget*) {
        ++chooserCalls;
        return QStringList{};
    });
    QGuiApplication::clipboard()->setText(QStringLiteral("text"));
    const struct {
        const char* command;
        const char* said;
    } cases[] = {
        {"dxPaste", "Вставка не выполнена"},
        {"dxInsertFromFile", "Файл не вставлен"},
        {"dxAddFromFile", "Файл не добавлен"},
        {"dxReplace", "Замена не выполнена"},
        {"dxPlayMacros", "Макрос не воспроизведен"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        main_->statusBar()->clearMessage();
        main_->FindCommand(QString::fromLatin1(c.command))->trigger();
        EXPECT_TRUE(Status().startsWith(QString::fromUtf8(c.said))) << Status().toStdString();
        EXPECT_TRUE(Status().contains(path)) << Status().toStdString();
        EXPECT_EQ(w->seEditor->LineText(1).size(), kMaxShownLine);
        EXPECT_FALSE(w->seEditor->Modified());
    }
    SetInsertFileChooser({});
    EXPECT_EQ(chooserCalls, 0);
    EXPECT_TRUE(boxes.shown().empty());
    int readOnlyShown = 0;
    for (QLabel* l : main_->findChildren<QLabel*>())
        if (!l->isHidden() && l->text().contains(QStringLiteral("только чтение"), Qt::CaseInsensitive))
            ++readOnlyShown;
    EXPECT_EQ(readOnlyShown, 1);
}

// «Вставить из файла» of a file holding one line of 200,000 characters
// (under the bound of a file's text, past that of a line put in), over a
// selection: it goes in broken, told on the status line, the document
// editable and the text the file's but for the breaks.
TEST_F(LongLinesTest, AFileInsertedWithALongLineGoesInBroken)
{
    MessageRecorder boxes;
    Start();
    QByteArray line;
    while (line.size() < 200000)
        line += "<b>x</b>";
    const QString inserted = WriteDoc(QStringLiteral("part.html"), line + "\n");
    TfmEditor* w = NewBlank();
    Type(w, QStringLiteral("before SELECTED after"));
    w->seEditor->Select(7, 8);
    SetInsertFileChooser([&](QWidget*) { return QStringList{inserted}; });
    main_->FindCommand(QStringLiteral("dxInsertFromFile"))->trigger();
    SetInsertFileChooser({});
    const QByteArray shown = w->seEditor->Utf8Bytes();
    EXPECT_LE(LongestLine(shown), w->seEditor->MaxLine());
    EXPECT_GT(shown.count('\n'), 1);
    EXPECT_EQ(QByteArray(shown).replace("\n", ""), "before " + line + " after");
    EXPECT_FALSE(w->seEditor->ReadOnly());
    EXPECT_TRUE(Status().contains(QStringLiteral("разбит"))) << Status().toStdString();
    EXPECT_TRUE(boxes.shown().empty());
}

// A column block copied from beside long lines, pasted back beside them:
// with its rows there a line would pass the bound, so the rows go in as
// lines of their own, said on the status line; one undo takes them out,
// and what is saved is what is shown.
TEST_F(LongLinesTest, AWideColumnBlockGoesInAsLinesOfItsOwnAndIsSavedAsShown)
{
    MessageRecorder boxes;
    Start();
    const QString path = WriteDoc(QStringLiteral("rows.txt"), QByteArray(60000, 'a') + "\n" + QByteArray(60000, 'b') + "\n");
    TfmEditor* w = Open(path);
    TSynEdit* e = w->seEditor;
    // Columns 10 to 30,010 of both lines, copied as a block.
    e->SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONANCHOR, 10L);
    e->SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONCARET,
                     long(e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 1L)) + 30010);
    ASSERT_TRUE(e->ColumnSelection());
    e->setFocus();
    main_->FindCommand(QStringLiteral("dxCopy"))->trigger();
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("text/x-qscintilla-rectangular")));
    e->SetSelStart(5);
    main_->FindCommand(QStringLiteral("dxPaste"))->trigger();
    const QByteArray shown = e->Utf8Bytes();
    EXPECT_LE(LongestLine(shown), e->MaxLine());
    // The rows where the caret was, the rest of its line on a line of its own.
    EXPECT_EQ(shown, QByteArray(30005, 'a') + "\n" + QByteArray(30000, 'b') + "\n" + QByteArray(59995, 'a') + "\n" +
                         QByteArray(60000, 'b') + "\n");
    EXPECT_TRUE(Status().startsWith(QStringLiteral("Столбец вставлен отдельными строками"))) << Status().toStdString();
    answers_ = {path};
    ASSERT_TRUE(SaveDocAs(w, false));
    ExpectUntouched(path, shown);
    e->undo();
    EXPECT_EQ(e->Utf8Bytes(), QByteArray(60000, 'a') + "\n" + QByteArray(60000, 'b') + "\n");
    EXPECT_TRUE(boxes.shown().empty());
}

// A replace asked hit by hit on a line near the bound, each replacement
// longer than a key's edit: the one that would pass the bound goes in
// broken, and every later hit is still the one replaced (the run goes on
// from what the editor holds, breaks included).
TEST_F(LongLinesTest, AReplaceAskedHitByHitOnALineNearTheBoundReplacesEachHit)
{
    MessageRecorder boxes;
    Start();
    TfmEditor* w = NewBlank();
    const QString line = QStringLiteral("X") + QString(65400, u'.') + QStringLiteral("X;X;X") + QString(2000, u'.');
    Type(w, line);
    w->seEditor->SetSelStart(0);
    SetConfirmReplaceHook([](const QString&) { return TReplaceAction::Replace; });
    TSearchSettings s;
    s.SearchText = QStringLiteral("X");
    s.ReplaceText = QString(100, u'r');
    s.MatchCase = true;
    RunSearch(w->seEditor, s, true, false, main_.get());
    SetConfirmReplaceHook({});
    const QByteArray shown = w->seEditor->Utf8Bytes();
    EXPECT_LE(LongestLine(shown), w->seEditor->MaxLine());
    EXPECT_EQ(QByteArray(shown).replace(w->seEditor->LineBreak().toLatin1(), ""),
              QString(line).replace(QStringLiteral("X"), s.ReplaceText).toUtf8());
    EXPECT_TRUE(boxes.shown().empty());
}

// A recovered cut document, the program dying again after a tick: the
// copy holding the whole text is still there, byte for byte, after the
// next start, its ticks and a normal end, whether or not it is offered
// again (and when it is, it comes cut).
TEST_F(LongLinesTest, ACutRecoveryCopySurvivesASecondCrash)
{
    const QByteArray copyBytes = QByteArray(3000000, 'y') + "\nedited\n";
    const QString key = QStringLiteral("Документ 3");
    const QString copy = AutosaveNameOf(key);
    {
        QDir().mkpath(QFileInfo(copy).absolutePath());
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(copyBytes);
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(AutosaveKey(), true));
        r.WriteString(copy, copy);
    }
    MessageRecorder boxes;
    Start();
    ExpectCut(main_->FindDocWindow(key), copy);
    AutoSaveOf(main_.get())->tmAutoSaveTimer();
    AutoSaveOf(main_.get())->WaitIdle();
    Crash();
    Start();
    if (TfmEditor* again = main_->FindDocWindow(key))
        ExpectCut(again, copy);
    // A new document typed in is copied elsewhere, never over it.
    TfmEditor* w = NewBlank();
    Type(w, QStringLiteral("new text"));
    AutoSaveOf(main_.get())->tmAutoSaveTimer();
    AutoSaveOf(main_.get())->WaitIdle();
    Crash();
    ExpectUntouched(copy, copyBytes);
    Start();
    ShutDownNormally();
    ExpectUntouched(copy, copyBytes);
}

// A replace-all that grows a line of a file (each ";" of a 600 KB minified
// line by four) past what a loaded text may show: the line is broken at
// that bound in the same undo step, said on the status line; the text is
// the replace's but for the breaks, one undo gives back the line, and what
// is saved is what is shown.
TEST_F(LongLinesTest, ALineAReplaceAllGrowsPastTheBoundIsBrokenInTheSameUndoStep)
{
    MessageRecorder boxes;
    Start();
    QByteArray line;
    while (line.size() < 600000)
        line += "a=b;";
    const QString path = WriteDoc(QStringLiteral("min.js"), line + "\n");
    TfmEditor* w = Open(path);
    ASSERT_FALSE(w->LinesCut());
    w->seEditor->SetSelStart(0);
    SetConfirmReplaceHook([](const QString&) { return TReplaceAction::ReplaceAll; });
    TSearchSettings s;
    s.SearchText = QStringLiteral(";");
    s.ReplaceText = QStringLiteral(";;;;");
    RunSearch(w->seEditor, s, true, false, main_.get());
    SetConfirmReplaceHook({});
    const QByteArray shown = w->seEditor->Utf8Bytes();
    EXPECT_LE(LongestLine(shown), kMaxShownLine);
    EXPECT_EQ(QByteArray(shown).replace("\n", ""), QByteArray(line).replace(";", ";;;;"));
    EXPECT_TRUE(Status().contains(QStringLiteral("после замены"))) << Status().toStdString();
    answers_ = {path};
    ASSERT_TRUE(SaveDocAs(w, false));
    ExpectUntouched(path, shown);
    w->seEditor->undo();
    EXPECT_EQ(w->seEditor->Utf8Bytes(), line + "\n");
    for (const auto& b : boxes.shown())
        ADD_FAILURE() << b.text.toStdString();
}

// A macro recorded with a paste of a 200,000-character line (broken as it
// went in), played in the middle of a long line of another document: the
// paste it plays is bounded there too.
TEST_F(LongLinesTest, AMacroRecordedWithAPastePlaysItBounded)
{
    MessageRecorder boxes;
    Start();
    TfmEditor* w = NewBlank();
    TMacroRecorder* rec = MacroRecorderOf(main_.get());
    ASSERT_NE(rec, nullptr);
    QByteArray line;
    while (line.size() < 200000)
        line += "f(x);";
    QGuiApplication::clipboard()->setText(QString::fromLatin1(line));
    w->seEditor->setFocus();
    rec->StartRecording(w->seEditor);
    QTest::keyClick(w->seEditor, Qt::Key_V, Qt::ControlModifier);
    rec->Stop();
    EXPECT_LE(LongestLine(w->seEditor->Utf8Bytes()), w->seEditor->MaxLine());
    TfmEditor* other = NewBlank();
    Type(other, QString(60000, u'q'));
    other->seEditor->SetSelStart(30000);
    rec->Play(other->seEditor);
    const QByteArray shown = other->seEditor->Utf8Bytes();
    EXPECT_LE(LongestLine(shown), other->seEditor->MaxLine());
    EXPECT_EQ(QByteArray(shown).replace(other->seEditor->LineBreak().toLatin1(), ""),
              QByteArray(30000, 'q') + line + QByteArray(30000, 'q'));
    for (const auto& b : boxes.shown())
        ADD_FAILURE() << b.text.toStdString();
}

// «Дублировать окно» of a document whose line was made longer than a
// loaded text may show by edits a key at a time (joins at line ends): the
// copy gets the line broken at that bound, and the status line names that
// bound, not the one of a paste.
TEST_F(LongLinesTest, ADuplicateOfALineGrownPastTheBoundIsBrokenAndSaysWhere)
{
    MessageRecorder boxes;
    Start();
    TfmEditor* w = NewBlank();
    const QByteArray line(kMaxShownLine + 1000, 'k');
    w->seEditor->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, (unsigned long)line.size(), line.constData());
    w->seEditor->SetSelStart(0);
    main_->FindCommand(QStringLiteral("dxDuplicateWindow"))->trigger();
    TfmEditor* copy = main_->ActiveDocWindow();
    ASSERT_NE(copy, w);
    EXPECT_FALSE(copy->LinesCut());
    EXPECT_LE(LongestLine(copy->seEditor->Utf8Bytes()), kMaxShownLine);
    EXPECT_EQ(copy->seEditor->Utf8Bytes().replace(copy->seEditor->LineBreak().toLatin1(), ""), line);
    EXPECT_TRUE(Status().contains(SizeText(kMaxShownLine))) << Status().toStdString();
    EXPECT_TRUE(boxes.shown().empty());
}
