// The scheme designer's logic without its window: the node tree, deleting,
// page write-back, pasting and loading rules, saving and the small tools.
#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "HighlightTestUtil.h"
#include "highlight/LangCodes.h"
#include "highlight/SchemeDesign.h"

using namespace zkl;
using zkl::test::DumpScheme;

namespace {

const char* kBody = "<Rule/>"
                    "<Keywords Name=\"K1\" Attributes=\"255,16777215;False:False.B\"><word value=\"if\"/></Keywords>"
                    "<Set Name=\"S1\" Attributes=\"128,16777215;False:False.\" Symbols=\"0123456789\"/>"
                    "<Range Name=\"R1\" Attributes=\"32768,16777215;False:False.I\">"
                    "<Rule OpenSymbol=\"{\" CloseSymbol=\"}\"/>"
                    "<Keywords Name=\"Inner\" Attributes=\"1,2;True:False.\"><word value=\"x\"/></Keywords></Range>";

std::shared_ptr<TSynUniSyn> MakeSyn()
{
    return std::shared_ptr<TSynUniSyn>(zkl::test::SchemeFromXml(kBody).release());
}

// The tree as "name(image)" in preorder, children in brackets.
std::string TreeText(const TDesignNode* n)
{
    std::string s = n->Rule->Name.toStdString() + "(" + std::to_string(n->Image) + ")";
    if (!n->Children.empty()) {
        s += "[";
        for (size_t i = 0; i < n->Children.size(); ++i)
            s += (i ? " " : "") + TreeText(n->Children[i].get());
        s += "]";
    }
    return s;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SchemeDesign, TreeKeepsGroupsWhenRulesAreAdded)
{
    TSchemeDesign d(MakeSyn());
    TDesignNode* root = d.FillTree();
    EXPECT_EQ(TreeText(root), "Root(0)[K1(2) S1(3) R1(1)[Inner(2)]]");
    EXPECT_EQ(d.GetNodeType(root), ntRoot);
    EXPECT_EQ(d.GetNodeType(root->Children[2].get()), ntRange);
    EXPECT_EQ(d.GetNodeType(root->Children[0].get()), ntKeyList);
    EXPECT_EQ(d.GetNodeType(root->Children[1].get()), ntSet);
    EXPECT_EQ(d.GetNodeType(nullptr), ntNone);

    // A new list stands after the last list, a set after the last set, a
    // range last; each also goes into the range's own list.
    ASSERT_NE(d.AddingKeyWord(root), nullptr);
    ASSERT_NE(d.AddingSet(root), nullptr);
    ASSERT_NE(d.AddingRange(root), nullptr);
    EXPECT_EQ(TreeText(root), "Root(0)[K1(2) New(2) S1(3) New(3) R1(1)[Inner(2)] New(1)]");
    EXPECT_EQ(d.Syn().RootRange->KeyListCount(), 2);
    EXPECT_EQ(d.Syn().RootRange->SetCount(), 2);
    EXPECT_EQ(d.Syn().RootRange->RangeCount(), 2);
    // Only ranges take new rules.
    EXPECT_EQ(d.AddingSet(root->Children[0].get()), nullptr);
    // A refill shows the lists' order, the same here.
    EXPECT_EQ(TreeText(d.FillTree()), "Root(0)[K1(2) New(2) S1(3) New(3) R1(1)[Inner(2)] New(1)]");
    // The rule tree still compiles and colours.
    d.TotalUpdate();
    zkl::test::NameAttributes(*d.Syn().RootRange);
    EXPECT_EQ(zkl::test::DumpLine(d.Syn(), "if {x}"), "K1(if) Root( ) R1({) Inner(x) R1(}) | Root");
}

TEST(SchemeDesign, DeleteNodeRemovesNodesAndRules)
{
    struct Case {
        const char* what;
        int childIndex; // -1 the root
        bool keep;
        const char* tree;
        int lists, sets, ranges, innerLists;
    };
    const Case cases[] = {
        {"root: every rule, the root stays", -1, false, "Root(0)", 0, 0, 0, -1},
        {"a keyword list", 0, false, "Root(0)[S1(3) R1(1)[Inner(2)]]", 0, 1, 1, 1},
        {"a range with its children", 2, false, "Root(0)[K1(2) S1(3)]", 1, 1, 0, -1},
        {"keep: only what is below", 2, true, "Root(0)[K1(2) S1(3) R1(1)]", 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSchemeDesign d(MakeSyn());
        TDesignNode* root = d.FillTree();
        d.Syn().RootRange->SetCaseSensitive(true);
        d.DeleteNode(c.childIndex < 0 ? root : root->Children[size_t(c.childIndex)].get(), c.keep);
        EXPECT_EQ(TreeText(root), c.tree);
        const TSynRange& r = *d.Syn().RootRange;
        EXPECT_EQ(r.KeyListCount(), c.lists);
        EXPECT_EQ(r.SetCount(), c.sets);
        EXPECT_EQ(r.RangeCount(), c.ranges);
        if (c.innerLists >= 0)
            EXPECT_EQ(r.Ranges[0]->KeyListCount(), c.innerLists);
        EXPECT_TRUE(r.CaseSensitive()); // the root keeps its own properties
        d.TotalUpdate();
    }
}

TEST(SchemeDesign, PagesWriteBackOnlyWhenNotUpdating)
{
    TSchemeDesign d(MakeSyn());
    TDesignNode* root = d.FillTree();
    TDesignNode* range = root->Children[2].get();
    TSynRange& r = *TSchemeDesign::RangeOf(range);
    r.Rule.OpenSymbol.LeftTermMode = 1;
    r.Rule.OpenSymbol.RightTermMode = 2;
    TRangePage page = RangePageOf(r);
    EXPECT_EQ(page.OpenTermItem, 7); // "(только слева)"
    EXPECT_EQ(page.From, QStringLiteral("{"));

    // While the page is filled nothing is written.
    const std::string before = DumpScheme(d.Syn());
    TRangePage changed = page;
    changed.From = QStringLiteral("<!--");
    changed.FromEol = true;
    changed.OpenTermItem = 6;
    changed.CloseStartLine = 2;
    changed.Delimiters = QStringLiteral("\t ;");
    d.Updating = true;
    EXPECT_FALSE(d.RangeChange(range, changed));
    EXPECT_EQ(DumpScheme(d.Syn()), before);
    EXPECT_FALSE(d.Modified());

    d.Updating = false;
    EXPECT_TRUE(d.RangeChange(range, changed));
    EXPECT_TRUE(d.Modified());
    EXPECT_EQ(r.Rule.OpenSymbol.Text, std::string("<!--\0", 5));
    EXPECT_EQ(r.Rule.OpenSymbol.LeftTermMode, 2);
    EXPECT_EQ(r.Rule.OpenSymbol.RightTermMode, 1);
    EXPECT_EQ(r.Rule.CloseSymbol.StartLine, 2);
    EXPECT_EQ(r.Delimiters, StrToCharSet("\t ;")); // white space delimiters kept
    EXPECT_EQ(RangePageOf(r), changed);

    // The root page changes only the root's delimiters.
    const TCharSet subDelims = r.Delimiters;
    TRootPage rp = RootPageOf(*d.Syn().RootRange);
    rp.Delimiters = QStringLiteral(",.");
    rp.CaseSensitive = true;
    EXPECT_TRUE(d.RootChange(root, rp));
    EXPECT_EQ(d.Syn().RootRange->Delimiters, StrToCharSet(",."));
    EXPECT_TRUE(d.Syn().RootRange->CaseSensitive());
    EXPECT_EQ(r.Delimiters, subDelims);

    // Keyword and set pages.
    EXPECT_TRUE(d.KeywordsChange(root->Children[0].get(), false, {QStringLiteral("a"), QStringLiteral("ж")}));
    const TSynKeyList& k = *d.Syn().RootRange->KeyLists[0];
    EXPECT_FALSE(k.Enabled);
    EXPECT_EQ(k.Words, (std::vector<std::string>{"a", "\xE6"}));
    EXPECT_TRUE(d.SetChange(root->Children[1].get(), true, QStringLiteral("ab")));
    EXPECT_EQ(d.Syn().RootRange->Sets[0]->Symbols, StrToCharSet("ab"));
}

TEST(SchemeDesign, PasteKindsByTheFirstCharacters)
{
    const struct {
        const char* text;
        TPasteKind kind;
    } cases[] = {
        {"<UniHighlighter version=\"1.8\">", TPasteKind::Scheme},
        {"<Range Name=\"a\">", TPasteKind::Range},
        {"<Keywords", TPasteKind::KeyList},
        {"<Set Name=\"s\"/>", TPasteKind::Set},
        {" <Range", TPasteKind::None},
        {"<?xml version=\"1.0\"?><UniHighlighter>", TPasteKind::None},
        {"<range", TPasteKind::None},
        {"", TPasteKind::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PasteKindOf(c.text), c.kind) << c.text;
    // The clipboard's text is cut at its first NUL and mapped to 1251.
    EXPECT_EQ(ClipboardTextToBytes(QString::fromUtf8("<Set Name=\"ж€\"/>\0rest", 21)),
              QByteArray("<Set Name=\"\xE6\x88\"/>"));
    EXPECT_EQ(ClipboardTextToBytes(QString::fromUtf8("ё")), QByteArray("\xB8"));
    EXPECT_EQ(ClipboardTextToBytes(QString::fromUtf8("中")), QByteArray("?"));
}

TEST(SchemeDesign, CutCopyAndPasteARangeBetweenTwoSchemes)
{
    TSchemeDesign a(MakeSyn());
    TSchemeDesign b(std::shared_ptr<TSynUniSyn>(zkl::test::SchemeFromXml("<Rule/>").release()));
    TDesignNode* aRoot = a.FillTree();
    TDesignNode* bRoot = b.FillTree();

    // Cut: the rule's own form through the clipboard text, then deleted.
    TDesignNode* r1 = aRoot->Children[2].get();
    const QString clip = BytesToClipboardText(TSynUniSyn::GetRuleAsBytes(*r1->Rule));
    a.DeleteNode(r1, false);
    EXPECT_EQ(a.Syn().RootRange->RangeCount(), 0);

    TDesignNode* pasted = b.PasteInside(bRoot, ClipboardTextToBytes(clip));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(TreeText(bRoot), "Root(0)[R1(1)[Inner(2)]]");
    EXPECT_TRUE(b.Modified());
    zkl::test::NameAttributes(*b.Syn().RootRange);
    b.TotalUpdate();
    EXPECT_EQ(zkl::test::DumpLine(b.Syn(), "a{x}"), "Root(a) R1({) Inner(x) R1(}) | Root");

    // Pasted next to a keyword list, the new node stands before it in the
    // tree; the range's list has it last.
    TSchemeDesign c(MakeSyn());
    TDesignNode* cRoot = c.FillTree();
    TDesignNode* next = c.PasteNextTo(cRoot->Children[0].get(), "<Keywords Name=\"K2\"><word value=\"w\"/></Keywords>");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(TreeText(cRoot), "Root(0)[K2(2) K1(2) S1(3) R1(1)[Inner(2)]]");
    EXPECT_EQ(c.Syn().RootRange->KeyLists.back()->Name, QStringLiteral("K2"));
    // Next to the root there is no place.
    EXPECT_EQ(c.PasteNextTo(cRoot, "<Set Name=\"x\"/>"), nullptr);
}

TEST(SchemeDesign, ABrokenOrForeignPasteLeavesTheSchemeAsItWas)
{
    const char* texts[] = {
        "",
        "plain text",
        "<Range Name=\"x\"><Rule/>",              // not closed
        "<Keywords Name=\"k\"><word value=\"a\"/>", // not closed
        "<Set Name=\"s\" Symbols=\"a\"><Set>",
        "<UniHighlighter version=\"1.8\"><Range Name=\"Root\"><Keywords></Range></UniHighlighter>",
        "<Range><!DOCTYPE x [<!ENTITY e \"boom\">]></Range>",
    };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        TSchemeDesign d(MakeSyn());
        TDesignNode* root = d.FillTree();
        const std::string before = DumpScheme(d.Syn());
        const std::string tree = TreeText(root);
        EXPECT_EQ(d.PasteInside(root, t), nullptr);
        EXPECT_EQ(d.PasteNextTo(root->Children[0].get(), t), nullptr);
        EXPECT_FALSE(d.PasteAndReplaceRoot(t));
        EXPECT_FALSE(d.ReplaceRule(root->Children[2].get(), t));
        EXPECT_FALSE(d.ReplaceRule(root->Children[0].get(), t));
        EXPECT_EQ(DumpScheme(d.Syn()), before);
        EXPECT_EQ(TreeText(d.RootNode()), tree);
        EXPECT_FALSE(d.Modified());
    }
    // A text of another kind does not replace a rule either.
    TSchemeDesign d(MakeSyn());
    TDesignNode* root = d.FillTree();
    const std::string before = DumpScheme(d.Syn());
    QString error;
    EXPECT_FALSE(d.ReplaceRule(root->Children[0].get(), "<Set Name=\"s\" Symbols=\"a\"/>", &error));
    EXPECT_EQ(error, QStringLiteral("TSynKeyList.LoadFromXml - no keywords to load!"));
    EXPECT_FALSE(d.PasteAndReplaceRoot("<Keywords Name=\"k\"></Keywords>"));
    EXPECT_EQ(DumpScheme(d.Syn()), before);
}

TEST(SchemeDesign, PasteAndReplaceTakesTheTextsRule)
{
    TSchemeDesign d(MakeSyn());
    TDesignNode* root = d.FillTree();
    // A range node takes a range (or a scheme's root range).
    ASSERT_TRUE(d.ReplaceRule(root->Children[2].get(),
                              "<Range Name=\"Str\"><Rule OpenSymbol=\"&quot;\" CloseSymbol=\"&quot;\"/>"
                              "<Set Name=\"Esc\" Symbols=\"\\\"/></Range>"));
    EXPECT_EQ(TreeText(root), "Root(0)[K1(2) S1(3) Str(1)[Esc(3)]]");
    EXPECT_EQ(d.Syn().RootRange->Ranges[0]->Name, QStringLiteral("Str"));
    // The root from a whole scheme text, or from one range.
    ASSERT_TRUE(d.PasteAndReplaceRoot("<UniHighlighter version=\"1.8\"><Info><General Name=\"N\"/></Info>"
                                      "<Range Name=\"Top\"><Rule/><Set Name=\"D\" Symbols=\"1\"/></Range></UniHighlighter>"));
    EXPECT_EQ(TreeText(d.RootNode()), "Top(0)[D(3)]");
    EXPECT_EQ(d.Syn().Info.Name, QStringLiteral("N"));
    ASSERT_TRUE(d.PasteAndReplaceRoot("<Range Name=\"Solo\"><Rule/></Range>"));
    EXPECT_EQ(TreeText(d.RootNode()), "Solo(0)");
    EXPECT_EQ(d.Syn().Info.Name, QString()); // the scheme was emptied
}

TEST(SchemeDesign, RuleFilesSaveAsSchemesAndLoadBack)
{
    QTemporaryDir dir;
    TSchemeDesign d(MakeSyn());
    d.LangExt = QStringLiteral(".CSS");
    TDesignNode* root = d.FillTree();
    const QString file = dir.filePath(QStringLiteral("k.hlr"));
    d.SaveToFile(file, root->Children[0]->Rule);
    // A complete scheme file with the list where the root range would be.
    const QByteArray bytes = ReadFile(file);
    EXPECT_TRUE(bytes.startsWith("<UniHighlighter"));
    EXPECT_TRUE(bytes.contains("  <Keywords Name=\"K1\""));
    EXPECT_TRUE(bytes.contains("<CodeFolding>")); // the language's default block

    TSchemeDesign e(std::shared_ptr<TSynUniSyn>(zkl::test::SchemeFromXml("<Rule/><Keywords Name=\"Old\"/>").release()));
    TDesignNode* eRoot = e.FillTree();
    e.LoadRuleFromFile(eRoot->Children[0].get(), file);
    EXPECT_EQ(TreeText(eRoot), "Root(0)[K1(2)]");
    EXPECT_EQ(e.Syn().RootRange->KeyLists[0]->Words, std::vector<std::string>{"if"});

    // A file without a rule of the kind, or a missing one, changes nothing.
    const std::string before = DumpScheme(e.Syn());
    for (const QString& bad : {dir.filePath(QStringLiteral("missing.hlr")), file}) {
        SCOPED_TRACE(bad.toStdString());
        TSchemeDesign* target = &e;
        TDesignNode* node = eRoot->Children[0].get();
        if (bad == file) {
            // A set cannot come from a file that holds only a keyword list.
            e.AddingSet(eRoot);
            node = eRoot->Children[1].get();
        }
        const std::string now = DumpScheme(target->Syn());
        EXPECT_THROW(target->LoadRuleFromFile(node, bad), ESynUniError);
        EXPECT_EQ(DumpScheme(target->Syn()), now);
    }
    (void)before;
}

TEST(SchemeDesign, LoadingSchemesByExtension)
{
    QTemporaryDir dir;
    const QByteArray scheme = "<UniHighlighter version=\"1.8\"><Range Name=\"Root\"><Rule/><Set Name=\"Z\" Symbols=\"z\"/>"
                              "</Range></UniHighlighter>";
    WriteFile(dir.filePath(QStringLiteral("UP.HLR")), scheme);
    WriteFile(dir.filePath(QStringLiteral("x.xml")), scheme);
    WriteFile(dir.filePath(QStringLiteral("old.hgl")), "<UniHighlighter><Range name=\"Old\"><KW name=\"W\"/></Range></UniHighlighter>");
    WriteFile(dir.filePath(QStringLiteral("e.stx")), "#TITLE=Mine\n#KEYWORD=Words\nalpha\nbeta\n");
    WriteFile(dir.filePath(QStringLiteral("bad.stx")), "alpha\n#KEYWORD=Words\n"); // a word before any list
    WriteFile(dir.filePath(QStringLiteral("w.txt")), "/L1\"Wordy\" Line Comment = //\n/C1\nif else\n");
    WriteFile(dir.filePath(QStringLiteral("bad.txt")), "/L1\"Wordy\"\n/Cx\nif\n");

    TSchemeDesign d(MakeSyn());
    d.FillTree();
    d.LoadSchemeFromFile(dir.filePath(QStringLiteral("UP.HLR")));
    EXPECT_EQ(TreeText(d.RootNode()), "Root(0)[Z(3)]");
    d.LoadSchemeFromFile(dir.filePath(QStringLiteral("old.hgl")));
    EXPECT_EQ(TreeText(d.RootNode()), "Old(0)[W(2)]");

    const std::string before = DumpScheme(d.Syn());
    try {
        d.LoadSchemeFromFile(dir.filePath(QStringLiteral("x.xml")));
        ADD_FAILURE();
    } catch (const ESynUniError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("TfmDesigner.rootLoadFromFile - Bad file extension!"));
    }
    EXPECT_EQ(DumpScheme(d.Syn()), before);

    // Other editors' syntax files go through their importers; one that
    // cannot be read leaves the scheme as it was.
    for (const char* name : {"bad.stx", "bad.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(d.LoadSchemeFromFile(dir.filePath(QString::fromLatin1(name))), ESynUniError);
        EXPECT_EQ(DumpScheme(d.Syn()), before);
    }
    EXPECT_TRUE(d.LoadSchemeFromFile(dir.filePath(QStringLiteral("e.stx"))).isEmpty());
    EXPECT_EQ(TreeText(d.RootNode()), "Old(0)[Words(2)]");
    EXPECT_EQ(d.Syn().Info.Name, QStringLiteral("Mine"));
    // A marked file with a bad byte: read as UTF-8, and the designer is
    // told what the reading changed.
    WriteFile(dir.filePath(QStringLiteral("m.stx")), "\xEF\xBB\xBF#TITLE=M\xE9\n#KEYWORD=Words\nalpha\n");
    const QStringList notes = d.LoadSchemeFromFile(dir.filePath(QStringLiteral("m.stx")));
    EXPECT_EQ(d.Syn().Info.Name, QStringLiteral("M?"));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].contains(QStringLiteral("строка 1, столбец 9 (байт 0xE9)"))) << notes[0].toStdString();
    d.LoadSchemeFromFile(dir.filePath(QStringLiteral("w.txt")));
    EXPECT_EQ(TreeText(d.RootNode()), "Old(0)[Word list 1(2) Numbers(3) String(1) String(1) Line Comment(1)]");
}

