// Files past what the editor can hold, by every road that loads a file into
// a document: refused before anything is read, with the size named, the
// program alive and every unsaved document as it was.
#include <gtest/gtest.h>

#include "app/document/DocumentWindow.h"
#include "app/files/Autosave.h"
#include "app/files/PositionHistory.h"
#include "app/files/Recovery.h"
#include "app/files/Worksets.h"
#include "app/mainwindow/MainWindow.h"
#include "core/DocumentFile.h"
#include "core/editor/SynEdit.h"
#include "tools/EditorSearch.h"
#include "tools/SearchDialogs.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestEnv.h"

#include <QAction>
#include <QFile>
#include <QLabel>

using namespace zkl;
using zkl::test::MessageRecorder;

namespace {

// The peak resident memory of this process, in bytes.
qint64 PeakMemory()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class DocumentLimitsTest : public zkl::test::MainWindowFixture {
protected:
    // A sparse file of 2.2 GB: nothing on disk, all of it to a reader.
    QString BigFile(const QString& name)
    {
        const QString path = docs_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_TRUE(f.resize(kBig));
        return path;
    }
    // An unsaved document with text typed into it, as the user left it.
    TfmEditor* Unsaved()
    {
        main_->CreateDocWindow(false, QString());
        TfmEditor* w = main_->ActiveDocWindow();
        w->seEditor->setFocus();
        QTest::keyClicks(w->seEditor, QStringLiteral("unsaved text"));
        EXPECT_TRUE(w->seEditor->Modified());
        return w;
    }
    void ExpectIntact(TfmEditor* w) const
    {
        ASSERT_TRUE(main_->DocWindows().contains(w));
        EXPECT_EQ(w->seEditor->Text(), QStringLiteral("unsaved text"));
        EXPECT_TRUE(w->seEditor->Modified());
    }
    static void ExpectToldTooBig(const MessageRecorder& boxes, const QString& path)
    {
        ASSERT_EQ(boxes.shown().size(), 1u);
        const QString& text = boxes.shown()[0].text;
        EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Error);
        EXPECT_TRUE(text.contains(path)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("2,05 ГБ"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("512 МБ"))) << text.toStdString();
    }
    static constexpr qint64 kBig = 2200000000;
};

} // namespace

// Open (the dialog's files, the command line, recent files, a dropped file
// and a find-in-files hit all come here) with an unsaved document open.
TEST_F(DocumentLimitsTest, OpeningATooBigFileIsRefusedAndTheUnsavedDocumentStays)
{
    Start();
    TfmEditor* unsaved = Unsaved();
    const QString big = BigFile(QStringLiteral("big2g.txt"));
    const qint64 before = PeakMemory();
    const int docs = main_->DocWindows().size();
    {
        MessageRecorder boxes;
        main_->CreateDocWindow(false, big, 0, true);
        ExpectToldTooBig(boxes, big);
    }
    {
        MessageRecorder boxes; // a hit of find in files in that file
        JumpToPosition(1, big, 1, 0, true);
        ExpectToldTooBig(boxes, big);
    }
    EXPECT_EQ(main_->DocWindows().size(), docs);
    EXPECT_EQ(main_->FindDocWindow(big), nullptr);
    ExpectIntact(unsaved);
    EXPECT_EQ(main_->ActiveDocWindow(), unsaved);
    // Nothing of the file was read: no memory near its size was touched.
    EXPECT_LT(PeakMemory() - before, qint64(256) << 20);
    ForgetChanges();
}

