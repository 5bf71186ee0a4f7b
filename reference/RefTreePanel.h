#pragma once
// The docked reference tree of the main window (tlManuals) and what the
// reference trees share: the tree the shared pop-up menu acts on, expanding
// and collapsing, describing the selected node and inserting it into the
// document.
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QDropEvent;
class QMenu;
class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace zkl {

// The tree for which the shared pop-up menu was last opened; null once that
// tree is gone (a closed References dialog's tree included).
QTreeWidget* PopupTree();
void SetPopupTree(QTreeWidget* tree);

void ExpandAllNodes(QTreeWidget* tree);
void CollapseAllNodes(QTreeWidget* tree);
// Sent to a tree after ExpandAllNodes or CollapseAllNodes: the widget
// reports no single node then, and a panel that keeps its own expanded
// states learns of it here.
class TTreeBulkExpandEvent : public QEvent {
public:
    explicit TTreeBulkExpandEvent(bool expanded) : QEvent(Kind()), Expanded(expanded) {}
    static QEvent::Type Kind();
    bool Expanded;
};

// The one node selected in the tree, or null when none or several are.
QTreeWidgetItem* SingleSelectedNode(const QTreeWidget* tree);

// Wired by the main window: describing a node in the description panel
// (text and kind; kind -1 when nothing is to be described, the panel still
// resets its count) and inserting a text at the caret of the active document.
using TreeDescribeHandler = std::function<void(const QString& text, int kind)>;
using TreeInsertHandler = std::function<void(const QString& text)>;
void SetTreeDescribeHandler(TreeDescribeHandler handler);
void SetTreeInsertHandler(TreeInsertHandler handler);

// Describes the tree's one selected item node (tlManualsClick).
void tlManualsClick(QTreeWidget* tree);
// Inserts the tree's one selected node, unquoted, unless it is a category
// or a code explorer line node (tlManualsDblClick).
void tlManualsDblClick(QTreeWidget* tree);

// Lets the program's editors take nodes dragged from the given trees (the
// reference tree and the code explorer tree): a drop inserts the source
// tree's selected node at the caret (tlManualsDblClick). Drags of anything
// else reach the editors as before. Installed once on the application.
class TTreeDropOnEditors : public QObject {
    Q_OBJECT
public:
    explicit TTreeDropOnEditors(QObject* parent = nullptr);
    void AddSourceTree(QTreeWidget* tree);
    // Whether a drag from this source may be dropped on an editor.
    bool IsSourceTree(const QObject* source) const;
    // A drag event reaching `watched` from `source` (null: another program);
    // true when it was taken here (a tree node over an editor).
    bool HandleDrag(QObject* watched, QDropEvent* event, QObject* source);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPointer<QTreeWidget>> trees_;
};

// The handlers of the docked reference tree: keys, clicks, the pop-up
// menu pmManual and drags, refused while the tree is being filled.
class TManualsTree : public QObject {
    Q_OBJECT
public:
    explicit TManualsTree(QTreeWidget* tree, QObject* parent = nullptr);

    QTreeWidget* tlManuals;
    QMenu* pmManual;
    QAction* dxExpandManual;
    QAction* dxCollapseManual;
    QAction* dxInsFromManual;
    // Items the code explorer adds to pmManual; hidden on this tree.
    QList<QAction*> CodeExplorerItems;

    // The start-up fill: the whole reference, no query.
    void Fill(QProgressBar* progress);

    void tlManualsMouseDown(const QPoint& pos);
    void dxExpandManualClick();
    void dxCollapseManualClick();
    void dxInsFromManualClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Filling() const;
    // The tree's viewport as it was watched: compared, never called, since
    // its events still come while the tree is being destroyed.
    QObject* viewport_ = nullptr;
};

} // namespace zkl
