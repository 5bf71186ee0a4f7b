#include "tools/SearchEngine.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zkl {
namespace {

bool IsBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// Start of the line holding `pos`.
qsizetype LineStartAt(const QString& t, qsizetype pos)
{
    while (pos > 0 && !IsBreak(t[pos - 1]))
        --pos;
    return pos;
}

// End of the line holding `pos` (index of its line break, or the length).
qsizetype LineEndAt(const QString& t, qsizetype pos)
{
    const qsizetype n = t.size();
    while (pos < n && !IsBreak(t[pos]))
        ++pos;
    return pos;
}

qsizetype NextLineStart(const QString& t, qsizetype lineEnd)
{
    if (lineEnd >= t.size())
        return -1;
    if (t[lineEnd] == u'\r' && lineEnd + 1 < t.size() && t[lineEnd + 1] == u'\n')
        return lineEnd + 2;
    return lineEnd + 1;
}

// End of the line before the one starting at `lineStart` (> 0).
qsizetype PrevLineEnd(const QString& t, qsizetype lineStart)
{
    qsizetype e = lineStart - 1;
    if (t[e] == u'\n' && e > 0 && t[e - 1] == u'\r')
        --e;
    return e;
}

// The empty line after a final line break: no line of the text.
bool IsEndAfterBreak(const QString& t, qsizetype lineStart)
{
    return lineStart > 0 && lineStart == t.size() && IsBreak(t[lineStart - 1]);
}

bool InsideCrLf(const QString& t, qsizetype pos)
{
    return pos > 0 && pos < t.size() && t[pos - 1] == u'\r' && t[pos] == u'\n';
}

// `pos` is the end of a scope that ends where a line starts, after some text
// of the scope: that line is none of the scope's.
bool StartsLineAtScopeEnd(const QString& t, qsizetype pos, qsizetype scopeStart, qsizetype scopeEnd)
{
    return pos == scopeEnd && pos > scopeStart && pos > 0 && IsBreak(t[pos - 1]);
}

// Where a backward search from `pos` starts: not between a CR and its LF,
// and not on a line that starts at the scope's end.
qsizetype BackwardFrom(const QString& t, qsizetype pos, qsizetype scopeStart, qsizetype scopeEnd)
{
    if (InsideCrLf(t, pos))
        --pos;
    return StartsLineAtScopeEnd(t, pos, scopeStart, scopeEnd) ? PrevLineEnd(t, pos) : pos;
}

// No lone surrogate: what the regular expression engine may be given unchecked.
bool IsValidUtf16(const QString& s)
{
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

} // namespace

bool IsSearchWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

TSearchPattern::TSearchPattern(const QString& text, bool regExp, bool matchCase, bool wholeWords, bool nonEmptyOnly)
    : text_(text), regExp_(regExp), matchCase_(matchCase), wholeWords_(wholeWords)
{
    if (regExp_) {
        // Without Unicode properties "\w" and "\b" miss Cyrillic letters.
        QRegularExpression::PatternOptions o = QRegularExpression::UseUnicodePropertiesOption;
        if (!matchCase_)
            o |= QRegularExpression::CaseInsensitiveOption;
        // The engine's own start option: "q*" then finds runs of q, not an
        // empty text at every character.
        re_ = QRegularExpression(nonEmptyOnly ? QStringLiteral("(*NOTEMPTY)") + text_ : text_, o);
    }
}

bool TSearchPattern::IsValid() const
{
    return !regExp_ || re_.isValid();
}

QString TSearchPattern::ErrorString() const
{
    return IsValid() ? QString() : re_.errorString();
}

bool TSearchPattern::FindInLine(const QString& line, qsizetype from, qsizetype to, qsizetype skipEmptyAt,
                                qsizetype& start, qsizetype& length, QStringList* captures, bool checkedLine,
                                bool* gaveUp) const
{
    const QRegularExpression::MatchOptions mo =
        checkedLine ? QRegularExpression::DontCheckSubjectStringMatchOption : QRegularExpression::NoMatchOption;
    if (text_.isEmpty() || !IsValid())
        return false;
    const Qt::CaseSensitivity cs = matchCase_ ? Qt::CaseSensitive : Qt::CaseInsensitive;
    qsizetype off = from;
    while (off <= line.size()) {
        qsizetype st = -1, ln = 0;
        QRegularExpressionMatch m;
        if (regExp_) {
            m = re_.match(line, off, QRegularExpression::NormalMatch, mo);
            if (!m.hasMatch()) {
                // An invalid match of a valid expression: the library's
                // match or stack limit ended it, not a miss.
                if (gaveUp && !m.isValid())
                    *gaveUp = true;
                return false;
            }
            st = m.capturedStart();
            ln = m.capturedLength();
        } else {
            st = line.indexOf(text_, off, cs);
            if (st < 0)
                return false;
            ln = text_.size();
        }
        if (st + ln > to)
            return false;
        if (ln == 0 && st == skipEmptyAt) {
            off = st + 1;
            continue;
        }
        if (wholeWords_ && ln > 0
            && ((st > 0 && IsSearchWordChar(line[st - 1]))
                || (st + ln < line.size() && IsSearchWordChar(line[st + ln])))) {
            off = st + 1;
            continue;
        }
        start = st;
        length = ln;
        if (captures) {
            captures->clear();
            if (regExp_)
                *captures = m.capturedTexts();
            else
                *captures << line.mid(st, ln);
        }
        return true;
    }
    return false;
}

QString TSearchPattern::Expand(const QString& replacement, const QStringList& captures) const
{
    if (!regExp_)
        return replacement;
    QString out;
    const qsizetype n = replacement.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = replacement[i];
        if (c == u'\\' && i + 1 < n) {
            const QChar d = replacement[++i];
            out += d == u'n' ? QChar(u'\n') : d == u't' ? QChar(u'\t') : d;
        } else if (c == u'$' && i + 1 < n) {
            const QChar d = replacement[i + 1];
            int group = -1;
            qsizetype used = 0;
            if (d.isDigit()) {
                group = d.digitValue();
                used = 1;
            } else if (d == u'&') {
                group = 0;
                used = 1;
            } else if (d == u'{') {
                const qsizetype close = replacement.indexOf(u'}', i + 2);
                bool ok = false;
                const int g = close > 0 ? replacement.mid(i + 2, close - i - 2).toInt(&ok) : -1;
                if (ok && g >= 0) {
                    group = g;
                    used = close - i;
                }
            }
            if (group < 0) {
                out += c;
                continue;
            }
            if (group < captures.size())
                out += captures[group];
            i += used;
        } else {
            out += c;
        }
    }
    return out;
}

