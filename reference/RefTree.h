#pragma once
// The reference tree: eleven language nodes with their groups, categories
// and items, built from the reference tables into a two-column tree
// (text, child count), optionally filtered by the words of a query. The
// docked reference panel and the References dialog both show one.
#include <QIcon>
#include <QString>
#include <QTreeWidgetItem>

class QLabel;
class QProgressBar;
class QTreeWidget;

namespace zkl {

// Columns of a reference tree: ManualCol (the text) and IncCnt2 (the count).
inline constexpr int ManualCol = 0;
inline constexpr int IncCnt2 = 1;

// A node that sorts by the Russian collation, letter case ignored, with the
// code points breaking ties, so equal-looking texts ("-a", "-A") always
// stand in the same order.
class TRefTreeItem : public QTreeWidgetItem {
public:
    TRefTreeItem(const QString& text, int kind);
    bool operator<(const QTreeWidgetItem& other) const override;
};

// The TRefItemKind of a node (0 for language, group and category nodes).
int RefNodeKind(const QTreeWidgetItem* node);
// The image of a kind, standing in for the image list ilManuals.
QIcon RefKindIcon(int kind);
// Prepares a tree for reference nodes: two columns, no header, several
// nodes selectable, the count column narrow.
void SetUpReferenceTree(QTreeWidget* tree);

struct TRefTreeFill {
    int Items = 0;  // item nodes added
    int Total = 0;  // item nodes of the full tree
    bool Cancelled = false;
};

// Rebuilds the tree. With a query, only the rows whose texts contain all its
// words (in one text) are added and branches without items are pruned; a
// query that finds nothing is told in an information box. Lets pending
// events run while it works; it stops at the next pass when *cancel has been
// set (or the tree has gone), leaving the tree empty.
TRefTreeFill FillReferenceTree(QTreeWidget* tree, QProgressBar* progress, QLabel* count, const QString& query,
                               const bool* cancel = nullptr);
// Whether some fill is running on this tree right now.
bool ReferenceTreeFilling(const QTreeWidget* tree);

// Every blank-separated word of the query occurs in the text, case folded.
bool AllWordsContained(const QString& query, const QString& text);
// The first child with exactly this text, or null.
QTreeWidgetItem* FindChildByText(QTreeWidgetItem* node, const QString& text);
// Removes every node of the category kind below which no item lies.
void PruneReferenceTree(QTreeWidget* tree, int categoryKind);

} // namespace zkl
