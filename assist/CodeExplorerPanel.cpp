#include "assist/CodeExplorerPanel.h"

#include <QAction>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "core/Routines.h"
#include "assist/CodeExplorerThread.h"
#include "platform/MessageBox.h"
#include "reference/RefTree.h"
#include "reference/RefTreePanel.h"

namespace zkl {

namespace {

UrlOpener& Opener()
{
    static UrlOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

// Paints rows in the colours of the FailPaths rule.
class TExplorerDelegate : public QStyledItemDelegate {
public:
    TExplorerDelegate(TCodeExplorerPanel* panel, QObject* parent)
        : QStyledItemDelegate(parent), panel_(panel)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        auto* node = static_cast<TExplorerNode*>(
            index.siblingAtColumn(0).data(ExplorerNodeRole).value<void*>());
        if (!node)
            return;
        if (index.column() == 1 && node->IsGroup())
            option->font.setBold(true);
        if (option->state & QStyle::State_Selected)
            return;
        const QColor c = panel_->RowColor(node);
        if (c.isValid())
            option->palette.setColor(QPalette::Text, c);
    }

private:
    TCodeExplorerPanel* panel_;
};

// A row of the tree widget that shows its explorer node as it is: nothing
// is copied into the item, so a refill of many thousand rows stays quick.
class TExplorerItem : public QTreeWidgetItem {
public:
    explicit TExplorerItem(TExplorerNode* node)
        : QTreeWidgetItem(UserType), node_(node)
    {
    }
    QVariant data(int column, int role) const override
    {
        if (column == 0) {
            switch (role) {
            case Qt::DisplayRole:
                return node_->Caption;
            case Qt::DecorationRole:
                return RefKindIcon(node_->StateIndex);
            case ExplorerKindRole:
                return node_->StateIndex;
            case ExplorerNodeRole:
                return QVariant::fromValue<void*>(node_);
            default:
                break;
            }
        } else if (column == 1 && role == Qt::DisplayRole) {
            return node_->IncCnt();
        }
        return QTreeWidgetItem::data(column, role);
    }

private:
    TExplorerNode* node_;
};

} // namespace

void SetUrlOpener(UrlOpener opener)
{
    Opener() = opener ? std::move(opener)
                      : UrlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); });
}

QUrl ExplorerAddressUrl(const QString& caption)
{
    QString text = TrimText(StripFirstLast(caption));
    if (caption.size() < 2 || !caption.startsWith(u'"') || !caption.endsWith(u'"'))
        text = TrimText(Unquote(caption));
    if (text.isEmpty())
        return QUrl();
    // "www.x.com" counts as an address; the system needs its scheme.
    if (!text.contains(QStringLiteral("://")) && !text.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive))
        text = QStringLiteral("http://") + text;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid()
        || (scheme != u"http" && scheme != u"https" && scheme != u"ftp" && scheme != u"mailto"))
        return QUrl();
    return url;
}

TCodeExplorerPanel::TCodeExplorerPanel(QTreeWidget* tree, TCodeExplorerHost host, QObject* parent)
    : QObject(parent), tlCodeExplorer(tree), tree_(CodeExplorerTree()), host_(std::move(host))
{
    tree->setColumnCount(2);
    tree->setHeaderHidden(true);
    tree->setSortingEnabled(false); // the model is sorted already
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setExpandsOnDoubleClick(false);
    tree->setDragEnabled(true);
    tree->setDragDropMode(QAbstractItemView::DragOnly);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    tree->setMouseTracking(true);
    tree->setColumnWidth(0, 180);
    tree->setColumnWidth(1, 20);
    tree->setItemDelegate(new TExplorerDelegate(this, tree));
    tree->installEventFilter(this);
    tree->viewport()->installEventFilter(this);
    connect(tree, &QTreeWidget::customContextMenuRequested, this,
            &TCodeExplorerPanel::tlCodeExplorerMouseDown);
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { tlCodeExplorerDblClick(); });
    connect(tree, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* i) {
        if (TExplorerNode* n = NodeOf(i))
            n->Expanded = true;
    });
    connect(tree, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* i) {
        if (TExplorerNode* n = NodeOf(i))
            n->Expanded = false;
    });
    tree_.Clear();
    Rebuild();
}

