// Every text tool on a stream selection, a column block and no selection,
// in a Windows-1251 and a UTF-8 document, run through its real command on a
// real main window: the whole text afterwards, and one undo step back.
#include <gtest/gtest.h>

#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "app/tools/EditingToolHooks.h"
#include "app/tools/TextToolDialogs.h"
#include "core/editor/SynEdit.h"
#include "core/editor/TextFormat.h"
#include "highlight/SynUniLexer.h"
#include "core/Routines.h"
#include "platform/CodePage.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <ostream>

using namespace zkl;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

enum class Sel { Stream, Column, None };

class TextToolTableTest : public zkl::test::MainWindowFixture {
protected:
    TfmEditor* Doc(const QString& text, TTextEncoding encoding)
    {
        if (!main_) {
            MarkCurrentVersion();
            Start();
        }
        TfmEditor* w = main_->ActiveDocWindow();
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        TTextFormat f;
        f.Encoding = encoding;
        w->SetFormat(f);
        w->seEditor->SetSelectionMode(TSelectionMode::Normal);
        // Every character as wide as the next: a block's columns are places
        // on the screen.
        QFont mono(QStringLiteral("Liberation Mono"));
        mono.setPointSize(10);
        w->seEditor->setFont(mono);
        w->seEditor->SendScintilla(QsciScintillaBase::SCI_STYLECLEARALL);
        w->seEditor->SetText(text);
        w->seEditor->SetModified(false);
        return w;
    }
    // The caret after the first character of line 1, then as a user selects.
    void Select(TSynEdit* e, Sel how)
    {
        e->SetCaretXY(2, 1);
        if (how == Sel::None)
            return;
        if (how == Sel::Column)
            main_->FindCommand(QStringLiteral("dxSelColumn"))->trigger();
        const Qt::KeyboardModifiers m = how == Sel::Stream ? Qt::ShiftModifier : Qt::NoModifier;
        for (Qt::Key k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Right})
            QTest::keyClick(e, k, m);
    }
    static void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
    void Trigger(const char* command) { main_->FindCommand(QString::fromLatin1(command))->trigger(); }
    template <class Dialog>
    void Run(const char* command, const char* choice)
    {
        RunWithDialog<Dialog>(command, [choice](Dialog* d) {
            Click(d->template findChild<QRadioButton*>(QString::fromLatin1(choice)));
            Click(d->btOk);
        });
    }
    void RunTool(int tool)
    {
        switch (tool) {
        case 0: Run<TfmChangeCase>("dxChangeTextCase", "rbUpper"); break;
        case 1: Run<TfmComment>("dxComment", "rb2"); break;
        case 2: Run<TfmRecode>("dxRecode", "rbRus2Iso8859"); break;
        case 3: Trigger("dxRus2Eng"); break;
        case 4: Trigger("dxChangeLayout2Rus"); break;
        case 5: Trigger("dxChangeLayout2Eng"); break;
        }
    }
};

const char* const kText = "abcdef\nжзийкл\nmnopqr\nstuvwx";

struct ToolCase {
    const char* name;
    const char* stream; // the whole text after the tool on "bcdef\nжзийкл\nmno"
    const char* column; // on the block "bc", "зи", "no"
};

const ToolCase kTools[] = {
    {"upper case", "aBCDEF\nЖЗИЙКЛ\nMNOpqr\nstuvwx", "aBCdef\nжЗИйкл\nmNOpqr\nstuvwx"},
    {"comment //", "a//bcdef\n//жзийкл\n//mnopqr\nstuvwx", "a//bcdef\nж//зийкл\nm//nopqr\nstuvwx"},
    {"recode to references", "abcdef\n&#1078;&#1079;&#1080;&#1081;&#1082;&#1083;\nmnopqr\nstuvwx",
     "abcdef\nж&#1079;&#1080;йкл\nmnopqr\nstuvwx"},
    {"transliteration", "abcdef\nzhziykl\nmnopqr\nstuvwx", "abcdef\nжziйкл\nmnopqr\nstuvwx"},
    {"Russian layout", "aисвуа\nжзийкл\nьтщpqr\nstuvwx", "aисdef\nжзийкл\nmтщpqr\nstuvwx"},
    {"English layout", "abcdef\n;pbqrk\nmnopqr\nstuvwx", "abcdef\nжpbйкл\nmnopqr\nstuvwx"},
};

} // namespace

