#include "assist/CodeExplorerPanel.h"

#include <QAction>
#include <QApplication>
#include "platform/OpenAddress.h"
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QThreadPool>
#include <QTreeWidget>
#include <utility>

#include "core/Routines.h"
#include "assist/CodeExplorerThread.h"
#include "platform/MemoryTrim.h"
#include "platform/MessageBox.h"
#include "reference/RefTree.h"
#include "reference/RefTreePanel.h"

namespace zkl {

namespace {

UrlOpener& Opener()
{
    static UrlOpener opener = [](const QUrl& url) { return OpenAddress(url, QApplication::activeWindow()); };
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
    TExplorerNode* Node() const { return node_; }
    void SetNode(TExplorerNode* node) { node_ = node; }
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
                      : UrlOpener([](const QUrl& url) { return OpenAddress(url, QApplication::activeWindow()); });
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
    // Every row is one line of text with a small icon: a big open group is
    // laid out without measuring each row.
    tree->setUniformRowHeights(true);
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
    viewport_ = tree->viewport();
    viewport_->installEventFilter(this);
    connect(tree, &QTreeWidget::customContextMenuRequested, this,
            &TCodeExplorerPanel::tlCodeExplorerMouseDown);
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { tlCodeExplorerDblClick(); });
    // The nodes keep the expanded state as the user changes it, so a refill
    // never has to ask the widget row by row.
    connect(tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* i) {
        if (TExplorerNode* n = NodeOf(i))
            n->Expanded = true;
        if (installing_)
            return;
        ++expandSerial_;
        if (pending_) {
            const auto it = pending_->ByItem.constFind(i);
            if (it != pending_->ByItem.cend())
                AttachEntry(*it);
        }
    });
    connect(tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* i) {
        if (TExplorerNode* n = NodeOf(i))
            n->Expanded = false;
        if (!installing_)
            ++expandSerial_;
    });
    tree->clear();
    tree_.Clear();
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

namespace {
// Frees what a refill no longer needs without holding the main thread:
// the rows are out of every widget by then, the nodes out of every tree.
void DisposeOffThread(std::shared_ptr<TExplorerView> view)
{
    if (!view)
        return;
    QThreadPool::globalInstance()->start([view = std::move(view)]() mutable {
        // A big tree leaves the allocator holding its memory; give it back.
        std::size_t nodes = std::size_t(view->Records.size());
        if (view->Tree) {
            std::function<void(const TExplorerNode&)> count = [&](const TExplorerNode& n) {
                nodes += n.Children.size() + n.Occurrences.size();
                for (const auto& c : n.Children)
                    count(*c);
            };
            for (int i = 0; i < view->Tree->TopCount(); ++i)
                count(*view->Tree->Top(i));
        }
        view.reset();
        if (nodes > kTrimAfterNodes)
            ReturnFreedMemory();
    });
}
} // namespace

TExplorerView::~TExplorerView()
{
    qDeleteAll(Rows);
}

TPendingRows::~TPendingRows()
{
    for (Entry& e : Entries)
        for (qsizetype i = e.Attached; i < e.Children.size(); ++i)
            delete e.Children[i];
}

namespace {
// A node whose child rows wait: its row shows the expander meanwhile.
void AddPendingEntry(TPendingRows& p, QTreeWidgetItem* item, TExplorerNode* n)
{
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    p.ByItem.insert(item, p.Entries.size());
    p.Entries.push_back({item, n, {}, 0, false});
}

// Makes the child rows of an entry (and the occurrence nodes they show);
// those with children of their own wait in turn (their entries follow their
// parent's).
void BuildEntry(TPendingRows& p, size_t entry, const TExplorerTree& tree)
{
    if (p.Entries[entry].Built)
        return;
    TExplorerNode* n = p.Entries[entry].Node;
    tree.MakeOccurrences(n);
    QList<QTreeWidgetItem*> children;
    children.reserve(qsizetype(n->Children.size()));
    for (const auto& c : n->Children) {
        auto* item = new TExplorerItem(c.get());
        if (c->HasChildren())
            AddPendingEntry(p, item, c.get());
        children << item;
    }
    TPendingRows::Entry& e = p.Entries[entry];
    e.Children = std::move(children);
    e.Built = true;
}
} // namespace

