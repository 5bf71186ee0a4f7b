#pragma once
// The keyboard follows the document the user sees. Qt gives an activated
// sub-window's focus back to whatever it held last, which after a switch,
// a close or a tiling is often the window's frame: it takes no keys, and
// what the user types next is lost. Here every activation of a document,
// and every focus that drops onto the frame or into nowhere while the main
// window is active, puts the keyboard into the page the document shows.
class QWidget;

namespace zkl {

class TfmZKLMain;
class TfmEditor;

// The widget of a document window that takes the keys: the editor, or the
// browser when the preview page is shown.
QWidget* DocFocusTarget(TfmEditor* window);
// Gives the active document's shown page the keyboard focus. With the main
// window inactive (a box or a tool window in front) it becomes the focus
// the main window returns to.
void FocusActiveDoc(TfmZKLMain* main);
// Called once by the main window's construction.
void InstallDocumentFocus(TfmZKLMain* main);

} // namespace zkl
