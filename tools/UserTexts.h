#pragma once
// The user buffer's cells as one-line edits show them, and the template
// list's titles.
#include <QString>
#include <QStringList>

namespace zkl {

// A stored text as a one-line cell shows it: every line break (CR LF, CR or
// LF) as "↵", a character the code page of the program has not.
QString UserCellDisplayText(const QString& stored);
// The text to store for a cell: the stored text unchanged when the cell
// still shows it, else the shown text with every "↵" made CR LF.
QString UserCellStoredText(const QString& shown, const QString& stored);

// The title proposed for a document key: the text after its last "/".
QString ProposedTemplateTitle(const QString& docKey);
// Titles sorted ignoring letter case (SortIgnoringCase).
QStringList SortedTemplateTitles(QStringList titles);

} // namespace zkl
