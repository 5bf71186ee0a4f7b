// A page's style and script elements end where the browser ends them: at
// the first end tag of their name, whatever the CSS, JavaScript or VBScript
// before it left open (a rule's "{", a comment, a template, a pattern), and
// only a script's "<!--" escape hides one. Judged against parse5, for the
// page read whole and for the page typed into the editor.
#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <map>

#include "highlight/HighlightScheme.h"
#include "highlight/SynUniLexer.h"

using namespace zkl;
using B = QsciScintillaBase;

namespace {

// Pages that end an element inside something its language left open, each
// followed by markup that must be read as markup again.
const char* const kPages[] = {
    // A rule being typed: its "{" is still open at "</style>".
    "<html><head>\n<style>\np { color: red; }\nh1 {\n</style>\n<script>\nvar a = {b: 1};\n"
    "if (a) { a.b = 2; }\n</script>\n</head><body>\n<p>text</p>\n</body></html>\n",
    "<p>a</p>\n<script>var a; // </script>\n<p class=\"x\">after</p>\n",
    "<p>a</p>\n<script>var c; /* </script>\n<p class=\"x\">after</p>\n<div id='d'>more</div>\n",
    "<p>a</p>\n<script>var t = `</script>`;\n<p class=\"x\">after</p>\n",
    "<p>a</p>\n<script>var re = /[/]</script>/;\n<p class=\"x\">after</p>\n",
    "<p>a</p>\n<script>var s = \"</script>\";\n<p class=\"x\">after</p>\n",
    "<p>a</p>\n<script>\nvar c = 1; /* a comment\nover lines </SCRIPT\n>\n<p class=\"x\">after</p>\n",
    "<script language=\"vbscript\">\nDim a ' comment</script>\n<p class=\"x\">after</p>\n",
    "<script type=\"text/vbscript\">\ns = \"</script>\"\n<p class=\"x\">after</p>\n",
    // A blank, a slash or attributes after the name end it too; a longer
    // name does not.
    "<script>var a = 1;</script >\n<p class=\"x\">after</p>\n",
    "<script>var a = 1;</script\n\nclass=\"y\">\n<p class=\"x\">after</p>\n",
    "<script>var a = '</scripts>';</script/>\n<style>p { x: '</styles>' }</style\n>\n<p class=\"x\">after</p>\n",
    "<style>\na { color: red\n/* open </style>\n<p class=\"x\">after</p>\n<style media=\"all\">\nb {}\n</style>\n",
    // The escape: "<!--" and a "<script" in it hide the next "</script>".
    "<script><!--\ndocument.write(\"<script src='x.js'></script>\");\n//--></script>\n<p class=\"x\">after</p>\n",
    "<script><!-- var a = 1;</script>\n<p class=\"x\">after</p>\n",
    "<script><!--> var a = 1; <script></script>\n<p class=\"x\">after</p>\n",
    // A template that is no JavaScript ends as any script.
    "<script type=\"text/html\"><p>{{x}}</p> /* </script>\n<p class=\"x\">after</p>\n",
    // A server block is code to its own end; the element goes on after it.
    "<script>var s = \"<?php echo '</script>'; ?>\"; /* c */ var b = 2;</script>\n<p class=\"x\">after</p>\n",
    // Many on one line: the end tag is looked for again after each.
    "<script>var a = [<?php echo 1; ?>, <?php echo '</script>'; ?>, <?php echo 3; ?>]; // </script><p class=\"x\">after</p>\n"
    "<style>a { b: <?php echo 1 ?> } <?php echo 2 ?> c {</style><p class=\"y\">more</p>\n",
    "<script>a(<?php echo 1 ?>); <!-- <script> b(<?php echo 2 ?>) </script> c(<?php echo 3 ?>) --> d</script>"
    "<p class=\"x\">after</p>\n",
};

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString SchemeFile(const char* scheme)
{
    return QStringLiteral(ZKL_SOURCE_DIR "/data/schemes/%1.hlr").arg(QLatin1String(scheme));
}

// The carried scheme, read once.
TSynUniSyn& Syn(const char* scheme)
{
    static std::map<std::string, std::unique_ptr<TSynUniSyn>> loaded;
    auto& h = loaded[scheme];
    if (!h) {
        h = std::make_unique<TSynUniSyn>();
        h->LoadFromFile(SchemeFile(scheme));
    }
    return *h;
}

// parse5's reading of each page, one letter a byte: r the text of a style
// or script element (with the ">" that opens it), . the rest.
QList<QByteArray> Parse5Classes(const QList<QByteArray>& pages)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    QTemporaryDir dir;
    QStringList args{QStringLiteral(ZKL_SOURCE_DIR "/tests/schemes/tokenizers/html_raw_text.js")};
    for (const QByteArray& page : pages) {
        args << dir.filePath(QStringLiteral("%1.html").arg(args.size()));
        QFile f(args.back());
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(page);
    }
    QProcess p;
    p.start(node, args);
    if (node.isEmpty() || !p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QList<QByteArray> out = p.readAllStandardOutput().split('\n');
    out.removeLast();
    return out;
}

// Our reading: r for a byte whose token belongs to an element's text (the
// range a start tag's ">" opens and its end tag closes) or to a range within
// it (a close token belongs to the tag it closes), - for a server block's,
// . for the rest; line ends stay blank.
QByteArray OurClasses(const QByteArray& text, const char* scheme)
{
    TSynUniSyn& h = Syn(scheme);
    std::map<const TSynRange*, const TSynRange*> treeParent;
    std::vector<const TSynRange*> work{h.RootRange.get()};
    while (!work.empty()) {
        const TSynRange* r = work.back();
        work.pop_back();
        for (const auto& sub : r->Ranges) {
            treeParent[sub.get()] = r;
            work.push_back(sub.get());
        }
    }
    auto classOf = [&](const TSynRange* r) {
        for (; r; r = treeParent.count(r) ? treeParent[r] : nullptr) {
            if (r->Rule.OpenSymbol.Text == ">" && r->Rule.CloseSymbol.Text.rfind("</", 0) == 0)
                return 'r';
            if (r->Rule.OpenInside)
                return '-';
        }
        return '.';
    };
    QByteArray out(text.size(), ' ');
    h.ResetRange();
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        h.SetLine(text.constData() + start, int(end - start));
        while (!h.GetEol()) {
            const char c = classOf(h.GetTokenRange());
            for (int k = 0; k < h.GetTokenLen(); ++k)
                out[start + h.GetTokenPos() + k] = c;
            h.Next();
        }
        start = end + 1;
    }
    return out;
}

