// Table-driven tokenizer tests: small schemes, lines and the tokens with
// their attributes that the highlighter must give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HighlightTestUtil.h"

using namespace zkl;
using zkl::test::DumpLine;
using zkl::test::SchemeFromXml;

namespace {

struct TokenCase {
    const char* name;
    std::string body;      // rules of the root range
    std::string rootAttrs; // extra attributes of the root
    std::vector<std::pair<std::string, std::string>> lines; // line, expected dump
};

const std::string kw(const char* name, std::initializer_list<const char*> words)
{
    std::string s = std::string("<Keywords Name=\"") + name + "\" Attributes=\"128,16777215;False:False.B\" Style=\"\">";
    for (const char* w : words)
        s += std::string("<word value=\"") + w + "\"/>";
    return s + "</Keywords>";
}

std::vector<TokenCase> Cases()
{
    return {
        {"KeywordNeedsDelimiterAfter", kw("KW", {"begin", "beginning"}), "",
         {{"beginning;", "KW(beginning) Root(;) | Root"}, {"begins", "Root(begins) | Root"}}},
        {"RangeOpensAndCloses",
         "<Range Name=\"Comment\" Attributes=\"32768,16777215;False:False.I\"><Rule OpenSymbol=\"{\" CloseSymbol=\"}\"/></Range>", "",
         {{"a {x} b", "Root(a) Root( ) Comment({) Comment(x) Comment(}) Root( ) Root(b) | Root"},
          {"{x", "Comment({) Comment(x) | Comment"},
          {"y}", "Comment(y) Comment(}) | Root"}}},
        {"CaseInsensitiveLaterListWins", kw("Upper", {"BEGIN"}) + kw("Lower", {"begin"}), "",
         {{"Begin", "Lower(Begin) | Root"}}},
        {"CaseSensitiveKeepsCase", kw("Upper", {"BEGIN"}) + kw("Lower", {"begin"}), "CaseSensitive=\"True\"",
         {{"Begin BEGIN", "Root(Begin) Root( ) Upper(BEGIN) | Root"}}},
        {"OneCharSymbolBesideLongerOtherCase", kw("Long", {"Bx"}) + kw("Short", {"b"}), "",
         {{"b c", "Root(b) Root( ) Root(c) | Root"}, {"bx", "Long(bx) | Root"}}},
        {"FirstNodeCarriesWordSymbol", kw("KW", {"if"}), "",
         {{"i x", "Root(i) Root( ) Root(x) | Root"}, {"ix", "Root(ix) | Root"}, {"if(", "KW(if) Root(() | Root"}}},
        {"DigitSet",
         "<Set Name=\"Num\" Attributes=\"255,16777215;False:False.\" Style=\"\" Symbols=\"0123456789\"/>", "",
         {{"123;", "Num(123) Root(;) | Root"}, {"123abc", "Root(123abc) | Root"}, {"7", "Num(7) | Root"}}},
        {"OverlappingSetsNeedForeignDelimiter",
         "<Set Name=\"A\" Symbols=\"0123456789\"/><Set Name=\"B\" Symbols=\"-0123456789\"/>", "",
         {{"12-", "B(12-) | Root"}, {"12;", "A(12) Root(;) | Root"}}},
        {"CaseInsensitiveSetStartsAtCapital",
         "<Set Name=\"Low\" Symbols=\"abcdefghijklmnopqrstuvwxyz\"/>", "",
         {{"Abc;", "Low(Abc) Root(;) | Root"}, {"ABc;", "Root(ABc) Root(;) | Root"}}},
        {"StartLineNonSpace",
         "<Range Name=\"Dir\"><Rule OpenSymbol=\"#\" OpenSymbolStartLine=\"NonSpace\" CloseOnEol=\"True\"/></Range>", "",
         {{"  #x", "Root( ) Root( ) Dir(#) Dir(x) | Root"}, {"a #x", "Root(a) Root( ) Root(#x) | Root"}}},
        {"StartLineFirstColumn",
         "<Range Name=\"Dir\"><Rule OpenSymbol=\"#\" OpenSymbolStartLine=\"True\" CloseOnEol=\"True\"/></Range>", "",
         {{"#x", "Dir(#) Dir(x) | Root"}, {" #x", "Root( ) Root(#x) | Root"}}},
        {"CloseOnTermLeavesDelimiterToParent",
         "<Range Name=\"Var\"><Rule OpenSymbol=\"$\" CloseOnTerm=\"True\"/></Range>", "",
         {{"$abc d", "Var($) Var(abc) Root( ) Root(d) | Root"}, {"$x", "Var($) Var(x) | Root"}}},
        // One close leaves both, and is drawn as the close of the outer one.
        {"AllowPredCloseLeavesBoth",
         "<Range Name=\"B\"><Rule OpenSymbol=\"[\" CloseSymbol=\"]\"/>"
         "<Range Name=\"A\"><Rule OpenSymbol=\"(\" CloseSymbol=\"]\" AllowPredClose=\"True\"/></Range></Range>", "",
         {{"[(x]y", "B([) A(() A(x) B(]) Root(y) | Root"}}},
        {"KeywordNotInsideWord",
         kw("KW", {"return"}) + "<Range Name=\"Q\"><Rule OpenSymbol=\"r'\" CloseSymbol=\"'\"/></Range>", "",
         {{"xreturn", "Root(x) Root(retu) Root(rn) | Root"}, {"x return", "Root(x) Root( ) KW(return) | Root"},
          {"xr'a'", "Root(x) Q(r') Q(a) Q(') | Root"}}},
        // An escape begins with a delimiter, so a letter before it does not
        // keep it from matching: the string must not close early.
        {"EscapeRightAfterLetter",
         "<Range Name=\"S\"><Rule OpenSymbol=\"'\" CloseSymbol=\"'\"/>" + kw("Esc", {"\\'"}) +
             "</Range><Range Name=\"D\"><Rule OpenSymbol=\"&quot;\" CloseSymbol=\"&quot;\"/>" +
             kw("Esc", {"\\&quot;"}) + "</Range>",
         "",
         {{"'can\\'t' x", "S(') S(can) Esc(\\') S(t) S(') Root( ) Root(x) | Root"},
          {"\"say\\\"hi\\\" now\"", "D(\") D(say) Esc(\\\") D(hi) Esc(\\\") D( ) D(now) D(\") | Root"},
          {"\"<a href=\\\"$url\\\">\"",
           "D(\") D(<) D(a) D( ) D(href) D(=) Esc(\\\") D($) D(url) Esc(\\\") D(>) D(\") | Root"}}},
        {"EmbeddedNulDoesNotEndLine", kw("KW", {"b"}), "",
         {{std::string("a\0b", 3), std::string("Root(a) Root(\0) KW(b) | Root", 28)}}},
        {"SymbolAtEndOfLineOnly",
         "<Range Name=\"Tail\"><Rule OpenSymbol=\"--\" OpenSymbolFinishOnEol=\"True\" CloseOnEol=\"True\"/></Range>", "",
         {{"a --", "Root(a) Root( ) Tail(--) | Root"},
          {"a -- b", "Root(a) Root( ) Root(-) Root(-) Root( ) Root(b) | Root"},
          {std::string("--\0", 3), std::string("Root(-) Root(-) Root(\0) | Root", 30)}}},
        {"NestedRangeClosesAtEol",
         "<Range Name=\"Tag\"><Rule OpenSymbol=\"&lt;\" CloseSymbol=\"&gt;\"/>"
         "<Range Name=\"Str\"><Rule OpenSymbol=\"&quot;\" CloseSymbol=\"&quot;\" CloseOnEol=\"True\"/></Range></Range>", "",
         {{"<a \"x", "Tag(<) Tag(a) Tag( ) Str(\") Str(x) | Tag"}, {"b>", "Tag(b) Tag(>) | Root"}}},
        {"PredCloseAtEol",
         "<Range Name=\"Tag\"><Rule OpenSymbol=\"&lt;\" CloseSymbol=\"&gt;\" CloseOnEol=\"True\"/>"
         "<Range Name=\"Str\"><Rule OpenSymbol=\"&quot;\" CloseSymbol=\"&quot;\" CloseOnEol=\"True\" AllowPredClose=\"True\"/></Range></Range>", "",
         {{"<a \"x", "Tag(<) Tag(a) Tag( ) Str(\") Str(x) | Root"}, {"b>", "Root(b) Root(>) | Root"}}},
        {"EmptyLineGivesOneEmptyToken", kw("KW", {"x"}), "", {{"", "Root() | Root"}}},
        {"KeywordAndOpenShareACopy",
         kw("KW", {"rem"}) + "<Range Name=\"Rem\"><Rule OpenSymbol=\"rem\" CloseOnEol=\"True\"/></Range>", "",
         {{"rem x", "KW(rem) Rem( ) Rem(x) | Root"}}},
        {"TwoRangesOneOpenSymbol",
         "<Range Name=\"One\"><Rule OpenSymbol=\"&lt;&lt;\" CloseSymbol=\"!\"/></Range>"
         "<Range Name=\"Two\"><Rule OpenSymbol=\"&lt;&lt;\" CloseSymbol=\"?\"/></Range>", "",
         {{"<<a?", "One(<<) Two(a) Two(?) | Root"}}},
        {"DisabledRangeNeverOpens",
         "<Range Name=\"Off\" Enabled=\"False\"><Rule OpenSymbol=\"{\" CloseSymbol=\"}\"/></Range>", "",
         {{"{a}", "Root({) Root(a) Root(}) | Root"}}},
        {"EmptyOpenSymbolNeverOpens", "<Range Name=\"Empty\"><Rule/></Range>", "", {{"a b", "Root(a) Root( ) Root(b) | Root"}}},
        // A quote operator takes its delimiter from the text; a bracket
        // closes with its pair and nests, an escape never closes, and a
        // character that cannot be a delimiter opens nothing.
        {"DelimiterTakenFromText",
         "<Range Name=\"Q\"><Rule OpenSymbol=\"q\" OpenSymbolPartOfTerm=\"Right\" OpenSymbolTakes=\"Delimiter\"/></Range>", "",
         {{"q{a{b}c} x", "Q(q{) Q(a) Q({) Q(b) Q(}) Q(c) Q(}) Root( ) Root(x) | Root"},
          {"q/a\\/b/;", "Q(q/) Q(a) Q(\\/) Q(b) Q(/) Root(;) | Root"},
          {"q#a#", "Q(q#) Q(a) Q(#) | Root"},
          {"y => q, $h{q}", "Root(y) Root( ) Root(=) Root(>) Root( ) Root(q) Root(,) Root( ) Root($) Root(h) Root({) Root(q) Root(}) | Root"},
          {"q(a", "Q(q() Q(a) | Q"},
          {"b(c)d) e", "Q(b) Q(() Q(c) Q()) Q(d) Q()) Root( ) Root(e) | Root"}}},
        {"TwoPartsEndAfterTheLastDelimiterWithFlags",
         "<Range Name=\"S\"><Rule OpenSymbol=\"s\" OpenSymbolPartOfTerm=\"Right\" OpenSymbolTakes=\"Delimiter\" Parts=\"2\"/></Range>", "",
         {{"s/a/b/gi; # c", "S(s/) S(a) S(/) S(b) S(/gi) Root(;) Root( ) Root(#) Root( ) Root(c) | Root"},
          {"s{a} {b}x;", "S(s{) S(a) S(}) S( ) S({) S(b) S(}x) Root(;) | Root"},
          {"s(a)", "S(s() S(a) S()) | S"},
          {"  [b]e;", "S( ) S( ) S([) S(b) S(]e) Root(;) | Root"}}},
        // The second part's delimiter is any character but a bracket's
        // own pair: a NUL or a closing bracket takes no partner, and closes
        // the part itself (the NUL was looked up among the pairs as the end
        // of their list, and the partner read past it).
        {"SecondPartDelimiterTakesNoPairButABrackets",
         "<Range Name=\"S\"><Rule OpenSymbol=\"s\" OpenSymbolPartOfTerm=\"Right\" OpenSymbolTakes=\"Delimiter\" Parts=\"2\"/></Range>", "",
         {{std::string("s{a}\0b\0;", 8), std::string("S(s{) S(a) S(}) S(\0) S(b) S(\0) Root(;) | Root", 45)},
          {"s{a})b);", "S(s{) S(a) S(}) S()) S(b) S()) Root(;) | Root"},
          {std::string("s\0a\0;", 5), std::string("Root(s) Root(\0) Root(a) Root(\0) Root(;) | Root", 46)}}},
        // A here-document: the label after the open symbol ends the text,
        // which begins on the next line; the rest of the opening line stays
        // code. Only the whole label on a line of its own closes.
        {"LabelClosesOnItsOwnLine",
         "<Range Name=\"Doc\"><Rule OpenSymbol=\"&lt;&lt;&quot;\" OpenSymbolTakes=\"Label\" StartOnNextLine=\"True\" "
         "CloseSymbolFinishOnEol=\"True\" CloseSymbolStartLine=\"True\"/></Range>"
         "<Range Name=\"Str\"><Rule OpenSymbol=\"'\" CloseSymbol=\"'\"/></Range>", "",
         {{"f(<<\"END_1\") if 'x';", "Root(f) Root(() Doc(<<\"END_1\") Root()) Root( ) Root(if) Root( ) Str(') Str(x) Str(') Root(;) | Doc"},
          {"it's", "Doc(it) Doc(') Doc(s) | Doc"},
          {"END_1;", "Doc(END_1) Doc(;) | Doc"},
          {" END_1", "Doc( ) Doc(END_1) | Doc"},
          {"END_1", "Doc(END_1) | Root"},
          {"a << 2", "Root(a) Root( ) Root(<) Root(<) Root( ) Root(2) | Root"}}},
        {"IndentedLabelFollowedByCode",
         "<Range Name=\"Doc\"><Rule OpenSymbol=\"&lt;&lt;&lt;\" OpenSymbolTakes=\"Label\" StartOnNextLine=\"True\" "
         "CloseSymbolStartLine=\"NonSpace\"/></Range>", "",
         {{"$a = <<<MY_TEXT", "Root($) Root(a) Root( ) Root(=) Root( ) Doc(<<<MY_TEXT) | Doc"},
          {"MY_TEXTS", "Doc(MY_TEXTS) | Doc"},
          {"  MY_TEXT;", "Doc( ) Doc( ) Doc(MY_TEXT) Root(;) | Root"}}},
        // A block that opens inside every range below its holder, and goes
        // back to where it opened: the value and the tag go on after it.
        {"OpenInsideReturnsToItsOpener",
         "<Range Name=\"Php\"><Rule OpenSymbol=\"&lt;?\" CloseSymbol=\"?&gt;\" OpenInside=\"True\"/>"
         "<Range Name=\"S\"><Rule OpenSymbol=\"&quot;\" CloseSymbol=\"&quot;\"/></Range></Range>"
         "<Range Name=\"Tag\"><Rule OpenSymbol=\"&lt;\" CloseSymbol=\"&gt;\"/>"
         "<Range Name=\"Val\"><Rule OpenSymbol=\"&quot;\" CloseSymbol=\"&quot;\"/></Range></Range>", "",
         {{"<a href=\"<?x?>\">", "Tag(<) Tag(a) Tag( ) Tag(href) Tag(=) Val(\") Php(<?) Php(x) Php(?>) Val(\") Tag(>) | Root"},
          {"<i<?a?> c>", "Tag(<) Tag(i) Php(<?) Php(a) Php(?>) Tag( ) Tag(c) Tag(>) | Root"},
          {"<b title=\"x<?", "Tag(<) Tag(b) Tag( ) Tag(title) Tag(=) Val(\") Val(x) Php(<?) | Php"},
          {"\"?>z\">", "S(\") S(?) S(>) S(z) S(\") Php(>) | Php"},
          {"?>y\">", "Php(?>) Val(y) Val(\") Tag(>) | Root"}}},
        // A slash opens a pattern only where no term stands before it: at the
        // start of a line, after an operator or an operator word; after a
        // word, a variable, a number or a closing bracket it divides.
        {"PatternOnlyWhereATermIsExpected",
         "<Keywords Name=\"Op\" Operators=\"True\"><word value=\"return\"/><word value=\"split\"/></Keywords>"
             "<Range Name=\"Re\"><Rule OpenSymbol=\"/\" CloseSymbol=\"/\" OpenSymbolNotAfterTerm=\"True\" CloseOnEol=\"True\"/></Range>",
         "",
         {{"a / b / c", "Root(a) Root( ) Root(/) Root( ) Root(b) Root( ) Root(/) Root( ) Root(c) | Root"},
          {"return /x/", "Op(return) Root( ) Re(/) Re(x) Re(/) | Root"},
          {"x = (/y/)", "Root(x) Root( ) Root(=) Root( ) Root(() Re(/) Re(y) Re(/) Root()) | Root"},
          {"f(1) / $n / 2", "Root(f) Root(() Root(1) Root()) Root( ) Root(/) Root( ) Root($) Root(n) Root( ) Root(/) Root( ) Root(2) | Root"},
          {"/z/", "Re(/) Re(z) Re(/) | Root"}}},
        // A script's type attribute opens the data block's tag only when
        // its value, however written, is no JavaScript type; the value is
        // read inside as any value, and a JavaScript type stays a keyword.
        {"ScriptTypeOpensOnlyForOtherTypes",
         "<Range Name=\"Tag\"><Rule OpenSymbol=\"&lt;script\" CloseSymbol=\"&lt;/script&gt;\"/>" + kw("Attr", {"type", "id"}) +
             "<Range Name=\"Val\"><Rule OpenSymbol=\"&quot;\" CloseSymbol=\"&quot;\"/></Range>"
             "<Range Name=\"Data\"><Rule OpenSymbol=\"type\" OpenSymbolPartOfTerm=\"False\" CloseSymbol=\"&lt;/script&gt;\" "
             "AllowPredClose=\"True\" OpenSymbolTakes=\"ScriptType\"/>"
             "<Range Name=\"Val\"><Rule OpenSymbol=\"&quot;\" CloseSymbol=\"&quot;\"/></Range>"
             "<Range Name=\"Body\"><Rule OpenSymbol=\"&gt;\" CloseSymbol=\"&lt;/script&gt;\" AllowPredClose=\"True\"/></Range></Range>"
             "<Range Name=\"Code\"><Rule OpenSymbol=\"&gt;\" CloseSymbol=\"&lt;/script&gt;\" AllowPredClose=\"True\"/></Range></Range>",
         "",
         {{"<script type=\"text/html\">", "Tag(<script) Tag( ) Attr(type) Data(=) Val(\") Val(text) Val(/) Val(html) Val(\") Body(>) | Body"},
          {"</script>", "Tag(</script>) | Root"},
          {"<script TYPE = 'Text/X-JsRender' >x</script>",
           "Tag(<script) Tag( ) Attr(TYPE) Data( ) Data(=) Data( ) Data(') Data(Text) Data(/) Data(X) Data(-) Data(JsRender) "
           "Data(') Data( ) Body(>) Body(x) Tag(</script>) | Root"},
          {"<script type=text/x-jsrender>x</script>",
           "Tag(<script) Tag( ) Attr(type) Data(=) Data(text) Data(/) Data(x) Data(-) Data(jsrender) Body(>) Body(x) "
           "Tag(</script>) | Root"},
          {"<script id=\"a\" type=\"text/html;charset=utf-8\">x</script>",
           "Tag(<script) Tag( ) Attr(id) Tag(=) Val(\") Val(a) Val(\") Tag( ) Attr(type) Data(=) Val(\") Val(text) Val(/) "
           "Val(html) Val(;) Val(charset) Val(=) Val(utf) Val(-) Val(8) Val(\") Body(>) Body(x) Tag(</script>) | Root"},
          {"<script type=\" text/JavaScript \">x</script>",
           "Tag(<script) Tag( ) Attr(type) Tag(=) Val(\") Val( ) Val(text) Val(/) Val(JavaScript) Val( ) Val(\") Code(>) "
           "Code(x) Tag(</script>) | Root"},
          {"<script type=\"module\">x</script>",
           "Tag(<script) Tag( ) Attr(type) Tag(=) Val(\") Val(module) Val(\") Code(>) Code(x) Tag(</script>) | Root"},
          {"<script type=\"\">x</script>",
           "Tag(<script) Tag( ) Attr(type) Tag(=) Val(\") Val(\") Code(>) Code(x) Tag(</script>) | Root"},
          {"<script type>x</script>", "Tag(<script) Tag( ) Attr(type) Code(>) Code(x) Tag(</script>) | Root"},
          {"<script typex=\"text/html\">x</script>",
           "Tag(<script) Tag( ) Tag(typex) Tag(=) Val(\") Val(text) Val(/) Val(html) Val(\") Code(>) Code(x) Tag(</script>) | Root"},
          {"<script", "Tag(<script) | Tag"},
          {"  type=\"text/template\">x</script>",
           "Tag( ) Tag( ) Attr(type) Data(=) Val(\") Val(text) Val(/) Val(template) Val(\") Body(>) Body(x) Tag(</script>) | Root"},
          // The first type attribute decides; a later one is an attribute.
          {"<script type=\"module\" type=\"text/html\">x</script>",
           "Tag(<script) Tag( ) Attr(type) Tag(=) Val(\") Val(module) Val(\") Tag( ) Attr(type) Tag(=) Val(\") Val(text) "
           "Val(/) Val(html) Val(\") Code(>) Code(x) Tag(</script>) | Root"},
          {"<script type=\"text/html\"", "Tag(<script) Tag( ) Attr(type) Data(=) Val(\") Val(text) Val(/) Val(html) Val(\") | Data"},
          {" type=\"module\">x</script>",
           "Data( ) Data(type) Data(=) Val(\") Val(module) Val(\") Body(>) Body(x) Tag(</script>) | Root"}}},
        // The text of a raw-text element ends at the first end tag of its
        // name, in any case and with a blank, "/" or ">" after the name,
        // whatever range opened within it is still open; it closes the tag
        // too. Only a script's "<!--" escape with a "<script" in it hides
        // one, and a server block is code to its own end.
        {"RawTextEndsAtItsEndTagWhateverIsOpen",
         "<Range Name=\"Php\"><Rule OpenSymbol=\"&lt;?\" CloseSymbol=\"?&gt;\" OpenInside=\"True\"/></Range>"
         "<Range Name=\"Tag\"><Rule OpenSymbol=\"&lt;script\" CloseSymbol=\"&lt;/script&gt;\"/>"
             "<Range Name=\"Code\"><Rule OpenSymbol=\"&gt;\" CloseSymbol=\"&lt;/script&gt;\" AllowPredClose=\"True\" "
             "RawText=\"True\"/>"
             "<Range Name=\"Com\"><Rule OpenSymbol=\"/*\" CloseSymbol=\"*/\"/></Range>"
             "<Range Name=\"Str\"><Rule OpenSymbol=\"&quot;\" CloseSymbol=\"&quot;\"/></Range></Range></Range>",
         "",
         {{"<script>a /* b</script>c", "Tag(<script) Code(>) Code(a) Code( ) Com(/*) Com( ) Com(b) Tag(</script>) Root(c) | Root"},
          {"<script>\"x</script2>/*", "Tag(<script) Code(>) Str(\") Str(x) Str(<) Str(/) Str(script2) Str(>) Str(/) Str(*) | Str"},
          {"y </SCRIPT a=1 >z", "Str(y) Str( ) Tag(</SCRIPT a=1 >) Root(z) | Root"},
          {"<script>/*</script/>", "Tag(<script) Code(>) Com(/*) Tag(</script/>) | Root"},
          {"<script><!-- \"<script></script>\" --></script>",
           "Tag(<script) Code(>) Code(<) Code(!) Code(-) Code(-) Code( ) Str(\") Str(<) Str(script) Str(>) Str(<) Str(/) "
           "Str(script) Str(>) Str(\") Code( ) Code(-) Code(-) Code(>) Tag(</script>) | Root"},
          {"<script><!-- <script>", "Tag(<script) Code(>) Code(<) Code(!) Code(-) Code(-) Code( ) Code(<) Code(script) Code(>) | Code"},
          {"</script>", "Code(<) Code(/) Code(script) Code(>) | Code"},
          {"--></script>x", "Code(-) Code(-) Code(>) Tag(</script>) Root(x) | Root"},
          {"<script>\"<?</script>?></script>",
           "Tag(<script) Code(>) Str(\") Php(<?) Php(<) Php(/) Php(script) Php(>) Php(?>) Tag(</script>) | Root"},
          // An end tag whose ">" comes on a later line is a tag up to it.
          {"<script>a</script", "Tag(<script) Code(>) Code(a) Tag(</script) | Root"},
          {"", "Tag() | Root"},
          {" id=x>b", "Tag( id=x>) Root(b) | Root"}}},
        {"CyrillicIsWordText", kw("KW", {"\xEA\xEE\xE4"}), "",
         {{"\xEA\xEE\xE4 \xE4\xE0", "KW(\xEA\xEE\xE4) Root( ) Root(\xE4\xE0) | Root"}}},
    };
}

class TokenTable : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenTable, LinesGiveExpectedTokens)
{
    const TokenCase& c = GetParam();
    auto h = SchemeFromXml(c.body, c.rootAttrs);
    h->ResetRange();
    for (const auto& [line, expected] : c.lines)
        EXPECT_EQ(DumpLine(*h, line), expected) << "line: " << line;
}

