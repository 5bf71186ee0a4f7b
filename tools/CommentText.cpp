/*
 * Adds or removes comment markers while rewriting every line break as CR LF. CommentText and
 * UncommentText note whether the original text ended with a break, choose line or block handling
 * by style number, and pass the text to RejoinLines, which walks it once and lets a callback write
 * each line. A style outside 1 to 5 changes only the line breaks. DetectCommentStyle returns
 * numbers of the same scheme.
 */
#include "tools/CommentText.h"

#include <QStringList>

namespace zkl {

QStringList SplitAtLineBreaks(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        // CR LF is one break; without this skip its LF would yield an extra empty line.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // Added even when empty, so "a\n" gives "a" and an empty line.
    lines << text.mid(start);
    return lines;
}

namespace {

// Indexed by style number. Only slots 1, 2 and 5 are read, behind IsLineStyle.
const QString kLineMarkers[] = {QString(), QStringLiteral("#"), QStringLiteral("//"), QString(), QString(),
                                QStringLiteral("'")};

// The lines of a text (a final line break adds no empty line), each put
// by `put` and ended by CR LF; the last one's CR LF is left out when the
// text did not end with a line break. One pass, no list of lines: the text
// may be a whole 50 MB page.
template <class Put>
QString RejoinLines(QStringView text, bool finalBreak, Put&& put)
{
    QString out;
    // The extra sixteenth is only an estimate for added markers and CRs; the string still grows
    // when it is too small.
    out.reserve(text.size() + text.size() / 16 + 16);
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        put(out, text.mid(start, i - start));
        out += u"\r\n";
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n) {
        put(out, text.mid(start));
        out += u"\r\n";
    }
    if (!finalBreak && !out.isEmpty())
        out.chop(2);
    return out;
}

void PutAsItIs(QString& out, QStringView line)
{
    out += line;
}

bool EndsWithBreak(const QString& text)
{
    return !text.isEmpty() && (text.back() == u'\r' || text.back() == u'\n');
}

bool IsLineStyle(int style) { return style == 1 || style == 2 || style == 5; }

// The opening and closing markers of the block styles 3 and 4.
bool BlockMarkers(int style, QString& open, QString& close)
{
    if (style == 3)
        open = QStringLiteral("/*"), close = QStringLiteral("*/");
    else if (style == 4)
        open = QStringLiteral("<!--"), close = QStringLiteral("-->");
    return style == 3 || style == 4;
}

} // namespace

TCommentStyleFound DetectCommentStyle(const QString& text)
{
    qsizetype a = 0, b = text.size();
    // Stops at characters above U+0020, so a no-break space is not skipped. A text of blanks alone
    // shrinks to nothing and is reported as not found.
    while (a < b && text.at(a).unicode() <= 0x20)
        ++a;
    while (b > a && text.at(b - 1).unicode() <= 0x20)
        --b;
    const QStringView t = QStringView(text).mid(a, b - a);
    const char16_t* starts[] = {u"#", u"//", u"/*", u"<!--", u"'"};
    // The position in the list plus one is the style number, so the order matters. No marker
    // begins with another, so at most one can match.
    for (int i = 0; i < 5; ++i)
        if (t.startsWith(QStringView(starts[i])))
            return {true, i + 1};
    return {};
}

QString CommentText(const QString& text, int style)
{
    if (text.isEmpty())
        return {};
    const bool finalBreak = EndsWithBreak(text);
    if (IsLineStyle(style)) {
        const QString& marker = kLineMarkers[style];
        return RejoinLines(text, finalBreak, [&marker](QString& out, QStringView line) {
            // Empty lines get no marker: "a\n\nb" in style 2 becomes "//a", an empty line and
            // "//b". A line of blanks does get one.
            if (!line.isEmpty())
                out += marker;
            out += line;
        });
    }
    if (QString open, close; BlockMarkers(style, open, close))
        return RejoinLines(open + text + close, finalBreak, PutAsItIs);
    return RejoinLines(text, finalBreak, PutAsItIs);
}

QString UncommentText(const QString& text, int style)
{
    if (text.isEmpty())
        return {};
    const bool finalBreak = EndsWithBreak(text);
    if (IsLineStyle(style)) {
        const QString& marker = kLineMarkers[style];
        return RejoinLines(text, finalBreak, [&marker](QString& out, QStringView line) {
            // Only the first marker of a line goes, wherever it stands: "  //a" keeps its indent
            // and becomes "  a", and "//a//b" becomes "a//b".
            const qsizetype at = line.indexOf(marker);
            if (at < 0) {
                out += line;
                return;
            }
            out += line.left(at);
            out += line.mid(at + marker.size());
        });
    }
    if (QString open, close; BlockMarkers(style, open, close))
        return RejoinLines(QString(text).remove(open).remove(close), finalBreak, PutAsItIs);
    return RejoinLines(text, finalBreak, PutAsItIs);
}

} // namespace zkl