std::shared_ptr<TExplorerView> BuildExplorerView(const QList<TCodeExplRec>& records,
                                                 const QString& docFile, bool collapseCats,
                                                 const QList<TExpandedCats>& saved,
                                                 const std::function<bool()>& stale,
                                                 bool deferHidden)
{
    auto view = std::make_shared<TExplorerView>();
    view->Records = records;
    view->DocFile = docFile;
    view->Tree = std::make_unique<TExplorerTree>();
    // A big tree keeps its occurrences compact: a closed item makes none.
    view->Tree->FillWith(records, docFile, collapseCats, saved, stale, deferHidden);
    if (stale && stale())
        return nullptr;
    view->Captions = std::make_shared<const QStringList>(view->Tree->AllCaptions());
    TExplorerTree& tree = *view->Tree;
    // Every row entering the widget costs the main thread a walk over it:
    // a big tree brings only the rows that can be seen at once.
    bool defer = false;
    if (deferHidden) {
        qsizetype rows = 0;
        std::function<void(const TExplorerNode*)> count = [&](const TExplorerNode* n) {
            rows += n->RowsBelow();
            for (const auto& c : n->Children)
                count(c.get());
        };
        for (int i = 0; i < tree.TopCount(); ++i)
            count(tree.Top(i));
        defer = rows + tree.TopCount() > ExplorerEagerRows;
    }
    if (defer)
        view->Pending = std::make_unique<TPendingRows>();
    else
        tree.MakeAllOccurrences(); // every row is made now
    // Rows are made outside any widget: one in a widget reports every change
    // to the view.
    QList<int> path;
    std::function<QTreeWidgetItem*(TExplorerNode*, bool)> make = [&](TExplorerNode* n, bool shown) {
        // Shown as plain text: the captions come from the document.
        auto* item = new TExplorerItem(n);
        if (shown && n->Expanded)
            view->ExpandedPaths << path;
        if (!n->HasChildren())
            return item;
        if (defer && !(shown && n->Expanded)) {
            // Its rows wait, made when they join; the expander shows meanwhile.
            AddPendingEntry(*view->Pending, item, n);
            return item;
        }
        tree.MakeOccurrences(n);
        QList<QTreeWidgetItem*> children;
        children.reserve(qsizetype(n->Children.size()));
        for (size_t i = 0; i < n->Children.size(); ++i) {
            path << int(i);
            children << make(n->Children[i].get(), shown);
            path.removeLast();
        }
        item->addChildren(children);
        return item;
    };
    for (int i = 0; i < tree.TopCount(); ++i) {
        path = {i};
        view->Rows << make(tree.Top(i), true);
    }
    return view;
}

TExplorerSnapshot::BuildFn TCodeExplorerPanel::MakeBuilder() const
{
    const bool collapse = host_.CollapseCats ? host_.CollapseCats() : true;
    // The expanded flags in walk order, matched on the worker with the
    // captions of the same tree; a tree not built by a view lists its own.
    std::shared_ptr<const QStringList> captions = captions_;
    std::vector<char> flags;
    QList<TExpandedCats> saved;
    if (captions)
        flags = tree_.AllExpandedFlags();
    if (!captions || flags.size() != size_t(captions->size())) {
        captions.reset();
        saved = tree_.SaveAllExpandedStates();
    }
    const quint64 serial = expandSerial_;
    return [collapse, captions, flags = std::move(flags), saved = std::move(saved),
            serial](const QList<TCodeExplRec>& records, const QString& docFile,
                    const std::function<bool()>& stale) {
        QList<TExpandedCats> states = saved;
        if (captions) {
            states.reserve(captions->size());
            for (qsizetype i = 0; i < captions->size(); ++i)
                states << TExpandedCats{captions->at(i), flags[size_t(i)] != 0};
        }
        auto view = BuildExplorerView(records, docFile, collapse, states, stale, true);
        if (view)
            view->ExpandSerial = serial;
        return view;
    };
}

