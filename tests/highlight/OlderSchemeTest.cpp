// The older scheme form: values as element texts and colour variants chosen
// by SchemeIndex. It is only read; what it gives is the same rule tree.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "HighlightTestUtil.h"

using namespace zkl;

namespace {

// Two colour variants for every rule; `index` is the SchemeIndex text.
QByteArray OlderScheme(const char* index)
{
    // Every test built on this text relies on its exact rules. Main holds one KW, one Set and
    // three nested ranges, and Main, Keys and Digits each carry two colour variants. A rule added
    // or moved here changes the counts and positions that the tests check through KeyLists, Sets
    // and Ranges.
    QByteArray s = "<?xml version=\"1.0\"?>\n<UniHighlighter>\n"
                   "<Info>\n"
                   "  <General>\n    <Name>Old style</Name>\n    <FileTypeName>old,hgl</FileTypeName>\n  </General>\n"
                   "  <Author>\n    <Name>Somebody</Name>\n    <Email>a@b.c</Email>\n  </Author>\n"
                   "  <Version>\n    <Version>3</Version>\n    <Revision>x</Revision>\n    <Type>Beta</Type>\n  </Version>\n"
                   "  <History>\n    <H>first</H>\n    <H> second </H>\n  </History>\n"
                   "  <Sample>\n    <S>if a then b</S>\n  </Sample>\n"
                   "</Info>\n"
                   "<SchemeIndex>";
    // The index goes in as raw element text, so a caller can pass something that is not a number
    // and the document stays well formed. Nothing is escaped, so a value with markup characters
    // would break the XML instead of testing the index.
    s += index;
    s += "</SchemeIndex>\n"
         "<Schemes>\n  <S>Light</S>\n  <S>Dark</S>\n</Schemes>\n"
         "<CodeFolding>\n"
         " <FoldRegion AddCloseKeyword=\"1\" AllowNoSubFolds=\"0\" Skip=\"0\" Type=\"0\" WholeWords=\"0\">\n"
         "  <Open Keyword=\"{\" RegExp=\"\" UseRegExp=\"0\"/>\n  <Close Keyword=\"}\" RegExp=\"\" UseRegExp=\"0\"/>\n  <SubFoldRegions>\n  </SubFoldRegions>\n"
         " </FoldRegion>\n"
         "</CodeFolding>\n"
         "<Range name=\"Main\">\n"
         "  <CaseSensitive>FALSE</CaseSensitive>\n"
         "  <Attri><Back>16777215</Back><Fore>0</Fore><Style></Style></Attri>\n"
         "  <Def><Back>0</Back><Fore>16777215</Fore><Style>B</Style></Def>\n"
         "  <KW name=\"Keys\">\n"
         "    <Attri><Back>16777215</Back><Fore>255</Fore><Style>B</Style></Attri>\n"
         "    <Attri><Back>0</Back><Fore>65535</Fore><Style>BI</Style><ParentBackground>true</ParentBackground></Attri>\n"
         "    <W>if</W>\n    <W>then</W>\n"
         "  </KW>\n"
         "  <Set name=\"Digits\">\n"
         "    <Attri><Back>red</Back><Fore>128</Fore></Attri>\n"
         "    <Def><Back>1</Back><Fore>2</Fore></Def>\n"
         "    <S>0123456789</S>\n"
         "  </Set>\n"
         "  <Range>\n"
         "    <OpenSymbol>{</OpenSymbol>\n    <CloseSymbol>}</CloseSymbol>\n"
         "    <AnyTerm>True</AnyTerm>\n"
         "    <Attri><Fore>8421504</Fore></Attri>\n"
         "  </Range>\n"
         "  <Range name=\"Line\">\n"
         "    <OpenSymbol>#</OpenSymbol>\n    <OpenSymbolStartLine>nonspace</OpenSymbolStartLine>\n"
         "    <CloseOnEol>true</CloseOnEol>\n"
         "    <AnyTerm>false</AnyTerm>\n"
         "    <DelimiterChars></DelimiterChars>\n"
         "  </Range>\n"
         "  <Range name=\"Tag\">\n"
         "    <OpenSymbol>tag</OpenSymbol>\n    <OpenSymbolFinishOnEol>true</OpenSymbolFinishOnEol>\n"
         "    <OpenSymbolPartOfTerm>left</OpenSymbolPartOfTerm>\n"
         "    <DelimiterChars>;</DelimiterChars>\n"
         "  </Range>\n"
         "</Range>\n"
         "<Range name=\"Ignored\"/>\n"
         "</UniHighlighter>\n";
    return s;
}

// One load is checked in three stages: the Info block, then the rule tree by position, then a
// coloured line. The ASSERT lines on counts come before the indexing they protect, since an EXPECT
// would let the test run on into a missing element.
TEST(OlderScheme, ReadsInfoRulesAndFoldBlock)
{
    TSynUniSyn h;
    h.LoadFromBytes(OlderScheme("0"));
    EXPECT_EQ(h.Info.Name, QStringLiteral("Old style"));
    EXPECT_EQ(h.Info.Extensions, QStringLiteral("old,hgl"));
    EXPECT_EQ(h.Info.AuthorName, QStringLiteral("Somebody"));
    EXPECT_EQ(h.Info.Email, QStringLiteral("a@b.c"));
    EXPECT_EQ(h.Info.Version, 3);
    EXPECT_EQ(h.Info.Revision, 0); // not a number
    // The type is given as a word and kept as a number: Beta becomes 1.
    EXPECT_EQ(h.Info.VersionType, 1);
    // The blanks around the second entry must survive, so history lines are not trimmed on
    // reading.
    EXPECT_EQ(h.Info.History, (QStringList{QStringLiteral("first"), QStringLiteral(" second ")}));
    EXPECT_EQ(h.Info.Sample, QStringList{QStringLiteral("if a then b")});
    EXPECT_EQ(h.Schemes, (QStringList{QStringLiteral("Light"), QStringLiteral("Dark")}));
    EXPECT_EQ(h.FoldRegions.size(), 1u);

    const TSynRange& root = *h.RootRange;
    EXPECT_EQ(root.Name, QStringLiteral("Main"));
    // The element says FALSE in capitals, so the reading of booleans must not depend on case;
    // other elements in the same text use true and True.
    EXPECT_FALSE(root.CaseSensitive());
    ASSERT_EQ(root.KeyListCount(), 1);
    EXPECT_EQ(root.KeyLists[0]->Name, QStringLiteral("Keys"));
    EXPECT_EQ(root.KeyLists[0]->Words, (std::vector<std::string>{"if", "then"}));
    ASSERT_EQ(root.SetCount(), 1);
    EXPECT_EQ(root.Sets[0]->Symbols, StrToCharSet("0123456789"));
    // Only the ranges nested in Main count. The second top-level range, Ignored, neither replaces
    // the root nor becomes a fourth child.
    ASSERT_EQ(root.RangeCount(), 3);

    const TSynRange& brace = *root.Ranges[0];
    EXPECT_EQ(brace.Rule.OpenSymbol.Text, "{");
    EXPECT_EQ(brace.Rule.CloseSymbol.Text, "}");
    // AnyTerm True gives mode 1 on the right side of the open symbol; AnyTerm false, as in Line
    // below, gives 2.
    EXPECT_EQ(brace.Rule.OpenSymbol.RightTermMode, 1);

    const TSynRange& line = *root.Ranges[1];
    EXPECT_EQ(line.Name, QStringLiteral("Line"));
    // StartLine is a number with more than two states, not a flag: the word nonspace maps to 2.
    EXPECT_EQ(line.Rule.OpenSymbol.StartLine, 2);
    EXPECT_TRUE(line.Rule.CloseOnEol);
    EXPECT_EQ(line.Rule.OpenSymbol.RightTermMode, 2); // AnyTerm false
    EXPECT_EQ(line.Delimiters, DefaultDelimiters());  // an empty element changes nothing

    const TSynRange& tag = *root.Ranges[2];
    // OpenSymbolFinishOnEol adds a zero byte to the end of the symbol text. The explicit length 4
    // is needed because a std::string built from the bare literal would stop at that byte and hold
    // only three characters.
    EXPECT_EQ(tag.Rule.OpenSymbol.Text, std::string("tag\0", 4));
    // OpenSymbolPartOfTerm left sets the two sides apart: 1 on the left and 2 on the right. Tag
    // has no AnyTerm element, so the 2 does not come from there.
    EXPECT_EQ(tag.Rule.OpenSymbol.LeftTermMode, 1);
    EXPECT_EQ(tag.Rule.OpenSymbol.RightTermMode, 2);
    EXPECT_EQ(tag.Delimiters, StrToCharSet(";"));

    // It colours like any scheme.
    zkl::test::NameAttributes(*h.RootRange);
    // IF matches the keyword if because the root is not case sensitive, and the two digits come
    // out as one Digits token. The blanks and x match no rule and take the root's name.
    EXPECT_EQ(zkl::test::DumpLine(h, "IF 12 x"), "Keys(IF) Main( ) Digits(12) Main( ) Main(x) | Main");
}

// The variants of a rule are counted in document order, whether the element is called Attri or
// Def. Main and Digits have an Attri followed by a Def, Keys has two Attri elements, and index 1
// must pick the second one in all three.
TEST(OlderScheme, SchemeIndexChoosesTheColourVariant)
{
    struct Case {
        const char* index;
        int32_t rootFore, keyFore, keyBack, setFore, setBack;
        TFontStyles keyStyle;
        bool keyParentBack;
    };
    // Worked through for index 1: Main takes its Def with Fore 16777215, Keys its second Attri
    // with 65535 on 0, and Digits its Def with 2 on 1. For index 0, Digits still gets Fore 128
    // although its Back cannot be read, so one bad value falls back alone and does not spoil the
    // rest of the variant.
    const Case cases[] = {
        {"0", 0, 255, 16777215, 128, 16777215 /* "red" is no number */, fsBold, false},
        {"1", 16777215, 65535, 0, 2, 1, fsBold | fsItalic, true},
        {"5", 16777215, 65535, 0, 2, 1, fsBold | fsItalic, true}, // fewer variants: the last wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        TSynUniSyn h;
        h.LoadFromBytes(OlderScheme(c.index));
        const TSynRange& root = *h.RootRange;
        EXPECT_EQ(root.Attributes->Foreground, c.rootFore);
        const TSynAttributes& k = *root.KeyLists[0]->Attributes;
        EXPECT_EQ(k.Foreground, c.keyFore);
        // The chosen colour must land in the rule's own foreground as well as in the one in
        // effect.
        EXPECT_EQ(k.OwnForeground, c.keyFore);
        EXPECT_EQ(k.Background, c.keyBack);
        EXPECT_EQ(k.Style, c.keyStyle);
        // Only the second Keys variant has a ParentBackground element; without it the flag is
        // false.
        EXPECT_EQ(k.ParentBackground, c.keyParentBack);
        const TSynAttributes& s = *root.Sets[0]->Attributes;
        EXPECT_EQ(s.Foreground, c.setFore);
        EXPECT_EQ(s.Background, c.setBack);
        // The index is kept as written, not cut down to the variant used: with 5 the colours are
        // those of variant 1, but both the rule and the scheme still report 5.
        EXPECT_EQ(root.KeyLists[0]->SchemeIndex, QByteArray(c.index).toInt());
        EXPECT_EQ(h.SchemeIndex, QByteArray(c.index).toInt());
    }
    // Below 0 no variant is applied: the rules keep their defaults.
    TSynUniSyn h;
    // -1 is a valid integer, so the load succeeds here, unlike the texts that are no number at
    // all. The whole attribute object is compared with a fresh one, so a single field taken from a
    // variant would show.
    h.LoadFromBytes(OlderScheme("-1"));
    EXPECT_EQ(*h.RootRange->KeyLists[0]->Attributes, TSynAttributes{});
}

TEST(OlderScheme, NamesOfRulesWithoutNameAttribute)
{
    TSynUniSyn h;
    h.LoadFromBytes("<UniHighlighter>\n<Range><KW><W>a</W></KW><Set><S>b</S></Set><Range></Range></Range></UniHighlighter>");
    // The root keeps the name it had; lists and sets without one get the empty name.
    EXPECT_EQ(h.RootRange->Name, QStringLiteral("Root"));
    EXPECT_EQ(h.RootRange->KeyLists[0]->Name, QString());
    EXPECT_EQ(h.RootRange->Sets[0]->Name, QString());
    // A nested range without a name keeps what its constructor gave it. Comparing with a fresh
    // TSynRange leaves the actual default text open, so changing that default does not break this
    // line.
    EXPECT_EQ(h.RootRange->Ranges[0]->Name, TSynRange().Name);
}

TEST(OlderScheme, AnyTermFalseNeedsADelimiterAfterTheOpenSymbol)
{
    // The %1 is filled in by QString::arg below, so both runs differ in the AnyTerm text alone.
    const char* file = "<UniHighlighter>\n<Range name=\"Root\">"
                       "<Range name=\"Rem\"><OpenSymbol>rem</OpenSymbol><CloseOnEol>true</CloseOnEol>"
                       "<AnyTerm>%1</AnyTerm></Range></Range></UniHighlighter>";
    for (const char* anyTerm : {"true", "false"}) {
        SCOPED_TRACE(anyTerm);
        TSynUniSyn h;
        h.LoadFromBytes(QString::fromLatin1(file).arg(QLatin1String(anyTerm)).toLatin1());
        zkl::test::NameAttributes(*h.RootRange);
        // Followed by a delimiter it opens either way; inside a word only
        // when any character may follow.
        EXPECT_EQ(zkl::test::DumpLine(h, "rem x"), "Rem(rem) Rem( ) Rem(x) | Root");
        // In remark the open symbol is followed by a letter. With true, rem opens the range, ark
        // is coloured inside it, and the end of the line closes it again, which is why Root stands
        // after the bar. With false, only the absence of Rem is checked, not how the word is
        // split.
        const std::string dump = zkl::test::DumpLine(h, "remark");
        if (QByteArray(anyTerm) == "true")
            EXPECT_EQ(dump, "Rem(rem) Rem(ark) | Root");
        else
            EXPECT_EQ(dump.find("Rem("), std::string::npos) << dump;
    }
}

TEST(OlderScheme, LoadFromFileAcceptsEitherForm)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.hgl"));
    {
        // The inner block matters: QFile buffers its writes, and leaving the scope closes the
        // file, so the bytes are on disk before LoadFromFile opens it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(OlderScheme("1"));
    }
    TSynUniSyn h;
    h.LoadFromFile(path);
    EXPECT_EQ(h.RootRange->Name, QStringLiteral("Main"));
    // Saved, it is a scheme of the current form with the chosen colours.
    TSynUniSyn again;
    // The saved bytes go through a second object, so nothing can be left over from the first load.
    again.LoadFromBytes(h.SaveToBytes());
    EXPECT_EQ(zkl::test::DumpScheme(again), zkl::test::DumpScheme(h));
    // Equal dumps alone would not show a colour lost before saving. 65535 is the foreground of the
    // second Keys variant, the one index 1 selects.
    EXPECT_EQ(again.RootRange->KeyLists[0]->Attributes->Foreground, 65535);
}

