/*
 * Each test puts the caret at the end of a short text, cuts the text into caret views with CRLF
 * line ends, runs the detection on them and compares the resulting context field by field. Text
 * helpers and the PHP object lookup are also called directly, with edge inputs such as empty
 * strings and positions past the end. What the detection wants to know about variables and classes
 * comes from callbacks in the explorer queries, which a test fills with lambdas. The fixture loads
 * the reference tables that tell which tags, attributes and values exist.
 */
#include <gtest/gtest.h>

#include "AssistTables.h"
#include "assist/CompletionContext.h"

using namespace zkl;

namespace {

class Context : public ::testing::Test {
protected:
    // GoogleTest runs this once before the first test of the suite, so its tests share the loaded
    // tables and must not change them.
    static void SetUpTestSuite() { test::EnsureReferenceTables(); }
};

// The caret at the end of the text.
TCaretText AtEnd(const QString& text)
{
    const QStringList lines = text.split(u'\n');
    return CaretTextOf(text, int(lines.size()) - 1, int(lines.last().size()));
}

// The text goes in twice: as caret views, which end at the caret, and as the whole document with
// its own line ends. With the default queries no callback is set, so the detection must cope
// without an explorer.
TCompletionContext Detect(const QString& text, const TExplorerQueries& ex = {})
{
    return DetectCompletionContext(AtEnd(text), text, ex);
}

} // namespace

TEST(CaretText, ViewsCountLineEndsAsTwoWhateverTheDocumentUses)
{
    const QString lf = QString::fromUtf8("ab\nПривет\n  x");
    const TCaretText t = CaretTextOf(lf, 2, 3);
    EXPECT_EQ(t.Before, QString::fromUtf8("ab\r\nПривет\r\n  x"));
    EXPECT_EQ(t.LineBefore, "  x");
    EXPECT_FALSE(t.BeyondEol);
    const TCaretText beyond = CaretTextOf(lf, 1, 40);
    EXPECT_TRUE(beyond.BeyondEol);
    EXPECT_EQ(beyond.LineBefore, QString::fromUtf8("Привет"));
    EXPECT_EQ(beyond.Before, QString::fromUtf8("ab\r\nПривет"));
    // With a selection the whole-text view ends at the selection start.
    const TCaretText sel = CaretTextOf(lf, 2, 3, 1, 2);
    EXPECT_EQ(sel.Before, QString::fromUtf8("ab\r\nПр"));
    // A lone CR and a lone LF each become CRLF, while an existing CRLF stays one line end and is
    // not doubled.
    EXPECT_EQ(NormalizeCrLf("a\rb\nc\r\nd"), "a\r\nb\r\nc\r\nd");
}

TEST_F(Context, DetectorsOnTheirExamples)
{
    // PrevWord is the word before the one being typed: "new Fo" gives "new", and "<tab" gives
    // nothing because "tab" is still unfinished. A closing quote ends the attribute, so "<a
    // href='x' " keeps the tag but clears "href". A semicolon ends the CSS property in the same
    // way. VRML node names come back in lower case.
    struct Case {
        const char* text;
        const char* tag;
        const char* attr;
        bool braces;
        const char* vrml;
        const char* css;
        const char* js;
        const char* prev;
    } cases[] = {
        {"<", "", "", false, "", "", "", ""},
        {"<table border=1 ", "table", "", false, "", "", "", "1"},
        {"<table\nborder=1\ncellpadding=", "table", "cellpadding", false, "", "", "", "cellpadding"},
        {"<tab", "", "", false, "", "", "", ""},
        {"<p>text ", "", "", false, "", "", "", "text"},
        {"<a href=", "a", "href", false, "", "", "", "href"},
        {"<a href='x", "a", "href", false, "", "", "", "href"},
        {"<a href='x' ", "a", "", false, "", "", "", "x"},
        {"p { color: re", "", "", true, "", "color", "", "color"},
        {"p { color: red; fo", "", "", true, "", "", "", "red"},
        {"Transform {", "", "", true, "transform", "", "", "transform"},
        {"Transform\n  {", "", "", true, "transform", "", "", "transform"},
        {"document.wr", "", "", false, "", "", "document", "document"},
        {"document.write(", "", "", false, "", "", "", "write"},
        {"!document.wr", "", "", false, "", "", "", "document"},
        {"<p style=\"color:", "p", "style", true, "", "color", "", "color"},
        {"<p style=\"color:red\" title=\"", "p", "title", false, "", "", "", "title"},
        {"new Fo", "", "", false, "", "", "", "new"},
        {"new ", "", "", false, "", "", "", "new"},
        {"$this->", "", "", false, "", "", "", "this"},
        {"Привет <img ", "img", "", false, "", "", "", "img"},
    };
    for (const Case& c : cases) {
        const TCompletionContext x = Detect(QString::fromUtf8(c.text));
        EXPECT_EQ(x.Tag, c.tag) << c.text;
        EXPECT_EQ(x.Attribute, c.attr) << c.text;
        EXPECT_EQ(x.BracesOrStyle, c.braces) << c.text;
        EXPECT_EQ(x.VrmlNode, c.vrml) << c.text;
        EXPECT_EQ(x.CssProperty, c.css) << c.text;
        EXPECT_EQ(x.JsObject, c.js) << c.text;
        EXPECT_EQ(x.PrevWord, c.prev) << c.text;
    }
    // "align" has a fixed set of values to offer and "src" has none, which later decides whether
    // typing "=" opens the list.
    EXPECT_TRUE(Detect("<img align=").HasValues);
    EXPECT_FALSE(Detect("<img src=").HasValues);
    EXPECT_TRUE(Detect("<img onclick=").IsEvent);
    EXPECT_TRUE(Detect("include ").IncludeFlag);
    // "extends" raises the same flag as "new", since a class name follows both.
    EXPECT_TRUE(Detect("class A extends ").NewFlag);
}

