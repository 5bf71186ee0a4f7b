// The context read from the editor's buffer against the whole-text detectors
// as the judge: the same findings at every caret position of documents of
// each language, with every kind of line end, with a selection and beyond
// the line's end, and deep in big documents whose opening tag or brace lies
// far back; the explorer's offsets mapped across edits.
#include <gtest/gtest.h>

#include <QTest>
#include <QTextStream>

#include "AssistTables.h"
#include "core/editor/SynEdit.h"
#include "assist/CaretContext.h"

using namespace zkl;

namespace {

class CaretContext : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureReferenceTables(); }
};

// The document with its "\n" written as the given line end; "mixed" turns
// them in turn into CR LF, LF and CR.
QString WithLineEnds(const QString& text, const QString& eol)
{
    if (eol != u"mixed")
        return QString(text).replace(u'\n', eol);
    static const QString kinds[] = {QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("\r")};
    QString out;
    int k = 0;
    for (QChar c : text) {
        if (c == u'\n')
            out += kinds[k++ % 3];
        else
            out += c;
    }
    return out;
}

void Load(TSynEdit& e, const QString& doc)
{
    e.LoadFromBytes(doc.toUtf8());
    ASSERT_EQ(e.Text(), doc);
}

// The explorer as a pass over the text finds it: the first occurrence of a
// variable, offsets counted with CR LF line ends; classes by their caption.
TExplorerQueries ExplorerOf(const QString& doc)
{
    TExplorerQueries ex;
    const QString crlf = NormalizeCrLf(doc);
    ex.VariablePos = [crlf](const QString& v) { return int(crlf.indexOf(v, 0, Qt::CaseInsensitive)); };
    ex.ClassCaption = [](const QString& lower) {
        return lower.isEmpty() ? QString() : lower.left(1).toUpper() + lower.mid(1);
    };
    return ex;
}

// The whole-text answer, read as the assistance read it before: the whole
// text, the caret's line and column, the selection's start.
TCompletionContext WholeTextContext(TSynEdit& e, const TExplorerQueries& ex)
{
    const QString doc = e.Text();
    const int y = e.CaretY(), x = e.CaretX();
    TCaretText caret;
    if (e.SelLength() > 0) {
        const int ss = e.SelStart();
        const int sl = e.LineOfIndex(ss);
        caret = CaretTextOf(doc, y - 1, x - 1, sl - 1, ss - e.IndexOfLineStart(sl));
    } else {
        caret = CaretTextOf(doc, y - 1, x - 1);
    }
    return DetectCompletionContext(caret, doc, ex);
}

QString Describe(const TCompletionContext& c)
{
    QString s;
    QTextStream out(&s);
    out << "tag=" << c.Tag << " attr=" << c.Attribute << " values=" << c.HasValues << " event=" << c.IsEvent
        << " braces=" << c.BracesOrStyle << " vrml=" << c.VrmlNode << " css=" << c.CssProperty
        << " js=" << c.JsObject << " prev=" << c.PrevWord << " php=" << c.PhpClass << " flags=" << c.IncludeFlag
        << c.NewFlag << c.ThisFlag;
    return s;
}

// Compares both answers; a short note of the first differences.
void ExpectSame(TSynEdit& e, TBufferMemo& offsets, const TExplorerQueries& ex, const std::string& where,
                int* failures)
{
    const QString whole = Describe(WholeTextContext(e, ex));
    const QString read = Describe(DetectCompletionContextIn(&e, offsets, ex));
    if (whole != read && ++*failures <= 5)
        ADD_FAILURE() << where << "\n whole text: " << whole.toStdString() << "\n buffer:     " << read.toStdString();
}

const char* const kHtml = R"(<html>
<head>
<style type="text/css">
p { color: red; font-
  size: 12px }
body {
</style>
<script language="JavaScript">
var x = document.wr
function f(a, b) { return Math.max(a, b); }
</script>
</head>
<body bgcolor="#fff" style="color: re">
<p class=x>Привет, мир 😀 <img src="a.gif" align=
<table
border=1
cellpadding=
<?php
class Basket { function add($i) {} }
$obj = new Basket(1);
$obj->ad
$b  =  NEW
  Foo_1 ;
$b->x
$c = new 9x;
$c->
$d=newThing;
$d ->
include "x.php";
?>
<a href='x' onclick="
Transform {
  )";

const char* const kCss = R"(@media screen {
  body { margin: 0; padding: 0 }
  p.x { color: #fff; background-
  image: url("a.png"); font: 12px/1.2 "Arial" }
}
a:hover { text-decoration: underline; col)";

