#include "assist/CaretContext.h"

#include <algorithm>
#include <cstring>

#include "core/editor/SynEdit.h"
#include "core/editor/TextSnapshot.h"
#include "highlight/SynUniLexer.h"
#include "reference/RefWordTests.h"

namespace zkl {

namespace {

using B = QsciScintillaBase;

// Lines between two remembered counts of the offset map.
constexpr long kMarkLines = 512;

// The character classes of the detectors, on UTF-8 bytes: every one of them
// is ASCII, and no byte of a longer character is.
bool Ascii(char b) { return static_cast<unsigned char>(b) < 0x80; }
bool BlankByte(char b) { return Ascii(b) && IsBlankChar(QLatin1Char(b)); }
bool IdentByte(char b) { return Ascii(b) && IsIdentChar(QLatin1Char(b)); }
bool NameByte(char b) { return Ascii(b) && IsNameChar(QLatin1Char(b)); }
char LowerAscii(char b) { return b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b; }

long Send(TSynEdit* e, unsigned int msg, unsigned long w = 0, long l = 0)
{
    return long(e->SendScintilla(msg, w, l));
}

// A position, or the end of its line's text when it stands inside the line
// end (between CR and LF), where a column counted in the line stops.
long WithinLine(TSynEdit* e, long pos)
{
    const long line = Send(e, B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos));
    return qMin(pos, Send(e, B::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line)));
}

} // namespace

