// Saving documents: the bytes written, the backup, Save As and Save Copy,
// Save All, the Windows-1251 refusal and failed writes that keep the old file.
#include <gtest/gtest.h>

#include "core/Settings.h"
#include "core/editor/SynEdit.h"
#include "app/document/DocumentWindow.h"
#include "core/Routines.h"
#include "app/files/Saving.h"
#include "app/mainwindow/MainWindow.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "tests/platform/TypingUser.h"
#include "tests/support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QDateTime>
#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <optional>
#include <memory>

using namespace zkl;
using zkl::test::MessageRecorder;

namespace {

const QString kCannotSavePrefix = QStringLiteral("Не удается сохранить файл:\n\r");

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Reports one folder as read-only, the way the permission bits would for a
// user other than root; everything else is writable and fixed.
class ReadOnlyFolderProbe : public IFileSystemProbe {
public:
    explicit ReadOnlyFolderProbe(QString folder) : folder_(std::move(folder)) {}
    DriveKind KindOf(const QString&) const override { return DriveKind::Fixed; }
    bool IsReadOnlyMount(const QString&) const override { return false; }
    bool HasWriteBit(const QString& path) const override
    {
        return QFileInfo(path).absoluteFilePath() != folder_ && QFileInfo(path).absolutePath() != folder_;
    }

private:
    QString folder_;
};

class SaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prog_.isValid());
        ASSERT_TRUE(docs_.isValid());
        qputenv("ZKL_PROGRAM_DIR", prog_.path().toLocal8Bit());
        TRegistry().DeleteKey(ZklKey());
        SetSavingOptions(&options_);
        SetSaveFileChooser([this](QWidget*, const QString& proposed) {
            proposedNames_ << proposed;
            return answers_.isEmpty() ? QString() : answers_.takeFirst();
        });
    }
    void TearDown() override
    {
        if (main_) {
            // Nothing left to ask about at close.
            for (TfmEditor* w : main_->DocWindows())
                w->seEditor->SetModified(false);
        }
        main_.reset();
        SetSaveFileChooser({});
        SetSavingOptions(nullptr);
        SetFileSystemProbe(nullptr);
        qunsetenv("ZKL_PROGRAM_DIR");
    }

    QString WriteDoc(const QString& name, const QByteArray& bytes)
    {
        const QString path = docs_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    TfmZKLMain* Start()
    {
        main_ = std::make_unique<TfmZKLMain>();
        main_->FormCreate();
        // The options as a loaded settings store would give them.
        main_->AppOptions.SaveBKP = options_.SaveBKP;
        main_->FormShow();
        return main_.get();
    }

    TfmEditor* Open(const QString& path)
    {
        main_->CreateDocWindow(false, path, 0, true);
        TfmEditor* w = main_->FindDocWindow(path);
        EXPECT_NE(w, nullptr);
        return w;
    }

    QTemporaryDir prog_;
    QTemporaryDir docs_;
    TAppOptions options_;
    QStringList answers_;       // paths the save dialog gives, in order
    QStringList proposedNames_; // names it was opened with
    std::unique_ptr<TfmZKLMain> main_;
};

} // namespace

