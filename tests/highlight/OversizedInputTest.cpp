// Oversized and deeply nested input through every way rules come into a
// scheme: scheme files (both forms), pasted rule text, styles files, the
// two syntax-file importers and the designer's keyword memo. Each case must
// end in a result or in an error that leaves the scheme as it was; a crash
// (stack overflow in a walk one level per character or per range) fails
// the whole program, which is the point of the table.
#include <gtest/gtest.h>

#include <functional>

#include "HighlightTestUtil.h"
#include "highlight/RuleBounds.h"
#include "highlight/SchemeDesign.h"
#include "highlight/SynUniImport.h"

using namespace zkl;
using zkl::test::DumpScheme;
using zkl::test::SchemeFromXml;

namespace {

constexpr int kHuge = 1000000;       // one symbol of a million characters
constexpr int kNested = 100000;      // ranges inside one another
const QByteArray kHead = "<UniHighlighter version=\"1.8\"><Range Name=\"Root\">";
const QByteArray kTail = "</Range></UniHighlighter>";

QByteArray Ws(int n) { return QByteArray(n, 'w'); }

QByteArray NestedRanges(const QByteArray& open, const QByteArray& close, int n)
{
    return open.repeated(n) + close.repeated(n);
}

// A scheme of about 32 MB: keyword lists of ordinary words, together far
// more symbol bytes than a scheme may hold.
QByteArray ThirtyTwoMegabyteScheme()
{
    QByteArray words;
    const QByteArray word = "<word value=\"" + Ws(1000) + "\"/>";
    while (words.size() + kHead.size() + kTail.size() + 64 < 32 * 1024 * 1024 - qsizetype(word.size()))
        words += word;
    return kHead + "<Keywords Name=\"K\">" + words + "</Keywords>" + kTail;
}

enum class Reader { Scheme, PasteInside, PasteAndReplace, Styles, EditPlus, UltraEdit, Memo };

struct OversizedCase {
    const char* name;
    Reader reader;
    std::function<QByteArray()> input;
    const char* error; // a part of the message; empty: the input is taken
};

std::vector<OversizedCase> Cases()
{
    return {
        {"SchemeKeywordOfAMillion", Reader::Scheme,
         [] { return kHead + "<Keywords Name=\"K\"><word value=\"" + Ws(kHuge) + "\"/></Keywords>" + kTail; },
         "длиннее допустимых 4096"},
        {"SchemeOpenSymbolOfAMillion", Reader::Scheme,
         [] { return kHead + "<Range Name=\"R\"><Rule OpenSymbol=\"" + Ws(kHuge) + "\"/></Range>" + kTail; },
         "длиннее допустимых 4096"},
        {"SchemeLongestKeywordAllowed", Reader::Scheme,
         [] { return kHead + "<Keywords Name=\"K\"><word value=\"" + Ws(kMaxSymbolLength) + "\"/></Keywords>" + kTail; },
         ""},
        {"SchemeNestedRanges", Reader::Scheme,
         [] { return kHead + NestedRanges("<Range>", "</Range>", kNested) + kTail; },
         "слишком глубоко"},
        {"OlderSchemeNestedRanges", Reader::Scheme,
         [] { return "<UniHighlighter>" + NestedRanges("<Range>", "</Range>", kNested) + "</UniHighlighter>"; },
         "слишком глубоко"},
        {"OlderSchemeKeywordOfAMillion", Reader::Scheme,
         [] { return "<UniHighlighter><Range><KW><W>" + Ws(kHuge) + "</W></KW></Range></UniHighlighter>"; },
         "длиннее допустимых 4096"},
        {"SchemeNestedFoldRegions", Reader::Scheme,
         [] {
             return "<UniHighlighter version=\"1.8\"><CodeFolding>"
                 + NestedRanges("<FoldRegion AddCloseKeyword=\"0\" AllowNoSubFolds=\"0\" WholeWords=\"0\" Type=\"0\">"
                                "<SubFoldRegions>",
                                "</SubFoldRegions></FoldRegion>", kNested)
                 + "</CodeFolding>" + kHead.mid(30) + kTail;
         },
         "слишком глубоко"},
        {"SchemeOfThirtyTwoMegabytes", Reader::Scheme, ThirtyTwoMegabyteScheme, "вместе длиннее 4 МБ"},
        {"SchemeOverThirtyTwoMegabytes", Reader::Scheme,
         [] { return kHead + QByteArray(32 * 1024 * 1024, ' ') + kTail; }, "файл слишком велик"},
        {"PastedKeywordsOfAMillion", Reader::PasteInside,
         [] { return "<Keywords Name=\"K\"><word value=\"" + Ws(kHuge) + "\"/></Keywords>"; },
         "длиннее допустимых 4096"},
        {"PastedNestedRanges", Reader::PasteInside,
         [] { return NestedRanges("<Range>", "</Range>", kNested); }, "слишком глубоко"},
        // Each paste alone reads; inside ranges already nested it would
        // make a scheme that cannot be read back.
        {"PastedRangesBelowTheDepthLimit", Reader::PasteInside,
         [] { return NestedRanges("<Range>", "</Range>", 100); }, "глубже 100 уровней"},
        {"PastedSchemeReplacingTheRoot", Reader::PasteAndReplace,
         [] { return kHead + "<Keywords Name=\"K\"><word value=\"" + Ws(kHuge) + "\"/></Keywords>" + kTail; },
         "длиннее допустимых 4096"},
        {"StylesNested", Reader::Styles,
         [] { return "<Styles>" + NestedRanges("<Scheme>", "</Scheme>", kNested) + "</Styles>"; },
         "слишком глубоко"},
        {"EditPlusKeywordOfTwoMillion", Reader::EditPlus, [] { return "#KEYWORD=K\n" + Ws(2 * kHuge) + "\n"; },
         "длиннее допустимых 4096"},
        {"EditPlusCommentOfAMillion", Reader::EditPlus, [] { return "#LINECOMMENT=" + Ws(kHuge) + "\n"; },
         "длиннее допустимых 4096"},
        {"UltraEditWordOfAMillion", Reader::UltraEdit, [] { return "/L1\"L\"\n/C1\"W\"\n" + Ws(kHuge) + "\n"; },
         "длиннее допустимых 4096"},
        {"MemoLineOfFourHundredThousand", Reader::Memo, [] { return "if\n" + Ws(400000); },
         "длиннее допустимых 4096"},
        {"MemoOfManyWords", Reader::Memo, [] { return (Ws(4000) + "\n").repeated(1100); }, "вместе длиннее 4 МБ"},
        {"MemoOfOrdinaryWords", Reader::Memo, [] { return QByteArray("if\nelse\nwhile"); }, ""},
    };
}

class OversizedInput : public ::testing::TestWithParam<OversizedCase> {};

// The case's input through its reader into a scheme that holds a few rules;
// gives the error, empty when the input was taken.
QString Feed(const OversizedCase& c, TSynUniSyn& syn, TSchemeDesign& d)
{
    const QByteArray input = c.input();
    QString error;
    switch (c.reader) {
    case Reader::Scheme:
        try {
            syn.LoadFromBytes(input);
        } catch (const ESynUniError& e) {
            error = e.message();
        }
        break;
    case Reader::PasteInside: {
        // Deep enough that the pasted ranges would pass the limit.
        TDesignNode* at = d.RootNode();
        while (!at->Children.empty())
            at = at->Children.back().get();
        if (!d.PasteInside(at, input, &error) && error.isEmpty())
            error = QStringLiteral("nothing pasted");
        break;
    }
    case Reader::PasteAndReplace: d.PasteAndReplaceRoot(input, &error); break;
    case Reader::Styles:
        try {
            TSynUniStyles styles;
            styles.LoadFromBytes(input);
        } catch (const ESynUniError& e) {
            error = e.message();
        }
        break;
    case Reader::EditPlus: error = ImportEditPlusBytes(input, *syn.RootRange, syn.Info); break;
    case Reader::UltraEdit:
        error = ImportUltraEditBytes(input, QStringLiteral("w.txt"), *syn.RootRange, syn.Info);
        break;
    case Reader::Memo: {
        TDesignNode* list = d.RootNode()->Children.front().get();
        if (!d.KeywordsChange(list, true, QString::fromLatin1(input).split(QLatin1Char('\n')), &error))
            EXPECT_FALSE(error.isEmpty());
        break;
    }
    }
    return error;
}

TEST_P(OversizedInput, EndsInAResultOrAnErrorThatChangesNothing)
{
    const OversizedCase& c = GetParam();
    // A root with a keyword list and a range three levels deep.
    std::string body = "<Keywords Name=\"K\"><word value=\"if\"/></Keywords>";
    std::string nest;
    for (int i = 0; i < 3; ++i)
        nest = "<Range Name=\"R" + std::to_string(i) + "\"><Rule OpenSymbol=\"{\" CloseSymbol=\"}\"/>" + nest + "</Range>";
    auto syn = std::shared_ptr<TSynUniSyn>(SchemeFromXml(body + nest).release());
    TSchemeDesign d(syn);
    d.FillTree();
    const std::string before = DumpScheme(*syn);

    const QString error = Feed(c, *syn, d);

    if (*c.error) {
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.left(300).toStdString();
        EXPECT_EQ(DumpScheme(*syn), before);
    } else {
        EXPECT_TRUE(error.isEmpty()) << error.left(300).toStdString();
    }
    // Whatever the scheme holds now still compiles and colours a line.
    syn->PrepareAll();
    const std::string line = std::string("if { x } ") + std::string(5000, 'w');
    syn->SetLine(line);
    while (!syn->GetEol())
        syn->Next();
}

INSTANTIATE_TEST_SUITE_P(Highlighter, OversizedInput, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The compiled form itself holds a symbol of any length: the trie is
// built, searched, walked and freed without a level of the stack per
// character, so a million-character keyword made in code (no reader in
// between) matches and is freed like a short one.
TEST(SymbolTrie, MillionCharacterSymbolCompilesMatchesAndFrees)
{
    auto h = SchemeFromXml("<Keywords Name=\"K\"><word value=\"if\"/></Keywords>");
    h->RootRange->KeyLists.front()->Words.push_back(std::string(size_t(kHuge), 'w'));
    h->UnprepareAll();
    h->PrepareAll();
    const std::string line = std::string(size_t(kHuge), 'w') + " if";
    h->SetLine(line);
    EXPECT_EQ(h->GetTokenLen(), kHuge);
    EXPECT_EQ(h->GetTokenAttribute().Name, QStringLiteral("K"));
    h->UnprepareAll();
    h.reset();
}

TEST(SymbolTrie, RangesNestedAHundredThousandDeepAreFreed)
{
    auto root = std::make_unique<TSynRange>();
    TSynRange* at = root.get();
    for (int i = 0; i < kNested; ++i)
        at = at->AddNewRange("(", ")", QStringLiteral("R"), 0);
    EXPECT_EQ(RangeDepthBelow(*root), kNested);
    EXPECT_THROW(CheckRuleBounds(*root, 0, QStringLiteral("T")), ESynUniError);
    root.reset();
}

} // namespace