TEST_F(TextToolTableTest, EveryToolOnEverySelectionInBothCodePages)
{
    for (TTextEncoding enc : {TTextEncoding::Cp1251, TTextEncoding::Utf8}) {
        for (int tool = 0; tool < int(std::size(kTools)); ++tool) {
            for (Sel how : {Sel::Stream, Sel::Column, Sel::None}) {
                const std::string what = std::string(kTools[tool].name) +
                                         (how == Sel::Stream ? ", stream" : how == Sel::Column ? ", column" : ", none") +
                                         (enc == TTextEncoding::Utf8 ? ", UTF-8" : ", Windows-1251");
                TfmEditor* w = Doc(U(kText), enc);
                ASSERT_NE(w, nullptr);
                TSynEdit* e = w->seEditor;
                Select(e, how);
                RunTool(tool);
                const char* want = how == Sel::Stream ? kTools[tool].stream
                                   : how == Sel::Column ? kTools[tool].column
                                                        : kText;
                EXPECT_EQ(e->Text().toStdString(), want) << what;
                if (how == Sel::Column) // the result stays selected as a block
                    EXPECT_TRUE(e->ColumnSelection()) << what;
                QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
                EXPECT_EQ(e->Text().toStdString(), kText) << what << ": one undo step";
                EXPECT_EQ(e->Encoding(), enc) << what;
            }
        }
    }
}

// The comment tool on a selection that reaches the document's end: a whole
// stream, and the block made from a whole-document selection through line
// mode into column mode (the block's text was read past the editor's own).
TEST_F(TextToolTableTest, CommentReachingTheDocumentsEnd)
{
    struct Case {
        const char* text;
        const char* stream; // after Ctrl+A, "//"
        const char* column; // after Ctrl+A, line mode, column mode, "//"
    };
    const Case cases[] = {
        {"package Foo;\nsub x { 1 }\n1;", "//package Foo;\n//sub x { 1 }\n//1;", "//package Foo;\n//sub x { 1 }\n//1;"},
        // The block ends at the start of the empty last line: no column of
        // it is selected, so nothing is commented.
        {"мир\nпривет\n", "//мир\n//привет\n", "мир\nпривет\n"},
        {"", "", ""},
    };
    for (TTextEncoding enc : {TTextEncoding::Cp1251, TTextEncoding::Utf8}) {
        for (const Case& c : cases) {
            for (bool column : {false, true}) {
                TfmEditor* w = Doc(U(c.text), enc);
                ASSERT_NE(w, nullptr);
                TSynEdit* e = w->seEditor;
                main_->FindCommand(QStringLiteral("dxSelectAll"))->trigger();
                if (column) {
                    main_->FindCommand(QStringLiteral("dxSelLine"))->trigger();
                    main_->FindCommand(QStringLiteral("dxSelColumn"))->trigger();
                }
                Run<TfmComment>("dxComment", "rb2");
                EXPECT_EQ(e->Text().toStdString(), column ? c.column : c.stream)
                    << c.text << (column ? " column" : " stream") << int(enc);
            }
        }
    }
}

namespace {

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// iconv's reading of a file: what it gives converted, or "<invalid>" when the
// bytes are no text of that code page.
QByteArray Iconv(const QString& path, const char* from, const char* to)
{
    QProcess p;
    p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QString::fromLatin1(from), QStringLiteral("-t"),
                                      QString::fromLatin1(to), path});
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit)
        return "<no iconv>";
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray("<invalid>");
}

} // namespace

