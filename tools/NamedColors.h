#pragma once
// Named colours of HTML and CSS and the colour words of the editor.
#include <QList>
#include <QString>

namespace zkl {

struct TColorsNamed {
    QString Caption; // Russian name
    QString CssName; // lower case
    QString Value;   // "$00" + blue, green, red bytes in hexadecimal
};

// The 139 named colours in their fixed order ("red" last).
const QList<TColorsNamed>& NamedColorTable();
// Fills a main window's table.
void FillNamedColors(QList<TColorsNamed>& colors);

// Six hexadecimal digits, "#" and six, or a CSS name of the table.
bool IsHtmlColor(const QString& word);
// "clWhite" for no colour; else the colour text "$00BBGGRR".
QString HtmlColorToColorString(const QString& word);

} // namespace zkl
