// The snippet editor's line operations on the snippet file's lines.
#include <gtest/gtest.h>

#include "assist/CodeSnippets.h"
#include "tools/SnippetList.h"

#include <QRegularExpression>

using namespace zkl;

namespace {

QStringList Lines(const char* text) { return SnippetTextLines(QString::fromUtf8(text)); }

const char* kFile = "; made by hand\n"
                    "[td | Ячейка]\n"
                    "<td>|</td>\n"
                    "\n"
                    "[tr | Строка]\n"
                    "<tr>\n"
                    "  <td>|</td>\n"
                    "</tr>\n"
                    "\n"
                    "[a | Ссылка]\n"
                    "<a href=\"|\"></a>";

} // namespace

TEST(SnippetHeader, ShortcutAndDescriptionParts)
{
    const struct {
        const char* line;
        const char* shortcut;
        const char* description;
    } cases[] = {
        {"[td | Ячейка таблицы]", "td", "Ячейка таблицы"},
        {"[td| x]", "td", "x"},           // listed, though no header key matches it
        {"[td |x]", "td", ""},            // no blank after "|": the first character is lost
        {"[td |xyz]", "td", "yz"},
        {"$a[0]", "", ""},
        {"| [x]", "", "[x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SnippetShortcut(QString::fromUtf8(c.line)), QString::fromUtf8(c.shortcut)) << c.line;
        EXPECT_EQ(SnippetDescription(QString::fromUtf8(c.line)), QString::fromUtf8(c.description)) << c.line;
    }
}

TEST(SnippetLines, ListingAndShowingAnEntry)
{
    QStringList lines = Lines(kFile);
    EXPECT_EQ(ListSnippetShortcuts(lines), (QStringList{"a", "td", "tr"}));
    const TSnippetView tr = ShowSnippet(lines, QStringLiteral("tr"));
    ASSERT_TRUE(tr.Found);
    EXPECT_EQ(tr.Description, QString::fromUtf8("Строка"));
    EXPECT_EQ(tr.Lines, (QStringList{"<tr>", "  <td>|</td>", "</tr>"})); // no separating empty line
    // A header with no blank before "|" lists but shows nothing.
    lines << QString() << QStringLiteral("[x| X]") << QStringLiteral("x");
    EXPECT_TRUE(ListSnippetShortcuts(lines).contains(QStringLiteral("x")));
    EXPECT_FALSE(ShowSnippet(lines, QStringLiteral("x")).Found);
}

TEST(SnippetLines, ReplaceInPlaceAppendAtTheEndAndRemoveKeepTheFileOrder)
{
    QStringList lines = Lines(kFile);
    // Replace rewrites the entry where it stood, with one empty line after it;
    // a shortcut in other letter case finds it too.
    ASSERT_TRUE(ReplaceSnippet(lines, QStringLiteral("TD"), QStringLiteral("Cell"), {"<td>|</td>", "<!-- -->"}));
    EXPECT_EQ(lines.mid(0, 6), (QStringList{"; made by hand", "[TD | Cell]", "<td>|</td>", "<!-- -->", "", "[tr | Строка]"}));
    EXPECT_EQ(ListSnippetShortcuts(lines).filter(QRegularExpression(QStringLiteral("^td$"), QRegularExpression::CaseInsensitiveOption)).size(), 1);
    // Append: trailing empty lines dropped, one empty line, no line after.
    lines << QString() << QString();
    AppendSnippet(lines, QStringLiteral("b"), QStringLiteral("Bold"), {"<b>|</b>"});
    EXPECT_EQ(lines.mid(lines.size() - 4), (QStringList{"<a href=\"|\"></a>", "", "[b | Bold]", "<b>|</b>"}));
    // Remove takes the header, the body and the empty line; not found: -1.
    const int before = int(lines.size());
    EXPECT_EQ(RemoveSnippet(lines, QStringLiteral("tr")), 5);
    EXPECT_EQ(lines.size(), before - 5);
    EXPECT_EQ(lines[5], QString::fromUtf8("[a | Ссылка]"));
    EXPECT_EQ(RemoveSnippet(lines, QStringLiteral("zz")), -1);
    EXPECT_EQ(RemoveSnippet(lines, QString()), -1);
    EXPECT_FALSE(ReplaceSnippet(lines, QStringLiteral("zz"), QStringLiteral("z"), {"z"}));
}

TEST(SnippetLines, ABodyLineHoldingAHeaderKeyIsNotTakenForTheHeader)
{
    // Edited by hand: a body line of "a" mentions "[td | ". Removing "td"
    // must cut the real entry only.
    QStringList lines = Lines("[a | A]\n"
                              "x = \"[td | y]\";\n"
                              "\n"
                              "[td | Cell]\n"
                              "<td>|</td>\n"
                              "\n"
                              "[b | B]\n"
                              "<b>|</b>");
    EXPECT_EQ(RemoveSnippet(lines, QStringLiteral("td")), 3);
    EXPECT_EQ(lines, (QStringList{"[a | A]", "x = \"[td | y]\";", "", "[b | B]", "<b>|</b>"}));
}

TEST(SnippetLines, ClearingEveryListedEntryKeepsLinesBeforeTheFirstHeader)
{
    QStringList lines = Lines(kFile);
    const QStringList listed = ListSnippetShortcuts(lines);
    for (qsizetype i = listed.size() - 1; i >= 0; --i)
        RemoveSnippet(lines, listed[i]);
    EXPECT_EQ(lines, QStringList{"; made by hand"});
}

TEST(SnippetLines, TextSplitsAtEveryKindOfLineBreak)
{
    EXPECT_EQ(SnippetTextLines(QStringLiteral("a\r\nb\rc\nd")), (QStringList{"a", "b", "c", "d"}));
    EXPECT_TRUE(IsSnippetFieldText(QString::fromUtf8("Ячейка №1")));
    EXPECT_FALSE(IsSnippetFieldText(QString::fromUtf8("日本")));
}

TEST(SnippetLines, BuiltInBodiesHoldNoSquareBrackets)
{
    // A body line with "[" would list as a shortcut of its own and cut the
    // entry above it in the editor.
    const QStringList lines = SnippetTextLines(DefaultCodeSnippetsText());
    EXPECT_EQ(ListSnippetShortcuts(lines).size(), BuiltInCodeSnippets().size());
    EXPECT_EQ(BuiltInCodeSnippets().size(), 52);
}
