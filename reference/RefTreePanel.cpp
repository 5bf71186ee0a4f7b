/*
 * Turns clicks, keys, menu choices and drops on the reference trees into two requests, sent to
 * handlers set from outside: describe a node or insert its text. Describing goes through
 * tlManualsClick and inserting through tlManualsDblClick, whichever input asked for it. The menu
 * actions work on the tree remembered by SetPopupTree, so it has to be set before the menu opens.
 * Filling a tree lets pending events run, so input can arrive halfway; double clicks, drags and
 * the opening of the menu are refused until the fill ends.
 */
#include "reference/RefTreePanel.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QDropEvent>
#include <Qsci/qsciscintillabase.h>

#include "core/Routines.h"
#include "reference/RefTree.h"
#include "reference/RefTables.h"

namespace zkl {

namespace {
// Becomes null by itself when the tree is destroyed. A menu action triggered after that does
// nothing, because ExpandAllNodes, CollapseAllNodes and SingleSelectedNode return early on null.
QPointer<QTreeWidget> g_popupTree;
TreeDescribeHandler g_describe;
TreeInsertHandler g_insert;
// Nodes of this kind are not inserted by tlManualsDblClick, yet tlManualsClick still hands them to
// the describe handler.
constexpr int kCodeExplorerLineKind = 30;
} // namespace

QTreeWidget* PopupTree() { return g_popupTree.data(); }
void SetPopupTree(QTreeWidget* tree) { g_popupTree = tree; }
void SetTreeDescribeHandler(TreeDescribeHandler handler) { g_describe = std::move(handler); }
void SetTreeInsertHandler(TreeInsertHandler handler) { g_insert = std::move(handler); }

QEvent::Type TTreeBulkExpandEvent::Kind()
{
    // Registered once, at the first call, so all events of this class carry the same number and a
    // receiver can compare type() with Kind().
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void ExpandAllNodes(QTreeWidget* tree)
{
    if (!tree)
        return;
    tree->expandAll();
    // sendEvent delivers before it returns and takes no ownership, so the event may live on the
    // stack. Receivers find the tree already expanded.
    TTreeBulkExpandEvent e(true);
    QCoreApplication::sendEvent(tree, &e);
}

void CollapseAllNodes(QTreeWidget* tree)
{
    if (!tree)
        return;
    tree->collapseAll();
    TTreeBulkExpandEvent e(false);
    QCoreApplication::sendEvent(tree, &e);
}

QTreeWidgetItem* SingleSelectedNode(const QTreeWidget* tree)
{
    if (!tree)
        return nullptr;
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    return selected.size() == 1 ? selected.first() : nullptr;
}

void tlManualsClick(QTreeWidget* tree)
{
    QTreeWidgetItem* node = SingleSelectedNode(tree);
    const int kind = RefNodeKind(node);
    if (!g_describe)
        return;
    if (node && kind != rikCategory)
        g_describe(node->text(ManualCol), kind);
    else
        g_describe(QString(), -1);
}

void tlManualsDblClick(QTreeWidget* tree)
{
    QTreeWidgetItem* node = SingleSelectedNode(tree);
    if (!node)
        return;
    const int kind = RefNodeKind(node);
    if (kind == rikCategory || kind == kCodeExplorerLineKind)
        return;
    if (g_insert)
        g_insert(Unquote(node->text(ManualCol)));
}

// ---- drops on editors ----

TTreeDropOnEditors::TTreeDropOnEditors(QObject* parent)
    : QObject(parent)
{
}

void TTreeDropOnEditors::AddSourceTree(QTreeWidget* tree)
{
    // Entries are not taken out again: the pointer of a destroyed tree turns null and IsSourceTree
    // passes over it.
    if (tree)
        trees_.append(tree);
}

bool TTreeDropOnEditors::IsSourceTree(const QObject* source) const
{
    if (!source)
        return false; // a drag from another program
    for (const QPointer<QTreeWidget>& t : trees_)
        if (t && t.data() == source)
            return true;
    return false;
}

bool TTreeDropOnEditors::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application sees a great many events, so the type is tested first. The cast
    // below is valid only for these three types, whose classes derive from QDropEvent.
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    return HandleDrag(watched, drop, drop->source());
}

bool TTreeDropOnEditors::HandleDrag(QObject* watched, QDropEvent* drop, QObject* source)
{
    const QEvent::Type type = drop->type();
    if (!IsSourceTree(source))
        return false;
    // The editor's text area (its viewport) or the editor itself.
    const bool onEditor = qobject_cast<QsciScintillaBase*>(watched) ||
                          (watched->parent() && qobject_cast<QsciScintillaBase*>(watched->parent()));
    if (!onEditor)
        return false;
    // The cast holds because IsSourceTree has just matched this pointer with a registered
    // QTreeWidget.
    auto* tree = static_cast<QTreeWidget*>(source);
    if (ReferenceTreeFilling(tree)) {
        // Returning true keeps the refused drag from the editor, which would otherwise handle it
        // itself.
        drop->ignore();
        return true;
    }
    // Always a copy: after a drag that ends as a move, an item view removes the dragged rows.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    // Enter and move events only signal acceptance. The drop inserts what is selected in the
    // source tree; the dragged data is not read.
    if (type == QEvent::Drop)
        tlManualsDblClick(tree);
    return true;
}

// ---- the docked tree ----

TManualsTree::TManualsTree(QTreeWidget* tree, QObject* parent)
    : QObject(parent), tlManuals(tree)
{
    SetUpReferenceTree(tree);
    tree->setFocusPolicy(Qt::ClickFocus); // no tab stop
    // A double click inserts the node, so it must not open or close it as well.
    tree->setExpandsOnDoubleClick(false);
    tree->setDragEnabled(true);
    tree->setDragDropMode(QAbstractItemView::DragOnly);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Key events reach the tree itself and mouse events its viewport, so both need the filter.
    tree->installEventFilter(this);
    viewport_ = tree->viewport();
    viewport_->installEventFilter(this);

    pmManual = new QMenu(tree);
    dxExpandManual = pmManual->addAction(QStringLiteral("Развернуть все"));
    dxExpandManual->setIcon(QIcon::fromTheme(QStringLiteral("view-list-tree")));
    dxCollapseManual = pmManual->addAction(QStringLiteral("Свернуть все"));
    dxCollapseManual->setIcon(QIcon::fromTheme(QStringLiteral("view-list-details")));
    pmManual->addSeparator();
    dxInsFromManual = pmManual->addAction(QStringLiteral("&Вставить в редактор"));
    dxInsFromManual->setIcon(QIcon::fromTheme(QStringLiteral("edit-paste")));
    dxExpandManual->setObjectName(QStringLiteral("dxExpandManual"));
    dxCollapseManual->setObjectName(QStringLiteral("dxCollapseManual"));
    dxInsFromManual->setObjectName(QStringLiteral("dxInsFromManual"));
    connect(dxExpandManual, &QAction::triggered, this, &TManualsTree::dxExpandManualClick);
    connect(dxCollapseManual, &QAction::triggered, this, &TManualsTree::dxCollapseManualClick);
    connect(dxInsFromManual, &QAction::triggered, this, &TManualsTree::dxInsFromManualClick);

    // A click describes even during a fill, while a double click inserts only when none is
    // running.
    connect(tree, &QTreeWidget::itemClicked, this, [this] { tlManualsClick(tlManuals); });
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!Filling())
            tlManualsDblClick(tlManuals);
    });
    connect(tree, &QWidget::customContextMenuRequested, this, &TManualsTree::tlManualsMouseDown);
}

