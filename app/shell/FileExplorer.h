#pragma once
// The file explorer panel: a file-system tree with a filter box under it.
// Files are opened from it into document windows, or their path, relative
// to the active document, is inserted at the caret.
//
// The pure parts (the filter test, the filter list and its key "Filters",
// the relative path) are plain functions; the panel sits on top of them.
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <QTreeView>
#include <QWidget>

class QComboBox;
class QFileSystemModel;

namespace zkl {

class TfmZKLMain;

// ---- the filter --------------------------------------------------------------

// Whether the tree shows an item. A folder is always shown; a filter without
// "." or exactly "*.*" shows everything; otherwise the file's extension
// (from its last ".", with the dot, lower-cased) must occur anywhere in the
// filter text as typed. A file without an extension is hidden.
bool ExplorerFilterShows(const QString& fileName, bool isFolder, const QString& filter);

// The ten filters the list holds when no "Filters" key is stored.
QStringList BuiltInExplorerFilters();

// The filter list: the built-ins, replaced by the value names of the key
// "Filters" when it exists (an empty key gives an empty list). `filterText`
// becomes the first entry, or empty when the list is empty.
void LoadExplorerFilters(QStringList& list, QString& filterText);
// Writes every entry as a value (name and data the entry) into "Filters",
// creating the key; values already stored stay. False when nothing could be written.
bool SaveExplorerFilters(const QStringList& list);

// ---- the relative path -------------------------------------------------------

// The target written relative to the document's folder, split at "/" only
// ("\" is a legal character in names here) and compared exactly. The target
// comes back unchanged when the document has no file or the two paths share
// nothing but the root "/".
QString RelativePathForInsert(const QString& documentPath, const QString& targetPath);

// A regular file after following links (no folder, FIFO, socket or device).
bool IsRegularFileAfterLinks(const QString& path);
// A link to a folder that holds the link itself: expanding it never ends.
bool IsLoopingFolderLink(const QString& path);

// ---- the panel ---------------------------------------------------------------

// The filter over the file-system model: the filter test, and folder links
// that loop are shown without children.
class TExplorerFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TExplorerFilterModel(QObject* parent = nullptr);
    void SetFilterText(const QString& text);
    QString FilterText() const { return filter_; }
    void Refresh() { invalidateFilter(); }

    bool hasChildren(const QModelIndex& parent) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // Dates in the detail columns are written in Russian, whatever the
    // system's own language.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::IgnoreAction; }
    // A drag out of the tree copies: nothing is ever moved away.
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString filter_;
};

// The tree: Enter, double click and drops (which only open files).
class TFileTree : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;

Q_SIGNALS:
    void EnterPressed(Qt::KeyboardModifiers modifiers);
    void FilesDropped(const QStringList& paths);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class TFileExplorer : public QWidget {
    Q_OBJECT
public:
    explicit TFileExplorer(TfmZKLMain* main, QWidget* parent = nullptr);

    TFileTree* vtExplorer = nullptr;
    QComboBox* peExplorerFilter = nullptr;
    QFileSystemModel* FileModel = nullptr;
    TExplorerFilterModel* FilterModel = nullptr;

    // The known filters (the drop-down list).
    QStringList Filters() const;
    void SetFilters(const QStringList& list);
    QString FilterText() const;
    void SetFilterText(const QString& text);

    void LoadExplorerFilters();
    bool SaveExplorerFilters() const;
    void RefreshExplorer();

    // The tree's root: the desktop folder, a workset's root folder, or the
    // home folder when the one asked for does not exist.
    void SetRootFolder(const QString& folder);
    QString RootFolder() const;
    // Moves the tree to a folder or file (the home folder when it does not exist).
    void MoveTo(const QString& path);
    // Path of the first selected item, empty when nothing is selected.
    QString SelectedPath() const;
    QStringList SelectedPaths() const;

    void ApplyDetails(bool details);
    void ApplyHidden(bool hidden);

    // Opens every selected regular file (after links) in selection order.
    void vtExplorerDblClick();
    void vtExplorerKeyDown(Qt::KeyboardModifiers modifiers);
    void peExplorerFilterKeyDown();
    void peExplorerFilterChange(const QString& text);
    void OpenFiles(const QStringList& paths);

    // The desktop folder, or home when it does not exist.
    static QString DesktopFolder();

    // The place MoveTo waits for while the model still lists its folders.
    QString PendingMove() const { return pendingMove_; }

private:
    void TryPendingMove();
    QPointer<TfmZKLMain> main_;
    QString pendingMove_;
};

// Inserts the path, relative to the active document, at its caret.
void InsertRelativePath(const QString& path);

// The panel of a main window (created with InstallFileExplorer), or nullptr.
TFileExplorer* FileExplorerOf(TfmZKLMain* main);
// Puts the panel into the dock "dpFilesManager" (creating the dock when the
// window has none yet), loads the filter list and connects "dxFilesManager".
TFileExplorer* InstallFileExplorer(TfmZKLMain* main);
// First show: the stored folder and filter.
void ShowStoredExplorerPlace(TfmZKLMain* main);
// Shut-down and autosave: the selected path and the filter into the options.
void StoreExplorerPlace(TfmZKLMain* main);
// Shut-down: the place into the options, the filter list into "Filters".
void ShutDownFileExplorer(TfmZKLMain* main);

} // namespace zkl
