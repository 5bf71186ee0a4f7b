// The description panel: first description shown, the list of matches in
// kind order, choosing an entry, overlapping requests and accepted drops.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <Qsci/qsciscintilla.h>

#include "RefUiEnv.h"
#include "assist/DescriptionHint.h"
#include "reference/RefDescribe.h"

using namespace zkl;
using zkl::test::RefUi;

namespace {

// Gives the texts of the pop-up actions from top to bottom, so that a test can compare entries,
// order and length at once.
QStringList Menu(const TDescriptionHint& panel)
{
    QStringList out;
    for (QAction* a : panel.pmDesc->actions())
        out << a->text();
    return out;
}

} // namespace

TEST_F(RefUi, DescribeWordShowsTheFirstKindAndListsEveryHit)
{
    TDescriptionHint panel;
    // DescribeWord shows the first kind that has something to show and lists every hit in pmDesc,
    // so one call fills the labels, the memo, the menu and the count together.
    panel.DescribeWord(QStringLiteral("table"));
    EXPECT_EQ(panel.lnHintRazdel->text(), QStringLiteral("HTML тег: "));
    EXPECT_EQ(panel.lnHintName->text(), QStringLiteral("<table>"));
    EXPECT_FALSE(panel.meHintDesc->toPlainText().isEmpty());
    EXPECT_FALSE(panel.meHintDesc->toPlainText().contains(QLatin1Char('\r')));
    // Every kind that knows "table", in kind order, one entry each.
    QStringList expected;
    // The expected menu is worked out from the reference tables with the same lookup and is not
    // written down here, so new reference data does not break the test. rikJSEvent is left out
    // because such a hit would repeat the event entry of the same word.
    for (int kind : DescribedKinds()) {
        const TRefDescription d = DescribeRefItem(QStringLiteral("table"), kind);
        if (d.Found && kind != rikJSEvent)
            expected << d.Caption + QStringLiteral(": ") + d.Title;
    }
    EXPECT_EQ(Menu(panel), expected);
    // With fewer than two hits the comparison above would say nothing about order, and first()
    // below needs a list that is not empty.
    ASSERT_GT(expected.size(), 1);
    EXPECT_EQ(panel.sbDescCnt->text(), QString::number(expected.size()));
    EXPECT_EQ(panel.sbDescCnt->palette().color(QPalette::ButtonText), QColor(0xB9, 0, 0));
    // An entry keeps its kind and title apart from the menu text, which joins caption and title
    // with ": ".
    EXPECT_EQ(panel.Entries().first().Kind, rikHTMLTag);
    EXPECT_EQ(panel.Entries().first().Title, QStringLiteral("<table>"));
}

// The label check shows that the word was found as an event. It has to be there, because the loop
// after it would also pass on an empty menu.
TEST_F(RefUi, AnEventStandsOnceInTheList)
{
    TDescriptionHint panel;
    panel.DescribeWord(QStringLiteral("onclick"));
    EXPECT_EQ(panel.lnHintRazdel->text(), QStringLiteral("Событие: "));
    for (const QString& entry : Menu(panel))
        EXPECT_FALSE(entry.startsWith(QStringLiteral("JS событие")));
}

TEST_F(RefUi, BlanksAroundAWordFindNothing)
{
    TDescriptionHint panel;
    // The memo gets some text beforehand, so that finding it empty later proves that a failed
    // lookup clears it.
    panel.meHintDesc->setPlainText(QStringLiteral("start text"));
    panel.DescribeWord(QStringLiteral(" table "));
    EXPECT_TRUE(panel.lnHintRazdel->text().isEmpty());
    EXPECT_TRUE(panel.meHintDesc->toPlainText().isEmpty());
    EXPECT_EQ(panel.sbDescCnt->text(), QStringLiteral("0"));
    EXPECT_TRUE(panel.Entries().isEmpty());
    // The first argument wins as soon as it holds anything but white space, and it comes back with
    // its blanks. The second is used when the first is blank: "   " with "table" gives "table".
    EXPECT_EQ(TextToDescribe(QStringLiteral(" table "), QStringLiteral("x")), QStringLiteral(" table "));
    EXPECT_EQ(TextToDescribe(QStringLiteral("   "), QStringLiteral("table")), QStringLiteral("table"));
    for (const char* white : {"\t", "\r\n", "\n", " \t\r\n "})
        EXPECT_EQ(TextToDescribe(QString::fromLatin1(white), QStringLiteral("table")), QStringLiteral("table"))
            << white;
    // Long text is cut to its first 100 characters: 5000 go in and 100 come out.
    EXPECT_EQ(TextToDescribe(QString(5000, QLatin1Char('a')), QString()).size(), 100);
}