// Nothing at either end is dropped (blank lines, the first line's
// indentation): the text is saved as the editor holds it, and only a last
// line without a line break gets the document's own.
TEST(SaveText, KeepsTheTextAsItIsAndEndsTheLastLineWithTheDocumentsOwnBreak)
{
    const TTextFormat crlf{TTextEncoding::Cp1251, false, "\r\n"};
    const TTextFormat lf{TTextEncoding::Cp1251, false, "\n"};
    const TTextFormat cr{TTextEncoding::Cp1251, false, "\r"};
    const TTextFormat utf8{TTextEncoding::Utf8, false, "\n"};
    const TTextFormat utf8Bom{TTextEncoding::Utf8, true, "\r\n"};
    struct Case {
        QString text;
        TTextFormat format;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("\r\n\r\n  <p>a</p>  \r\n\tb\t\r\n  \r\n "), crlf,
         QByteArray("\r\n\r\n  <p>a</p>  \r\n\tb\t\r\n  \r\n \r\n")},
        {QStringLiteral("\n\n  <p>x</p>  \n\n\n"), lf, QByteArray("\n\n  <p>x</p>  \n\n\n")},
        {QStringLiteral("one"), crlf, QByteArray("one\r\n")},
        {QStringLiteral("one"), cr, QByteArray("one\r")},
        {QStringLiteral("one\r"), crlf, QByteArray("one\r")},
        // Inner line breaks stay as they are, mixed or not.
        {QStringLiteral("a\rb\nc\r\nd"), lf, QByteArray("a\rb\nc\r\nd\n")},
        {QStringLiteral(" \t\r\n\x01 "), crlf, QByteArray(" \t\r\n\x01 \r\n")},
        {QString(), crlf, QByteArray()},
        {QStringLiteral("x\n\n\ny"), lf, QByteArray("x\n\n\ny\n")},
        {QString::fromUtf8("Цена: 5 €"), crlf, QByteArray("\xD6\xE5\xED\xE0: 5 \x88\r\n")},
        {QString::fromUtf8("Цена: 5 € ✓\n"), utf8, QString::fromUtf8("Цена: 5 € ✓\n").toUtf8()},
        {QString::fromUtf8("\nЁж 😀\r\n"), utf8Bom, QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("\nЁж 😀\r\n").toUtf8()},
        {QStringLiteral(" \n"), utf8Bom, QByteArray("\xEF\xBB\xBF \n")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextForSaving(c.text, c.format), c.bytes) << c.text.toStdString();

    // Every Windows-1251 byte comes back as itself from the editor's UTF-8.
    QByteArray all;
    for (int b = 0x21; b <= 0xFF; ++b)
        all.append(char(b));
    all.append('\0').append("x");
    EXPECT_EQ(Utf8ForSaving(Cp1251ToUtf8(all), lf), all + "\n");
}