// The same scheme in both forms: what the older one gives must be exactly
// what the current one gives, Info included.
TEST(OlderScheme, ReadsIntoTheSameTreeAsItsCurrentTwin)
{
    // The two texts must be changed together, rule by rule. This one mixes True, TRUE and true and
    // has a remark with outer and double blanks, so the comparison covers spelling and whitespace
    // as well as structure. It has no SchemeIndex, and each rule that has colours gives one
    // variant.
    const QByteArray older =
        "<UniHighlighter>\n<Info>\n<General>\n<Name>Twin</Name><FileTypeName>tw,twn</FileTypeName></General>\n"
        "<Author>\n<Name>Me</Name><Remark> two  blanks </Remark></Author>\n"
        "<Version>\n<Version>2</Version><Revision>5</Revision><Type>Release</Type></Version>\n"
        "<History>\n<H>made</H></History>\n<Sample>\n<S>if 12 \"x\"</S><S></S></Sample>\n</Info>\n"
        "<Range name=\"Root\"><CaseSensitive>True</CaseSensitive><DelimiterChars>;,</DelimiterChars>"
        "<Attri><Back>16777215</Back><Fore>0</Fore><Style></Style></Attri>"
        "<KW name=\"K\"><Attri><Back>16777215</Back><Fore>255</Fore><Style>B</Style></Attri><W>if</W><W>then</W></KW>"
        "<Set name=\"D\"><Enabled>false</Enabled><Attri><Back>1</Back><Fore>2</Fore><ParentBackground>TRUE</ParentBackground></Attri>"
        "<S>0123</S></Set>"
        "<Range name=\"Str\"><OpenSymbol>&quot;</OpenSymbol><CloseSymbol>&quot;</CloseSymbol><CloseOnEol>true</CloseOnEol>"
        "<CloseSymbolPartOfTerm>left</CloseSymbolPartOfTerm><CloseSymbolStartLine>true</CloseSymbolStartLine>"
        "<Attri><Back>16777215</Back><Fore>128</Fore><Style>I</Style></Attri></Range>"
        "</Range></UniHighlighter>";
    // The Attributes text puts the foreground first, while the older elements list Back before
    // Fore: Back 1 and Fore 2 of D become 2,1 here. The second flag after the semicolon matches
    // ParentBackground, and the letters after the dot are the font style.
    const QByteArray current =
        "<UniHighlighter version=\"1.8\"><Info><General Name=\"Twin\" Extensions=\"tw,twn\"/>"
        "<Author Name=\"Me\" Remark=\" two  blanks \"/><Version Version=\"2\" Revision=\"5\" Type=\"Release\"/>"
        "<History><H>made</H></History><Sample><S>if 12 \"x\"</S><S></S></Sample></Info>"
        "<Range Name=\"Root\" Attributes=\"0,16777215;False:False.\" CaseSensitive=\"True\" Delimiters=\";,\"><Rule/>"
        "<Keywords Name=\"K\" Attributes=\"255,16777215;False:False.B\"><word value=\"if\"/><word value=\"then\"/></Keywords>"
        "<Set Name=\"D\" Enabled=\"False\" Attributes=\"2,1;False:True.\" Symbols=\"0123\"/>"
        "<Range Name=\"Str\" Attributes=\"128,16777215;False:False.I\"><Rule OpenSymbol=\"&quot;\" CloseSymbol=\"&quot;\" "
        "CloseOnEol=\"True\" CloseSymbolPartOfTerm=\"Left\" CloseSymbolStartLine=\"True\"/></Range>"
        "</Range></UniHighlighter>";
    TSynUniSyn a, b;
    a.LoadFromBytes(older);
    b.LoadFromBytes(current);
    EXPECT_EQ(zkl::test::DumpScheme(a), zkl::test::DumpScheme(b));
    // The second sample line is empty and must still count. A fixed number is needed, because the
    // dumps would also agree if both readers dropped it.
    EXPECT_EQ(a.Info.Sample.size(), 2);
}

