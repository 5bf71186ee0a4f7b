// The docked reference tree: describing, inserting, keys and the pop-up
// menu, and what is refused while the tree is being filled.
#include <gtest/gtest.h>

#include <QMenu>
#include <QProgressBar>
#include <QTest>
#include <QTreeWidget>

#include "RefUiEnv.h"
#include "reference/RefTree.h"
#include "reference/RefTreePanel.h"

using namespace zkl;
using zkl::test::RefUi;

namespace {

// Holds a filled tree and records what its handlers pass on, so the tests need no main window,
// panel or editor.
class ManualsTree : public RefUi {
protected:
    void SetUp() override
    {
        tree = new QTreeWidget;
        panel = new TManualsTree(tree, tree);
        panel->Fill(nullptr);
        tree->show();
        // Each request is kept as "text|kind", so "<table>|1" is the tag and "|-1" means that
        // there is no single item to describe.
        SetTreeDescribeHandler([this](const QString& text, int kind) { described << QStringLiteral("%1|%2").arg(text).arg(kind); });
        SetTreeInsertHandler([this](const QString& text) { inserted << text; });
    }
    // The handlers write into this fixture, so they are removed before the tree goes. The base
    // class cleans up last.
    void TearDown() override
    {
        SetTreeDescribeHandler({});
        SetTreeInsertHandler({});
        delete tree;
        RefUi::TearDown();
    }
    QTreeWidgetItem* Node(const QString& text)
    {
        return tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, ManualCol).value(0);
    }
    // Makes the node both current and the only selected one, since key presses start from the
    // current item and the handlers look at the selection. The node must not be null.
    void SelectOnly(QTreeWidgetItem* node)
    {
        tree->clearSelection();
        tree->setCurrentItem(node);
        node->setSelected(true);
    }
    QTreeWidget* tree = nullptr;
    TManualsTree* panel = nullptr;
    QStringList described, inserted;
};

} // namespace

TEST_F(ManualsTree, ClickDescribesOneItemNodeOnly)
{
    QTreeWidgetItem* table = Node(QStringLiteral("<table>"));
    ASSERT_NE(table, nullptr);
    SelectOnly(table);
    tlManualsClick(tree);
    SelectOnly(table->parent());
    tlManualsClick(tree);
    table->setSelected(true); // two nodes selected
    tlManualsClick(tree);
    // The category and the double selection both give an empty text with kind -1, which the
    // description panel takes as "keep what is shown".
    EXPECT_EQ(described, (QStringList{QStringLiteral("<table>|1"), QStringLiteral("|-1"), QStringLiteral("|-1")}));
}

TEST_F(ManualsTree, InsertionTakesTheNodeTextUnquoted)
{
    SelectOnly(Node(QStringLiteral("strlen()")));
    tlManualsDblClick(tree);
    SelectOnly(Node(QStringLiteral("<table>")));
    tlManualsDblClick(tree);
    SelectOnly(Node(QStringLiteral("<table>"))->parent());
    tlManualsDblClick(tree); // a category inserts nothing
    // The angle brackets belong to the text of this item, which goes in whole like any other.
    SelectOnly(Node(QStringLiteral("<значение не требуется>")));
    tlManualsDblClick(tree); // an item node: inserted as it stands
    // One quote mark is taken off at each end, even when the two differ, and the blank inside
    // stays: "x y" is inserted.
    auto* quoted = new TRefTreeItem(QStringLiteral("\"x y'"), rikAttrValue);
    tree->addTopLevelItem(quoted);
    SelectOnly(quoted);
    tlManualsDblClick(tree);
    // Kind 30 marks a line node, which inserts nothing. Six double clicks therefore leave four
    // texts, as the category gave none either.
    auto* line = new TRefTreeItem(QStringLiteral("12"), 30);
    tree->addTopLevelItem(line);
    SelectOnly(line);
    tlManualsDblClick(tree); // a code explorer line node
    EXPECT_EQ(inserted, (QStringList{QStringLiteral("strlen()"), QStringLiteral("<table>"),
                                     QStringLiteral("<значение не требуется>"), QStringLiteral("x y")}));
}