// "Из Ansi в Utf-8" on a whole Windows-1251 document makes it a UTF-8
// document and back "Из Utf-8 в Ansi"; the bytes on disk after each save,
// read by iconv; one undo step each; double encoding refused.
TEST_F(TextToolTableTest, RecodeOfTheWholeDocumentChangesItsCodePageThroughSaveAndReopen)
{
    zkl::test::MessageRecorder messages;
    const QByteArray cp1251 = EncodeCp1251(U("Привет, мир!\nЁлка\n"));
    const QString path = WriteFile(QStringLiteral("page.txt"), cp1251);
    MarkCurrentVersion();
    Start(path);
    TfmEditor* w = main_->ActiveDocWindow();
    ASSERT_NE(w, nullptr);
    TSynEdit* e = w->seEditor;
    ASSERT_EQ(e->Encoding(), TTextEncoding::Cp1251);
    auto recode = [&](const char* choice) {
        main_->FindCommand(QStringLiteral("dxSelectAll"))->trigger();
        Run<TfmRecode>("dxRecode", choice);
    };
    auto save = [&] { main_->FindCommand(QStringLiteral("dxSave"))->trigger(); };

    recode("rbAnsi2Utf8");
    EXPECT_EQ(e->Text(), U("Привет, мир!\nЁлка\n")); // shown as it was
    EXPECT_EQ(e->Encoding(), TTextEncoding::Utf8);
    EXPECT_EQ(w->lbEncoding->text(), QStringLiteral("UTF-8"));
    EXPECT_TRUE(e->Modified());
    // Undo restores the code page, redo takes it again.
    QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e->Encoding(), TTextEncoding::Cp1251);
    EXPECT_EQ(w->lbEncoding->text(), QStringLiteral("Windows-1251"));
    EXPECT_FALSE(e->Modified());
    QTest::keyClick(e, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(e->Encoding(), TTextEncoding::Utf8);
    // A second "Из Ansi в Utf-8" would garble it: refused, nothing changes.
    const size_t shown = messages.shown().size();
    recode("rbAnsi2Utf8");
    ASSERT_EQ(messages.shown().size(), shown + 1);
    EXPECT_TRUE(messages.shown().back().text.contains(QStringLiteral("UTF-8")));
    EXPECT_EQ(e->Text(), U("Привет, мир!\nЁлка\n"));
    // Typed text beyond Windows-1251 is now welcome, and saved as UTF-8.
    e->SetCaretXY(1, 3);
    for (const QString& ch : {U("✓")})
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, ch, Qt::NoModifier);
    save();
    EXPECT_EQ(Iconv(path, "UTF-8", "UTF-8"), U("Привет, мир!\nЁлка\n✓\n").toUtf8());
    EXPECT_EQ(ReadBytes(path), U("Привет, мир!\nЁлка\n✓\n").toUtf8());

    // Reopened, it is a UTF-8 document.
    main_->FindCommand(QStringLiteral("dxClose"))->trigger();
    main_->CreateDocWindow(false, path);
    w = main_->ActiveDocWindow();
    ASSERT_NE(w, nullptr);
    e = w->seEditor;
    EXPECT_EQ(e->Encoding(), TTextEncoding::Utf8);
    EXPECT_EQ(e->Text(), U("Привет, мир!\nЁлка\n✓\n"));
    // Back to Windows-1251: refused while "✓" is there, named in the message.
    recode("rbUtf82Ansi");
    EXPECT_TRUE(messages.shown().back().text.contains(U("\"✓\""))) << messages.shown().back().text.toStdString();
    EXPECT_EQ(e->Encoding(), TTextEncoding::Utf8);
    QTest::keyClick(e, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClick(e, Qt::Key_Backspace);
    recode("rbUtf82Ansi");
    EXPECT_EQ(e->Encoding(), TTextEncoding::Cp1251);
    EXPECT_EQ(w->lbEncoding->text(), QStringLiteral("Windows-1251"));
    EXPECT_EQ(e->Text(), U("Привет, мир!\nЁлка\n"));
    save();
    EXPECT_EQ(ReadBytes(path), cp1251);
    EXPECT_EQ(Iconv(path, "CP1251", "UTF-8"), U("Привет, мир!\nЁлка\n").toUtf8());
}

// In a UTF-8 document every letter changes case and counts as a word letter.
TEST_F(TextToolTableTest, CaseInAUtf8DocumentTakesTheFullCaseMap)
{
    TfmEditor* w = Doc(U("café élan straße über ґанок"), TTextEncoding::Utf8);
    ASSERT_NE(w, nullptr);
    TSynEdit* e = w->seEditor;
    e->Select(0, e->TextLength());
    Run<TfmChangeCase>("dxChangeTextCase", "rbUpper");
    EXPECT_EQ(e->Text(), U("CAFÉ ÉLAN STRAßE ÜBER ҐАНОК"));
    Run<TfmChangeCase>("dxChangeTextCase", "rbLower");
    EXPECT_EQ(e->Text(), U("café élan straße über ґанок"));
    Run<TfmChangeCase>("dxChangeTextCase", "rbWords");
    EXPECT_EQ(e->Text(), U("Café Élan Straße Über Ґанок"));
    Run<TfmChangeCase>("dxChangeTextCase", "rbReverse");
    EXPECT_EQ(e->Text(), U("cAFÉ éLAN sTRAßE üBER ґАНОК"));
}

