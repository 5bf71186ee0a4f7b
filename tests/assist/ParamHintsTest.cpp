/*
 * The tests follow a parameter hint from the caret line to the displayed text: the call and the
 * parameter index are detected, the parameter text is found in the tables or in a user function's
 * declaration, quoted parameter by parameter, and finally turned into plain text with a bold
 * range. Option switches and a list of preferred tables decide which source answers. An empty
 * optional means no hint, whereas a known function without parameters has a text of its own.
 */
#include <gtest/gtest.h>

#include "AssistTables.h"
#include "assist/CompletionItems.h"
#include "assist/ParamHints.h"

using namespace zkl;

namespace {

class Hints : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureReferenceTables(); }
};

} // namespace

TEST(CallContext, WalksTheCaretLine)
{
    const QStringList listed = {"strlen", "substr", "foo", "функция"};
    // The comparison is case-sensitive and the list is in lower case, so "STRLEN(" is found only
    // because the detector lowers the name before asking.
    auto isListed = [&](const QString& n) { return listed.contains(n); };
    // In "substr(strlen($s), " the inner call is closed, so the one comma belongs to substr and
    // the index is 1. In "foo(a, other(b, " the inner name is not listed; the walk goes on
    // outwards and keeps its comma, which makes 2 for foo.
    struct Case {
        const char* line;
        bool found;
        const char* name;
        int index;
    } cases[] = {
        {"strlen(", true, "strlen", 0},
        {"strlen($a, ", true, "strlen", 1},
        {"substr(strlen($s), ", true, "substr", 1},
        {"foo(a, other(b, ", true, "foo", 2},
        {"x = strlen (", true, "strlen", 0},
        {"STRLEN(", true, "strlen", 0},
        {"Функция(а, ", true, "функция", 1},
        {"a, b", false, "", 1},
        {"other(", false, "other", 0},
        {"strlen($a, \",\", ", true, "strlen", 3}, // commas in strings count
    };
    for (const Case& c : cases) {
        // Name and index are filled even when nothing is found, as "other(" shows, so only Found
        // tells whether there is a call to hint at.
        const TCallContext r = DetectCallContext(QString::fromUtf8(c.line), isListed);
        EXPECT_EQ(r.Found, c.found) << c.line;
        EXPECT_EQ(r.Name, QString::fromUtf8(c.name)) << c.line;
        EXPECT_EQ(r.Index, c.index) << c.line;
    }
    // This letter lies outside the contiguous block from U+0410 to U+044F, whose last letter is
    // accepted on the next line.
    EXPECT_FALSE(IsCallIdentChar(QChar(0x0401))); // Ё
    EXPECT_TRUE(IsCallIdentChar(QChar(0x044F)));  // я
}

TEST(CallContext, QuoteParams)
{
    EXPECT_EQ(QuoteParams(""), "");
    EXPECT_EQ(QuoteParams("mixed number"), "\"mixed number\"");
    // The comma stays with the parameter before it and the blank with the one after it, so joining
    // the parts loses nothing.
    EXPECT_EQ(QuoteParams("string str, int len"), "\"string str,\" \" int len\"");
    // Quotes delimit the parameters, so those within the text are dropped; otherwise one parameter
    // would fall apart into several.
    EXPECT_EQ(QuoteParams("a \"q\""), "\"a q\"");
}

TEST_F(Hints, TableLookupsAndTheNoParametersText)
{
    const TAppOptions o;
    const auto strlen = FindParamText("strlen", o, {});
    ASSERT_TRUE(strlen.has_value());
    EXPECT_TRUE(strlen->startsWith('"'));
    // "flush" is known but takes no parameters. It gets the fixed text, not the empty optional
    // that an unknown name gives.
    const auto flush = FindParamText("flush", o, {});
    ASSERT_TRUE(flush.has_value());
    EXPECT_EQ(*flush, NoParamsHint());
    EXPECT_EQ(NoParamsHint(), QString::fromUtf8("\"* параметры отсутствуют *\""));
    // Mixed-case C interface names are found by their lower-case call name.
    const auto newxs = FindParamText("newxs", o, {});
    ASSERT_TRUE(newxs.has_value());
    EXPECT_NE(*newxs, NoParamsHint());
    EXPECT_FALSE(FindParamText("nosuchfunction", o, {}).has_value());
    // The static names and the user's own are merged. "MyFunc" is given in mixed case, yet
    // "myfunc" finds it.
    const TParamHintNames names(BuildParamHintFunctionList(o), {"MyFunc"});
    EXPECT_TRUE(names.Contains("newxsproto"));
    EXPECT_TRUE(names.Contains("myfunc"));
}

