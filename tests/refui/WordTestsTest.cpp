// The word tests: conversions of the word only, first rows deciding, and the
// value lists the reference tree shows.
#include <gtest/gtest.h>

#include "RefUiEnv.h"
#include "reference/RefWordTests.h"

using namespace zkl;
using zkl::test::RefUi;

TEST_F(RefUi, WordTestsConvertOnlyTheWord)
{
    EXPECT_TRUE(IsHtmlTag(QStringLiteral("table")));
    EXPECT_TRUE(IsHtmlTag(QStringLiteral("TABLE")));
    EXPECT_FALSE(IsHtmlTag(QString()));
    EXPECT_TRUE(IsEventName(QStringLiteral("OnClick")));
    EXPECT_FALSE(IsCssProperty(QString()));
    EXPECT_TRUE(IsCssProperty(QStringLiteral("Width")));
    EXPECT_TRUE(IsJsObject(QStringLiteral("Math")));
    EXPECT_FALSE(IsJsObject(QStringLiteral("nothing")));
    EXPECT_EQ(VrmlElemIndex(QStringLiteral("Box")), VrmlElemIndex(QStringLiteral("box")));
    EXPECT_GE(VrmlElemIndex(QStringLiteral("box")), 0);
    EXPECT_EQ(VrmlElemIndex(QStringLiteral("nothing-such")), -1);
    // "Point" (row 52) is found at the first row that lower-cases alike.
    EXPECT_EQ(VrmlElemIndex(QStringLiteral("Point")), 28);
}

TEST_F(RefUi, PointSizeFollowsTheShippedRow)
{
    // The shipped row 101 is "point-size" with nine values.
    ASSERT_EQ(AttributeTable[101].Name, QStringLiteral("point-size"));
    EXPECT_TRUE(AttrHasValues(QStringLiteral("Point-size")));
    EXPECT_FALSE(AttrNeedsNoValue(QStringLiteral("Point-size")));
    QStringList values;
    EXPECT_FALSE(AttrValueList(QStringLiteral("Point-size"), &values));
    EXPECT_TRUE(values.isEmpty());
    EXPECT_TRUE(AttrValueList(QStringLiteral("point-size"), &values));
    EXPECT_EQ(values.size(), 9);
    EXPECT_EQ(values.first(), QStringLiteral("1pt"));
}

TEST_F(RefUi, DuplicatedAttributesDecideOnTheirFirstRow)
{
    ASSERT_EQ(AttributeTable[89].Name, QStringLiteral("multiple"));
    ASSERT_EQ(AttributeTable[167].Name, QStringLiteral("multiple"));
    EXPECT_EQ(AttrHasValues(QStringLiteral("multiple")), AttributeTable[89].Values.Count() > 0);
    EXPECT_EQ(AttrNeedsNoValue(QStringLiteral("multiple")), AttributeTable[89].NoValue);
    EXPECT_TRUE(AttrNeedsNoValue(QStringLiteral("checked")));
    EXPECT_FALSE(AttrNeedsNoValue(QStringLiteral("CHECKED")));
}

TEST_F(RefUi, JsMethodSyntaxDropsTheObject)
{
    EXPECT_EQ(JsMethodSyntax(QStringLiteral("abs")), QStringLiteral("abs(Number)"));
    EXPECT_EQ(JsMethodSyntax(QStringLiteral("DataTainting")), QStringLiteral("DataTainting"));
    EXPECT_EQ(JsMethodSyntax(QStringLiteral("noSuchMethod")), QStringLiteral("noSuchMethod"));
    EXPECT_EQ(JsMethodSyntax(QString()), QString());
}

TEST(WordTests, StripLeadingDashes)
{
    EXPECT_EQ(StripLeadingDashes(QStringLiteral("-a")), QStringLiteral("a"));
    EXPECT_EQ(StripLeadingDashes(QStringLiteral("--append")), QStringLiteral("append"));
    EXPECT_EQ(StripLeadingDashes(QStringLiteral("--proxy-user")), QStringLiteral("proxy-user"));
    EXPECT_EQ(StripLeadingDashes(QStringLiteral("a-b")), QStringLiteral("a-b"));
    EXPECT_EQ(StripLeadingDashes(QStringLiteral("-")), QString());
}

TEST_F(RefUi, AttrValueListKindsOfRows)
{
    QStringList values{QStringLiteral("stale")};
    EXPECT_TRUE(AttrValueList(QStringLiteral("checked"), &values));
    EXPECT_EQ(values, QStringList{QStringLiteral("<значение не требуется>")});
    // "face" lists the installed fonts: marked when built, passed over.
    ASSERT_EQ(AttributeTable[58].Name, QStringLiteral("face"));
    EXPECT_TRUE(AttributeTable[58].Values.HoldsFontNames());
    EXPECT_FALSE(AttrValueList(QStringLiteral("face"), &values));
    EXPECT_TRUE(values.isEmpty());
    // An attribute without values.
    EXPECT_FALSE(AttrValueList(AttributeTable[0].Name, &values));
    EXPECT_FALSE(AttrValueList(QString(), &values));
    EXPECT_FALSE(AttrValueList(QStringLiteral("x"), nullptr));
    // Only the font rows carry the mark.
    int marked = 0;
    for (const TAttributes& a : AttributeTable)
        marked += a.Values.HoldsFontNames();
    for (const TCSS& c : CSSTable)
        marked += c.Values.HoldsFontNames() && c.Name == QStringLiteral("font-family");
    EXPECT_EQ(marked, 2);
}

TEST_F(RefUi, FaceStaysAFontListWhateverTheFontsAreNow)
{
    // A row filled from the fonts is recognised by its mark, not by
    // comparing it with today's first font: with its first value changed
    // (as after a font was installed or removed) it is still passed over.
    TAttributes& face = AttributeTable[58];
    const TRefStrings saved = face.Values;
    face.Values.Free();
    face.Values.Create();
    face.Values.Add(QStringLiteral("A font installed later"));
    face.Values.MarkFontNames();
    QStringList values;
    const bool listed = AttrValueList(QStringLiteral("face"), &values);
    face.Values = saved;
    EXPECT_FALSE(listed);
}