bool TCodeExplorerPanel::ReuseRows(TExplorerView& view)
{
    QTreeWidgetItem* root = tlCodeExplorer->invisibleRootItem();
    if (root->childCount() != view.Rows.size() || view.Rows.isEmpty())
        return false;
    const TPendingRows* oldPending = pending_.get();
    const TPendingRows* newPending = view.Pending.get();
    std::vector<std::pair<TExplorerItem*, QTreeWidgetItem*>> pairs; // widget row, view row
    pairs.reserve(size_t(view.Rows.size()));
    // The widget's rows are followed by model index: an item's own lookup
    // of its index searches its siblings.
    const QAbstractItemModel* model = tlCodeExplorer->model();
    std::function<bool(QTreeWidgetItem*, QTreeWidgetItem*, const QModelIndex&, bool)> same =
        [&](QTreeWidgetItem* old, QTreeWidgetItem* fresh, const QModelIndex& index, bool shown) {
            if (old->type() != QTreeWidgetItem::UserType || fresh->type() != QTreeWidgetItem::UserType)
                return false;
            const TExplorerNode* n = static_cast<TExplorerItem*>(fresh)->Node();
            const bool waits = newPending && newPending->ByItem.contains(fresh);
            // A row whose waiting children all joined the widget counts as
            // one built with its children.
            bool waited = false;
            if (oldPending) {
                const auto it = oldPending->ByItem.constFind(old);
                if (it != oldPending->ByItem.cend()) {
                    const TPendingRows::Entry& e = oldPending->Entries[*it];
                    waited = !(e.Built && e.Attached == e.Children.size());
                }
            }
            // Open exactly where a new install would open it.
            const bool open = shown && n->Expanded && n->HasChildren();
            if (waits != waited || tlCodeExplorer->isExpanded(index) != open
                || old->childCount() != fresh->childCount())
                return false;
            pairs.emplace_back(static_cast<TExplorerItem*>(old), fresh);
            for (int i = 0; i < old->childCount(); ++i)
                if (!same(old->child(i), fresh->child(i), model->index(i, 0, index), shown && open))
                    return false;
            return true;
        };
    for (qsizetype i = 0; i < view.Rows.size(); ++i)
        if (!same(root->child(int(i)), view.Rows[i], model->index(int(i), 0), true))
            return false;
    // The widget's rows show the new nodes; the view's rows (never shown)
    // and its waiting entries move over to them.
    QHash<const QTreeWidgetItem*, QTreeWidgetItem*> toWidget;
    toWidget.reserve(qsizetype(pairs.size()));
    for (const auto& [old, fresh] : pairs)
        toWidget.insert(fresh, old);
    if (view.Pending)
        for (const TPendingRows::Entry& e : view.Pending->Entries)
            if (!toWidget.contains(e.Item))
                return false;
    for (const auto& [old, fresh] : pairs)
        old->SetNode(static_cast<TExplorerItem*>(fresh)->Node());
    if (view.Pending) {
        view.Pending->ByItem.clear();
        for (size_t i = 0; i < view.Pending->Entries.size(); ++i) {
            TPendingRows::Entry& e = view.Pending->Entries[i];
            e.Item = toWidget.value(e.Item);
            view.Pending->ByItem.insert(e.Item, i);
        }
    }
    auto oldTree = std::make_unique<TExplorerTree>(std::move(tree_));
    tree_ = std::move(*view.Tree);
    view.Tree = std::move(oldTree);
    std::swap(captions_, view.Captions);
    // view.Rows stay with the view, to be freed with it.
    view.ExpandedPaths.clear();
    std::swap(pending_, view.Pending);
    tlCodeExplorer->viewport()->update();
    return true;
}

void TCodeExplorerPanel::Install(const std::shared_ptr<TExplorerView>& view)
{
    if (ReuseRows(*view))
        return;
    const int top = tlCodeExplorer->verticalScrollBar()->value();
    tlCodeExplorer->setUpdatesEnabled(false);
    installing_ = true;
    // The old rows leave the widget whole, in one removal (their nodes stay
    // alive until they are freed with them), and the new ones come in one
    // insertion.
    QList<QTreeWidgetItem*> oldRows = tlCodeExplorer->invisibleRootItem()->takeChildren();
    auto oldTree = std::make_unique<TExplorerTree>(std::move(tree_));
    tree_ = std::move(*view->Tree);
    // The old list goes with the old rows: freeing it here would cost the
    // main thread a release per node.
    std::swap(captions_, view->Captions);
    tlCodeExplorer->addTopLevelItems(view->Rows);
    // New rows are collapsed: only the expanded ones need telling, by index
    // (an item's own lookup searches its siblings).
    QAbstractItemModel* model = tlCodeExplorer->model();
    for (const QList<int>& path : std::as_const(view->ExpandedPaths)) {
        QModelIndex index;
        for (int row : path)
            index = model->index(row, 0, index);
        tlCodeExplorer->setExpanded(index, true);
    }
    tlCodeExplorer->verticalScrollBar()->setValue(top);
    installing_ = false;
    tlCodeExplorer->setUpdatesEnabled(true);
    view->Rows = oldRows;
    view->Tree = std::move(oldTree);
    view->ExpandedPaths.clear();
    // The old rows' pending children leave with them.
    std::swap(pending_, view->Pending);
}

namespace {
void AttachChildren(TPendingRows& p, size_t entry, const TExplorerTree& tree)
{
    BuildEntry(p, entry, tree);
    TPendingRows::Entry& e = p.Entries[entry];
    if (e.Attached < e.Children.size()) {
        e.Item->addChildren(e.Children.mid(e.Attached));
        e.Attached = e.Children.size();
    }
}
} // namespace

