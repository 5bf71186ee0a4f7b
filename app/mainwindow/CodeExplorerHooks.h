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

} // namespace zkl