// F1 takes a hyphenated CSS name whole, wherever the caret stands in it.
TEST(DescriptionHint, ReferenceWordTakesHyphenatedNamesWhole)
{
    // The column is a caret position counted from 0, between two characters. In "a {
    // text-decoration: none; }" the name starts at 4 and has 15 characters, so 19 is the position
    // just behind it and still belongs to it. Hyphens count only inside a name: "-moz-" gives
    // "moz", and "--" alone gives nothing. A "$" is left off, while digits and underscores stay,
    // and a column past the end of the line still finds the last word.
    struct Case {
        const char* line;
        int column;
        const char* word;
    } const cases[] = {
        {"a { text-decoration: none; }", 6, "text-decoration"},   // inside "text"
        {"a { text-decoration: none; }", 4, "text-decoration"},   // at its start
        {"a { text-decoration: none; }", 19, "text-decoration"},  // at its end
        {"a { text-decoration: none; }", 12, "text-decoration"},  // after the hyphen
        {"<body text=red>", 7, "text"},
        {"x -- y", 3, ""},
        {"-moz-", 2, "moz"},
        {"$count_2 = 1;", 3, "count_2"},
        {"", 0, ""},
        {"abc", 99, "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReferenceWordAt(QString::fromUtf8(c.line), c.column), QString::fromUtf8(c.word))
            << c.line << " @" << c.column;
}

// Menu actions and Entries() share their indexes, so the action at position n shows entry n.
// Choosing one changes the labels and the memo, but must not build the list anew, or the menu
// would change under the user.
TEST_F(RefUi, ChoosingAnEntryShowsItsHitAndKeepsTheList)
{
    TDescriptionHint panel;
    panel.DescribeWord(QStringLiteral("table"));
    const QStringList before = Menu(panel);
    const QString count = panel.sbDescCnt->text();
    // The last entry is taken because the first one is already on show, and triggering that would
    // prove little.
    const int last = panel.Entries().size() - 1;
    panel.pmDesc->actions().at(last)->trigger();
    EXPECT_EQ(panel.lnHintRazdel->text(), panel.Entries()[last].Caption + QStringLiteral(": "));
    EXPECT_EQ(panel.lnHintName->text(), panel.Entries()[last].Title);
    EXPECT_EQ(Menu(panel), before);
    EXPECT_EQ(panel.sbDescCnt->text(), count);
}

TEST_F(RefUi, EntriesKeepTitlesThatTheirCaptionsWouldSpoil)
{
    // "$&" is found again from the entry's kept title, never from "JS свойство: $&".
    TDescriptionHint panel;
    panel.AddDescriptionHit(QStringLiteral("$&"), QStringLiteral("JS свойство"), rikJSProperty);
    // Without a caption the menu text is the title alone, with no ": " before it. This title holds
    // the separator itself, so splitting the menu text at ": " would leave "b" as the name.
    panel.AddDescriptionHit(QStringLiteral("a: b"), QString(), rikJSProperty);
    EXPECT_EQ(Menu(panel), (QStringList{QStringLiteral("JS свойство: $&"), QStringLiteral("a: b")}));
    panel.DescriptionHitClick(0);
    EXPECT_EQ(panel.lnHintName->text(), QStringLiteral("$&"));
    EXPECT_FALSE(panel.meHintDesc->toPlainText().isEmpty());
}

TEST_F(RefUi, AnEntryWithAnEmptyDescriptionIsListedButNotShownFirst)
{
    TEvents& row = EventTable[0];
    // EventTable is shared by the whole test program, so the text is kept here and put back at the
    // end for the tests that follow.
    const QString saved = row.Description;
    row.Description.clear();
    TDescriptionHint panel;
    panel.DescribeWord(row.Name);
    // The label may be blank, or may name another kind that also knows the word. What must not
    // appear is the event caption, because its row has no description.
    EXPECT_TRUE(panel.lnHintRazdel->text().isEmpty() || panel.lnHintRazdel->text() != QStringLiteral("Событие: "));
    ASSERT_FALSE(panel.Entries().isEmpty());
    EXPECT_EQ(panel.Entries().first().Caption, QStringLiteral("Событие"));
    // An explicit choice shows the entry even so: the labels are filled and the memo stays empty.
    panel.DescriptionHitClick(0);
    EXPECT_EQ(panel.lnHintRazdel->text(), QStringLiteral("Событие: "));
    EXPECT_EQ(panel.lnHintName->text(), row.Name);
    EXPECT_TRUE(panel.meHintDesc->toPlainText().isEmpty());
    row.Description = saved;
}

// The lookup pumps events while it works, so a new request can arrive inside a running one. The
// newer one must win, and the older one must add nothing after it returns.
TEST_F(RefUi, ASecondRequestDuringTheFirstTakesOver)
{
    TDescriptionHint panel;
    bool started = false;
    reftest::SetRefPumpInterval(0);
    reftest::SetRefPumpHook([&] {
        // The inner request may pump as well and so enter this hook again. The flag is set before
        // that call, which keeps the nesting to one level.
        if (started)
            return;
        started = true;
        panel.DescribeWord(QStringLiteral("onclick"));
    });
    panel.DescribeWord(QStringLiteral("table"));
    // The hook refers to local variables of this test, so it is removed before they go out of
    // scope.
    reftest::SetRefPumpHook({});
    // A fresh panel asked only for "onclick" serves as the measure: any entry left over from
    // "table" would make the two menus differ.
    TDescriptionHint alone;
    alone.DescribeWord(QStringLiteral("onclick"));
    EXPECT_EQ(Menu(panel), Menu(alone));
    EXPECT_EQ(panel.lnHintName->text(), QStringLiteral("onclick"));
    EXPECT_EQ(panel.sbDescCnt->text(), alone.sbDescCnt->text());
}

TEST_F(RefUi, ClearingKeepsTheEntriesAndTheTreeClickRemovesThem)
{
    TDescriptionHint panel;
    panel.DescribeWord(QStringLiteral("table"));
    const int entries = panel.Entries().size();
    // Clearing empties what is shown and sets the count to "0", but leaves the entries alone. The
    // count text is therefore not simply the length of the list.
    panel.ClearDescription();
    EXPECT_EQ(panel.Entries().size(), entries);
    EXPECT_EQ(panel.sbDescCnt->text(), QStringLiteral("0"));
    EXPECT_TRUE(panel.lnHintName->text().isEmpty());
    // A tree node brings its own kind, so one item is described without a search through all
    // kinds, and the old matches go.
    panel.DescribeTreeNode(QStringLiteral("strlen()"), rikPHPFunction);
    EXPECT_TRUE(panel.Entries().isEmpty());
    EXPECT_EQ(panel.lnHintName->text(), QStringLiteral("strlen()"));
    EXPECT_EQ(panel.sbDescCnt->text(), QStringLiteral("1"));
    panel.DescribeTreeNode(QString(), -1); // a category: nothing new, count "1"
    EXPECT_EQ(panel.lnHintName->text(), QStringLiteral("strlen()"));
    EXPECT_EQ(panel.sbDescCnt->text(), QStringLiteral("1"));
    // A category node (or several selected) leaves the list of matches.
    panel.DescribeWord(QStringLiteral("table"));
    ASSERT_GT(panel.Entries().size(), 0);
    const int matches = panel.Entries().size();
    panel.DescribeTreeNode(QString(), -1);
    EXPECT_EQ(panel.Entries().size(), matches);
    // The count says "1" although several matches are still listed.
    EXPECT_EQ(panel.sbDescCnt->text(), QStringLiteral("1"));
}

TEST_F(RefUi, TheMemoTakesDropsOnlyFromTheReferenceTreeAndEditors)
{
    TDescriptionHint panel;
    QTreeWidget tree, otherTree;
    QsciScintilla editor;
    QWidget anything;
    // The tree is recognised by its pointer and not by its class, which is why another QTreeWidget
    // is refused below.
    panel.meHintDesc->ReferenceTree = &tree;
    EXPECT_TRUE(panel.meHintDesc->Accepts(&tree));
    EXPECT_TRUE(panel.meHintDesc->Accepts(&editor));
    // An editor is a scroll area, and a drag may name its viewport as the source, so both widgets
    // have to lead to the same editor.
    EXPECT_TRUE(panel.meHintDesc->Accepts(editor.viewport()));
    EXPECT_FALSE(panel.meHintDesc->Accepts(&otherTree));
    EXPECT_FALSE(panel.meHintDesc->Accepts(&anything));
    EXPECT_FALSE(panel.meHintDesc->Accepts(nullptr)); // another program
}
