// Scheme files: round trips, the fixed points of the format, and broken or
// hostile files that must leave the loaded scheme as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "HighlightTestUtil.h"

using namespace zkl;
using zkl::test::DumpScheme;

namespace {

// Checks that TSynUniSyn schemes survive saving and loading, mostly by comparing DumpScheme text
// and saved bytes. FullScheme builds one well-filled scheme in memory; round-trip tests save it
// and load the result into a fresh object, while the error table loads bad bytes over it and
// compares its dump before and after. Tests that need real files write them into a QTemporaryDir,
// which removes its folder when the test ends. Each test builds its own scheme objects, so the
// tests can run in any order.
QByteArray Cp(const char* text) { return QByteArray(text); }

// ASSERT_TRUE returns only from this helper, so after a failed open the calling test still runs
// on, with the failure recorded. The file is flushed and closed when f goes out of scope, so the
// caller can load it straight away.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A scheme that uses every feature the format stores.
std::unique_ptr<TSynUniSyn> FullScheme()
{
    auto h = std::make_unique<TSynUniSyn>();
    TSynInfo& i = h->Info;
    i.Name = QStringLiteral("Проба");
    i.Extensions = QStringLiteral("htm html");
    // Holds all five characters that XML reserves: & < > " and the apostrophe.
    i.AuthorName = QStringLiteral("A & B <c> \"d\" 'e'");
    i.Email = QStringLiteral("a@b");
    i.Web = QStringLiteral("w");
    i.Copyright = QStringLiteral("c");
    i.Company = QStringLiteral("co");
    // XML attribute normalisation turns a raw tab into a space, so a tab is an easy character to
    // lose; it must come back as a tab.
    i.Remark = QStringLiteral("r\tx");
    i.Version = 3;
    i.Revision = 7;
    i.VersionType = 2;
    // The fraction 0.625 is 5/8, exact in binary, so a difference after a round trip comes from
    // how the number is written or read.
    i.Date = 45123.625;
    i.History = {QStringLiteral("first"), QStringLiteral("second")};
    // Lines that trimming would damage: blanks at both ends, a line of blanks only, an empty line
    // and a leading tab. The blank and empty lines must also still count as lines.
    i.Sample = {QStringLiteral("  <b>lead & trail</b>  "), QStringLiteral("   "), QString(), QStringLiteral("\tтаб")};
    h->StylesFile = QStringLiteral("none.clr");
    h->StyleSchemeName = QStringLiteral("Default");

    auto fr = std::make_unique<TFoldRegionItem>();
    fr->Type = 1;
    fr->AddCloseKeyword = true;
    fr->Open = "<?";
    fr->Close = "?>";
    auto sub = std::make_unique<TFoldRegionItem>();
    sub->Open = "{";
    sub->Close = "}";
    sub->WholeWords = true;
    sub->AllowNoSubFolds = true;
    // Taken before fr is moved into the list; moving a unique_ptr leaves the object where it is,
    // so the pointer stays valid.
    sub->Parent = fr.get();
    fr->SubFoldRegions.push_back(std::move(sub));
    h->FoldRegions.push_back(std::move(fr));
    // The three regions differ in which strings are empty: none here, the last one in the comment
    // block, the last two in the single-line comment. Empty strings must come back empty.
    h->SkipRegions.push_back({TSkipRegionKind::String, "\"", "\"", "\\"});
    h->SkipRegions.push_back({TSkipRegionKind::MultiLineComment, "/*", "*/", ""});
    h->SkipRegions.push_back({TSkipRegionKind::SingleLineComment, "'", "", ""});

    TSynRange& root = *h->RootRange;
    // The current colour and the Own colour are separate fields, and ApplyParentColors can leave
    // them different, so both are set.
    root.Attributes->Foreground = root.Attributes->OwnForeground = 0;
    root.Attributes->Background = root.Attributes->OwnBackground = 16777215;
    // The default set holds neither space nor tab, so adding them makes a set that a loader
    // falling back to the defaults would get wrong.
    TCharSet d = DefaultDelimiters();
    d.set(' ');
    d.set('\t');
    root.Delimiters = d;
    root.SetCaseSensitive(true);

    auto* kw = root.AddNewKeyList(QStringLiteral("Ключевые"), 128);
    // Besides words with XML's reserved characters, the last one is three bytes of an 8-bit code
    // page. They are not valid UTF-8, so words have to be converted on the way to the file and
    // back.
    kw->Words = {"begin", "a&b", "<tag>", "q\"x", "\xEA\xEE\xE4"};
    kw->Attributes->Style = fsBold | fsStrikeOut;
    kw->Attributes->ParentBackground = true;
    // A negative colour, eight above the smallest 32-bit integer: it has to be written and parsed
    // as a signed number.
    auto* off = root.AddNewKeyList(QStringLiteral("Off"), -2147483640);
    off->Enabled = false;
    off->Style = QStringLiteral("Missing");

    // Members that are awkward in XML: blanks and line breaks, which attribute normalisation
    // changes, and byte 1, which XML 1.0 forbids even as a character reference. 0xFF is the top of
    // the byte range and would go wrong if treated as a signed char.
    TCharSet members;
    members.set(' ');
    members.set('\t');
    members.set('\r');
    members.set('\n');
    members.set(1);
    members.set(0x7F);
    members.set(0x98);
    members.set(0xFF);
    root.AddNewSet(QStringLiteral("Space"), members, 255);

    auto* str = root.AddNewRange("\"", "\"", QStringLiteral("String"), 32768);
    str->Rule.CloseOnEol = true;
    str->Rule.AllowPredClose = true;
    str->Attributes->Style = fsItalic | fsUnderline;
    // The explicit lengths keep the NUL, which marks the end of the line; built from a plain
    // literal, the first string would stop at "--" and the second would be empty.
    auto* rem = root.AddNewRange(std::string("--\0", 3), std::string("\0", 1), QStringLiteral("Rem"), 8421504);
    // Open and close symbols get different values (StartLine 2 and 1, term modes 1/2 and 2/1), so
    // a swap of two of these fields shows up in the dump.
    rem->Rule.OpenSymbol.StartLine = 2;
    rem->Rule.CloseSymbol.StartLine = 1;
    rem->Rule.OpenSymbol.LeftTermMode = 1;
    rem->Rule.OpenSymbol.RightTermMode = 2;
    rem->Rule.CloseSymbol.LeftTermMode = 2;
    rem->Rule.CloseSymbol.RightTermMode = 1;
    rem->Rule.CloseOnTerm = true;
    // A disabled range inside a range, with a set of its own: saving must go down the tree and
    // must not skip what is switched off.
    auto* inner = rem->AddNewRange("[", "]", QStringLiteral("Inner"), 1);
    inner->Enabled = false;
    inner->Rule.OpenSymbol.LeftTermMode = 2;
    inner->Rule.OpenSymbol.RightTermMode = 2;
    inner->AddNewSet(QStringLiteral("Digits"), StrToCharSet("0123456789"), 2);
    return h;
}

// The dump compares the loaded data; the second save compares the bytes, which also shows that
// loading and saving again changes nothing in the file.
TEST(SchemeFile, SaveThenLoadGivesTheSameScheme)
{
    auto h = FullScheme();
    const QByteArray saved = h->SaveToBytes();
    TSynUniSyn back;
    back.LoadFromBytes(saved);
    EXPECT_EQ(DumpScheme(back), DumpScheme(*h));
    EXPECT_EQ(back.SaveToBytes(), saved);
}

TEST(SchemeFile, WrittenFormHasTheFixedShape)
{
    TSynUniSyn h;
    h.RootRange->Attributes->Foreground = 0;
    h.RootRange->Attributes->Background = 16777215;
    auto* kw = h.RootRange->AddNewKeyList(QStringLiteral("Keywords"), 8388608);
    kw->Words = {"begin", "end"};
    const QByteArray s = h.SaveToBytes();
    // A failed contains() would report only "false"; the trace adds the whole saved text to the
    // failure message.
    SCOPED_TRACE(s.toStdString());
    // The text starts at the root element, with no XML declaration before it, and lines end in CR
    // LF.
    EXPECT_TRUE(s.startsWith("<UniHighlighter version=\"1.8\">\r\n  <Info>\r\n    <General Name=\"\" Extensions=\"\"/>\r\n"));
    EXPECT_TRUE(s.contains("  <Scheme File=\"\" Name=\"\"/>\r\n"));
    // The list was given only a text colour, so its background goes out as 536870911 instead of
    // being left out. In Delimiters the apostrophe stays as it is, since the value stands in
    // double quotes, while the double quote, &, < and > are escaped. An empty rule is still
    // written, as <Rule/>.
    EXPECT_TRUE(s.contains("  <Range Name=\"Root\" Attributes=\"0,16777215;False:False.\" Style=\"\"\r\n"
                           "         Delimiters=\"!&quot;#$%&amp;'()*+,-./:;&lt;=&gt;?@[\\]^`{|}~\">\r\n"
                           "    <Rule/>\r\n"
                           "    <Keywords Name=\"Keywords\" Attributes=\"8388608,536870911;False:False.\" Style=\"\">\r\n"
                           "      <word value=\"begin\"/>\r\n"
                           "      <word value=\"end\"/>\r\n"
                           "    </Keywords>\r\n"
                           "  </Range>\r\n"));
    EXPECT_TRUE(s.endsWith("</UniHighlighter>\r\n"));
    EXPECT_FALSE(s.contains("CodeFolding")); // no fold block, none written
}

// In the range the end-of-line flag comes before the symbol text, so a loader that added the mark
// at once and then assigned the text would lose it. Among the words, "Value" is matched without
// regard to case, which keeps b, while c is dropped because another attribute comes first.
TEST(SchemeFile, FixedPointsOfTheFormat)
{
    // Attributes "255" alone: text colour 0, background white, no flags.
    auto h = zkl::test::SchemeFromXml("<Set Name=\"S\" Attributes=\"255\" Symbols=\"x\"/>"
                                      "<Range Name=\"R\"><Rule OpenSymbolFinishOnEol=\"True\" OpenSymbol=\"--\"/></Range>"
                                      "<Keywords Name=\"K\"><word value=\"a\"/><word Value=\"b\"></word><word x=\"1\" value=\"c\"/></Keywords>");
    const TSynSet& s = *h->RootRange->Sets[0];
    EXPECT_EQ(s.Attributes->Foreground, 0);
    EXPECT_EQ(s.Attributes->Background, 16777215);
    EXPECT_FALSE(s.Attributes->ParentForeground);
    EXPECT_EQ(s.Attributes->Style, 0);
    // The end-of-line mark survives whatever order the attributes stand in.
    EXPECT_EQ(h->RootRange->Ranges[0]->Rule.OpenSymbol.Text, std::string("--\0", 3));
    // A word is taken only from its first attribute named "value".
    EXPECT_EQ(h->RootRange->KeyLists[0]->Words, (std::vector<std::string>{"a", "b"}));

    // In code order, every printable ASCII punctuation mark but the underscore, which therefore
    // counts as word text.
    EXPECT_EQ(CharSetToStr(DefaultDelimiters()), "!\"#$%&'()*+,-./:;<=>?@[\\]^`{|}~");
    // Style letters are read in upper case only, and are written in a fixed order: "IB" comes back
    // as "BI".
    EXPECT_EQ(StrToFontStyle(QStringLiteral("bi")), 0);
    EXPECT_EQ(FontStyleToStr(StrToFontStyle(QStringLiteral("IB"))), QStringLiteral("BI"));
}

// A load must clear the regions already present; if it appended, the second load would give 2 fold
// regions and 6 skip regions.
TEST(SchemeFile, LoadingTwiceKeepsOneFoldBlock)
{
    auto h = FullScheme();
    const QByteArray saved = h->SaveToBytes();
    TSynUniSyn back;
    back.LoadFromBytes(saved);
    back.LoadFromBytes(saved);
    EXPECT_EQ(back.FoldRegions.size(), 1u);
    EXPECT_EQ(back.SkipRegions.size(), 3u);
}

// name becomes part of the gtest name, so it may hold only letters, digits and underscores.
// messagePart is UTF-8 and need only occur somewhere in the error message.
struct BrokenCase {
    const char* name;
    QByteArray bytes;
    const char* messagePart;
};

class BrokenFiles : public ::testing::TestWithParam<BrokenCase> {};

// Starts from a filled scheme, so that a load which cleared or replaced part of it before failing
// would change the dump. FAIL returns from the test, so the final comparison is reached only after
// an ESynUniError was caught.
TEST_P(BrokenFiles, GiveAnErrorAndKeepTheOldScheme)
{
    auto h = FullScheme();
    const std::string before = DumpScheme(*h);
    try {
        h->LoadFromBytes(GetParam().bytes);
        FAIL() << "no error";
    } catch (const ESynUniError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TSynUniSyn.LoadFromXml - "))) << e.what();
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().messagePart))) << e.what();
    }
    EXPECT_EQ(DumpScheme(*h), before);
}

