#include "highlight/Exporters.h"

#include "platform/CodePage.h"

#include <QHash>

#include <algorithm>

namespace zkl {

TStyledText StyledTextFromUtf8(const QByteArray& utf8, const QByteArray& styles)
{
    TStyledText out;
    if (IsValidUtf8(utf8)) {
        // The whole text decoded at once; the runs counted in UTF-16 units
        // (a four-byte character takes two) from the style of each
        // character's first byte.
        out.Text = QString::fromUtf8(utf8);
        const auto* b = reinterpret_cast<const unsigned char*>(utf8.constData());
        const auto* st = reinterpret_cast<const unsigned char*>(styles.constData());
        const qsizetype n = utf8.size(), ns = styles.size();
        qsizetype units = 0;
        for (qsizetype i = 0; i < n;) {
            const int style = i < ns ? st[i] : 0;
            const qsizetype at = units;
            do {
                const unsigned char c = b[i];
                const qsizetype len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
                units += len == 4 ? 2 : 1;
                i = std::min(n, i + len);
            } while (i < n && (i < ns ? st[i] : 0) == style);
            out.Runs.append({at, units - at, style});
        }
        return out;
    }
    // Broken bytes: each run of one style decoded on its own, as its bytes
    // stand.
    out.Text.reserve(utf8.size());
    const qsizetype n = utf8.size();
    auto styleAt = [&](qsizetype i) { return i < styles.size() ? static_cast<unsigned char>(styles[i]) : 0; };
    qsizetype i = 0;
    while (i < n) {
        const int style = styleAt(i);
        const qsizetype start = i;
        while (i < n) {
            const unsigned char b = static_cast<unsigned char>(utf8[i]);
            if (i > start && styleAt(i) != style)
                break;
            // A character takes the style of its first byte.
            const qsizetype len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            i = std::min(n, i + len);
        }
        const qsizetype at = out.Text.size();
        out.Text += QString::fromUtf8(utf8.constData() + start, i - start);
        if (!out.Runs.isEmpty() && out.Runs.back().Style == style)
            out.Runs.back().Length += out.Text.size() - at;
        else
            out.Runs.append({at, out.Text.size() - at, style});
    }
    return out;
}

namespace {

TExportStyle StyleOf(const QList<TExportStyle>& styles, int style)
{
    if (style >= 0 && style < styles.size())
        return styles[style];
    return styles.isEmpty() ? TExportStyle() : styles.front();
}

bool IsBlank(QStringView s)
{
    for (QChar c : s)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            return false;
    return true;
}

// The runs with what looks alike joined: neighbours of one look, and blanks
// that would look the same in the style before them. Each run of the
// result keeps the style of its first part.
TStyledText MergedRuns(const TStyledText& t, const QList<TExportStyle>& styles, bool useBackground)
{
    TStyledText out;
    out.Text = t.Text;
    for (const TStyleRun& r : t.Runs) {
        if (!out.Runs.isEmpty()) {
            const TExportStyle a = StyleOf(styles, out.Runs.back().Style);
            const TExportStyle b = StyleOf(styles, r.Style);
            const bool sameBack = !useBackground || a.Back == b.Back;
            const bool same = a.Fore == b.Fore && a.Bold == b.Bold && a.Italic == b.Italic &&
                              a.Underline == b.Underline && sameBack;
            const bool blankAlike = sameBack && !a.Underline && !b.Underline &&
                                    IsBlank(QStringView(t.Text).mid(r.Start, r.Length));
            if (same || blankAlike) {
                out.Runs.back().Length += r.Length;
                continue;
            }
        }
        out.Runs.append(r);
    }
    return out;
}

// Calls `piece` for each piece of a run between line breaks and `lineEnd`
// after each break.
template <class Piece, class LineEnd>
void WalkLines(const TStyledText& t, Piece piece, LineEnd lineEnd)
{
    for (const TStyleRun& r : t.Runs) {
        const QStringView run = QStringView(t.Text).mid(r.Start, r.Length);
        qsizetype start = 0;
        for (qsizetype i = 0; i < run.size(); ++i) {
            const QChar c = run[i];
            if (c != u'\r' && c != u'\n')
                continue;
            if (i > start)
                piece(r.Style, run.mid(start, i - start));
            if (c == u'\r' && i + 1 < run.size() && run[i + 1] == u'\n')
                ++i;
            lineEnd();
            start = i + 1;
        }
        if (start < run.size())
            piece(r.Style, run.mid(start));
    }
}

QString HtmlEscape(QStringView s)
{
    QString out;
    for (QChar c : s) {
        switch (c.unicode()) {
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

QString RtfEscape(QStringView s)
{
    QString out;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        unsigned char b = 0;
        if (u == u'\\' || u == u'{' || u == u'}')
            out += u'\\', out += c;
        else if (u == u'\t')
            out += QStringLiteral("\\tab ");
        else if (u >= 0x20 && u < 0x80)
            out += c;
        else if (u >= 0x80 && UnicodeToCp1251(u, b))
            out += QStringLiteral("\\'%1").arg(b, 2, 16, QLatin1Char('0'));
        else
            out += QStringLiteral("\\u%1?").arg(int(int16_t(u)));
    }
    return out;
}

// Whether the preamble of the TeX export (UTF-8 input, T2A fonts) typesets
// a character as it is: printable ASCII, Latin-1 but for the Icelandic
// letters, every Cyrillic letter of Windows-1251 and the other characters
// of that code page that T2A holds.
bool TexTypesets(char32_t c)
{
    if (c >= 0x20 && c < 0x7F)
        return true;
    if (c >= 0xA0 && c <= 0xFF)
        return c != 0xD0 && c != 0xDE && c != 0xF0 && c != 0xFE;
    if ((c >= 0x400 && c <= 0x45F) || c == 0x490 || c == 0x491)
        return true;
    switch (c) {
    case 0x2013: case 0x2014: case 0x2018: case 0x2019: case 0x201C: case 0x201D: case 0x201E:
    case 0x2020: case 0x2021: case 0x2022: case 0x2026: case 0x2030: case 0x20AC: case 0x2116: case 0x2122:
        return true;
    default:
        return false;
    }
}

// TeX source of a piece of text. In the export's alltt, blanks and line
// breaks keep their layout, so a TAB becomes the blanks up to the next tab
// stop (`column` counts the characters written on the line so far); the
// characters that TeX reads as commands or prints otherwise (curly quotes,
// accents) are written as commands, and one the fonts lack as its code
// point in brackets.
QString TexEscape(QStringView s, int* column = nullptr, int tabWidth = 8)
{
    QString out;
    int col = column ? *column : 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s[i], s[i + 1]);
            ++i;
        }
        if (c == U'\t') {
            const int blanks = tabWidth - col % tabWidth;
            out += QString(blanks, u' ');
            col += blanks;
            continue;
        }
        ++col;
        switch (c) {
        case U'\\': out += QStringLiteral("\\textbackslash{}"); continue;
        case U'{': out += QStringLiteral("\\{"); continue;
        case U'}': out += QStringLiteral("\\}"); continue;
        case U'$': out += QStringLiteral("\\$"); continue;
        case U'&': out += QStringLiteral("\\&"); continue;
        case U'#': out += QStringLiteral("\\#"); continue;
        case U'^': out += QStringLiteral("\\textasciicircum{}"); continue;
        case U'_': out += QStringLiteral("\\_"); continue;
        case U'%': out += QStringLiteral("\\%"); continue;
        case U'~': out += QStringLiteral("\\textasciitilde{}"); continue;
        case U'\'': out += QStringLiteral("\\textquotesingle{}"); continue;
        case U'`': out += QStringLiteral("\\textasciigrave{}"); continue;
        case 0x201A: out += u','; continue;  // single low quote
        case 0x2039: out += u'<'; continue;  // single angle quotes
        case 0x203A: out += u'>'; continue;
        default: break;
        }
        if (TexTypesets(c))
            out += QString::fromUcs4(&c, 1);
        else
            out += QStringLiteral("[U+") + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0') + u']';
    }
    if (column)
        *column = col;
    return out;
}