TEST(SaveText, FindsTheFirstCharacterOutsideTheCodePageWithItsLine)
{
    EXPECT_FALSE(FindUnsavableChar(QString::fromUtf8("Привет € “x”\r\nмир")));
    auto found = FindUnsavableChar(QString::fromUtf8("a\r\nb\nc\rd ✓ e ✗"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Char, QString::fromUtf8("✓"));
    EXPECT_EQ(found->Line, 4);
    found = FindUnsavableChar(QString::fromUtf8("x\r\n😀"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Char, QString::fromUtf8("😀")); // the whole pair, not half of it
    EXPECT_EQ(found->Line, 2);
    EXPECT_TRUE(UnsavableCharText(*found).contains(QString::fromUtf8("\"😀\" в строке 2")));
}

TEST_F(SaveTest, SaveWritesTheDocumentByteForByteAndClearsModified)
{
    MessageRecorder boxes;
    Start();
    const QString path = WriteDoc(QStringLiteral("page.html"), "old\r\n");
    TfmEditor* w = Open(path);
    w->seEditor->SetText(QString::fromUtf8("\n\n  <h1>Заголовок €</h1>\n<p>текст</p>   \n\n"));
    w->seEditor->SetModified(true);
    main_->SetDocModifiedMark(path, true);
    ASSERT_TRUE(SaveDoc(w));
    EXPECT_TRUE(w->SaveSucceeded);
    EXPECT_FALSE(w->seEditor->Modified());
    EXPECT_EQ(ReadBytes(path),
              EncodeCp1251(QString::fromUtf8("\r\n\r\n  <h1>Заголовок €</h1>\r\n<p>текст</p>   \r\n\r\n")));
    EXPECT_EQ(EncodeCp1251(w->seEditor->Text()), ReadBytes(path));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_FALSE(QFile::exists(BackupNameOf(path))); // backups are off by default

    // Read back: the same text comes up again and saves to the same bytes.
    const QByteArray first = ReadBytes(path);
    main_->CreateDocWindow(false, path, 0, true);
    EXPECT_EQ(TextForSaving(DecodeCp1251(first), w->Format), first);
}

TEST_F(SaveTest, BackupHoldsTheTextOfThePreviousSave)
{
    MessageRecorder boxes;
    options_.SaveBKP = true;
    Start();
    const QString path = WriteDoc(QStringLiteral("site.v2.css"), "body{}\r\n");
    TfmEditor* w = Open(path);
    w->seEditor->SetText(QStringLiteral("first"));
    ASSERT_TRUE(SaveDoc(w));
    EXPECT_EQ(ReadBytes(path + QStringLiteral(".bkp")), QByteArray("body{}\r\n"));
    w->seEditor->SetText(QStringLiteral("second"));
    ASSERT_TRUE(SaveDoc(w));
    EXPECT_EQ(ReadBytes(path), QByteArray("second\r\n"));
    EXPECT_EQ(ReadBytes(path + QStringLiteral(".bkp")), QByteArray("first\r\n"));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(SaveTest, SaveIntoReadOnlyFolderKeepsTheOldFileAndShowsTheError)
{
    MessageRecorder boxes;
    Start();
    const QString path = WriteDoc(QStringLiteral("keep.html"), "original\r\n");
    TfmEditor* w = Open(path);
    w->SaveSucceeded = true; // an earlier save went well
    w->seEditor->SetText(QStringLiteral("new text"));
    w->seEditor->SetModified(true);
    ReadOnlyFolderProbe probe(QDir(docs_.path()).absolutePath());
    SetFileSystemProbe(&probe);
    EXPECT_FALSE(SaveDoc(w));
    EXPECT_FALSE(w->SaveSucceeded);
    EXPECT_TRUE(w->seEditor->Modified());
    EXPECT_EQ(ReadBytes(path), QByteArray("original\r\n"));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Error);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(kCannotSavePrefix + path + QStringLiteral("\n\r")));
    EXPECT_EQ(QDir(docs_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keep.html")});
}

TEST_F(SaveTest, CharacterOutsideTheCodePageIsRefusedAndTheDocumentStaysModified)
{
    MessageRecorder boxes;
    Start();
    const QString path = WriteDoc(QStringLiteral("mark.html"), "before\r\n");
    TfmEditor* w = Open(path);
    // The editor keeps such a character out of a Windows-1251 document...
    w->seEditor->SetText(QString::fromUtf8("done\n✓ ok"));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->seEditor->Text(), QStringLiteral("before\r\n"));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Warning);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QString::fromUtf8("\"✓\"")));
    // ...and a save still refuses one that got in all the same (here: the
    // text was held while the document was UTF-8).
    w->SetFormat({TTextEncoding::Utf8, false, "\r\n"});
    w->seEditor->SetText(QString::fromUtf8("done\n✓ ok"));
    w->SetFormat({TTextEncoding::Cp1251, false, "\r\n"});
    w->seEditor->SetModified(true);
    EXPECT_FALSE(SaveDoc(w));
    EXPECT_FALSE(w->SaveSucceeded);
    EXPECT_TRUE(w->seEditor->Modified());
    EXPECT_EQ(ReadBytes(path), QByteArray("before\r\n"));
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_TRUE(boxes.shown()[1].text.contains(QString::fromUtf8("\"✓\" в строке 2")));

    // Save As and Save Copy refuse the same way, before writing anything.
    answers_ = {docs_.filePath(QStringLiteral("other.html")), docs_.filePath(QStringLiteral("copy.html"))};
    EXPECT_FALSE(SaveDocAs(w, false));
    EXPECT_FALSE(SaveDocAs(w, true));
    EXPECT_FALSE(QFile::exists(docs_.filePath(QStringLiteral("other.html"))));
    EXPECT_FALSE(QFile::exists(docs_.filePath(QStringLiteral("copy.html"))));
    EXPECT_EQ(w->FileName, path);
}

TEST_F(SaveTest, SaveAsRenamesAndSaveCopyKeepsTheWindowAsItWas)
{
    MessageRecorder boxes;
    Start();
    const QString path = WriteDoc(QStringLiteral("index.html"), "x\r\n");
    TfmEditor* w = Open(path);
    w->seEditor->SetText(QStringLiteral("copied"));
    w->seEditor->SetModified(true);
    const QString copyPath = docs_.filePath(QStringLiteral("index copy.html"));
    answers_ = {copyPath};
    ASSERT_TRUE(SaveDocAs(w, true));
    EXPECT_EQ(proposedNames_.last(), QStringLiteral("index copy.html"));
    EXPECT_EQ(ReadBytes(copyPath), QByteArray("copied\r\n"));
    EXPECT_EQ(w->FileName, path);
    EXPECT_TRUE(w->seEditor->Modified());
    EXPECT_EQ(ReadBytes(path), QByteArray("x\r\n"));

    const QString newPath = docs_.filePath(QStringLiteral("style.css"));
    answers_ = {newPath};
    ASSERT_TRUE(SaveDocAs(w, false));
    EXPECT_EQ(proposedNames_.last(), QStringLiteral("index.html"));
    EXPECT_EQ(w->FileName, newPath);
    EXPECT_FALSE(w->seEditor->Modified());
    EXPECT_EQ(main_->FindDocWindow(newPath), w);
    EXPECT_EQ(main_->FindDocWindow(path), nullptr);
    EXPECT_TRUE(boxes.shown().empty());

    // A cancelled dialog changes nothing.
    answers_.clear();
    w->SaveSucceeded = true;
    EXPECT_FALSE(SaveDocAs(w, false));
    EXPECT_FALSE(w->SaveSucceeded);
    EXPECT_EQ(w->FileName, newPath);
}

