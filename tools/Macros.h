#pragma once
// Macro names, the macro files of the macros folder and the macro text.
// A macro is kept as the editor's own macro text: entries "message wParam
// length [text]" separated by single blanks; a file holds that text. Only
// the messages the recorder records are macro entries; the program's own
// commands are entries of one further message whose text is the command's
// name and arguments.
#include <QByteArray>
#include <QList>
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
// A file's text as it is, for showing: empty unless it is UTF-8 text.
QString ReadMacroFileRaw(const QString& path);
// Writes the text whole or not at all; false on failure.
bool WriteMacroFile(const QString& path, const QString& text);

// ---- entries ------------------------------------------------------------

struct TMacroEntry {
    unsigned Msg = 0;
    unsigned long WParam = 0;
    QByteArray Text; // the bytes handed with the message (UTF-8 text)
    bool operator==(const TMacroEntry&) const = default;
};
using TMacro = QList<TMacroEntry>;

// The message of a program command entry: its text is the command's name
// and its whole-number arguments, separated by TABs.
constexpr unsigned kMacroCommandMessage = 9001;

// Whether the recorder records this message (and so a macro may hold it).
bool IsMacroMessage(unsigned msg);
// Whether the message hands a text with it.
bool IsMacroTextMessage(unsigned msg);
// Whether the message changes the text (a move or a copy does not).
bool IsMacroEditMessage(unsigned msg);

// The names of the program commands a macro may hold, with the number of
// their arguments (-1 for none known, kMacroTitleArgs for a title,
// kMacroListArgs for a list the command reads itself).
constexpr int kMacroTitleArgs = -2;
constexpr int kMacroListArgs = -3;
int MacroCommandArgCount(const QString& name);
// Whether a command of that name takes that many arguments.
bool MacroCommandArgsFit(const QString& name, qsizetype count);
// A title (a template's) as a command's arguments, its UTF-16 code units,
// and back; false for arguments that are no title.
QList<long long> MacroTitleArgs(const QString& title);
bool MacroTitleOf(const QList<long long>& args, QString* title);

// The entries of a macro text; false (and no entries) for a text that is
// not a macro: a malformed entry, a message the recorder does not record,
// text on a message that takes none, an unknown command.
bool ParseMacro(const QString& text, TMacro* macro);
// The text of entries, as the parser reads it back.
QString FormatMacro(const TMacro& macro);

TMacroEntry MacroCommandEntry(const QString& name, const QList<long long>& args);
// The name and arguments of a command entry; false for another entry.
bool MacroCommandOf(const TMacroEntry& entry, QString* name, QList<long long>* args);

} // namespace zkl
