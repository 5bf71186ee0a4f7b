#pragma once
// The main window's hooks of the editing tools: find and replace, find in
// files, go to line.
#include <QObject>
#include <QPointer>

#include "tools/SearchDialogs.h"

namespace zkl {

class TfmZKLMain;
class TSynEdit;
class TFindInFilesList;
class TfmFindInFilesWait;

class TToolHooks : public QObject {
    Q_OBJECT
public:
    explicit TToolHooks(TfmZKLMain* main);

    TSearchSettings Settings;
    TFindInFilesList* lbFindInFiles = nullptr;
    // The progress window of the run in progress (none between runs).
    QPointer<TfmFindInFilesWait> FindInFilesWaitForm;
    // How long the progress window stays after the run (tests shorten it).
    int EndPauseMs = 1000;
    bool Busy() const { return busy_; }

    void dxFindClick(int tag);
    void dxReplaceClick();
    void dxFindPriorClick(int tag);
    void dxGoClick();
    void ShowSearchDialog(bool replace, TSynEdit* editor, int kind);
    // One find or replace run as a recording macro keeps it: `kind` 0 the
    // find dialog's, 1 the replace dialog's, 2 find next or previous.
    int RunRecordedSearch(TSynEdit* editor, int kind, bool backward);
    void RunFindInFiles(bool inFolder, const QString& folder);

private:
    TfmZKLMain* main_;
    bool busy_ = false;
};

// Connects the tools' commands and panels; called once by the main window.
void AttachToolHooks(TfmZKLMain* main);
// The bookmark and line-mark commands.
void AttachMarkCommands(TfmZKLMain* main);
// The clipboard history panel and the clipboard commands.
void AttachClipboardHistory(TfmZKLMain* main);
// The hooks of a main window (nullptr before AttachToolHooks).
TToolHooks* ToolHooksOf(TfmZKLMain* main);

} // namespace zkl