TEST_F(SaveTest, SaveAsOntoAnotherOpenDocumentIsRefusedComparedExactly)
{
    MessageRecorder boxes;
    Start();
    const QString lower = WriteDoc(QStringLiteral("a.html"), "lower\r\n");
    const QString link = docs_.filePath(QStringLiteral("link.html"));
    ASSERT_TRUE(QFile::link(lower, link));
    Open(lower);
    main_->CreateDocWindow(false, QString());
    TfmEditor* blank = main_->ActiveDocWindow();
    ASSERT_TRUE(blank->FileName.isEmpty());
    const QString blankKey = DocKey(blank);
    blank->seEditor->SetText(QStringLiteral("typed"));
    blank->seEditor->SetModified(true);

    for (const QString& target : {lower, link}) {
        answers_ = {target};
        EXPECT_FALSE(SaveDocAs(blank, false)) << target.toStdString();
        ASSERT_FALSE(boxes.shown().empty());
        EXPECT_EQ(boxes.shown().back().text, QStringLiteral("Нельзя заменить файл, который активен в другом окне!"));
        EXPECT_TRUE(blank->FileName.isEmpty());
        EXPECT_TRUE(blank->seEditor->Modified());
        EXPECT_EQ(ReadBytes(lower), QByteArray("lower\r\n"));
    }
    EXPECT_EQ(proposedNames_.first(), blankKey);

    // Only the case differs: another file on this system, so it is allowed.
    const size_t before = boxes.shown().size();
    const QString upper = docs_.filePath(QStringLiteral("A.html"));
    answers_ = {upper};
    EXPECT_TRUE(SaveDocAs(blank, false));
    EXPECT_EQ(boxes.shown().size(), before);
    EXPECT_EQ(ReadBytes(upper), QByteArray("typed\n")); // a new document's LF
    EXPECT_EQ(ReadBytes(lower), QByteArray("lower\r\n"));
}

// An untouched document's file is left as it is (bytes and time), even
// when the editor's text differs from it.
TEST_F(SaveTest, SaveAllWritesTheModifiedDocumentsAndStopsAtTheFirstStillModified)
{
    MessageRecorder boxes;
    Start();
    const QString p1 = WriteDoc(QStringLiteral("one.html"), "1\r\n");
    const QDateTime p1Time = QFileInfo(p1).lastModified();
    const QString p3 = WriteDoc(QStringLiteral("three.html"), "3\r\n");
    TfmEditor* w1 = Open(p1);
    w1->seEditor->SetText(QStringLiteral("  unmodified, not written  "));
    w1->seEditor->SetModified(false);
    main_->CreateDocWindow(false, QString());
    TfmEditor* blank = main_->ActiveDocWindow();
    blank->seEditor->SetText(QStringLiteral("unnamed"));
    blank->seEditor->SetModified(true);
    TfmEditor* w3 = Open(p3);
    w3->seEditor->SetText(QStringLiteral("three"));
    w3->seEditor->SetModified(true);

    // Save All goes in the frame's order, front first: one, the unnamed, three.
    main_->ShowDocWindow(DocKey(blank), false);
    main_->ShowDocWindow(p1, false);
    ASSERT_EQ(main_->DocWindows(), (QList<TfmEditor*>{w1, blank, w3}));
    answers_.clear(); // the unnamed document's Save As is cancelled
    SaveAllDocs(main_.get());
    EXPECT_EQ(ReadBytes(p1), QByteArray("1\r\n"));
    EXPECT_EQ(QFileInfo(p1).lastModified(), p1Time);
    EXPECT_TRUE(blank->seEditor->Modified());
    EXPECT_EQ(ReadBytes(p3), QByteArray("3\r\n")); // after the stop
    EXPECT_TRUE(w3->seEditor->Modified());

    answers_ = {docs_.filePath(QStringLiteral("two.html"))};
    SaveAllDocs(main_.get());
    EXPECT_EQ(ReadBytes(docs_.filePath(QStringLiteral("two.html"))), QByteArray("unnamed\n"));
    EXPECT_EQ(ReadBytes(p3), QByteArray("three\r\n"));
    EXPECT_FALSE(w3->seEditor->Modified());
    EXPECT_TRUE(boxes.shown().empty());
}

