// The editor adapter: styles and fold levels in a real QScintilla editor,
// and the differential test — a document styled whole must look exactly
// like the same document reached through a series of edits.
#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "highlight/HighlightScheme.h"
#include "highlight/SynUniLexer.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <set>

using namespace zkl;
using B = QsciScintillaBase;

namespace {

std::shared_ptr<THighlightScheme> HtmlScheme()
{
    auto syn = std::make_shared<TSynUniSyn>();
    syn->LoadFromFile(zkl::test::DataPath(QStringLiteral("highlight/html.hlr")));
    return std::make_shared<THighlightScheme>(syn);
}

QString SampleDocument(int blocks)
{
    QString t;
    for (int i = 0; i < blocks; ++i) {
        t += QStringLiteral("<html>\n<head><title>Страница %1</title>\n<style>\n/* стиль */\np { color: #ff0000; margin: 1px }\n"
                            "</style>\n</head>\n<body class=\"main\">\n<!-- комментарий\n  на двух строках -->\n"
                            "<div id='a%1'>Текст &amp; ещё «кавычки»\n<table><tr><td>1</td></tr></table>\n</div>\n"
                            "<?php\n$x = %1; // число\nif ($x > 0) {\n  echo \"Привет, $x\";\n} else {\n  /* нет */\n}\n?>\n"
                            "<script>\nfunction f(a) {\n  return 'x' + a; /* c */\n}\n</script>\n</body>\n</html>\n")
                 .arg(i);
    }
    return t;
}

struct Snapshot {
    std::vector<int> styles;
    std::vector<int> folds;
};

// Styles what is not styled yet, as painting does. (SCI_COLOURISE from 0
// would restyle the whole document and hide the bugs of incremental work.)
void StyleUpTo(QsciScintilla& ed, long upTo)
{
    const long from = ed.SendScintilla(B::SCI_GETENDSTYLED);
    ed.SendScintilla(B::SCI_COLOURISE, static_cast<unsigned long>(from), upTo);
}

Snapshot Take(QsciScintilla& ed)
{
    StyleUpTo(ed, -1);
    Snapshot s;
    const long len = ed.SendScintilla(B::SCI_GETLENGTH);
    s.styles.reserve(size_t(len));
    for (long p = 0; p < len; ++p)
        s.styles.push_back(int(ed.SendScintilla(B::SCI_GETSTYLEAT, static_cast<unsigned long>(p))));
    for (int l = 0; l < ed.lines(); ++l)
        s.folds.push_back(int(ed.SendScintilla(B::SCI_GETFOLDLEVEL, static_cast<unsigned long>(l))));
    return s;
}

// Compares line by line, so a failure names the first line that differs.
void ExpectSame(QsciScintilla& ed, const Snapshot& whole, const Snapshot& edited)
{
    ASSERT_EQ(whole.styles.size(), edited.styles.size());
    ASSERT_EQ(whole.folds.size(), edited.folds.size());
    for (int l = 0; l < ed.lines(); ++l) {
        const long a = ed.SendScintilla(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(l));
        const long b = ed.SendScintilla(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(l + 1));
        const long e = b < a ? long(whole.styles.size()) : b;
        std::vector<int> x(whole.styles.begin() + a, whole.styles.begin() + e);
        std::vector<int> y(edited.styles.begin() + a, edited.styles.begin() + e);
        ASSERT_EQ(x, y) << "styles differ on line " << l << ": " << ed.text(l).toStdString();
        ASSERT_EQ(whole.folds[size_t(l)], edited.folds[size_t(l)]) << "fold level differs on line " << l;
    }
}

std::unique_ptr<QsciScintilla> NewEditor(const std::shared_ptr<THighlightScheme>& scheme, const QString& text)
{
    auto ed = std::make_unique<QsciScintilla>();
    ed->setUtf8(true);
    ed->resize(600, 400);
    ed->setText(text);
    AttachHighlighter(ed.get(), scheme);
    return ed;
}

TEST(Lexer, StylesFollowTokensOverUtf8Text)
{
    auto scheme = HtmlScheme();
    auto ed = NewEditor(scheme, QStringLiteral("Привет <b>жир</b> &amp; текст\n<!-- а\nб --> в"));
    const Snapshot s = Take(*ed);
    auto styleOfLook = [&](const char* name) {
        for (int i = 0; i < scheme->StyleCount(); ++i)
            if (scheme->StyleLook(i).Foreground
                == (std::string(name) == "tag" ? 128 : std::string(name) == "comment" ? 8421504 : 32768))
                return THighlightScheme::StyleNumber(i);
        return -1;
    };
    const QByteArray utf = ed->text().toUtf8();
    // "Привет " is 13 UTF-8 bytes; the tag begins right after them.
    EXPECT_EQ(s.styles[13], styleOfLook("tag"));
    EXPECT_EQ(s.styles[0], scheme->DefaultStyle());
    EXPECT_EQ(s.styles[1], scheme->DefaultStyle()); // both bytes of "П"
    const int amp = int(utf.indexOf("&amp;"));
    EXPECT_EQ(s.styles[size_t(amp)], styleOfLook("entity"));
    const int comment = int(utf.indexOf("<!--"));
    const int after = int(utf.indexOf(" в"));
    EXPECT_EQ(s.styles[size_t(comment)], styleOfLook("comment"));
    EXPECT_EQ(s.styles[size_t(after - 2)], styleOfLook("comment")); // "б --" on the next line
    EXPECT_EQ(s.styles[size_t(after + 1)], scheme->DefaultStyle());
    EXPECT_EQ(ed->lexer()->wordCharacters(), scheme->Syn().WordCharacters());
}

TEST(Lexer, FoldLevelsComeFromTheBlock)
{
    auto scheme = HtmlScheme();
    auto ed = NewEditor(scheme, QStringLiteral("<div>\n<script>\nif (a) {\nb();\n}\n</script>\n</div>\n"));
    const Snapshot s = Take(*ed);
    const int base = 0x400, header = 0x2000;
    const std::vector<int> expected = {base | header, (base + 1) | header, (base + 2) | header, base + 3, base + 3,
                                       base + 2, base + 1, base};
    EXPECT_EQ(s.folds, expected);
}

// Texts that open or close ranges and folds in the languages we colour.
// The lexer finds the lines of a styled range itself: CR LF, LF and CR
// (and a mix of them) break lines as the widget does, so every line gets
// the same styles, state and fold level whatever ends it.
TEST(Lexer, EveryKindOfLineBreakStylesAlike)
{
    const auto scheme = HtmlScheme();
    const QString lf = SampleDocument(3);
    QString mixed;
    const QStringList lines = lf.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        mixed += lines[i] + (i + 1 == lines.size() ? QString() : QStringList{"\r\n", "\r", "\n"}[i % 3]);
    QString crlf = lf;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    QString cr = lf;
    cr.replace(QLatin1Char('\n'), QLatin1Char('\r'));

    struct Line {
        std::vector<int> styles;
        long state, fold;
        bool operator==(const Line&) const = default;
    };
    auto linesOf = [&](const QString& text) {
        auto ed = NewEditor(scheme, text);
        StyleUpTo(*ed, -1);
        std::vector<Line> out;
        for (int l = 0; l < ed->lines(); ++l) {
            Line x;
            const long a = ed->SendScintilla(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(l));
            const long e = ed->SendScintilla(B::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(l));
            for (long p = a; p < e; ++p)
                x.styles.push_back(int(ed->SendScintilla(B::SCI_GETSTYLEAT, static_cast<unsigned long>(p))));
            x.state = ed->SendScintilla(B::SCI_GETLINESTATE, static_cast<unsigned long>(l));
            x.fold = ed->SendScintilla(B::SCI_GETFOLDLEVEL, static_cast<unsigned long>(l));
            out.push_back(std::move(x));
        }
        return out;
    };
    const auto expected = linesOf(lf);
    ASSERT_EQ(expected.size(), size_t(lines.size()));
    for (const QString* text : {&crlf, &cr, &mixed}) {
        const auto got = linesOf(*text);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t l = 0; l < got.size(); ++l)
            ASSERT_EQ(got[l], expected[l]) << "line " << l << ": " << lines[int(l)].toStdString();
    }
}

