/*
 * Checks colour values in their text form and as QColor. ColorToString and StringToColor must undo
 * each other for named colours and for $ hex numbers, while reading alone also takes other
 * spellings and gives nullopt for what is no colour. The last test resolves system colours through
 * a palette, with three roles set to known values so that the desktop theme cannot change the
 * result.
 */
#include <gtest/gtest.h>

#include <QPalette>

#include "platform/Colors.h"

using namespace zkl;

TEST(Colors, TextFormRoundTrips)
{
    struct Case {
        TColor value;
        const char* text;
    };
    const Case cases[] = {
        {clHighlight, "clHighlight"},         {clHighlightText, "clHighlightText"},
        {clBtnFace, "clBtnFace"},             {clInfoBk, "clInfoBk"},
        {clNone, "clNone"},                   {clDefault, "clDefault"},
        {clWhite, "clWhite"},                 {clBlack, "clBlack"},
        {0xC0C0C0, "clSilver"},               {TColor(0x00FF8000), "$00FF8000"},
        {TColor(0x00123456), "$00123456"},    {TColor(0x80000019), "$80000019"},
        {TColor(0x02FF8000), "$02FF8000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColorToString(c.value), QString::fromLatin1(c.text)) << c.text;
        EXPECT_EQ(StringToColor(QString::fromLatin1(c.text)), c.value) << c.text;
    }
}

TEST(Colors, ReadingAcceptsOtherFormsAndRejectsNonColours)
{
    struct Case {
        const char* text;
        std::optional<TColor> value;
    };
    // Decimal text may be negative: -2147483635 has the 32-bit pattern 0x8000000D, which is
    // clHighlight.
    const Case cases[] = {
        {"CLHIGHLIGHT", clHighlight},   {"clLtGray", TColor(0xC0C0C0)},
        {"$ff", TColor(0xFF)},          {"255", TColor(0xFF)},
        {"-2147483635", clHighlight},   {"536870911", clNone},
        {"banana", std::nullopt},       {"", std::nullopt},
        {"$800000FF", std::nullopt},    {"$8000001F", std::nullopt},
        {"$1000000000", std::nullopt},  {"$", std::nullopt},
        {"$FF000000", std::nullopt},    {"#FF0000", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringToColor(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(Colors, ConversionToQColor)
{
    QPalette p;
    p.setColor(QPalette::Active, QPalette::Highlight, QColor(1, 2, 3));
    p.setColor(QPalette::Active, QPalette::ToolTipBase, QColor(4, 5, 6));
    p.setColor(QPalette::Active, QPalette::Button, QColor(7, 8, 9));
    EXPECT_EQ(ColorToQColor(clHighlight, p), QColor(1, 2, 3));
    EXPECT_EQ(ColorToQColor(clInfoBk, p), QColor(4, 5, 6));
    EXPECT_EQ(ColorToQColor(clBtnFace, p), QColor(7, 8, 9));
    // TColor keeps red in its lowest byte and QColor takes red first, so 0x00FF8000 becomes red
    // 00, green 80, blue FF.
    EXPECT_EQ(ColorToQColor(TColor(0x00FF8000), p), QColor(0x00, 0x80, 0xFF));
    // Sentinels never become a real colour.
    EXPECT_FALSE(ColorToQColor(clNone, p).isValid());
    EXPECT_FALSE(ColorToQColor(clDefault, p).isValid());
    EXPECT_FALSE(ColorToQColor(TColor(0x800000FF), p).isValid());
    EXPECT_EQ(QColorToColor(QColor(0x00, 0x80, 0xFF)), TColor(0x00FF8000));
    // Every index below kSystemColorCount must resolve through the palette; a failure prints the
    // index that did not.
    for (int i = 0; i < kSystemColorCount; ++i)
        EXPECT_TRUE(ColorToQColor(clSystemColor | i, p).isValid()) << i;
}
