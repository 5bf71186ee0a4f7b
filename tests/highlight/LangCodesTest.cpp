// Language codes, scheme file names and the default fold blocks.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "HighlightTestUtil.h"
#include "highlight/LangCodes.h"

using namespace zkl;

namespace {

// Creates an empty file and returns its path; f closes as it goes out of scope. The file has to
// exist because LangCodeByExt gives 0 for a missing one. The check is an EXPECT because an ASSERT
// can only be used in a function returning void.
QString Touch(const QTemporaryDir& dir, const char* name)
{
    const QString p = dir.filePath(QString::fromUtf8(name));
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return p;
}

TEST(LangCodes, CodeByExtension)
{
    QTemporaryDir dir;
    // Letter case doesn't matter. A name with no extension (README) or an unlisted one (.gz) falls
    // back to 1, while .txt gives 0. Note that .PHP also gives 1 here, not the 9 that
    // LangNameByCode calls PHP.
    const struct { const char* file; int code; } cases[] = {
        {"page.PHP", 1}, {"style.Css", 8}, {"notes.txt", 0}, {"README", 1}, {"a.XSLT", 2}, {"w.x3d", 3},
        {"s.cgi", 4}, {"A.class", 5}, {"app.js", 6}, {"m.vbs", 7}, {"x.html", 1}, {".htaccess", 1}, {"arch.tar.gz", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LangCodeByExt(Touch(dir, c.file)), c.code) << c.file;
    // An existing .css file gives 8, as in the table, so the 0 here comes from the file's absence
    // and not from its extension.
    EXPECT_EQ(LangCodeByExt(dir.filePath(QStringLiteral("a.css"))), 0); // missing file
}

TEST(LangCodes, NamesAndSchemeFiles)
{
    const QString hl = QStringLiteral("/data/HL");
    EXPECT_EQ(SchemeFileByCode(1, hl), QStringLiteral("/data/HL/HTML.hlr"));
    // Codes outside 0..9 fall back to the HTML scheme, though LangNameByCode(10) is empty. Only 0
    // yields no file name.
    EXPECT_EQ(SchemeFileByCode(10, hl), QStringLiteral("/data/HL/HTML.hlr"));
    EXPECT_EQ(SchemeFileByCode(-1, hl), QStringLiteral("/data/HL/HTML.hlr"));
    EXPECT_EQ(SchemeFileByCode(8, hl), QStringLiteral("/data/HL/CSS.hlr"));
    EXPECT_EQ(SchemeFileByCode(0, hl), QString());
    // The index is the code, so the order matters; both ends, 0 and 10, have no name.
    const char* names[] = {"", "HTML", "XML", "VRML", "PERL", "JAVA", "JS", "VBS", "CSS", "PHP", ""};
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(LangNameByCode(i), QLatin1String(names[i]));
    EXPECT_EQ(LangByExt(QStringLiteral(".PHP3")), QStringLiteral("PHP"));
    EXPECT_EQ(LangByExt(QStringLiteral(".inc")), QStringLiteral("PHP"));
    EXPECT_EQ(LangByExt(QStringLiteral(".shtm")), QStringLiteral("HTML"));
    EXPECT_EQ(LangByExt(QStringLiteral(".txt")), QString());
    // The leading dot is required.
    EXPECT_EQ(LangByExt(QStringLiteral("php")), QString());
    // Each name, used as an extension, must lead back to itself: code 4 gives PERL, and ".PERL"
    // gives PERL.
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(LangByExt(QStringLiteral(".") + LangNameByCode(i)), LangNameByCode(i));
}

TEST(LangCodes, DefaultBlocksHaveTheirShape)
{
    const struct { const char* lang; int lines; } sizes[] = {
        {"CSS", 20}, {"JAVA", 19}, {"PHP", 30}, {"XML", 15}, {"VRML", 19}, {"VBS", 16}, {"JS", 21}, {"PERL", 13}, {"HTML", 80},
    };
    for (const auto& s : sizes)
        EXPECT_EQ(DefaultFoldingFor(QLatin1String(s.lang)).size(), s.lines) << s.lang;
    QStringList css;
    DefaultFoldingCss(css);
    EXPECT_EQ(css[1], QStringLiteral("   <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"0\" Skip=\"0\" Type=\"0\" WholeWords=\"0\">"));
    EXPECT_EQ(css.last(), QStringLiteral("  </CodeFolding>"));
    EXPECT_EQ(css[14], QStringLiteral("  \t\t\t<String Open=\"&quot;\" Close=\"&quot;\" Escape=\"\\\" />"));
    QStringList html;
    DefaultFoldingHtml(html);
    EXPECT_EQ(html[2], QStringLiteral("   <Open Keyword=\"&lt;?\" RegExp=\"\" UseRegExp=\"0\"/>"));
    // QStringList::count compares whole elements, so a line with other indentation would not be
    // counted.
    EXPECT_EQ(html.count(QStringLiteral("\t </SubFoldRegions>")), 9);
}

// Each default block, read from a scheme file, then written and read again.
class DefaultBlock : public ::testing::TestWithParam<const char*> {};

TEST_P(DefaultBlock, ReadsAndSurvivesARoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("S.hlr"));
    TSynUniSyn h;
    // The saved scheme supplies the "<scheme" line without which AddDefaultFolding inserts
    // nothing.
    h.SaveToFile(path);
    AddDefaultFolding(path, QStringLiteral(".") + QLatin1String(GetParam()));
    AddDefaultFolding(path, QStringLiteral(".") + QLatin1String(GetParam())); // no second block
    TSynUniSyn loaded;
    loaded.LoadFromFile(path);
    // Without this check the comparison below would also pass for two schemes with no regions at
    // all.
    EXPECT_FALSE(loaded.FoldRegions.empty());
    TSynUniSyn back;
    back.LoadFromBytes(loaded.SaveToBytes());
    EXPECT_EQ(zkl::test::DumpScheme(back), zkl::test::DumpScheme(loaded));
}

INSTANTIATE_TEST_SUITE_P(LangCodes, DefaultBlock,
                         ::testing::Values("CSS", "JAVA", "PHP", "XML", "VRML", "VBS", "JS", "PERL", "HTML"));

TEST(LangCodes, DefaultBlocksReadAsRegions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("S.hlr"));
    TSynUniSyn h;
    h.SaveToFile(path);
    AddDefaultFolding(path, QStringLiteral(".php"));
    TSynUniSyn php;
    php.LoadFromFile(path);
    ASSERT_EQ(php.FoldRegions.size(), 2u);
    // This must stay a reference: the Parent check below compares addresses, and a copy would have
    // a different one.
    const TFoldRegionItem& first = *php.FoldRegions[0];
    EXPECT_EQ(first.Open, "<?");
    EXPECT_EQ(first.Close, "?>");
    EXPECT_TRUE(first.AllowNoSubFolds);
    EXPECT_EQ(first.Type, 1);
    ASSERT_EQ(first.SubFoldRegions.size(), 1u);
    EXPECT_EQ(first.SubFoldRegions[0]->Open, "{");
    EXPECT_EQ(first.SubFoldRegions[0]->Parent, &first);
    // The inner skip regions come first, all in one list.
    ASSERT_EQ(php.SkipRegions.size(), 6u);
    EXPECT_EQ(php.SkipRegions[0].Open, "'<?");
    EXPECT_EQ(php.SkipRegions[0].Escape, "\\");
    EXPECT_EQ(php.SkipRegions[2].Open, "\"");
    EXPECT_EQ(php.SkipRegions[5].Kind, TSkipRegionKind::SingleLineComment);
}

TEST(LangCodes, AddDefaultFoldingLeavesOtherFilesAsLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.hlr"));
    {
        // The inner scope closes the file, so its bytes are on disk before AddDefaultFolding opens
        // it by path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<a>\r\n<b>\n<c>");
    }
    AddDefaultFolding(path, QStringLiteral(".css")); // no "<scheme" line
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // No block is added, and both kinds of line break stay as they were. The unfinished last line
    // gains CR LF, so 12 bytes become 14.
    EXPECT_EQ(f.readAll(), QByteArray("<a>\r\n<b>\n<c>\r\n"));
    // A missing file is neither an error nor created.
    AddDefaultFolding(dir.filePath(QStringLiteral("missing.hlr")), QStringLiteral(".css"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.hlr"))));
}

} // namespace