void LocateHit(const QString& text, TSearchHit& hit)
{
    int line = 1;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < hit.Start && i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n' || (c == u'\r' && !(i + 1 < text.size() && text[i + 1] == u'\n'))) {
            ++line;
            lineStart = i + 1;
        }
    }
    hit.Line = line;
    hit.LineStart = lineStart;
    hit.Column = int(hit.Start - lineStart) + 1;
    hit.LineEnd = LineEndAt(text, hit.Start);
}

bool FindHit(const QString& text, const TSearchPattern& pattern, qsizetype from, qsizetype scopeStart,
             qsizetype scopeEnd, bool backward, qsizetype skipEmptyAt, TSearchHit& hit, qsizetype* gaveUpAt,
             const TSearchGoOn& goOn)
{
    scopeStart = qBound<qsizetype>(0, scopeStart, text.size());
    scopeEnd = qBound<qsizetype>(scopeStart, scopeEnd, text.size());
    qsizetype pos = qBound(scopeStart, from, scopeEnd);
    qsizetype st = 0, ln = 0;
    QStringList caps;
    bool gaveUp = false;
    auto giveUp = [&](qsizetype ls) {
        if (gaveUpAt)
            *gaveUpAt = ls;
        return false;
    };
    const QString& needle = pattern.Text();
    if (!pattern.IsRegExp() && !needle.isEmpty() && !needle.contains(u'\n') && !needle.contains(u'\r')) {
        // A plain text cannot span lines: looked for in the whole scope at
        // once, no line copied.
        const Qt::CaseSensitivity cs = pattern.MatchCase() ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const qsizetype n = needle.size();
        auto wordAt = [&](qsizetype at) {
            return !pattern.WholeWords()
                || !((at > 0 && IsSearchWordChar(text[at - 1])) || (at + n < text.size() && IsSearchWordChar(text[at + n])));
        };
        qsizetype at = -1;
        if (!backward) {
            for (at = text.indexOf(needle, pos, cs); at >= 0 && at + n <= scopeEnd && !wordAt(at);)
                at = text.indexOf(needle, at + 1, cs);
            if (at < 0 || at + n > scopeEnd)
                return false;
        } else {
            if (pos - n < scopeStart)
                return false;
            for (at = text.lastIndexOf(needle, pos - n, cs); at >= scopeStart && !wordAt(at);)
                at = at > 0 ? text.lastIndexOf(needle, at - 1, cs) : -1;
            if (at < scopeStart)
                return false;
        }
        hit.Start = at;
        hit.Length = n;
        hit.Captures = QStringList{text.mid(at, n)};
        return true;
    }
    if (!backward) {
        if (InsideCrLf(text, pos))
            ++pos;
        if (StartsLineAtScopeEnd(text, pos, scopeStart, scopeEnd))
            return false;
        for (;;) {
            const qsizetype ls = LineStartAt(text, pos), le = LineEndAt(text, pos);
            if (IsEndAfterBreak(text, ls))
                return false;
            const QString line = text.mid(ls, le - ls);
            const qsizetype to = qMin(le, scopeEnd) - ls;
            const qsizetype skip = skipEmptyAt >= 0 ? skipEmptyAt - ls : -1;
            if (pattern.FindInLine(line, pos - ls, to, skip, st, ln, &caps, false, &gaveUp)) {
                hit.Start = ls + st;
                break;
            }
            if (gaveUp)
                return giveUp(ls);
            // A scope that ends where a line starts holds nothing of that
            // line: its "^" is no hit (as perl reads the scope's text).
            const qsizetype next = NextLineStart(text, le);
            if (le >= scopeEnd || next < 0 || next >= scopeEnd)
                return false;
            if (goOn && !goOn(next))
                return false;
            pos = next;
        }
    } else {
        pos = BackwardFrom(text, pos, scopeStart, scopeEnd);
        for (;;) {
            const qsizetype ls = LineStartAt(text, pos), le = LineEndAt(text, pos);
            qsizetype bestSt = -1, bestLn = 0;
            if (!IsEndAfterBreak(text, ls)) {
                const QString line = text.mid(ls, le - ls);
                const qsizetype lo = qMax(ls, scopeStart) - ls, to = pos - ls;
                const qsizetype skip = skipEmptyAt >= 0 ? skipEmptyAt - ls : -1;
                qsizetype off = lo, s = 0, l = 0;
                QStringList c;
                while (off <= to && pattern.FindInLine(line, off, to, skip, s, l, &c, false, &gaveUp)) {
                    bestSt = s;
                    bestLn = l;
                    caps = c;
                    off = s + 1;
                }
                if (gaveUp)
                    return giveUp(ls);
            }
            if (bestSt >= 0) {
                hit.Start = ls + bestSt;
                st = bestSt;
                ln = bestLn;
                break;
            }
            if (ls <= scopeStart || ls == 0)
                return false;
            if (goOn && !goOn(ls))
                return false;
            pos = PrevLineEnd(text, ls);
        }
    }
    hit.Length = ln;
    hit.Captures = caps;
    return true;
}