QString Hex(const QColor& c)
{
    return c.name(QColor::HexRgb).toUpper();
}

} // namespace

QString ExportHtml(const TStyledText& styled, const QList<TExportStyle>& styles, const TExportOptions& o)
{
    if (styled.Text.isEmpty())
        return {};
    const TStyledText text = MergedRuns(styled, styles, o.UseBackground);
    // One class a style, written once; a run is a span of its class, line
    // breaks and all (the page is preformatted), written straight into the
    // page: a big document is hundreds of thousands of runs. The style that
    // holds the most text is the page's own and its runs need no span.
    QHash<int, qsizetype> chars;
    for (const TStyleRun& r : text.Runs)
        chars[r.Style] += r.Length;
    int plain = text.Runs.front().Style;
    for (auto it = chars.cbegin(); it != chars.cend(); ++it)
        if (it.value() > chars.value(plain) || (it.value() == chars.value(plain) && it.key() < plain))
            plain = it.key();
    QList<int> used = chars.keys();
    QHash<int, QString> openTag;
    for (int style : used)
        openTag.insert(style, QStringLiteral("<span class=\"s%1\">").arg(style));
    std::sort(used.begin(), used.end());
    QString css;
    for (int style : used) {
        const TExportStyle s = StyleOf(styles, style);
        css += QStringLiteral(".s%1 { color: %2;").arg(style).arg(Hex(s.Fore));
        if (o.UseBackground)
            css += QStringLiteral(" background-color: %1;").arg(Hex(s.Back));
        if (s.Bold)
            css += QStringLiteral(" font-weight: bold;");
        if (s.Italic)
            css += QStringLiteral(" font-style: italic;");
        if (s.Underline)
            css += QStringLiteral(" text-decoration: underline;");
        css += QStringLiteral(" }\n");
    }
    // Concatenated, not arg(): a title holding "%1" must stay text.
    QString page = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") +
                   HtmlEscape(o.Title) + QStringLiteral("</title>\n<style>\n") + css +
                   QStringLiteral("</style>\n</head>\n<body style=\"background-color: ") + Hex(o.Background) +
                   QStringLiteral(";\">\n<pre class=\"s") + QString::number(plain) +
                   QStringLiteral("\" style=\"font-family: '") + HtmlEscape(o.FontName) +
                   QStringLiteral("'; font-size: ") + QString::number(o.FontPixels) + QStringLiteral("px;\">");
    // The body goes straight into the page, the text between characters
    // that need a name a stretch at a time.
    page.reserve(page.size() + text.Text.size() + text.Text.size() / 2 + 64);
    const QString& t = text.Text;
    const QChar* src = t.constData();
    for (const TStyleRun& r : text.Runs) {
        const bool span = r.Style != plain;
        if (span)
            page += openTag.value(r.Style);
        const qsizetype end = r.Start + r.Length;
        qsizetype from = r.Start;
        for (qsizetype i = r.Start; i < end; ++i) {
            const char16_t c = src[i].unicode();
            if (c != u'<' && c != u'>' && c != u'&' && c != u'"' && c != u'\r')
                continue;
            page.append(src + from, i - from);
            from = i + 1;
            switch (c) {
            case u'<': page += QLatin1String("&lt;"); break;
            case u'>': page += QLatin1String("&gt;"); break;
            case u'&': page += QLatin1String("&amp;"); break;
            case u'"': page += QLatin1String("&quot;"); break;
            default: // CR LF gives its LF only
                if (i + 1 >= t.size() || t.at(i + 1) != u'\n')
                    page += u'\n';
            }
        }
        page.append(src + from, end - from);
        if (span)
            page += QLatin1String("</span>");
    }
    page += QLatin1String("</pre>\n</body>\n</html>\n");
    return page;
}

