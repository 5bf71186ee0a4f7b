// A document window's editor coloured from the scheme of its language: every
// language colours its words, a change of language restyles, the user's
// font survives the options, and "collapse all" folds what was never shown.
#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <tuple>
#include <vector>

#include "core/editor/SynEdit.h"
#include "app/document/DocumentWindow.h"
#include "core/Routines.h"
#include "highlight/HighlightScheme.h"
#include "highlight/SynUniLexer.h"
#include "platform/CodePage.h"
#include "tests/support/SchemeWindows.h"
#include "tests/support/TestEnv.h"

using namespace zkl;
using B = QsciScintillaBase;

namespace {

struct Look {
    long fore = 0, back = 0;
    bool bold = false, italic = false;
    bool operator==(const Look&) const = default;
};

class EditorHighlightTest : public test::SchemeWindows {
protected:
    static void StyleAll(TSynEdit* e) { e->SendScintilla(B::SCI_COLOURISE, 0UL, -1L); }

    // The look drawn at the first character of `word` in the text.
    static Look LookOf(TSynEdit* e, const QString& word)
    {
        const int index = e->Text().indexOf(word);
        EXPECT_GE(index, 0) << word.toStdString();
        const long pos = e->CharIndexToPos(index);
        const int style = int(e->SendScintilla(B::SCI_GETSTYLEAT, static_cast<unsigned long>(pos)));
        Look l;
        l.fore = e->SendScintilla(B::SCI_STYLEGETFORE, static_cast<unsigned long>(style));
        l.back = e->SendScintilla(B::SCI_STYLEGETBACK, static_cast<unsigned long>(style));
        l.bold = e->SendScintilla(B::SCI_STYLEGETBOLD, static_cast<unsigned long>(style)) != 0;
        l.italic = e->SendScintilla(B::SCI_STYLEGETITALIC, static_cast<unsigned long>(style)) != 0;
        return l;
    }