// A SchemeIndex that is no 32-bit number stops the read; the scheme that
// was there stays whole.
TEST(OlderScheme, BadSchemeIndexLeavesTheSchemeAsItWas)
{
    // 4294967296 is 2 to the power 32, so it consists of digits only and fails purely by range,
    // while 1.5 starts with a valid number and must be refused as a whole.
    for (const char* index : {"x", "", "4294967296", "1.5"}) {
        SCOPED_TRACE(index);
        TSynUniSyn h;
        // Index 1 is loaded first so that the old state differs from a fresh object; a reset to
        // defaults before the failure would then be seen in the checks after the catch.
        h.LoadFromBytes(OlderScheme("1"));
        const std::string before = zkl::test::DumpScheme(h);
        try {
            h.LoadFromBytes(OlderScheme(index));
            // ADD_FAILURE does not leave the test, so the state checks below still run when no
            // error comes. An exception of another type is not caught here and fails the test by
            // itself.
            ADD_FAILURE() << "no error";
        } catch (const ESynUniError& e) {
            // Only this part of the message, Russian for "is not an integer", is fixed; the rest
            // may change freely.
            EXPECT_TRUE(e.message().contains(QStringLiteral("не является целым числом"))) << e.message().toStdString();
        }
        EXPECT_EQ(zkl::test::DumpScheme(h), before);
        EXPECT_EQ(h.SchemeIndex, 1);
    }
}