INSTANTIATE_TEST_SUITE_P(Tokenizer, TokenTable, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Tokenizer, LongRunOfSetDelimitersKeepsTokensAndStaysLinear)
{
    auto h = SchemeFromXml("<Set Name=\"Dash\" Symbols=\"-\"/>");
    // Short form: every dash is its own token, the set never matches (the
    // run is not followed by a delimiter), the last dash starts a word.
    EXPECT_EQ(DumpLine(*h, "---x"), "Root(-) Root(-) Root(-x) | Root");
    // Long form: same shape; quadratic work here would take seconds.
    std::string line(20000, '-');
    line += 'x';
    h->SetLine(line);
    int tokens = 0;
    while (!h->GetEol()) {
        ++tokens;
        h->Next();
    }
    EXPECT_EQ(tokens, 20000);
}

TEST(Tokenizer, StatesAreSmallIdsThatRoundTrip)
{
    auto h = SchemeFromXml(
        "<Range Name=\"A\"><Rule OpenSymbol=\"{\" CloseSymbol=\"}\"/>"
        "<Range Name=\"B\"><Rule OpenSymbol=\"(\" CloseSymbol=\")\"/></Range></Range>"
        "<Range Name=\"C\"><Rule OpenSymbol=\"[\" CloseSymbol=\"]\"/></Range>");
    h->ResetRange();
    EXPECT_EQ(DumpLine(*h, "{("), "A({) B(() | B");
    const int id = h->GetRangeId();
    EXPECT_EQ(h->RangeCount(), 4);
    EXPECT_EQ(id, 2); // preorder: Root, A, B, C
    h->ResetRange();
    h->SetRangeId(id);
    EXPECT_EQ(DumpLine(*h, "x)}"), "B(x) B()) A(}) | Root");
    h->SetRangeId(99); // unknown ids read as the root
    EXPECT_EQ(h->GetRangeId(), 0);
}

