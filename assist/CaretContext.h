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

class TBufferView;

// What the reading of one editor keeps between checks, each part until an
// edit in front of what it covers:
// - where the text's beginning holds none of a searched sign ("<", "{",
//   ...), so that looking back for a sign the document lacks costs the
//   text typed since the last look, not the document;
// - the explorer's character offsets (counted in the text with every line
//   end written as CR LF) mapped to the editor's byte positions from its
//   line starts, with the counts made on the way every few hundred lines.
class TBufferMemo : public QObject {
public:
    explicit TBufferMemo(TSynEdit* editor);
    // The byte position of the character at `offset`; an offset inside a
    // line end gives that line end's first byte, one between the two units
    // of a character that character's, the text's length gives the length;
    // -1 beyond the text or when the editor is gone.
    long PositionOf(qint64 offset);
    // Lines counted so far (how far the remembered counts reach).
    long CountedLines() const { return marks_.empty() ? 0 : marks_.back().Line; }
    // The last byte `c` in [from, to) of the view of this editor; -1 when
    // there is none.
    long LastOf(const TBufferView& view, char c, long from, long to);
    // The length of the text's beginning known to hold no byte `c`.
    long KnownAbsent(char c) const { return absent_[static_cast<unsigned char>(c) & 0x7F]; }

private:
    struct TMark {
        long Line = 0;     // 0-based, a line start
        long Pos = 0;      // its byte position
        qint64 Offset = 0; // its offset with every line end two characters
    };
    void Edited(long pos);

    QPointer<TSynEdit> editor_;
    std::vector<TMark> marks_;
    long absent_[128] = {};
};

// The text views of the caret as CaretTextOf gives them, but without the
// whole text in front of the caret (Before stays empty).
TCaretText CaretLineText(TSynEdit* editor);

// The findings of DetectBefore over the text in front of the caret (the
// selection start when text is selected); braces are looked for from
// `braceFrom` on.
TBeforeFindings DetectBeforeIn(TSynEdit* editor, TBufferMemo& memo, bool beyondEol, long braceFrom = 0);

// PhpObjectClass of the whole text in CR LF form, read from the editor.
QString PhpObjectClassIn(TSynEdit* editor, TBufferMemo& memo, int pos, const QString& variable);

// The language the caret stands in, as a language code: a page's script
// block is JavaScript (6) or VBScript (7), its PHP block PHP (9), its style
// block or style attribute CSS (8), the rest of a page markup (1); else the
// document's own language. 0 when the editor has no scheme.
int CaretLanguage(TSynEdit* editor);

// DetectCompletionContext of the editor's text and caret.
TCompletionContext DetectCompletionContextIn(TSynEdit* editor, TBufferMemo& memo,
                                             const TExplorerQueries& explorer);

} // namespace zkl