std::vector<BrokenCase> BrokenCases()
{
    QByteArray full = FullScheme()->SaveToBytes();
    // The 300 ranges are never closed, yet the expected message is about depth, not malformed XML:
    // the limit has to act while reading, before the end of the input is reached.
    QByteArray deep = "<UniHighlighter version=\"1.8\">";
    for (int i = 0; i < 300; ++i)
        deep += "<Range Name=\"x\">";
    // The entity would expand to only 12 characters, so it is the document type declaration that
    // is refused, not the size of the result. The external entity below expects the same message.
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;\">]>"
                        "<UniHighlighter version=\"1.8\"><Range Name=\"&lol2;\"/></UniHighlighter>";
    QByteArray external = "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><UniHighlighter version=\"1.8\"><Range Name=\"&e;\"/></UniHighlighter>";
    // The fold cases pin down strict reading: a boolean such as "yes" is an error, a missing Type
    // is read as an empty string and reported as '', and attribute names must match in case, so
    // addclosekeyword counts as missing. UndeclaredEntity has no document type declaration and so
    // fails as malformed XML instead.
    return {
        {"Truncated", full.left(full.size() / 2), "не является правильным XML"},
        {"Empty", QByteArray(), "не является правильным XML"},
        {"WrongRoot", Cp("<Scheme version=\"1.8\"><Range Name=\"x\"/></Scheme>"), "корневой элемент"},
        {"OlderFormBadSchemeIndex", Cp("<UniHighlighter>\n<SchemeIndex>one</SchemeIndex><Range name=\"x\"></Range></UniHighlighter>"),
         "'one' не является целым числом"},
        {"OlderFormTruncated", Cp("<UniHighlighter>\n<Range name=\"x\"><KW><W>if</W>"), "не является правильным XML"},
        {"DeepNesting", deep, "вложены друг в друга слишком глубоко"},
        {"EntityExpansion", laughs, "объявление типа документа"},
        {"ExternalEntity", external, "объявление типа документа"},
        {"UndeclaredEntity", Cp("<UniHighlighter version=\"1.8\"><Range Name=\"&zz;\"/></UniHighlighter>"), "не является правильным XML"},
        {"BadFoldBoolean",
         Cp("<UniHighlighter version=\"1.8\"><CodeFolding><FoldRegion AddCloseKeyword=\"yes\" AllowNoSubFolds=\"0\" Type=\"0\" WholeWords=\"0\">"
            "</FoldRegion></CodeFolding></UniHighlighter>"),
         "'yes' не является логическим значением"},
        {"MissingFoldType",
         Cp("<UniHighlighter version=\"1.8\"><CodeFolding><FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"0\" WholeWords=\"0\">"
            "</FoldRegion></CodeFolding></UniHighlighter>"),
         "'' не является целым числом"},
        {"FoldAttributeNameCase",
         Cp("<UniHighlighter version=\"1.8\"><CodeFolding><FoldRegion addclosekeyword=\"1\" AllowNoSubFolds=\"0\" Type=\"0\" WholeWords=\"0\">"
            "</FoldRegion></CodeFolding></UniHighlighter>"),
         "не является логическим значением"},
    };
}