// Range links: built on a loaded tree, as the designer builds them.
TSynRange* RangeNamed(TSynRange& r, const char* name)
{
    if (r.Name == QLatin1String(name))
        return &r;
    for (auto& sub : r.Ranges)
        if (TSynRange* f = RangeNamed(*sub, name))
            return f;
    return nullptr;
}

std::unique_ptr<TSynUniSyn> WithLink(const std::string& body, const char* from, const char* to)
{
    auto h = SchemeFromXml(body);
    TSynRange* f = RangeNamed(*h->RootRange, from);
    f->AddLink(std::make_unique<TSynRangeLink>(RangeNamed(*h->RootRange, to)));
    h->UnprepareAll();
    h->ResetRange();
    return h;
}

TEST(Tokenizer, LinkBackToItsOwnRangeNests)
{
    auto h = WithLink("<Range Name=\"B\"><Rule OpenSymbol=\"{\" CloseSymbol=\"}\"/></Range>", "B", "B");
    EXPECT_EQ(DumpLine(*h, "{a{b}c}d"), "B({) B(a) B({) B(b) B(}) B(c) B(}) Root(d) | Root");
    // Deeper: each entry adds one, each close takes one away.
    EXPECT_EQ(DumpLine(*h, "{{{x}}}y"), "B({) B({) B({) B(x) B(}) B(}) B(}) Root(y) | Root");
}

