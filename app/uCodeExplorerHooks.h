#pragma once
// The main window's part of the code explorer: the worker started at
// start-up and fed with the active document, the panel over tlCodeExplorer,
// the pop-up menu items, drops of its nodes on editors and the jumps to
// declarations. The panel's toggle "dxCodeExplorer" is the shell's, as for
// every dock panel.
#include <QString>

namespace zkl {

class TfmZKLMain;
class TCodeExplorerPanel;

// Start-up (InitMainForm, after the settings are loaded): creates and starts
// the worker, hands it the active document's text and key on the main
// thread, connects the panel, the explorer items of the shared pop-up menu
// and drops on editors.
void AttachCodeExplorer(TfmZKLMain* main);

// The panel over the main window's explorer tree; null before the hook ran.
TCodeExplorerPanel* MainCodeExplorerPanel(const TfmZKLMain* main);

// The place history and the jump that the explorer uses until the main
// window has its own: an entry is "key <line-column>", unique ignoring case.
void ExplorerPushPositionHistory(TfmZKLMain* main, const QString& key, int line, int column);
// Opens the file when it is not open yet, brings its window up (bringUp),
// shows the editor page and puts the caret at the line and column (or at
// the absolute 0-based character position when it is not 0). A line hidden
// in a collapsed fold puts the caret on the fold's first line, column 1.
void ExplorerJumpToPosition(TfmZKLMain* main, int line, const QString& key, int column,
                            int absPos, bool bringUp);

} // namespace zkl
