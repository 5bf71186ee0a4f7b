#include "highlight/Exporters.h"

#include "platform/CodePage.h"

namespace zkl {

TStyledText StyledTextFromUtf8(const QByteArray& utf8, const QByteArray& styles)
{
    TStyledText out;
    qsizetype i = 0;
    while (i < utf8.size()) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        qsizetype len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        len = std::min(len, utf8.size() - i);
        const int style = i < styles.size() ? static_cast<unsigned char>(styles[i]) : 0;
        const QString ch = QString::fromUtf8(utf8.constData() + i, len);
        if (!out.Runs.isEmpty() && out.Runs.back().Style == style)
            out.Runs.back().Length += ch.size();
        else
            out.Runs.append({out.Text.size(), ch.size(), style});
        out.Text += ch;
        i += len;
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

QString TexEscape(QStringView s)
{
    QString out;
    for (QChar c : s) {
        switch (c.unicode()) {
        case u'\\': out += QStringLiteral("\\textbackslash{}"); break;
        case u'{': out += QStringLiteral("\\{"); break;
        case u'}': out += QStringLiteral("\\}"); break;
        case u'$': out += QStringLiteral("\\$"); break;
        case u'&': out += QStringLiteral("\\&"); break;
        case u'#': out += QStringLiteral("\\#"); break;
        case u'^': out += QStringLiteral("\\^{}"); break;
        case u'_': out += QStringLiteral("\\_"); break;
        case u'%': out += QStringLiteral("\\%"); break;
        case u'~': out += QStringLiteral("\\~{}"); break;
        default: out += c;
        }
    }
    return out;
}

QString Hex(const QColor& c)
{
    return c.name(QColor::HexRgb).toUpper();
}

} // namespace

QString ExportHtml(const TStyledText& text, const QList<TExportStyle>& styles, const TExportOptions& o)
{
    if (text.Text.isEmpty())
        return {};
    QString body;
    WalkLines(
        text,
        [&](int style, QStringView piece) {
            const TExportStyle s = StyleOf(styles, style);
            QString css = QStringLiteral("color: %1;").arg(Hex(s.Fore));
            if (o.UseBackground)
                css += QStringLiteral(" background-color: %1;").arg(Hex(s.Back));
            if (s.Bold)
                css += QStringLiteral(" font-weight: bold;");
            if (s.Italic)
                css += QStringLiteral(" font-style: italic;");
            if (s.Underline)
                css += QStringLiteral(" text-decoration: underline;");
            body += QStringLiteral("<span style=\"%1\">%2</span>").arg(css, HtmlEscape(piece));
        },
        [&] { body += u'\n'; });
    // Concatenated, not arg(): a title holding "%1" must stay text.
    return QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") + HtmlEscape(o.Title) +
           QStringLiteral("</title>\n</head>\n<body style=\"background-color: ") + Hex(o.Background) +
           QStringLiteral(";\">\n<pre style=\"font-family: '") + HtmlEscape(o.FontName) +
           QStringLiteral("'; font-size: ") + QString::number(o.FontPixels) + QStringLiteral("px;\">") +
           body + QStringLiteral("</pre>\n</body>\n</html>\n");
}

QString ExportRtf(const TStyledText& text, const QList<TExportStyle>& styles, const TExportOptions& o)
{
    if (text.Text.isEmpty())
        return {};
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

QString ExportTex(const TStyledText& text, const QList<TExportStyle>& styles, const TExportOptions& o)
{
    if (text.Text.isEmpty())
        return {};
    QList<QRgb> colours;
    QString body;
    WalkLines(
        text,
        [&](int style, QStringView piece) {
            const TExportStyle s = StyleOf(styles, style);
            qsizetype c = colours.indexOf(s.Fore.rgb());
            if (c < 0) {
                colours.append(s.Fore.rgb());
                c = colours.size() - 1;
            }
            QString t = TexEscape(piece);
            if (s.Bold)
                t = QStringLiteral("\\textbf{%1}").arg(t);
            if (s.Italic)
                t = QStringLiteral("\\textit{%1}").arg(t);
            if (s.Underline)
                t = QStringLiteral("\\underline{%1}").arg(t);
            body += QStringLiteral("\\textcolor{c%1}{%2}").arg(c).arg(t);
        },
        [&] { body += u'\n'; });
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