QString ExportRtf(const TStyledText& styled, const QList<TExportStyle>& styles, const TExportOptions& o)
{
    if (styled.Text.isEmpty())
        return {};
    const TStyledText text = MergedRuns(styled, styles, false);
    // One colour table entry per distinct colour, in order of first use.
    QList<QRgb> colours;
    auto colourIndex = [&](const QColor& c) {
        qsizetype i = colours.indexOf(c.rgb());
        if (i < 0) {
            colours.append(c.rgb());
            i = colours.size() - 1;
        }
        return i + 1;
    };
    QString body;
    WalkLines(
        text,
        [&](int style, QStringView piece) {
            const TExportStyle s = StyleOf(styles, style);
            body += QStringLiteral("{\\cf%1").arg(colourIndex(s.Fore));
            if (s.Bold)
                body += QStringLiteral("\\b");
            if (s.Italic)
                body += QStringLiteral("\\i");
            if (s.Underline)
                body += QStringLiteral("\\ul");
            body += u' ' + RtfEscape(piece) + u'}';
        },
        [&] { body += QStringLiteral("\\par\n"); });
    QString table = QStringLiteral("{\\colortbl;");
    for (QRgb c : colours)
        table += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
    table += u'}';
    // Half-points from pixels at 96 dots per inch.
    const int halfPoints = qRound(o.FontPixels * 1.5);
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fmodern ") + RtfEscape(o.FontName) +
           QStringLiteral(";}}\n") + table + QStringLiteral("\n{\\info{\\title ") + RtfEscape(o.Title) +
           QStringLiteral("}}\n\\f0\\fs") + QString::number(halfPoints) + u' ' +
           body + QStringLiteral("}\n");
}