TEST(StylesFile, ValuesThatAreNoNumbersAndAMissingFile)
{
    TSynUniStyles st;
    // The root element is called Colours here and Styles in the next test, and one style stands
    // outside any Scheme; both styles must still be read.
    st.LoadFromBytes("<Colours><Scheme Name=\"A\"><Style Name=\"Bad\" Foreground=\"x\" Background=\"y\" FontStyle=\"UB\"/>"
                     "</Scheme><Style Foreground=\"3\" Background=\"4\"/></Colours>");
    ASSERT_EQ(st.Items.size(), 2u);
    // Values that cannot be read fall back one by one: foreground to 0, background to 16777215.
    // The font style beside them is still taken.
    EXPECT_EQ(st.Items[0]->Foreground, 0);
    EXPECT_EQ(st.Items[0]->Background, 16777215);
    EXPECT_EQ(st.Items[0]->Style, fsBold | fsUnderline);
    // A style without a name serves no rule with an empty Style.
    auto own = std::make_shared<TSynAttributes>();
    // The lookup ignores case, as bad finds Bad, and it gives back the listed style itself, not
    // the attributes passed in.
    EXPECT_EQ(st.GetStyleDef(QStringLiteral("bad"), own), st.Items[0]);
    auto syn = zkl::test::SchemeFromXml("<Keywords Name=\"K\" Attributes=\"9,9;False:False.\"><word value=\"a\"/></Keywords>");
    EXPECT_EQ(syn->RootRange->KeyLists[0]->Attributes->Foreground, 9);

    QTemporaryDir dir;
    // The fresh temporary folder guarantees that this file does not exist.
    st.FileName = dir.filePath(QStringLiteral("none.clr"));
    try {
        st.Load();
        ADD_FAILURE() << "no error";
    } catch (const ESynUniError& e) {
        // The whole text is compared, path and wording included, so any edit to the message must
        // be made here too.
        EXPECT_EQ(e.message(), QStringLiteral("TSynUniStyles.Load - \"") + st.FileName + QStringLiteral("\" does not exists."));
    }
    EXPECT_EQ(st.Items.size(), 2u); // the list read before stays
}

