#pragma once
// The code explorer panel: shows the explorer tree (CodeExplorerTree()) in
// the main window's tree widget tlCodeExplorer, keeps expanded groups and
// the scroll position across refills, and handles going to an occurrence,
// opening an included file or an address, the pop-up menu items, row
// colours and the declaration in the status bar. The main window's services
// come in through TCodeExplorerHost, so the panel runs without it in tests.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

#include "assist/CodeExplorerThread.h"
#include "assist/CodeExplorerTree.h"

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace zkl {

struct TCodeExplorerHost {
    // The key of the active document (DocKey), empty when none is active.
    std::function<QString()> ActiveDocKey;
    std::function<bool()> ActiveDocUnnamed;
    std::function<void(const QString& path, int line, int column)> PushPositionHistory;
    std::function<void(int line, const QString& path, int column, int absPos, bool activate)>
        JumpToPosition;
    // Opens a file through the ordinary document-open path (CreateDocWindow).
    std::function<void(const QString& path)> OpenDocument;
    // The last status-bar panel (the declaration under the mouse).
    std::function<void(const QString& text)> ShowDeclaration;
    // The options, read when used.
    std::function<bool()> CollapseCats;
    std::function<bool()> FailPaths;
    // SkipExplorerRefresh: returns whether it was raised and lowers it.
    std::function<bool()> TakeSkipRefresh;
};

// Opens an address in the system; tests install their own. The default is
// the program's one way of opening outside addresses (OpenAddress).
using UrlOpener = std::function<bool(const QUrl&)>;
void SetUrlOpener(UrlOpener opener);
// The address of a node caption as the system may open it: quotes removed,
// "http://" put before a bare "www." address; only http, https, ftp and
// mailto pass. An invalid URL when refused.
QUrl ExplorerAddressUrl(const QString& caption);

// Roles of the tree items: the state image (read by the shared tree code as
// the node's kind) and the node's hidden columns.
inline constexpr int ExplorerKindRole = Qt::UserRole;
inline constexpr int ExplorerNodeRole = Qt::UserRole + 1;

// Rows of a big refill that wait outside the widget: a row under a collapsed
// node joins the widget when that node opens (every row entering or leaving
// the widget costs the main thread a walk, so a refill brings only the rows
// that can be seen). Each entry stands for the child rows of one node, in
// the node's order; entries come parent first. The child rows are made only
// when they join (Built), so hidden rows cost no memory.
struct TPendingRows {
    struct Entry {
        QTreeWidgetItem* Item = nullptr;
        TExplorerNode* Node = nullptr;
        QList<QTreeWidgetItem*> Children;
        qsizetype Attached = 0; // Children[0..Attached) are in the widget
        bool Built = false;     // Children made
    };
    std::vector<Entry> Entries;
    QHash<const QTreeWidgetItem*, size_t> ByItem;
    TPendingRows() = default;
    TPendingRows(const TPendingRows&) = delete;
    TPendingRows& operator=(const TPendingRows&) = delete;
    ~TPendingRows(); // deletes the rows that never joined a widget
};

// A refill of the panel made ready off the main thread: the tree built from
// a pass, the rows over its nodes (in no widget yet) and the rows to expand.
// The main thread only swaps it in.
struct TExplorerView {
    QList<TCodeExplRec> Records;
    QString DocFile;
    std::unique_ptr<TExplorerTree> Tree;
    QList<QTreeWidgetItem*> Rows;
    QList<QList<int>> ExpandedPaths; // row numbers from the top level down
    std::unique_ptr<TPendingRows> Pending; // rows that join after the swap
    std::shared_ptr<const QStringList> Captions; // Tree's AllCaptions()
    quint64 ExpandSerial = 0; // the panel's count of user expansions when taken
    TExplorerView() = default;
    TExplorerView(const TExplorerView&) = delete;
    TExplorerView& operator=(const TExplorerView&) = delete;
    ~TExplorerView(); // deletes rows never handed to a widget
};

// Builds a refill from a complete pass (any thread). With `deferHidden`, a
// tree of more rows than the widget takes within a frame leaves the rows
// under collapsed nodes pending.
std::shared_ptr<TExplorerView> BuildExplorerView(const QList<TCodeExplRec>& records,
                                                 const QString& docFile, bool collapseCats,
                                                 const QList<TExpandedCats>& saved,
                                                 const std::function<bool()>& stale = {},
                                                 bool deferHidden = false);
// Above this many rows a refill built on the worker defers its hidden rows.
inline constexpr int ExplorerEagerRows = 8000;

class TCodeExplorerPanel : public QObject {
    Q_OBJECT
public:
    TCodeExplorerPanel(QTreeWidget* tree, TCodeExplorerHost host, QObject* parent = nullptr);

    QTreeWidget* tlCodeExplorer;
    QAction* dxGoToEntered = nullptr;
    QAction* dxOpenFile = nullptr;
    QAction* dxGoToAddr = nullptr;

    // Adds the three explorer items to the shared pop-up menu and to the
    // list of items the reference tree hides.
    void AttachPopupMenu(QMenu* menu, QList<QAction*>* codeExplorerItems);

    // The refill after a complete pass (connected to the worker's
    // PassCompleted). A raised SkipExplorerRefresh is lowered; the refill is
    // skipped only when the pass is of the document the tree shows.
    void FillExplorerTree(const QList<zkl::TCodeExplRec>& records, const QString& docFile);
    // Main thread, when a pass starts: what the worker needs to build the
    // next refill (the options and the expanded states of the tree shown).
    TExplorerSnapshot::BuildFn MakeBuilder() const;
    // The refill after a complete pass built by MakeBuilder's function
    // (connected to the worker's ViewReady): the same skip rule as
    // FillExplorerTree; the new rows replace the old in one step and the
    // old ones are freed off the main thread.
    void SwapIn(std::shared_ptr<zkl::TExplorerView> view);

    // Rows of the last refill still waiting to join the widget.
    bool RowsPending() const;

    // The node behind a tree item (valid until the next refill).
    static TExplorerNode* NodeOf(const QTreeWidgetItem* item);
    TExplorerNode* SingleSelectedNode() const;

    void tlCodeExplorerDblClick();
    void dxGoToEnteredClick() { tlCodeExplorerDblClick(); }
    void dxOpenFileClick();
    void dxGoToAddrClick();
    void tlCodeExplorerMouseDown(const QPoint& pos);
    void tlCodeExplorerMouseMove(const QPoint& pos);
    // The colour of a row's text by the FailPaths rule; invalid for normal.
    QColor RowColor(const TExplorerNode* node) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The tree's viewport as it was watched: compared, never called, since
    // its events still come while the tree is being destroyed.
    QObject* viewport_ = nullptr;
    void Install(const std::shared_ptr<TExplorerView>& view);
    // When the rows in the widget have the shape of the view's (the same
    // rows attached, open and waiting at every place), the rows stay and
    // show the new nodes: no row leaves or enters the widget, so the view
    // lays nothing out again. False (nothing changed) otherwise.
    bool ReuseRows(TExplorerView& view);
    void MarkAllExpanded(bool expanded);
    // Pending rows: the children of one entry (and of its open descendants),
    // or all of them (not opened).
    void AttachEntry(size_t entry);
    void AttachAll();
    std::unique_ptr<TPendingRows> pending_;
    TExplorerTree& tree_;
    // The captions of tree_ in walk order, when tree_ came from a view.
    std::shared_ptr<const QStringList> captions_;
    // User expansions and collapses so far; a view built before the last
    // one carries stale expanded states.
    quint64 expandSerial_ = 0;
    bool installing_ = false;
    TCodeExplorerHost host_;
    QPointer<QMenu> menu_;
};

class TCodeExplorerThread;

// The main window's hook-in: a panel over `tree` that the worker's complete
// passes refill (FillExplorerTree), with the explorer items added to the
// shared pop-up menu. The panel is owned by the tree.
TCodeExplorerPanel* ConnectCodeExplorer(TCodeExplorerThread* thread, QTreeWidget* tree,
                                        TCodeExplorerHost host, QMenu* pmManual = nullptr,
                                        QList<QAction*>* codeExplorerItems = nullptr);

} // namespace zkl
