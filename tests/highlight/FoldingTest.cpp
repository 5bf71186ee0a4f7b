// Fold levels from the default fold blocks, line by line.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>

#include "highlight/CodeFolding.h"
#include "highlight/LangCodes.h"
#include "highlight/SynUniHighlighter.h"

using namespace zkl;

namespace {

// A highlighter holding only the default fold block of a language.
std::unique_ptr<TSynUniSyn> WithBlock(const char* lang)
{
    QByteArray xml = "<UniHighlighter version=\"1.8\">\r\n";
    for (const auto& l : DefaultFoldingFor(QLatin1String(lang)))
        xml += l.toLatin1() + "\r\n";
    xml += "<Range Name=\"Root\"/></UniHighlighter>";
    auto h = std::make_unique<TSynUniSyn>();
    h->LoadFromBytes(xml);
    return h;
}

// Levels as "0H 1 0H": the depth of each line and H for a fold header.
std::string Levels(const TSynUniSyn& h, const std::vector<std::string>& lines)
{
    TFoldScanner scan(h.FoldRegions, h.SkipRegions, h.RootRange->Delimiters);
    TFoldState st;
    std::string out;
    for (const auto& l : lines) {
        const TFoldLine f = scan.ScanLine(reinterpret_cast<const unsigned char*>(l.data()), int(l.size()), st);
        st = f.End;
        if (!out.empty())
            out += ' ';
        out += std::to_string(f.Level) + (f.Header ? "H" : "");
    }
    return out;
}

struct FoldCase {
    const char* name;
    const char* lang;
    std::vector<std::string> lines;
    const char* levels;
};

class FoldTable : public ::testing::TestWithParam<FoldCase> {};

TEST_P(FoldTable, LevelsFollowTheBlock)
{
    const auto& c = GetParam();
    auto h = WithBlock(c.lang);
    EXPECT_EQ(Levels(*h, c.lines), c.levels);
}

INSTANTIATE_TEST_SUITE_P(
    Folding, FoldTable,
    ::testing::Values(
        FoldCase{"ElseDipsAndRises", "JS", {"if {", "a", "} else {", "b", "}"}, "0H 1 0H 1 1"},
        FoldCase{"JsBlockCommentNeverFolds", "JS", {"/* {", "}", "*/", "x"}, "0 0 0 0"},
        FoldCase{"JsCommentSpansLines", "JS", {"/* {", "} */ {", "}"}, "0 0H 1"},
        FoldCase{"StringsWithEscapesSkip", "JS", {"x = \"a\\\"{\" + '{' + {", "}"}, "0H 1"},
        FoldCase{"LineCommentSkips", "JS", {"// {", "x { // }", "}"}, "0 0H 1"},
        FoldCase{"CssCommentFoldsWithNothingInside", "CSS", {"/* a {", "b */", "p {", "}"}, "0H 1 0H 1"},
        // The CSS block names "#" a line comment: a colour closes nothing.
        FoldCase{"CssHashColourLeavesFoldOpen", "CSS", {"a { color:#fff; }", "b"}, "0H 1"},
        FoldCase{"VbsEndSubStaysVisible", "VBS", {"Sub Go()", "Exit Sub", "End Sub", "x"}, "0H 1 0 0"},
        FoldCase{"VbsCaseIgnored", "VBS", {"FUNCTION f", "end function"}, "0H 0"},
        FoldCase{"HtmlCloseClosesInner", "HTML", {"<div>", "<table>", "</div>", "x"}, "0H 1H 2 0"},
        FoldCase{"HtmlBodyClosesHeader", "HTML", {"<body>", "<header>", "</body>", "x"}, "0H 1H 2 0"},
        FoldCase{"HtmlBracesOnlyInScript", "HTML", {"{", "<script>", "{", "}", "</SCRIPT>", "}"}, "0 0H 1H 2 1 0"},
        FoldCase{"HtmlOneLine", "HTML", {"<div>a</div>", "b"}, "0 0"},
        FoldCase{"PhpBracesInsideOnly", "PHP", {"{", "<?php", "if {", "}", "?>"}, "0 0H 1H 2 1"},
        FoldCase{"PhpStringHidesCloser", "PHP", {"<?", "$a = '<?x?>';", "?>"}, "0H 1 1"},
        FoldCase{"XmlBraces", "XML", {"a {", "  /* } */", "}"}, "0H 1 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Folding, WholeWordsNeedDelimitersAtWordEdges)
{
    TFoldRegions regions;
    auto r = std::make_unique<TFoldRegionItem>();
    r->Type = 1;
    r->WholeWords = true;
    r->AddCloseKeyword = true;
    r->Open = "<div";
    r->Close = "</div>";
    regions.push_back(std::move(r));
    auto e = std::make_unique<TFoldRegionItem>(); // an empty Open never opens
    e->Close = "x";
    regions.push_back(std::move(e));
    TSkipRegions skips;
    TFoldScanner scan(regions, skips, DefaultDelimiters());
    auto depth = [&](const std::string& l) {
        auto f = scan.ScanLine(reinterpret_cast<const unsigned char*>(l.data()), int(l.size()), {});
        return f.End.Stack ? f.End.Stack->Depth : 0;
    };
    EXPECT_EQ(depth("<div>"), 1);
    EXPECT_EQ(depth("<DIV class=a"), 1);
    EXPECT_EQ(depth("<div"), 1);
    EXPECT_EQ(depth("<divx>"), 0);
    EXPECT_EQ(depth("a<div>"), 1); // "<" is a delimiter: nothing needed before it
    EXPECT_EQ(depth("xyz"), 0);
}

TEST(Folding, DeepNestingStaysCheapAndShared)
{
    auto h = WithBlock("HTML");
    TFoldScanner scan(h->FoldRegions, h->SkipRegions, h->RootRange->Delimiters);
    std::string line;
    for (int i = 0; i < 3000; ++i)
        line += "<div>";
    auto f = scan.ScanLine(reinterpret_cast<const unsigned char*>(line.data()), int(line.size()), {});
    ASSERT_TRUE(f.End.Stack);
    EXPECT_EQ(f.End.Stack->Depth, 3000);
    // The same stack again is the same interned node: states compare equal.
    auto g = scan.ScanLine(reinterpret_cast<const unsigned char*>(line.data()), int(line.size()), {});
    EXPECT_EQ(g.End.Stack, f.End.Stack);
}

} // namespace

// A hundred thousand regions open inside one another, on one line and one a
// line, alternating kinds so that no run of one region is cheap: the scan
// ends (the work per position does not grow with the depth), closes still
// find their region near the top, and sub-regions of an outer region stay
// in scope however deep. The bound is a hang guard only.
TEST(Folding, HundredThousandNestedRegionsEndInBoundedWork)
{
    auto h = WithBlock("HTML");
    TFoldScanner scan(h->FoldRegions, h->SkipRegions, h->RootRange->Delimiters);
    constexpr int kDeep = 100000;
    QElapsedTimer clock;
    clock.start();
    std::string line = "<script>";
    for (int i = 0; i < kDeep; ++i)
        line += i % 2 ? "{" : "<div>"; // "{" folds only inside the script
    auto f = scan.ScanLine(reinterpret_cast<const unsigned char*>(line.data()), int(line.size()), {});
    ASSERT_TRUE(f.End.Stack);
    EXPECT_EQ(f.End.Stack->Depth, kDeep + 1);
    TFoldState st = f.End;
    auto scanLine = [&](const std::string& l) {
        st = scan.ScanLine(reinterpret_cast<const unsigned char*>(l.data()), int(l.size()), st).End;
        return st.Stack ? st.Stack->Depth : 0;
    };
    for (int i = 0; i < kDeep; ++i)
        if (scanLine(i % 2 ? "} {" : "}<div>{</div> {") != kDeep + 1) {
            ADD_FAILURE() << "line " << i;
            break;
        }
    EXPECT_EQ(scanLine("}</div>"), kDeep - 1);
    EXPECT_LT(clock.elapsed(), 60000);
}
