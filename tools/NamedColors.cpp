#include "tools/NamedColors.h"

#include <QColor>
#include <QStringList>

namespace zkl {
namespace {

const char* const kCssNames[] = {
    "aliceblue", "antiquewhite", "aqua", "aquamarine", "azure", "beige", "bisque", "black",
    "blanchedalmond", "blue", "blueviolet", "brown", "burlywood", "cadetblue", "chartreuse",
    "chocolate", "coral", "cornflowerblue", "cornsilk", "crimson", "cyan", "darkblue", "darkcyan",
    "darkgoldenrod", "darkgray", "darkgreen", "darkkhaki", "darkmagenta", "darkolivegreen",
    "darkorange", "darkorchid", "darkred", "darksalmon", "darkseagreen", "darkslateblue",
    "darkslategray", "darkturquoise", "darkviolet", "deeppink", "deepskyblue", "dimgray",
    "dodgerblue", "firebrick", "floralwhite", "forestgreen", "fuchsia", "gainsboro", "ghostwhite",
    "gold", "goldenrod", "gray", "green", "greenyellow", "honeydew", "hotpink", "indianred",
    "indigo", "ivory", "khaki", "lavender", "lavenderblush", "lawngreen", "lemonchiffon",
    "lightblue", "lightcoral", "lightcyan", "lightgray", "lightgreen", "lightpink", "lightsalmon",
    "lightseagreen", "lightskyblue", "lightslategray", "lightsteelblue", "lightyellow", "lime",
    "limegreen", "linen", "magenta", "maroon", "mediumaquamarine", "mediumblue", "mediumorchid",
    "mediumpurple", "mediumseagreen", "mediumslateblue", "mediumspringgreen", "mediumturquoise",
    "mediumvioletred", "midnightblue", "mintcream", "mistyrose", "moccasin", "navajowhite", "navy",
    "oldlace", "olive", "olivedrab", "orange", "orangered", "orchid", "palegoldenrod", "palegreen",
    "paleturquoise", "palevioletred", "papayawhip", "peachpuff", "peru", "pink", "plum",
    "powderblue", "purple", "rosybrown", "royalblue", "saddlebrown", "salmon", "sandybrown",
    "seagreen", "seashell", "sienna", "silver", "skyblue", "slateblue", "slategray", "snow",
    "springgreen", "steelblue", "tan", "teal", "thistle", "tomato", "turquoise", "violet", "wheat",
    "white", "whitesmoke", "yellow", "yellowgreen", "red",
};

QString ColorText(const QColor& c)
{
    return QStringLiteral("$00%1%2%3")
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

bool IsSixHex(const QString& s)
{
    if (s.size() != 6)
        return false;
    for (QChar c : s)
        if (!isxdigit(c.toLatin1()) || c.unicode() > 127)
            return false;
    return true;
}

} // namespace

const QList<TColorsNamed>& NamedColorTable()
{
    static const QList<TColorsNamed> table = [] {
        QList<TColorsNamed> t;
        for (const char* name : kCssNames) {
            // The values are the CSS/SVG colour keywords, which Qt knows.
            // Russian captions arrive with the colour chooser.
            const QString css = QString::fromLatin1(name);
            t.push_back({QString(), css, ColorText(QColor::fromString(css))});
        }
        return t;
    }();
    return table;
}

void FillNamedColors(QList<TColorsNamed>& colors)
{
    colors = NamedColorTable();
}

bool IsHtmlColor(const QString& word)
{
    const QString w = word.toLower();
    if (IsSixHex(w) || (w.startsWith(u'#') && IsSixHex(w.mid(1))))
        return true;
    for (const TColorsNamed& c : NamedColorTable())
        if (c.CssName == w)
            return true;
    return false;
}

QString HtmlColorToColorString(const QString& word)
{
    if (!IsHtmlColor(word))
        return QStringLiteral("clWhite");
    const QString w = word.toLower();
    for (const TColorsNamed& c : NamedColorTable())
        if (c.CssName == w)
            return c.Value;
    const QString hex = (w.startsWith(u'#') ? w.mid(1) : w).toUpper();
    return QStringLiteral("$00") + hex.mid(4, 2) + hex.mid(2, 2) + hex.mid(0, 2);
}

} // namespace zkl
