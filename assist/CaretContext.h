#pragma once
// The completion's context read from an editor's own buffer: the answers of
// DetectCompletionContext over the whole text, found by searching back from
// the caret (and, for a PHP object's class, forward from the explorer's
// record) without copying or converting the document. A check costs what its
// answers need (usually a few lines), not the document's size.
#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

#include "assist/CompletionContext.h"

namespace zkl {

class TSynEdit;

// The explorer counts character offsets in the text with every line end
// written as CR LF. This maps such an offset to the editor's byte position
// from the editor's line starts, remembering what it counted (every few
// hundred lines) until an edit in front of it.
class TCrLfOffsets : public QObject {
public:
    explicit TCrLfOffsets(TSynEdit* editor);
    // The byte position of the character at `offset`; an offset inside a
    // line end gives that line end's first byte, one between the two units
    // of a character that character's, the text's length gives the length;
    // -1 beyond the text or when the editor is gone.
    long PositionOf(qint64 offset);
    // Lines counted so far (how far the remembered counts reach).
    long CountedLines() const { return marks_.empty() ? 0 : marks_.back().Line; }

private:
    struct TMark {
        long Line = 0;     // 0-based, a line start
        long Pos = 0;      // its byte position
        qint64 Offset = 0; // its offset with every line end two characters
    };
    void Edited(long pos);

    QPointer<TSynEdit> editor_;
    std::vector<TMark> marks_;
};

// The text views of the caret as CaretTextOf gives them, but without the
// whole text in front of the caret (Before stays empty).
TCaretText CaretLineText(TSynEdit* editor);

// The findings of DetectBefore over the text in front of the caret (the
// selection start when text is selected).
TBeforeFindings DetectBeforeIn(TSynEdit* editor, bool beyondEol);

// PhpObjectClass of the whole text in CR LF form, read from the editor.
QString PhpObjectClassIn(TSynEdit* editor, TCrLfOffsets& offsets, int pos, const QString& variable);

// DetectCompletionContext of the editor's text and caret.
TCompletionContext DetectCompletionContextIn(TSynEdit* editor, TCrLfOffsets& offsets,
                                             const TExplorerQueries& explorer);

} // namespace zkl
