/*
 * Shows the file system in a tree with an editable filter box below it, and passes chosen files to
 * the main window. Data runs from FileModel through FilterModel to the view, so an index must be
 * mapped whenever it crosses between the view and FileModel. Folders are listed in the background,
 * which is why a move to a path is kept in pendingMove_ and tried again after each loaded folder.
 * Renames in the tree pass through the filter model, which keeps open documents in step with their
 * files. The functions at the end put the panel into its dock, then restore, store and save its
 * place and filters.
 */
#include "app/shell/FileExplorer.h"

#include "app/document/DocumentWindow.h"
#include "app/document/EditorServices.h"
#include "app/mainwindow/MainWindow.h"
#include "platform/Registry.h"

#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLocale>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace zkl {

// ------------------------------------------------------------- pure parts

bool ExplorerFilterShows(const QString& fileName, bool isFolder, const QString& filter)
{
    if (isFolder)
        return true;
    // A filter without a dot, such as an empty one or "*", shows everything.
    if (!filter.contains(u'.') || filter == QLatin1String("*.*"))
        return true;
    // The test is a plain text search, not a wildcard match: "INDEX.HTML" gives ".html", which
    // "*.html;*.htm" contains. Only the last extension counts, so "a.tar.gz" is judged by ".gz",
    // and a name without a dot is hidden.
    const int dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    // Lowered extension against the filter as typed: "*.HTML" hides every file.
    return filter.contains(fileName.mid(dot).toLower(), Qt::CaseSensitive);
}

QStringList BuiltInExplorerFilters()
{
    return {
        QStringLiteral("*.*"),
        QStringLiteral("*.html;*.htm;*.shtml;*.shtm;*.wml"),
        QStringLiteral("*.php;*.phtml;*.phtm;*.php2;*.php3;*.php4;*.php5;*.inc"),
        QStringLiteral("*.pl;*.perl;*.pm;*.cgi"),
        QStringLiteral("*.xml;*.xsd;*.xsl;*.xslt;*.dtd"),
        QStringLiteral("*.java;*.jav;*.class"),
        QStringLiteral("*.wrl;*.wrml;*.vrl;*.vrml;*.x3d"),
        QStringLiteral("*.js;*.vbs"),
        QStringLiteral("*.css"),
        QStringLiteral("*.txt"),
    };
}

void LoadExplorerFilters(QStringList& list, QString& filterText)
{
    list = BuiltInExplorerFilters();
    TRegistry r;
    // Stored filters replace the built-in list as a whole, even when the key is empty; the filter
    // text is then empty too, which shows all files.
    if (r.OpenKeyReadOnly(ZklSubKey(QStringLiteral("Filters"))))
        list = r.GetValueNames();
    filterText = list.value(0);
}

bool SaveExplorerFilters(const QStringList& list)
{
    TRegistry r;
    if (!r.OpenKey(ZklSubKey(QStringLiteral("Filters")), true))
        return false;
    bool ok = true;
    for (const QString& f : list)
        ok = r.WriteString(f, f) && ok;
    return ok;
}

QString RelativePathForInsert(const QString& documentPath, const QString& targetPath)
{
    // An unsaved document has no absolute path to start from, so the target stays as it is.
    if (documentPath.isEmpty() || !documentPath.startsWith(u'/') || !targetPath.startsWith(u'/'))
        return targetPath;
    QStringList doc = documentPath.split(u'/', Qt::SkipEmptyParts);
    const QStringList target = targetPath.split(u'/', Qt::SkipEmptyParts);
    if (doc.isEmpty() || target.isEmpty())
        return targetPath;
    doc.removeLast(); // the document's own name
    qsizetype common = 0;
    // For "/home/u/site/a/page.html" and "/home/u/site/img/x.png" three folders are shared; the
    // one left over, "a", gives one "../", and the result is "../img/x.png".
    while (common < doc.size() && common < target.size() && doc[common] == target[common])
        ++common;
    // Nothing shared but "/": a relative path would climb to the root anyway.
    if (common == 0)
        return targetPath;
    QString out;
    for (qsizetype i = common; i < doc.size(); ++i)
        out += QLatin1String("../");
    out += target.mid(common).join(u'/');
    // Empty when the target is the document's own folder.
    if (out.isEmpty())
        out = QStringLiteral(".");
    return out;
}

