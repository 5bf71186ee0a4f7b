// The explorer's text readers, with the examples of their rules as tables.
#include <gtest/gtest.h>

#include "QtPrint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "assist/CodeExplorerParse.h"

using namespace zkl;

namespace {
// Feeds the explorer's text readers short literal snippets and compares what each one picks out:
// names, signatures, brace blocks, links and paths. The larger rule sets are tables, and their
// loops use EXPECT, so one failing row prints its input and the remaining rows still run. The
// tests share no state and can run in any order; only the end of the path test touches the disk. S
// decodes UTF-8 first, so Cyrillic literals reach the readers as characters, and positions count
// characters, not bytes.
QString S(const char* s) { return QString::fromUtf8(s); }

// An empty want means the reader finds nothing; Qt treats a null and an empty QString as equal, so
// either result passes.
struct TextCase {
    const char* text;
    const char* want;
};
} // namespace

TEST(ExplorerParse, IdentifierReaders)
{
    // Blanks and line breaks before the name are skipped, but a digit cannot begin one.
    EXPECT_EQ(IdentifierWithChars(S("  \r\n  foo = 1"), {}), S("foo"));
    EXPECT_EQ(IdentifierWithChars(S("9x"), {}), QString());
    // The second argument widens the identifier set: with "&" in it, the reference mark stays in
    // the name.
    EXPECT_EQ(IdentifierWithChars(S("&foo()"), u"&"), S("&foo"));
    // The flag decides about a leading blank: true makes it end the read with nothing, false skips
    // it.
    EXPECT_EQ(IdentifierAfterPrefix(S(" x"), {}, true), QString());
    EXPECT_EQ(IdentifierAfterPrefix(S(" x"), {}, false), S("x"));
    EXPECT_EQ(IdentifierAfterPrefix(QString(), {}, false), QString());
    EXPECT_EQ(IdentifierAtStart(S(" abc_1+2")), S("abc_1"));
    // Cyrillic is no identifier character.
    EXPECT_EQ(IdentifierAtStart(S("имя")), QString());

    // An index is kept only when it is complete and literal. For "a[$i]" the result is empty, not
    // the bare "a", while "count;" has no index and gives the plain name.
    const TextCase indexed[] = {
        {"arr['k'] = 1", "arr['k']"}, {"arr[", ""},     {" a", ""},  {"a[1]", "a[1]"},
        {"a[$i]", ""},                {"count;", "count"}, {"9a", ""}, {"_x[\"k\"]", "_x[\"k\"]"},
    };
    for (const TextCase& c : indexed)
        EXPECT_EQ(IndexedIdentifier(S(c.text)), S(c.want)) << c.text;
    // A leading blank disables the index.
    EXPECT_EQ(IdentifierWithIndex(S(" a[1]")), S("a"));

    // Here "-" and "!" belong to the word, which ends at the blank; "(" does not, so a word cannot
    // start there.
    EXPECT_EQ(FirstWordOfSet(S("  ab-c!d e")), S("ab-c!d"));
    EXPECT_EQ(FirstWordOfSet(S("  (x")), QString());
}