// Copy as HTML, RTF and TeX: a column block exports the block; a document
// without scheme rules exports its text in the editor's colours.
TEST_F(TextToolTableTest, CopyAsExportsTheBlockAndDocumentsWithoutSchemeRules)
{
    TfmEditor* w = Doc(U(kText), TTextEncoding::Cp1251);
    ASSERT_NE(w, nullptr);
    TSynEdit* e = w->seEditor;
    ASSERT_EQ(e->lexer(), nullptr);
    auto copy = [&](const char* command) {
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        main_->FindCommand(QString::fromLatin1(command))->trigger();
        return QApplication::clipboard()->text();
    };
    QString html = copy("dxCopyAsHTML");
    EXPECT_TRUE(html.contains(U(">abcdef\nжзийкл\nmnopqr\nstuvwx</pre>"))) << html.toStdString();
    Select(e, Sel::Column);
    html = copy("dxCopyAsHTML");
    EXPECT_TRUE(html.contains(U(">bc\nзи\nno</pre>"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("bcd")));
    const QString rtf = copy("dxCopyAsRTF");
    EXPECT_TRUE(rtf.contains(QStringLiteral(" bc}\\par\n")) && !rtf.contains(QStringLiteral("bcd"))) << rtf.toStdString();
    const QString tex = copy("dxCopyAsTex");
    EXPECT_TRUE(tex.contains(QStringLiteral("{bc}\n")) && !tex.contains(QStringLiteral("bcd"))) << tex.toStdString();
    // An empty document copies nothing.
    e->SetText(QString());
    EXPECT_EQ(copy("dxCopyAsHTML"), QStringLiteral("kept"));
}

// Compare marks below a checker's error line keep their own text colour
// (dark on green), not the error line's white.
TEST_F(TextToolTableTest, IdenticalLinesBelowTheErrorLineKeepTheirTextColour)
{
    TfmEditor* w = Doc(QStringLiteral("MMMMMMMM\nMMMMMMMM\nMMMMMMMM\nMMMMMMMM"), TTextEncoding::Cp1251);
    ASSERT_NE(w, nullptr);
    main_->show();
    TSynEdit* e = w->seEditor;
    w->ErrorLine = 2;
    w->IdenticalLines = {1, 3};
    w->RefreshSpecialLines();
    QApplication::processEvents();
    const QImage img = e->viewport()->grab().toImage();
    const int lineHeight = int(e->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0));
    auto count = [&](int line, auto test) {
        const long pos = e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line - 1);
        const int y0 = int(e->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos));
        const int x1 = int(e->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos + 8));
        const int x0 = int(e->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos));
        int n = 0;
        for (int y = y0; y < y0 + lineHeight && y < img.height(); ++y)
            for (int x = x0; x < x1 && x < img.width(); ++x)
                n += test(img.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    auto whitish = [](const QColor& c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; };
    auto dark = [](const QColor& c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; };
    EXPECT_GT(count(2, whitish), 0); // the error line: white text
    for (int line : {1, 3}) {
        EXPECT_EQ(count(line, whitish), 0) << line;
        EXPECT_GT(count(line, dark), 0) << line;
    }
}

namespace {

// Each tool on the line "abc жзи", as the small cases above pin it.
const char* const kLineResults[] = {"ABC ЖЗИ", "//abc жзи", "abc &#1078;&#1079;&#1080;", "abc zhzi", "фис жзи",
                                    "abc ;pb"};
const char* const kLine = "abc жзи";
constexpr int kBigLines = 100000; // over a megabyte: the rewrite runs off the window's thread

// The line `times` times, the last one without a line break: a block down
// to the end takes every line whole.
QString Repeated(const QString& line, int times)
{
    QString text;
    text.reserve((line.size() + 1) * times);
    for (int i = 0; i < times; ++i)
        text += (i ? QStringLiteral("\n") : QString()) + line;
    return text;
}

} // namespace