TEST_F(Context, CyrillicLettersAreNoIdentifierCharacters)
{
    EXPECT_FALSE(IsIdentChar(QChar(0x0416)));
    EXPECT_FALSE(IsNameChar(QChar(0x0436)));
    // The Cyrillic word is passed over as if it were punctuation, so the Latin word before it is
    // the answer. A Unicode test such as QChar::isLetter would accept these letters and break
    // this.
    EXPECT_EQ(PreviousWord(QString::fromUtf8("abc Жук"), false), "abc");
}

TEST_F(Context, LongLinesAndLongDocuments)
{
    // Over 600,000 characters of closed paragraphs precede the open tag. The tag must still be
    // found at the very end, undisturbed by what stands before it.
    QString doc;
    for (int i = 0; i < 3000; ++i)
        doc += "<p>line " + QString::number(i) + " " + QString(200, u'x') + "</p>\n";
    doc += "<img align=";
    const TCompletionContext x = Detect(doc);
    EXPECT_EQ(x.Tag, "img");
    EXPECT_EQ(x.Attribute, "align");
}

TEST(TextTests, Definitions)
{
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank(" \t\r\n"));
    EXPECT_FALSE(IsBlank(" x"));
    // An empty string passes, because no character in it breaks the rule; a caller that needs a
    // real identifier must test for emptiness itself.
    EXPECT_TRUE(IsIdentChars(""));
    EXPECT_FALSE(IsIdentChars("a-b"));
    EXPECT_TRUE(IsNameCharsOnly("a-b!"));
    EXPECT_EQ(RemoveChars("a\"b", "\""), "ab");
    EXPECT_EQ(RemoveChars("", "\""), "");
    EXPECT_EQ(RemoveChars("ab", ""), "ab");
    EXPECT_EQ(IdentifierAtStart("  Basket("), "Basket");
    // Leading blanks are skipped, but a digit cannot begin an identifier, so the result is empty
    // rather than "x".
    EXPECT_EQ(IdentifierAtStart(" 9x"), "");
}

TEST(PhpObject, ClassFromTheVariablesFirstOccurrence)
{
    // The Cyrillic word and the line end make the possible ways of counting disagree: "$obj"
    // stands at 16 with LF, at 17 with CRLF and at 23 in CRLF UTF-8 bytes. A mix-up of units would
    // therefore miss the variable.
    const QString prefix = QString::fromUtf8("<?php // Привет\n");
    auto run = [&](const QString& assignment, const QString& line) {
        const QString doc = prefix + assignment + "\n" + line;
        const QString crlf = NormalizeCrLf(doc);
        TExplorerQueries ex;
        // Positions are given in the CRLF text, in characters, and -1 means an unknown variable.
        // The comparison is case-sensitive, so the "$Obj->ad" case passes only if the name arrives
        // here in lower case.
        ex.VariablePos = [&](const QString& v) -> int {
            return v == "$obj" ? int(crlf.indexOf("$obj")) : -1;
        };
        // The class name is asked for in lower case and the answer carries the spelling to show,
        // hence "Basket" for "basket".
        ex.ClassCaption = [](const QString& c) { return c == "basket" ? QString("Basket") : QString(); };
        return Detect(doc, ex).PhpClass;
    };
    EXPECT_EQ(run("$obj = new Basket(1);", "$obj->"), "Basket");
    EXPECT_EQ(run("$obj=new\n  Basket;", "$Obj->ad"), "Basket");
    // The first statement assigns 5 to the variable. The search must stop there and not take the
    // "new" that belongs to $x.
    EXPECT_EQ(run("$obj = 5; $x = new Basket();", "$obj->"), "");
    // Once the member's parenthesis is open, the caret is among the arguments and no longer at a
    // member of the object.
    EXPECT_EQ(run("$obj = new Basket();", "$obj->add("), "");
    EXPECT_EQ(run("$obj = new Basket();", "$other->"), "");
    EXPECT_EQ(PhpObjectVariable("$a->b"), "$a");
    EXPECT_EQ(PhpObjectVariable("$a ->  "), "$a");
    EXPECT_EQ(PhpObjectVariable("x->"), "");
    // A position past the text (a record from another file) finds nothing.
    EXPECT_EQ(PhpObjectClass("$o = new A", 50, "$o"), "");
}
