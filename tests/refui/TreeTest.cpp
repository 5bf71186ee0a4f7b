// The reference tree: full build, filters, pruning, counts, order and the
// box of a query that finds nothing.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>
#include <functional>

#include "RefUiEnv.h"
#include "tests/support/TestEnv.h"
#include "reference/RefTree.h"

using namespace zkl;
using zkl::test::RefUi;

namespace {

// Reads the top nodes in the order they stand in the tree, so comparing the result with a list
// checks the sorting as well as the contents.
QStringList TopTexts(const QTreeWidget& tree)
{
    QStringList out;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        out << tree.topLevelItem(i)->text(ManualCol);
    return out;
}

// Looks at direct children only and compares the whole text with its case. A null node is allowed
// and gives null, because the loop condition tests it before asking for its child count.
QTreeWidgetItem* Child(QTreeWidgetItem* node, const QString& text)
{
    for (int i = 0; node && i < node->childCount(); ++i)
        if (node->child(i)->text(ManualCol) == text)
            return node->child(i);
    return nullptr;
}

// A filtered tree may have lost the wanted top node, and the result is then null. The tests follow
// the result without a check only in the full tree; in a filtered one they test it first.
QTreeWidgetItem* Top(QTreeWidget& tree, const QString& text)
{
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        if (tree.topLevelItem(i)->text(ManualCol) == text)
            return tree.topLevelItem(i);
    return nullptr;
}

// Every node below (and with) the start node, depth first.
void Walk(QTreeWidgetItem* node, const std::function<void(QTreeWidgetItem*)>& f)
{
    // The node is visited before its children, and it must not be null.
    f(node);
    for (int i = 0; i < node->childCount(); ++i)
        Walk(node->child(i), f);
}

// Item nodes of the rows: kinds other than 0 with no item above them
// (members below an item are not counted).
int ItemCount(QTreeWidget& tree)
{
    int n = 0;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        Walk(tree.topLevelItem(i), [&](QTreeWidgetItem* node) {
            // This leaves the lambda only. The walk still goes down into the children, so the
            // items below a category are reached.
            if (RefNodeKind(node) == 0)
                return;
            // All the ancestors are looked at, not just the parent: an attribute under "<table>"
            // has the group "Атрибуты" (kind 0) as its parent, and only one step higher comes the
            // tag that rules it out.
            for (QTreeWidgetItem* up = node->parent(); up; up = up->parent())
                if (RefNodeKind(up) != 0)
                    return;
            ++n;
        });
    return n;
}

// Shares one unfiltered tree among the tests, since building it takes in all the rows. The tests
// only read it; those that filter, cancel or nest a fill use a tree of their own. The inherited
// TearDown still runs after each test and takes back any pump hook and interval.
class RefTree : public RefUi {
protected:
    static void SetUpTestSuite()
    {
        // This static function hides the one of the base class, and gtest calls only this one.
        // Without the explicit call the tree could be filled before the tables are loaded.
        RefUi::SetUpTestSuite();
        full_ = new QTreeWidget;
        SetUpReferenceTree(full_);
        label_ = new QLabel;
        // An empty query filters nothing, so the result, the label and the tree all describe the
        // complete reference.
        fill_ = FillReferenceTree(full_, nullptr, label_, QString());
    }
    static void TearDownTestSuite()
    {
        delete full_;
        delete label_;
    }
    // Pointers, not static objects: a widget may only be created once the application object
    // exists, which is not so yet during static initialisation.
    static QTreeWidget* full_;
    static QLabel* label_;
    static TRefTreeFill fill_;
};
QTreeWidget* RefTree::full_ = nullptr;
QLabel* RefTree::label_ = nullptr;
TRefTreeFill RefTree::fill_;

} // namespace

TEST_F(RefTree, FullTreeCountsAndTopOrder)
{
    // The total is written out here and in the label texts of several tests, so a change in the
    // number of table rows has to be carried to all of them.
    EXPECT_EQ(fill_.Items, 2797);
    EXPECT_EQ(fill_.Total, 2797);
    EXPECT_FALSE(fill_.Cancelled);
    EXPECT_EQ(label_->text(), QStringLiteral("2797 из 2797"));
    EXPECT_EQ(TopTexts(*full_), (QStringList{"ASP", "CSS", "CURL", "HTML", "JS", "PERL", "PHP", "SSI", "VBS", "VRML",
                                             "WML"}));
    // Counted again from the nodes themselves, so the number the fill reports is checked against
    // what it really put into the tree.
    EXPECT_EQ(ItemCount(*full_), 2797);
    EXPECT_EQ(Top(*full_, "PHP")->text(IncCnt2), QStringLiteral("4"));
    EXPECT_EQ(Top(*full_, "PERL")->text(IncCnt2), QStringLiteral("4"));
    EXPECT_EQ(Top(*full_, "VBS")->text(IncCnt2), QStringLiteral("2"));
    EXPECT_EQ(Top(*full_, "JS")->text(IncCnt2), QStringLiteral("63"));
    EXPECT_EQ(Top(*full_, "WML")->text(IncCnt2), QStringLiteral("34"));
    // Groups stand in their table order once sorted by their texts.
    EXPECT_EQ(Top(*full_, "PHP")->child(0)->text(ManualCol), QStringLiteral("PHP директивы"));
}