TEST(RawText, ElementsEndWhereParse5EndsThem)
{
    QList<QByteArray> pages;
    for (const char* page : kPages)
        pages << QByteArray(page);
    const QList<QByteArray> theirs = Parse5Classes(pages);
    ASSERT_EQ(theirs.size(), pages.size()) << "node and parse5 are needed (deps.sh installs them)";
    for (const char* scheme : {"HTML", "PHP"}) {
        for (qsizetype n = 0; n < pages.size(); ++n) {
            const QByteArray& text = pages[n];
            SCOPED_TRACE(std::string(scheme) + ":\n" + text.toStdString());
            ASSERT_EQ(theirs[n].size(), text.size());
            const QByteArray ours = OurClasses(text, scheme);
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (text[i] == '\n' || ours[i] == '-')
                    continue;
                EXPECT_EQ(ours[i], theirs[n][i]) << "byte " << i << ": " << text.mid(i, 24).toStdString();
                if (ours[i] != theirs[n][i])
                    break; // the first byte read otherwise, for each page
            }
        }
    }
}

// The range a word of a page stands in.
QString RangeOf(const char* scheme, const QByteArray& text, const QByteArray& word)
{
    TSynUniSyn& h = Syn(scheme);
    h.ResetRange();
    const qsizetype want = text.indexOf(word);
    h.SetLine(text.constData(), int(text.size()));
    for (; !h.GetEol(); h.Next())
        if (h.GetTokenPos() <= want && want < h.GetTokenPos() + h.GetTokenLen())
            return h.GetTokenRange()->Name;
    return {};
}

// A tag's first type attribute decides what the script is, as in the
// browser; the later one is a plain attribute.
TEST(RawText, TheFirstTypeAttributeDecides)
{
    for (const char* scheme : {"HTML", "PHP"}) {
        SCOPED_TRACE(scheme);
        EXPECT_EQ(RangeOf(scheme, "<script type=\"text/javascript\" type=\"text/html\">var a = 1 / 2;</script>", "var"),
                  QStringLiteral("JavaScript"));
        EXPECT_EQ(RangeOf(scheme, "<script type=\"text/html\" type=\"text/javascript\">var a = 1 / 2;</script>", "var"),
                  QStringLiteral("Данные сценария"));
        EXPECT_EQ(RangeOf(scheme, "<script type=\"module\" TYPE=text/html>var a;</script><p class=x>", "class"),
                  QStringLiteral("Тег"));
    }
}

// ---- typed into the editor --------------------------------------------

std::shared_ptr<THighlightScheme> Scheme(const char* scheme)
{
    static std::map<std::string, std::shared_ptr<THighlightScheme>> loaded;
    auto& s = loaded[scheme];
    if (!s) {
        auto syn = std::make_shared<TSynUniSyn>();
        syn->LoadFromFile(SchemeFile(scheme));
        s = std::make_shared<THighlightScheme>(syn);
    }
    return s;
}

std::unique_ptr<QsciScintilla> NewEditor(const char* scheme, const QByteArray& text)
{
    auto ed = std::make_unique<QsciScintilla>();
    ed->setUtf8(true);
    ed->resize(600, 400);
    ed->setText(QString::fromUtf8(text));
    AttachHighlighter(ed.get(), Scheme(scheme));
    return ed;
}