TEST_F(ManualsTree, EnterDescribesCtrlEnterInserts)
{
    SelectOnly(Node(QStringLiteral("strlen()")));
    QTest::keyClick(tree, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(inserted, QStringList{QStringLiteral("strlen()")});
    inserted.clear();
    // Both records are emptied so that the checks below see only what the plain Enter causes.
    described.clear();
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_TRUE(inserted.isEmpty());
    EXPECT_FALSE(described.isEmpty());
    EXPECT_TRUE(described.first().startsWith(QStringLiteral("strlen()|5")));
}

TEST_F(ManualsTree, RightArrowExpandsOneStep)
{
    QTreeWidgetItem* html = Node(QStringLiteral("HTML"));
    SelectOnly(html);
    ASSERT_FALSE(html->isExpanded());
    QTest::keyClick(tree, Qt::Key_Right);
    EXPECT_TRUE(html->isExpanded());
    EXPECT_EQ(tree->currentItem(), html); // not moved on to the first child
    // One press of Left undoes one press of Right, and the current node stays the same in both
    // directions.
    QTest::keyClick(tree, Qt::Key_Left);
    EXPECT_FALSE(html->isExpanded());
    EXPECT_EQ(tree->currentItem(), html);
}

TEST_F(ManualsTree, PopupMenuActsOnItsTreeAndHidesExplorerItems)
{
    // An extra action stands in for the code explorer's items, which share this menu but must not
    // show over the reference tree.
    QAction* explorer = panel->pmManual->addAction(QStringLiteral("explorer"));
    panel->CodeExplorerItems << explorer;
    panel->tlManualsMouseDown(QPoint(5, 5));
    EXPECT_EQ(PopupTree(), tree);
    EXPECT_FALSE(explorer->isVisible());
    // The menu is closed before its actions are triggered, as they work on the tree remembered
    // when it opened.
    panel->pmManual->close();
    panel->dxExpandManual->trigger();
    EXPECT_TRUE(Node(QStringLiteral("HTML"))->isExpanded());
    panel->dxCollapseManual->trigger();
    EXPECT_FALSE(Node(QStringLiteral("HTML"))->isExpanded());
    SelectOnly(Node(QStringLiteral("strlen()")));
    panel->dxInsFromManual->trigger();
    EXPECT_EQ(inserted, QStringList{QStringLiteral("strlen()")});
}

TEST_F(ManualsTree, NothingIsInsertedOrPoppedUpWhileTheTreeFills)
{
    SelectOnly(Node(QStringLiteral("strlen()")));
    int passes = 0;
    reftest::SetRefPumpInterval(0);
    reftest::SetRefPumpHook([&] {
        // Acts once, on the sixth pass, when the fill has begun but is not finished. The counter
        // moves on at every pass, so passes above 5 at the end proves that this point was reached.
        if (passes++ != 5)
            return;
        ASSERT_TRUE(ReferenceTreeFilling(tree));
        QTest::keyClick(tree, Qt::Key_Return, Qt::ControlModifier);
        panel->tlManualsMouseDown(QPoint(5, 5));
        reftest::SetRefPumpInterval(20); // the rest of the fill at normal pace
    });
    // The remembered tree is cleared first, so that null after the fill means the menu was
    // refused.
    SetPopupTree(nullptr);
    panel->Fill(nullptr);
    EXPECT_GT(passes, 5);
    EXPECT_TRUE(inserted.isEmpty());
    EXPECT_EQ(PopupTree(), nullptr);
}

TEST(TreeDropOnEditors, OnlyTheRegisteredTreesMayDropOnEditors)
{
    TTreeDropOnEditors filter;
    auto* tree = new QTreeWidget;
    QTreeWidget other;
    filter.AddSourceTree(tree);
    EXPECT_TRUE(filter.IsSourceTree(tree));
    EXPECT_FALSE(filter.IsSourceTree(&other));
    EXPECT_FALSE(filter.IsSourceTree(nullptr));
    // The tree is destroyed while still registered. The filter has to drop the address with it,
    // because a later widget could be given the same one and pass for a source.
    delete tree;
    EXPECT_FALSE(filter.IsSourceTree(tree)); // a destroyed tree is forgotten
}
