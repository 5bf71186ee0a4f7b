#pragma once
// Crash recovery at start-up: the documents of a run that did not end
// normally are reopened from their autosave copies (app/uAutoSave.h).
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

// Shows TfmFilesRestore with the documents of these copies.
void ShowRestoreNotice(const QStringList& copies, QWidget* parent = nullptr);

// The recovery: runs when the key "AutoSave" exists. Each listed copy that
// still exists is opened as its document, marked modified. A copy whose
// file is gone is still offered, as a new unnamed document, so the only
// surviving text is never lost. The copies stay on disk until their
// documents are saved, closed or autosaved afresh.
void RestoreAutosaved(TfmZKLMain* main);

} // namespace zkl