void TCodeExplorerPanel::AttachEntry(size_t entry)
{
    if (!pending_ || entry >= pending_->Entries.size())
        return;
    const bool wasInstalling = std::exchange(installing_, true);
    AttachChildren(*pending_, entry, tree_);
    // Taken after the rows are made: making them adds entries.
    const TPendingRows::Entry& e = pending_->Entries[entry];
    if (e.Node->Expanded) {
        e.Item->setExpanded(true);
        // Open rows show their own children at once.
        const QList<QTreeWidgetItem*> children = e.Children;
        for (QTreeWidgetItem* c : children) {
            const auto it = pending_->ByItem.constFind(c);
            if (it != pending_->ByItem.cend() && pending_->Entries[*it].Node->Expanded)
                AttachEntry(*it);
        }
    }
    installing_ = wasInstalling;
}

void TCodeExplorerPanel::AttachAll()
{
    if (!pending_)
        return;
    // Entries come parent first, so every row joins under a row in the
    // widget; the caller opens them all at once.
    for (size_t i = 0; i < pending_->Entries.size(); ++i)
        AttachChildren(*pending_, i, tree_); // may add entries, visited in turn
}

bool TCodeExplorerPanel::RowsPending() const
{
    if (pending_)
        for (const TPendingRows::Entry& e : pending_->Entries)
            if (!e.Built || e.Attached < e.Children.size())
                return true;
    return false;
}

void TCodeExplorerPanel::FillExplorerTree(const QList<TCodeExplRec>& records, const QString& docFile)
{
    // A jump or an insertion raised the flag: keep the tree (and the user's
    // place in it) once, but only while it shows the same document.
    const bool skip = host_.TakeSkipRefresh && host_.TakeSkipRefresh();
    if (skip && docFile == tree_.DocFile() && !tree_.IsEmpty())
        return;
    auto view = BuildExplorerView(records, docFile, host_.CollapseCats ? host_.CollapseCats() : true,
                                  tree_.SaveAllExpandedStates());
    Install(view);
    DisposeOffThread(std::move(view));
}

void TCodeExplorerPanel::SwapIn(std::shared_ptr<TExplorerView> view)
{
    if (!view)
        return;
    const bool skip = host_.TakeSkipRefresh && host_.TakeSkipRefresh();
    if (skip && view->DocFile == tree_.DocFile() && !tree_.IsEmpty()) {
        DisposeOffThread(std::move(view));
        return;
    }
    if (view->ExpandSerial != expandSerial_) {
        // The user opened or closed a node while the pass ran: build again
        // here from the records with the states as they are now.
        auto fresh = BuildExplorerView(view->Records, view->DocFile,
                                       host_.CollapseCats ? host_.CollapseCats() : true,
                                       tree_.SaveAllExpandedStates(), {}, true);
        DisposeOffThread(std::exchange(view, std::move(fresh)));
    }
    Install(view);
    DisposeOffThread(std::move(view));
}

void TCodeExplorerPanel::MarkAllExpanded(bool expanded)
{
    // Expanding or collapsing a whole tree reports no single node.
    std::function<void(TExplorerNode*)> mark = [&](TExplorerNode* n) {
        n->Expanded = expanded && n->HasChildren();
        for (const auto& c : n->Children)
            mark(c.get());
    };
    for (int i = 0; i < tree_.TopCount(); ++i)
        mark(tree_.Top(i));
    ++expandSerial_;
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
    // Offered only for an address the system will be asked to open (telnet:,
    // news:, file:/// and the like are refused).
    if (dxGoToAddr)
        dxGoToAddr->setVisible(one
                               && (one->StateIndex == ExplorerImage::Address
                                   || one->StateIndex == ExplorerImage::MailAddress)
                               && !one->Caption.isEmpty()
                               && ExplorerAddressUrl(one->Caption).isValid());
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
    } else if (watched == tlCodeExplorer && event->type() == TTreeBulkExpandEvent::Kind()) {
        const bool expanded = static_cast<TTreeBulkExpandEvent*>(event)->Expanded;
        MarkAllExpanded(expanded);
        // Everything open: the rows still waiting come in now, open.
        if (expanded && pending_) {
            AttachAll();
            tlCodeExplorer->expandAll();
        }
    } else if (watched == viewport_ && event->type() == QEvent::MouseMove) {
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
    if (thread) {
        QObject::connect(thread, &TCodeExplorerThread::PassCompleted, panel,
                         &TCodeExplorerPanel::FillExplorerTree);
        QObject::connect(thread, &TCodeExplorerThread::ViewReady, panel, &TCodeExplorerPanel::SwapIn);
    }
    return panel;
}

} // namespace zkl