// Names each instance after its case, for example one ending in /Truncated; gtest requires these
// names to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(SchemeFile, BrokenFiles, ::testing::ValuesIn(BrokenCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers bytes 1 to 255, once as members of a set and once as a single 255-character word. Most
// bytes below 0x20 cannot stand in XML 1.0 even as character references, so ordinary escaping is
// not enough to carry them.
TEST(SchemeFile, ControlBytesSurviveARoundTrip)
{
    TSynUniSyn h;
    TCharSet all;
    // The counter is an int because an unsigned char never reaches 256 and the loop would not end.
    for (int c = 1; c < 256; ++c)
        all.set(size_t(c));
    h.RootRange->AddNewSet(QStringLiteral("All"), all, 0);
    std::string word;
    for (int c = 1; c < 256; ++c)
        word.push_back(char(c));
    h.RootRange->AddNewKeyList(QStringLiteral("K"), 0)->Words = {word};
    TSynUniSyn back;
    back.LoadFromBytes(h.SaveToBytes());
    EXPECT_EQ(back.RootRange->Sets[0]->Symbols, all);
    EXPECT_EQ(back.RootRange->KeyLists[0]->Words[0], word);
}

TEST(SchemeFile, FileErrorsCarryTheirMessages)
{
    QTemporaryDir dir;
    TSynUniSyn h;
    const QString missing = dir.filePath(QStringLiteral("NONE.hlr"));
    try {
        h.LoadFromFile(missing);
        FAIL();
    } catch (const ESynUniError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("TSynUniSyn.LoadFromFile - \"") + missing + QStringLiteral("\" does not exists."));
    }
    try {
        h.SaveToFile(QString());
        FAIL();
    } catch (const ESynUniError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("TSynUniSyn.SaveToFile - FileName is empty"));
    }
    // A failed write reports and leaves nothing half written.
    const QString blocker = dir.filePath(QStringLiteral("file"));
    // An ordinary file used as a folder name makes the save below fail whatever rights the user
    // running the test has.
    WriteFile(blocker, "x");
    EXPECT_THROW(h.SaveToFile(blocker + QStringLiteral("/in/x.hlr")), ESynUniError);
    // Too large a file is refused before it is read.
    const QString big = dir.filePath(QStringLiteral("BIG.hlr"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte over the limit, the smallest size that must be refused; resize gives the file
        // its length without the test writing the contents. The inner block closes the file before
        // it is loaded.
        ASSERT_TRUE(f.resize(kMaxSchemeFileSize + 1));
    }
    try {
        h.LoadFromFile(big);
        FAIL();
    } catch (const ESynUniError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("слишком велик")));
    }
}

