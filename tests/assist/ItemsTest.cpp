/*
 * Completion items are strings with inline markup for colour, bold and column; the tests parse
 * such strings into segments, build them from syntax lines and then check the lists made from the
 * reference tables. A list keeps displayed items and inserted texts in two parallel sequences, so
 * an index found in one is used in the other. The option switches decide which tables contribute.
 * The markup tests need no tables, while the list tests get them from the fixture.
 */
#include <gtest/gtest.h>

#include "AssistTables.h"
#include "assist/CompletionItems.h"

using namespace zkl;

namespace {

class CompletionItems : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureReferenceTables(); }
};

// Returns the first match, or -1 if there is none. Several rows may share an insert, so this
// cannot tell them apart.
int IndexOfInsert(const TCompletionList& l, const QString& insert)
{
    return int(l.Inserts.indexOf(insert));
}

} // namespace

TEST(PrettyText, ColoursAreBlueGreenRed)
{
    // The lowest byte is red and the highest of the three is blue, the reverse of the usual RGB
    // order: $00FF8000 is red 0, green 0x80, blue 0xFF.
    EXPECT_EQ(PrettyColor("$000000DF"), QColor(0xDF, 0, 0));
    EXPECT_EQ(PrettyColor("$00FF8000"), QColor(0x00, 0x80, 0xFF));
    EXPECT_EQ(PrettyColor("clBlack"), QColor(0, 0, 0));
    // An unknown name gives an invalid colour, which can be told apart from black.
    EXPECT_FALSE(PrettyColor("nonsense").isValid());
}

TEST(PrettyText, SegmentsOfATwoColumnItem)
{
    const auto segs = ParsePrettyText(
        "\\color{$00FF8000}mixed \\column{}\\style{+B}\\color{clBlack}abs\\style{-B}(mixed number)");
    // A new segment starts where the style, colour or column changes, and the markup itself leaves
    // no segment behind. Switching bold off does not go back a column, so the last segment stays
    // in column 1.
    ASSERT_EQ(segs.size(), 3);
    EXPECT_EQ(segs[0].Text, "mixed ");
    EXPECT_EQ(segs[0].Column, 0);
    EXPECT_EQ(segs[0].Color, QColor(0, 0x80, 0xFF));
    EXPECT_EQ(segs[1].Text, "abs");
    EXPECT_TRUE(segs[1].Bold);
    EXPECT_EQ(segs[1].Column, 1);
    EXPECT_EQ(segs[2].Text, "(mixed number)");
    EXPECT_FALSE(segs[2].Bold);
    EXPECT_EQ(segs[2].Column, 1);
}