void ForEachHit(const QString& text, const TSearchPattern& pattern, qsizetype from, qsizetype to,
                qsizetype skipEmptyAt, bool captures, const std::function<bool(const TSearchHit&)>& take,
                const std::atomic<bool>* cancel, qsizetype* gaveUpAt, const TSearchGoOn& goOn)
{
    if (pattern.IsEmpty() || !pattern.IsValid())
        return;
    to = qBound<qsizetype>(0, to, text.size());
    from = qBound<qsizetype>(0, from, to);
    TSearchHit hit;
    const QString& needle = pattern.Text();
    if (!pattern.IsRegExp() && !needle.contains(u'\n') && !needle.contains(u'\r')) {
        // A plain text cannot span lines: one pass over the whole text.
        const Qt::CaseSensitivity cs = pattern.MatchCase() ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const qsizetype n = needle.size();
        qsizetype pos = from;
        for (qsizetype at = text.indexOf(needle, pos, cs); at >= 0 && at + n <= to; at = text.indexOf(needle, pos, cs)) {
            pos = at + 1;
            if (pattern.WholeWords() && ((at > 0 && IsSearchWordChar(text[at - 1]))
                                         || (at + n < text.size() && IsSearchWordChar(text[at + n]))))
                continue;
            hit.Start = at;
            hit.Length = n;
            hit.LineStart = -1;
            hit.LineEnd = -1;
            if (captures)
                hit.Captures = QStringList{text.mid(at, n)};
            if (!take(hit))
                return;
            pos = at + n;
            if (cancel && *cancel)
                return;
        }
        return;
    }
    qsizetype pos = from;
    if (InsideCrLf(text, pos))
        ++pos;
    qsizetype ls = LineStartAt(text, pos);
    qsizetype skip = skipEmptyAt;
    qsizetype st = 0, ln = 0;
    bool gaveUp = false;
    for (;;) {
        if ((cancel && *cancel) || IsEndAfterBreak(text, ls))
            return;
        const qsizetype le = LineEndAt(text, ls);
        const QString line = text.mid(ls, le - ls);
        const qsizetype lineTo = qMin(le, to) - ls;
        qsizetype off = pos - ls;
        qsizetype lineSkip = skip >= ls ? skip - ls : -1;
        // Checked once here, not by the engine at each of the line's hits
        // (which made a long line with many hits quadratic).
        const bool checked = IsValidUtf16(line);
        while (off <= lineTo
               && pattern.FindInLine(line, off, lineTo, lineSkip, st, ln, captures ? &hit.Captures : nullptr,
                                     checked, &gaveUp)) {
            hit.Start = ls + st;
            hit.Length = ln;
            hit.LineStart = ls;
            hit.LineEnd = le;
            if (!take(hit))
                return;
            off = st + ln;
            lineSkip = ln == 0 ? off : -1;
        }
        if (gaveUp) {
            if (gaveUpAt)
                *gaveUpAt = ls;
            return;
        }
        const qsizetype next = NextLineStart(text, le);
        if (le >= to || next < 0 || next >= to)
            return;
        if (goOn && !goOn(next))
            return;
        ls = pos = next;
        skip = -1;
    }
}