void TCodeExplorerPanel::AttachPopupMenu(QMenu* menu, QList<QAction*>* codeExplorerItems)
{
    menu_ = menu;
    if (!menu)
        return;
    QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    dxGoToEntered = new QAction(QStringLiteral("Перейти на в&хождение"), menu);
    dxOpenFile = new QAction(QStringLiteral("&Перейти на файл"), menu);
    dxGoToAddr = new QAction(QStringLiteral("Перейти по &адресу"), menu);
    menu->insertActions(first, {dxGoToEntered, dxOpenFile, dxGoToAddr});
    connect(dxGoToEntered, &QAction::triggered, this, [this] { dxGoToEnteredClick(); });
    connect(dxOpenFile, &QAction::triggered, this, [this] { dxOpenFileClick(); });
    connect(dxGoToAddr, &QAction::triggered, this, [this] { dxGoToAddrClick(); });
    if (codeExplorerItems)
        *codeExplorerItems << dxGoToEntered << dxOpenFile << dxGoToAddr;
}

TExplorerNode* TCodeExplorerPanel::NodeOf(const QTreeWidgetItem* item)
{
    return item ? static_cast<TExplorerNode*>(item->data(0, ExplorerNodeRole).value<void*>())
                : nullptr;
}

TExplorerNode* TCodeExplorerPanel::SingleSelectedNode() const
{
    const QList<QTreeWidgetItem*> sel = tlCodeExplorer->selectedItems();
    return sel.size() == 1 ? NodeOf(sel.first()) : nullptr;
}

void TCodeExplorerPanel::SaveExpandedToModel()
{
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        if (TExplorerNode* n = NodeOf(item))
            n->Expanded = item->isExpanded();
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < tlCodeExplorer->topLevelItemCount(); ++i)
        walk(tlCodeExplorer->topLevelItem(i));
}

void TCodeExplorerPanel::Rebuild()
{
    tlCodeExplorer->clear();
    // Items are built outside the widget and handed over in one insertion:
    // an item already in the widget reports every change to the view.
    QList<QTreeWidgetItem*> expanded;
    std::function<QTreeWidgetItem*(TExplorerNode*)> make = [&](TExplorerNode* n) {
        // Shown as plain text: the captions come from the document.
        auto* item = new TExplorerItem(n);
        if (n->Expanded)
            expanded << item;
        if (!n->Children.empty()) {
            QList<QTreeWidgetItem*> children;
            children.reserve(qsizetype(n->Children.size()));
            for (const auto& c : n->Children)
                children << make(c.get());
            item->addChildren(children);
        }
        return item;
    };
    QList<QTreeWidgetItem*> tops;
    for (int i = 0; i < tree_.TopCount(); ++i)
        tops << make(tree_.Top(i));
    tlCodeExplorer->addTopLevelItems(tops);
    // New items are collapsed: only the expanded ones need telling.
    for (QTreeWidgetItem* item : std::as_const(expanded))
        item->setExpanded(true);
}

void TCodeExplorerPanel::FillExplorerTree(const QList<TCodeExplRec>& records, const QString& docFile)
{
    // A jump or an insertion raised the flag: keep the tree (and the user's
    // place in it) once, but only while it shows the same document.
    const bool skip = host_.TakeSkipRefresh && host_.TakeSkipRefresh();
    if (skip && docFile == tree_.DocFile() && !tree_.IsEmpty())
        return;
    const int top = tlCodeExplorer->verticalScrollBar()->value();
    tlCodeExplorer->setUpdatesEnabled(false);
    SaveExpandedToModel();
    // The rows read their nodes: they go before the nodes are replaced.
    tlCodeExplorer->clear();
    tree_.Fill(records, docFile, host_.CollapseCats ? host_.CollapseCats() : true);
    Rebuild();
    tlCodeExplorer->verticalScrollBar()->setValue(top);
    tlCodeExplorer->setUpdatesEnabled(true);
}

void TCodeExplorerPanel::tlCodeExplorerDblClick()
{
    TExplorerNode* n = SingleSelectedNode();
    if (!n || n->IsGroup())
        return;
    if (host_.PushPositionHistory)
        host_.PushPositionHistory(n->PathOrCaption, n->Line, n->Col);
    if (host_.JumpToPosition)
        host_.JumpToPosition(n->Line, n->PathOrCaption, n->Col, 0, true);
}