bool IsRegularFileAfterLinks(const QString& path)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    // stat follows links, so a link to a regular file passes, while a dangling link, a folder or a
    // missing path fails. The file is never opened for this.
    return !native.isEmpty() && ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsLoopingFolderLink(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.isSymLink())
        return false;
    const QString target = fi.canonicalFilePath();
    if (target.isEmpty())
        return false; // a dangling link has no children anyway
    const QString parent = QFileInfo(fi.absolutePath()).canonicalFilePath();
    // A link in "/home/u/a" that leads to "/home/u" loops, as its parent starts with "/home/u/".
    // The added slash keeps "/home/us" from matching "/home/user"; the root already ends with one.
    return parent == target || parent.startsWith(target.endsWith(u'/') ? target : target + u'/');
}

// ------------------------------------------------------------- filter model

TExplorerFilterModel::TExplorerFilterModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setRecursiveFilteringEnabled(false);
}

void TExplorerFilterModel::SetFilterText(const QString& text)
{
    // Only stores the text; the rows follow when RefreshExplorer calls Refresh.
    filter_ = text;
}

static QFileSystemModel* FsModel(const QAbstractItemModel* m)
{
    // Null for any other source model; the callers then fall back to the plain proxy behaviour.
    return qobject_cast<QFileSystemModel*>(const_cast<QAbstractItemModel*>(m));
}

bool TExplorerFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    QFileSystemModel* fs = FsModel(sourceModel());
    if (!fs)
        return true;
    const QModelIndex idx = fs->index(sourceRow, 0, sourceParent);
    return ExplorerFilterShows(fs->fileName(idx), fs->isDir(idx), filter_);
}

bool TExplorerFilterModel::hasChildren(const QModelIndex& parent) const
{
    // Without this a link to one of its own parents could be expanded for ever, each level showing
    // the same folders again.
    if (QFileSystemModel* fs = FsModel(sourceModel()); fs && parent.isValid()
        && IsLoopingFolderLink(fs->filePath(mapToSource(parent))))
        return false;
    return QSortFilterProxyModel::hasChildren(parent);
}

bool TExplorerFilterModel::canFetchMore(const QModelIndex& parent) const
{
    // The same test as in hasChildren, so that the looping folder is not listed either when a
    // caller asks to fetch it directly.
    if (QFileSystemModel* fs = FsModel(sourceModel()); fs && parent.isValid()
        && IsLoopingFolderLink(fs->filePath(mapToSource(parent))))
        return false;
    return QSortFilterProxyModel::canFetchMore(parent);
}

QVariant TExplorerFilterModel::data(const QModelIndex& index, int role) const
{
    // The file-system model's fourth column is the time of the last change.
    QFileSystemModel* fs = FsModel(sourceModel());
    // Replaces only the shown text; other roles and columns come from the model unchanged. The
    // format is Russian whatever the system's locale is.
    if (fs && role == Qt::DisplayRole && index.column() == 3) {
        static const QLocale russian(QLocale::Russian, QLocale::Russia);
        return russian.toString(fs->lastModified(mapToSource(index)), QLocale::ShortFormat);
    }
    return QSortFilterProxyModel::data(index, role);
}

Qt::ItemFlags TExplorerFilterModel::flags(const QModelIndex& index) const
{
    // Drops only open files (the tree handles them): the model never moves,
    // copies or links a user's file.
    return QSortFilterProxyModel::flags(index) & ~Qt::ItemIsDropEnabled;
}