namespace {

// The ASCII letters some other character case-folds to (the Kelvin sign to
// "k", the long s to "s"): a case-blind search for them is not ASCII-wise.
const std::array<bool, 128>& AsciiFoldedFromElsewhere()
{
    static const std::array<bool, 128> table = [] {
        std::array<bool, 128> t{};
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
            const char32_t f = QChar::toCaseFolded(c);
            if (f < 0x80)
                t[f] = true;
        }
        return t;
    }();
    return table;
}

// The character a UTF-8 sequence starting at `p` holds (`n` bytes there);
// -1 for a broken one.
char32_t DecodeUtf8At(const unsigned char* p, qsizetype n)
{
    if (n <= 0)
        return char32_t(-1);
    const unsigned char c = p[0];
    const int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (more < 0 || more >= n)
        return char32_t(-1);
    char32_t u = more == 0 ? c : c & (0x3F >> more);
    for (int k = 1; k <= more; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return char32_t(-1);
        u = (u << 6) | (p[k] & 0x3F);
    }
    return u;
}

// As the text search sees a neighbour: one UTF-16 unit, so a character
// beyond the first plane (a surrogate there) is no word character.
bool IsWordCharacter(char32_t u)
{
    return u != char32_t(-1) && u <= 0xFFFF && IsSearchWordChar(QChar(char16_t(u)));
}

unsigned char AsciiLower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

} // namespace

TUtf8Needle::TUtf8Needle(const TSearchPattern& pattern)
{
    const QString& text = pattern.Text();
    if (text.isEmpty() || text.contains(u'\n') || text.contains(u'\r') || !pattern.IsValid())
        return;
    // An expression without a character special to it matches itself.
    if (pattern.IsRegExp()) {
        for (const QChar c : text)
            if (QStringView(u"\\^$.|?*+()[]{}").contains(c))
                return;
    }
    matchCase_ = pattern.MatchCase();
    wholeWords_ = pattern.WholeWords();
    if (!matchCase_) {
        for (const QChar c : text)
            if (c.unicode() >= 0x80 || AsciiFoldedFromElsewhere()[AsciiLower(uchar(c.unicode()))])
                return;
        for (const QChar c : text)
            needle_ += char(AsciiLower(uchar(c.unicode())));
        return;
    }
    needle_ = text.toUtf8();
}