// The editor's bytes as they lie in its buffer, in the two runs on either
// side of its gap: nothing copied, the gap left where it is. Valid until the
// next edit.
class TBufferView {
public:
    explicit TBufferView(TSynEdit* e)
    {
        length_ = long(e->SendScintilla(B::SCI_GETLENGTH));
        const long gap = qBound(0L, long(e->SendScintilla(B::SCI_GETGAPPOSITION)), length_);
        a_ = Range(e, 0, gap);
        b_ = Range(e, gap, length_);
        na_ = gap;
        if ((gap > 0 && !a_) || (length_ > gap && !b_)) { // never seen: read a copy
            own_ = e->Utf8Bytes();
            a_ = own_.constData();
            na_ = length_ = long(own_.size());
            b_ = nullptr;
        }
    }
    long Size() const { return length_; }
    char At(long i) const { return i < na_ ? a_[i] : b_[i - na_]; }
    // The last byte `c` in [from, to); -1 when there is none.
    long LastOf(char c, long from, long to) const
    {
        from = qMax(0L, from);
        to = qMin(to, length_);
        if (to > na_ && to > from) {
            const long s = qMax(from, na_);
            if (const void* p = memrchr(b_ + (s - na_), c, size_t(to - s)))
                return na_ + long(static_cast<const char*>(p) - b_);
            to = na_;
        }
        if (to <= from)
            return -1;
        const void* p = memrchr(a_ + from, c, size_t(to - from));
        return p ? long(static_cast<const char*>(p) - a_) : -1;
    }
    // CR LF pairs whose CR lies in [from, to - 1).
    long CrLfPairs(long from, long to) const
    {
        long n = 0;
        for (int part = 0; part < 2; ++part) {
            const char* base = part == 0 ? a_ : b_;
            const long lo = part == 0 ? from : qMax(from, na_);
            const long hi = part == 0 ? qMin(to - 1, na_) : to - 1;
            const long origin = part == 0 ? 0 : na_;
            for (long i = lo; i < hi;) {
                const void* p = std::memchr(base + (i - origin), '\r', size_t(hi - i));
                if (!p)
                    break;
                i = origin + long(static_cast<const char*>(p) - base);
                n += At(i + 1) == '\n';
                ++i;
            }
        }
        return n;
    }
    // UTF-16 units of the characters that start in [from, to): a character
    // of four bytes takes two.
    qint64 Units(long from, long to) const
    {
        qint64 n = 0;
        for (int part = 0; part < 2; ++part) {
            const char* base = part == 0 ? a_ : b_;
            const long origin = part == 0 ? 0 : na_;
            const long lo = part == 0 ? from : qMax(from, na_);
            const long hi = part == 0 ? qMin(to, na_) : to;
            for (long i = lo; i < hi; ++i) {
                const auto b = static_cast<unsigned char>(base[i - origin]);
                n += ((b & 0xC0) != 0x80) + (b >= 0xF0);
            }
        }
        return n;
    }
    // The position `units` UTF-16 units after `from`, before `to` at most;
    // a count ending between the two units of a character gives its start.
    long AfterUnits(long from, long to, qint64 units) const
    {
        long i = from;
        while (units > 0 && i < to) {
            const auto b = static_cast<unsigned char>(At(i));
            const long len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            units -= len == 4 ? 2 : 1;
            if (units < 0)
                break;
            i += len;
        }
        return qMin(i, to);
    }
    QString Text(long from, long to) const
    {
        QByteArray bytes;
        bytes.reserve(qMax(0L, to - from));
        for (long i = from; i < to; ++i)
            bytes.append(At(i));
        return QString::fromUtf8(bytes);
    }

private:
    static const char* Range(TSynEdit* e, long from, long to)
    {
        if (to <= from)
            return nullptr;
        return reinterpret_cast<const char*>(
            e->SendScintilla(B::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
    }

    const char* a_ = nullptr;
    const char* b_ = nullptr;
    long na_ = 0;
    long length_ = 0;
    QByteArray own_;
};

// ------------------------------------------------------------ the offset map

TBufferMemo::TBufferMemo(TSynEdit* editor) : editor_(editor)
{
    connect(editor, &TSynEdit::textAboutToChange, this, &TBufferMemo::Edited);
}

void TBufferMemo::Edited(long pos)
{
    // A count up to a line start holds while the edit lies after it (an
    // edit right at it may join a CR before it with an LF).
    while (!marks_.empty() && marks_.back().Pos >= pos)
        marks_.pop_back();
    for (long& a : absent_)
        a = qMin(a, pos);
}

long TBufferMemo::LastOf(const TBufferView& view, char c, long from, long to)
{
    long& absent = absent_[static_cast<unsigned char>(c) & 0x7F];
    const long found = view.LastOf(c, qMax(from, absent), to);
    // None from the start on: the stretch is remembered.
    if (found < 0 && from <= absent)
        absent = qMax(absent, qMin(to, view.Size()));
    return found;
}

long TBufferMemo::PositionOf(qint64 offset)
{
    TSynEdit* e = editor_;
    if (!e || offset < 0)
        return -1;
    // Characters are counted from the bytes themselves: the editor's own
    // index of line starts in UTF-16 units can be one off after an LF is
    // inserted right behind a lone CR.
    const TBufferView view(e);
    const long last = Send(e, B::SCI_GETLINECOUNT) - 1;
    auto lineStart = [e](long line) { return Send(e, B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)); };
    auto lineEnd = [e](long line) { return Send(e, B::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line)); };
    if (marks_.empty())
        marks_.push_back(TMark{});
    while (marks_.back().Offset <= offset && marks_.back().Line < last) {
        const TMark m = marks_.back();
        TMark next;
        next.Line = qMin(m.Line + kMarkLines, last);
        next.Pos = lineStart(next.Line);
        // Each line end counts two: a lone CR or LF one more than it has.
        next.Offset = m.Offset + view.Units(m.Pos, next.Pos) + (next.Line - m.Line) - view.CrLfPairs(m.Pos, next.Pos);
        marks_.push_back(next);
    }
    const auto after = std::upper_bound(marks_.begin(), marks_.end(), offset,
                                        [](qint64 o, const TMark& m) { return o < m.Offset; });
    const TMark m = *(after - 1);
    // Line by line from the count to the line holding the offset.
    long line = m.Line;
    qint64 start = m.Offset;
    long first = m.Pos;
    long end = lineEnd(line);
    while (line < last) {
        const long next = lineStart(line + 1);
        const qint64 nextOffset = start + view.Units(first, next) + (next - end == 1 ? 1 : 0);
        if (nextOffset > offset)
            break;
        ++line;
        start = nextOffset;
        first = next;
        end = lineEnd(line);
    }
    const qint64 column = offset - start;
    const qint64 units = view.Units(first, end);
    if (column > units)
        return line < last ? end : -1;
    return view.AfterUnits(first, end, column);
}