// A save that does not happen (the disk refuses it, a character the code
// page cannot hold, the question about another program's change or about
// a link put in the file's place answered with its default) leaves the
// editor as it was, no line break added, every file as it was, and is told
// on the status line and the document's tab once its box is gone. Each of
// its boxes defaults to the answer that writes nothing. A save that then
// happens ends the file and the editor with the line break, and the note
// goes.
TEST_F(SaveTest, ASaveThatDoesNotHappenChangesNothingAndIsToldAfterItsBox)
{
    struct Case {
        const char* what;
        std::function<void(TfmEditor* w, const QString& path)> arrange;
        MsgAnswer keep;
    };
    const QString target = WriteDoc(QStringLiteral("target.html"), "target\n");
    const Case cases[] = {
        {"disk full", [](TfmEditor*, const QString&) { SetWriteFaultHook([](const QString&) { return ENOSPC; }); },
         MsgAnswer::Ok},
        {"character Windows-1251 cannot hold",
         [](TfmEditor* w, const QString&) {
             w->SetFormat({TTextEncoding::Utf8, false, "\n"});
             w->seEditor->SetText(QString::fromUtf8("one\ntwoX→b"));
             w->SetFormat({TTextEncoding::Cp1251, false, "\n"});
             w->seEditor->SetModified(true);
         },
         MsgAnswer::Ok},
        {"changed by another program",
         [](TfmEditor*, const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("theirs\n");
         },
         MsgAnswer::Cancel},
        {"replaced by a link to another file",
         [target](TfmEditor*, const QString& path) {
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QFile::link(target, path));
         },
         MsgAnswer::Cancel},
    };
    Start();
    std::vector<std::optional<MsgAnswer>> keeps;
    const MessageHook previous = SetMessageHook([&](MsgKind, const QString&, MsgButtons) {
        keeps.push_back(CurrentMessageKeep());
        return CurrentMessageKeep().value_or(MsgAnswer::Ok);
    });
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = WriteDoc(QStringLiteral("doc%1.html").arg(++n), "one\ntwo");
        TfmEditor* w = Open(path);
        ASSERT_NE(w, nullptr);
        w->seEditor->setFocus();
        QTest::keyClick(w->seEditor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(w->seEditor, QStringLiteral("X"));
        c.arrange(w, path);
        const QString text = w->seEditor->Text();
        const QByteArray bytes = ReadBytes(path);
        keeps.clear();
        EXPECT_FALSE(SaveDoc(w));
        SetWriteFaultHook({});
        EXPECT_EQ(keeps, (std::vector<std::optional<MsgAnswer>>{c.keep}));
        EXPECT_EQ(w->seEditor->Text(), text);
        EXPECT_TRUE(w->seEditor->Modified());
        EXPECT_EQ(ReadBytes(path), bytes);
        EXPECT_EQ(ReadBytes(target), QByteArray("target\n"));
        const QString note = main_->property("zklSaveNote").toString();
        EXPECT_TRUE(note.startsWith(QStringLiteral("Файл \"%1\" не сохранен.").arg(path))) << note.toStdString();
        if (n == 1)
            EXPECT_TRUE(note.endsWith(QStringLiteral("(ENOSPC).")));
        EXPECT_EQ(main_->StatusPanels[9]->text(), note);
        const int tab = main_->DocListIndex(DocKey(w));
        EXPECT_EQ(main_->tcChildrenTabs->tabToolTip(tab), path + u'\n' + note);
        if (n == 1) {
            EXPECT_TRUE(SaveDoc(w));
            EXPECT_EQ(ReadBytes(path), QByteArray("one\ntwoX\n"));
            EXPECT_EQ(w->seEditor->Text(), QStringLiteral("one\ntwoX\n"));
            EXPECT_FALSE(w->seEditor->Modified());
            EXPECT_EQ(main_->property("zklSaveNote").toString(), QString());
            EXPECT_EQ(main_->StatusPanels[9]->text(), QString());
            EXPECT_EQ(main_->tcChildrenTabs->tabToolTip(tab), path);
        }
    }
    SetMessageHook(previous);
}