QString ExportTex(const TStyledText& styled, const QList<TExportStyle>& styles, const TExportOptions& o)
{
    if (styled.Text.isEmpty())
        return {};
    const TStyledText text = MergedRuns(styled, styles, false);
    QList<QRgb> colours;
    QString body;
    int column = 0;
    WalkLines(
        text,
        [&](int style, QStringView piece) {
            const TExportStyle s = StyleOf(styles, style);
            qsizetype c = colours.indexOf(s.Fore.rgb());
            if (c < 0) {
                colours.append(s.Fore.rgb());
                c = colours.size() - 1;
            }
            QString t = TexEscape(piece, &column, o.TabWidth);
            if (s.Bold)
                t = QStringLiteral("\\textbf{%1}").arg(t);
            if (s.Italic)
                t = QStringLiteral("\\textit{%1}").arg(t);
            if (s.Underline)
                t = QStringLiteral("\\underline{%1}").arg(t);
            body += QStringLiteral("\\textcolor{c%1}{%2}").arg(c).arg(t);
        },
        [&] {
            body += u'\n';
            column = 0;
        });
    QString defs;
    for (qsizetype i = 0; i < colours.size(); ++i)
        defs += QStringLiteral("\\definecolor{c%1}{rgb}{%2,%3,%4}\n")
                    .arg(i)
                    .arg(qRed(colours[i]) / 255.0, 0, 'f', 3)
                    .arg(qGreen(colours[i]) / 255.0, 0, 'f', 3)
                    .arg(qBlue(colours[i]) / 255.0, 0, 'f', 3);
    return QStringLiteral("\\documentclass{article}\n\\usepackage[utf8]{inputenc}\n\\usepackage[T2A]{fontenc}\n"
                          "\\usepackage{color}\n\\usepackage{alltt}\n\\title{") +
           TexEscape(o.Title) + QStringLiteral("}\n") +
           defs + QStringLiteral("\\begin{document}\n\\begin{alltt}\n") + body +
           QStringLiteral("\n\\end{alltt}\n\\end{document}\n");
}

} // namespace zkl
