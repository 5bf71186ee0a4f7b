#pragma once
// Macro names, the macro files of the macros folder and the macro text.
// A macro is kept as the editor's own macro text: entries "message wParam
// length [text]" separated by single blanks; a file holds that text.
#include <QString>
#include <QStringList>

namespace zkl {

// A name of blanks, "!", "-", "_", digits, Latin letters, the Cyrillic
// letters "А" to "я", "Ё" and "ё" (132 characters), not blank after
// trimming. The characters are checked, never the bytes of an encoding.
bool IsValidItemName(const QString& name);

// The names of the macro files of `dir` (not its subfolders): every file
// whose extension is ".mcr" in any letter case, cut before the first ".",
// sorted ignoring letter case. Empty for a missing folder.
QStringList ListMacros(const QString& dir);

// The file of a macro name: the file name + ".mcr" when it exists, else the
// first file of the folder equal to it ignoring letter case, else the path
// that a new file gets. Empty for a name that cannot be a file name in the
// folder (empty, ".", "..", or holding "/", "\" or NUL), so a name never
// leads outside the folder.
QString MacroFilePath(const QString& dir, const QString& name);

// The text as the editor's macro parser takes it: every run of blanks and
// line breaks made one blank, none at either end. Blank text is an empty
// macro.
QString NormalizeMacroText(const QString& text);
// Two macro texts one after the other.
QString JoinMacroTexts(const QString& first, const QString& second);

// Undo and redo as macro entries (the editor records neither).
QString UndoMacroEntry();
QString RedoMacroEntry();

// Reads a macro file (its text normalised); false when it cannot be read.
bool ReadMacroFile(const QString& path, QString* text);
// Writes the text whole or not at all; false on failure.
bool WriteMacroFile(const QString& path, const QString& text);

} // namespace zkl