TEST(PrettyText, DocumentTextNeverBreaksTheParser)
{
    // Markup that is unknown or lacks its closing brace is kept as plain text, so nothing the user
    // wrote disappears from the list.
    struct Case {
        const char* in;
        const char* plain;
    } cases[] = {
        {"a\\nb", "a\\nb"},
        {"x \\color{$00FF", "x \\color{$00FF"},
        {"\\style{+B", "\\style{+B"},
        {"\\column{", "\\column{"},
        {"\\", "\\"},
        {"f($a = \"<b>\")", "f($a = \"<b>\")"},
        {"\\style{~B}on\\style{~B}off", "onoff"},
        {"Привет \\column{}мир", "Привет мир"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrettyPlainText(QString::fromUtf8(c.in)), QString::fromUtf8(c.plain)) << c.in;
    // "~" flips the current state. Text starts without bold, so the first flip turns it on and the
    // second turns it off again.
    const auto t = ParsePrettyText("\\style{~B}on\\style{~B}off");
    ASSERT_EQ(t.size(), 2);
    EXPECT_TRUE(t[0].Bold);
    EXPECT_FALSE(t[1].Bold);
}

TEST(PrettyText, SyntaxRule)
{
    // The first blank separates the type from the rest, so the blank inside the parentheses does
    // not split again. Bold covers the name up to the parenthesis.
    EXPECT_EQ(FormatSyntaxItem("mixed abs(mixed number)", "$00FF8000"),
              "\\color{$00FF8000}mixed \\column{}\\style{+B}\\color{clBlack}abs\\style{-B}(mixed number)");
    // Without a blank there is nothing to put in a second column, and the whole text stays in the
    // first.
    EXPECT_EQ(FormatSyntaxItem("noblank", "$1"), "\\color{$1}noblank");
    EXPECT_EQ(FormatSyntaxItem("int f", "$1"), "\\color{$1}int \\column{}\\style{+B}\\color{clBlack}f");
}

TEST_F(CompletionItems, EverySwitchOnGivesTheWholeListWithDuplicates)
{
    const TCompletionList l = BuildStaticCompletionList(TAppOptions());
    EXPECT_EQ(l.Count(), 2656);
    EXPECT_EQ(l.Inserts.size(), l.Items.size());
    EXPECT_EQ(l.Count(), StaticCompletionItemCount());
    // Equal inserts are kept, one for each row, so nothing may treat the insert as a unique key.
    EXPECT_EQ(l.Inserts.count("imageloadfont()"), 2);
    // A second build is the same, not appended.
    EXPECT_EQ(BuildStaticCompletionList(TAppOptions()).Items, l.Items);
}

TEST_F(CompletionItems, RowsAsTheTableGivesThem)
{
    const TCompletionList l = BuildStaticCompletionList(TAppOptions());
    struct Case {
        const char* insert;
        const char* display; // nullptr: only the insert is checked
    } cases[] = {
        {"<a></a>", "\\color{$000000DF}html \\column{}\\style{+B}\\color{clBlack}<a>"},
        {"<br>", nullptr},
        {"<!--  -->", nullptr},
        {"<access/>", "\\color{$00000082}wml \\column{}\\style{+B}\\color{clBlack}<access>"},
        {"$DOCUMENT_ROOT", "\\color{$00D9D900}string \\column{}\\style{+B}\\color{clBlack}$DOCUMENT_ROOT"},
        {"--with-apache", "\\color{$000DC8AC}compile \\column{}\\style{+B}\\color{clBlack}--with-apache\\style{-B}=DIR"},
        {"CLASS", nullptr},
    };
    for (const Case& c : cases) {
        const int i = IndexOfInsert(l, QString::fromUtf8(c.insert));
        // Ends the test when the row is missing, since -1 must not be used as an index into the
        // items below.
        ASSERT_GE(i, 0) << c.insert;
        if (c.display)
            EXPECT_EQ(l.Items[i], QString::fromUtf8(c.display)) << c.insert;
    }
    // The row is looked up by its display text, because a search by insert would stop at the first
    // "abs()" of whatever language. The insert is then read at the same index.
    const int abs = int(l.Items.indexOf("\\color{$00FF0080}perl \\column{}\\style{+B}\\color{clBlack}abs \\style{-B}(x)"));
    ASSERT_GE(abs, 0);
    EXPECT_EQ(l.Inserts[abs], "abs()");
    EXPECT_GE(l.Items.indexOf("\\color{$007300E6}types\\column{}\\style{+B}\\color{clBlack}SFString"), 0);
    const int asp = int(l.Items.indexOf("\\color{$00C08000}directive \\column{}\\style{+B}\\color{clBlack}asp_tags\\style{-B} boolean"));
    EXPECT_GE(asp, 0);
    EXPECT_GE(l.Items.indexOf("\\color{$000CAF97}curl\\column{}\\style{+B}\\color{clBlack}-A\\style{-B} <agent string>"), 0);
    // "const" joins the column; "var" is followed by a blank.
    EXPECT_TRUE(l.Items.filter("\\color{$0000C1C1}const\\column{}").size() == PHPConstCount);
}

TEST_F(CompletionItems, SwitchesOffEmptyEverything)
{
    TAppOptions o;
    // The switches are on by default, so one left out of this list would keep its rows and make
    // the count below differ from zero.
    for (bool* b : {&o.Consts, &o.CSSProps, &o.HTMLTags, &o.WMLTags, &o.AttributesEvents, &o.UserClasses,
                    &o.AttrValues, &o.PHP_CO, &o.PHPConsts, &o.PHPVars, &o.PHPFuncs, &o.SSI, &o.ASP,
                    &o.PHPDirectives, &o.CSSVals, &o.JSPropsMethods, &o.JSObjects, &o.PerlFuncs,
                    &o.UserFuncsVars, &o.Perl_KW, &o.PerlVars, &o.VBSTypes, &o.Perl_API, &o.VRML, &o.Curl,
                    &o.VBSFuncs})
        *b = false;
    EXPECT_EQ(BuildStaticCompletionList(o).Count(), 0);
    EXPECT_TRUE(BuildParamHintFunctionList(o).isEmpty());
    o.VRML = true;
    // With everything else off, the 100 items come from the VRML table alone.
    EXPECT_EQ(BuildStaticCompletionList(o).Count(), 100);
}

TEST_F(CompletionItems, HintNamesPerSource)
{
    TAppOptions o;
    const QStringList all = BuildParamHintFunctionList(o);
    // VRML rows count by their syntax lines, which may still be arriving.
    int vrml = 0;
    // Only rows with a parenthesis in their syntax can give a hint. They are counted here from the
    // table itself, while the other sources have fixed counts adding up to 2011.
    for (const TVRML& r : VRMLTable)
        vrml += r.Syntax.contains(u'(') ? 1 : 0;
    EXPECT_EQ(all.size(), vrml + 220 + 87 + 227 + 184 + 1293);
    // Names are listed in lower case, whatever the spelling in the table, because the call name is
    // looked up in lower case.
    EXPECT_TRUE(all.contains("newxs"));
    EXPECT_TRUE(all.contains("strlen"));
}