qsizetype TUtf8Needle::FindAt(const char* data, qsizetype from, qsizetype to) const
{
    const qsizetype n = needle_.size();
    if (to - from < n)
        return -1;
    const char* begin = data + from;
    const char* last = data + to - n; // the last place a hit can start
    if (matchCase_) {
        const void* hit = memmem(begin, size_t(to - from), needle_.constData(), size_t(n));
        return hit ? static_cast<const char*>(hit) - data : -1;
    }
    const unsigned char first = uchar(needle_[0]);
    const unsigned char other = first >= 'a' && first <= 'z' ? first - ('a' - 'A') : first;
    for (const char* p = begin; p <= last;) {
        // The next place either case of the first letter stands.
        const char* a = static_cast<const char*>(memchr(p, first, size_t(last - p + 1)));
        const char* b = other != first ? static_cast<const char*>(memchr(p, other, size_t((a ? a : last + 1) - p))) : nullptr;
        const char* at = b ? b : a;
        if (!at)
            return -1;
        qsizetype k = 1;
        while (k < n && AsciiLower(uchar(at[k])) == uchar(needle_[k]))
            ++k;
        if (k == n)
            return at - data;
        p = at + 1;
    }
    return -1;
}

bool TUtf8Needle::WordEdgeAt(const char* data, qsizetype size, qsizetype at) const
{
    const auto* d = reinterpret_cast<const unsigned char*>(data);
    if (at > 0) {
        qsizetype lead = at - 1;
        while (lead > 0 && at - lead < 4 && (d[lead] & 0xC0) == 0x80)
            --lead;
        if (IsWordCharacter(DecodeUtf8At(d + lead, at - lead)))
            return false;
    }
    const qsizetype end = at + needle_.size();
    return end >= size || !IsWordCharacter(DecodeUtf8At(d + end, size - end));
}

qsizetype TUtf8Needle::Find(const char* data, qsizetype size, qsizetype from, qsizetype to) const
{
    if (!IsValid())
        return -1;
    to = qMin(to, size);
    for (qsizetype at = FindAt(data, from, to); at >= 0; at = FindAt(data, at + 1, to))
        if (!wholeWords_ || WordEdgeAt(data, size, at))
            return at;
    return -1;
}