TEST(Tokenizer, LinkToARangeElsewhereReturnsToThatRangesParent)
{
    auto h = WithLink("<Range Name=\"A\"><Rule OpenSymbol=\"(\" CloseSymbol=\")\"/></Range>"
                      "<Range Name=\"B\"><Rule OpenSymbol=\"[\" CloseSymbol=\"]\"/></Range>",
                      "A", "B");
    // B is not above A, so its parent stays the root it stands in.
    EXPECT_EQ(DumpLine(*h, "(x[y]z"), "A(() A(x) B([) B(y) B(]) Root(z) | Root");
}

TEST(Tokenizer, DisabledLinkOrTargetOpensNothing)
{
    const std::string body = "<Range Name=\"A\"><Rule OpenSymbol=\"(\" CloseSymbol=\")\"/></Range>"
                             "<Range Name=\"B\" Enabled=\"False\"><Rule OpenSymbol=\"[\" CloseSymbol=\"]\"/></Range>";
    auto h = WithLink(body, "A", "B");
    EXPECT_EQ(DumpLine(*h, "([)"), "A(() A([) A()) | Root");
    auto off = WithLink("<Range Name=\"A\"><Rule OpenSymbol=\"(\" CloseSymbol=\")\"/></Range>", "A", "A");
    RangeNamed(*off->RootRange, "A")->RangeLinks[0]->Enabled = false;
    off->UnprepareAll();
    EXPECT_EQ(DumpLine(*off, "((x))"), "A(() A(() A(x) A()) Root()) | Root");
}