bool TExplorerFilterModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    QFileSystemModel* fs = FsModel(sourceModel());
    // Only an edit of the name column is a rename.
    if (!fs || role != Qt::EditRole || index.column() != 0)
        return QSortFilterProxyModel::setData(index, value, role);
    const QModelIndex src = mapToSource(index);
    const QString oldPath = fs->filePath(src);
    const QString newName = value.toString();
    // A slash would move the file to another folder, and an unchanged name needs no work.
    if (newName.isEmpty() || newName.contains(u'/') || newName == QFileInfo(oldPath).fileName())
        return false;
    const QString newPath = QFileInfo(oldPath).absolutePath() + u'/' + newName;
    TfmZKLMain* main = fmZKLMain;
    if (main && fs->isDir(src)) {
        // Documents inside a renamed folder would keep their old keys.
        const QString prefix = oldPath + u'/';
        // The slash in the prefix limits the check to what lies inside: renaming "/a/b" is not
        // stopped by an open "/a/bc/x.txt".
        for (TfmEditor* w : main->DocWindows())
            if (w->FileName.startsWith(prefix))
                return false;
    }
    // exists follows links and says no for a dangling one, so the link itself is checked as well.
    if (QFileInfo::exists(newPath) || QFileInfo(newPath).isSymLink())
        return false; // never over another file
    // Asked before the rename, while the document and its file still share the old path.
    const bool open = main && main->FindDocWindow(oldPath);
    if (!QFile::rename(oldPath, newPath))
        return false;
    // The open document follows its file, so the next save keeps the new name.
    if (open)
        main->RenameDoc(oldPath, newPath);
    return true;
}

// ------------------------------------------------------------- tree

