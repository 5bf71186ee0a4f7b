/*
 * Keeps a list of recently used file paths, stores it in the registry and shows it in a drop-down
 * next to the worksets. TRecentFiles holds and filters the paths, while TRecentFilesHost owns one
 * such list and rebuilds the menu from it. Changes made through the host end in Refresh, which
 * asks the TMenuRefill for a refill that runs pmRecentFilesPopup. The free functions at the end
 * find or create the host of a main window, so callers need not set it up first.
 */
#include "app/files/RecentFiles.h"

#include "app/document/DocumentWindow.h"
#include "app/files/Worksets.h"
#include "app/mainwindow/MainWindow.h"
#include "core/MenuRefill.h"
#include "platform/Registry.h"

#include <QAction>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPair>

namespace zkl {

QString RecentFilesKey()
{
    return ZklSubKey(QStringLiteral("RecentFiles"));
}

void TRecentFiles::Add(const QString& key)
{
    // A refused key leaves the list as it was, so unnamed documents and vanished files can be
    // passed in freely.
    if (key.isEmpty() || IsUnnamedDoc(key) || !QFileInfo(key).isFile())
        return;
    // Removing the path first keeps entries unique and turns a repeat into a move to the top. With
    // 15 entries, a known path goes to 14 and back to 15, while a new one makes 16 and the loop
    // drops the oldest.
    Items.removeAll(key);
    Items.prepend(key);
    while (Items.size() > kMaxRecentFiles)
        Items.removeLast();
}

void TRecentFiles::Load()
{
    TRegistry r;
    if (!r.OpenKeyReadOnly(RecentFilesKey()))
        return;
    // Appending keeps the stored order, newest first. Names that are skipped take no place under
    // the limit, and entries already in the list stay ahead of the loaded ones.
    for (const QString& name : r.GetValueNames())
        if (QFileInfo(name).isFile() && !Items.contains(name) && Items.size() < kMaxRecentFiles)
            Items.append(name);
}

void TRecentFiles::Save() const
{
    if (Items.isEmpty())
        return;
    QList<QPair<QString, QString>> values;
    for (const QString& p : Items)
        values.append({p, p});
    TRegistry::RewriteStringKey(RecentFilesKey(), values);
}

TRecentFilesHost::TRecentFilesHost(TfmZKLMain* main)
    : QObject(main)
    , main_(main)
{
    setObjectName(QStringLiteral("RecentFiles"));
    // The shell builds the drop-down and its two lists; without it (a bare
    // window) they are made here in the same shape.
    pmRecentFiles = main->findChild<QMenu*>(QStringLiteral("pmRecentFiles"));
    ProjectsMenu = main->findChild<QMenu*>(QStringLiteral("dxProjects"));
    FilesMenu = main->findChild<QMenu*>(QStringLiteral("dxRecentFiles"));
    // One missing menu is enough to build all three anew, so the pointers always belong to the
    // same drop-down.
    if (!pmRecentFiles || !ProjectsMenu || !FilesMenu) {
        pmRecentFiles = new QMenu(main);
        pmRecentFiles->setObjectName(QStringLiteral("pmRecentFiles"));
        ProjectsMenu = new QMenu(QStringLiteral("Проекты"), pmRecentFiles);
        ProjectsMenu->setObjectName(QStringLiteral("dxProjects"));
        FilesMenu = new QMenu(QStringLiteral("Файлы"), pmRecentFiles);
        FilesMenu->setObjectName(QStringLiteral("dxRecentFiles"));
        pmRecentFiles->addMenu(ProjectsMenu);
        pmRecentFiles->addSeparator();
        pmRecentFiles->addAction(main->Command(QStringLiteral("dxNoRecentFiles")));
        pmRecentFiles->addMenu(FilesMenu);
        pmRecentFiles->addSeparator();
        pmRecentFiles->addAction(main->Command(QStringLiteral("dxClearRecentFiles")));
    }
    // Must exist before Refresh, which uses it unchecked.
    refill_ = new TMenuRefill(pmRecentFiles, [this] { pmRecentFilesPopup(); });
    Refresh();
}

void TRecentFilesHost::pmRecentFilesPopup()
{
    FilesMenu->clear();
    for (const QString& p : Recent.Items)
        FilesMenu->addAction(p, this, [this, p] { dxRecentFilesClick(p); });
    FillWorksetList(main_, ProjectsMenu);
    // Read only after the worksets are filled in, since it decides both the submenu's visibility
    // and the placeholder's.
    const bool noProjects = ProjectsMenu->isEmpty();
    ProjectsMenu->menuAction()->setVisible(!noProjects);
    FilesMenu->menuAction()->setVisible(!Recent.Items.isEmpty());
    main_->Command(QStringLiteral("dxClearRecentFiles"))->setVisible(!Recent.Items.isEmpty());
    main_->Command(QStringLiteral("dxNoRecentFiles"))->setVisible(Recent.Items.isEmpty() && noProjects);
}

void TRecentFilesHost::Refresh()
{
    refill_->Request();
}

void TRecentFilesHost::Add(const QString& key)
{
    Recent.Add(key);
    Refresh();
}

void TRecentFilesHost::Load()
{
    Recent.Load();
    Refresh();
}

void TRecentFilesHost::dxClearRecentFilesClick()
{
    Recent.Items.clear();
    Refresh();
}

void TRecentFilesHost::dxRecentFilesClick(const QString& path)
{
    main_->CreateDocWindow(false, path, 0, true);
}

TRecentFilesHost* RecentFilesOf(TfmZKLMain* main)
{
    if (!main)
        return nullptr;
    // The constructor sets this object name, so a second call finds the first host instead of
    // making another.
    if (auto* h = main->findChild<TRecentFilesHost*>(QStringLiteral("RecentFiles"), Qt::FindDirectChildrenOnly))
        return h;
    return new TRecentFilesHost(main);
}

void AddRecentFile(const QString& key)
{
    if (TRecentFilesHost* h = RecentFilesOf(fmZKLMain))
        h->Add(key);
}

void AddOpenDocsToRecent(TfmZKLMain* main)
{
    TRecentFilesHost* h = RecentFilesOf(main);
    if (!h)
        return;
    // The frame's order, the document in front first.
    for (TfmEditor* w : main->DocWindows())
        h->Recent.Add(DocKey(w));
    // The loop adds to the list directly, so the menu is requested once and not for each document.
    h->Refresh();
}

} // namespace zkl