TEST(ExplorerParse, AttrValueAfterEq)
{
    // The value must follow "=" directly, so " = 'main'" gives nothing. Quotes are optional; a
    // quoted value ends at the next quote ("x" from "='x'y'"), a bare one at the first character
    // outside the name ("a" from "=a-b").
    const TextCase cases[] = {
        {"='main'", "main"}, {"=main", "main"}, {" = 'main'", ""}, {"='x'y'", "x"},
        {"=", ""},           {"=\"a_b1\">", "a_b1"}, {"=a-b", "a"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(AttrValueAfterEq(S(c.text)), S(c.want)) << c.text;
}

TEST(ExplorerParse, FunctionNamesPerLanguage)
{
    // The text after the keyword and the whole line are both needed: " foo()" is accepted or
    // refused depending on whether "end" stands before the keyword in line.
    struct Case {
        const char* after;
        const char* keyword;
        const char* line;
        const char* want;
    };
    const Case cases[] = {
        // PHP / JavaScript
        {" foo(a)", "function", "function foo(a)", "foo"},
        {" foo (a)", "function", "function foo (a)", "foo"},
        {" foo = 1", "function", "function foo = 1", ""},
        {" &ref()", "function", "function &ref()", "&ref"},
        {" foo()", "function", "end function foo()", ""},
        {" Save()", "function", "  public function Save() {", "Save"},
        {"() {}", "function", "var f = function() {}", ""},
        // Perl
        {" bar {", "sub", "sub bar {", "bar"},
        {" bar", "sub", "sub bar", "bar"},
        // VBScript
        {" Init()", "sub", "Sub Init()", "Init"},
        {"", "sub", "End Sub", ""},
        {" Calc(x)", "function", "Function Calc(x)", "Calc"},
        {"\r\nEnd Function", "function", "End Function", ""},
        // Deliberate: the name must stand whole after the keyword on the hit's
        // line, so "Exit Sub" followed by "x = 1" declares nothing (the "x"
        // of "exit" used to pass).
        {"\r\nx = 1", "sub", "Exit Sub", ""},
        // Deliberate: "end" inside "extends" no longer closes the line, so the
        // one-line class keeps its method.
        {" drive() {} }", "function", "class Car extends Vehicle { function drive() {} }", "drive"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckFunctionName(S(c.after), S(c.keyword), S(c.line)), S(c.want))
            << c.keyword << " | " << c.line;
}

TEST(ExplorerParse, FunctionSignature)
{
    // Without parentheses, a brace after the name still gives "()", but "function foo" with
    // neither gives nothing. The list ends at its own ")", so the parentheses in "return (b)" do
    // not count.
    const TextCase cases[] = {
        {"function  foo( $a,$b )\r\n{", "function foo($a, $b)"},
        {"sub foo {", "sub foo()"},
        {"function &foo()", ""},
        {"function a b c(x)", "function a()"},
        {"function foo", ""},
        {"Function Calc(x,y)\r\n  Calc = x", "Function Calc(x, y)"},
        {"function Имя(а)", "function Имя(а)"},
        {"function f(a) { return (b); }", "function f(a)"},
        {"function = 1; x(", ""},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(FunctionSignature(S(c.text)), S(c.want)) << c.text;

    // The blanks around "(" and before ")" go and a comma gains a following blank, but a blank
    // before a comma stays, hence "b , c".
    EXPECT_EQ(NormalizeParamList(S("f ( a,b ,c )")), S("f(a, b , c)"));
    EXPECT_EQ(NormalizeParamList(S("x,  y")), S("x,  y"));
    // Positions are one-based and 0 means none: in "a b c" the second space is the fourth
    // character. A single space counts only when it ends the text, as in "abc ".
    EXPECT_EQ(PosOfSecondSpace(S("a b c")), 4);
    EXPECT_EQ(PosOfSecondSpace(S("ab c")), 0);
    EXPECT_EQ(PosOfSecondSpace(S("abc ")), 4);
    EXPECT_EQ(PosOfSecondSpace(S("abc")), 0);
    // Line breaks and runs of spaces shrink to one space and the ends are trimmed, but a tab is
    // kept as it is.
    EXPECT_EQ(CollapseSpaces(S("  a   b\r\n   c\t d ")), S("a b c\t d"));
    EXPECT_TRUE(IsWordCharsOnly(QString()));
    EXPECT_TRUE(IsWordCharsOnly(S("sub Ёлка_1-!")));
    EXPECT_FALSE(IsWordCharsOnly(S("a&b")));
}

TEST(ExplorerParse, ClassDeclarations)
{
    struct Case {
        const char* text;
        const char* name;
        const char* parent;
    };
    // A name is reported only when a body brace follows, so " Foo" and " Foo;" give nothing, and
    // neither does an HTML class attribute.
    const Case cases[] = {
        {" Foo extends Bar {", "Foo", "Bar"},
        {" Foo {", "Foo", ""},
        {" Foo", "", ""},
        {" Foo;", "", ""},
        {" Foo extends Bar implements A, B {", "Foo", "Bar"},
        {"=\"menu\">", "", ""},
        {" 9x {", "", ""},
        {"\r\n  Car\r\n{", "Car", ""},
    };
    for (const Case& c : cases) {
        // Both outputs start out filled, so the rows that expect nothing also prove that old
        // values are cleared.
        QString name = S("stale"), parent = S("stale");
        ClassNameAndParent(S(c.text), name, parent);
        EXPECT_EQ(name, S(c.name)) << c.text;
        EXPECT_EQ(parent, S(c.parent)) << c.text;
    }
}

TEST(ExplorerParse, BraceBlocksAndDeclarationLines)
{
    // The start is one-based, with 0 for no block; -1 is neither, so an output left unset would
    // show.
    int start = -1;
    EXPECT_EQ(ExtractBraceBlock(S("{a{b}c}d"), start), S("{a{b}c}"));
    EXPECT_EQ(start, 1);
    EXPECT_EQ(ExtractBraceBlock(S("{a"), start), QString());
    EXPECT_EQ(start, 0);
    EXPECT_EQ(ExtractBraceBlock(S("var x {a}"), start), QString());
    EXPECT_EQ(start, 0);
    // Text before the brace is allowed here and moves the start to 6, whereas "var" before it
    // above yields no block.
    EXPECT_EQ(ExtractBraceBlock(S(" Car { f('}') }"), start), S("{ f('}"));
    EXPECT_EQ(start, 6);
    // Braces inside strings count.
    EXPECT_EQ(ExtractBraceBlock(S("{ x = \"{\"; } }"), start), S("{ x = \"{\"; } }"));

    // This check ignores case, unlike ContainsWholeWord below, but it too wants the whole word.
    EXPECT_TRUE(IsDeclarationLine(S("x Var y")));
    EXPECT_FALSE(IsDeclarationLine(S("variable")));
    EXPECT_FALSE(IsDeclarationLine(QString()));

    struct WordCase {
        const char* word;
        const char* text;
        bool want;
    };
    // A failed hit does not end the search: "subsub" is passed over and the "sub" on the next line
    // is found. A dot before the word refuses it, a parenthesis does not.
    const WordCase words[] = {
        // Deliberate: a word inside a longer word never stands alone, even
        // when the rest after it starts like a line.
        {"sub", "subsub x", false},
        {"sub", "x sub", true},
        {"sub", "subsub\r\nsub y", true},
        {"var", "myvar", false},
        {"var", "x.var", false},
        {"var", "var", true},
        {"var", "(var)", true},
        {"var", "", false},
        {"", "var", false},
        {"var", "VAR x", false}, // case-sensitive
    };
    for (const WordCase& c : words)
        EXPECT_EQ(ContainsWholeWord(S(c.word), S(c.text)), c.want) << c.word << " in " << c.text;

    // Gives the one-based place of the first character that is not a letter, a blank or in the
    // set: "{" is sixth once the comma is allowed, otherwise the comma itself is third.
    EXPECT_EQ(PosNotInSet(S("ab, c{"), u","), 6);
    EXPECT_EQ(PosNotInSet(S("ab, c{"), {}), 3);
    EXPECT_EQ(PosNotInSet(S("ab c"), {}), 0);
}

TEST(ExplorerParse, LinksFromAttributesAndIncludes)
{
    struct Case {
        const char* text;
        const char* want;
        bool address;
    };
    // The link must come right after "=", a quote or a parenthesis, so " page.html" is refused. A
    // query is cut off, and a relative path without an extension, such as "../page", is no link.
    const Case cases[] = {
        // HTML
        {"='img/logo.gif' alt=", "img/logo.gif", false},
        {"=\"http://site.ru/a.html\">", "http://site.ru/a.html", true},
        {"=\"https://site.ru/a.html\">", "https://site.ru/a.html", true},
        {"=www.site.ru>", "www.site.ru", true},
        {"='mailto:me@site.ru'", "mailto:me@site.ru", true},
        {"=page.php?id=1", "page.php", false},
        {"='javascript:window.close()'", "", false},
        {"=\"..\"", "", false},
        {"=\"../page\"", "", false},
        {"=\"../page.html\"", "../page.html", false},
        {" page.html", "", false},
        {"=\"pics\\a.gif\"", "pics\\a.gif", false},
        // PHP includes
        {"('inc/db.php');", "inc/db.php", false},
        {" \"lib.inc\";", "lib.inc", false},
        {"_once('a.php')", "", false},
        // an escaped quote inside a program string
        {"=\\\"b.html\\\">", "b.html", false},
    };
    for (const Case& c : cases) {
        bool address = false;
        EXPECT_EQ(ExtractLinkFromAttr(S(c.text), address), S(c.want)) << c.text;
        // The address flag is checked only where a link is expected; its value beside an empty
        // result is left open.
        if (*c.want)
            EXPECT_EQ(address, c.address) << c.text;
    }
}

TEST(ExplorerParse, ResolveRelativePathJoinsCleanly)
{
    struct Case {
        const char* base;
        const char* link;
        const char* want;
    };
    // The link is joined to the folder of the base: from /site/pages, "../img/b.gif" drops "pages"
    // and gives /site/img/b.gif. Climbing above the root gives an empty result.
    const Case cases[] = {
        {"/site/pages/a.html", "../img/b.gif", "/site/img/b.gif"},
        {"/site/pages/a.html", "img\\b.gif", "/site/pages/img/b.gif"},
        // "a/../b" is b beside the page, not under a
        {"/site/pages/a.html", "a/../b.html", "/site/pages/b.html"},
        // a leading "/" keeps the link under the page's folder
        {"/site/pages/a.html", "/b.html", "/site/pages/b.html"},
        {"/site/a.html", "../../../x.html", ""},
        // a drive path or address stays unresolved
        {"/site/a.html", "C:/x.html", ""},
        {"/site/a.html", "https://x.ru/a.html", ""},
        // an unnamed document resolves nothing (never against the working folder)
        {"Документ 1", "b.html", ""},
    };
    // With false the disk is not consulted, so these invented paths can resolve.
    for (const Case& c : cases)
        EXPECT_EQ(ResolveRelativePath(S(c.base), S(c.link), false), S(c.want))
            << c.base << " + " << c.link;

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath(QStringLiteral("pics/sub"));
    QFile f(dir.filePath(QStringLiteral("pics/a.gif")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The page itself is never created; only the link's target has to exist.
    const QString base = dir.filePath(QStringLiteral("page.html"));
    EXPECT_EQ(ResolveRelativePath(base, S("pics/a.gif"), true), dir.filePath("pics/a.gif"));
    EXPECT_EQ(ResolveRelativePath(base, S("pics/b.gif"), true), QString());
    EXPECT_EQ(ResolveRelativePath(base, S("pics/sub"), true), QString()); // a folder
}

TEST(ExplorerParse, KnownDocumentExtensionsAndWordCharacters)
{
    // Case, outer blanks and one leading dot do not matter; a second dot does.
    EXPECT_TRUE(IsKnownDocExt(S(".PHP")));
    EXPECT_TRUE(IsKnownDocExt(S(" inc ")));
    EXPECT_TRUE(IsKnownDocExt(S("wml")));
    EXPECT_FALSE(IsKnownDocExt(S("jpeg")));
    EXPECT_FALSE(IsKnownDocExt(QString()));
    EXPECT_FALSE(IsKnownDocExt(S("..php")));

    EXPECT_TRUE(IsCodePageWordChar(u'ж'));
    EXPECT_TRUE(IsCodePageWordChar(u'Ї'));
    EXPECT_TRUE(IsCodePageWordChar(u'_'));
    EXPECT_FALSE(IsCodePageWordChar(u'$'));
    EXPECT_FALSE(IsCodePageWordChar(u'ß')); // no letter of this code page
    // The signature set is narrower than the word set: "Ї" passes above but not here, so the two
    // checks are not interchangeable.
    EXPECT_TRUE(IsSignatureChar(u'Ё'));
    EXPECT_FALSE(IsSignatureChar(u'Ї'));
}