// «Вставить из файла» with the big file beside a small one: the small one
// goes in, the big one is named with its size in the one message.
TEST_F(DocumentLimitsTest, InsertFromFileRefusesATooBigFile)
{
    Start();
    TfmEditor* unsaved = Unsaved();
    const QString big = BigFile(QStringLiteral("big2g.txt"));
    const QString part = docs_.filePath(QStringLiteral("part.txt"));
    {
        QFile f(part);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("part\n");
    }
    SetInsertFileChooser([&](QWidget*) { return QStringList{big, part}; });
    MessageRecorder boxes;
    dxAddFromFileClick(main_.get(), false);
    SetInsertFileChooser({});
    ExpectToldTooBig(boxes, big);
    EXPECT_EQ(unsaved->seEditor->Lines(), (QStringList{QStringLiteral("unsaved text"), QStringLiteral("part")}));
    ForgetChanges();
}

// A file with a line too long to lay out goes into no editable document:
// neither inserted nor made a new document from as a template.
TEST_F(DocumentLimitsTest, ALineTooLongToLayOutIsNeitherInsertedNorATemplate)
{
    Start();
    TfmEditor* unsaved = Unsaved();
    const QString longLine = docs_.filePath(QStringLiteral("min.js"));
    {
        QFile f(longLine);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(kMaxShownLine + 1, 'x') + "\n");
    }
    SetInsertFileChooser([&](QWidget*) { return QStringList{longLine}; });
    MessageRecorder boxes;
    dxAddFromFileClick(main_.get(), true);
    SetInsertFileChooser({});
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.contains(longLine));
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("строка длиннее"))) << boxes.shown()[0].text.toStdString();
    ExpectIntact(unsaved);
    const int docs = main_->DocWindows().size();
    main_->CreateDocWindow(false, QString(), 0, false, longLine);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_TRUE(boxes.shown()[1].text.contains(QStringLiteral("строка длиннее")));
    EXPECT_EQ(main_->DocWindows().size(), docs);
    ForgetChanges();
}

// A size just past the limit is told in bytes, not rounded to the limit.
TEST(DocumentLimitsText, ASizeJustPastTheLimitShowsWhyItIsRefused)
{
    const QString text = TooBigText(QStringLiteral("/f"), kMaxDocumentSize + 1);
    EXPECT_TRUE(text.contains(QString::number(kMaxDocumentSize + 1))) << text.toStdString();
}

// A template bigger than a document may be makes no document.
TEST_F(DocumentLimitsTest, ATooBigTemplateMakesNoDocument)
{
    Start();
    TfmEditor* unsaved = Unsaved();
    const QString big = BigFile(QStringLiteral("big2g.html"));
    const int docs = main_->DocWindows().size();
    MessageRecorder boxes;
    main_->CreateDocWindow(false, QString(), 0, false, big);
    ExpectToldTooBig(boxes, big);
    EXPECT_EQ(main_->DocWindows().size(), docs);
    ExpectIntact(unsaved);
    ForgetChanges();
}

