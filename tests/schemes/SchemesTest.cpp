// The carried schemes: each file is what the writer makes of its source
// tree, reads back to the same bytes, keeps within the editor's styles and
// colours a real sample of its language.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "SchemeSources.h"
#include "highlight/LangCodes.h"

using namespace zkl;

namespace {

QString CarriedPath(const QString& lang)
{
    return QStringLiteral(ZKL_SOURCE_DIR "/data/schemes/%1.hlr").arg(lang);
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using LookKey = std::tuple<int32_t, int32_t, int>;
LookKey KeyOf(const TSynAttributes& a) { return {a.Foreground, a.Background, a.Style}; }

void CollectLooks(const TSynRange& r, std::set<LookKey>& looks)
{
    looks.insert(KeyOf(*r.Attributes));
    for (const auto& k : r.KeyLists)
        looks.insert(KeyOf(*k->Attributes));
    for (const auto& s : r.Sets)
        looks.insert(KeyOf(*s->Attributes));
    for (const auto& sub : r.Ranges)
        CollectLooks(*sub, looks);
}

class CarriedScheme : public ::testing::TestWithParam<QString> {};

// ZKL_WRITE_SCHEMES=1 rewrites the carried files from their sources first.
TEST_P(CarriedScheme, FileIsWhatTheWriterMakesOfItsSource)
{
    const QString lang = GetParam();
    const QByteArray built = schemes::BuildSchemeBytes(lang);
    ASSERT_FALSE(built.isEmpty());
    if (qEnvironmentVariableIsSet("ZKL_WRITE_SCHEMES")) {
        QDir().mkpath(QStringLiteral(ZKL_SOURCE_DIR "/data/schemes"));
        QSaveFile f(CarriedPath(lang));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(built);
        ASSERT_TRUE(f.commit());
    }
    EXPECT_TRUE(ReadAll(CarriedPath(lang)) == built) << "data/schemes/" << lang.toStdString()
                                                      << ".hlr differs from its source; rebuild it";
}

TEST_P(CarriedScheme, LoadsAndSavesBackByteForByte)
{
    const QByteArray file = ReadAll(CarriedPath(GetParam()));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(file.startsWith("<UniHighlighter version=\"1.8\">\r\n"));
    TSynUniSyn h;
    h.LoadFromFile(CarriedPath(GetParam()));
    EXPECT_TRUE(h.SaveToBytes() == file);
    // No line ends other than CR LF.
    EXPECT_EQ(file.count('\n'), file.count("\r\n"));
}

TEST_P(CarriedScheme, HoldsTheDefaultFoldBlockOfItsLanguage)
{
    TSynUniSyn h;
    h.LoadFromFile(CarriedPath(GetParam()));
    QByteArray blockOnly = "<UniHighlighter version=\"1.8\">\r\n  <Scheme File=\"\" Name=\"\"/>\r\n";
    blockOnly += DefaultFoldingFor(GetParam()).join(QStringLiteral("\r\n")).toLatin1();
    blockOnly += "\r\n  <Range Name=\"Root\" Attributes=\"0,16777215;False:False.\" Style=\"\">\r\n  </Range>\r\n"
                 "</UniHighlighter>\r\n";
    TSynUniSyn expected;
    expected.LoadFromBytes(blockOnly);
    ASSERT_FALSE(expected.FoldRegions.empty());
    EXPECT_TRUE(SameFoldRegions(h.FoldRegions, expected.FoldRegions));
    EXPECT_TRUE(h.SkipRegions == expected.SkipRegions);
}

TEST_P(CarriedScheme, KeepsWithinTheEditorsStyles)
{
    TSynUniSyn h;
    h.LoadFromFile(CarriedPath(GetParam()));
    std::set<LookKey> looks;
    CollectLooks(*h.RootRange, looks);
    EXPECT_LE(looks.size(), 248u); // editor styles 0-31 and 40-255
    EXPECT_GE(looks.size(), 6u);   // tags, attributes, values, comments, strings, numbers or keywords
}

// Every listed word of the scheme's own sample is coloured, never left in
// the plain text colour of the page.
TEST_P(CarriedScheme, ColoursItsSampleWithoutPlainKeywords)
{
    const QString lang = GetParam();
    TSynUniSyn h;
    h.LoadFromFile(CarriedPath(lang));
    ASSERT_GE(h.Info.Sample.size(), 8);
    const TSynAttributes plain = *h.RootRange->Attributes;
    const QStringList words = schemes::KeywordsThatMustBeStyled(lang);
    ASSERT_FALSE(words.isEmpty());
    std::set<QString> seen;
    h.ResetRange();
    for (int n = 0; n < h.Info.Sample.size(); ++n) {
        const std::string line = h.Info.Sample[n].toStdString(); // the samples' code is ASCII
        h.SetLine(line);
        int guard = 0;
        while (!h.GetEol()) {
            ASSERT_LT(++guard, 10000) << "line " << n << " never ends";
            const std::string tok = line.substr(size_t(h.GetTokenPos()), size_t(h.GetTokenLen()));
            const QString t = QString::fromStdString(tok);
            if (words.contains(t)) {
                seen.insert(t);
                EXPECT_FALSE(h.GetTokenAttribute().SameLook(plain))
                    << lang.toStdString() << " line " << n << ": \"" << tok << "\" is plain text";
            }
            h.Next();
        }
    }
    for (const QString& w : words)
        EXPECT_TRUE(seen.count(w)) << lang.toStdString() << ": the sample never shows " << w.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Nine, CarriedScheme, ::testing::ValuesIn(schemes::SchemeLanguages().toVector()),
                         [](const auto& info) { return info.param.toStdString(); });

// The embedded languages of the HTML scheme: a word is coloured by the block
// it stands in.
TEST(HtmlScheme, ColoursEachEmbeddedLanguageByItsOwnRules)
{
    TSynUniSyn h;
    h.LoadFromFile(CarriedPath(QStringLiteral("HTML")));
    auto lookOf = [&](const std::vector<std::string>& lines, const std::string& word) {
        h.ResetRange();
        for (const auto& line : lines) {
            h.SetLine(line);
            while (!h.GetEol()) {
                if (line.substr(size_t(h.GetTokenPos()), size_t(h.GetTokenLen())) == word)
                    return std::make_pair(h.GetTokenAttribute(), QString(h.GetRange()->Name));
                h.Next();
            }
        }
        return std::make_pair(TSynAttributes(), QString());
    };
    // "color" is a CSS property in a style block and in a style attribute, a
    // plain attribute name in a tag and plain text on the page.
    const auto inStyle = lookOf({"<style>", "p { color: red }", "</style>"}, "color");
    const auto inAttr = lookOf({"<p style=\"color: red\">"}, "color");
    const auto inTag = lookOf({"<font color=\"red\">"}, "color");
    const auto inText = lookOf({"the color of the sky"}, "color");
    EXPECT_TRUE(inStyle.first.SameLook(inAttr.first));
    EXPECT_FALSE(inStyle.first.SameLook(inTag.first));
    EXPECT_TRUE(inText.first.SameLook(*h.RootRange->Attributes));
    // "function" is a keyword in a script block and in an event attribute.
    const auto inScript = lookOf({"<script type=\"text/javascript\">", "function f() {}", "</script>"}, "function");
    const auto inEvent = lookOf({"<a onclick=\"function() {}\">"}, "function");
    EXPECT_TRUE(inScript.first.SameLook(inEvent.first));
    EXPECT_FALSE(inScript.first.SameLook(*h.RootRange->Attributes));
    // A script block of another type is no JavaScript: a template's
    // "</div>" opens no pattern, and the page goes on after the block.
    for (const std::string& open : {std::string("<script type=\"text/html\" id=\"row\">"),
                                    std::string("<script id=\"row\" type='text/x-template'>"),
                                    std::string("<SCRIPT type=application/json>"),
                                    std::string("<script type = \"TEXT/X-JSRENDER; charset=utf-8\">")}) {
        // Its start tag is coloured as any tag: names in the attribute colour.
        const auto attrLook = lookOf({"<input id=\"x\" type=\"text\">"}, "id").first;
        for (const char* name : {"id", "type"})
            if (open.find(name) != std::string::npos)
                EXPECT_TRUE(lookOf({open}, name).first.SameLook(attrLook)) << open << ' ' << name;
        const auto inTemplate = lookOf({open, "<div>function</div> f(/x/)", "</script>"}, "function");
        EXPECT_TRUE(inTemplate.first.SameLook(*h.RootRange->Attributes)) << open;
        EXPECT_EQ(inTemplate.second, QStringLiteral("Данные сценария")) << open;
        const auto afterTemplate = lookOf({open, "<b>x</b> / y /", "</script>", "<p>function</p>"}, "function");
        EXPECT_TRUE(afterTemplate.first.SameLook(*h.RootRange->Attributes)) << open;
        EXPECT_EQ(afterTemplate.second, QStringLiteral("Root")) << open;
    }
    const auto inModule = lookOf({"<script type=\"module\">", "function f() {}", "</script>"}, "function");
    EXPECT_TRUE(inModule.first.SameLook(inScript.first));
    // A server block keeps its own paper; the page goes on after it.
    const auto inPhp = lookOf({"<?php $a = strlen($b); ?>"}, "strlen");
    const auto inAsp = lookOf({"<% Response.Write(1) %>"}, "Response");
    EXPECT_NE(inPhp.first.Background, h.RootRange->Attributes->Background);
    EXPECT_NE(inAsp.first.Background, h.RootRange->Attributes->Background);
    const auto after = lookOf({"<?php // note ?> body"}, "body");
    EXPECT_TRUE(after.first.SameLook(*h.RootRange->Attributes)) << after.second.toStdString();
}

// ---- number literals -------------------------------------------------------

struct LiteralCase {
    const char* scheme;
    std::vector<std::string> before; // lines that lead into the block under test
    std::string line;
    std::string marked; // the line with each run in the colour of numbers in [ ]
};

void PrintTo(const LiteralCase& c, std::ostream* os) { *os << c.scheme << ": " << c.line; }

// Each language's literals are one run of the number colour, as its reader
// takes them; a malformed one splits where the reader splits it, and a
// digit inside a name never starts a number.
std::vector<LiteralCase> LiteralCases()
{
    return {
        {"JAVA", {}, "x = 0xff + 0XFF + 0b1011 + 0B11 + 017;", "x = [0xff] + [0XFF] + [0b1011] + [0B11] + [017];"},
        {"JAVA", {}, "n = 1_000_000 + 10L + 0x1FL + 0b1l;", "n = [1_000_000] + [10L] + [0x1FL] + [0b1l];"},
        {"JAVA", {}, "d = 3.14f + 1e9 + 2.5E10d + .5 + 0.5D;", "d = [3.14f] + [1e9] + [2.5E10d] + [.5] + [0.5D];"},
        {"JAVA", {}, "h = 0x1Fp3 + 0x1.8p1f;", "h = [0x1Fp3] + [0x1.8p1f];"},
        // Java has neither 0o nor BigInts: the reader stops before the letter.
        {"JAVA", {}, "e = 0xfg + 0o17 + 1n + 12abc;", "e = [0xf]g + [0]o17 + [1]n + [12]abc;"},
        {"JAVA", {}, "x0ff = a1e5 + var_1 + ISO_8859_1 + b64;", "x0ff = a1e5 + var_1 + ISO_8859_1 + b64;"},
        {"JAVA", {}, "i = n-1; j = a[10-1];", "i = n-[1]; j = a[[10]-[1]];"},
        // The sign of an exponent stays outside (see the scheme sources).
        {"JAVA", {}, "t = 1e-9;", "t = [1e]-[9];"},

        {"JS", {}, "a = 0xff + 0XFF + 0o17 + 0O17 + 0b11 + 0B11;",
         "a = [0xff] + [0XFF] + [0o17] + [0O17] + [0b11] + [0B11];"},
        {"JS", {}, "b = 1_000_000 + 1e9 + 1.5 + .5 + 10n + 0x1Fn + 017;",
         "b = [1_000_000] + [1e9] + [1.5] + [.5] + [10n] + [0x1Fn] + [017];"},
        // No type suffixes, no hexadecimal floats.
        {"JS", {}, "c = 3.14f + 10L + 0x1Fp3 + 0b12;", "c = [3.14]f + [10]L + [0x1F]p3 + [0b1]2;"},
        {"JS", {}, "x0ff = a1e5 + var_1 + _$1.size;", "x0ff = a1e5 + var_1 + _$[1].size;"},
        {"HTML", {"<script>"}, "var x = 0xff + .5 + 0b11;", "var x = [0xff] + [.5] + [0b11];"},
        {"HTML", {}, "<a onclick=\"f(0x1F, 0.5, 1_000)\">", "<a onclick=\"f([0x1F], [0.5], [1_000])\">"},

        {"PHP", {}, "<?php $a = 0x1A + 0X1a + 0b11 + 0o17 + 1_000 + 1.5 + .5 + 1e3; ?>",
         "<?php $a = [0x1A] + [0X1a] + [0b11] + [0o17] + [1_000] + [1.5] + [.5] + [1e3]; ?>"},
        {"PHP", {}, "<?php $b = 0x1g + x0ff + a1e5 + var_1 + $v1; ?>", "<?php $b = [0x1]g + x0ff + a1e5 + var_1 + $v1; ?>"},
        {"HTML", {}, "<?php $a = 0b11 + 0x1A; ?>", "<?php $a = [0b11] + [0x1A]; ?>"},

        {"PERL", {}, "$a = 0xff + 0XFF + 0b101 + 0o17 + 1_000 + 1e5 + 017;",
         "$a = [0xff] + [0XFF] + [0b101] + [0o17] + [1_000] + [1e5] + [017];"},
        {"PERL", {}, "for (1..10) { $x0ff = a1e5(var_1); }", "for ([1]..[10]) { $x0ff = a1e5(var_1); }"},
        // The point is no part of a Perl number here: 1..10 is a range.
        {"PERL", {}, "$v = 1.5;", "$v = [1].[5];"},

        {"VBS", {}, "x = &HFF + &hff + &O17 + &HFF& + &o17& + 1.5 + .5 + 1E3",
         "x = [&HFF] + [&hff] + [&O17] + [&HFF&] + [&o17&] + [1.5] + [.5] + [1E3]"},
        {"VBS", {}, "s = \"a\"&Hour(t) & x0ff & a1e5 & var_1 & &HFG",
         "s = \"a\"&Hour(t) & x0ff & a1e5 & var_1 & [&HF]G"},
        {"HTML", {}, "<% x = &H1F + 0.5 %>", "<% x = [&H1F] + [0.5] %>"},

        {"VRML", {}, "translation -0.5 1.5e-3 +2 .5 -.5 1.", "translation [-0.5] [1.5e-3] [+2] [.5] [-.5] [1.]"},
        {"VRML", {}, "image 2 1 3 0xFF0000 0X00ff00", "image [2] [1] [3] [0xFF0000] [0X00ff00]"},
        {"VRML", {}, "DEF x0ff Transform { } ROUTE a1e5.set_1 TO var_1.b", "DEF x0ff Transform { } ROUTE a1e5.set_1 TO var_1.b"},

        {"CSS", {"p {"}, "margin: .5em -1px -.5em +2px 10% 1.5em 1e-3em 0;",
         "margin: [.5em] [-1px] [-.5em] [+2px] [10%] [1.5em] [1e-3em] [0];"},
        {"CSS", {"p {"}, "color: #fff; -webkit-box-flex: 1; grid-area: col-1", "color: [#fff]; -webkit-box-flex: [1]; grid-area: col-1"},
        {"CSS", {}, "h1 { margin: 0 }", "h1 { margin: [0] }"},
        {"HTML", {}, "<p style=\"margin: -.5em\">", "<p style=\"margin: [-.5em]\">"},
        // Tag values have no number syntax: digits alone, as before.
        {"HTML", {}, "<td width=100 height=50%>", "<td width=[100] height=[50]%>"},
    };
}

class NumberLiteral : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(NumberLiteral, IsOneRunOfTheNumberColour)
{
    const LiteralCase& c = GetParam();
    TSynUniSyn h;
    h.LoadFromFile(CarriedPath(QString::fromLatin1(c.scheme)));
    // The looks of the rules that colour numbers.
    std::vector<TSynAttributes> looks;
    std::vector<const TSynRange*> stack{h.RootRange.get()};
    while (!stack.empty()) {
        const TSynRange* r = stack.back();
        stack.pop_back();
        if (r->Name == QStringLiteral("Числа") || r->Name == QStringLiteral("Число"))
            looks.push_back(*r->Attributes);
        for (const auto& s : r->Sets)
            if (s->Name == QStringLiteral("Числа"))
                looks.push_back(*s->Attributes);
        for (const auto& sub : r->Ranges)
            stack.push_back(sub.get());
    }
    ASSERT_FALSE(looks.empty());
    auto isNumber = [&](const TSynAttributes& a) {
        return std::any_of(looks.begin(), looks.end(), [&](const TSynAttributes& l) { return l.SameLook(a); });
    };
    h.ResetRange();
    for (const std::string& line : c.before) {
        h.SetLine(line);
        while (!h.GetEol())
            h.Next();
    }
    std::vector<bool> number(c.line.size(), false);
    h.SetLine(c.line);
    while (!h.GetEol()) {
        if (isNumber(h.GetTokenAttribute()))
            for (int k = h.GetTokenPos(); k < h.GetTokenPos() + h.GetTokenLen(); ++k)
                number[size_t(k)] = true;
        h.Next();
    }
    std::string marked;
    for (size_t k = 0; k < c.line.size(); ++k) {
        if (number[k] && (k == 0 || !number[k - 1]))
            marked += '[';
        marked += c.line[k];
        if (number[k] && (k + 1 == c.line.size() || !number[k + 1]))
            marked += ']';
    }
    EXPECT_EQ(marked, c.marked);
}

INSTANTIATE_TEST_SUITE_P(Schemes, NumberLiteral, ::testing::ValuesIn(LiteralCases()));

} // namespace
