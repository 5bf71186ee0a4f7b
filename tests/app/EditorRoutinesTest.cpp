// The small text routines of the editor page, links and saving.
#include <gtest/gtest.h>

#include "app/document/DocumentWindow.h"
#include "app/document/EditorServices.h"
#include "app/files/Saving.h"
#include "app/mainwindow/MainWindow.h"
#include "platform/CodePage.h"

using namespace zkl;

// The rows hold what follows a "<", without the bracket itself. Leading line breaks and spaces are
// skipped, and a name has to open with a letter or "_": "1abc", ":x" and "!DOCTYPE" give an empty
// name, while "-", "." and ":" are taken once the name has begun.
TEST(EditorRoutines, TagNameAtStart)
{
    struct Case { const char* text; const char* name; };
    const Case cases[] = {
        {"\r\n  p class=\"x\">text", "p"},
        {"table>", "table"},
        {"!DOCTYPE html>", ""},
        {"1abc>", ""},
        {"my-tag attr>", "my-tag"},
        {"_x>", "_x"},
        {"xsl:template match=\"/\">", "xsl:template"}, // prefixed names close whole
        {"a.b>", "a.b"},
        {":x>", ""},
        {"", ""},
    };
    // The streamed text names the row that failed, since all rows share this one line.
    for (const Case& c : cases)
        EXPECT_EQ(TagNameAtStart(QString::fromUtf8(c.text)), QString::fromUtf8(c.name)) << c.text;
}

TEST(EditorRoutines, ClosingPairAndSelectionModeName)
{
    EXPECT_EQ(ClosingPairOf(u'{'), QStringLiteral("}"));
    // A quote is its own partner, unlike the brackets.
    EXPECT_EQ(ClosingPairOf(u'\''), QStringLiteral("'"));
    EXPECT_EQ(ClosingPairOf(u'<'), QStringLiteral(">"));
    EXPECT_EQ(ClosingPairOf(u'a'), QString());
    // A closing character has no partner, so only the opening half of a pair leads to one.
    EXPECT_EQ(ClosingPairOf(u'>'), QString());
    // Mode 0 has no caption and gives an empty string; 1 is lines and 2 is columns.
    EXPECT_EQ(SelectionModeName(0), QString());
    EXPECT_EQ(SelectionModeName(1), QStringLiteral("Выделение строк"));
    EXPECT_EQ(SelectionModeName(2), QStringLiteral("Выделение столбцов"));
}

TEST(EditorRoutines, LinkKinds)
{
    // `category` decides rows whose word alone tells nothing: "myFunc" and "other" are links only
    // through theirs.
    struct Case { const char* word; const char* category; TLinkKind kind; };
    const Case cases[] = {
        {"red", "", TLinkKind::Color},
        {"#A0B0C0", "", TLinkKind::Color},
        {"user@example.com", "", TLinkKind::EMail},
        {"$a@b", "", TLinkKind::None},              // a symbol with "@" is no address
        {"www.example.com", "", TLinkKind::WebAddress},
        {"http://Example.com/Path", "", TLinkKind::WebAddress},
        {"myFunc", "Функции", TLinkKind::ExplorerEntry},
        {"other", "Файлы", TLinkKind::MissingFile},
        {"word", "", TLinkKind::None},
    };
    // The third argument is a path that does not exist, which is why "other" in the files category
    // comes out as MissingFile.
    for (const Case& c : cases)
        EXPECT_EQ(LinkKindOf(QString::fromUtf8(c.word), QString::fromUtf8(c.category), QStringLiteral("/no/such/file")),
                  c.kind)
            << c.word;
}

