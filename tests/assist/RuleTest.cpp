/*
 * A text with the caret at its end is turned into a completion context, and two decisions made
 * from it are checked: whether a typed character opens the list, and which items stand in it and
 * in what order. Items that fit the context are placed before the static list passed in. Links,
 * variables, functions and class members come from one explorer query, which the tests replace
 * with lambdas that answer according to the mode number.
 */
#include <gtest/gtest.h>

#include "AssistTables.h"
#include "assist/CompletionRule.h"

using namespace zkl;

namespace {

class Rule : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureReferenceTables(); }
};

// The caret stands after the last character, so a text for a typed-character test must already
// contain that character.
TCompletionContext Detect(const QString& text, const TExplorerQueries& ex = {})
{
    const QStringList lines = text.split(u'\n');
    return DetectCompletionContext(CaretTextOf(text, int(lines.size()) - 1, int(lines.last().size())), text, ex);
}

// Removes the markup and leaves no gap between columns, which is why the expected texts below run
// together, as in "fileindex.html".
QString Plain(const QString& item) { return PrettyPlainText(item); }

} // namespace

TEST_F(Rule, ShowRuleByTypedCharacter)
{
    const TAppOptions o;
    // A blank after plain text opens nothing, but with Shift or the shortcut the list opens in the
    // same place. "=" opens it after "align", which has values, and not after "src", which has
    // none.
    struct Case {
        const char* text;
        TShowTrigger trigger;
        bool opens;
    } cases[] = {
        {"hello ", TShowTrigger::Char(u' '), false},
        {"hello ", TShowTrigger::Char(u' ', true), true},   // Shift+Space opens
        {"hello ", TShowTrigger::Shortcut(), true},
        {"<img ", TShowTrigger::Char(u' '), true},
        {"<img align=", TShowTrigger::Char(u'='), true},
        {"<img src=", TShowTrigger::Char(u'='), false},
        {"<img align='", TShowTrigger::Char(u'\''), true},
        {"p {", TShowTrigger::Char(u'{'), true},
        {"if (x) {", TShowTrigger::Char(u'{'), true},
        {"p { color:", TShowTrigger::Char(u':'), true},
        {"a:", TShowTrigger::Char(u':'), false},
        {"document.", TShowTrigger::Char(u'.'), true},
        {"x.", TShowTrigger::Char(u'.'), false},
        {"$this->", TShowTrigger::Char(u'>'), true},
        {"<b>", TShowTrigger::Char(u'>'), false},
        {"<", TShowTrigger::Char(u'<'), true},
        {"include ", TShowTrigger::Char(u' '), true},
        {"new ", TShowTrigger::Char(u' '), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompletionShowRule(c.trigger, Detect(QString::fromUtf8(c.text)), o), c.opens) << c.text;
    TAppOptions off;
    // "include " opens the list in the table above for the sake of user items; without them there
    // is nothing special to offer.
    off.UserFuncsVars = false;
    EXPECT_FALSE(CompletionShowRule(TShowTrigger::Char(u' '), Detect("include "), off));
}

TEST_F(Rule, AttributesOfTheTagComeBeforeTheStaticList)
{
    const TAppOptions o;
    TCompletionList base;
    // A single static entry marks where the context items end: it must come last.
    base.Add("\\color{$1}x\\column{}static", "static");
    const TCompletionList l = BuildContextCompletion(Detect("<img "), o, {}, base);
    ASSERT_GT(l.Count(), 2);
    EXPECT_EQ(l.Inserts.last(), "static");
    EXPECT_TRUE(l.Inserts.contains("align="));
    EXPECT_TRUE(l.Inserts.contains("ismap"));
    EXPECT_TRUE(l.Inserts.contains("onclick="));
    EXPECT_LT(l.Inserts.indexOf("align="), l.Inserts.indexOf("onclick="));
    // The insert carries the "=" and the displayed text does not. The index found in the inserts
    // picks the matching display row.
    EXPECT_EQ(l.Items[l.Inserts.indexOf("align=")],
              "\\color{$000080FF}attr \\column{}\\style{+B}\\color{clBlack}align");
}

TEST_F(Rule, ValuesAddressesAndUserItemsInTheirOrder)
{
    const TAppOptions o;
    TExplorerQueries ex;
    // The mode selects what is asked for: 3 gives links, 4 gives variables and functions. Extras
    // run parallel to names, so "$v" needs its empty entry to keep the declaration beside "f".
    // Other modes leave the lists empty.
    ex.Query = [](int mode, const QString&, QStringList* names, QStringList* extras, QStringList* members) {
        if (mode == 3)
            *names = {"http://example.com/", "index.html", "https://secure.example.com/"};
        if (mode == 4) {
            *names = {"$v", "f"};
            *extras = {"", "function f($a)"};
            Q_UNUSED(members);
        }
    };
    // The base list is empty, so the positions checked below are those of context items alone.
    const TCompletionList l = BuildContextCompletion(Detect("<a href="), o, ex, {});
    ASSERT_GE(l.Count(), 5);
    EXPECT_EQ(Plain(l.Items[0]), "addrhttp://example.com/");
    EXPECT_EQ(Plain(l.Items[1]), "fileindex.html");
    // A secure link is an address, as the explorer files it.
    EXPECT_EQ(Plain(l.Items[2]), "addrhttps://secure.example.com/");
    EXPECT_EQ(l.Inserts[3], "$v");
    EXPECT_EQ(l.Inserts[4], "f");
    // A function is displayed by its declaration, while its insert is the bare name.
    EXPECT_EQ(Plain(l.Items[4]), "function f($a)");
    // On an event attribute the functions come first.
    const TCompletionList ev = BuildContextCompletion(Detect("<a onclick="), o, ex, {});
    // After "href=" the variable stood before the function and both came after the links; here "f"
    // has to be the very first item.
    EXPECT_EQ(ev.Inserts[0], "f");
    // align offers its values.
    const TCompletionList al = BuildContextCompletion(Detect("<img align="), o, {}, {});
    EXPECT_TRUE(al.Inserts.contains("top"));
    EXPECT_TRUE(al.Inserts.contains("left"));
}

TEST_F(Rule, JsObjectCssAndMagicMethods)
{
    const TAppOptions o;
    const TCompletionList js = BuildContextCompletion(Detect("document."), o, {}, {});
    EXPECT_TRUE(js.Inserts.contains("write()"));
    const TCompletionList css = BuildContextCompletion(Detect("p { color: "), o, {}, {});
    EXPECT_TRUE(css.Inserts.contains("red"));
    // Values of the current property come before the property names, because after the colon a
    // value is wanted.
    EXPECT_LT(css.Inserts.indexOf("red"), css.Inserts.indexOf("color"));
    const TCompletionList self = BuildContextCompletion(Detect("$this->"), o, {}, {});
    ASSERT_GE(self.Count(), 4);
    // Only the first four entries are compared, as other items may follow the magic methods.
    EXPECT_EQ(self.Inserts.mid(0, 4), QStringList({"__clone()", "__call()", "__get()", "__set()"}));
}

TEST_F(Rule, VrmlNodesWhoseFirstRowIsAFieldStillOfferTheirFields)
{
    const TAppOptions o;
    for (const char* node : {"Transform {", "Color {", "Point {"}) {
        const TCompletionContext c = Detect(node);
        // A node that is not recognised would make the count below meaningless, so the test ends
        // here.
        ASSERT_FALSE(c.VrmlNode.isEmpty()) << node;
        // With an empty base list, more items than there are CSS properties means that at least
        // one field of the node was added. An equal count would mean the fields are missing.
        const TCompletionList l = BuildContextCompletion(c, o, {}, {});
        // Every CSS property follows the node's fields.
        EXPECT_GT(l.Count(), CSSCount) << node;
    }
}

TEST_F(Rule, MembersOfTheObjectsClassAreListedOnce)
{
    const TAppOptions o;
    TExplorerQueries ex;
    const QString doc = "$b = new Basket();\n$b->";
    const QString crlf = NormalizeCrLf(doc);
    // The variable is the first thing in the document, so its position is 0 with either kind of
    // line end. Zero is a valid position here; the unknown case is -1.
    ex.VariablePos = [&](const QString&) { return 0; };
    ex.ClassCaption = [](const QString&) { return QString("Basket"); };
    // Mode 2 lists the class members and also records them in the members list, which mode 4 then
    // consults. The two must run in that order and on the same list: "save" is recorded first and
    // skipped later, so that only "other" is added.
    ex.Query = [](int mode, const QString& cls, QStringList* names, QStringList* extras, QStringList* members) {
        if (mode == 2 && cls == "Basket") {
            *names = {"save", "items"};
            *extras = {"function save()", ""};
            *members << "save" << "items";
        }
        if (mode == 4) {
            for (const QString& n : {QString("save"), QString("other")})
                if (!members->contains(n, Qt::CaseInsensitive)) {
                    *names << n;
                    *extras << "function " + n + "()";
                }
        }
    };
    const TCompletionList l = BuildContextCompletion(Detect(doc, ex), o, ex, {});
    EXPECT_EQ(l.Inserts.count("save"), 1);
    EXPECT_TRUE(l.Inserts.contains("other"));
    // The members of the object's class stand before the general functions.
    EXPECT_EQ(l.Inserts.first(), "save");
}