// Styles what is not styled yet, as painting does.
void Paint(QsciScintilla& ed)
{
    const long from = ed.SendScintilla(B::SCI_GETENDSTYLED);
    ed.SendScintilla(B::SCI_COLOURISE, static_cast<unsigned long>(from), -1L);
}

std::vector<int> Styles(QsciScintilla& ed)
{
    Paint(ed);
    std::vector<int> s;
    const long len = ed.SendScintilla(B::SCI_GETLENGTH);
    for (long p = 0; p < len; ++p)
        s.push_back(int(ed.SendScintilla(B::SCI_GETSTYLEAT, static_cast<unsigned long>(p))));
    return s;
}

void Type(QsciScintilla& ed, long at, const QByteArray& typed)
{
    for (char c : typed) {
        const char one[2] = {c, 0};
        ed.SendScintilla(B::SCI_INSERTTEXT, static_cast<unsigned long>(at++), one);
        Paint(ed);
    }
}

// Each page typed a key at a time, painted after every key: after every
// line its colours are those of the same text read whole.
TEST(RawText, TypedPagesAreColouredAsTheSameTextReadWhole)
{
    for (const char* scheme : {"HTML", "PHP"}) {
        for (const char* page : kPages) {
            SCOPED_TRACE(std::string(scheme) + ":\n" + page);
            auto ed = NewEditor(scheme, "");
            const QByteArray text(page);
            for (qsizetype from = 0; from < text.size();) {
                qsizetype to = text.indexOf('\n', from);
                to = to < 0 ? text.size() : to + 1;
                Type(*ed, ed->SendScintilla(B::SCI_GETLENGTH), text.mid(from, to - from));
                from = to;
                auto whole = NewEditor(scheme, text.left(to));
                ASSERT_EQ(Styles(*ed), Styles(*whole)) << "after typing up to byte " << to;
            }
        }
    }
}

// Typing a rule into a style block leaves the page below it as it was,
// however far the rule has got, and closing the rule changes nothing below.
TEST(RawText, TypingARuleInAStyleBlockRecoloursNothingBelowIt)
{
    const QByteArray page = "<html><head>\n<style>\np { color: red; }\n\n</style>\n<script>\nvar a = {b: 1};\n"
                            "</script>\n</head><body>\n<p class=\"x\">text</p>\n</body></html>\n";
    for (const char* scheme : {"HTML", "PHP"}) {
        SCOPED_TRACE(scheme);
        auto ed = NewEditor(scheme, page);
        const std::vector<int> before = Styles(*ed);
        const long at = page.indexOf("\n\n") + 1;
        const long below = page.indexOf("</style>");
        QByteArray typed;
        for (char c : QByteArray("h1 { color: blue")) {
            typed += c;
            Type(*ed, at + typed.size() - 1, QByteArray(1, c));
            const std::vector<int> now = Styles(*ed);
            ASSERT_EQ(std::vector<int>(now.begin() + below + typed.size(), now.end()),
                      std::vector<int>(before.begin() + below, before.end()))
                << "after typing \"" << typed.toStdString() << '"';
            auto whole = NewEditor(scheme, QByteArray(page).insert(at, typed));
            ASSERT_EQ(now, Styles(*whole)) << "after typing \"" << typed.toStdString() << '"';
        }
    }
}

// The lexer tells where the text of the element a position stands in
// begins (what the completion reads a style block's braces from), over
// lines, in UTF-8 text, and after an element ended on the same line.
TEST(RawText, TheLexerFindsWhereTheElementsTextBegins)
{
    const QByteArray page = "<p>ё</p>\n<style type=\"text/css\">ж { a: b }\n\nc {\n</style><script>x\ny = 'ё';\n"
                            "</script>\n<p>ы</p><style>d {</style>\n";
    for (const char* scheme : {"HTML", "PHP"}) {
        SCOPED_TRACE(scheme);
        auto syn = std::make_shared<TSynUniSyn>();
        syn->LoadFromFile(SchemeFile(scheme));
        auto ed = std::make_unique<QsciScintilla>();
        ed->setUtf8(true);
        ed->setText(QString::fromUtf8(page));
        TSynUniLexer* lexer = AttachHighlighter(ed.get(), std::make_shared<THighlightScheme>(syn));
        const long style = page.indexOf("css\">") + 5, script = page.indexOf("<script>") + 8;
        const long last = page.lastIndexOf("<style>") + 7;
        // The caret in front of each text.
        const std::pair<QByteArray, long> cases[] = {
            {"ё</p>", -1},        {" { a: b }", style}, {"c {", style},        {"</style><script>", style},
            {"<script>", -1},     {"x\ny", script},     {"';\n", script},      {"</script>", script},
            {"ы</p>", -1},        {" {</style>", last}, {"</style>\n", last},  {"\n", -1},
        };
        for (const auto& [text, expected] : cases) {
            const long pos = text == "\n" ? long(page.size()) - 1 : long(page.indexOf(text));
            EXPECT_EQ(lexer->RawTextStartBefore(pos), expected) << "before " << text.toStdString();
        }
        AttachHighlighter(ed.get(), nullptr);
    }
}

} // namespace