TEST_F(RefTree, MembersBelowItems)
{
    QTreeWidgetItem* html = Top(*full_, "HTML");
    QTreeWidgetItem* table = nullptr;
    Walk(html, [&](QTreeWidgetItem* n) {
        if (n->text(ManualCol) == QStringLiteral("<table>"))
            table = n;
    });
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(RefNodeKind(table), rikHTMLTag);
    QTreeWidgetItem* attrs = Child(table, QStringLiteral("Атрибуты"));
    ASSERT_NE(attrs, nullptr);
    EXPECT_EQ(RefNodeKind(attrs), 0);
    // "face" has no value nodes; a NoValue attribute has the one line.
    bool sawFace = false, sawNoValue = false;
    Walk(html, [&](QTreeWidgetItem* n) {
        if (RefNodeKind(n) != rikAttribute)
            return;
        if (n->text(ManualCol) == QStringLiteral("face")) {
            sawFace = true;
            EXPECT_EQ(n->childCount(), 0);
        }
        if (n->text(ManualCol) == QStringLiteral("nowrap")) {
            sawNoValue = true;
            // Inside the lambda a failed ASSERT ends only this visit. It keeps child(0) from being
            // used when there is no child, and the walk then goes on.
            ASSERT_EQ(n->childCount(), 1);
            EXPECT_EQ(n->child(0)->text(ManualCol), QStringLiteral("<значение не требуется>"));
            EXPECT_EQ(RefNodeKind(n->child(0)), rikAttrValue);
        }
    });
    // The checks on these two attributes sit inside the walk and would pass unseen if neither name
    // turned up; the flags rule that out.
    EXPECT_TRUE(sawFace);
    EXPECT_TRUE(sawNoValue);
    // CSS "font-family" lists fonts: no value nodes.
    Walk(Top(*full_, "CSS"), [&](QTreeWidgetItem* n) {
        if (n->text(ManualCol) == QStringLiteral("font-family"))
            EXPECT_EQ(n->childCount(), 0);
    });
    // Members are sorted too, by the Russian collation, case ignored.
    for (int i = 1; i < attrs->childCount(); ++i)
        EXPECT_FALSE(*attrs->child(i) < *attrs->child(i - 1));
}

TEST_F(RefTree, CaseOnlyDifferencesSortByCodePoint)
{
    QTreeWidgetItem* curl = Top(*full_, "CURL");
    int upper = -1, lower = -1;
    QTreeWidgetItem* cat = nullptr;
    Walk(curl, [&](QTreeWidgetItem* n) {
        if (n->text(ManualCol) == QStringLiteral("-A"))
            cat = n->parent();
    });
    ASSERT_NE(cat, nullptr);
    // Sorting orders nodes only among their siblings, so "-a" is searched for just in the category
    // that holds "-A". If it is not there, lower stays -1 and the positions are not compared.
    for (int i = 0; i < cat->childCount(); ++i) {
        if (cat->child(i)->text(ManualCol) == QStringLiteral("-A"))
            upper = i;
        if (cat->child(i)->text(ManualCol) == QStringLiteral("-a"))
            lower = i;
    }
    if (lower >= 0) // both in one category
        EXPECT_LT(upper, lower);
    TRefTreeItem a(QStringLiteral("-a"), rikCurlOption), b(QStringLiteral("-A"), rikCurlOption);
    EXPECT_TRUE(b < a);
    EXPECT_FALSE(a < b);
    TRefTreeItem ya(QStringLiteral("яблоко"), 1), be(QStringLiteral("Бета"), 1), al(QStringLiteral("альфа"), 1);
    EXPECT_TRUE(al < be);
    EXPECT_TRUE(be < ya);  // by code point "Бета" would come before "альфа"
    EXPECT_FALSE(be < al);
}

