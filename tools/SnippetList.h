#pragma once
// The code snippet editor's work on the lines of the snippet file. An entry
// is a header "[shortcut | description]", its lines and one empty line.
#include <QString>
#include <QStringList>

namespace zkl {

// The shortcut of a header line: the text between its first "[" and its
// first "|" (trimmed), when the "[" comes first; else empty.
QString SnippetShortcut(const QString& line);
// The description: from the second character after the first "|" up to the
// first "]" (trimmed), when the "|" comes first; else empty.
QString SnippetDescription(const QString& line);

// The shortcut of every line that holds "[", sorted ignoring letter case.
QStringList ListSnippetShortcuts(const QStringList& lines);

struct TSnippetView {
    bool Found = false;
    QString Shortcut, Description;
    QStringList Lines; // the snippet's lines, without the entry's last empty line
};
// The entry shown for a listed shortcut: its header is the first line that
// holds "[" + shortcut + " | "; any later line with "[" ends it.
TSnippetView ShowSnippet(const QStringList& lines, const QString& shortcut);

// Removes the entry of a shortcut (letter case ignored): its header (a line
// that begins with "[" and holds "[" + shortcut + " | "), its lines and the
// empty line, up to the next line beginning with "[". Returns the index of
// its first line, -1 when there is none (nothing removed).
int RemoveSnippet(QStringList& lines, const QString& shortcut);

// The header of an entry: "[" + shortcut + " | " + description + "]".
QString SnippetHeader(const QString& shortcut, const QString& description);

// Puts the entry in place of the one of that shortcut: header, lines, one
// empty line. False (nothing changed) when there was none.
bool ReplaceSnippet(QStringList& lines, const QString& shortcut, const QString& description,
                    const QStringList& body);
// Appends the entry: empty lines at the end dropped, one empty line when
// lines remain, then the header and the lines, without an empty line after.
void AppendSnippet(QStringList& lines, const QString& shortcut, const QString& description,
                   const QStringList& body);

// The lines of a text, split at CR LF, CR or LF.
QStringList SnippetTextLines(const QString& text);

// Whether a text can be a snippet's shortcut as the readers of the file
// take it: the editor's list reads the header up to its first "|",
// trimmed, and Ctrl+J reads the shortcut up to the first character of
// code 32 or below; so no "|", no blank and no control character.
bool IsSnippetShortcutText(const QString& text);

// Whether a field of the snippet editor may hold the text: characters of
// Windows-1251 only.
bool IsSnippetFieldText(const QString& text);

} // namespace zkl
