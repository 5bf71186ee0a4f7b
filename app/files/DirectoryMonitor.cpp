#include "app/files/DirectoryMonitor.h"

#include "app/document/DocumentWindow.h"
#include "app/files/Saving.h"
#include "app/mainwindow/MainWindow.h"
#include "core/Routines.h"
#include "core/editor/SynEdit.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>

#include <sys/stat.h>

namespace zkl {

// ------------------------------------------------------------- judging

TFileSnapshot TakeFileSnapshot(const QString& path)
{
    TFileSnapshot s;
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return s;
    s.Exists = true;
    s.Device = quint64(st.st_dev);
    s.Inode = quint64(st.st_ino);
    s.Size = qint64(st.st_size);
    s.MtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + qint64(st.st_mtim.tv_nsec);
    return s;
}

QString FindFileByInode(const QString& folder, const TFileSnapshot& known, const QString& except)
{
    if (!known.Exists)
        return {};
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString p = it.next();
        if (p == except)
            continue;
        const TFileSnapshot s = TakeFileSnapshot(p);
        if (s.Exists && s.Device == known.Device && s.Inode == known.Inode)
            return p;
    }
    return {};
}

TOutsideChangeFound ClassifyOutsideChange(const TFileSnapshot& known, const TFileSnapshot& now,
                                          const std::function<QString()>& findMoved)
{
    if (now == known)
        return {};
    if (!now.Exists) {
        if (!known.Exists)
            return {};
        const QString moved = findMoved ? findMoved() : QString();
        if (!moved.isEmpty())
            return {TOutsideChange::Renamed, moved};
        return {TOutsideChange::Removed, {}};
    }
    return {TOutsideChange::Modified, {}};
}

// ------------------------------------------------------------- monitor

TDirectoryMonitor::TDirectoryMonitor(TfmZKLMain* main)
    : QObject(main)
    , main_(main)
    , watcher_(new QFileSystemWatcher(this))
    , settle_(new QTimer(this))
{
    setObjectName(QStringLiteral("DirMonitor"));
    settle_->setSingleShot(true);
    settle_->setInterval(kSettleMs);
    connect(settle_, &QTimer::timeout, this, &TDirectoryMonitor::ProcessPending);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &TDirectoryMonitor::FileEvent);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &TDirectoryMonitor::FolderEvent);
}

void TDirectoryMonitor::Sync()
{
    QSet<QString> wanted;
    for (TfmEditor* w : main_->DocWindows()) {
        // Network and removable mounts are not watched.
        if (!w->FileName.isEmpty() && IsOnFixedDrive(w->FileName))
            wanted.insert(w->FileName);
    }
    const QStringList known = docs_.keys();
    for (const QString& p : known)
        if (!wanted.contains(p))
            RemoveWatch(p);
    for (const QString& p : std::as_const(wanted))
        if (!docs_.contains(p))
            AddWatch(p);
}

void TDirectoryMonitor::AddWatch(const QString& path)
{
    docs_.insert(path, TakeFileSnapshot(path));
    const QString folder = QFileInfo(path).absolutePath();
    if (folders_[folder]++ == 0) {
        if (!watcher_->addPath(folder) && !reportedFolders_.contains(folder)) {
            // The folder is gone, or the system's watch limit is reached:
            // said once per folder, and the program carries on.
            reportedFolders_.insert(folder);
            ShowMessage(MsgKind::Error, QStringLiteral("No se ha encontrado el directorio"), MsgButtons::Ok, main_);
        }
    }
    RewatchFile(path);
}

void TDirectoryMonitor::RemoveWatch(const QString& path)
{
    docs_.remove(path);
    dirty_.remove(path);
    if (watcher_->files().contains(path))
        watcher_->removePath(path);
    const QString folder = QFileInfo(path).absolutePath();
    auto it = folders_.find(folder);
    if (it != folders_.end() && --it.value() <= 0) {
        folders_.erase(it);
        watcher_->removePath(folder);
    }
}

void TDirectoryMonitor::RewatchFile(const QString& path)
{
    // A replaced or renamed file drops its watch; the new file at the path
    // is watched again.
    if (docs_.value(path).Exists && !watcher_->files().contains(path))
        watcher_->addPath(path);
}

void TDirectoryMonitor::Known(const QString& path)
{
    if (docs_.contains(path)) {
        docs_[path] = TakeFileSnapshot(path);
        dirty_.remove(path);
        RewatchFile(path);
    } else {
        // Save As: the window takes its new name right after the write.
        QTimer::singleShot(0, this, &TDirectoryMonitor::Sync);
    }
}

void TDirectoryMonitor::FileEvent(const QString& path)
{
    Changed({path});
}

void TDirectoryMonitor::FolderEvent(const QString& folder)
{
    QStringList paths;
    for (auto it = docs_.cbegin(); it != docs_.cend(); ++it)
        if (QFileInfo(it.key()).absolutePath() == folder)
            paths << it.key();
    Changed(paths);
}