// A recovery copy past what the editor can hold is not loaded; the notice
// names it, its size and where the copy stays.
TEST_F(DocumentLimitsTest, ATooBigRecoveryCopyIsNamedAndLeftOnDisk)
{
    Start();
    const QString copy = AutosaveNameOf(docs_.filePath(QStringLiteral("page.html")));
    {
        QFile f(docs_.filePath(QStringLiteral("page.html")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    {
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kBig));
    }
    const QList<TListedCopy> checked = CheckListedCopies({copy});
    ASSERT_EQ(checked.size(), 1);
    EXPECT_EQ(checked[0].State, TCopyState::TooBig);
    EXPECT_TRUE(checked[0].Bytes.isEmpty());
    const QString line = RestoreNoticeLine(checked[0]);
    EXPECT_TRUE(line.contains(QStringLiteral("2,05 ГБ"))) << line.toStdString();
    EXPECT_TRUE(line.contains(copy)) << line.toStdString();
    EXPECT_TRUE(QFileInfo::exists(copy));
}

// One line of 10,000,000 characters and a short one: opened at once, shown
// cut at the bound with a note, locked read-only (End goes to the end of
// what is shown, keys and the read-only button change nothing) and never
// saved; the file keeps its bytes. A line at the bound opens whole and
// takes keys at its end, saved exactly.
TEST_F(DocumentLimitsTest, ALineTooLongToLayOutIsShownCutReadOnlyAndNeverSaved)
{
    Start();
    const QByteArray bytes = QByteArray(10000000, 'x') + "\ntail\n";
    const QString path = docs_.filePath(QStringLiteral("line.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    MessageRecorder boxes;
    main_->CreateDocWindow(false, path, 0, true);
    TfmEditor* w = main_->FindDocWindow(path);
    ASSERT_NE(w, nullptr);
    TSynEdit* e = w->seEditor;
    EXPECT_TRUE(w->LinesCut());
    EXPECT_EQ(e->LineText(1).size(), kMaxShownLine);
    EXPECT_EQ(e->LineText(2), QStringLiteral("tail"));
    EXPECT_TRUE(e->ReadOnly());
    EXPECT_FALSE(w->lbLinesCut->isHidden());
    EXPECT_TRUE(w->lbLinesCut->text().contains(QStringLiteral("не целиком")));
    e->setFocus();
    e->SetCaretXY(1, 1);
    QTest::keyClick(e, Qt::Key_End);
    EXPECT_EQ(e->CaretX(), int(kMaxShownLine) + 1);
    QTest::keyClicks(e, QStringLiteral("abc"));
    main_->FindCommand(QStringLiteral("dxReadOnly"))->trigger(); // no unlocking
    EXPECT_TRUE(e->ReadOnly());
    QTest::keyClicks(e, QStringLiteral("abc"));
    EXPECT_EQ(e->LineText(1).size(), kMaxShownLine);
    EXPECT_FALSE(e->Modified());
    EXPECT_TRUE(boxes.shown().empty());
    main_->FindCommand(QStringLiteral("dxSave"))->trigger();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("не целиком"))) << boxes.shown()[0].text.toStdString();
    EXPECT_EQ(FileBytes(path), bytes);
    // A find-in-files hit far into the line: the caret at the end of what is
    // shown, not in blank space beyond it.
    JumpToPosition(1, path, 5000000, 0, true);
    EXPECT_EQ(e->CaretY(), 1);
    EXPECT_EQ(e->CaretX(), int(kMaxShownLine) + 1);
    EXPECT_EQ(e->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0), 0);
    // A replace answered "all" changes nothing and marks nothing, so no
    // autosave copy of the cut text is ever written.
    TSearchSettings replace;
    replace.SearchText = QStringLiteral("xxx");
    replace.ReplaceText = QStringLiteral("y");
    const ConfirmReplaceHook before = SetConfirmReplaceHook([](const QString&) { return TReplaceAction::ReplaceAll; });
    e->SetCaretXY(1, 1);
    EXPECT_EQ(RunSearch(e, replace, true, false, main_.get()), 0);
    SetConfirmReplaceHook(before);
    EXPECT_FALSE(e->Modified());
    EXPECT_EQ(e->LineText(1), QString(kMaxShownLine, u'x'));

    // At the bound: whole, and edited like any line.
    const QByteArray atBound = QByteArray(kMaxShownLine, 'y') + "\n";
    const QString whole = docs_.filePath(QStringLiteral("bound.txt"));
    {
        QFile f(whole);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(atBound);
    }
    main_->CreateDocWindow(false, whole, 0, true);
    TfmEditor* b = main_->FindDocWindow(whole);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->LinesCut());
    EXPECT_TRUE(b->lbLinesCut->isHidden());
    b->seEditor->setFocus();
    b->seEditor->SetCaretXY(1, 1);
    QTest::keyClick(b->seEditor, Qt::Key_End);
    QTest::keyClicks(b->seEditor, QStringLiteral("abc"));
    main_->FindCommand(QStringLiteral("dxSave"))->trigger();
    EXPECT_EQ(FileBytes(whole), QByteArray(kMaxShownLine, 'y') + "abc\n");
}
