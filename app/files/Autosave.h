#pragma once
// Autosave: hidden copies of the modified documents, written at a fixed
// interval and listed in the key "AutoSave", so that a run that ends
// abnormally can be recovered at the next start (app/files/Recovery.h).
//
// The safety net never harms a user's file: it only deletes files that it
// wrote itself (it remembers them, and a save onto such a path makes the
// path the user's again), it never writes over a file it did not create,
// and it writes the new copies before it removes the old ones.
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/editor/TextFormat.h"
#include "core/editor/TextSnapshot.h"

#include <memory>
#include <vector>

class QTimer;

namespace zkl {

class TfmEditor;
class TfmZKLMain;

// The autosave folder for the copies of unnamed documents.
QString AutosaveDir(); // DataDir() + "/ZKL_Save"
// The registry key listing the copies (value name = value = copy path).
QString AutosaveKey();
// The copy of a document: for an unnamed one AutosaveDir + "/" + key +
// "~.tmp"; for a file, beside it, with "~" before the first "." of the file
// name (appended when the name has none).
QString AutosaveNameOf(const QString& key);
// Where a file's copy goes when the folder beside the file takes none:
// AutosaveDir + "/files" + the copy's own path (an unnamed document's copy
// is in AutosaveDir already).
QString FallbackCopyNameOf(const QString& key);
// The document key a copy path belongs to (the reverse of AutosaveNameOf
// and FallbackCopyNameOf).
QString OriginalNameOf(const QString& copyPath);
// The interval the timer runs with; 0 for an option of 0 or less, which
// stops the ticks (a timer without pause would never let the user work).
int AutosaveIntervalOf(int option);

// One open document as a tick sees it.
struct TAutosaveDoc {
    QString Key;
    bool Modified = false;
    quintptr Id = 0;          // the editor, to know the document across renames
    quint64 Generation = 0;   // its count of text changes
    // The editor's UTF-8 text and the document's format: read only for a
    // document whose copy is out of date (TAutosaver::NeedsCopy).
    TTextPieces Text;
    TTextFormat Format;
    // Out of date but not read this tick: its older copy is kept as it is.
    bool Unread = false;
    // The file as the document last read or wrote it (FileSnapshotText),
    // "" for none: a restored document knows what its file held.
    QString KnownFile;
};

// The part of a tick that touches the disk and the store, handed to the
// worker thread: nothing in it refers to a window.
struct TAutosaveJob {
    struct Write {
        QString Key, Copy;
        TTextPieces Text;
        TTextFormat Format;
        QString ModeOf;   // the document's file: the copy gets its permission bits
        quintptr Id = 0;
        quint64 Generation = 0;
        bool Existed = false; // an older copy of ours is on disk
        QString KnownFile;    // listed as the copy's value
    };
    bool NoDocuments = false;   // nothing open: the copies and the key go
    QList<Write> Writes;
    QStringList Keep;           // up-to-date copies of unchanged documents
    // Recovered copies: document key -> copy, and whether that document is
    // still open and modified.
    QList<QPair<QString, QString>> Recovered;
    QSet<QString> OpenModified;
};

struct TAutosaveResult {
    QStringList All;       // every copy the key listed during the switch
    QStringList Kept;      // what it lists now
    QList<bool> Written;   // one per job write
    QList<int> Errors;     // one per job write: why it failed (errno), 0 when written
    QStringList Fallbacks; // one per job write: the copy written in AutosaveDir instead, or ""
    bool Listed = true;    // the key was recorded both times
    QString StoreError;    // why not, when not
};

// Runs a tick's job: the key lists the old and new copies, the copies are
// encoded and written (QSaveFile), then the key lists only the kept ones.
// Deletes nothing: removing old copies is the caller's, on the UI thread,
// where it knows which files are still ours. Thread-safe.
TAutosaveResult RunAutosaveJob(const TAutosaveJob& job);

// Tests: called on the worker before each copy is written.
void SetAutosaveWriteHook(std::function<void(const QString& copy)> hook);

// The bookkeeping of the copies, free of windows; UI thread only.
class TAutosaver {
public:
    // A listed path is adopted only when it is the copy name of its own
    // document (never a document's own file).
    static bool IsCopyName(const QString& path);
    // Copies the key listed at start-up that passed IsCopyName: written by
    // the last run, so ours.
    void AdoptListed(const QStringList& copies);
    // A document restored from a copy: the copy stays until the document is
    // saved, closed, or has a fresh copy of its own.
    void NoteRecovered(const QString& key, const QString& copy);
    // A save wrote this path: from now on it is the user's file.
    void Forget(const QString& path);
    // A document was saved: its copy is older than the file now, and
    // restoring it after a crash would bring back an older text. The copies
    // to drop from the key; RemoveFiles then removes them from the disk.
    QStringList SavedCopies(const QString& key) const;
    void RemoveFiles(const QString& key, const QStringList& copies);
    bool Owns(const QString& path) const { return owned_.contains(path); }