// ------------------------------------------------------------- the detectors

TCaretText CaretLineText(TSynEdit* e)
{
    TCaretText t;
    const long pos = Send(e, B::SCI_GETCURRENTPOS);
    const long line = Send(e, B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos));
    const long lineStart = Send(e, B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long lineEnd = Send(e, B::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    t.LineBefore = QString::fromUtf8(BytesInEditor(e, lineStart, qMin(pos, lineEnd)));
    // The caret's column (virtual space included) beyond the line's length.
    const long virt = Send(e, B::SCI_GETSELECTIONNCARETVIRTUALSPACE,
                           static_cast<unsigned long>(Send(e, B::SCI_GETMAINSELECTION)));
    t.BeyondEol = pos > lineEnd || virt > Send(e, B::SCI_COUNTCODEUNITS, static_cast<unsigned long>(pos), lineEnd);
    return t;
}

namespace {

// The last double quote before `end` opens a style attribute.
bool StyleAttributeBefore(const TBufferView& t, TBufferMemo& memo, long end)
{
    const long q = memo.LastOf(t, '"', 0, end);
    if (q < 6)
        return false;
    static constexpr char kStyle[] = "style=";
    for (long k = 0; k < 6; ++k)
        if (LowerAscii(t.At(q - 6 + k)) != kStyle[k])
            return false;
    return true;
}

long DetectionEnd(TSynEdit* e)
{
    const long selStart = Send(e, B::SCI_GETSELECTIONSTART), selEnd = Send(e, B::SCI_GETSELECTIONEND);
    return WithinLine(e, selEnd > selStart ? selStart : Send(e, B::SCI_GETCURRENTPOS));
}

bool StyleAttributeBefore(TSynEdit* e, TBufferMemo& memo)
{
    return StyleAttributeBefore(TBufferView(e), memo, DetectionEnd(e));
}

} // namespace

TBeforeFindings DetectBeforeIn(TSynEdit* e, TBufferMemo& memo, bool beyondEol, long braceFrom)
{
    TBeforeFindings f;
    const long end = DetectionEnd(e);
    const TBufferView t(e);

    // A tag: the last "<" with no ">" after it, and the name behind it.
    const long lt = memo.LastOf(t, '<', 0, end);
    if (lt >= 0 && lt < end - 1 && t.LastOf('>', lt + 1, end) < 0) {
        long n = lt + 1;
        while (n < end && NameByte(t.At(n)))
            ++n;
        const QString name = t.Text(lt + 1, n).toLower();
        if (!name.isEmpty() && IsHtmlTag(name))
            f.Tag = name;
    }

    // Braces: a "{" after the last "}", and the name in front of it.
    const long ob = memo.LastOf(t, '{', qMax(braceFrom, memo.LastOf(t, '}', braceFrom, end) + 1), end);
    f.Braces = ob >= 0;
    if (f.Braces) {
        long i = ob;
        while (i > 0 && BlankByte(t.At(i - 1)))
            --i;
        long s = i;
        while (s > 0 && NameByte(t.At(s - 1)))
            --s;
        const QString node = t.Text(s, i).toLower();
        if (!node.isEmpty() && VrmlElemIndex(node) >= 0)
            f.VrmlNode = node;
    } else {
        f.StyleAttribute = StyleAttributeBefore(t, memo, end);
    }

    // The previous word: back over the word the caret is in, then over what
    // is not a word.
    long i = end - 1;
    const bool firstIdent = !beyondEol && i >= 0 && IdentByte(t.At(i));
    bool passedOther = beyondEol;
    long wordEnd = -1;
    for (; i >= 0; --i) {
        const bool ident = IdentByte(t.At(i));
        if (wordEnd < 0) {
            if (!ident)
                passedOther = true;
            else if (!firstIdent || passedOther)
                wordEnd = i + 1;
        } else if (!ident) {
            break;
        }
    }
    if (wordEnd >= 0)
        f.PrevWord = t.Text(i + 1, wordEnd).toLower();
    return f;
}

QString PhpObjectClassIn(TSynEdit* e, TBufferMemo& memo, int pos, const QString& variable)
{
    if (pos < 0)
        return QString();
    long i = memo.PositionOf(qint64(pos) + variable.size());
    if (i < 0)
        return QString();
    // Blanks, "=", blanks, "new" in any case, blanks and the class name.
    const TBufferView t(e);
    const long n = t.Size();
    auto skipBlanks = [&] {
        while (i < n && BlankByte(t.At(i)))
            ++i;
    };
    skipBlanks();
    if (i >= n || t.At(i) != '=')
        return QString();
    ++i;
    skipBlanks();
    if (i + 3 > n || LowerAscii(t.At(i)) != 'n' || LowerAscii(t.At(i + 1)) != 'e' || LowerAscii(t.At(i + 2)) != 'w')
        return QString();
    i += 3;
    skipBlanks();
    long k = i;
    while (k < n && IdentByte(t.At(k)))
        ++k;
    if (k == i || (t.At(i) >= '0' && t.At(i) <= '9'))
        return QString();
    return t.Text(i, k).toLower();
}

int CaretLanguage(TSynEdit* e)
{
    auto* lexer = qobject_cast<TSynUniLexer*>(e->lexer());
    if (!lexer || !lexer->Scheme())
        return 0;
    // The page schemes' ranges, innermost first.
    static const std::pair<QString, int> kRanges[] = {
        {QStringLiteral("JavaScript"), 6}, {QStringLiteral("VBScript"), 7}, {QStringLiteral("ASP"), 7},
        {QStringLiteral("PHP"), 9},        {QStringLiteral("CSS"), 8},      {QStringLiteral(u"Стиль элемента"), 8},
    };
    for (const QString& name : lexer->RangeNamesBefore(Send(e, B::SCI_GETCURRENTPOS)))
        for (const auto& [range, code] : kRanges)
            if (name == range)
                return code;
    // A PHP page's own scheme keeps its code in the "PHP" range: outside
    // it is markup.
    const int tag = lexer->Scheme()->Syn().Tag;
    return tag == 9 ? 1 : tag;
}

TCompletionContext DetectCompletionContextIn(TSynEdit* e, TBufferMemo& memo, const TExplorerQueries& explorer)
{
    const TCaretText caret = CaretLineText(e);
    const int lang = CaretLanguage(e);
    // A page's style block begins with no rule open, whatever a block above
    // it left open: its braces are looked for from its start.
    long braceFrom = 0;
    if (lang == 8)
        if (auto* lexer = qobject_cast<TSynUniLexer*>(e->lexer()))
            braceFrom = qMax(0L, lexer->RawTextStartBefore(DetectionEnd(e)));
    TBeforeFindings before = DetectBeforeIn(e, memo, caret.BeyondEol, braceFrom);
    // CSS (and a VRML node's fields) stand only in a CSS or VRML document, a
    // page's style block and a style attribute: a "{" of a script or of the
    // markup's text opens no CSS block.
    if (lang != 0 && lang != 8 && lang != 3) {
        before.Braces = false;
        before.VrmlNode.clear();
        if (lang != 1 && lang != 2)
            before.StyleAttribute = false;
        else
            before.StyleAttribute = StyleAttributeBefore(e, memo);
    }
    return CompletionContextOf(
        before, caret.LineBefore, [&](int pos, const QString& var) { return PhpObjectClassIn(e, memo, pos, var); },
        explorer);
}

} // namespace zkl
