#pragma once
// What the code explorer found, as the completion, the parameter hints, the
// word under the mouse and the page weight ask for it. Every query reads a
// tree in its current state (the last complete pass) and changes nothing;
// the forms without a tree read the main window's, CodeExplorerTree().
#include <QString>
#include <QStringList>

#include "assist/CodeExplorerTree.h"

namespace zkl {

// The explorer entry of a word: the word unquoted, "\" turned into "/",
// matched (case ignored) against the captions of each group's direct
// children as itself, "$" + word or word + "()". The outputs are those of
// the last matching group in tree order. All outputs are cleared first, so
// a miss leaves no stale target.
bool FindCodeExplorerSymbol(const TExplorerTree& tree, const QString& word, QString& category,
                            QString& file, QString& extra, int& line, int& column);
bool FindCodeExplorerSymbol(const QString& word, QString& category, QString& file,
                            QString& extra, int& line, int& column);

// The declaration of the first user function captioned `name` (lower-case,
// with "()") in the first "Функции" group; empty when none.
QString UserFunctionDeclaration(const TExplorerTree& tree, const QString& name);
QString UserFunctionDeclaration(const QString& name);

// The completion and hint lists; mode 1 classes, 2 members of the class
// `word` and its parents, 3 addresses and files, 4 variables and functions,
// 5 function names. Appends to the lists, never clears them; a mode whose
// required lists are missing appends nothing.
void QueryCodeExplorer(const TExplorerTree& tree, int mode, QStringList* names, QStringList* seen,
                       const QString& word, QStringList* details);
void QueryCodeExplorer(int mode, QStringList* names, QStringList* seen, const QString& word,
                       QStringList* details);

// The existing files the page loads (found by src, background, include,
// require, require_once), in the order of the first "Файлы" group.
void ListIncludedFiles(const TExplorerTree& tree, QStringList& list);
void ListIncludedFiles(QStringList& list);

} // namespace zkl