namespace {

// Where a run stands against its owner's stop and the expression's limit.
struct TRunStop {
    const TSearchGoOn& goOn;
    TSearchResult& res;
    bool Stop() const { return res.GaveUp || res.Stopped; }
    TSearchGoOn Poll()
    {
        if (!goOn)
            return {};
        return [this](qsizetype at) {
            if (!goOn(at))
                res.Stopped = true;
            return !res.Stopped;
        };
    }
    void GaveUp(qsizetype at)
    {
        if (at < 0)
            return;
        res.GaveUp = true;
        res.GaveUpAt = at;
    }
};

// The next hit (the previous one, backward) from `pos` inside the pieces of
// the scope, ascending; a hit never leaves its piece.
bool FindInPieces(const QString& text, const TSearchPattern& pattern, const std::vector<TSearchPiece>& pieces,
                  qsizetype pos, bool backward, qsizetype skip, TSearchHit& hit, TRunStop& stop)
{
    const TSearchGoOn poll = stop.Poll();
    const qsizetype n = qsizetype(pieces.size());
    for (qsizetype i = 0; i < n && !stop.Stop(); ++i) {
        const TSearchPiece& p = pieces[size_t(backward ? n - 1 - i : i)];
        if (backward ? p.Start > pos : p.End < pos)
            continue;
        qsizetype gaveUpAt = -1;
        const qsizetype from = backward ? qMin(pos, p.End) : qMax(pos, p.Start);
        if (FindHit(text, pattern, from, p.Start, p.End, backward, skip, hit, &gaveUpAt, poll))
            return true;
        stop.GaveUp(gaveUpAt);
        if (poll && i + 1 < n && !poll(backward ? p.Start : p.End))
            break;
    }
    return false;
}

// The pieces after the edits (ascending, in the text before them): each
// piece moves by what the edits before it grew, and its end also by its own.
void ShiftPieces(std::vector<TSearchPiece>& pieces, const std::vector<TReplaceEdit>& edits, size_t count)
{
    qsizetype shift = 0;
    size_t e = 0;
    for (TSearchPiece& p : pieces) {
        for (; e < count && edits[e].Start < p.Start; ++e)
            shift += edits[e].With.size() - edits[e].Length;
        const qsizetype end = p.End;
        p.Start += shift;
        for (; e < count && edits[e].Start <= end; ++e)
            shift += edits[e].With.size() - edits[e].Length;
        p.End = end + shift;
    }
}

// The hits the backward walk of questions would meet in [scopeStart, from)
// of one piece, with what each is replaced by, appended in descending order.
// Each is the last that ends where the one after it started (or before), as
// FindHit finds them one at a time: an expression looks at each line as
// the replacements after the hit left it, so the walk runs on a copy of the
// line (a hit never leaves its line). A long walk along one line can be
// stopped between its hits.
void BackwardHits(const QString& text, const TSearchPattern& pattern, qsizetype scopeStart, qsizetype scopeEnd,
                  qsizetype from, qsizetype skip, const QString& replacement, std::vector<TReplaceEdit>& out,
                  TRunStop& stop)
{
    const TSearchGoOn poll = stop.Poll();
    scopeStart = qBound<qsizetype>(0, scopeStart, text.size());
    scopeEnd = qBound<qsizetype>(scopeStart, scopeEnd, text.size());
    qsizetype pos = qBound(scopeStart, from, scopeEnd);
    TSearchHit hit;
    const QString& needle = pattern.Text();
    if (!pattern.IsRegExp() && !needle.contains(u'\n') && !needle.contains(u'\r')) {
        // A plain text is looked for in the whole text at once: what the
        // walk replaced lies after where it looks.
        while (FindHit(text, pattern, pos, scopeStart, scopeEnd, true, -1, hit)) {
            out.push_back(TReplaceEdit{hit.Start, hit.Length, replacement});
            pos = hit.Start;
        }
        return;
    }
    pos = BackwardFrom(text, pos, scopeStart, scopeEnd);
    for (;;) {
        const qsizetype ls = LineStartAt(text, pos), le = LineEndAt(text, pos);
        if (!IsEndAfterBreak(text, ls)) {
            QString line = text.mid(ls, le - ls);
            const qsizetype lo = qMax(ls, scopeStart) - ls;
            qsizetype to = pos - ls;
            qsizetype lineSkip = skip >= ls ? skip - ls : -1;
            qsizetype gaveUpAt = -1;
            while (FindHit(line, pattern, to, lo, line.size(), true, lineSkip, hit, &gaveUpAt)) {
                // Before every replacement made on the line: where it stands
                // in the text as it was.
                const TReplaceEdit& edit =
                    out.emplace_back(TReplaceEdit{ls + hit.Start, hit.Length, pattern.Expand(replacement, hit.Captures)});
                line.replace(hit.Start, hit.Length, edit.With);
                lineSkip = hit.Length == 0 ? hit.Start : -1;
                to = hit.Start;
                if (poll && !poll(ls + hit.Start))
                    return;
            }
            if (gaveUpAt >= 0) {
                stop.GaveUp(ls);
                return;
            }
        }
        skip = -1;
        if (ls <= scopeStart || ls == 0)
            return;
        if (poll && !poll(ls))
            return;
        pos = PrevLineEnd(text, ls);
    }
}

// The rest of a replace-all once nothing more is asked: every hit of
// [from, to) inside the pieces found in one pass (backward, those the walk
// of questions would meet), replaced by the owner in one pass, and the new
// text built once.
void ReplaceRest(QString& text, const TSearchRun& run, const TSearchPattern& pattern,
                 std::vector<TSearchPiece>& pieces, qsizetype from, qsizetype to, qsizetype skip, bool backward,
                 TRunStop& stop)
{
    TSearchResult& res = stop.res;
    const TSearchGoOn poll = stop.Poll();
    std::vector<TReplaceEdit> edits;
    if (backward) {
        for (auto p = pieces.rbegin(); p != pieces.rend() && !stop.Stop(); ++p) {
            const qsizetype a = qMax(p->Start, from), b = qMin(p->End, to);
            if (a > b)
                continue;
            BackwardHits(text, pattern, a, p->End, b, skip, run.ReplaceText, edits, stop);
            skip = -1;
        }
        std::reverse(edits.begin(), edits.end());
    }
    for (const TSearchPiece& p : pieces) {
        const qsizetype a = qMax(p.Start, from), b = qMin(p.End, to);
        if (backward || a > b || stop.Stop())
            continue;
        qsizetype gaveUpAt = -1;
        ForEachHit(text, pattern, a, b, skip, pattern.IsRegExp(), [&](const TSearchHit& h) {
            edits.push_back(TReplaceEdit{h.Start, h.Length, pattern.Expand(run.ReplaceText, h.Captures)});
            return true;
        }, nullptr, &gaveUpAt, poll);
        stop.GaveUp(gaveUpAt);
        skip = -1;
    }
    if (edits.empty())
        return;
    size_t applied = edits.size();
    if (run.ApplyAll) {
        applied = size_t(qBound<qsizetype>(0, run.ApplyAll(edits), qsizetype(edits.size())));
    } else if (run.Apply) {
        qsizetype shift = 0;
        for (TReplaceEdit& e : edits) {
            e.With = run.Apply(e.Start + shift, e.Length, e.With);
            shift += e.With.size() - e.Length;
        }
    }
    // Hits reached: the applied ones and the one a stop came at.
    res.Count += int(applied < edits.size() ? applied + 1 : applied);
    if (applied == 0)
        return;
    qsizetype grown = 0;
    for (size_t i = 0; i < applied; ++i)
        grown += edits[i].With.size() - edits[i].Length;
    QString out;
    out.reserve(text.size() + qMax<qsizetype>(grown, 0));
    qsizetype at = 0, shift = 0;
    for (size_t i = 0; i < applied; ++i) {
        const TReplaceEdit& e = edits[i];
        out.append(QStringView(text).mid(at, e.Start - at));
        if (!backward || i == 0) {
            res.SelStart = e.Start + shift;
            res.SelLength = e.With.size();
        }
        out.append(e.With);
        shift += e.With.size() - e.Length;
        at = e.Start + e.Length;
    }
    out.append(QStringView(text).mid(at));
    text = std::move(out);
    ShiftPieces(pieces, edits, applied);
}

} // namespace

