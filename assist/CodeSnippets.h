#pragma once
// Code snippets: the list behind Ctrl+J, kept in "AC.dci" in the data folder.
#include <QList>
#include <QString>

namespace zkl {

struct TCodeSnippet {
    QString Shortcut;
    QString Description;
    QString Text; // lines joined by CR LF; "|" marks the caret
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

// Parses the text of an "AC.dci" file (entries of a header line
// "[shortcut | description]", the snippet lines and an empty line).
QList<TCodeSnippet> ParseCodeSnippets(const QString& text);

// The snippets the program carries for a start without "AC.dci".
QList<TCodeSnippet> BuiltInCodeSnippets();

// Loads "AC.dci" from the data folder when it exists, else the built-ins.
// A file that exists but cannot be read gives the built-ins too, and marks
// the list as failed so it is never saved.
void LoadCodeSnippets(TCodeSnippets& snippets, const QString& dataDir);

} // namespace zkl