const QStringList kPastes = {QStringLiteral("<!-- открыт\n"), QStringLiteral("/* "), QStringLiteral("<?php {\n"),
                             QStringLiteral("\"строка\n"), QStringLiteral("<script>\n"), QStringLiteral("}\n"),
                             QStringLiteral("-->"), QStringLiteral("?>"), QStringLiteral("</div>\n<div>"),
                             QStringLiteral("'"), QStringLiteral("*/\n"), QStringLiteral("End Sub\n"),
                             QStringLiteral("# заметка\n"), QStringLiteral("<![CDATA["), QStringLiteral("<style>\n"),
                             QStringLiteral("</script >"), QStringLiteral("</STYLE>")};

// Inserts, deletes, pastes and undoes at random places, painting a window
// around each edit as the screen would.
void RandomEdits(QsciScintilla& ed, unsigned seed, int steps)
{
    QRandomGenerator rnd(seed);
    const QStringList& pastes = kPastes;
    for (int step = 0; step < steps; ++step) {
        const long len = ed.SendScintilla(B::SCI_GETLENGTH);
        long pos = long(rnd.bounded(int(len + 1)));
        // Never split a UTF-8 sequence.
        pos = ed.SendScintilla(B::SCI_POSITIONBEFORE, static_cast<unsigned long>(pos + 1));
        switch (rnd.bounded(4)) {
        case 0: {
            const QByteArray t = pastes[int(rnd.bounded(int(pastes.size())))].toUtf8();
            ed.SendScintilla(B::SCI_INSERTTEXT, static_cast<unsigned long>(pos), t.constData());
            break;
        }
        case 1: {
            const long end = ed.SendScintilla(B::SCI_POSITIONRELATIVE, static_cast<unsigned long>(pos),
                                               long(rnd.bounded(1, 40)));
            if (end > pos)
                ed.SendScintilla(B::SCI_DELETERANGE, static_cast<unsigned long>(pos), end - pos);
            break;
        }
        case 2:
            ed.SendScintilla(B::SCI_INSERTTEXT, static_cast<unsigned long>(pos), "x");
            break;
        default:
            ed.SendScintilla(B::SCI_UNDO);
            break;
        }
        // Paint a window around the edit, as the screen would.
        const long upTo = std::min(ed.SendScintilla(B::SCI_GETLENGTH), pos + long(rnd.bounded(50, 3000)));
        StyleUpTo(ed, upTo);
    }
}

