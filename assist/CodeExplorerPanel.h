#pragma once
// The code explorer panel: shows the explorer tree (CodeExplorerTree()) in
// the main window's tree widget tlCodeExplorer, keeps expanded groups and
// the scroll position across refills, and handles going to an occurrence,
// opening an included file or an address, the pop-up menu items, row
// colours and the declaration in the status bar. The main window's services
// come in through TCodeExplorerHost, so the panel runs without it in tests.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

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
// QDesktopServices::openUrl.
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
    void Rebuild();
    void SaveExpandedToModel();
    TExplorerTree& tree_;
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
