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
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <utility>


namespace zkl {

// ------------------------------------------------------------- judging

QString FindFileByInode(const QString& folder, const TFileSnapshot& known, const QString& except)
{
    if (!known.Exists)
        return {};
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString p = it.next();
        if (p == except)
            continue;
        if (SameFile(TakeFileSnapshot(p), known))
            return p;
    }
    return {};
}

QString FindFileByInode(const QStringList& folders, const TFileSnapshot& known, const QString& except)
{
    for (const QString& folder : folders) {
        const QString found = FindFileByInode(folder, known, except);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

TOutsideChangeFound ClassifyOutsideChange(const TFileSnapshot& known, const TFileSnapshot& now,
                                          const std::function<QString()>& findMoved)
{
    if (now == known)
        return {};
    if (now.Exists && !now.LinkTarget.isEmpty() && now.LinkTarget != known.LinkTarget)
        return {TOutsideChange::BecameLink, now.LinkTarget};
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

std::function<bool(const QString& folder)> TDirectoryMonitor::RefuseFolderWatch;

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
    if (stopped_)
        return;
    QSet<QString> wanted;
    for (TfmEditor* w : main_->DocWindows()) {
        // Network and removable mounts are not watched. A file watched
        // already was judged when its watch began: the judging reads the
        // system's list of mounts, which per document at each switch of
        // windows cost a read of it per open document.
        if (w->FileName.isEmpty() || (!docs_.contains(w->FileName) && !IsOnFixedDrive(w->FileName)))
            continue;
        wanted.insert(w->FileName);
        // A window that never read its file (made some other way) starts
        // from the file as it is.
        if (!KnownFileOf(w))
            SetKnownFile(w, TakeFileSnapshot(w->FileName));
    }
    const QStringList known(docs_.cbegin(), docs_.cend());
    for (const QString& p : known)
        if (!wanted.contains(p))
            RemoveWatch(p);
    for (const QString& p : std::as_const(wanted))
        if (!docs_.contains(p))
            AddWatch(p);
}

void TDirectoryMonitor::SyncSoon()
{
    // One pass however many windows came up meanwhile (a workset opens
    // hundreds at once).
    if (std::exchange(syncDue_, true))
        return;
    QTimer::singleShot(0, this, [this] {
        syncDue_ = false;
        Sync();
    });
}

void TDirectoryMonitor::AddWatch(const QString& path)
{
    docs_.insert(path);
    const QString folder = QFileInfo(path).absolutePath();
    if (folders_[folder]++ == 0) {
        const bool refused = RefuseFolderWatch && RefuseFolderWatch(folder);
        if (refused || !watcher_->addPath(folder))
            NoteUnwatchedFolder(folder, path);
    }
    RewatchFile(path);
}

void TDirectoryMonitor::NoteUnwatchedFolder(const QString& folder, const QString& path)
{
    // A folder that can be entered but not listed (or the system's limit of
    // watches): the file itself is still watched, so changes in place are
    // seen, but not a rename or a move. Said once per folder, in the status
    // line: the file opened fine.
    if (reportedFolders_.contains(folder))
        return;
    reportedFolders_.insert(folder);
    const QString text = QStringLiteral("Папку \"%1\" нельзя просматривать: переименование или перемещение файла "
                                        "\"%2\" программа не заметит.")
                             .arg(folder, QFileInfo(path).fileName());
    if (main_->StatusPanels.size() > 9)
        main_->StatusPanels[9]->setText(text);
    main_->setProperty("zklUnwatchedFolderNote", text);
}

void TDirectoryMonitor::RemoveWatch(const QString& path)
{
    docs_.remove(path);
    dirty_.remove(path);
    watchedIds_.remove(path);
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
    // is watched again. A watch that outlived its file (the path was a
    // link and now names another file) still stands but watches the old
    // one: it is moved to the file the path names now.
    if (!docs_.contains(path) || !QFileInfo(path).isFile())
        return;
    const TFileSnapshot now = TakeFileSnapshot(path);
    const QPair<quint64, quint64> id(now.Device, now.Inode);
    if (watcher_->files().contains(path)) {
        if (watchedIds_.value(path, id) == id)
            return;
        watcher_->removePath(path);
    }
    if (watcher_->addPath(path))
        watchedIds_.insert(path, id);
}

void TDirectoryMonitor::Known(const QString& path)
{
    if (stopped_)
        return;
    if (docs_.contains(path)) {
        dirty_.remove(path);
        RewatchFile(path);
    } else {
        // Save As: the window takes its new name right after the write.
        QTimer::singleShot(0, this, &TDirectoryMonitor::Sync);
    }
}

void TDirectoryMonitor::Stop()
{
    stopped_ = true;
    settle_->stop();
    dirty_.clear();
    if (!watcher_->files().isEmpty())
        watcher_->removePaths(watcher_->files());
    if (!watcher_->directories().isEmpty())
        watcher_->removePaths(watcher_->directories());
    docs_.clear();
    folders_.clear();
    watchedIds_.clear();
}

void TDirectoryMonitor::FileEvent(const QString& path)
{
    Changed({path});
}

void TDirectoryMonitor::FolderEvent(const QString& folder)
{
    QStringList paths;
    for (const QString& p : std::as_const(docs_))
        if (QFileInfo(p).absolutePath() == folder)
            paths << p;
    Changed(paths);
}

void TDirectoryMonitor::Changed(const QStringList& paths)
{
    if (stopped_)
        return;
    // Whether the program is active or not: other programs (formatters,
    // version control, shell jobs) write while the user works here. The
    // program's own writes match the documents' snapshots and ask nothing.
    for (const QString& p : paths) {
        if (!docs_.contains(p))
            continue;
        dirty_.insert(p);
        RewatchFile(p);
    }
    if (!dirty_.isEmpty())
        settle_->start();
}

bool TDirectoryMonitor::Waiting() const
{
    // A question of our own, a modal dialog, an open menu, or a command that
    // holds the documents: the change waits for the user to be free.
    return inBatch_ || (Busy && Busy()) || QApplication::activeModalWidget() || QApplication::activePopupWidget();
}

void TDirectoryMonitor::ProcessPending()
{
    if (stopped_)
        return;
    // One batch at a time: its questions run event loops of their own, and
    // events that come meanwhile wait for the next batch.
    if (Waiting()) {
        if (!dirty_.isEmpty())
            settle_->start();
        return;
    }
    inBatch_ = true;
    QStringList paths(dirty_.cbegin(), dirty_.cend());
    dirty_.clear();
    paths.sort();
    for (const QString& p : std::as_const(paths))
        if (!stopped_)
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
    // Judged by what the user was last asked about: one question per change.
    const TFileSnapshot known = AskedFileOf(w).value_or(TFileSnapshot{});
    const TFileSnapshot now = TakeFileSnapshot(path);
    const TOutsideChangeFound found = ClassifyOutsideChange(known, now, [&] {
        // The other half of a move may be in any watched folder.
        QStringList folders = folders_.keys();
        folders.removeAll(QFileInfo(path).absolutePath());
        folders.prepend(QFileInfo(path).absolutePath());
        return FindFileByInode(folders, known, path);
    });
    RewatchFile(path);
    if (found.Kind == TOutsideChange::None)
        return;
    // The change counts as asked about only once the user answered (a save
    // meanwhile still finds it new and asks), and then only for the watch:
    // the save asks before writing over it unless the program read or
    // wrote the file since (a reload, a save the user allowed).
    const auto noteAsked = qScopeGuard([&] {
        if (w && AskedFileOf(w).value_or(TFileSnapshot{}) == known)
            NoteAskedFile(w, now);
    });

    const bool wasModified = w->seEditor->Modified();
    // The document stays where it is: the user may be typing in another
    // one, and the question names the file. It waits beside their typing
    // and only an answer given to it counts; its default keeps the text.
    // The text no longer matches the file: a close asks before it goes.
    auto markModified = [&] {
        if (!w)
            return;
        w->seEditor->SetModified(true);
        main_->SetDocModifiedMark(path, true);
    };
    auto ask = [&](const QString& text) {
        return ShowUnaskedMessage(MsgKind::Confirmation, text, MsgButtons::OkCancel, MsgAnswer::Cancel, w)
            == MsgAnswer::Ok;
    };
    // The user may type in the document while a question waits.
    bool editedMeanwhile = false;
    const QMetaObject::Connection editWatch =
        connect(w->seEditor, &QsciScintilla::textChanged, this, [&editedMeanwhile] { editedMeanwhile = true; });
    const auto endEdits = qScopeGuard([&editWatch] { disconnect(editWatch); });
    // A question whose OK drops the text: asked again, saying so, when the
    // user typed while it waited.
    auto askDropping = [&](const std::function<QString(bool edits)>& question) {
        if (!ask(question(wasModified)) || !w)
            return false;
        if (!wasModified && editedMeanwhile && question(true) != question(false))
            return ask(question(true)) && w;
        return true;
    };

    switch (found.Kind) {
    case TOutsideChange::Removed:
        markModified();
        if (ask(QStringLiteral("Файл \"%1\" был удален!\n\rСохранить под этим же именем оставшийся в открытой "
                               "форме текст?")
                    .arg(path))
            && w)
            SaveDoc(w);
        break;
    case TOutsideChange::Modified: {
        // Marked only after the answer: the question says whether the
        // user's own edits would be lost, and only when they would.
        auto question = [&](bool edits) {
            return (edits ? QStringLiteral("Текст в файле \"%1\" был изменен из другой программы!\n\rЗагрузить текст "
                                           "заново? Несохраненные изменения документа будут потеряны.")
                          : QStringLiteral("Текст в файле \"%1\" был изменен из другой программы!\n\rЗагрузить текст "
                                           "заново?"))
                .arg(path);
        };
        if (askDropping(question)) {
            // A file that cannot be read keeps the text and the mark.
            if (!RevertDoc(w))
                markModified();
        } else {
            markModified();
        }
        break;
    }
    case TOutsideChange::Renamed: {
        markModified();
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
        // Never two windows for one file: the window that holds the new
        // name is asked about its own changed file, and this one keeps its
        // name.
        TfmEditor* holder = main_->FindDocWindow(to);
        if (!w || (holder && holder != w))
            break;
        // The file under its new name is the one read, unchanged: the
        // window follows it there, its text and edits kept. Anything else
        // (changed since, or a new file that got the freed inode) is
        // loaded, as the question says.
        const bool unchanged = TakeFileSnapshot(to) == known;
        auto load = [&](bool edits) {
            return (edits && !unchanged ? QStringLiteral("Загрузить текст из нового файла \"%1\"? Несохраненные "
                                                         "изменения документа будут потеряны.")
                                        : QStringLiteral("Загрузить текст из нового файла \"%1\"?"))
                .arg(to);
        };
        if (!askDropping(load))
            break;
        if ((wasModified || editedMeanwhile) && unchanged) {
            main_->RenameDoc(path, to);
            SetKnownFile(w, TakeFileSnapshot(to));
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
    case TOutsideChange::BecameLink: {
        // Where the link leads is another file: never written through
        // unasked (the save asks too), loaded only on the user's word.
        markModified();
        auto question = [&](bool edits) {
            return (edits ? QStringLiteral("Файл \"%1\" заменен ссылкой на файл \"%2\"!\n\rЗагрузить текст из файла, "
                                           "на который указывает ссылка? Несохраненные изменения документа будут "
                                           "потеряны.")
                          : QStringLiteral("Файл \"%1\" заменен ссылкой на файл \"%2\"!\n\rЗагрузить текст из файла, "
                                           "на который указывает ссылка?"))
                .arg(path, found.NewPath);
        };
        if (askDropping(question) && !RevertDoc(w))
            markModified();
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
    QObject::connect(TDocumentFiles::Instance(), &TDocumentFiles::Written, m,
                     [m](const QString& path) { m->Known(path); });
    QObject::connect(TDocumentFiles::Instance(), &TDocumentFiles::Read, m, [m](const QString& path) { m->Known(path); });
    // Windows open, close and change their names around activations and
    // when the program loses the focus; the watch follows them then.
    QObject::connect(main->mdiArea, &QMdiArea::subWindowActivated, m, &TDirectoryMonitor::SyncSoon);
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, m, [m] { m->Sync(); });
}

} // namespace zkl
