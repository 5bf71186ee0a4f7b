#pragma once
// Code snippets: the list behind Ctrl+J, kept in "AC.dci" in the data folder.
// Typing a shortcut and pressing Ctrl+J replaces it with the snippet's lines;
// the first "|" of the snippet marks where the caret goes.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zkl {

struct TCodeSnippet {
    QString Shortcut;
    QString Description;
    QString Text; // lines joined by CR LF; the first "|" marks the caret
};

class TCodeSnippets {
public:
    // Characters that end the token before the caret.
    QString EndOfTokenChr;
    QList<TCodeSnippet> Items;
    // False when the file existed but could not be read: such a list must
    // never be saved over the file, or the user's snippets are lost.
    bool LoadedFromFile = false;
    bool LoadFailed = false;
};

// The end-of-token characters of the snippet list: ()[]>=":;,. and the blank.
QString SnippetEndOfTokenChars();

// Parses the text of an "AC.dci" file. A first line that begins with "["
// selects the header style ("[shortcut | description]", the lines, an empty
// line); any other text is read in the second style (a shortcut line, then
// its lines each beginning with "="). Never fails: odd lines are kept as text.
QList<TCodeSnippet> ParseCodeSnippets(const QString& text);

// The text of the built-in list, in the file's header style (52 entries).
QString DefaultCodeSnippetsText();
// The snippets the program carries for a start without "AC.dci".
QList<TCodeSnippet> BuiltInCodeSnippets();

// Larger files are not read: they give the built-in snippets.
inline constexpr qint64 kMaxSnippetFileSize = 4 * 1024 * 1024;

// Loads "AC.dci" from the data folder when it exists, else the built-ins.
// A file that exists but cannot be read (or is larger than the cap) gives the
// built-ins too, and marks the list as failed so it is never saved.
void LoadCodeSnippets(TCodeSnippets& snippets, const QString& dataDir);

// The text of a list as the snippet editor writes it.
QString CodeSnippetsFileText(const QList<TCodeSnippet>& items);

// One expansion: the token to replace and what replaces it.
struct TSnippetExpansion {
    int TokenStart = 0;     // 0-based column of the token in its line
    int TokenLength = 0;
    QString Text;           // the lines joined by `eol`, the marker removed
    int CaretOffset = -1;   // character offset of the marker in Text; -1 none
};

// The token in front of the caret (`lineBefore` is the caret line up to the
// caret) and its snippet: an entry equal to it ignoring case (the last such
// wins), else the only entry that begins with it. Lines after the first get
// the token's indentation: the text in front of the token when it is all
// blanks and tabs, else as many blanks as characters stand in front of it.
std::optional<TSnippetExpansion> ExpandSnippet(const QList<TCodeSnippet>& items, const QString& lineBefore,
                                               const QString& endOfTokenChars, const QString& eol);

} // namespace zkl