const char* const kJs = R"(// comment with < and { inside
var s = "string with } and >";
window.alert(document.title);
function go(a, b) {
  if (a < b) { return Math.floor(a); }
  document.write("<p>" + a);
  return new Date
}
obj = { key: "value", other: [1, 2] };
history.ba)";

const char* const kPhp = R"(<?php
/* Комментарий { */
class Cart extends Basket {
  function __construct() { $this->items = array(); }
}
$cart = new Cart();
$cart->
$x = $cart->total();
require_once 'lib.php';
echo "<b>$x</b>";
$cart -> ad)";

} // namespace

TEST_F(CaretContext, EveryCaretPositionOfEachLanguageAndLineEnd)
{
    TSynEdit e;
    int failures = 0;
    for (const char* fixture : {kHtml, kCss, kJs, kPhp}) {
        for (const QString eol : {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r"), QStringLiteral("mixed")}) {
            const QString doc = WithLineEnds(QString::fromUtf8(fixture), eol);
            Load(e, doc);
            TBufferMemo offsets(&e);
            const TExplorerQueries ex = ExplorerOf(doc);
            const int n = e.TextLength();
            for (int i = 0; i <= n; ++i) {
                e.SetSelStart(i);
                const std::string where = QStringLiteral("%1 eol %2 caret %3")
                                              .arg(QString::fromUtf8(fixture).left(12), QString::number(eol.size()),
                                                   QString::number(i))
                                              .toStdString();
                ExpectSame(e, offsets, ex, where, &failures);
                // A selection ending here, starting a few characters back.
                if (i >= 7) {
                    e.Select(i - 7, 7);
                    ExpectSame(e, offsets, ex, where + " selected", &failures);
                }
            }
            // Beyond the end of each line (virtual space).
            for (int line = 1; line <= e.LineCount(); ++line) {
                e.SetCaretXY(int(e.LineText(line).size()) + 3, line);
                ExpectSame(e, offsets, ex, "beyond the end of line " + std::to_string(line), &failures);
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(CaretContext, FindingsOfTheFixturesAreTheExpectedOnes)
{
    // The judge agreeing with itself is not enough: a few answers by hand.
    TSynEdit e;
    Load(e, WithLineEnds(QString::fromUtf8(kHtml), QStringLiteral("\n")));
    TBufferMemo offsets(&e);
    const TExplorerQueries ex = ExplorerOf(e.Text());
    auto at = [&](const QString& after) {
        const int i = int(e.Text().indexOf(after));
        EXPECT_GE(i, 0) << after.toStdString();
        e.SetSelStart(i + int(after.size()));
        return DetectCompletionContextIn(&e, offsets, ex);
    };
    EXPECT_EQ(at("font-").CssProperty, "");
    EXPECT_TRUE(at("font-").BracesOrStyle);
    EXPECT_EQ(at("document.wr").JsObject, "document");
    EXPECT_EQ(at("align=").Attribute, "align");
    EXPECT_EQ(at("align=").Tag, "img");
    EXPECT_EQ(at("cellpadding=").Tag, "table");
    EXPECT_EQ(at("style=\"color: re").CssProperty, "color");
    EXPECT_EQ(at("$obj->ad").PhpClass, "Basket");
    EXPECT_EQ(at("$b->x").PhpClass, "Foo_1");
    EXPECT_EQ(at("$c->").PhpClass, "");
    EXPECT_EQ(at("$d ->").PhpClass, "Thing");
    EXPECT_TRUE(at("include ").IncludeFlag);
    EXPECT_EQ(at("Transform {\n  ").VrmlNode, "transform");
}

TEST_F(CaretContext, DeepInBigDocumentsWithTheOpeningFarBack)
{
    // About 1.5 MB behind the caret without a tag, brace or quote sign.
    QString filler;
    for (int i = 0; i < 60000; ++i)
        filler += QStringLiteral("  x%1: y + z; ё\n").arg(i);
    struct Case {
        QString head, tail;
        const char* tag;
        bool braces;
        const char* vrml;
        const char* css;
    } cases[] = {
        {"<td style=\"", "color: re", "td", true, "", "color"},
        {"<script>\nTransform {\n", "size ", "", true, "transform", ""},
        {"a { b } <p>\n", "x", "", false, "", ""},
        {"", "word ", "", false, "", ""},
    };
    TSynEdit e;
    int failures = 0;
    for (const Case& c : cases) {
        for (const QString eol : {QStringLiteral("\n"), QStringLiteral("\r\n")}) {
            const QString doc = WithLineEnds(c.head + filler + c.tail, eol);
            Load(e, doc);
            TBufferMemo offsets(&e);
            const TExplorerQueries ex = ExplorerOf(doc);
            e.SetSelStart(e.TextLength());
            const TCompletionContext read = DetectCompletionContextIn(&e, offsets, ex);
            EXPECT_EQ(read.Tag, c.tag) << c.head.toStdString();
            EXPECT_EQ(read.BracesOrStyle, c.braces) << c.head.toStdString();
            EXPECT_EQ(read.VrmlNode, c.vrml) << c.head.toStdString();
            EXPECT_EQ(read.CssProperty, c.css) << c.head.toStdString();
            ExpectSame(e, offsets, ex, "end of " + c.head.toStdString(), &failures);
            // The middle of the filler and its first line.
            for (int line : {2, 30000, e.LineCount() - 1}) {
                e.SetCaretXY(5, line);
                ExpectSame(e, offsets, ex, c.head.toStdString() + " line " + std::to_string(line), &failures);
            }
            if (!c.head.contains(u'{'))
                EXPECT_GT(offsets.KnownAbsent('{'), 1000000) << c.head.toStdString();
            // What was looked for in vain is remembered, and forgotten from
            // an edit in front of it: signs typed at the end and far back.
            for (const char* typed : {"{", "\"", "<b", "}"}) {
                for (int at : {0, 3, -1}) {
                    e.SetSelStart(at < 0 ? e.TextLength() : at);
                    QTest::keyClicks(&e, QString::fromLatin1(typed));
                    e.SetSelStart(e.TextLength());
                    ExpectSame(e, offsets, ex, c.head.toStdString() + " after typing " + typed, &failures);
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(CaretContext, ExplorerOffsetsMapToTheSameCharacterAcrossEdits)
{
    // Lines of every end kind, past several remembered counts.
    QString doc;
    for (int i = 0; i < 20000; ++i)
        doc += QStringLiteral("$v%1 = new K%1; // Ж😀").arg(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    TSynEdit e;
    Load(e, doc);
    TBufferMemo offsets(&e);
    // Each offset of the CR LF text against the byte of the character it
    // stands for, counted in the text's UTF-8 form.
    auto check = [&](const char* when) {
        const QString text = e.Text();
        const QString crlf = NormalizeCrLf(text);
        std::vector<long> byteOf(size_t(crlf.size()) + 1);
        qsizetype r = 0, k = 0;
        long bytes = 0;
        while (r < text.size()) {
            byteOf[size_t(k)] = bytes;
            if (text[r] == u'\r' || text[r] == u'\n') {
                byteOf[size_t(k + 1)] = bytes; // inside the line end: its start
                const int n = text[r] == u'\r' && r + 1 < text.size() && text[r + 1] == u'\n' ? 2 : 1;
                r += n;
                bytes += n;
                k += 2;
            } else if (text[r].isHighSurrogate()) {
                byteOf[size_t(k + 1)] = bytes; // between its two units: the character
                bytes += 4;
                r += 2;
                k += 2;
            } else {
                bytes += long(QString(text[r]).toUtf8().size());
                ++r;
                ++k;
            }
        }
        byteOf[size_t(k)] = bytes;
        ASSERT_EQ(bytes, long(e.SendScintilla(QsciScintillaBase::SCI_GETLENGTH)));
        int wrong = 0;
        // Every offset near the start, the edits and the end; a stride between.
        for (qsizetype q = 0; q <= crlf.size() + 2;
             q += (q < 300 || crlf.size() - q < 300 || (q > 400000 && q < 440000)) ? 1 : 331) {
            const long expected = q <= crlf.size() ? byteOf[size_t(q)] : -1;
            const long got = offsets.PositionOf(q);
            if (got != expected && ++wrong <= 5)
                ADD_FAILURE() << when << ": offset " << q << " gives byte " << got << ", not " << expected;
        }
        EXPECT_EQ(wrong, 0) << when;
    };
    check("loaded");
    EXPECT_GT(offsets.CountedLines(), 10000);
    // An LF typed after a lone CR joins them into one line end; a line end
    // deleted, one inserted; edits at the start drop every count.
    const int lone = int(e.Text().indexOf(u'\r', 400000));
    ASSERT_GT(lone, 0);
    const int at = e.Text()[lone + 1] == u'\n' ? int(e.Text().indexOf(QStringLiteral("\r$"), lone)) : lone;
    e.SetSelStart(at + 1);
    e.SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 1, "\n");
    check("CR joined with an LF");
    e.Select(600000, 40);
    e.SetSelText(QString());
    check("line ends deleted");
    e.SetSelStart(0);
    e.SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 2, "\r\r");
    check("lines inserted at the start");
}