namespace {

// Answers every box with `answer` and notes each text and the answer that
// keeps everything as it is.
struct KeepRecorder {
    explicit KeepRecorder(MsgAnswer answer)
    {
        previous = SetMessageHook([this, answer](MsgKind, const QString& text, MsgButtons) {
            texts << text;
            keeps << CurrentMessageKeep();
            return answer;
        });
    }
    ~KeepRecorder() { SetMessageHook(previous); }
    QStringList texts;
    QList<std::optional<MsgAnswer>> keeps;
    MessageHook previous;
};

} // namespace

// Another program appended to the document's file and the user kept their
// text; Save As onto that same file (by its name, or by another name of it)
// asks as a save does, and its default keeps the other program's line.
TEST_F(SaveTest, SaveAsOntoTheDocumentsOwnChangedFileAsksAsASaveDoes)
{
    Start();
    const QByteArray original = "<p>mine</p>\r\n";
    const QString path = WriteDoc(QStringLiteral("e3.html"), original);
    const QString link = docs_.filePath(QStringLiteral("e3-link.html"));
    ASSERT_TRUE(QFile::link(path, link));
    TfmEditor* w = Open(path);
    w->seEditor->SetText(QStringLiteral("<p>mine</p>\r\n<p>edited</p>"));
    w->seEditor->SetModified(true);
    QTest::qWait(20);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("<p>PRECIOUS AGAIN</p>\r\n");
    }
    const QByteArray theirs = ReadBytes(path);
    for (const QString& chosen : {path, link}) {
        SCOPED_TRACE(chosen.toStdString());
        KeepRecorder boxes(MsgAnswer::Cancel);
        answers_ = {chosen};
        EXPECT_FALSE(SaveDocAs(w, false));
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("был изменен другой программой"))) << boxes.texts[0].toStdString();
        EXPECT_EQ(boxes.keeps[0], MsgAnswer::Cancel);
        EXPECT_EQ(ReadBytes(path), theirs);
        EXPECT_TRUE(w->seEditor->Modified());
        EXPECT_EQ(w->FileName, path);
    }
    KeepRecorder boxes(MsgAnswer::Ok);
    answers_ = {path};
    EXPECT_TRUE(SaveDocAs(w, false));
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(ReadBytes(path), QByteArray("<p>mine</p>\r\n<p>edited</p>\r\n"));
}