    static QString StyleFont(TSynEdit* e, int style)
    {
        char family[256] = {};
        e->SendScintilla(B::SCI_STYLEGETFONT, static_cast<unsigned long>(style), family);
        return QString::fromUtf8(family);
    }
};

// A line of each language: a word the scheme colours and a word it leaves
// plain (or colours otherwise).
struct LanguageCase {
    int lang;
    const char* text;
    const char* coloured;
    const char* plain;
};

const LanguageCase kLanguages[] = {
    {1, "<html>\n<body class=\"main\">\nПривет, мир\n</body>\n</html>\n", "<body", "Привет"},
    {2, "<?xml version=\"1.0\"?>\n<root>\n  <!-- заметка -->\n  текст\n</root>\n", "<!--", "текст"},
    {3, "#VRML V2.0 utf8\nTransform {\n  children [ Shape { } ]\n}\n# заметка\n", "# заметка", "[ Shape"},
    {4, "#!/usr/bin/perl\nmy $count = 0;\nwhile ($count < 3) { print \"x\"; }\n", "while", "3"},
    {5, "public class Main {\n  int counter = 0; // заметка\n}\n", "public", "Main"},
    {6, "function add(a, b) {\n  return a + b; // сумма\n}\n", "function", "add"},
    {7, "Dim total\ntotal = 1 ' заметка\n", "Dim", "total"},
    {8, "/* заметка */\nbody { color: red; }\n", "/* заметка", "{ color"},
    {9, "<?php\n$name = 'мир';\necho \"Привет\";\n?>\n", "echo", " = "},
};

TEST_F(EditorHighlightTest, EveryLanguageColoursItsWords)
{
    for (const LanguageCase& c : kLanguages) {
        SCOPED_TRACE(c.lang);
        TfmEditor* w = Window(QString::fromUtf8(c.text), c.lang);
        ASSERT_TRUE(w->HighlighterEnabled);
        ASSERT_EQ(w->LangCode(), c.lang);
        auto* lexer = qobject_cast<TSynUniLexer*>(w->seEditor->lexer());
        ASSERT_NE(lexer, nullptr);
        StyleAll(w->seEditor);
        EXPECT_NE(LookOf(w->seEditor, QString::fromUtf8(c.coloured)), LookOf(w->seEditor, QString::fromUtf8(c.plain)));
    }
}

// The view sent to the end of a big page whose first line was just changed
// (by Ctrl+End, or drawn there after a replace-all over it): some lines are
// styled at once and never the whole text, the lines shown take their
// colours a moment later, and a command's styling (even one run inside a
// paint, by the handlers of its interface update) is done whole.
TEST_F(EditorHighlightTest, TheViewFarBelowTheStyledTextWaitsForNoWholeStyling)
{
    QString page;
    while (page.size() < 6 * 1024 * 1024)
        page += QStringLiteral("<div class=\"item\"><b>Цена</b>: 100</div>\n");
    TfmEditor* w = Window(page, 1);
    TSynEdit* e = w->seEditor;
    w->resize(800, 600);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    StyleAll(e);
    const long length = e->SendScintilla(B::SCI_GETLENGTH);
    ASSERT_EQ(e->SendScintilla(B::SCI_GETENDSTYLED), length);
    const int tag = int(e->SendScintilla(B::SCI_GETSTYLEAT, 1UL)); // "div" of the first line
    const long lastTag = e->SendScintilla(B::SCI_POSITIONFROMLINE, e->SendScintilla(B::SCI_GETLINECOUNT) - 2) + 1;
    long inserted = 0;
    const auto editTheTop = [&] {
        e->SendScintilla(B::SCI_INSERTTEXT, 0UL, " ");
        ++inserted;
        ASSERT_LE(e->SendScintilla(B::SCI_GETENDSTYLED), 1);
    };
    const auto colouredSoon = [&] {
        EXPECT_LT(e->SendScintilla(B::SCI_GETENDSTYLED), 2L * 1024 * 1024);
        EXPECT_TRUE(QTest::qWaitFor([&] { return e->SendScintilla(B::SCI_GETENDSTYLED) > lastTag + inserted; }, 120000));
        EXPECT_EQ(int(e->SendScintilla(B::SCI_GETSTYLEAT, static_cast<unsigned long>(lastTag + inserted))), tag);
    };

    e->setFocus();
    QTest::keyClick(e, Qt::Key_Home, Qt::ControlModifier);
    editTheTop();
    QTest::keyClick(e, Qt::Key_End, Qt::ControlModifier);
    colouredSoon();

    editTheTop();
    e->viewport()->repaint();
    colouredSoon();

    editTheTop();
    StyleAll(e);
    EXPECT_EQ(e->SendScintilla(B::SCI_GETENDSTYLED), length + inserted);

    editTheTop();
    long styledInUpdate = -1;
    const auto link = QObject::connect(e, &QsciScintillaBase::SCN_UPDATEUI, e, [&](int) {
        if (styledInUpdate >= 0)
            return;
        e->SendScintilla(B::SCI_COLOURISE, 0UL, -1L);
        styledInUpdate = e->SendScintilla(B::SCI_GETENDSTYLED);
    });
    e->viewport()->repaint();
    QObject::disconnect(link);
    EXPECT_EQ(styledInUpdate, length + inserted);
}

TEST_F(EditorHighlightTest, DocumentsOfOneLanguageShareOneScheme)
{
    TfmEditor* a = Window(QStringLiteral("var a = 1;\n"), 6);
    TfmEditor* b = Window(QStringLiteral("var b = 2;\n"), 6);
    TfmEditor* css = Window(QStringLiteral("p { }\n"), 8);
    auto* la = qobject_cast<TSynUniLexer*>(a->seEditor->lexer());
    auto* lb = qobject_cast<TSynUniLexer*>(b->seEditor->lexer());
    auto* lc = qobject_cast<TSynUniLexer*>(css->seEditor->lexer());
    ASSERT_TRUE(la && lb && lc);
    EXPECT_NE(la, lb);
    EXPECT_EQ(la->Scheme(), lb->Scheme());
    EXPECT_NE(la->Scheme(), lc->Scheme());
}

TEST_F(EditorHighlightTest, SwitchingLanguageRestyles)
{
    const QString text = QStringLiteral("<p>function x() { return 1; }</p>\n");
    TfmEditor* w = Window(text, 1);
    StyleAll(w->seEditor);
    const Look tagAsHtml = LookOf(w->seEditor, QStringLiteral("<p>"));
    ASSERT_NE(tagAsHtml, LookOf(w->seEditor, QStringLiteral("x()")));

    // Plain text: nothing is coloured any more.
    w->SetLanguage(0);
    EXPECT_EQ(w->seEditor->lexer(), nullptr);
    StyleAll(w->seEditor);
    EXPECT_EQ(LookOf(w->seEditor, QStringLiteral("<p>")), LookOf(w->seEditor, QStringLiteral("x()")));
    EXPECT_EQ(LookOf(w->seEditor, QStringLiteral("function")), LookOf(w->seEditor, QStringLiteral("x()")));

    // JavaScript colours its keyword, not the tag.
    w->SetLanguage(6);
    StyleAll(w->seEditor);
    EXPECT_NE(LookOf(w->seEditor, QStringLiteral("function")), LookOf(w->seEditor, QStringLiteral("x()")));

    w->SetLanguage(1);
    StyleAll(w->seEditor);
    EXPECT_EQ(LookOf(w->seEditor, QStringLiteral("<p>")), tagAsHtml);
}

TEST_F(EditorHighlightTest, UserFontSurvivesOptionsAndScheme)
{
    TfmEditor* w = Window(QStringLiteral("<html>\n<b>жирный</b>\n</html>\n"), 1);
    StyleAll(w->seEditor);
    const QString userFont = StyleFont(w->seEditor, B::STYLE_DEFAULT);
    ASSERT_FALSE(userFont.isEmpty());
    const long userSize = w->seEditor->SendScintilla(B::SCI_STYLEGETSIZE, B::STYLE_DEFAULT);
    const Look tag = LookOf(w->seEditor, QStringLiteral("<b>"));
    const int tagStyle = int(w->seEditor->SendScintilla(
        B::SCI_GETSTYLEAT, static_cast<unsigned long>(w->seEditor->CharIndexToPos(w->seEditor->Text().indexOf(u"<b>")))));
    EXPECT_EQ(StyleFont(w->seEditor, tagStyle), userFont);
    EXPECT_EQ(w->seEditor->SendScintilla(B::SCI_STYLEGETSIZE, static_cast<unsigned long>(tagStyle)), userSize);

    // The options clear every style; the scheme's colours come back on the
    // user's font.
    w->ApplyEditorOptions();
    StyleAll(w->seEditor);
    EXPECT_EQ(LookOf(w->seEditor, QStringLiteral("<b>")), tag);
    EXPECT_EQ(StyleFont(w->seEditor, tagStyle), userFont);
    EXPECT_EQ(w->seEditor->SendScintilla(B::SCI_STYLEGETSIZE, static_cast<unsigned long>(tagStyle)), userSize);
}

// The gutter and brace styles are the options', not the scheme's: attaching,
// switching or removing a scheme leaves them alone.
TEST_F(EditorHighlightTest, SchemeLeavesGutterAndBraceStylesAlone)
{
    TfmEditor* w = Window(QStringLiteral("<p>(a)</p>\n"), 0);
    TSynEdit* e = w->seEditor;
    auto gutter = [e] {
        return std::make_tuple(e->SendScintilla(B::SCI_STYLEGETSIZE, B::STYLE_LINENUMBER),
                               e->SendScintilla(B::SCI_STYLEGETFORE, B::STYLE_LINENUMBER),
                               e->SendScintilla(B::SCI_STYLEGETBACK, B::STYLE_LINENUMBER),
                               e->SendScintilla(B::SCI_STYLEGETFORE, B::STYLE_BRACELIGHT),
                               e->SendScintilla(B::SCI_STYLEGETBACK, B::STYLE_BRACELIGHT));
    };
    w->ApplyEditorOptions();
    const auto plain = gutter();
    EXPECT_EQ(std::get<0>(plain), 8); // the gutter's own small font
    EXPECT_EQ(std::get<3>(plain), 0x0000FF); // red matched braces
    for (int lang : {1, 6, 0, 1}) {
        SCOPED_TRACE(lang);
        w->SetLanguage(lang);
        EXPECT_EQ(gutter(), plain);
        w->ApplyEditorOptions();
        EXPECT_EQ(gutter(), plain);
    }
}

TEST_F(EditorHighlightTest, CollapseAllFoldsLinesNeverShown)
{
    // A long page whose last blocks lie far below anything ever painted.
    QString text = QStringLiteral("<html>\n<body>\n");
    for (int i = 0; i < 1500; ++i)
        text += QStringLiteral("<div class=\"b%1\">\n  <p>строка %1</p>\n</div>\n").arg(i);
    text += QStringLiteral("</body>\n</html>\n");
    TfmEditor* w = Window(text, 1);
    TSynEdit* e = w->seEditor;
    const int lastDiv = e->lines() - 6; // "<div ...>" of the last block
    ASSERT_TRUE(e->LineText(lastDiv + 1).startsWith(QStringLiteral("<div")));

    w->CollapseAllFolds();
    const unsigned long line = static_cast<unsigned long>(lastDiv);
    EXPECT_TRUE(e->SendScintilla(B::SCI_GETFOLDLEVEL, line) & B::SC_FOLDLEVELHEADERFLAG);
    EXPECT_FALSE(e->SendScintilla(B::SCI_GETFOLDEXPANDED, line));
    EXPECT_FALSE(e->SendScintilla(B::SCI_GETLINEVISIBLE, line + 1));
    // The outermost fold is collapsed too: the page shows its first line.
    EXPECT_FALSE(e->SendScintilla(B::SCI_GETLINEVISIBLE, 2UL));
}

// Both commands leave every line and node as folding each node on its own
// does (the component's line-by-line fold, judged on a twin window), on
// pages whose folds nest, and on a page whose outermost fold starts one level
// in (no outer fold hides it).
TEST_F(EditorHighlightTest, FoldingAllAgreesWithFoldingEachNode)
{
    const QString nested = [] {
        QString text = QStringLiteral("<html>\n<head>\n<style>\n@media print {\n  a {\n    color: red;\n  }\n}\n</style>\n"
                                      "<script>\nfunction f() {\n  if (x) {\n    y();\n  }\n}\n</script>\n</head>\n<body>\n");
        for (int i = 0; i < 50; ++i)
            text += QStringLiteral("<div>\n  <ul>\n    <li>%1</li>\n  </ul>\n</div>\n").arg(i);
        return text + QStringLiteral("</body>\n</html>\n");
    }();
    constexpr int base = B::SC_FOLDLEVELBASE, head = B::SC_FOLDLEVELHEADERFLAG;
    const struct {
        QString text;
        int lang;
        std::vector<int> levels;
    } pages[] = {
        {nested, 1, {}},
        {QStringLiteral("a {\n  color: red;\n}\n@media print {\n  b {\n    margin: 0;\n  }\n}\n"), 8, {}},
        {QStringLiteral("function f() {\n  if (x) {\n    y();\n  }\n}\nvar o = {\n  a: 1\n};\n"), 6, {}},
        {QStringLiteral("a\nb\nc\nd\ne\nf\ng\n"), 0,
         {base, (base + 1) | head, (base + 2) | head, base + 3, base + 2, base + 1, base}},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.lang);
        TSynEdit* e = Window(page.text, page.lang)->seEditor;
        TSynEdit* judge = Window(page.text, page.lang)->seEditor;
        auto state = [](TSynEdit* ed) {
            QString lines;
            for (unsigned long l = 0; l < static_cast<unsigned long>(ed->lines()); ++l) {
                const bool header = ed->SendScintilla(B::SCI_GETFOLDLEVEL, l) & B::SC_FOLDLEVELHEADERFLAG;
                lines += QLatin1Char(ed->SendScintilla(B::SCI_GETLINEVISIBLE, l) ? 'v' : 'h');
                lines += QLatin1Char(!header ? '.' : ed->SendScintilla(B::SCI_GETFOLDEXPANDED, l) ? '+' : '-');
            }
            return lines;
        };
        judge->SendScintilla(B::SCI_COLOURISE, 0UL, -1L);
        e->SendScintilla(B::SCI_COLOURISE, 0UL, -1L);
        if (page.lang == 0) // no rules: levels set by hand, the first fold one level in
            for (TSynEdit* ed : {e, judge})
                for (int l = 0; l < int(page.levels.size()); ++l)
                    ed->SendScintilla(B::SCI_SETFOLDLEVEL, static_cast<unsigned long>(l), long(page.levels[l]));
        for (unsigned long l = 0; l < static_cast<unsigned long>(judge->lines()); ++l)
            if (judge->SendScintilla(B::SCI_GETFOLDLEVEL, l) & B::SC_FOLDLEVELHEADERFLAG)
                judge->SendScintilla(B::SCI_FOLDLINE, l, 0L);
        ASSERT_TRUE(state(judge).contains(QLatin1Char('-')));
        // The caret on the last line the folds hide: it goes to the end of
        // the shown line that folds it.
        const unsigned long inside = static_cast<unsigned long>(state(judge).lastIndexOf(QLatin1Char('h')) / 2);
        e->SendScintilla(B::SCI_GOTOPOS, e->SendScintilla(B::SCI_POSITIONFROMLINE, inside));
        CollapseAllFolds(e);
        EXPECT_EQ(state(e), state(judge));
        const long caret = e->SendScintilla(B::SCI_GETCURRENTPOS);
        const auto caretLine = static_cast<unsigned long>(e->SendScintilla(B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret)));
        EXPECT_TRUE(e->SendScintilla(B::SCI_GETLINEVISIBLE, caretLine));
        EXPECT_EQ(caret, e->SendScintilla(B::SCI_GETLINEENDPOSITION, caretLine));
        EXPECT_LT(caretLine, inside);

