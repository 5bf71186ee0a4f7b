#pragma once
// Crash recovery at start-up: the documents of a run that did not end
// normally are reopened from their autosave copies (app/files/Autosave.h).
#include <QStringList>

#include "core/DialogBase.h"

class QListWidget;

namespace zkl {

class TfmZKLMain;

// The notice that lists the documents being restored.
class TfmFilesRestore : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmFilesRestore(QWidget* parent = nullptr);
    QListWidget* lbRestoreFiles;
};

// A copy listed by the key "AutoSave", as the recovery finds it.
enum class TCopyState {
    Restorable,
    FileGone,   // its document's file is gone: restored as a new document
    NotText,    // holds bytes no text has (NUL and other control bytes)
    Missing,
    Unreadable,
    TooBig,     // more than the editor can hold: left on disk, named in the notice
    NotACopy,   // not the copy name of its document: never touched
};
struct TListedCopy {
    QString Copy;
    QString Key; // the document it belongs to
    TCopyState State = TCopyState::Missing;
    QByteArray Bytes;
    qint64 Size = 0;
};

// Whether bytes read as text: no NUL and no control byte other than TAB,
// line breaks, form feed and ESC. A copy failing this is restored only when
// the user says so: a document may hold such bytes, a damaged copy surely does.
bool LooksLikeText(const QByteArray& bytes);
// Reads and sorts out the listed copies, in the order listed.
QList<TListedCopy> CheckListedCopies(const QStringList& copies);
// The notice's line for a copy: the document's name, and what happens to it
// when it is not simply restored.
QString RestoreNoticeLine(const TListedCopy& copy);

// Shows TfmFilesRestore with these copies.
void ShowRestoreNotice(const QList<TListedCopy>& copies, QWidget* parent = nullptr);

// The recovery: runs when the key "AutoSave" exists. Each listed path that
// is the copy name of its document and can be read is opened as its
// document, marked modified; a copy that does not look like text is
// restored only when the user confirms. A copy whose file is gone is still
// offered, as a new unnamed document, so the only surviving text is never
// lost. The copies stay on disk until their documents are saved, closed or
// autosaved afresh; a listed path that is not a copy is never opened,
// adopted or removed.
void RestoreAutosaved(TfmZKLMain* main);

} // namespace zkl
