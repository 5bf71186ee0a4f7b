/*
 * Checks the two code-page conversions against fixed characters and against each other. The
 * Windows-1251 tests go from a round trip of all 256 byte values to single known pairs and then to
 * text the page cannot hold, while one short test covers Cyrillic letters in code page 866. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "platform/CodePage.h"

using namespace zkl;

TEST(CodePage, EveryByteRoundTrips)
{
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = static_cast<char>(b);
    QString text = DecodeCp1251(all);
    ASSERT_EQ(text.size(), 256);
    qsizetype bad = 0;
    EXPECT_EQ(EncodeCp1251(text, &bad), all);
    EXPECT_EQ(bad, -1);
    EXPECT_TRUE(IsCp1251Text(text));
}

TEST(CodePage, KnownCharacters)
{
    // Windows-1251 assigns no character to 0x98; it maps to U+0098, so the round trip above holds
    // for that byte too.
    struct Case { unsigned char byte; char16_t ch; } cases[] = {
        {0xC0, u'А'}, {0xFF, u'я'}, {0xA8, u'Ё'}, {0xB8, u'ё'}, {0xB9, u'№'},
        {0x88, u'€'}, {0x97, u'—'}, {0xAB, u'«'}, {0xA0, 0x00A0}, {0x98, 0x0098},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1251ToUnicode(c.byte), c.ch) << int(c.byte);
        unsigned char b = 0;
        EXPECT_TRUE(UnicodeToCp1251(c.ch, b));
        EXPECT_EQ(b, c.byte);
    }
}

TEST(CodePage, CharacterOutsideIsReported)
{
    qsizetype bad = 0;
    QByteArray out = EncodeCp1251(QStringLiteral("ok ✓ x"), &bad);
    // The tick is the fourth character, so its index is 3; a single question mark replaces it and
    // the length stays 6.
    EXPECT_EQ(bad, 3);
    EXPECT_EQ(out, QByteArray("ok ? x"));
    EXPECT_FALSE(IsCp1251Text(QStringLiteral("−")));
}

TEST(CodePage, Oem866Cyrillic)
{
    EXPECT_EQ(Cp866ToUnicode(0x80), u'А');
    EXPECT_EQ(Cp866ToUnicode(0xA0), u'а');
    unsigned char b = 0;
    EXPECT_TRUE(UnicodeToCp866(u'я', b));
    EXPECT_EQ(b, 0xEF);
}

// The first character Windows-1251 cannot hold, as the refusals name it: a
// surrogate pair whole, a lone surrogate alone.
TEST(CodePage, FirstUnholdableCharacterIsNamedWhole)
{
    const struct {
        QString text, first;
    } cases[] = {
        {QString(), QString()},
        {QString::fromUtf8("abc жЁ №€"), QString()},
        {QString::fromUtf8("a中b😀"), QString::fromUtf8("中")},
        {QString::fromUtf8("ж😀中"), QString::fromUtf8("😀")},
        {QStringLiteral("a") + QChar(0xD83D), QString(QChar(0xD83D))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zkl::FirstUnholdableCp1251(c.text), c.first) << c.text.toStdString();
}