TEST(Tokenizer, FirstLineResetsParentsAndLinkDepths)
{
    auto h = WithLink("<Range Name=\"B\"><Rule OpenSymbol=\"{\" CloseSymbol=\"}\"/></Range>", "B", "B");
    EXPECT_EQ(DumpLine(*h, "{{"), "B({) B({) | B"); // left with a link depth of 1
    auto scan = [&](int index) {
        h->ResetRange();
        const std::string line = "{{}}x";
        h->SetLine(line.data(), int(line.size()), index);
        std::string out;
        while (!h->GetEol()) {
            out += h->GetRange()->Name.toStdString() + ' ';
            h->Next();
        }
        return out;
    };
    // Elsewhere the depth left over counts: one close leaves both.
    EXPECT_EQ(scan(1), "B B Root Root Root ");
    // From line 0 the depths start anew: both closes are needed.
    EXPECT_EQ(scan(0), "B B B Root Root ");
}

TEST(Tokenizer, WordCharactersAreAsciiWithoutBlanks)
{
    auto h = SchemeFromXml("");
    const std::string w = h->WordCharacters();
    EXPECT_EQ(w.find(' '), std::string::npos);
    EXPECT_EQ(w.find('<'), std::string::npos);
    EXPECT_NE(w.find('_'), std::string::npos);
    EXPECT_NE(w.find('z'), std::string::npos);
    for (char c : w)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

} // namespace

