// The carried schemes: each file is what the writer makes of its source
// tree, reads back to the same bytes, keeps within the editor's styles and
// colours a real sample of its language.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <set>
#include <tuple>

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
    // A server block keeps its own paper; the page goes on after it.
    const auto inPhp = lookOf({"<?php $a = strlen($b); ?>"}, "strlen");
    const auto inAsp = lookOf({"<% Response.Write(1) %>"}, "Response");
    EXPECT_NE(inPhp.first.Background, h.RootRange->Attributes->Background);
    EXPECT_NE(inAsp.first.Background, h.RootRange->Attributes->Background);
    const auto after = lookOf({"<?php // note ?> body"}, "body");
    EXPECT_TRUE(after.first.SameLook(*h.RootRange->Attributes)) << after.second.toStdString();
}

} // namespace
