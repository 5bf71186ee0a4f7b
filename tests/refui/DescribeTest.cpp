// The item lookup: decorations, per-kind comparisons, titles, assembled
// descriptions and the list of hits.
#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "RefUiEnv.h"
#include "reference/RefDescribe.h"

using namespace zkl;
using zkl::test::RefUi;

namespace {

// One row of the lookup table: word is looked up as kind in the given mode, and title is the exact
// title expected back. An empty title means more than a blank result: the loop then also demands
// Found to be false and the description to be empty. kind is a plain int so that a bare number
// such as 30 can be tried too.
struct LookupCase {
    const char* word;
    int kind;
    TRefLookup lookup;
    const char* title; // "" when nothing may be found
};

} // namespace

TEST(NormalizeRefName, RemovesExactlyOneDecoration)
{
    // Input and expected output. One decoration goes and the rest stays: "$x()" loses the brackets
    // but keeps the dollar, and "---x" loses a double dash and keeps the third. An opening "<"
    // without its ">" is left alone, as in "<br".
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"strlen()", "strlen"},   {"$_GET", "_GET"},   {"--append", "append"}, {"-a", "a"},
        {"<br/>", "br"},          {"<br", "<br"},       {"<br/", "<br"},        {"href=", "href"},
        {"$x()", "$x"},           {"<a href=x>", "a href=x"}, {"<>x", ""}, {"><", "><"},       {"", ""},
        {"---x", "-x"},           {"table", "table"},   {"a=()", "a="},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(NormalizeRefName(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    // Cut to 100 characters before anything else: the "()" at 149 is gone.
    const QString longWord = QString(148, QLatin1Char('x')) + QStringLiteral("()");
    EXPECT_EQ(NormalizeRefName(longWord), QString(100, QLatin1Char('x')));
    // The cut counts the decoration: 121 characters become "$" and 99 y, then the dollar goes and
    // 99 remain. Stripping first would leave 100.
    EXPECT_EQ(NormalizeRefName(QStringLiteral("$") + QString(120, QLatin1Char('y'))),
              QString(99, QLatin1Char('y')));
}

TEST_F(RefUi, LookupExamples)
{
    // The mode decides what happens to characters that look like decorations. As a Title "-1"
    // finds the row "-1"; as a Word it loses its dash and finds "1".
    const TRefLookup W = TRefLookup::Word, T = TRefLookup::Title;
    const std::vector<LookupCase> cases = {
        // decorations stripped
        {"<br/>", rikHTMLTag, W, "<br>"},
        {"<BR>", rikHTMLTag, W, "<br>"},
        {"<table border=1>", rikHTMLTag, W, ""},
        {"<table", rikHTMLTag, W, ""},
        {"strlen()", rikPHPFunction, W, "strlen()"},
        {"STRLEN", rikPHPFunction, W, "strlen()"},
        {"$_GET", rikPHPVar, W, "$_GET"},
        {"$_get", rikPHPVar, W, "$_GET"},
        {"href=", rikAttribute, W, "href"},
        {"$x()", rikPHPVar, W, ""},
        {"keys()", rikPerlFunction, W, "keys()"},
        // per-kind case rules
        {"table", rikHTMLTag, W, "<table>"},
        {"OnClick", rikEvent, W, "onclick"},
        {"onclick", rikJSEvent, W, "onclick"},
        {"__line__", rikPHPConst, W, "__LINE__"},
        {"module", rikPerlKeyword, W, "MODULE"},
        {"Card", rikWMLTag, W, "<card>"},
        // curl: dashes away, case kept
        {"--append", rikCurlOption, W, "--append"},
        {"-a", rikCurlOption, W, "-a"},
        {"a", rikCurlOption, W, "-a"},
        {"A", rikCurlOption, W, "-A"},
        {"-A", rikCurlOption, W, "-A"},
        {"APPEND", rikCurlOption, W, ""},
        // titles of the tree and of the list of matches find their own row
        {"$&", rikJSProperty, T, "$&"},
        {"$1...$9", rikJSProperty, T, "$1...$9"},
        {"$`", rikJSProperty, T, "$`"},
        {"-1", rikAttrValue, T, "-1"},
        {"-10000", rikAttrValue, T, "-10000"},
        {"length()", rikVRMLElement, T, "length()"},
        {"<table>", rikHTMLTag, T, "<table>"},
        {"strlen()", rikPHPFunction, T, "strlen()"},
        {"-a", rikCurlOption, T, "-a"},
        {"--append", rikCurlOption, T, "--append"},
        // ...while a word from the document keeps the one-decoration rule
        {"$&", rikJSProperty, W, ""},
        {"-1", rikAttrValue, W, "1"},
        {"length()", rikVRMLElement, W, "length"},
        {"$", rikJSProperty, W, ""},
        {"-", rikAttrValue, W, ""},
        // no kind, no search
        {"table", rikCategory, W, ""},
        {"table", 30, W, ""},
        {"", rikHTMLTag, W, ""},
    };
    for (const LookupCase& c : cases) {
        // Names the row in failure messages, since all rows share the same expectations.
        SCOPED_TRACE(testing::Message() << c.word << " kind " << c.kind);
        int hits = 0;
        const TRefDescription d = DescribeRefItem(QString::fromUtf8(c.word), c.kind,
                                                  [&](const QString&, const QString&, int) { ++hits; }, c.lookup);
        EXPECT_EQ(d.Title, QString::fromUtf8(c.title));
        // The first character of title is the terminator exactly when the title is empty, so this
        // compares Found with "a title is expected".
        EXPECT_EQ(d.Found, *c.title != 0);
        // A successful lookup reports one hit through the callback, and a failed one reports none.
        // rikJSEvent is the exception: "onclick" is found and gets its title, yet the callback is
        // not called.
        EXPECT_EQ(hits, (d.Found && c.kind != rikJSEvent) ? 1 : 0);
        if (!d.Found)
            EXPECT_TRUE(d.Description.isEmpty());
    }
}

TEST_F(RefUi, PhpVariableTitlesCarryTheDollarAndAreFoundAgain)
{
    // The table holds the name without the dollar. The query is put in lower case, so the title
    // below must come from the row's own spelling and not from the query.
    const QString name = PHPVarTable[0].Name;
    const TRefDescription d = DescribeRefItem(QLatin1Char('$') + name.toLower(), rikPHPVar);
    ASSERT_TRUE(d.Found);
    EXPECT_EQ(d.Title, QLatin1Char('$') + name);
    // A title fed back in must lead to the same title, even though its dollar counts as a
    // decoration.
    EXPECT_EQ(DescribeRefItem(d.Title, rikPHPVar).Title, d.Title);
    const TRefDescription o = DescribeRefItem(QStringLiteral("--") + CompileOptionTable[3].Name, rikPHPCompileOption);
    EXPECT_EQ(o.Title, QStringLiteral("--") + CompileOptionTable[3].Name);
    const TRefDescription p = DescribeRefItem(QLatin1Char('$') + PerlVarTable[5].Name, rikPerlVar);
    EXPECT_EQ(p.Title, QLatin1Char('$') + PerlVarTable[5].Name);
}

TEST_F(RefUi, DuplicatedNamesAlwaysDescribeTheirFirstRow)
{
    // VRML "Point" (52) and "point" (28) compare equal in lower case.
    EXPECT_EQ(DescribeRefItem(QStringLiteral("Point"), rikVRMLElement, {}, TRefLookup::Title).Title,
              VRMLTable[28].Name);
    // Both descriptions must come from row 119, whether it is reached by the typed name or by the
    // name stored in that row.
    EXPECT_EQ(DescribeRefItem(QStringLiteral("GeoOrigin"), rikVRMLElement, {}, TRefLookup::Title).Description,
              DescribeRefItem(VRMLTable[119].Name, rikVRMLElement).Description);
    // The second Perl "keys" (52) shows the first (46).
    const TRefDescription keys = DescribeRefItem(QStringLiteral("keys"), rikPerlFunction);
    // The description starts with the row's syntax, so this prefix shows which of the two rows was
    // used.
    EXPECT_TRUE(keys.Description.startsWith(PerlFuncTable[46].Syntax + QStringLiteral("\r\r")));
}

TEST_F(RefUi, DescriptionsAreAssembledPerKind)
{
    const QString CR = QStringLiteral("\r");
    // A tag without a closing tag: list text, CR and the note.
    const TRefDescription br = DescribeRefItem(QStringLiteral("br"), rikHTMLTag);
    EXPECT_TRUE(br.Description.endsWith(QStringLiteral("\r\n\rЗакрывающий тег не нужен!")));
    // An attribute with NoValue: note first, values after it when any.
    for (const TAttributes& a : AttributeTable) {
        if (!a.NoValue)
            continue;
        const TRefDescription d = DescribeRefItem(a.Name, rikAttribute);
        // Built in the order the lookup must keep: description, two CR, then the note that the
        // attribute takes no value.
        QString expected = a.Description + CR + CR + QStringLiteral("Значение атрибуту задавать не нужно!");
        // The values are separated by CR LF and the last one is followed by CR LF as well, so two
        // values a and b give "a\r\nb\r\n" after the heading.
        if (a.Values.Count() > 0)
            expected += CR + CR + QStringLiteral("Возможные значения: ") + CR + a.Values.Items().join("\r\n") +
                        QStringLiteral("\r\n");
        if (d.Title == a.Name) // "multiple" twice: the first row decides
            EXPECT_EQ(d.Description, expected) << a.Name.toStdString();
    }
    // Syntax, two CR and the list text even when the syntax is empty.
    const TRefDescription f = DescribeRefItem(PHPFunctionTable[0].Name, rikPHPFunction);
    EXPECT_EQ(f.Description, PHPFunctionTable[0].Syntax + CR + CR + RefListText(PHPFunctionTable[0].Description));
    // Perl API: "()" only when the syntax has a bracket.
    for (const TPerlAPI& r : PerlAPITable) {
        const TRefDescription d = DescribeRefItem(r.Name, rikPerlAPI);
        // A repeated name describes its first row, so a later row with another syntax is passed
        // over here. An empty syntax matches any description, and such a row then expects a title
        // without "()".
        if (d.Description.startsWith(r.Syntax)) // first row of the name
            EXPECT_EQ(d.Title.endsWith(QStringLiteral("()")), r.Syntax.contains(QLatin1Char('('))) << r.Name.toStdString();
    }
    // VRML: syntax and fields when present.
    for (const TVRML& r : VRMLTable) {
        // Only a row with both parts can show their order: the syntax opens the text and the
        // fields heading follows later. The break below stops after the first such row.
        if (r.Syntax.isEmpty() || r.Fields.Count() == 0)
            continue;
        const TRefDescription d = DescribeRefItem(r.Name, rikVRMLElement, {}, TRefLookup::Title);
        EXPECT_TRUE(d.Description.startsWith(r.Syntax + CR + CR));
        EXPECT_TRUE(d.Description.contains(CR + QStringLiteral("Поля: ") + CR));
        break;
    }
}

TEST_F(RefUi, AHitWithAnEmptyDescriptionIsStillAHit)
{
    // A reference into the shared table, not a copy: the lookup has to see the cleared
    // description.
    TEvents& row = EventTable[0];
    const QString saved = row.Description;
    row.Description.clear();
    QStringList hits;
    const TRefDescription d = DescribeRefItem(row.Name, rikEvent,
                                              [&](const QString& t, const QString& c, int k) {
                                                  // The callback receives title, caption and kind,
                                                  // while the recorded text puts the caption first.
                                                  hits << QStringLiteral("%1|%2|%3").arg(c, t).arg(k);
                                              });
    // Put back before the checks, so that tests running later in the same process see the full
    // table whatever the outcome here.
    row.Description = saved;
    EXPECT_TRUE(d.Found);
    EXPECT_TRUE(d.Description.isEmpty());
    EXPECT_EQ(d.Title, row.Name);
    // Comparing the whole list also proves that there was exactly one hit.
    EXPECT_EQ(hits, QStringList{QStringLiteral("Событие|%1|2").arg(row.Name)});
}

TEST_F(RefUi, KindCaptionsAndColours)
{
    EXPECT_EQ(RefKindCaption(rikHTMLTag), QStringLiteral("HTML тег"));
    EXPECT_EQ(RefKindColor(rikHTMLTag), QColor(0xDF, 0, 0)); // "$000000DF" is BGR: red
    EXPECT_EQ(RefKindColor(rikCSSProperty), QColor(0xD6, 0x4E, 0x0C));
    EXPECT_EQ(RefKindColor(rikCSSValue), RefKindColor(rikPHPConst));
    // A kind without a colour gives an invalid QColor, which callers can test for, and not black.
    EXPECT_FALSE(RefKindColor(25).isValid());
    EXPECT_TRUE(RefKindCaption(38).isEmpty());
    const TRefDescription none = DescribeRefItem(QStringLiteral("x"), 0);
    EXPECT_TRUE(none.Caption.isEmpty());
    const TRefDescription miss = DescribeRefItem(QStringLiteral("nothing-such"), rikCSSProperty);
    // The caption depends on the kind alone and is filled in even when nothing is found, so it
    // cannot serve as a sign of success.
    EXPECT_EQ(miss.Caption, QStringLiteral("CSS свойство"));
    EXPECT_TRUE(miss.Title.isEmpty());
    // This number has to change whenever a described kind is added or removed.
    EXPECT_EQ(DescribedKinds().size(), 26);
}

TEST(RefDisplayText, EveryBreakOnce)
{
    // CR LF counts as one break and a lone CR as one, so "\r\r\n" gives two. Replacing CR and LF
    // separately would double the break between a and b.
    EXPECT_EQ(RefDisplayText(QStringLiteral("a\r\nb\r\r\nc\rd")), QStringLiteral("a\nb\n\nc\nd"));
}
