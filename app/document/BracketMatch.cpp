#include "app/document/BracketMatch.h"

#include <Qsci/qsciscintilla.h>

#include <QByteArray>

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "highlight/SynUniHighlighter.h"
#include "highlight/SynUniLexer.h"

namespace zkl {
namespace {

using B = QsciScintillaBase;
constexpr char kBrackets[] = "()[]{}<>";

int BracketIndex(long ch)
{
    for (int i = 0; kBrackets[i]; ++i)
        if (kBrackets[i] == ch)
            return i;
    return -1;
}

// One-character tokens of each line, looked up once per search.
class TTokenCache {
public:
    TTokenCache(QsciScintilla* e, TSynUniLexer* l) : e_(e), l_(l) {}
    bool SingleCharToken(long pos)
    {
        const int line = int(e_->SendScintilla(B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos)));
        auto it = lines_.find(line);
        if (it == lines_.end())
            it = lines_.emplace(line, l_->LineTokens(line)).first;
        for (const auto& [from, to] : it->second)
            if (from <= pos && pos < to)
                return from == pos && to == pos + 1;
        return false;
    }

private:
    QsciScintilla* e_;
    TSynUniLexer* l_;
    std::map<int, std::vector<std::pair<long, long>>> lines_;
};

} // namespace

TBracketPair FindBracketPair(QsciScintilla* editor, TSynUniLexer* lexer)
{
    TBracketPair pair;
    if (!editor || !lexer)
        return pair;
    auto send = [editor](unsigned int msg, unsigned long w = 0, long l = 0) { return editor->SendScintilla(msg, w, l); };
    const long length = send(B::SCI_GETLENGTH);
    const long caret = send(B::SCI_GETCURRENTPOS);
    long pos = -1;
    if (caret < length && BracketIndex(send(B::SCI_GETCHARAT, static_cast<unsigned long>(caret))) >= 0)
        pos = caret;
    else if (caret > 0 && BracketIndex(send(B::SCI_GETCHARAT, static_cast<unsigned long>(caret - 1))) >= 0)
        pos = caret - 1;
    if (pos < 0)
        return pair;
    // Styles (and line states) of the whole text: the partner may lie
    // beyond what was painted so far.
    if (send(B::SCI_GETENDSTYLED) < length)
        send(B::SCI_COLOURISE, 0, -1);
    TTokenCache tokens(editor, lexer);
    if (!tokens.SingleCharToken(pos))
        return pair;
    pair.Pos = pos;
    const int index = BracketIndex(send(B::SCI_GETCHARAT, static_cast<unsigned long>(pos)));
    const char self = kBrackets[index];
    const char partner = kBrackets[index ^ 1];
    const bool forward = (index & 1) == 0;
    const long style = send(B::SCI_GETSTYLEAT, static_cast<unsigned long>(pos));
    const auto* text = reinterpret_cast<const char*>(send(B::SCI_GETCHARACTERPOINTER));
    int depth = 1;
    for (long p = forward ? pos + 1 : pos - 1; text && p >= 0 && p < length; p += forward ? 1 : -1) {
        const char ch = text[p];
        if (ch != self && ch != partner)
            continue;
        if (send(B::SCI_GETSTYLEAT, static_cast<unsigned long>(p)) != style || !tokens.SingleCharToken(p))
            continue;
        depth += ch == self ? 1 : -1;
        if (depth == 0) {
            pair.Partner = p;
            break;
        }
    }
    return pair;
}

