#pragma once
// Autosave: hidden copies of the modified documents, written at a fixed
// interval and listed in the key "AutoSave", so that a run that ends
// abnormally can be recovered at the next start (app/uFilesRestore.h).
//
// The safety net never harms a user's file: it only deletes files that it
// wrote itself (it remembers them, and a save onto such a path makes the
// path the user's again), it never writes over a file it did not create,
// and it writes the new copies before it removes the old ones.
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QTimer;

namespace zkl {

class TfmZKLMain;

// The autosave folder for the copies of unnamed documents.
QString AutosaveDir(); // DataDir() + "/ZKL_Save"
// The registry key listing the copies (value name = value = copy path).
QString AutosaveKey();
// The copy of a document: for an unnamed one AutosaveDir + "/" + key +
// "~.tmp"; for a file, beside it, with "~" before the first "." of the file
// name (appended when the name has none).
QString AutosaveNameOf(const QString& key);
// The document key a copy path belongs to (the reverse of AutosaveNameOf).
QString OriginalNameOf(const QString& copyPath);
// The interval the timer runs with: the option, or the default 10000 ms for
// a value of 0 or less (a timer without pause would never let the user work).
int AutosaveIntervalOf(int option);

// One open document as a tick sees it.
struct TAutosaveDoc {
    QString Key;
    QString Text;
    bool Modified = false;
};

// The bookkeeping of the copies, free of windows.
class TAutosaver {
public:
    // Copies the key listed at start-up: written by the last run, so ours.
    void AdoptListed(const QStringList& copies);
    // A document restored from a copy: the copy stays until the document is
    // saved, closed, or has a fresh copy of its own.
    void NoteRecovered(const QString& key, const QString& copy);
    // A save wrote this path: from now on it is the user's file.
    void Forget(const QString& path);
    // A document was saved: its copy is older than the file now, and
    // restoring it after a crash would bring back an older text. It goes
    // at once, from the key and from the disk.
    void DocumentSaved(const QString& key);
    bool Owns(const QString& path) const { return owned_.contains(path); }

    // One tick over the open documents (in window order). With none, the
    // copies and the key are deleted.
    void Tick(const QList<TAutosaveDoc>& docs);
    // Normal shut-down: the copies this program wrote and the key go.
    void DeleteCopies();

private:
    QSet<QString> owned_;
    QHash<QString, QString> recovered_; // document key -> copy path
};

// The main window's autosave timer (tmAutoSave) with its bookkeeping.
class TAutoSave : public QObject {
    Q_OBJECT
public:
    explicit TAutoSave(TfmZKLMain* main);

    QTimer* tmAutoSave;
    TAutosaver Copies;

    void SetInterval(int option);
    // Starts the timer (only while the program folder is writable).
    void Start();
    void Stop();
    // AutosaveTick: the copies, then the last workset, silently.
    void tmAutoSaveTimer();

private:
    TfmZKLMain* main_;
};

// The main window's autosave object, created on first use.
TAutoSave* AutoSaveOf(TfmZKLMain* main);
// A save wrote this path (called by every save).
void ForgetAutosaveCopy(const QString& path);
// A document was saved under its key (before any rename).
void AutosaveDocumentSaved(const QString& key);

} // namespace zkl
