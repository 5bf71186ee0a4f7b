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
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    lines << text.mid(start);
    return lines;
}

namespace {

const QString kLineMarkers[] = {QString(), QStringLiteral("#"), QStringLiteral("//"), QString(), QString(),
                                QStringLiteral("'")};

// A final line break adds no empty line.
QStringList SplitLines(const QString& text)
{
    QStringList lines = SplitAtLineBreaks(text);
    if (lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

QString JoinLines(const QStringList& lines, bool finalBreak)
{
    QString out;
    for (const QString& l : lines)
        out += l + QStringLiteral("\r\n");
    if (!finalBreak && !out.isEmpty())
        out.chop(2);
    return out;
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
    while (a < b && text.at(a).unicode() <= 0x20)
        ++a;
    while (b > a && text.at(b - 1).unicode() <= 0x20)
        --b;
    const QStringView t = QStringView(text).mid(a, b - a);
    const char16_t* starts[] = {u"#", u"//", u"/*", u"<!--", u"'"};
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
    QStringList lines;
    if (IsLineStyle(style)) {
        lines = SplitLines(text);
        for (QString& l : lines)
            if (!l.isEmpty())
                l.prepend(kLineMarkers[style]);
    } else if (QString open, close; BlockMarkers(style, open, close)) {
        lines = SplitLines(open + text + close);
    } else {
        lines = SplitLines(text);
    }
    return JoinLines(lines, finalBreak);
}

QString UncommentText(const QString& text, int style)
{
    if (text.isEmpty())
        return {};
    const bool finalBreak = EndsWithBreak(text);
    QStringList lines;
    if (IsLineStyle(style)) {
        lines = SplitLines(text);
        for (QString& l : lines) {
            const qsizetype at = l.indexOf(kLineMarkers[style]);
            if (at >= 0)
                l.remove(at, kLineMarkers[style].size());
        }
    } else if (QString open, close; BlockMarkers(style, open, close)) {
        lines = SplitLines(QString(text).remove(open).remove(close));
    } else {
        lines = SplitLines(text);
    }
    return JoinLines(lines, finalBreak);
}

} // namespace zkl