TBraceBlock BraceBlockAt(QsciScintilla* editor, long pos, long room)
{
    auto send = [editor](unsigned int msg, unsigned long w = 0, long l = 0) { return editor->SendScintilla(msg, w, l); };
    const long length = send(B::SCI_GETLENGTH);
    if (pos < 0 || pos >= length || send(B::SCI_GETCHARAT, static_cast<unsigned long>(pos)) != '{')
        return TBraceBlock::Unknown;
    const bool styled = qobject_cast<TSynUniLexer*>(editor->lexer()) != nullptr;
    // The caret's line is normally on screen and styled with all above it.
    if (styled && send(B::SCI_GETENDSTYLED) <= pos) {
        if (pos - send(B::SCI_GETENDSTYLED) > room)
            return TBraceBlock::Unknown;
        send(B::SCI_COLOURISE, static_cast<unsigned long>(send(B::SCI_GETENDSTYLED)), pos + 1);
    }
    const long style = send(B::SCI_GETSTYLEAT, static_cast<unsigned long>(pos));
    auto counts = [&](long p) { return !styled || send(B::SCI_GETSTYLEAT, static_cast<unsigned long>(p)) == style; };
    auto textAt = [&](long from, long to) {
        return reinterpret_cast<const char*>(send(B::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
    };
    // A page's style or script is a text of its own: the braces of the
    // page's other blocks (a rule still being typed above) are not counted,
    // nor those after its end tag.
    long low = std::max(0L, pos - room);
    QByteArray element; // its name, when its start tag is in reach
    if (auto* lexer = qobject_cast<TSynUniLexer*>(editor->lexer())) {
        const long start = lexer->RawTextStartBefore(pos, low);
        if (start > low) {
            low = start;
            long lt = start - 1;
            while (lt > 0 && start - lt < 4096 && send(B::SCI_GETCHARAT, static_cast<unsigned long>(lt)) != '<')
                --lt;
            for (long p = lt + 1; p < start; ++p) {
                const char c = char(send(B::SCI_GETCHARAT, static_cast<unsigned long>(p)));
                if (!std::isalnum(static_cast<unsigned char>(c)))
                    break;
                element += char(std::tolower(static_cast<unsigned char>(c)));
            }
        }
    }
    // The "<" of the element's end tag, as the highlighter tells it.
    auto endTagAt = [&](long p) {
        if (element.isEmpty())
            return false;
        // Read a character at a time: a range pointer here could move the
        // gap under the piece being read.
        QByteArray tag;
        for (long q = p, to = std::min(length, p + 3 + long(element.size())); q < to; ++q)
            tag += char(send(B::SCI_GETCHARAT, static_cast<unsigned long>(q)));
        return RawEndTagAt(reinterpret_cast<const unsigned char*>(tag.constData()), int(tag.size()), 0,
                           std::string_view(element.constData(), size_t(element.size())));
    };
    // The blocks still open where it stands.
    int around = 0;
    if (pos > low) {
        const char* back = textAt(low, pos);
        int closed = 0;
        for (long p = pos - 1; back && p >= low; --p) {
            const char c = back[p - low];
            if ((c != '{' && c != '}') || !counts(p))
                continue;
            if (c == '}')
                ++closed;
            else if (closed > 0)
                --closed;
            else
                ++around;
        }
    }
    // Below it, one unpaired "}" for it and one for each of them; the text
    // is styled a piece at a time, as far as the count goes.
    constexpr long kPiece = 16 * 1024;
    int needed = around + 1, depth = 0;
    long first = -1; // the first unpaired "}": its own, or an outer block's
    long high = std::min(length, pos + 1 + room);
    // Styling goes by lines: a look over many short ones (a brace a line)
    // would cost a key most of a second.
    const long lastLine = send(B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos)) + kBraceBlockLines;
    if (lastLine < send(B::SCI_GETLINECOUNT))
        high = std::min(high, long(send(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(lastLine))));
    bool ended = high >= length; // the text of the block's language ends in the look
    for (long from = pos + 1; from < high;) {
        const long to = std::min(high, from + kPiece);
        if (styled && send(B::SCI_GETENDSTYLED) < to)
            send(B::SCI_COLOURISE, static_cast<unsigned long>(send(B::SCI_GETENDSTYLED)), to);
        const char* t = textAt(from, to);
        for (long p = from; t && p < to; ++p) {
            const char c = t[p - from];
            if (c == '<' && endTagAt(p)) {
                high = p;
                ended = true;
                break;
            }
            if ((c != '{' && c != '}') || !counts(p))
                continue;
            if (c == '{')
                ++depth;
            else if (depth > 0)
                --depth;
            else {
                if (first < 0)
                    first = p;
                if (--needed == 0)
                    return TBraceBlock::Closed;
            }
        }
        from = to;
    }
    if (ended)
        return TBraceBlock::Open;
    if (first < 0)
        return TBraceBlock::Unknown;
    // The outer blocks end beyond the look (a script wrapped whole in one
    // function): the first unpaired "}" is its own when it opens its line
    // with the indent of the line of the "{".
    auto indentOf = [&](long at, long* solid) {
        const long line = send(B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(at));
        const long start = send(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        QByteArray indent;
        long p = start;
        for (char c; (c = char(send(B::SCI_GETCHARAT, static_cast<unsigned long>(p)))) == ' ' || c == '\t'; ++p)
            indent += c;
        *solid = p;
        return indent;
    };
    long braceSolid = 0, closeSolid = 0;
    const QByteArray braceIndent = indentOf(pos, &braceSolid), closeIndent = indentOf(first, &closeSolid);
    return closeSolid == first && closeIndent == braceIndent ? TBraceBlock::Closed : TBraceBlock::Open;
}

TBracketPair PaintBracketPair(QsciScintilla* editor, bool allowed)
{
    if (!editor)
        return {};
    auto* lexer = qobject_cast<TSynUniLexer*>(editor->lexer());
    TBracketPair pair;
    if (allowed && lexer && !editor->hasSelectedText() && editor->lines() <= kBracketMaxLines)
        pair = FindBracketPair(editor, lexer);
    if (pair.Pos >= 0) {
        // The bracket keeps its token's font style.
        const unsigned long style = static_cast<unsigned long>(editor->SendScintilla(B::SCI_GETSTYLEAT, static_cast<unsigned long>(pair.Pos)));
        for (unsigned int get : {B::SCI_STYLEGETBOLD, B::SCI_STYLEGETITALIC, B::SCI_STYLEGETUNDERLINE}) {
            const long v = editor->SendScintilla(get, style);
            const unsigned int set = get == B::SCI_STYLEGETBOLD     ? B::SCI_STYLESETBOLD
                                     : get == B::SCI_STYLEGETITALIC ? B::SCI_STYLESETITALIC
                                                                    : B::SCI_STYLESETUNDERLINE;
            editor->SendScintilla(set, static_cast<unsigned long>(B::STYLE_BRACELIGHT), v);
        }
        editor->SendScintilla(B::SCI_STYLESETFORE, static_cast<unsigned long>(B::STYLE_BRACELIGHT), 0x0000FFL); // red
        editor->SendScintilla(B::SCI_STYLESETBACK, static_cast<unsigned long>(B::STYLE_BRACELIGHT), 0x00FFFFL); // yellow
    }
    editor->SendScintilla(B::SCI_BRACEHIGHLIGHT, static_cast<unsigned long>(pair.Pos), pair.Partner);
    return pair;
}

} // namespace zkl