TEST(SchemeFile, SaveToFileReplacesTheFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("HTML.hlr"));
    auto h = FullScheme();
    h->SaveToFile(path);
    TSynUniSyn back;
    // The folder has no none.clr, the styles file this scheme names, so the load also shows that a
    // missing styles file is not an error.
    back.LoadFromFile(path);
    EXPECT_EQ(DumpScheme(back), DumpScheme(*h));
}

// Scheme A names web.clr beside it in HL; scheme B names ../evil.clr, which exists one level up.
// The rules refer to their styles as "KEYWORD" and "plain", so names must match without regard to
// case.
TEST(SchemeFile, StylesFileIsReadFromTheSchemeFolderOnly)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("HL"));
    const QString folder = dir.filePath(QStringLiteral("HL"));
    WriteFile(folder + QStringLiteral("/web.clr"),
              "<Styles><Style Name=\"Keyword\" Foreground=\"255\" Background=\"0\" FontStyle=\"B\"/>"
              "<Style Name=\"keyword\" Foreground=\"128\" Background=\"1\" FontStyle=\"I\"/><Style Name=\"Plain\"/></Styles>");
    WriteFile(dir.filePath(QStringLiteral("evil.clr")), "<Styles><Style Name=\"Keyword\" Foreground=\"7\"/></Styles>");

    const QByteArray body = "<Range Name=\"Root\" Attributes=\"0,16777215;False:False.\">"
                            "<Keywords Name=\"K\" Attributes=\"5,6;False:False.\" Style=\"KEYWORD\"><word value=\"a\"/></Keywords>"
                            "<Set Name=\"P\" Attributes=\"5,6;False:False.\" Style=\"plain\" Symbols=\"1\"/></Range>";
    WriteFile(folder + QStringLiteral("/A.hlr"),
              "<UniHighlighter version=\"1.8\"><Scheme File=\"web.clr\" Name=\"x\"/>" + body + "</UniHighlighter>");
    WriteFile(folder + QStringLiteral("/B.hlr"),
              "<UniHighlighter version=\"1.8\"><Scheme File=\"../evil.clr\" Name=\"x\"/>" + body + "</UniHighlighter>");

    TSynUniSyn a;
    a.LoadFromFile(folder + QStringLiteral("/A.hlr"));
    const auto& k = *a.RootRange->KeyLists[0]->Attributes;
    EXPECT_EQ(k.Foreground, 128); // the second style of the same name wins
    EXPECT_EQ(k.Background, 1);
    // Italic alone: the later style replaces the earlier one entirely, and the earlier bold is not
    // merged in.
    EXPECT_EQ(k.Style, fsItalic);
    const auto& p = *a.RootRange->Sets[0]->Attributes;
    EXPECT_EQ(p.Foreground, 0x00FF00); // missing colours: green on magenta
    EXPECT_EQ(p.Background, 0xFF00FF);

    TSynUniSyn b;
    b.LoadFromFile(folder + QStringLiteral("/B.hlr"));
    // 5 comes from the rule's own Attributes; 7 would mean that the file outside the folder had
    // been read.
    EXPECT_EQ(b.RootRange->KeyLists[0]->Attributes->Foreground, 5); // own colours
    // The name is kept as written although the file was not used.
    EXPECT_EQ(b.StylesFile, QStringLiteral("../evil.clr"));

    // Loading another scheme replaces the styles list; rules of the old
    // tree that used its styles are gone with the tree, nothing dangles.
    auto keep = a.RootRange->KeyLists[0]->Attributes;
    a.LoadFromFile(folder + QStringLiteral("/B.hlr"));
    EXPECT_EQ(keep->Foreground, 128);
}