namespace {

// The text a range took from its start is part of the line state: a line
// started in a saved state closes on that state's label, not on the one
// the highlighter saw last.
TEST(Tokenizer, TakenLabelTravelsInTheLineState)
{
    auto h = SchemeFromXml("<Range Name=\"Doc\"><Rule OpenSymbol=\"&lt;&lt;\" OpenSymbolTakes=\"Label\" "
                           "StartOnNextLine=\"True\" CloseSymbolFinishOnEol=\"True\" CloseSymbolStartLine=\"True\"/></Range>");
    h->ResetRange();
    DumpLine(*h, "x <<ONE");
    const int range = h->GetRangeId(), extra = h->GetExtraId();
    EXPECT_NE(extra, 0);
    h->ResetRange();
    DumpLine(*h, "y <<TWO");
    EXPECT_NE(h->GetExtraId(), extra);
    h->SetState(range, extra);
    EXPECT_EQ(DumpLine(*h, "TWO"), "Doc(TWO) | Doc");
    EXPECT_EQ(DumpLine(*h, "ONE"), "Doc(ONE) | Root");
    EXPECT_EQ(h->GetExtraId(), 0);
    // A plain range id carries no label.
    h->SetRangeId(range);
    EXPECT_EQ(DumpLine(*h, "ONE"), "Doc(ONE) | Doc");
}

// The newer rule attributes are written only where set and read back; a
// file without them reads as before.
TEST(Tokenizer, NewerRuleAttributesRoundTrip)
{
    auto h = SchemeFromXml("<Keywords Name=\"K\" Operators=\"True\"><word value=\"if\"/></Keywords>"
                           "<Range Name=\"A\"><Rule OpenSymbol=\"s\" OpenSymbolTakes=\"Delimiter\" Parts=\"2\" "
                           "OpenSymbolNotAfterTerm=\"True\" StartOnNextLine=\"True\" OpenInside=\"True\"/></Range>"
                           "<Range Name=\"B\"><Rule OpenSymbol=\"b\" OpenSymbolTakes=\"Label\"/></Range>"
                           "<Range Name=\"C\"><Rule OpenSymbol=\"c\"/></Range>"
                           "<Range Name=\"D\"><Rule OpenSymbol=\"d\" CloseSymbol=\"&lt;/d&gt;\" RawText=\"True\"/></Range>");
    const TSynRange& a = *h->RootRange->Ranges[0];
    EXPECT_EQ(a.Rule.OpenTakes, TOpenTakes::Delimiter);
    EXPECT_EQ(a.Rule.Parts, 2);
    EXPECT_TRUE(a.Rule.OpenSymbol.NotAfterTerm && a.Rule.StartOnNextLine && a.Rule.OpenInside);
    EXPECT_TRUE(h->RootRange->KeyLists[0]->Operators);
    EXPECT_EQ(h->RootRange->Ranges[1]->Rule.OpenTakes, TOpenTakes::Label);
    const TSynRange& c = *h->RootRange->Ranges[2];
    EXPECT_EQ(c.Rule.OpenTakes, TOpenTakes::Nothing);
    EXPECT_EQ(c.Rule.Parts, 1);
    EXPECT_FALSE(c.Rule.OpenSymbol.NotAfterTerm || c.Rule.StartOnNextLine || c.Rule.OpenInside || c.Rule.RawText);
    EXPECT_TRUE(h->RootRange->Ranges[3]->Rule.RawText);

    const QByteArray saved = h->SaveToBytes();
    TSynUniSyn back;
    back.LoadFromBytes(saved);
    EXPECT_EQ(back.SaveToBytes(), saved);
    EXPECT_EQ(zkl::test::DumpScheme(back), zkl::test::DumpScheme(*h));
    // Only the set flags are written.
    EXPECT_EQ(saved.count("OpenSymbolTakes"), 2);
    EXPECT_EQ(saved.count("Parts="), 1);
    EXPECT_EQ(saved.count("RawText="), 1);
    EXPECT_EQ(saved.count("Operators="), 1);
}

} // namespace