        for (unsigned long l = 0; l < static_cast<unsigned long>(judge->lines()); ++l)
            judge->SendScintilla(B::SCI_FOLDLINE, l, 1L);
        ExpandAllFolds(e);
        ASSERT_FALSE(state(judge).contains(QLatin1Char('-')) || state(judge).contains(QLatin1Char('h')));
        EXPECT_EQ(state(e), state(judge));
    }
}

TEST_F(EditorHighlightTest, EditedFoldHeadersKeepTheFoldMarginTrue)
{
    TfmEditor* w = Window(QStringLiteral("a {\n  color: red;\n}\nb {\n  margin: 0;\n}\n"), 8);
    TSynEdit* e = w->seEditor;
    StyleAll(e);
    auto visible = [e](unsigned long line) { return e->SendScintilla(B::SCI_GETLINEVISIBLE, line) != 0; };
    auto header = [e](unsigned long line) {
        return (e->SendScintilla(B::SCI_GETFOLDLEVEL, line) & B::SC_FOLDLEVELHEADERFLAG) != 0;
    };
    ASSERT_TRUE(header(0));
    ASSERT_TRUE(header(3));
    e->foldLine(0);
    e->foldLine(3);
    ASSERT_FALSE(visible(1));
    ASSERT_FALSE(visible(4));

    // A block put around the second rule: its header moves one level in and
    // stays folded.
    e->SendScintilla(B::SCI_INSERTTEXT, static_cast<unsigned long>(e->SendScintilla(B::SCI_POSITIONFROMLINE, 3UL)), "@media print {\n");
    e->SendScintilla(B::SCI_INSERTTEXT, static_cast<unsigned long>(e->SendScintilla(B::SCI_GETLENGTH)), "}\n");
    StyleAll(e);
    EXPECT_TRUE(header(4));
    EXPECT_FALSE(e->SendScintilla(B::SCI_GETFOLDEXPANDED, 4UL));
    EXPECT_FALSE(visible(5));

    // The brace of the first rule deleted: the line is no fold header any
    // more, and the lines it hid come back rather than stay out of reach.
    const long brace = 2; // "a {"
    e->SendScintilla(B::SCI_DELETERANGE, static_cast<unsigned long>(brace), 1L);
    StyleAll(e);
    EXPECT_FALSE(header(0));
    EXPECT_TRUE(visible(1));
    EXPECT_TRUE(visible(2));
}