void TFileTree::keyPressEvent(QKeyEvent* event)
{
    // The modifiers go along because Ctrl+Enter inserts a path where plain Enter opens the files.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Q_EMIT EnterPressed(event->modifiers());
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TFileTree::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        // The action is forced to copy, so the program the files come from does not take the drop
        // for a move and remove them.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TFileTree::dragMoveEvent(QDragMoveEvent* event)
{
    // Accepted here without the base class, which would ask the item flags and refuse, since the
    // model has drops switched off.
    if (event->mimeData()->hasUrls()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TFileTree::dropEvent(QDropEvent* event)
{
    QStringList paths;
    // Addresses that are not local files are left out; if nothing remains, no signal is sent.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (!paths.isEmpty())
        Q_EMIT FilesDropped(paths);
}

// ------------------------------------------------------------- panel

TFileExplorer::TFileExplorer(TfmZKLMain* main, QWidget* parent)
    : QWidget(parent)
    , main_(main)
{
    // FileExplorerOf finds the panel by this name.
    setObjectName(QStringLiteral("FileExplorer"));
    FileModel = new QFileSystemModel(this);
    // In-place renames go through the filter model, which re-keys open documents.
    FileModel->setReadOnly(false);
    ApplyHidden(false);
    FilterModel = new TExplorerFilterModel(this);
    FilterModel->setSourceModel(FileModel);

    vtExplorer = new TFileTree(this);
    vtExplorer->setObjectName(QStringLiteral("vtExplorer"));
    vtExplorer->setModel(FilterModel);
    vtExplorer->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A double click is not among the triggers, as it opens files.
    vtExplorer->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    vtExplorer->setDragEnabled(true);
    vtExplorer->setAcceptDrops(true);
    vtExplorer->setDragDropMode(QAbstractItemView::DragDrop);
    vtExplorer->setDefaultDropAction(Qt::CopyAction);
    vtExplorer->setUniformRowHeights(true);
    vtExplorer->setExpandsOnDoubleClick(true);
    // Folders first, then by file type.
    FileModel->sort(2, Qt::AscendingOrder);

    peExplorerFilter = new QComboBox(this);
    peExplorerFilter->setObjectName(QStringLiteral("peExplorerFilter"));
    peExplorerFilter->setEditable(true);
    // The box must not add typed texts by itself; peExplorerFilterKeyDown adds them after checking
    // for duplicates.
    peExplorerFilter->setInsertPolicy(QComboBox::NoInsert);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    lay->addWidget(vtExplorer, 1);
    lay->addWidget(peExplorerFilter);

    connect(vtExplorer, &QTreeView::doubleClicked, this, [this] { vtExplorerDblClick(); });
    connect(vtExplorer, &TFileTree::EnterPressed, this, &TFileExplorer::vtExplorerKeyDown);
    connect(vtExplorer, &TFileTree::FilesDropped, this, &TFileExplorer::OpenFiles);
    connect(peExplorerFilter->lineEdit(), &QLineEdit::returnPressed, this, &TFileExplorer::peExplorerFilterKeyDown);
    connect(peExplorerFilter, &QComboBox::editTextChanged, this, &TFileExplorer::peExplorerFilterChange);
    // Each listed folder may be the one a pending move waits for.
    connect(FileModel, &QFileSystemModel::directoryLoaded, this, [this] { TryPendingMove(); });

    ApplyDetails(false);
    // Comes last because it needs both models and the view in place.
    SetRootFolder(DesktopFolder());
}

QString TFileExplorer::DesktopFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // The system can name a desktop folder that does not exist, so the home folder stands in.
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return desktop;
    return QDir::homePath();
}

QStringList TFileExplorer::Filters() const
{
    QStringList out;
    for (int i = 0; i < peExplorerFilter->count(); ++i)
        out << peExplorerFilter->itemText(i);
    return out;
}

void TFileExplorer::SetFilters(const QStringList& list)
{
    // clear would wipe the typed text as well, so it is kept and put back. With the signals
    // blocked the filter is not applied again here.
    const QString text = peExplorerFilter->currentText();
    const QSignalBlocker block(peExplorerFilter);
    peExplorerFilter->clear();
    peExplorerFilter->addItems(list);
    peExplorerFilter->setEditText(text);
}

QString TFileExplorer::FilterText() const
{
    return peExplorerFilter->currentText();
}

void TFileExplorer::SetFilterText(const QString& text)
{
    {
        // Blocked so that the refresh below is the only one; it also covers texts missing from the
        // list, which peExplorerFilterChange would pass over.
        const QSignalBlocker block(peExplorerFilter);
        peExplorerFilter->setEditText(text);
    }
    RefreshExplorer();
}

void TFileExplorer::LoadExplorerFilters()
{
    QStringList list;
    QString text;
    // The member hides the free function of the same name, hence the qualifier.
    zkl::LoadExplorerFilters(list, text);
    // The list goes first because SetFilters keeps the old text, which the next call then
    // replaces.
    SetFilters(list);
    SetFilterText(text);
}

bool TFileExplorer::SaveExplorerFilters() const
{
    return zkl::SaveExplorerFilters(Filters());
}

void TFileExplorer::RefreshExplorer()
{
    FilterModel->SetFilterText(FilterText());
    FilterModel->Refresh();
}

void TFileExplorer::SetRootFolder(const QString& folder)
{
    QString root = folder;
    // A missing folder, or a path that is a file, falls back to the home folder.
    if (root.isEmpty() || !QFileInfo(root).isDir())
        root = QDir::homePath();
    root = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    const QModelIndex src = FileModel->setRootPath(root);
    vtExplorer->setRootIndex(FilterModel->mapFromSource(src));
}

QString TFileExplorer::RootFolder() const
{
    return FileModel->filePath(FilterModel->mapToSource(vtExplorer->rootIndex()));
}

void TFileExplorer::MoveTo(const QString& path)
{
    QString target = path;
    if (target.isEmpty() || !QFileInfo::exists(target))
        target = QDir::homePath();
    target = QDir::cleanPath(QFileInfo(target).absoluteFilePath());
    const QString root = RootFolder();
    // The root changes only when the target lies outside it. With the desktop as root, a file
    // elsewhere in the home folder moves the root to home, and "/etc/hosts" moves it to "/". A
    // root of "/" gets no second slash, as no path starts with "//".
    if (!(target == root || target.startsWith(root == QLatin1String("/") ? root : root + u'/')))
        SetRootFolder(target.startsWith(QDir::homePath() + u'/') || target == QDir::homePath()
                          ? QDir::homePath()
                          : QStringLiteral("/"));
    // The model lists folders in the background: the item may come later.
    pendingMove_ = target;
    TryPendingMove();
}

void TFileExplorer::TryPendingMove()
{
    // Runs right after MoveTo and again on each loaded folder; with nothing pending those later
    // calls end here.
    if (pendingMove_.isEmpty())
        return;
    const QModelIndex src = FileModel->index(pendingMove_);
    if (!src.isValid()) {
        // Ask for the deepest folder on the way that is listed already.
        for (QString p = QFileInfo(pendingMove_).absolutePath();; p = QFileInfo(p).absolutePath()) {
            const QModelIndex a = FileModel->index(p);
            if (a.isValid()) {
                // Loading this folder brings control back through directoryLoaded, and the next
                // try can get further down the path.
                if (FileModel->canFetchMore(a))
                    FileModel->fetchMore(a);
                break;
            }
            if (p == QLatin1String("/") || p.isEmpty())
                break;
        }
        return;
    }
    const QModelIndex idx = FilterModel->mapFromSource(src);
    // Cleared even if the item is filtered out; otherwise a folder loaded later would pull the
    // selection back to it.
    pendingMove_.clear();
    if (!idx.isValid())
        return; // filtered out
    // Opens the folders above the item up to the view's root, which is not an item in the tree
    // itself.
    for (QModelIndex p = idx.parent(); p.isValid() && p != vtExplorer->rootIndex(); p = p.parent())
        vtExplorer->expand(p);
    vtExplorer->setCurrentIndex(idx);
    vtExplorer->scrollTo(idx);
}

QStringList TFileExplorer::SelectedPaths() const
{
    QStringList out;
    if (!vtExplorer->selectionModel())
        return out;
    // Column 0 only, so each selected row gives its path once.
    for (const QModelIndex& idx : vtExplorer->selectionModel()->selectedRows(0))
        out << FileModel->filePath(FilterModel->mapToSource(idx));
    return out;
}

QString TFileExplorer::SelectedPath() const
{
    // Empty when nothing is selected; with several rows it is the first one reported.
    return SelectedPaths().value(0);
}

void TFileExplorer::ApplyDetails(bool details)
{
    vtExplorer->setHeaderHidden(!details);
    // Column 0, the name, is visible in both modes.
    for (int c = 1; c < 4; ++c)
        vtExplorer->setColumnHidden(c, !details);
}

// The System flag also lists pipes, devices and dangling links, which is why OpenFiles checks
// every path before opening it.
void TFileExplorer::ApplyHidden(bool hidden)
{
    // Dot-files are this system's hidden files: listed only with the option.
    QDir::Filters f = QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::System;
    if (hidden)
        f |= QDir::Hidden;
    FileModel->setFilter(f);
}

void TFileExplorer::OpenFiles(const QStringList& paths)
{
    if (!main_)
        return;
    for (const QString& p : paths) {
        // Regular files only: a named pipe or a device would block the read for ever.
        if (!IsRegularFileAfterLinks(p))
            continue;
        main_->CreateDocWindow(false, p, 0, true);
    }
}

void TFileExplorer::vtExplorerDblClick()
{
    // Folders in the selection are dropped by OpenFiles, so a double click on a folder only
    // expands it.
    OpenFiles(SelectedPaths());
}

void TFileExplorer::vtExplorerKeyDown(Qt::KeyboardModifiers modifiers)
{
    const QStringList sel = SelectedPaths();
    // Inserting needs exactly one path and an open document; otherwise Ctrl+Enter opens the
    // selection like Enter alone.
    if ((modifiers & Qt::ControlModifier) && main_ && main_->ActiveDocWindow() && sel.size() == 1) {
        InsertRelativePath(sel.first());
        return;
    }
    OpenFiles(sel);
}

void TFileExplorer::peExplorerFilterKeyDown()
{
    const QString text = FilterText();
    if (!text.trimmed().isEmpty()) {
        bool known = false;
        // Case is ignored, so "*.CSS" is not added beside "*.css".
        for (const QString& f : Filters())
            known = known || f.compare(text, Qt::CaseInsensitive) == 0;
        if (!known) {
            const QSignalBlocker block(peExplorerFilter);
            peExplorerFilter->addItem(text);
            peExplorerFilter->setEditText(text);
        }
    }
    // A blank text is not added to the list but still applies, and shows all files.
    RefreshExplorer();
}

void TFileExplorer::peExplorerFilterChange(const QString& text)
{
    // While the user types, only a text equal to a listed filter applies at once; a half-typed
    // "*.ht" waits for Enter.
    for (const QString& f : Filters())
        if (f.compare(text, Qt::CaseInsensitive) == 0) {
            RefreshExplorer();
            return;
        }
}

// ------------------------------------------------------------- main window

void InsertRelativePath(const QString& path)
{
    TfmEditor* w = fmZKLMain ? fmZKLMain->ActiveDocWindow() : nullptr;
    if (!w)
        return;
    InsertAtCaret(w, RelativePathForInsert(w->FileName, path), false);
}

TFileExplorer* FileExplorerOf(TfmZKLMain* main)
{
    // The search goes through all levels, as the panel sits inside a dock and not directly under
    // the window.
    return main ? main->findChild<TFileExplorer*>(QStringLiteral("FileExplorer")) : nullptr;
}

TFileExplorer* InstallFileExplorer(TfmZKLMain* main)
{
    if (!main)
        return nullptr;
    // A second call returns the existing panel and changes nothing.
    if (TFileExplorer* e = FileExplorerOf(main))
        return e;
    auto* dock = main->findChild<QDockWidget*>(QStringLiteral("dpFilesManager"));
    if (!dock) {
        dock = new QDockWidget(QStringLiteral("Проводник"), main);
        dock->setObjectName(QStringLiteral("dpFilesManager"));
        main->addDockWidget(Qt::LeftDockWidgetArea, dock);
    }
    auto* explorer = new TFileExplorer(main, dock);
    // Taken before setWidget, after which the dock knows only the new content. It is deleted
    // later, from the event loop.
    QWidget* placeholder = dock->widget();
    dock->setWidget(explorer);
    if (placeholder && placeholder != explorer)
        placeholder->deleteLater();
    explorer->LoadExplorerFilters();
    return explorer;
}

void ShowStoredExplorerPlace(TfmZKLMain* main)
{
    TFileExplorer* e = FileExplorerOf(main);
    // This also covers a null window, so main can be used below.
    if (!e)
        return;
    // The filter first, so that the place is looked for in what is shown.
    e->SetFilterText(main->AppOptions.ExplorerFilter);
    // Without a stored path the tree keeps its present root; a stored path that no longer exists
    // leads MoveTo to the home folder.
    if (!main->AppOptions.ExplorerPath.isEmpty())
        e->MoveTo(main->AppOptions.ExplorerPath);
}

void StoreExplorerPlace(TfmZKLMain* main)
{
    TFileExplorer* e = FileExplorerOf(main);
    if (!e)
        return;
    // With nothing selected this stores an empty path, and ShowStoredExplorerPlace then leaves the
    // tree where it is.
    main->AppOptions.ExplorerPath = e->SelectedPath();
    main->AppOptions.ExplorerFilter = e->FilterText();
}

void ShutDownFileExplorer(TfmZKLMain* main)
{
    TFileExplorer* e = FileExplorerOf(main);
    if (!e)
        return;
    // The place goes only into AppOptions, while the filter list is written to the registry by the
    // next call. Both read the panel's widgets, so this must run while the panel still exists.
    StoreExplorerPlace(main);
    e->SaveExplorerFilters();
}

} // namespace zkl