    // Whether a document's copy is out of date (its text must be read).
    bool NeedsCopy(const TAutosaveDoc& doc) const;
    // A tick in three steps: the plan (UI thread), RunAutosaveJob (worker),
    // and the end (UI thread), which removes the copies no longer listed.
    TAutosaveJob Plan(const QList<TAutosaveDoc>& docs);
    void Finish(const TAutosaveJob& job, const TAutosaveResult& result);
    // All three at once (tests, benchmarks).
    TAutosaveResult Tick(const QList<TAutosaveDoc>& docs);
    // Normal shut-down: the copies this program wrote and the key go.
    void DeleteCopies();

private:
    void RemoveOwned(const QString& copy);
    void DropCopied(const QString& copy);
    struct Copied {
        QString Copy;
        quint64 Generation = 0;
    };
    QSet<QString> owned_;
    QHash<QString, QString> recovered_; // document key -> copy path
    QHash<quintptr, Copied> copied_;    // editor -> its last complete copy
    QSet<QString> forgotten_;           // made the user's while a tick ran
    QSet<QString> writing_;             // copies the running tick writes
};

// The main window's autosave timer (tmAutoSave) with its bookkeeping and
// its worker thread. The UI thread only reads the changed documents' bytes;
// encoding, writing and the store are the worker's, one job at a time.
class TAutoSave : public QObject {
    Q_OBJECT
public:
    explicit TAutoSave(TfmZKLMain* main);
    ~TAutoSave() override;

    QTimer* tmAutoSave;
    TAutosaver Copies;

    // Takes the option as the interval at once; an interval of 0 or less
    // stops the ticks until a positive one comes.
    void SetInterval(int option);
    // Starts the timer (only while the program folder is writable).
    void Start();
    // Stops the timer and waits for the worker (shut-down).
    void Stop();
    // AutosaveTick: the copies (read a slice at a time, then handed to the
    // worker), then the last workset, silently. A tick while the last one
    // still runs is skipped; the next one takes its changes.
    void tmAutoSaveTimer();
    // Reads the rest of a running tick's texts at once, then waits until the
    // worker has done every job and their ends have run.
    void WaitIdle();
    bool Busy() const { return tickRunning_; }

    // A document was saved: its copy leaves the key (worker), then the disk.
    void DocumentSaved(const QString& key);
    // The shut-down writes the program's own workset itself: no tick's
    // write, waiting or under way, may come after it.
    void StopWorksetWrites();

private:
    class Worker;
    // The texts of a tick, read a slice at a time between events.
    struct Reading {
        QPointer<TfmEditor> Window;
        QString Key;
        std::unique_ptr<TTextSnapshot> Snapshot;
        TTextPieces Text;
        quint64 Generation = 0;
        bool Done = false, Read = false;
    };
    // One turn of reading (a frame's part at most); the plan is posted once
    // every text is read.
    void ContinueReading(bool all = false);
    void PostTick();
    void PostLastWorkset();
    void Post(std::function<std::function<void()>()> job);
    void DrainResults();
    void StoreFailed(const QString& error);
    // Says once per document that its copy cannot be written (why, and
    // where it goes instead), and when it can be again: in the status line
    // and the document's tab, never in a box that would take typed keys.
    void ReportCopies(const TAutosaveJob& job, const TAutosaveResult& result);
    void StatusNote(const QString& text);
    // The tabs of the documents whose text no copy protects show it.
    void MarkUnprotectedTabs();

    TfmZKLMain* main_;
    Worker* worker_;
    bool tickRunning_ = false;
    bool reading_ = false;
    std::vector<Reading> readings_;
    QSet<QString> savedWhileReading_; // their texts read before the save are older than the file
    bool storeWarned_ = false;
    QSet<QString> unprotected_; // documents told their copy cannot be written
    bool worksetPosted_ = false;
    QMutex worksetMutex_;
    bool worksetStopped_ = false;
    bool enabled_ = false; // started and not stopped: ticks whenever the interval allows
};

// The main window's autosave object, created on first use.
TAutoSave* AutoSaveOf(TfmZKLMain* main);

} // namespace zkl
