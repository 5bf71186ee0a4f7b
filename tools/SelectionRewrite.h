#pragma once
// A text tool's rewrite of a selection made in one piece, away from the
// editor: the selected bytes in, the bytes to put in their place out, so
// the editor takes one replacement (one undo step) whatever the size.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <vector>

namespace zkl {

// A piece of the selection as byte offsets into the span read (a column
// block has one a line), with the blanks a piece on a line too short for
// the block starts after.
struct TRewritePiece {
    qsizetype Start = 0, End = 0;
    int StartVirtual = 0;
};

struct TRewriteInput {
    QByteArray Span; // UTF-8, from the first piece's start to the last one's end
    std::vector<TRewritePiece> Pieces;
    bool Column = false;
    QString LineBreak;  // the document's
    bool Cp1251 = false; // what the document's code page cannot hold is refused
};

struct TRewriteResult {
    bool Changed = false;   // false: nothing to put (an empty result, stopped)
    QString Refused;        // a character the code page cannot hold
    QByteArray Span;        // the new bytes of the whole span
    std::vector<qsizetype> PieceSizes; // the new size of each piece, in bytes
};

// The tool on the pieces, as the editor's tools run it: a stream
// selection whole; a block's lines together joined by line breaks, each
// line of the result back to its own line (each line alone when the result
// has another number of lines, an empty result keeping the line). Looks at
// `stop` between its steps.
TRewriteResult RewriteSelection(const TRewriteInput& in, const std::function<QString(const QString&)>& transform,
                                const std::atomic_bool& stop);

} // namespace zkl