TSearchResult SearchReplace(QString& text, const TSearchRun& run)
{
    TSearchResult res;
    res.SelStart = run.SelStart;
    res.SelLength = run.SelEnd - run.SelStart;
    const unsigned o = run.Options;
    const TSearchPattern pattern(run.SearchText, run.RegExp, o & ssoMatchCase, o & ssoWholeWord);
    const qsizetype size = text.size();
    const bool column = (o & ssoSelectedOnly) && !run.Pieces.empty();
    std::vector<TSearchPiece> pieces;
    if (column) {
        for (const TSearchPiece& p : run.Pieces) {
            const qsizetype a = qBound<qsizetype>(0, p.Start, size);
            pieces.push_back({a, qBound<qsizetype>(a, p.End, size)});
        }
    } else if ((o & ssoSelectedOnly) && run.ScopeStart >= 0 && run.ScopeEnd > run.ScopeStart) {
        pieces.push_back({qMin(run.ScopeStart, size), qMin<qsizetype>(run.ScopeEnd, size)});
    } else if ((o & ssoSelectedOnly) && run.SelEnd > run.SelStart) {
        pieces.push_back({run.SelStart, run.SelEnd});
    } else {
        pieces.push_back({0, size});
    }
    auto done = [&]() -> TSearchResult {
        res.ScopeStart = pieces.front().Start;
        res.ScopeEnd = pieces.back().End;
        if (column)
            res.Pieces = pieces;
        return res;
    };
    if (pattern.IsEmpty())
        return done();
    if (!pattern.IsValid()) {
        res.Invalid = true;
        res.Error = pattern.ErrorString();
        return done();
    }
    TRunStop stop{run.GoOn, res};
    const bool backward = o & ssoBackwards;
    qsizetype pos;
    if (o & ssoEntireScope)
        pos = backward ? pieces.back().End : pieces.front().Start;
    else
        pos = backward ? run.SelStart : run.SelEnd;
    TSearchHit hit;
    if (!(o & ssoReplace)) {
        // Going on from the caret, an empty match right there is where the
        // last search ended: step past it, or find next would never move.
        const qsizetype skipHere = (o & ssoEntireScope) ? -1 : pos;
        if (FindInPieces(text, pattern, pieces, pos, backward, skipHere, hit, stop)) {
            res.Count = 1;
            res.SelStart = hit.Start;
            res.SelLength = hit.Length;
        }
        return done();
    }
    bool prompt = o & ssoPrompt;
    qsizetype skip = -1;
    for (;;) {
        if (!prompt && (o & ssoReplaceAll)) {
            ReplaceRest(text, run, pattern, pieces, backward ? pieces.front().Start : pos,
                        backward ? pos : pieces.back().End, skip, backward, stop);
            break;
        }
        if (!FindInPieces(text, pattern, pieces, pos, backward, skip, hit, stop))
            break;
        ++res.Count;
        res.SelStart = hit.Start;
        res.SelLength = hit.Length;
        TReplaceAction action = TReplaceAction::Replace;
        if (prompt) {
            // Replacing a text by itself changes nothing, so nothing is asked.
            if (run.SearchText == run.ReplaceText) {
                action = TReplaceAction::Skip;
            } else if (run.Ask) {
                LocateHit(text, hit);
                action = run.Ask(hit);
            }
        }
        if (action == TReplaceAction::Cancel) {
            res.Cancelled = true;
            break;
        }
        if (action == TReplaceAction::ReplaceAll) {
            prompt = false;
            res.AnsweredAll = true;
            action = TReplaceAction::Replace;
        }
        qsizetype newLength = hit.Length;
        if (action == TReplaceAction::Replace) {
            TReplaceEdit edit{hit.Start, hit.Length, pattern.Expand(run.ReplaceText, hit.Captures)};
            if (run.Apply)
                edit.With = run.Apply(hit.Start, hit.Length, edit.With);
            text.replace(hit.Start, hit.Length, edit.With);
            newLength = edit.With.size();
            ShiftPieces(pieces, {edit}, 1);
            res.SelLength = newLength;
        }
        // Go on after the new text, and past an empty hit, so that a growing
        // replacement or an empty match cannot repeat forever.
        if (backward) {
            pos = hit.Start;
            skip = hit.Length == 0 ? hit.Start : -1;
        } else {
            pos = hit.Start + newLength;
            skip = hit.Length == 0 ? pos : -1;
        }
        if (!(o & ssoReplaceAll))
            break;
    }
    return done();
}