TEST(EditorRoutines, LinkAddressesOpenOnlyWebAndMail)
{
    // Case is kept: paths on web servers are case-sensitive.
    EXPECT_EQ(LinkAddress(QStringLiteral("http://Example.com/Path"), TLinkKind::WebAddress),
              QStringLiteral("http://Example.com/Path"));
    EXPECT_EQ(LinkAddress(QStringLiteral("www.example.com"), TLinkKind::WebAddress),
              QStringLiteral("http://www.example.com"));
    EXPECT_EQ(LinkAddress(QStringLiteral("user@example.com"), TLinkKind::EMail),
              QStringLiteral("mailto:user@example.com"));
    // The prefix is not added a second time.
    EXPECT_EQ(LinkAddress(QStringLiteral("mailto:user@example.com"), TLinkKind::EMail),
              QStringLiteral("mailto:user@example.com"));
    // The kind alone does not make an address: this text is passed as a WebAddress and contains
    // "www", yet nothing is returned for it.
    EXPECT_EQ(LinkAddress(QStringLiteral("file:///bin/sh www"), TLinkKind::WebAddress), QString());
    EXPECT_EQ(LinkAddress(QStringLiteral("/bin/sh"), TLinkKind::OtherFile), QString());
}

TEST(EditorRoutines, QuotedTextAroundTheMouse)
{
    const QString line = QStringLiteral("<a href=\"pages/index.html\">x</a>");
    // Offset 15 here, between the quotes at 8 and 26, so the whole quoted path is returned and not
    // just the word under the mouse.
    const int inside = line.indexOf(QStringLiteral("index"));
    EXPECT_EQ(QuotedTextAt(line, inside, QStringLiteral("index")), QStringLiteral("pages/index.html"));
    // With no quotes around the position, the word handed in comes back unchanged.
    EXPECT_EQ(QuotedTextAt(QStringLiteral("no quotes here"), 3, QStringLiteral("quotes")), QStringLiteral("quotes"));
    // Position 3 is the "b" after an opening quote that is never closed, which counts as not
    // quoted.
    EXPECT_EQ(QuotedTextAt(QStringLiteral("a \"b"), 3, QStringLiteral("b")), QStringLiteral("b"));
}

TEST(EditorRoutines, DocumentKeys)
{
    EXPECT_TRUE(IsUnnamedDoc(QStringLiteral("Документ 1")));
    EXPECT_FALSE(IsUnnamedDoc(QStringLiteral("/tmp/a.html")));
    // A file's tab shows the name without its folder; an unnamed document's key is already its
    // caption.
    EXPECT_EQ(DocTabCaption(QStringLiteral("/tmp/dir/a.html")), QStringLiteral("a.html"));
    EXPECT_EQ(DocTabCaption(QStringLiteral("Документ 3")), QStringLiteral("Документ 3"));
}

TEST(EditorRoutines, SavedTextKeepsItsEndsAndLineBreaksCp1251)
{
    const TTextFormat crlf{TTextEncoding::Cp1251, false, "\r\n"};
    // The text ends in a line holding one space and no break, so one CRLF is appended. The lone LF
    // in the middle and the blanks at both ends stay as typed.
    EXPECT_EQ(TextForSaving(QString::fromUtf8("  \r\n\tПривет\nмир  \r\n\r\n "), crlf),
              EncodeCp1251(QString::fromUtf8("  \r\n\tПривет\nмир  \r\n\r\n \r\n")));
    EXPECT_EQ(TextForSaving(QStringLiteral(" \r\n "), crlf), QByteArray(" \r\n \r\n"));
    // A lone CR inside the text is not turned into the document's CRLF either.
    EXPECT_EQ(TextForSaving(QStringLiteral("a\rb"), crlf), QByteArray("a\rb\r\n"));
}

TEST(EditorRoutines, FileDialogFiltersKeepQtPatternSyntax)
{
    const QStringList f = TfmZKLMain::FileDialogFilters();
    // Stops the test here on a shorter list, because index 11 is read below.
    ASSERT_EQ(f.size(), 12);
    // The label carries its own "(*.*)" and Qt takes the patterns from the last pair of
    // parentheses, so the repetition is expected.
    EXPECT_EQ(f.at(0), QStringLiteral("Все файлы (*.*) (*.*)"));
    // Qt separates the patterns of one filter with spaces, not with semicolons.
    EXPECT_TRUE(f.at(1).startsWith(QStringLiteral("Web документы (*.html *.htm ")));
    EXPECT_TRUE(f.at(1).endsWith(QStringLiteral("*.curl *.wml)")));
    EXPECT_EQ(f.at(11), QStringLiteral("Текстовые файлы (*.txt) (*.txt)"));
}