// Save As in the real file dialog onto an existing file: its question is
// the program's own guarded box, default "Нет". A "д" typed 0.12 s after
// Return and Alt+Д at 0.4 s answer nothing (the letter goes back to the
// name box); Return once it could be read keeps the file. Alt+Д at 1.5 s
// replaces it.
TEST_F(SaveTest, TheFileDialogsReplaceQuestionTakesNoEarlyKeyAndKeepsTheFile)
{
    const MessageHook real = SetMessageHook({});
    SetSaveFileChooser({});
    Start();
    const QByteArray precious = "<p>TARGET precious</p>\r\n";
    const QString target = WriteDoc(QStringLiteral("target.html"), precious);
    const QString mine = WriteDoc(QStringLiteral("mine.html"), "<p>mine</p>\r\n");
    TfmEditor* w = Open(mine);
    w->seEditor->SetText(QStringLiteral("<p>mine, edited</p>\r\n"));
    w->seEditor->SetModified(true);

    struct Round {
        const char* what;
        bool replace;
    };
    for (const Round round : {Round{"early keys, then Return", false}, Round{"Alt+Д at 1.5 s", true}}) {
        SCOPED_TRACE(round.what);
        test::FakeMessageClock clock;
        bool askedOn = false;
        QString nameBoxAfter;
        bool dialogSeen = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialogSeen)
                return;
            dialogSeen = true;
            poll.stop();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            // The folder listed (with the proposed name chosen in it) before
            // the user types the name.
            QTest::qWait(300);
            name->setFocus();
            name->setText(QStringLiteral("target.html"));
            test::WhenShown([&, dialog, name](QMessageBox* box) {
                // Its time counts from when it has the keyboard.
                EXPECT_TRUE(QTest::qWaitFor([&] { return box->isActiveWindow(); }, 5000));
                if (!round.replace) {
                    clock.now += 120;
                    QTest::sendKeyEvent(QTest::Click, box->windowHandle(), Qt::Key(0x0414), QStringLiteral("д"),
                                        Qt::NoModifier);
                    clock.now += 300;
                    QTest::sendKeyEvent(QTest::Click, box->windowHandle(), Qt::Key(0x0414), QString(),
                                        Qt::AltModifier);
                    QTest::qWait(300);
                    askedOn = test::ShownMessageBox() == box;
                    nameBoxAfter = name->text();
                    clock.now += 2000;
                    QTest::keyClick(box->windowHandle(), Qt::Key_Return);
                    // Back in the dialog: the user gives up.
                    QTimer::singleShot(50, dialog, [dialog] { dialog->reject(); });
                } else {
                    clock.now += 1500;
                    QTest::sendKeyEvent(QTest::Click, box->windowHandle(), Qt::Key(0x0414), QString(),
                                        Qt::AltModifier);
                }
            }, QStringLiteral("уже существует"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        poll.start();
        const bool saved = SaveDocAs(w, false);
        EXPECT_TRUE(dialogSeen);
        EXPECT_EQ(saved, round.replace);
        if (!round.replace) {
            EXPECT_TRUE(askedOn);
            EXPECT_EQ(nameBoxAfter, QStringLiteral("target.htmlд"));
            EXPECT_EQ(ReadBytes(target), precious);
            EXPECT_EQ(w->FileName, mine);
        } else {
            EXPECT_EQ(ReadBytes(target), QByteArray("<p>mine, edited</p>\r\n"));
            EXPECT_EQ(w->FileName, target);
        }
    }
    SetMessageHook(real);
}

// «Вернуть» and «Отменить сохранение» are asked like a save's questions:
// their default keeps the edits. A revert is one undo step: Ctrl+Z brings
// the edits back.
TEST_F(SaveTest, RevertIsAGuardedQuestionThatKeepsByDefaultAndOneUndoStep)
{
    options_.SaveBKP = true;
    Start();
    const QString path = WriteDoc(QStringLiteral("r.html"), "saved\r\n");
    TfmEditor* w = Open(path);
    w->seEditor->SetText(QStringLiteral("saved\r\nmy edit"));
    w->seEditor->SetModified(true);
    {
        KeepRecorder boxes(MsgAnswer::Cancel);
        main_->Command(QStringLiteral("dxRevert"))->trigger();
        ASSERT_EQ(boxes.keeps.size(), 1);
        EXPECT_EQ(boxes.keeps[0], MsgAnswer::Cancel);
        EXPECT_EQ(w->seEditor->Text(), QStringLiteral("saved\r\nmy edit"));
        EXPECT_TRUE(w->seEditor->Modified());
    }
    {
        KeepRecorder boxes(MsgAnswer::Ok);
        main_->Command(QStringLiteral("dxRevert"))->trigger();
        EXPECT_EQ(w->seEditor->Text(), QStringLiteral("saved\r\n"));
        EXPECT_FALSE(w->seEditor->Modified());
    }
    QTest::keyClick(w->seEditor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w->seEditor->Text(), QStringLiteral("saved\r\nmy edit"));
    EXPECT_TRUE(w->seEditor->Modified());
    EXPECT_EQ(ReadBytes(path), QByteArray("saved\r\n"));
    // Redone, the revert is the file's text again, unchanged.
    QTest::keyClick(w->seEditor, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(w->seEditor->Text(), QStringLiteral("saved\r\n"));
    EXPECT_FALSE(w->seEditor->Modified());
    QTest::keyClick(w->seEditor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(w->seEditor->Modified());

    WriteDoc(QStringLiteral("r.html.bkp"), "older\r\n");
    KeepRecorder boxes(MsgAnswer::Cancel);
    main_->Command(QStringLiteral("dxCancelSave"))->trigger();
    ASSERT_EQ(boxes.keeps.size(), 1);
    EXPECT_EQ(boxes.keeps[0], MsgAnswer::Cancel);
    EXPECT_EQ(w->seEditor->Text(), QStringLiteral("saved\r\nmy edit"));
}