bool TManualsTree::Filling() const { return ReferenceTreeFilling(tlManuals); }

void TManualsTree::Fill(QProgressBar* progress)
{
    FillReferenceTree(tlManuals, progress, nullptr, QString());
}

void TManualsTree::tlManualsMouseDown(const QPoint& pos)
{
    if (Filling())
        return;
    // popup() returns at once and the actions run later, reading PopupTree() then, so the tree is
    // recorded first.
    SetPopupTree(tlManuals);
    for (QAction* a : CodeExplorerItems)
        a->setVisible(false);
    pmManual->popup(tlManuals->viewport()->mapToGlobal(pos));
}

void TManualsTree::dxExpandManualClick() { ExpandAllNodes(PopupTree()); }
void TManualsTree::dxCollapseManualClick() { CollapseAllNodes(PopupTree()); }
void TManualsTree::dxInsFromManualClick() { tlManualsDblClick(PopupTree()); }

bool TManualsTree::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport_) {
        // No drag out of a tree that is still being filled.
        if (event->type() == QEvent::MouseMove && Filling())
            return true;
        return false;
    }
    if (watched != tlManuals)
        return false;
    // The filter sees a press before the tree has moved its selection, so describing waits for the
    // release, when the new node is selected. Releases made by auto-repeat are skipped: holding an
    // arrow key describes just the node it stops on.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        QTreeWidgetItem* node = SingleSelectedNode(tlManuals);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Ctrl+Enter inserts like a double click, plain Enter describes like a click. Both are
            // consumed, so the tree does not act on them too.
            if (key->modifiers() & Qt::ControlModifier) {
                if (!Filling())
                    tlManualsDblClick(tlManuals);
            } else {
                tlManualsClick(tlManuals);
            }
            return true;
        case Qt::Key_Right:
            // Expanding is the whole step: passed on, the key would also
            // move to the first child. An open node passes it (to its child).
            if (node && node->childCount() > 0 && !node->isExpanded()) {
                node->setExpanded(true);
                return true;
            }
            break;
        case Qt::Key_Left:
            // On an open node the first press only closes it. The next one passes through, and the
            // tree's own handling moves to the parent.
            if (node && node->childCount() > 0 && node->isExpanded()) {
                node->setExpanded(false);
                return true;
            }
            break;
        default:
            break;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        // Moving through the tree with the keyboard describes each node.
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
            tlManualsClick(tlManuals);
    }
    return false;
}

} // namespace zkl