TEST(SchemeDesign, AFailedLoadNeverWritesAnotherLanguagesRules)
{
    QTemporaryDir dir;
    const QString css = dir.filePath(QStringLiteral("CSS.hlr"));
    const QString js = dir.filePath(QStringLiteral("JS.hlr"));
    WriteFile(css, "<UniHighlighter version=\"1.8\"><Range Name=\"Root\"><Rule/><Set Name=\"CssOnly\" Symbols=\"#\"/>"
                   "</Range></UniHighlighter>");
    WriteFile(js, "<UniHighlighter version=\"1.8\"><Range Name=\"Root\"><Keywords>"); // broken
    const QByteArray jsBytes = ReadFile(js);

    TSchemeDesign d(std::make_shared<TSynUniSyn>());
    d.LoadChosenScheme(css);
    EXPECT_FALSE(d.Modified()); // loaded, not changed
    EXPECT_TRUE(d.Writable());
    EXPECT_THROW(d.LoadChosenScheme(js), ESynUniError);
    EXPECT_EQ(d.SchemeFile, js);
    EXPECT_EQ(TreeText(d.RootNode()), "Root(0)"); // an empty scheme, not the CSS one
    EXPECT_FALSE(d.Modified());
    QString error;
    EXPECT_FALSE(d.WriteSchemeFile(&error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(ReadFile(js), jsBytes);
    // A missing file likewise; it is not created.
    const QString missing = dir.filePath(QStringLiteral("PHP.hlr"));
    EXPECT_THROW(d.LoadChosenScheme(missing), ESynUniError);
    EXPECT_FALSE(d.WriteSchemeFile(&error));
    EXPECT_FALSE(QFile::exists(missing));
    // Once the user edits, the scheme is theirs to write.
    d.AddingSet(d.RootNode());
    d.SetModified(true);
    EXPECT_TRUE(d.WriteSchemeFile(&error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(missing));
    // A write that fails tells why.
    d.SchemeFile = dir.filePath(QStringLiteral("no/such/folder/X.hlr"));
    EXPECT_FALSE(d.WriteSchemeFile(&error));
    EXPECT_FALSE(error.isEmpty());
}

// Whatever reached the rules, what the designer writes the program reads
// back: a scheme (or a rule file) that a reader would refuse is refused
// before the file is replaced, and the file keeps its bytes.
TEST(SchemeDesign, NothingIsWrittenThatTheProgramCannotReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VBS.hlr"));
    struct Case {
        const char* what;
        std::function<void(TSchemeDesign&)> spoil;
    };
    const std::string tooLong(5000, 'a');
    const Case cases[] = {
        {"open symbol", [&](TSchemeDesign& d) { TSchemeDesign::RangeOf(d.RootNode()->Children.back().get())->Rule.OpenSymbol.Text = tooLong; }},
        {"close symbol with its end-of-line mark",
         [&](TSchemeDesign& d) {
             TSchemeDesign::RangeOf(d.RootNode()->Children.back().get())->Rule.CloseSymbol.Text = std::string(4096, 'b') + '\0';
         }},
        {"keyword", [&](TSchemeDesign& d) { static_cast<TSynKeyList*>(d.RootNode()->Children.front()->Rule)->Words.push_back(tooLong); }},
        {"styles file that is none",
         [&](TSchemeDesign& d) {
             WriteFile(dir.filePath(QStringLiteral("bad.clr")), "<Styles><Style");
             d.Syn().StylesFile = QStringLiteral("bad.clr");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, "<UniHighlighter version=\"1.8\"><Range Name=\"Root\"><Rule/>"
                        "<Keywords Name=\"K\"><word value=\"dim\"/></Keywords>"
                        "<Range Name=\"Str\"><Rule OpenSymbol=\"&quot;\" CloseSymbol=\"&quot;\"/></Range>"
                        "</Range></UniHighlighter>");
        const QByteArray bytes = ReadFile(path);
        TSchemeDesign d(std::make_shared<TSynUniSyn>());
        d.LangExt = QStringLiteral(".VBS");
        d.LoadChosenScheme(path);
        c.spoil(d);
        d.SetModified(true);
        QString error;
        EXPECT_FALSE(d.WriteSchemeFile(&error));
        EXPECT_TRUE(error.contains(QStringLiteral("не изменен"))) << error.toStdString();
        EXPECT_EQ(ReadFile(path), bytes);
        // A rule saved to a file is read back as the rule it is.
        if (c.what[0] != 's') {
            const QString rulePath = dir.filePath(QStringLiteral("rule.hlr"));
            QFile::remove(rulePath);
            const auto& kids = d.RootNode()->Children;
            const TSynRule* spoilt = c.what[0] == 'k' ? kids.front()->Rule : kids.back()->Rule;
            EXPECT_THROW(d.SaveToFile(rulePath, spoilt), ESynUniError);
            EXPECT_FALSE(QFile::exists(rulePath));
        }
    }
    // The page refuses such symbols before they reach the rule.
    TSchemeDesign d(std::make_shared<TSynUniSyn>());
    d.LoadChosenScheme(path);
    TDesignNode* str = d.RootNode()->Children.back().get();
    TRangePage page = RangePageOf(*TSchemeDesign::RangeOf(str));
    for (auto [from, eol] : {std::pair{QString(4097, QLatin1Char('a')), false}, std::pair{QString(4096, QLatin1Char('a')), true}}) {
        page.From = from;
        page.FromEol = eol;
        QString error;
        EXPECT_FALSE(d.RangeChange(str, page, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("длиннее допустимых"))) << error.toStdString();
        EXPECT_EQ(TSchemeDesign::RangeOf(str)->Rule.OpenSymbol.Text, "\"");
    }
    page.From = QString(4096, QLatin1Char('a'));
    page.FromEol = false;
    EXPECT_TRUE(d.RangeChange(str, page));
    QString error;
    EXPECT_TRUE(d.WriteSchemeFile(&error)) << error.toStdString();
}

TEST(SchemeDesign, ASchemesOwnFoldBlockSurvivesASave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("HTML.hlr"));
    WriteFile(path, "<UniHighlighter version=\"1.8\">\r\n  <Scheme File=\"\" Name=\"\"/>\r\n  <CodeFolding>\r\n"
                    "   <FoldRegion AddCloseKeyword=\"0\" AllowNoSubFolds=\"1\" Skip=\"0\" Type=\"1\" WholeWords=\"1\">"
                    "<Open Keyword=\"OWNOPEN\" RegExp=\"\" UseRegExp=\"0\"/><Close Keyword=\"OWNCLOSE\" RegExp=\"\" UseRegExp=\"0\"/>"
                    "<SubFoldRegions></SubFoldRegions></FoldRegion>\r\n  </CodeFolding>\r\n"
                    "  <Range Name=\"Root\"><Rule/></Range>\r\n</UniHighlighter>\r\n");
    TSchemeDesign d(std::make_shared<TSynUniSyn>());
    d.LangExt = QStringLiteral(".HTML");
    d.LoadChosenScheme(path);
    QString error;
    ASSERT_TRUE(d.WriteSchemeFile(&error)) << error.toStdString();
    TSynUniSyn back;
    back.LoadFromFile(path);
    ASSERT_EQ(back.FoldRegions.size(), 1u);
    EXPECT_EQ(back.FoldRegions[0]->Open, "OWNOPEN");
    EXPECT_EQ(ReadFile(path).count("<CodeFolding>"), 1);

    // A scheme without one gets its language's default block.
    d.Syn().FoldRegions.clear();
    d.Syn().SkipRegions.clear();
    ASSERT_TRUE(d.WriteSchemeFile(&error));
    back.LoadFromFile(path);
    TSynUniSyn def;
    QStringList lines = DefaultFoldingFor(QStringLiteral("HTML"));
    EXPECT_FALSE(lines.isEmpty());
    EXPECT_FALSE(back.FoldRegions.empty());
    EXPECT_NE(back.FoldRegions[0]->Open, "OWNOPEN");
}

TEST(SchemeDesign, AttributePanelSwitches)
{
    TSchemeDesign d(MakeSyn());
    TDesignNode* root = d.FillTree();
    d.Syn().RootRange->Attributes->Foreground = 111;
    d.Syn().RootRange->Attributes->ParentForeground = true; // cleared when shown
    TAttrPanel rp = d.AttrPanelOf(root);
    EXPECT_FALSE(rp.ParentSwitchesEnabled);
    EXPECT_FALSE(d.Syn().RootRange->Attributes->ParentForeground);

    TDesignNode* k = root->Children[0].get(); // K1: own colour 255
    TSynAttributes& a = *k->Rule->Attributes;
    TAttrPanel p = d.AttrPanelOf(k);
    EXPECT_TRUE(p.ParentSwitchesEnabled);
    EXPECT_EQ(p.Fore, 255);

    // Checking "Шрифт" stores the own colour and shows the parent's.
    p.ParentFore = true;
    ASSERT_TRUE(d.SetAttributes(k, p));
    EXPECT_EQ(p.Fore, 111);
    EXPECT_EQ(a.OwnForeground, 255);
    EXPECT_TRUE(a.ParentForeground);
    EXPECT_EQ(a.Foreground, 111);
    // Unchecking while the swatch shows the parent's brings the own back.
    p.ParentFore = false;
    ASSERT_TRUE(d.SetAttributes(k, p));
    EXPECT_EQ(a.Foreground, 255);
    EXPECT_FALSE(a.ParentForeground);
    // A colour picked while "Шрифт" is on unchecks it and applies.
    p.ParentFore = true;
    d.SetAttributes(k, p);
    p.Fore = 77;
    d.SetAttributes(k, p);
    EXPECT_FALSE(p.ParentFore);
    EXPECT_EQ(a.Foreground, 77);
    EXPECT_FALSE(a.ParentForeground);
    // Font style and an unknown style name.
    k->Rule->Style = QStringLiteral("Odd");
    p = d.AttrPanelOf(k);
    p.Style = QString(); // the chooser shows the empty item
    p.Bold = false;
    p.Underline = true;
    d.SetAttributes(k, p);
    EXPECT_EQ(a.Style, fsUnderline);
    EXPECT_EQ(k->Rule->Style, QString());
    // While the panel is filled nothing is written.
    d.Updating = true;
    p.Fore = 1;
    EXPECT_FALSE(d.SetAttributes(k, p));
    EXPECT_EQ(a.Foreground, 77);
    d.Updating = false;

    // A range's colours reach the rules inside that take the parent's.
    TDesignNode* r1 = root->Children[2].get();
    TAttrPanel rpanel = d.AttrPanelOf(r1);
    rpanel.Fore = 4242;
    d.SetAttributes(r1, rpanel);
    EXPECT_EQ(d.Syn().RootRange->Ranges[0]->KeyLists[0]->Attributes->Foreground, 4242);

    EXPECT_THROW(d.AttrPanelOf(nullptr), ESynUniError);
}

TEST(SchemeDesign, ChoosingASharedStyleShowsItAndEditingARuleLeavesIt)
{
    TSchemeDesign d(MakeSyn());
    TDesignNode* root = d.FillTree();
    auto styles = std::make_shared<TSynUniStyles>();
    auto strings = styles->AddStyle(QStringLiteral("Strings"), 5, fsItalic, 6);
    d.Syn().Styles = styles;
    TDesignNode* k = root->Children[0].get();
    TDesignNode* s = root->Children[1].get();
    // Choosing the style gives each rule the style's look; the panel shows
    // it, and the second choice leaves the first rule and the style alone.
    for (TDesignNode* n : {k, s}) {
        TAttrPanel p = d.AttrPanelOf(n);
        p.Style = QStringLiteral("Strings");
        ASSERT_TRUE(d.SetAttributes(n, p));
        EXPECT_EQ(n->Rule->Attributes, strings);
        EXPECT_EQ(p.Fore, 5);
        EXPECT_TRUE(p.Italic);
    }
    EXPECT_EQ(strings->Foreground, 5);
    EXPECT_EQ(strings->Style, fsItalic);
    // The panel written back unchanged changes nothing.
    TAttrPanel same = d.AttrPanelOf(k);
    d.SetAttributes(k, same);
    EXPECT_EQ(k->Rule->Attributes, strings);
    EXPECT_EQ(k->Rule->Style, QStringLiteral("Strings"));
    // Recolouring a rule of the style: the rule leaves the style (the file
    // of styles is not written, so a rule still naming it would read back
    // with the style's look), the style and its other rules stay.
    TAttrPanel p = d.AttrPanelOf(k);
    p.Fore = 99;
    d.SetAttributes(k, p);
    EXPECT_NE(k->Rule->Attributes, strings);
    EXPECT_EQ(k->Rule->Attributes->Foreground, 99);
    EXPECT_EQ(k->Rule->Style, QString());
    EXPECT_EQ(p.Style, QString());
    EXPECT_EQ(strings->Foreground, 5);
    EXPECT_EQ(s->Rule->Attributes->Foreground, 5);

    // What the scheme shows is what it reads back, styles list and all.
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("S.clr")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<Styles><Style Name=\"Strings\" Foreground=\"5\" Background=\"6\" FontStyle=\"I\"/></Styles>");
    f.close();
    d.Syn().StylesFile = QStringLiteral("S.clr");
    const QString path = dir.filePath(QStringLiteral("X.hlr"));
    d.Syn().SaveToFile(path);
    TSynUniSyn back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.RootRange->KeyLists[0]->Attributes->Foreground, 99);
    EXPECT_EQ(back.RootRange->Sets[0]->Attributes->Foreground, 5);
    EXPECT_EQ(back.RootRange->Sets[0]->Attributes->Style, fsItalic);
    EXPECT_EQ(back.RootRange->Sets[0]->Style, QStringLiteral("Strings"));
}

TEST(SchemeDesign, KeywordTools)
{
    const struct {
        QStringList in, out;
    } sorts[] = {
        {{"b", "A", "a", ""}, {"A", "b"}},
        {{" \tx\r", "\x01y", "X"}, {"x", "y"}},
        {{QString::fromUtf8("яблоко"), QString::fromUtf8("Арбуз"), "zeta", QString::fromUtf8("арбуз")},
         {"zeta", QString::fromUtf8("Арбуз"), QString::fromUtf8("яблоко")}},
        {{}, {}},
    };
    for (const auto& c : sorts)
        EXPECT_EQ(SortKeywordLines(c.in), c.out) << c.in.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(LowerCaseAscii(QString::fromUtf8("ABC Жук Ä")), QString::fromUtf8("abc Жук Ä"));
    EXPECT_EQ(SpacesToLineBreaks(QStringLiteral("a b  c")), QStringLiteral("a\nb\n\nc"));
}

TEST(SchemeDesign, ChooserItemsAndTheLanguageChosen)
{
    QTemporaryDir dir;
    for (const char* name : {"css.hlr", "X.HLR", "a.b.hlr", "notes.txt", "PHP.hlr", "html.hlr"})
        WriteFile(dir.filePath(QString::fromLatin1(name)), "x");
    const auto items = SchemeChoices(dir.path());
    QStringList names;
    for (const auto& i : items)
        names << i.Name;
    EXPECT_EQ(names, (QStringList{"A", "CSS", "HTML", "PHP", "X"}));
    EXPECT_EQ(items[0].Path, dir.filePath(QStringLiteral("a.b.hlr")));
    EXPECT_EQ(items[1].Path, dir.filePath(QStringLiteral("css.hlr")));
    EXPECT_EQ(ChoiceForLanguage(items, 0), 2);  // no language: HTML
    EXPECT_EQ(ChoiceForLanguage(items, 9), 3);  // PHP
    EXPECT_EQ(ChoiceForLanguage(items, 8), 1);  // CSS
    EXPECT_EQ(ChoiceForLanguage(items, 4), 0);  // no PERL: the first
    EXPECT_EQ(ChoiceForLanguage({}, 1), -1);
}

TEST(SchemeDesign, SmallCalculations)
{
    const int snaps[][2] = {{0, 0}, {10, 0}, {18, 0}, {19, 19}, {25, 19}, {29, 19}, {30, 30},
                            {199, 199}, {200, 210}, {205, 210}, {220, 210}, {221, 221}};
    for (const auto& s : snaps)
        EXPECT_EQ(SnapTopHeight(s[0]), s[1]) << s[0];

    EXPECT_EQ(QtNameFilters(QStringLiteral("All supported files (*.hlr, *.hgl, *.stx, *.txt)|*.hlr;*.hgl;*.stx; *.txt|"
                                           "All Files (*.*)|*.*")),
              (QStringList{"All supported files (*.hlr, *.hgl, *.stx, *.txt) (*.hlr *.hgl *.stx *.txt)",
                           "All Files (*.*) (*.*)"}));

    TSynInfo info;
    const QString empty = SchemeInfoText(info);
    // A scheme without a date says so (day 0 would read 30 Dec 1899).
    EXPECT_TRUE(empty.startsWith(QStringLiteral("Имя: <Noname>\r\nВерсия: 0.0\r\nДата: не указана\r\n")))
        << empty.toStdString();
    EXPECT_FALSE(empty.contains(QStringLiteral("Автор")));
    EXPECT_EQ(empty.count(QStringLiteral("\r\n")), 3);
    info.Name = QStringLiteral("CSS");
    info.AuthorName = QStringLiteral("Me");
    info.Version = 2;
    info.Revision = 7;
    info.Date = 2.0; // 1 Jan 1900
    info.Remark = QStringLiteral("r");
    const QString full = SchemeInfoText(info);
    EXPECT_TRUE(full.contains(QStringLiteral("Имя: CSS\r\n")));
    EXPECT_TRUE(full.contains(QStringLiteral("Версия: 2.7\r\n")));
    EXPECT_TRUE(full.contains(QStringLiteral("Автор: Me\r\n")));
    EXPECT_TRUE(full.contains(QStringLiteral("1900")) || full.contains(QStringLiteral("00"))) << full.toStdString();
    EXPECT_TRUE(full.endsWith(QStringLiteral("Заметки: r\r\n")));
    info.Date = 1e300; // a broken file's date shows, it does not overflow
    EXPECT_FALSE(SchemeInfoText(info).isEmpty());
}

} // namespace