// Every tool over a whole page of more than a megabyte, selected by Ctrl+A
// to its end as a stream and as a column block, in both code pages, with
// and without scheme rules: the page afterwards is the line's own result on
// every line, a bookmark stays on its line, and one Ctrl+Z brings the page
// back. An empty page changes nothing.
TEST_F(TextToolTableTest, EveryToolOverABigPageGivesEachLinesOwnResult)
{
    ASSERT_TRUE(QDir().mkpath(SchemesDir()));
    QFile::copy(QStringLiteral(ZKL_SOURCE_DIR "/data/schemes/HTML.hlr"), SchemesDir() + QStringLiteral("/HTML.hlr"));
    const QString page = Repeated(U(kLine), kBigLines);
    struct Case {
        TTextEncoding enc;
        bool column;
        bool scheme; // the colouring changes no result: one tool is enough
    };
    const Case cases[] = {{TTextEncoding::Utf8, false, false}, {TTextEncoding::Cp1251, true, false},
                          {TTextEncoding::Cp1251, false, true}, {TTextEncoding::Utf8, true, true}};
    for (int tool = 0; tool < int(std::size(kLineResults)); ++tool) {
        for (const Case& c : cases) {
            if (c.scheme && tool != 1)
                continue;
            const std::string what = std::string(kTools[tool].name) + (c.column ? ", column" : ", stream") +
                                     (c.enc == TTextEncoding::Utf8 ? ", UTF-8" : ", Windows-1251") +
                                     (c.scheme ? ", HTML" : ", no scheme");
            TfmEditor* w = Doc(page, c.enc);
            ASSERT_NE(w, nullptr);
            w->SetLanguage(c.scheme ? 1 : 0);
            TSynEdit* e = w->seEditor;
            ASSERT_EQ(e->lexer() != nullptr, c.scheme) << what;
            e->SetCaretXY(1, 5000);
            QTest::keyClick(e, Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
            ASSERT_EQ(e->BookmarkLine(3), 5000) << what;
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            if (c.column) {
                Trigger("dxSelLine");
                Trigger("dxSelColumn");
            }
            RunTool(tool);
            EXPECT_TRUE(e->Text() == Repeated(U(kLineResults[tool]), kBigLines)) << what;
            EXPECT_EQ(e->BookmarkLine(3), 5000) << what;
            EXPECT_EQ(e->Encoding(), c.enc) << what;
            QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_TRUE(e->Text() == page) << what << ": one undo step";
            e->ClearBookmark(3);
            w->SetLanguage(0);
            e->SetSelectionMode(TSelectionMode::Normal);
        }
        for (TTextEncoding enc : {TTextEncoding::Cp1251, TTextEncoding::Utf8}) {
            TfmEditor* w = Doc(QString(), enc);
            QTest::keyClick(w->seEditor, Qt::Key_A, Qt::ControlModifier);
            RunTool(tool);
            EXPECT_EQ(w->seEditor->Text(), QString()) << kTools[tool].name;
            EXPECT_FALSE(w->seEditor->Modified()) << kTools[tool].name;
        }
    }
    ClearSharedSchemes();
}

// "&Отмена" in the progress window of a tool over a big page: the text,
// its modified mark and its undo history stay as they were.
TEST_F(TextToolTableTest, CancelInTheProgressWindowOfATextToolLeavesTheDocumentUntouched)
{
    const QString page = Repeated(U(kLine), kBigLines);
    for (bool column : {false, true}) {
        TfmEditor* w = Doc(page, TTextEncoding::Utf8);
        ASSERT_NE(w, nullptr);
        TSynEdit* e = w->seEditor;
        QTest::keyClick(e, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Q);
        e->SetModified(false);
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        if (column) {
            Trigger("dxSelLine");
            Trigger("dxSelColumn");
        }
        SetToolProgressDelay(0);
        bool clicked = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* p = main_->findChild<QProgressDialog*>(QStringLiteral("fmToolProgress"));
            if (!p || clicked || !p->isVisible())
                return;
            QPushButton* cancel = p->findChild<QPushButton*>();
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(cancel->text(), QStringLiteral("&Отмена"));
            QTest::mouseClick(cancel, Qt::LeftButton);
            clicked = true;
        });
        poll.start(0);
        Run<TfmComment>("dxComment", "rb2");
        poll.stop();
        SetToolProgressDelay(300);
        EXPECT_TRUE(clicked) << column;
        EXPECT_EQ(main_->findChild<QProgressDialog*>(QStringLiteral("fmToolProgress")), nullptr);
        EXPECT_TRUE(e->Text() == page + u'q') << column;
        EXPECT_FALSE(e->Modified()) << column;
        // The last step to undo is still the typed "q".
        QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(e->Text() == page) << column;
        e->SetSelectionMode(TSelectionMode::Normal);
    }
}

