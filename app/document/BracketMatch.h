#pragma once
// The bracket pair painted around the caret: a bracket counts only where the
// highlighter made it a token of its own, so the "<" of "<?php" or the ">"
// of "->" never pair with anything.
class QsciScintilla;

namespace zkl {

class TSynUniLexer;

// Positions in the editor's text; -1 where there is none.
struct TBracketPair {
    long Pos = -1;
    long Partner = -1;
    bool operator==(const TBracketPair&) const = default;
};

// Most lines an editor may have for its brackets to be painted.
constexpr int kBracketMaxLines = 1000;

// The bracket at the caret (else the one before it) when it is a token of
// one character, and its partner: the same pair's counterpart of the same
// style that is a one-character token too, nested brackets of that kind
// counted on the way.
TBracketPair FindBracketPair(QsciScintilla* editor, TSynUniLexer* lexer);

// Whether the "{" at editor position `pos` has a closing brace of its own.
// Braces count where the highlighter gave them this one's style (none in a
// string or a comment; every one without a highlighter). The blocks open
// around it count too: a "}" below that closes one of them is not its own,
// so a new block among the others of a class or a function is told from
// one that has its body. At most `room` bytes are read each way, and no more
// than kBraceBlockLines lines below (they are styled on the way); where the
// outer blocks end beyond that, the first unpaired "}" below is its own when
// it opens its line with the indent of the line of the "{". Unknown when no
// unpaired "}" is met within the look.
enum class TBraceBlock { Closed, Open, Unknown };
constexpr long kBraceBlockRoom = 256 * 1024;
constexpr long kBraceBlockLines = 16 * 1024;
TBraceBlock BraceBlockAt(QsciScintilla* editor, long pos, long room = kBraceBlockRoom);

} // namespace zkl

namespace zkl {

// Paints the pair at the caret in red on yellow, or clears it (and gives
// what it painted): only when
// `allowed` (the option is on and the active line has no colour of its own),
// the editor has at most kBracketMaxLines lines, nothing is selected and the
// scheme's highlighter is attached.
TBracketPair PaintBracketPair(QsciScintilla* editor, bool allowed);

} // namespace zkl