void TDirectoryMonitor::Changed(const QStringList& paths)
{
    if (AppActive()) {
        // Changes while the user works in the program (its own saves among
        // them) are taken as known and never asked about.
        for (const QString& p : paths)
            if (docs_.contains(p) && !dirty_.contains(p))
                Known(p);
        return;
    }
    for (const QString& p : paths) {
        if (!docs_.contains(p))
            continue;
        dirty_.insert(p);
        RewatchFile(p);
    }
    if (!dirty_.isEmpty())
        settle_->start();
}

void TDirectoryMonitor::ProcessPending()
{
    // One batch at a time: its questions run event loops of their own, and
    // events that come meanwhile wait for the next batch.
    if (inBatch_ || (Busy && Busy())) {
        if (!dirty_.isEmpty())
            settle_->start();
        return;
    }
    inBatch_ = true;
    QStringList paths(dirty_.cbegin(), dirty_.cend());
    dirty_.clear();
    paths.sort();
    for (const QString& p : std::as_const(paths))
        HandleOne(p);
    inBatch_ = false;
    // The watch set follows the windows only after the batch: a question's
    // answer may have closed or opened one.
    QTimer::singleShot(0, this, &TDirectoryMonitor::Sync);
    if (!dirty_.isEmpty())
        settle_->start();
}

void TDirectoryMonitor::HandleOne(const QString& path)
{
    if (!docs_.contains(path))
        return;
    QPointer<TfmEditor> w = main_->FindDocWindow(path);
    if (!w || w->FileName != path)
        return;
    const TFileSnapshot known = docs_.value(path);
    const TFileSnapshot now = TakeFileSnapshot(path);
    const TOutsideChangeFound found = ClassifyOutsideChange(known, now, [&] {
        return FindFileByInode(QFileInfo(path).absolutePath(), known, path);
    });
    // One question per change: the file as it is now is known from here on.
    docs_[path] = now;
    RewatchFile(path);
    if (found.Kind == TOutsideChange::None)
        return;

    const bool wasModified = w->seEditor->Modified();
    main_->ShowDocWindow(path, false);
    w->SetPage(0);
    // The text no longer matches the file: a close asks before it goes.
    w->seEditor->SetModified(true);
    main_->SetDocModifiedMark(path, true);
    auto ask = [&](const QString& text) {
        return ShowMessage(MsgKind::Confirmation, text, MsgButtons::OkCancel, w) == MsgAnswer::Ok;
    };

    switch (found.Kind) {
    case TOutsideChange::Removed:
        if (ask(QStringLiteral("Файл \"%1\" был удален!\n\rСохранить под этим же именем оставшийся в открытой "
                               "форме текст?")
                    .arg(path))
            && w)
            SaveDoc(w);
        break;
    case TOutsideChange::Modified:
        if (ask(QStringLiteral("Текст в файле \"%1\" был изменен из другой программы!\n\rЗагрузить текст заново?")
                    .arg(path))
            && w) {
            // A file that cannot be read keeps the text and the mark.
            RevertDoc(w);
        }
        break;
    case TOutsideChange::Renamed: {
        main_->RenamedFromPath = path;
        const QString to = found.NewPath;
        // One arg() for both: a "%2" inside the old path stays as it is.
        if (ask(QStringLiteral("Файл \"%1\" был переименован на \"%2\"!\n\rСохранить под прежним именем оставшийся "
                               "в открытой форме текст?")
                    .arg(path, to))) {
            if (w)
                SaveDoc(w);
            break;
        }
        if (!ask(QStringLiteral("Загрузить текст из нового файла \"%1\"?").arg(to)) || !w)
            break;
        if (wasModified) {
            // Unsaved edits are never dropped: the window follows the file
            // to its new name, text and mark kept.
            main_->RenameDoc(path, to);
            RemoveWatch(path);
            AddWatch(to);
            break;
        }
        w->seEditor->SetModified(false);
        main_->SetDocModifiedMark(path, false);
        w->close();
        main_->CreateDocWindow(false, to);
        break;
    }
    case TOutsideChange::None:
        break;
    }
}

// ------------------------------------------------------------- the main window's

TDirectoryMonitor* DirectoryMonitorOf(TfmZKLMain* main)
{
    if (!main)
        return nullptr;
    if (auto* m = main->findChild<TDirectoryMonitor*>(QStringLiteral("DirMonitor"), Qt::FindDirectChildrenOnly))
        return m;
    return new TDirectoryMonitor(main);
}

void InstallDirectoryMonitor(TfmZKLMain* main)
{
    TDirectoryMonitor* m = DirectoryMonitorOf(main);
    QPointer<TDirectoryMonitor> guard(m);
    SetDocumentFileHook([guard](const QString& path) {
        if (guard)
            guard->Known(path);
    });
    // Windows open, close and change their names around activations and
    // when the program loses the focus; the watch follows them then.
    QObject::connect(main->mdiArea, &QMdiArea::subWindowActivated, m,
                     [m] { QTimer::singleShot(0, m, &TDirectoryMonitor::Sync); });
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, m, [m] { m->Sync(); });
}

} // namespace zkl