TEST(SchemeFile, SingleRuleRoundTrip)
{
    auto h = FullScheme();
    // Index 1 is "Rem", the second range FullScheme adds. It contains the disabled "Inner" with
    // its set, so the single-rule path is tested on nested rules too.
    const TSynRange& rem = *h->RootRange->Ranges[1];
    const QByteArray bytes = TSynUniSyn::GetRuleAsBytes(rem);
    EXPECT_TRUE(bytes.startsWith("<Range Name=\"Rem\""));
    TSynRange copy;
    TSynUniSyn::LoadRuleFromBytes(copy, bytes);
    EXPECT_EQ(TSynUniSyn::GetRuleAsBytes(copy), bytes);

    // The bytes hold a range and no key list, so loading them into a TSynKeyList must throw.
    TSynKeyList k;
    try {
        TSynUniSyn::LoadRuleFromBytes(k, bytes);
        FAIL();
    } catch (const ESynUniError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("TSynKeyList.LoadFromXml - no keywords to load!"));
    }
}

// Each flag governs one colour alone: r and s take the root's foreground 10 and k its background
// 20, while k keeps its foreground 2 because its ParentForeground was not set.
TEST(SchemeFile, ApplyParentColorsReachesListsAndSets)
{
    TSynUniSyn h;
    TSynRange& root = *h.RootRange;
    root.Attributes->Foreground = 10;
    root.Attributes->Background = 20;
    auto* r = root.AddNewRange("(", ")", QStringLiteral("R"), 1);
    r->Attributes->ParentForeground = true;
    auto* k = root.AddNewKeyList(QStringLiteral("K"), 2);
    k->Attributes->ParentBackground = true;
    auto* s = root.AddNewSet(QStringLiteral("S"), {}, 3);
    s->Attributes->ParentForeground = true;
    root.ApplyParentColors();
    EXPECT_EQ(r->Attributes->Foreground, 10);
    EXPECT_EQ(k->Attributes->Background, 20);
    EXPECT_EQ(s->Attributes->Foreground, 10);
    EXPECT_EQ(k->Attributes->Foreground, 2);
    // A sub-range keeps the parent's colour as its own; lists and sets keep
    // their own colours, for the designer to give back.
    EXPECT_EQ(r->Attributes->OwnForeground, 10);
    EXPECT_EQ(s->Attributes->OwnForeground, clNone);
    EXPECT_EQ(k->Attributes->OwnBackground, clNone);
}


} // namespace
