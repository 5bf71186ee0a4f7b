#pragma once
// Services through which every part of the program acts on the active
// document without knowing the document window, and the small text routines
// of the editor page.
#include <QChar>
#include <QString>
#include <Qt>

namespace zkl {

class TfmEditor;
class TSynEdit;

// Runs a numbered editor command (301..310, 351..360, 610, 611, 625..627,
// 650) in the active document's editor after switching it to its editor
// page; nothing while no document window is open.
void ExecEditorCommand(int command);

// Replaces the selection (or inserts at the caret) by `text` as one undo
// step, focuses the editor, then selects the text (select) or puts the caret
// after it, one character back when the text is longer than one character
// and ends with "()"; finally shows the editor page. Nothing for no window
// or an empty text.
void InsertAtCaret(TfmEditor* window, const QString& text, bool select);
// The document window of an editor (nullptr for another editor).
TfmEditor* WindowOfEditor(TSynEdit* editor);

// Gives the editor the keyboard focus directly (no faked click), switches
// its window to the editor page and raises SkipExplorerRefresh.
void FocusEditor(TSynEdit* editor);

// Posts a key press to the focused widget: modifiers down (Ctrl, Shift, Alt),
// the key down and up, modifiers up (Alt, Shift, Ctrl). Processed after the
// current event. `virtualKey` is a Qt::Key.
void SendKey(int virtualKey, Qt::KeyboardModifiers shift, bool extended = false);

// A new editor owned by the main window, off-screen, with default settings,
// to be used as a text buffer on the main thread. The caller deletes it;
// otherwise it goes with the main window.
TSynEdit* CreateScratchEditor();

// For a set or cleared bookmark (351..360): a line mark of the current kind.
void AfterEditorCommand(TSynEdit* editor, int command);

// Closing partner of an opening character of BracketPairs, empty if none.
QString ClosingPairOf(QChar ch, const QString& bracketPairs = QString());
// The tag name at the start of a text ("" when none); see CloseLastTag.
QString TagNameAtStart(const QString& text);
// "Выделение строк" (1), "Выделение столбцов" (2), otherwise empty.
QString SelectionModeName(int mode);
// Inserts every line of `source` before the caret line of `target`.
void InsertLinesAt(TSynEdit* source, TSynEdit* target);

// The twelve characters of the six bracket pairs.
QString DefaultBracketPairs();

} // namespace zkl
