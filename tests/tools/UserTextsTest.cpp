// User buffer cells in one-line edits and the template titles.
#include <gtest/gtest.h>

#include "tools/UserTexts.h"

using namespace zkl;

// Display text no longer tells CR, LF and CR LF apart, so the conversion back also takes the old
// stored text and returns it when the shown text is unchanged.
TEST(UserCells, LineBreaksShownAsMarksAndAnUneditedCellKeptByteForByte)
{
    const QString mark = QString(QChar(0x21B5));
    const struct {
        const char* stored;
        QString shown;
    } cases[] = {
        {"a\r\nb", "a" + mark + "b"},
        {"a\rb\nc", "a" + mark + "b" + mark + "c"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const QString stored = QString::fromUtf8(c.stored);
        EXPECT_EQ(UserCellDisplayText(stored), c.shown) << c.stored;
        EXPECT_EQ(UserCellStoredText(c.shown, stored), stored) << c.stored;
    }
    // An edited cell stores its marks as CR LF.
    EXPECT_EQ(UserCellStoredText("x" + mark + "y", QStringLiteral("a\nb")), QStringLiteral("x\r\ny"));
    // Emptied text differs from the shown form of the old value, so it counts as an edit and
    // clears the cell.
    EXPECT_EQ(UserCellStoredText(QString(), QStringLiteral("a\nb")), QString());
}

TEST(TemplateTitles, ProposedFromTheKeyAndSortedIgnoringCase)
{
    // The slashes cut the key, while the backslash and colon stay in the title.
    EXPECT_EQ(ProposedTemplateTitle(QStringLiteral("/site/a\\b:c.html")), QStringLiteral("a\\b:c.html"));
    EXPECT_EQ(ProposedTemplateTitle(QString::fromUtf8("Документ 1")), QString::fromUtf8("Документ 1"));
    // Ordering by character code would put the capital "С" of "Структура" before the small "с".
    EXPECT_EQ(SortedTemplateTitles({QString::fromUtf8("сокращенная"), QStringLiteral("b"), QString::fromUtf8("Структура"),
                                    QStringLiteral("A")}),
              (QStringList{"A", "b", QString::fromUtf8("сокращенная"), QString::fromUtf8("Структура")}));
}