TEST_F(EditorHighlightTest, ReloadedSchemeRestylesEveryDocumentOfTheLanguage)
{
    const QString text = QStringLiteral("function f() { return 1; }\n");
    TfmEditor* a = Window(text, 6);
    TfmEditor* b = Window(text, 6);
    StyleAll(a->seEditor);
    StyleAll(b->seEditor);
    const Look before = LookOf(a->seEditor, QStringLiteral("function"));

    // The designer saves the scheme with the keywords in another colour.
    const QString file = SchemesDir() + QStringLiteral("/JS.hlr");
    TSynUniSyn syn;
    syn.LoadFromFile(file);
    int changed = 0;
    std::vector<TSynRange*> todo{syn.RootRange.get()};
    while (!todo.empty()) {
        TSynRange* r = todo.back();
        todo.pop_back();
        for (auto& k : r->KeyLists)
            if (std::find(k->Words.begin(), k->Words.end(), "function") != k->Words.end()) {
                k->Attributes->Foreground = 0x0080FF;
                ++changed;
            }
        for (auto& s : r->Ranges)
            todo.push_back(s.get());
    }
    ASSERT_GT(changed, 0);
    syn.SaveToFile(file);

    a->ReloadScheme();
    for (TfmEditor* w : {a, b}) {
        StyleAll(w->seEditor);
        const Look after = LookOf(w->seEditor, QStringLiteral("function"));
        EXPECT_NE(after, before);
        EXPECT_EQ(after.fore, 0x0080FF);
    }
}