TEST_F(Hints, UserFunctionsNeedTheirSwitch)
{
    TExplorerQueries ex;
    ex.UserFunctionDeclaration = [](const QString& c) {
        // The explorer is asked with empty parentheses after the name, "f()", and answers with the
        // whole declaration. Only what stands between its parentheses goes into the hint.
        return c == "f()" ? QString("function f($a, $b)") : QString();
    };
    TAppOptions o;
    EXPECT_EQ(FindParamText("f", o, ex).value_or(""), "\"$a,\" \" $b\"");
    // The query would still answer, so an empty result proves that the switch is checked as well.
    o.UserFuncsVars = false;
    EXPECT_FALSE(FindParamText("f", o, ex).has_value());
    ex.UserFunctionDeclaration = [](const QString&) { return QString("function f()"); };
    o.UserFuncsVars = true;
    EXPECT_EQ(FindParamText("f", o, ex).value_or(""), NoParamsHint());
}

// "substr" and "write" stand in several tables: the tables asked first
// answer, a table switched off is passed over, and a name they lack is
// looked up in the usual order.
TEST_F(Hints, TheTablesAskedFirstAnswerForANameOfSeveralLanguages)
{
    // An empty list of first tables means the usual order. A preferred table only moves to the
    // front: with JavaScript first, "strlen" is not there and the search carries on with the
    // others.
    struct Case {
        const char* name;
        QList<THintTable> first;
        bool perlApiOff;
        const char* part; // a part of the hint
    } cases[] = {
        {"substr", {}, false, "int start"},                    // PHP before Perl
        {"substr", {THintTable::Perl}, false, "OFFSET"},
        {"substr", {THintTable::JS}, false, "\"start,\""},       // JavaScript's own (stringName.substr)
        {"strlen", {THintTable::JS}, false, "string"},          // none there: the usual order
        {"write", {}, false, "FILEHANDLE"},                      // Perl before JavaScript
        {"write", {THintTable::JS}, false, "expression1"},
        {"write", HintTablesOfLanguage(6), false, "expression1"},
        {"substr", HintTablesOfLanguage(4), false, "OFFSET"},
        {"substr", HintTablesOfLanguage(9), false, "int start"},
        {"newxs", {THintTable::PerlAPI}, true, ""},              // switched off: no hint at all
    };
    for (const Case& c : cases) {
        TAppOptions o;
        o.Perl_API = !c.perlApiOff;
        const std::optional<QString> hint = FindParamText(c.name, o, {}, c.first);
        // The row with the switched-off table expects no hint, so it leaves the loop body before
        // the assertion that requires one.
        if (!*c.part) {
            EXPECT_FALSE(hint.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(hint.has_value()) << c.name;
        EXPECT_TRUE(hint->contains(QLatin1String(c.part))) << c.name << ": " << hint->toStdString();
    }
    EXPECT_TRUE(HintTablesOfLanguage(1).isEmpty());
    // User functions are asked first, yet "write" gets the JavaScript text above, because no user
    // function answers there. value(0) gives a default instead of asserting if the list is empty.
    EXPECT_EQ(HintTablesOfLanguage(6).value(0), THintTable::User);
}

TEST(HintText, SecondParameterBoldInCharacters)
{
    // The index counts from zero, so 1 is the second parameter. The first part has 11 characters
    // and a blank joins the two, which puts the bold range at 12 to 20; in UTF-8 bytes it would
    // start at 18.
    const THintDisplay h = HintDisplay(QString::fromUtf8("\"строка str,\" \" int len\""), 1);
    EXPECT_EQ(h.Text, QString::fromUtf8("строка str,  int len"));
    EXPECT_EQ(h.Text.mid(h.BoldStart, h.BoldEnd - h.BoldStart), " int len");
    EXPECT_EQ(h.BoldStart, int(QString::fromUtf8("строка str, ").size()));
    const THintDisplay past = HintDisplay("\"a\"", 3);
    // An index past the last parameter gives an empty range, so nothing is bold, but the text can
    // still be shown.
    EXPECT_EQ(past.BoldStart, past.BoldEnd);
}
