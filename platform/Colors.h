#pragma once
// The program's 32-bit colour values and their text form in the settings.
//
// A value is $00BBGGRR for an RGB colour (red in the low byte), $80000000 plus
// an index for a colour of the system scheme (clHighlight, clBtnFace, ...),
// or one of the two sentinels clNone ("no colour", e.g. no caret line) and
// clDefault ("what the control draws by itself"). The sentinels stay values
// of this type until the widget that knows what they mean: turning one into a
// QColor gives an invalid QColor, never a real colour.
//
// Text form: the colour's name when it has one ("clHighlight", "clNone",
// "clWhite"), otherwise "$" and eight upper-case hexadecimal digits.
#include <QColor>
#include <QPalette>
#include <QString>
#include <optional>

namespace zkl {

using TColor = qint32;

inline constexpr TColor clSystemColor = TColor(0x80000000u);
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clBlue = 0xFF0000;

// System colours by their index in the system's colour table.
inline constexpr int kSystemColorCount = 31;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;

inline bool IsSentinelColor(TColor c) { return c == clNone || c == clDefault; }
inline bool IsSystemColor(TColor c) { return (quint32(c) & 0xFF000000u) == 0x80000000u; }

QString ColorToString(TColor c);
// nullopt for a text that names no colour and is no number, and for values
// that are no colour (a system index past the table, unknown high bytes).
std::optional<TColor> StringToColor(const QString& text);
// Whether a value read from a file or typed is a colour this program knows.
bool IsValidColor(TColor c);

// RGB value of a QColor ($00BBGGRR).
TColor QColorToColor(const QColor& c);
// The real colour; system colours come from the palette (the one place where
// they are mapped to palette roles). Sentinels give an invalid QColor.
QColor ColorToQColor(TColor c, const QPalette& palette);
QColor ColorToQColor(TColor c); // with the application's palette

} // namespace zkl
