#pragma once
// The editing tools' commands of the main window: case change, comments,
// transliteration and keyboard layout, recode, copy as HTML/RTF/TeX.

#include <QString>
#include <functional>

namespace zkl {

class TfmEditor;
class TfmZKLMain;

// Connects the commands (once, from the main window's initialisation).
void InstallEditingTools(TfmZKLMain* main);

// How long a copy as HTML/RTF/TeX runs before its progress window shows
// (300 ms; tests set 0).
void SetCopyProgressDelay(int ms);
// How long a text tool on a big selection runs before its progress window
// shows (300 ms; tests set 0).
void SetToolProgressDelay(int ms);

// Replaces the selection of the window's editor by `text` and selects it,
// as one undo step, keeping the bookmarks and line marks of the selected
// lines on their lines when the line count stays. Nothing for no window, a
// read-only editor or an empty text.
void ReplaceSelectionWith(TfmEditor* window, const QString& text);

// A text tool on the selection of the window's editor: a stream selection
// is replaced by the tool's result, selected; a column block's lines go
// through the tool joined by line breaks and each line of the result goes
// back to its place in the block (line by line when the result has another
// number of lines), nothing beside the block changed. One replacement, one
// undo step, the markers kept on their lines; a big selection is read once
// and rewritten off the window's thread behind a progress window whose
// "&Отмена" leaves the document untouched. An empty result changes nothing.
void TransformSelection(TfmEditor* window, const std::function<QString(const QString&)>& transform);

} // namespace zkl
