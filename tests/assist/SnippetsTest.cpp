/*
 * Checks snippet expansion, the parsing of snippet files and their loading from a data folder.
 * Most expansion checks go through one helper that turns a result into a plain string with the
 * caret shown as ^, so a case is just a text before the caret and the text expected after it.
 * Parsing is checked on literal strings in both accepted styles and by writing a list out and
 * reading it back. The loading test works on a single file in a temporary folder and reuses one
 * result object, so its steps depend on their order.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "assist/CodeSnippets.h"

using namespace zkl;

namespace {

// Keeps the text before the token, puts the expansion in the token's place and marks the caret.
// For "x(td" the token starts at 2 and the caret offset is 4, so ^ goes in at 6 and gives
// "x(<td>^</td>".
QString Expand(const QString& lineBefore, const QList<TCodeSnippet>& items = BuiltInCodeSnippets())
{
    const auto x = ExpandSnippet(items, lineBefore, SnippetEndOfTokenChars(), "\n");
    if (!x)
        return "<none>";
    QString s = lineBefore.left(x->TokenStart) + x->Text;
    if (x->CaretOffset >= 0)
        s.insert(x->TokenStart + x->CaretOffset, u'^');
    return s;
}

} // namespace

TEST(Snippets, BuiltInList)
{
    const QString text = DefaultCodeSnippetsText();
    EXPECT_EQ(text.split('\n').size(), 305);
    const QList<TCodeSnippet> all = BuiltInCodeSnippets();
    ASSERT_EQ(all.size(), 52);
    EXPECT_EQ(all.first().Shortcut, "html");
    EXPECT_EQ(all.first().Description, QString::fromUtf8("Структура HTML-файла"));
    EXPECT_EQ(all.last().Shortcut, "{");
    // The bar is the caret's place in a snippet, so a built-in text needs exactly one.
    for (const TCodeSnippet& s : all)
        EXPECT_EQ(s.Text.count(u'|'), 1) << s.Shortcut.toStdString();
    for (const char* g : {"head", "meta", "html_"}) {
        const auto it = std::find_if(all.begin(), all.end(), [&](const TCodeSnippet& s) { return s.Shortcut == g; });
        ASSERT_NE(it, all.end());
        EXPECT_TRUE(it->Text.contains("name=\"generator\" content=\"Zelkora\"")) << g;
    }
}

TEST(Snippets, Expansion)
{
    struct Case {
        const char* before;
        const char* result;
    } cases[] = {
        {"td", "<td>^</td>"},
        {"TD", "<td>^</td>"},
        {"x(td", "x(<td>^</td>"},
        {"<td", "<none>"},
        {"t", "<none>"},
        {"tab", "<none>"},
        {"tableh", "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n  <tr>\n    <th>^</th>\n    <th></th>\n  </tr>\n  <tr>\n    <td></td>\n    <td></td>\n  </tr>\n</table>"},
        {"  if", "  if (^)\n  {\n  \n  }\n  else\n  {\n  \n  }"},
        {"\tif", "\tif (^)\n\t{\n\t\n\t}\n\telse\n\t{\n\t\n\t}"},
        {"x=1; {", "x=1; {\n       ^\n     }"},
        {"Привет for", "Привет for ($^i = 0; $i < $n; $i++)\n       {\n       \n       }"},
        {"", "<none>"},
        {"td ", "<none>"},
    };
    // Following lines are indented to the token's column: "x=1; {" has five characters before the
    // brace, so the closing brace gets five spaces. The Cyrillic case counts seven characters, not
    // bytes, and a leading tab is repeated as a tab.
    for (const Case& c : cases)
        EXPECT_EQ(Expand(QString::fromUtf8(c.before)), QString::fromUtf8(c.result)) << c.before;
}

TEST(Snippets, FileStyles)
{
    // Only " | " with its spaces separates shortcut from description. Without it the rest of the
    // line, closing bracket included, becomes the shortcut, and a header with an empty shortcut
    // yields no item.
    const auto header = ParseCodeSnippets("[a | First]\r\nline1\r\n\r\n[nodesc]\r\n\r\nx|y\r\n\r\n[b|Second]\r\nz\n[ | empty]\r\nq");
    ASSERT_EQ(header.size(), 3);
    EXPECT_EQ(header[0].Text, "line1");
    EXPECT_EQ(header[1].Shortcut, "nodesc]");
    EXPECT_EQ(header[1].Text, "x|y");
    EXPECT_EQ(header[2].Shortcut, "b|Second]");
    // In the second style a name line is followed by text lines that start with "=". They are
    // joined with CR LF even when the file uses bare LF.
    const auto second = ParseCodeSnippets("dt\n=<dt>|</dt>\n\nul\n=<ul>\n=</ul>\n");
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(second[0].Shortcut, "dt");
    EXPECT_EQ(second[1].Text, "<ul>\r\n</ul>");
    EXPECT_TRUE(ParseCodeSnippets("").isEmpty());
    // A later duplicate shortcut wins.
    const auto dup = ParseCodeSnippets("[x | 1]\r\none|\r\n\r\n[x | 2]\r\ntwo|\r\n");
    EXPECT_EQ(Expand("x", dup), "two^");
    // The editor's own text round-trips.
    EXPECT_EQ(ParseCodeSnippets(CodeSnippetsFileText(BuiltInCodeSnippets())).size(), 52);
    // Only the separator goes: empty lines a snippet ends with stay, and
    // survive a save and a reload.
    const auto tail = ParseCodeSnippets("[t | Tail]\r\nfor|\r\n\r\n\r\n\r\n[u | U]\r\nu\r\n");
    ASSERT_EQ(tail.size(), 2);
    // Three empty lines follow "for|" in the input; the last is the separator, so two line breaks
    // remain.
    EXPECT_EQ(tail[0].Text, "for|\r\n\r\n");
    EXPECT_EQ(tail[1].Text, "u");
    const auto again = ParseCodeSnippets(CodeSnippetsFileText(tail));
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(again[0].Text, tail[0].Text);
    EXPECT_EQ(again[1].Text, "u");
}

TEST(Snippets, LoadingFromTheDataFolder)
{
    QTemporaryDir dir;
    TCodeSnippets s;
    LoadCodeSnippets(s, dir.path());
    EXPECT_EQ(s.Items.size(), 52);
    EXPECT_FALSE(s.LoadedFromFile);

    const QString path = QDir(dir.path()).filePath("AC.dci");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The bytes are Windows-1251, where E4 E0 spells the shortcut expected below.
        f.write("[\xe4\xe0 | \xf2\xe5\xf1\xf2]\r\n<b>|</b>\r\n");
    }
    LoadCodeSnippets(s, dir.path());
    ASSERT_EQ(s.Items.size(), 1);
    EXPECT_EQ(s.Items[0].Shortcut, QString::fromUtf8("да"));
    EXPECT_TRUE(s.LoadedFromFile);

    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    LoadCodeSnippets(s, dir.path());
    EXPECT_TRUE(s.Items.isEmpty()); // an empty file gives no snippets

    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Ten bytes over the limit: the file is refused and the built-in list comes back with the
        // failure flag set.
        f.write(QByteArray(int(kMaxSnippetFileSize) + 10, 'a'));
    }
    LoadCodeSnippets(s, dir.path());
    EXPECT_EQ(s.Items.size(), 52);
    EXPECT_TRUE(s.LoadFailed);

    // The file has to go first, because mkdir fails while the name is taken.
    QFile::remove(path);
    ASSERT_TRUE(QDir(dir.path()).mkdir("AC.dci")); // unreadable as a file
    LoadCodeSnippets(s, dir.path());
    EXPECT_EQ(s.Items.size(), 52);
    EXPECT_TRUE(s.LoadFailed);
}