TEST_F(RefTree, QueryOfSeveralWordsNeedsThemInOneText)
{
    QTreeWidget tree;
    SetUpReferenceTree(&tree);
    QLabel label;
    const TRefTreeFill f = FillReferenceTree(&tree, nullptr, &label, QStringLiteral("table border"));
    EXPECT_GT(f.Items, 0);
    EXPECT_EQ(label.text(), QStringLiteral("%1 из 2797").arg(f.Items));
    // Every kept HTML tag has both words in one of its texts.
    QTreeWidgetItem* html = Top(tree, "HTML");
    ASSERT_NE(html, nullptr);
    int tags = 0;
    Walk(html, [&](QTreeWidgetItem* n) {
        if (RefNodeKind(n) != rikHTMLTag)
            return;
        ++tags;
        // The node shows the tag in angle brackets while the table holds the bare name in
        // capitals: "<table>" becomes "table>", then "table", then "TABLE".
        const QString name = n->text(ManualCol).mid(1).chopped(1).toUpper();
        for (const THTMLTags& r : HTMLTagTable) {
            if (r.Name != name)
                continue;
            const auto both = [](const QString& t) { return AllWordsContained(QStringLiteral("table border"), t); };
            // Each text must hold both words by itself: "table" in the name and "border" only
            // among the attributes would not do. A list is joined into one text first, so the
            // words may come from different lines of it.
            EXPECT_TRUE(both(r.Name) || both(r.Description.Items().join("\r\n")) ||
                        both(r.Attributes.Items().join("\r\n")) || both(r.Events.Items().join("\r\n")))
                << name.toStdString();
        }
    });
    EXPECT_GT(tags, 0);
    // No category without an item below it; counts not recomputed.
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        Walk(tree.topLevelItem(i), [&](QTreeWidgetItem* n) {
            // Leaves out items and the groups directly below them, such as "Атрибуты", which may
            // rightly hold no item. What remains are the categories.
            if (RefNodeKind(n) != 0 || (n->parent() && RefNodeKind(n->parent()) != 0))
                return;
            bool item = false;
            // The inner walk starts at the category itself, whose kind is 0, so only a node below
            // it can set the flag.
            Walk(n, [&](QTreeWidgetItem* m) { item = item || RefNodeKind(m) != 0; });
            EXPECT_TRUE(item) << n->text(ManualCol).toStdString();
        });
    if (QTreeWidgetItem* php = Top(tree, "PHP"))
        EXPECT_EQ(php->text(IncCnt2), QStringLiteral("4"));
}

// After a filter a group below a top node counts what is left in it; the
// top nodes keep the number of groups their build added.
TEST_F(RefTree, FilteredGroupsCountWhatIsLeft)
{
    QTreeWidget tree;
    SetUpReferenceTree(&tree);
    FillReferenceTree(&tree, nullptr, nullptr, QStringLiteral("strlen"));
    QTreeWidgetItem* php = Top(tree, "PHP");
    ASSERT_NE(php, nullptr);
    EXPECT_EQ(php->text(IncCnt2), QStringLiteral("4"));
    int groups = 0;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        Walk(tree.topLevelItem(i), [&](QTreeWidgetItem* n) {
            // Top nodes are passed over because their number is not that of their remaining
            // children. Groups inside items are checked along with the categories.
            if (!n->parent() || RefNodeKind(n) != 0)
                return;
            ++groups;
            EXPECT_EQ(n->text(IncCnt2), QString::number(n->childCount())) << n->text(ManualCol).toStdString();
        });
    EXPECT_GT(groups, 0);
}

TEST_F(RefTree, QueryIgnoresCaseByUnicode)
{
    QTreeWidget a, b;
    const TRefTreeFill fa = FillReferenceTree(&a, nullptr, nullptr, QStringLiteral("ТАБЛИЦА"));
    const TRefTreeFill fb = FillReferenceTree(&b, nullptr, nullptr, QStringLiteral("таблица"));
    EXPECT_GT(fa.Items, 0);
    EXPECT_EQ(fa.Items, fb.Items);
    EXPECT_TRUE(AllWordsContained(QStringLiteral("ТАБЛИЦА  border"), QStringLiteral("Таблица, BORDER")));
    // A query of blanks has no words to look for, so it matches any text.
    EXPECT_TRUE(AllWordsContained(QStringLiteral("   "), QStringLiteral("x")));
    EXPECT_FALSE(AllWordsContained(QStringLiteral("table\tborder"), QStringLiteral("table border")));
    // Split at single blanks only: a word keeps its inner tab.
    EXPECT_FALSE(AllWordsContained(QStringLiteral("a\t b"), QStringLiteral("a b")));
    // Only the ends of the whole query are trimmed: "\ta\t b" becomes "a\t b" and gives the words
    // "a\t" and "b", both found in "xa\tb".
    EXPECT_TRUE(AllWordsContained(QStringLiteral("\ta\t b"), QStringLiteral("xa\tb")));
    EXPECT_FALSE(AllWordsContained(QStringLiteral("a b"), QStringLiteral("a")));
}