// Rules that name styles of a styles file read as rules that carry the same
// colours themselves.
TEST(StylesFile, RulesTakeTheStylesAsIfTheyCarriedThem)
{
    // The styles file and the scheme share this folder, because the scheme names t.clr without a
    // path and LoadFromFile has to find it beside the scheme.
    QTemporaryDir dir;
    {
        QFile f(dir.filePath(QStringLiteral("t.clr")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<Styles><Scheme Name=\"A\"><Style Name=\"Kw\" Foreground=\"255\" Background=\"65535\" FontStyle=\"BU\"/>"
                "<Style Name=\"Num\" Foreground=\"128\"/></Scheme></Styles>");
    }
    // %K and %N are placeholders for the colours, replaced below to make two schemes that differ
    // in nothing else. The rule asks for kw while the file defines Kw, so the match must again
    // ignore case.
    const QByteArray body = "<UniHighlighter version=\"1.8\"><Scheme File=\"t.clr\" Name=\"A\"/>"
                            "<Range Name=\"Root\" Attributes=\"0,16777215;False:False.\"><Rule/>"
                            "<Keywords Name=\"K\" Attributes=\"%K\" Style=\"kw\"><word value=\"if\"/></Keywords>"
                            "<Set Name=\"N\" Attributes=\"%N\" Style=\"Num\" Symbols=\"0123\"/></Range></UniHighlighter>";
    QByteArray styled = body, own = body;
    // These numbers are deliberately unlike those in the styles file. If a rule kept its own 1,2
    // or 3,4, the dumps at the end would differ.
    styled.replace("%K", "1,2;False:False.").replace("%N", "3,4;False:False.");
    own.replace("%K", "255,65535;False:False.BU").replace("%N", "128,16711935;False:False."); // no Background: magenta
    {
        QFile f(dir.filePath(QStringLiteral("styled.hlr")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(styled);
    }
    TSynUniSyn a, b;
    a.LoadFromFile(dir.filePath(QStringLiteral("styled.hlr")));
    b.LoadFromBytes(own); // no folder: no styles file is read
    // Without this check a styles file that was not found would only show as a difference in the
    // dumps, with the cause harder to see.
    ASSERT_NE(a.Styles, nullptr);
    EXPECT_EQ(b.Styles, nullptr);
    EXPECT_EQ(zkl::test::DumpScheme(a), zkl::test::DumpScheme(b));
}

} // namespace