class WholeVersusEdited : public ::testing::TestWithParam<unsigned> {};

TEST_P(WholeVersusEdited, SameStylesAndFoldsAfterRandomEdits)
{
    auto scheme = HtmlScheme();
    auto ed = NewEditor(scheme, SampleDocument(6));
    StyleUpTo(*ed, 2000); // as if the top was painted
    RandomEdits(*ed, GetParam(), 150);
    const Snapshot edited = Take(*ed);
    auto fresh = NewEditor(scheme, ed->text());
    const Snapshot whole = Take(*fresh);
    ExpectSame(*fresh, whole, edited);
    // The document really is coloured, not all one style.
    EXPECT_GT(std::set<int>(whole.styles.begin(), whole.styles.end()).size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Lexer, WholeVersusEdited, ::testing::Values(20261216u, 7u, 1234567u, 99u));

// The same for the golden sample of every language with its carried scheme.
struct LanguageSample {
    const char* path;   // under tests/data
    const char* scheme; // under data/schemes
};

class SampleWholeVersusEdited : public ::testing::TestWithParam<LanguageSample> {};

TEST_P(SampleWholeVersusEdited, SameStylesAndFoldsAfterRandomEdits)
{
    auto syn = std::make_shared<TSynUniSyn>();
    syn->LoadFromFile(QStringLiteral(ZKL_SOURCE_DIR "/data/schemes/%1.hlr").arg(QLatin1String(GetParam().scheme)));
    auto scheme = std::make_shared<THighlightScheme>(syn);
    QFile f(zkl::test::DataPath(QLatin1String(GetParam().path)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Four copies, so that edits near the top reach lines far below.
    const QString text = QString::fromUtf8(f.readAll()).repeated(4);
    auto ed = NewEditor(scheme, text);
    StyleUpTo(*ed, 600);
    RandomEdits(*ed, 4242u, 80);
    const Snapshot edited = Take(*ed);
    auto fresh = NewEditor(scheme, ed->text());
    const Snapshot whole = Take(*fresh);
    ExpectSame(*fresh, whole, edited);
}

INSTANTIATE_TEST_SUITE_P(Lexer, SampleWholeVersusEdited,
                         ::testing::Values(LanguageSample{"html/sample.html", "HTML"}, LanguageSample{"xml/sample.xml", "XML"},
                                           LanguageSample{"vrml/sample.wrl", "VRML"}, LanguageSample{"perl/sample.pl", "PERL"},
                                           LanguageSample{"java/sample.java", "JAVA"}, LanguageSample{"js/sample.js", "JS"},
                                           LanguageSample{"vbs/sample.vbs", "VBS"}, LanguageSample{"css/sample.css", "CSS"},
                                           LanguageSample{"php/sample.php", "PHP"},
                                           LanguageSample{"php/EnumMap.php", "PHP"},
                                           LanguageSample{"perl/ParseWords.pm", "PERL"},
                                           LanguageSample{"js/searchtools.js", "JS"},
                                           LanguageSample{"css/nodejs-style.css", "CSS"},
                                           LanguageSample{"html/nodejs-synopsis.html", "HTML"},
                                           LanguageSample{"html/zlib_how.html", "HTML"},
                                           LanguageSample{"xml/PackageKit.xml", "XML"},
                                           LanguageSample{"java/StringTokenizer.java", "JAVA"},
                                           LanguageSample{"vbs/util.vbs", "VBS"},
                                           LanguageSample{"vrml/dune.wrl", "VRML"},
                                           LanguageSample{"css/gitweb.css", "CSS"}),
                         [](const auto& info) {
                             std::string n = info.param.path;
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

// The empty line after the last line end, reached by an edit that leaves it
// empty (so a paint starts there) or by typing the line end itself: it gets
// the fold level of what is open above it, as when the text is styled whole.
// Taking the lexer styles what the screen shows, not the whole document;
// the rest, styled as it comes into view, ends up as a whole pass styles it
// (CR LF line breaks and Cyrillic text included).
TEST(Lexer, AttachStylesTheScreenAndTheRestFollowsAsWhole)
{
    auto scheme = HtmlScheme();
    QString text = SampleDocument(200);
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    auto ed = NewEditor(scheme, text);
    const long len = ed->SendScintilla(B::SCI_GETLENGTH);
    const long styled = ed->SendScintilla(B::SCI_GETENDSTYLED);
    EXPECT_GT(styled, 0);
    EXPECT_LT(styled, len / 10);
    const Snapshot lazy = Take(*ed);
    ed->SendScintilla(B::SCI_STARTSTYLING, 0UL, 0L);
    ed->SendScintilla(B::SCI_COLOURISE, 0UL, -1L);
    const Snapshot whole = Take(*ed);
    ExpectSame(*ed, whole, lazy);
}

TEST(Lexer, FinalEmptyLineFoldsAsStyledWhole)
{
    struct Case {
        const char* before;
        long deleteAt, deleteLen; // the edit; a length of 0 types a line end at the end
        int lastLevel;            // expected level of the final empty line
    };
    const Case cases[] = {
        {"<?php\nx", 6, 1, 0x401},
        {"<?php", 0, 0, 0x401},
        {"<div>\n<script>\nif (a) {\nb();", 24, 4, 0x403},
        {"<div>\n</div>\nx", 13, 1, 0x400},
    };
    auto scheme = HtmlScheme();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        auto ed = NewEditor(scheme, QString::fromUtf8(c.before));
        Take(*ed);
        if (c.deleteLen > 0) {
            ed->SendScintilla(B::SCI_DELETERANGE, static_cast<unsigned long>(c.deleteAt), c.deleteLen);
        } else {
            const long len = ed->SendScintilla(B::SCI_GETLENGTH);
            ed->SendScintilla(B::SCI_INSERTTEXT, static_cast<unsigned long>(len), "\n");
        }
        const Snapshot edited = Take(*ed);
        auto fresh = NewEditor(scheme, ed->text());
        const Snapshot whole = Take(*fresh);
        ExpectSame(*fresh, whole, edited);
        ASSERT_FALSE(whole.folds.empty());
        EXPECT_EQ(whole.folds.back() & B::SC_FOLDLEVELNUMBERMASK, c.lastLevel);
    }
    // A paint that ends at the last line break, after an edit on the line
    // before it that closes a block: the empty line after the break follows.
    auto ed = NewEditor(scheme, QStringLiteral("<div>\n<?php\nx\n"));
    Take(*ed);
    ed->SendScintilla(B::SCI_INSERTTEXT, 12UL, "?>");
    StyleUpTo(*ed, ed->SendScintilla(B::SCI_GETLENGTH) - 1);
    const Snapshot edited = Take(*ed);
    auto fresh = NewEditor(scheme, ed->text());
    const Snapshot whole = Take(*fresh);
    ExpectSame(*fresh, whole, edited);
    EXPECT_EQ(whole.folds.back() & B::SC_FOLDLEVELNUMBERMASK, 0x401);
}

// The lexer keeps the state each line ends in and takes it back when an
// edit makes the widget style from the line below. Edits that change no
// range but only what is open for folding, a few lines above what the screen
// shows, and styling that starts in the middle of the text: the lines below
// get the tokens and fold levels of a whole pass.
TEST(Lexer, EditAboveRestylesTheLinesBelowAsAWholePass)
{
    struct Case {
        const char* scheme;
        const char* line; // a line of the text, repeated
        int at;           // the line of the edit
        const char* typed;
        int deleted; // characters deleted at the start of that line, before typing
    };
    const Case cases[] = {
        {"CSS", "a { color: red }\nb {\n  margin: 0;\n}\n", 5, "c {\n", 0},
        {"CSS", "a { color: red }\nb {\n  margin: 0;\n}\n", 7, "", 1},
        {"JS", "function f() {\n  if (a) {\n    b();\n  }\n}\n", 6, "{", 0},
        {"JS", "function f() {\n  if (a) {\n    b();\n  }\n}\n", 3, "/* ", 0},
        {"PERL", "sub f {\n  my $x = 1;\n}\n", 4, "", 1},
        {"HTML", "<div>\n<p>x</p>\n</div>\n", 3, "<div>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scheme) + " at line " + std::to_string(c.at));
        auto syn = std::make_shared<TSynUniSyn>();
        syn->LoadFromFile(QStringLiteral(ZKL_SOURCE_DIR "/data/schemes/%1.hlr").arg(QLatin1String(c.scheme)));
        auto scheme = std::make_shared<THighlightScheme>(syn);
        auto ed = NewEditor(scheme, QString::fromUtf8(c.line).repeated(40));
        Take(*ed);
        const long at = ed->SendScintilla(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(c.at));
        if (c.deleted > 0)
            ed->SendScintilla(B::SCI_DELETERANGE, static_cast<unsigned long>(at), long(c.deleted));
        if (*c.typed)
            ed->SendScintilla(B::SCI_INSERTTEXT, static_cast<unsigned long>(at), c.typed);
        // The screen shows a few lines below the edit; the rest follows.
        StyleUpTo(*ed, ed->SendScintilla(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(c.at + 4)));
        const Snapshot edited = Take(*ed);
        auto fresh = NewEditor(scheme, ed->text());
        const Snapshot whole = Take(*fresh);
        ExpectSame(*fresh, whole, edited);
        // The tokens the lexer gives for a line (the text is ASCII: a byte
        // is a position) against the scheme run over the lines in order.
        auto* lexer = static_cast<TSynUniLexer*>(ed->lexer());
        const QList<QByteArray> lines = ed->text().toUtf8().split('\n');
        std::vector<unsigned char> styles;
        int state = 0;
        long lineStart = 0;
        for (int l = 0; l < int(lines.size()); ++l) {
            const auto* data = reinterpret_cast<const unsigned char*>(lines[l].constData());
            std::vector<std::pair<long, long>> expected;
            for (const auto& [f, t] : scheme->LineTokens(data, int(lines[l].size()), state))
                expected.emplace_back(lineStart + f, lineStart + t);
            if (!lines[l].isEmpty())
                ASSERT_EQ(lexer->LineTokens(l), expected) << "tokens differ on line " << l;
            styles.resize(size_t(lines[l].size()) + 1);
            state = scheme->StyleLine(data, int(lines[l].size()), state, styles.data()).State;
            lineStart += lines[l].size() + 1;
        }
    }
}

// A new highlighter on a text the widget had coloured already (another
// language before) styles it as a whole pass does, from the first line it
// has not styled itself, wherever the widget asks it to begin.
TEST(Lexer, NewHighlighterOnColouredTextStylesAsAWholePass)
{
    auto css = std::make_shared<TSynUniSyn>();
    css->LoadFromFile(QStringLiteral(ZKL_SOURCE_DIR "/data/schemes/CSS.hlr"));
    auto cssScheme = std::make_shared<THighlightScheme>(css);
    const QString text = QStringLiteral("a {\n  /* b\n  c */ color: red;\n}\n").repeated(300);
    auto ed = NewEditor(HtmlScheme(), text);
    Take(*ed);
    AttachHighlighter(ed.get(), cssScheme);
    // Asked to begin well below the top, as a paint further down would.
    const long mid = ed->SendScintilla(B::SCI_POSITIONFROMLINE, 602UL);
    ed->SendScintilla(B::SCI_STARTSTYLING, static_cast<unsigned long>(mid), 0L);
    StyleUpTo(*ed, mid + 200);
    const Snapshot switched = Take(*ed);
    auto fresh = NewEditor(cssScheme, text);
    const Snapshot whole = Take(*fresh);
    ExpectSame(*fresh, whole, switched);
}

TEST(Lexer, ReloadRestylesFromTheFirstLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("HTML.hlr"));
    QFile::copy(zkl::test::DataPath(QStringLiteral("highlight/html.hlr")), path);
    auto syn = std::make_shared<TSynUniSyn>();
    syn->LoadFromFile(path);
    auto scheme = std::make_shared<THighlightScheme>(syn);
    auto a = NewEditor(scheme, QStringLiteral("<b>x</b>\n<!-- c\n-->\n"));
    auto b = NewEditor(scheme, QStringLiteral("<i>y</i>\n"));
    Take(*a);
    Take(*b);

    // A scheme where tags are plain text: both documents follow it.
    TSynUniSyn plain;
    plain.RootRange->Attributes->Foreground = 255;
    plain.SaveToFile(path);
    scheme->Reload(path);
    const Snapshot sa = Take(*a);
    const Snapshot sb = Take(*b);
    for (int st : sa.styles)
        EXPECT_EQ(st, scheme->DefaultStyle());
    for (int st : sb.styles)
        EXPECT_EQ(st, scheme->DefaultStyle());
    EXPECT_EQ(a->lexer()->color(scheme->DefaultStyle()), QColor(255, 0, 0));

    // A broken file keeps the scheme that is there.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<UniHighlighter version=\"1.8\"><Range");
    f.close();
    EXPECT_THROW(scheme->Reload(path), ESynUniError);
    EXPECT_EQ(scheme->Syn().RootRange->Attributes->Foreground, 255);
}

TEST(Lexer, SharedSchemeIsOnePerLanguage)
{
    QTemporaryDir dir;
    QFile::copy(zkl::test::DataPath(QStringLiteral("highlight/html.hlr")), dir.filePath(QStringLiteral("HTML.hlr")));
    ClearSharedSchemes();
    auto a = SharedSchemeFor(1, dir.path());
    auto b = SharedSchemeFor(1, dir.path());
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(SharedSchemeFor(0, dir.path()), nullptr);
    QString error;
    EXPECT_EQ(SharedSchemeFor(8, dir.path(), &error), nullptr); // no CSS.hlr
    ClearSharedSchemes();
}

// A scheme read ahead on another thread is the one the language's first
// document gets, and it styles as one read at that moment; a file changed
// after it was read ahead, or broken, is read again as it is now.
TEST(Lexer, SchemeReadAheadIsTakenUnlessItsFileChanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("HTML.hlr"));
    ASSERT_TRUE(QFile::copy(zkl::test::DataPath(QStringLiteral("highlight/html.hlr")), path));
    ClearSharedSchemes();
    auto styled = [](const std::shared_ptr<THighlightScheme>& scheme) {
        const QByteArray line = "<p class=\"x\">text</p>";
        std::vector<unsigned char> styles(size_t(line.size()));
        scheme->StyleLine(reinterpret_cast<const unsigned char*>(line.constData()), int(line.size()), 0, styles.data());
        return styles;
    };
    PreloadSharedScheme(1, dir.path());
    PreloadSharedScheme(1, dir.path()); // asked twice, read once
    const auto ahead = SharedSchemeFor(1, dir.path());
    ASSERT_TRUE(ahead);
    EXPECT_EQ(SharedSchemeFor(1, dir.path()).get(), ahead.get());
    EXPECT_EQ(ahead->thread(), QThread::currentThread());
    EXPECT_EQ(ahead->Syn().thread(), QThread::currentThread());
    ClearSharedSchemes();
    const auto direct = SharedSchemeFor(1, dir.path());
    ASSERT_TRUE(direct);
    EXPECT_EQ(styled(ahead), styled(direct));
    ClearSharedSchemes();

    // Read ahead, then broken on disk before a document asks: the broken file counts.
    PreloadSharedScheme(1, dir.path());
    ReleasePreloadedSchemes(); // nobody took it
    PreloadSharedScheme(1, dir.path());
    QTest::qWait(50);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<UniHighlighter version=\"1.8\"><Range");
    }
    QString error;
    EXPECT_EQ(SharedSchemeFor(1, dir.path(), &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    ClearSharedSchemes();
}

TEST(Lexer, ManyLooksShareTheUsableStyles)
{
    auto syn = std::make_shared<TSynUniSyn>();
    for (int i = 0; i < 300; ++i)
        syn->RootRange->AddNewKeyList(QStringLiteral("K%1").arg(i), i * 1000)->Words = {"w" + std::to_string(i)};
    THighlightScheme scheme(syn);
    EXPECT_EQ(scheme.StyleCount(), THighlightScheme::kMaxStyles);
    std::set<int> used;
    for (const auto& k : syn->RootRange->KeyLists) {
        const int n = k->Attributes->StyleNo;
        EXPECT_TRUE((n >= 0 && n < 32) || (n >= 40 && n < 256)) << n;
        used.insert(n);
    }
    used.insert(syn->RootRange->Attributes->StyleNo);
    EXPECT_EQ(used.size(), size_t(THighlightScheme::kMaxStyles));
}

} // namespace


// Once the user pauses, the part of a document no paint asked for is styled
// in the background, a slice at a time, ending exactly as a whole pass; the
// slices stop at the line of the editor's gap, so an edit far below the
// screen (a replace, a paste elsewhere) leaves the gap where it was instead
// of the text between being moved.
TEST(Lexer, BackgroundStylingAfterAPauseEndsAsWholeAndLeavesTheGap)
{
    auto scheme = HtmlScheme();
    auto ed = NewEditor(scheme, SampleDocument(300));
    ed->show();
    QCoreApplication::processEvents();
    const long len = ed->SendScintilla(B::SCI_GETLENGTH);
    ASSERT_LT(ed->SendScintilla(B::SCI_GETENDSTYLED), len / 10);
    const long at = ed->SendScintilla(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(ed->lines() * 3 / 4));
    ed->SendScintilla(B::SCI_INSERTTEXT, static_cast<unsigned long>(at), "<b>новое</b>");
    const long gap = ed->SendScintilla(B::SCI_GETGAPPOSITION);
    const long line = ed->SendScintilla(B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(gap));
    const long lineStart = ed->SendScintilla(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));

    QElapsedTimer waited;
    waited.start();
    while (ed->SendScintilla(B::SCI_GETENDSTYLED) < ed->SendScintilla(B::SCI_GETLENGTH) && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(ed->SendScintilla(B::SCI_GETENDSTYLED), ed->SendScintilla(B::SCI_GETLENGTH));
    const long gapNow = ed->SendScintilla(B::SCI_GETGAPPOSITION);
    EXPECT_GE(gapNow, lineStart);
    EXPECT_LE(gapNow, gap);

    const Snapshot background = Take(*ed);
    ed->SendScintilla(B::SCI_STARTSTYLING, 0UL, 0L);
    ed->SendScintilla(B::SCI_COLOURISE, 0UL, -1L);
    const Snapshot whole = Take(*ed);
    ExpectSame(*ed, whole, background);
}
