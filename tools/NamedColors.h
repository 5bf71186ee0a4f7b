#pragma once
// Named colours of HTML and CSS and the colour words of the editor.
//
// A colour word is six hexadecimal digits, "#" and six, or a keyword of the
// table, in any letter case. Its colour text is what StringToColor reads:
// the table's "$00BBGGRR" value for a keyword, or "$00" and the code's three
// pairs in reverse order, in the letter case they were typed.
#include <QList>
#include <QString>

#include "platform/Colors.h"

namespace zkl {

struct TColorsNamed {
    QString Caption; // Russian name
    QString CssName; // lower case
    QString Value;   // "$00" + blue, green, red bytes in upper-case hexadecimal
};

inline constexpr int kNamedColorCount = 139;

// The 139 named colours in their fixed order ("red" last).
const QList<TColorsNamed>& NamedColorTable();
// Fills a main window's table.
void FillNamedColors(QList<TColorsNamed>& colors);

// A plain $00BBGGRR value: a system colour as the palette shows it now
// (through the program's one colour converter); other values keep their
// three colour bytes.
TColor ColorToRGB(TColor color);

// Six hexadecimal digits, "#" and six, or a CSS name of the table.
bool IsHtmlColor(const QString& word);
// "clWhite" for no colour; else the colour text "$00BBGGRR".
QString HtmlColorToColorString(const QString& word);
// "#RRGGBB" in upper case; a system colour gives its value at this moment.
QString ColorToHtml(TColor color);
// The colour of a colour word (white for no colour).
TColor HtmlColorToColor(const QString& word);
// The word around a column of a line by the editor's default word
// characters (letters, digits, "_"), whatever a scheme makes words of: on
// "#ff8000" it is "ff8000".
QString ColorWordAt(const QString& line, int column);

} // namespace zkl