TEST_F(RefTree, QueryThatMatchesNothingTellsAndLeavesTheTreeEmpty)
{
    QTreeWidget tree;
    QLabel label;
    // Must exist before the fill, because the message comes up while the fill runs.
    zkl::test::MessageRecorder boxes;
    // The tags are there to show that the message repeats the query as typed, markup included.
    const QString query = QStringLiteral("<b>zzqqxx</b> нет");
    const TRefTreeFill f = FillReferenceTree(&tree, nullptr, &label, query);
    EXPECT_EQ(f.Items, 0);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_EQ(label.text(), QStringLiteral("0 из 2797"));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Information);
    EXPECT_EQ(boxes.shown()[0].text,
              QStringLiteral("Не найдено ни одного элемента,\n\rсодержащего слова: \"%1\"!").arg(query));
}

TEST_F(RefTree, CancelStopsAtTheNextPassAndLeavesTheTreeEmpty)
{
    QTreeWidget tree;
    QLabel label;
    // A finished fill would write a total of 2797, so finding this text at the end shows that a
    // cancelled one reports no counts.
    label.setText(QStringLiteral("0 из 0"));
    bool cancel = false;
    int passes = 0;
    reftest::SetRefPumpInterval(0);
    reftest::SetRefPumpHook([&] {
        // The flag is set from within the running fill, which was given its address and has to
        // look at it again as it goes.
        if (++passes == 50)
            cancel = true;
    });
    const TRefTreeFill f = FillReferenceTree(&tree, nullptr, &label, QString(), &cancel);
    EXPECT_TRUE(f.Cancelled);
    // A row's members may still pass a few times; the rest of the build never runs.
    EXPECT_LT(passes, 1000);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_EQ(label.text(), QStringLiteral("0 из 0"));
    // The mark must be cleared on cancelling too, or the next fill of this tree would be refused.
    EXPECT_FALSE(ReferenceTreeFilling(&tree));
}

TEST_F(RefTree, ASecondFillOfTheSameTreeDuringAFillIsRefused)
{
    QTreeWidget tree;
    bool inner = false;
    TRefTreeFill nested;
    reftest::SetRefPumpInterval(0);
    reftest::SetRefPumpHook([&] {
        // The nested call could run the hook again; setting the flag before that call limits the
        // attempt to one.
        if (inner)
            return;
        inner = true;
        EXPECT_TRUE(ReferenceTreeFilling(&tree));
        // With its empty query this fill would report 2797 items if it were accepted, so 0 tells a
        // refusal apart. The outer fill must still finish with its own query.
        nested = FillReferenceTree(&tree, nullptr, nullptr, QString());
    });
    const TRefTreeFill f = FillReferenceTree(&tree, nullptr, nullptr, QStringLiteral("table"));
    EXPECT_EQ(nested.Items, 0);
    EXPECT_FALSE(f.Cancelled);
    EXPECT_GT(f.Items, 0);
}

TEST(RefTreeFind, FindChildByTextIsExact)
{
    QTreeWidgetItem root;
    root.addChild(new QTreeWidgetItem(QStringList{QStringLiteral("Текст")}));
    root.addChild(new QTreeWidgetItem(QStringList{QStringLiteral("текст")}));
    // The two children differ only in case, so a search that ignored case would stop at the first
    // and return child(0).
    EXPECT_EQ(FindChildByText(&root, QStringLiteral("текст")), root.child(1));
    EXPECT_EQ(FindChildByText(&root, QStringLiteral("ТЕКСТ")), nullptr);
    EXPECT_EQ(FindChildByText(nullptr, QStringLiteral("x")), nullptr);
}

// The code explorer's kinds share the image numbers: each has a picture of
// its own, as the reference's item kinds do.
TEST(RefTreeIcons, EveryExplorerKindHasItsOwnPicture)
{
    QList<quint64> seen;
    for (int kind : {25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 38}) {
        const QIcon icon = RefKindIcon(kind);
        // Stops the test here, since a null icon has no pixels to compare.
        ASSERT_FALSE(icon.isNull()) << kind;
        const QImage img = icon.pixmap(16, 16).toImage();
        quint64 sum = 0; // wraps, as a hash may
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                sum = sum * 31 + img.pixel(x, y);
        EXPECT_FALSE(seen.contains(sum)) << kind;
        seen << sum;
    }
}
