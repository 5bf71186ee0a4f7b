#pragma once
// The editing tools' commands of the main window: case change, comments,
// transliteration and keyboard layout, recode, copy as HTML/RTF/TeX.

#include <QString>

namespace zkl {

class TfmEditor;
class TfmZKLMain;

// Connects the commands (once, from the main window's initialisation).
void InstallEditingTools(TfmZKLMain* main);

// Replaces the selection of the window's editor by `text` and selects it,
// as one undo step, keeping the bookmarks and line marks of the selected
// lines on their lines when the line count stays. Nothing for no window, a
// read-only editor or an empty text.
void ReplaceSelectionWith(TfmEditor* window, const QString& text);

} // namespace zkl