void TCodeExplorerPanel::dxOpenFileClick()
{
    const QString key = host_.ActiveDocKey ? host_.ActiveDocKey() : QString();
    if (key.isEmpty() || (host_.ActiveDocUnnamed && host_.ActiveDocUnnamed()))
        return;
    const QList<QTreeWidgetItem*> sel = tlCodeExplorer->selectedItems();
    if (sel.isEmpty())
        return;
    TExplorerNode* n = NodeOf(sel.first());
    if (!n)
        return;
    if (n->Additional.isEmpty()) {
        ShowMessage(MsgKind::Warning, QStringLiteral("Файл не найден!"), MsgButtons::Ok);
        return;
    }
    if (host_.PushPositionHistory)
        host_.PushPositionHistory(n->Additional, 1, 1);
    if (host_.OpenDocument)
        host_.OpenDocument(n->Additional);
}

void TCodeExplorerPanel::dxGoToAddrClick()
{
    const QString key = host_.ActiveDocKey ? host_.ActiveDocKey() : QString();
    if (key.isEmpty())
        return;
    const QList<QTreeWidgetItem*> sel = tlCodeExplorer->selectedItems();
    if (sel.isEmpty())
        return;
    const QUrl url = ExplorerAddressUrl(sel.first()->text(0));
    if (url.isValid())
        Opener()(url);
}

void TCodeExplorerPanel::tlCodeExplorerMouseDown(const QPoint& pos)
{
    SetPopupTree(tlCodeExplorer);
    if (!menu_)
        return;
    TExplorerNode* one = SingleSelectedNode();
    if (dxGoToEntered)
        dxGoToEntered->setVisible(true);
    if (dxOpenFile)
        dxOpenFile->setVisible(one && one->StateIndex == ExplorerImage::File
                               && !one->Additional.isEmpty());
    if (dxGoToAddr)
        dxGoToAddr->setVisible(one
                               && (one->StateIndex == ExplorerImage::Address
                                   || one->StateIndex == ExplorerImage::MailAddress)
                               && !one->Caption.isEmpty());
    menu_->popup(tlCodeExplorer->viewport()->mapToGlobal(pos));
}

void TCodeExplorerPanel::tlCodeExplorerMouseMove(const QPoint& pos)
{
    if (!host_.ShowDeclaration)
        return;
    host_.ShowDeclaration(QString());
    TExplorerNode* n = NodeOf(tlCodeExplorer->itemAt(pos));
    if (!n)
        return;
    const QString lower = n->Additional.toLower();
    if (lower.contains(u"function") || lower.contains(u"sub"))
        host_.ShowDeclaration(n->Additional);
}

QColor TCodeExplorerPanel::RowColor(const TExplorerNode* n) const
{
    if (!n || n->IsGroup() || !host_.FailPaths || !host_.FailPaths())
        return QColor();
    using namespace ExplorerImage;
    const int img = n->StateIndex;
    if (img == File || img == ImageFile || img == ArchiveFile) {
        if (n->Additional.isEmpty())
            return QColor(Qt::red);
        if (img != File)
            return tlCodeExplorer->palette().color(QPalette::Highlight);
        return QColor();
    }
    const QString key = host_.ActiveDocKey ? host_.ActiveDocKey() : QString();
    // Paths compare exactly, as this system's file names do.
    if (!key.isEmpty() && n->PathOrCaption != key)
        return QColor(0xAB, 0xAB, 0xAB);
    return QColor();
}

bool TCodeExplorerPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tlCodeExplorer && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (k->modifiers() & Qt::ControlModifier)
                tlManualsDblClick(tlCodeExplorer);
            else
                tlCodeExplorerDblClick();
            return true;
        }
    } else if (watched == tlCodeExplorer->viewport() && event->type() == QEvent::MouseMove) {
        tlCodeExplorerMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
    }
    return QObject::eventFilter(watched, event);
}

TCodeExplorerPanel* ConnectCodeExplorer(TCodeExplorerThread* thread, QTreeWidget* tree,
                                        TCodeExplorerHost host, QMenu* pmManual,
                                        QList<QAction*>* codeExplorerItems)
{
    auto* panel = new TCodeExplorerPanel(tree, std::move(host), tree);
    panel->AttachPopupMenu(pmManual, codeExplorerItems);
    if (thread)
        QObject::connect(thread, &TCodeExplorerThread::PassCompleted, panel,
                         &TCodeExplorerPanel::FillExplorerTree);
    return panel;
}

} // namespace zkl