// Ctrl+Shift+I / Ctrl+Shift+U over a whole big page: every line shifted,
// a bookmark kept on its line also after Ctrl+Z, the progress window shown
// on the way; "&Отмена" there puts back the lines shifted so far, leaving
// the text, its modified mark and the last undo step as they were.
TEST_F(TextToolTableTest, ShiftingABigPageShowsProgressAndCancelPutsItBack)
{
    const QString page = Repeated(U(kLine), kBigLines);
    const QString shifted = Repeated(QStringLiteral("  ") + U(kLine), kBigLines);
    ASSERT_TRUE(QDir().mkpath(SchemesDir()));
    QFile::copy(QStringLiteral(ZKL_SOURCE_DIR "/data/schemes/HTML.hlr"), SchemesDir() + QStringLiteral("/HTML.hlr"));
    TfmEditor* w = Doc(page, TTextEncoding::Utf8);
    ASSERT_NE(w, nullptr);
    w->SetLanguage(1);
    TSynEdit* e = w->seEditor;
    ASSERT_NE(e->lexer(), nullptr);
    e->setIndentationsUseTabs(false);
    e->SetBlockIndent(2);
    e->SetCaretXY(1, 5000);
    QTest::keyClick(e, Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(e->BookmarkLine(3), 5000);
    QTest::keyClick(e, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Q);
    e->SetModified(false);
    SetToolProgressDelay(0);
    bool cancel = false, shown = false, part = false, parted = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* p = main_->findChild<QProgressDialog*>(QStringLiteral("fmToolProgress"));
        if (!p || !p->isVisible())
            return;
        shown = true;
        // Something parts the undo step on the way (a cancel must put back
        // the lines of both parts)...
        if (cancel && part && !parted && p->value() > 100) {
            e->SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
            e->SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
            parted = true;
        }
        // ...and the user stops it once more lines are shifted.
        if (cancel && p->value() > 300)
            QTest::mouseClick(p->findChild<QPushButton*>(), Qt::LeftButton);
    });
    poll.start(0);
    const QString typed = page + u'q';
    const QString typedShifted = shifted + u'q';
    // Shifted right, then back left, each to the end.
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(e->Text() == typedShifted);
    EXPECT_EQ(e->BookmarkLine(3), 5000);
    shown = false;
    QTest::keyClick(e, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(e->Text() == typed);
    QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(e->Text() == typedShifted) << "one undo step a shift";
    QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(e->Text() == typed);
    EXPECT_EQ(e->BookmarkLine(3), 5000);
    EXPECT_FALSE(e->Modified());
    // Stopped on the way.
    cancel = true;
    shown = false;
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(shown);
    EXPECT_EQ(main_->findChild<QProgressDialog*>(QStringLiteral("fmToolProgress")), nullptr);
    EXPECT_TRUE(e->Text() == typed);
    EXPECT_FALSE(e->Modified());
    EXPECT_EQ(e->BookmarkLine(3), 5000);
    QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(e->Text() == page) << "the last step to undo is still the typed q";
    QTest::keyClick(e, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Q);
    // Stopped with the undo step parted meanwhile: the lines are still put
    // back.
    part = true;
    shown = false;
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    poll.stop();
    SetToolProgressDelay(300);
    EXPECT_TRUE(shown && parted);
    EXPECT_TRUE(e->Text() == typed);
    EXPECT_EQ(e->BookmarkLine(3), 5000);
}