std::vector<TSearchHit> CollectHits(const QString& text, const TSearchPattern& pattern,
                                    const std::atomic<bool>* cancel)
{
    std::vector<TSearchHit> hits;
    // Line bookkeeping runs forward with the hits, never from the start again.
    int line = 1;
    qsizetype lineStart = 0, counted = 0;
    auto advance = [&](qsizetype to) {
        for (qsizetype i = counted; i < to; ++i) {
            const QChar c = text[i];
            if (c == u'\n' || (c == u'\r' && !(i + 1 < text.size() && text[i + 1] == u'\n'))) {
                ++line;
                lineStart = i + 1;
            }
        }
        counted = qMax(counted, to);
    };
    ForEachHit(text, pattern, 0, text.size(), -1, false, [&](const TSearchHit& h) {
        if (h.Length == 0)
            return true; // an empty match is no hit
        advance(h.Start);
        TSearchHit& hit = hits.emplace_back(h);
        hit.Line = line;
        hit.LineStart = lineStart;
        hit.Column = int(h.Start - lineStart) + 1;
        // Hits on one line share its end (a minified line holds thousands).
        if (h.LineEnd >= 0)
            hit.LineEnd = h.LineEnd;
        else if (hits.size() > 1 && hits[hits.size() - 2].LineStart == lineStart)
            hit.LineEnd = hits[hits.size() - 2].LineEnd;
        else
            hit.LineEnd = LineEndAt(text, h.Start);
        return true;
    }, cancel);
    return hits;
}

} // namespace zkl
