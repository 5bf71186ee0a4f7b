#pragma once
// The watch for outside changes of open documents: a file changed, deleted
// or renamed by another program while this one is in the background is
// offered for reloading or saving again.
//
// Each open document on a fixed mount has its file and its folder watched
// (a folder watch misses an append in place; a file watch is dropped when
// the file is replaced or renamed). Every document carries a snapshot of its
// file (app/files/FileIdentity.h), taken when it is opened, read again or
// written by the program; an event only counts when the file no longer
// matches it, so the program's own saves, autosave copies and backups never
// ask anything. Other programs write while this one has the focus too: a
// change is asked about as soon as no modal question is on screen. A burst
// of events for one file settles into one question.
#include <QHash>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

#include "app/files/FileIdentity.h"

class QFileSystemWatcher;
class QTimer;

namespace zkl {

class TfmZKLMain;

// BecameLink: the path is now a symbolic link to another file.
enum class TOutsideChange { None, Modified, Removed, Renamed, BecameLink };
struct TOutsideChangeFound {
    TOutsideChange Kind = TOutsideChange::None;
    QString NewPath; // Renamed: where the file is now; BecameLink: where the link leads
};

// The file of `known` in the folder under another name than `except` (the
// same file: SameFile); empty when there is none.
QString FindFileByInode(const QString& folder, const TFileSnapshot& known, const QString& except);
// The same in each of the folders, in order.
QString FindFileByInode(const QStringList& folders, const TFileSnapshot& known, const QString& except);
// Judges a document's file: `known` its snapshot, `now` its file as it is;
// `findMoved` looks for the same file under a new name.
TOutsideChangeFound ClassifyOutsideChange(const TFileSnapshot& known, const TFileSnapshot& now,
                                          const std::function<QString()>& findMoved);

class TDirectoryMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr int kSettleMs = 300;
    explicit TDirectoryMonitor(TfmZKLMain* main);

    // Watches exactly the open documents' files (those on fixed mounts);
    // a document new to the watch gets its snapshot.
    void Sync();
    // Sync once the events queued now are done.
    void SyncSoon();
    // The program itself wrote or read the file: its snapshot is renewed.
    void Known(const QString& path);
    // Handles the documents whose files changed, one question each.
    void ProcessPending();
    // Shut-down: every watch and the settling pause end, and nothing more
    // is asked.
    void Stop();

    bool IsWatched(const QString& path) const { return docs_.contains(path); }
    int PendingCount() const { return int(dirty_.size()); }
    QStringList WatchedFolders() const { return folders_.keys(); }
    // While it says so (a document opens or closes), batches wait.
    std::function<bool()> Busy;
    // Tests: refuses the watch of a folder (as the system does for a folder
    // that can be entered but not listed).
    static std::function<bool(const QString& folder)> RefuseFolderWatch;

private:
    void FileEvent(const QString& path);
    void FolderEvent(const QString& folder);
    void Changed(const QStringList& paths);
    void AddWatch(const QString& path);
    void RemoveWatch(const QString& path);
    void RewatchFile(const QString& path);
    void HandleOne(const QString& path);

    TfmZKLMain* main_;
    QFileSystemWatcher* watcher_;
    QTimer* settle_;
    bool Waiting() const;
    void NoteUnwatchedFolder(const QString& folder, const QString& path);

    QSet<QString> docs_;
    QHash<QString, QPair<quint64, quint64>> watchedIds_; // the file each file watch was set on
    QHash<QString, int> folders_; // documents per watched folder
    QSet<QString> dirty_;
    QSet<QString> reportedFolders_;
    bool inBatch_ = false;
    bool stopped_ = false;
    bool syncDue_ = false;
};

// The main window's monitor (created on first use).
TDirectoryMonitor* DirectoryMonitorOf(TfmZKLMain* main);
// Creates the monitor and keeps it in step with the open documents.
void InstallDirectoryMonitor(TfmZKLMain* main);

} // namespace zkl