// A scheme file that is there but broken: the user is told once which scheme
// and why, the documents of that language stay plain and usable, and a
// repaired file colours again. A missing file stays silent.
struct BrokenSchemeCase {
    const char* name;
    std::function<QByteArray()> bytes;
    const char* reason; // part of the loader's reason shown
};

class BrokenSchemeFile : public EditorHighlightTest, public ::testing::WithParamInterface<BrokenSchemeCase> {};

TEST_P(BrokenSchemeFile, ToldOnceAndTheDocumentStaysUsable)
{
    const QString file = SchemesDir() + QStringLiteral("/HTML.hlr");
    QFile good(file);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray goodBytes = good.readAll();
    good.close();
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray bytes = GetParam().bytes();
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    zkl::test::MessageRecorder boxes;
    TfmEditor* a = Window(QStringLiteral("<html>\n<body>текст</body>\n</html>\n"), 1);
    TfmEditor* b = Window(QStringLiteral("<p>ещё</p>\n"), 1);
    a->ReloadScheme();
    ASSERT_EQ(boxes.shown().size(), 1u);
    const QString text = boxes.shown()[0].text;
    EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Warning);
    EXPECT_TRUE(text.contains(QStringLiteral("\"HTML\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(file)) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(GetParam().reason))) << text.toStdString();
    for (TfmEditor* w : {a, b}) {
        EXPECT_FALSE(w->HighlighterEnabled);
        EXPECT_EQ(w->seEditor->lexer(), nullptr);
        // Still an editor: typing, styling and undo work.
        w->seEditor->SendScintilla(B::SCI_INSERTTEXT, 0UL, "<div>");
        StyleAll(w->seEditor);
        EXPECT_TRUE(w->seEditor->Text().startsWith(QStringLiteral("<div>")));
        w->seEditor->SendScintilla(B::SCI_UNDO);
        EXPECT_FALSE(w->seEditor->Text().startsWith(QStringLiteral("<div>")));
    }

    // Repaired: a new document of the language is coloured, without a word.
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(goodBytes);
    }
    TfmEditor* c = Window(QStringLiteral("<b>x</b>\n"), 1);
    EXPECT_TRUE(c->HighlighterEnabled);
    EXPECT_NE(c->seEditor->lexer(), nullptr);
    EXPECT_EQ(boxes.shown().size(), 1u);

    // A missing scheme is silent.
    ASSERT_TRUE(QFile::remove(SchemesDir() + QStringLiteral("/CSS.hlr")));
    TfmEditor* d = Window(QStringLiteral("p { }\n"), 8);
    EXPECT_FALSE(d->HighlighterEnabled);
    EXPECT_EQ(boxes.shown().size(), 1u);
}

std::vector<BrokenSchemeCase> BrokenSchemeCases()
{
    return {
        {"RandomBytes",
         [] {
             QByteArray b(64 * 1024, '\0');
             QRandomGenerator rnd(1812);
             for (char& c : b)
                 c = char(rnd.bounded(256));
             return b;
         },
         "не является правильным XML"},
        {"Truncated",
         [] {
             QFile f(QStringLiteral(ZKL_SOURCE_DIR "/data/schemes/HTML.hlr"));
             f.open(QIODevice::ReadOnly);
             const QByteArray all = f.readAll();
             return all.left(all.size() / 2);
         },
         "не является правильным XML"},
        {"Empty", [] { return QByteArray(); }, "не является правильным XML"},
        {"FortyMegabytes",
         [] {
             QByteArray b = "<UniHighlighter version=\"1.8\"><Range Name=\"Root\">";
             b += QByteArray(40 * 1024 * 1024, ' ');
             return b + "</Range></UniHighlighter>";
         },
         "слишком велик"},
        {"NestedDeep",
         [] {
             QByteArray b = "<UniHighlighter version=\"1.8\">";
             b += QByteArray("<Range>").repeated(100000);
             b += QByteArray("</Range>").repeated(100000);
             return b + "</UniHighlighter>";
         },
         "вложены друг в друга слишком глубоко"},
    };
}

INSTANTIATE_TEST_SUITE_P(EditorHighlight, BrokenSchemeFile, ::testing::ValuesIn(BrokenSchemeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
