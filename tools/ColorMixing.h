#pragma once
// The colour chooser's arithmetic: lighter, darker, inverted and grey
// colours, the seven shade strips around a colour and the palette.
//
// Colours are $00BBGGRR values (platform/Colors.h). The strips are computed
// from the gradient they sample, never painted and read back, so they do not
// depend on the screen's depth or pixel ratio.
#include <QStringList>
#include <array>

#include "platform/Colors.h"

namespace zkl {

// a * b / c to the nearest integer, halves away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);

// Each channel c becomes c + MulDiv(255 - c, numerator, denominator).
TColor LightenColor(TColor color, int numerator, int denominator);
// Each channel c becomes c - MulDiv(c, numerator, denominator).
TColor DarkenColor(TColor color, int numerator, int denominator);
// Each channel c becomes 255 - c.
TColor InvertColor(TColor color);
// Red and green move percent/100 of the way to 255 (rounded down), blue half
// as far.
TColor LightenPercent(TColor color, int percent);
// The grey at min + (max - min) / 2 of the three channels (rounded down).
TColor GrayOf(TColor color);
// The gradient's colour of band i (0..255) from start to end.
TColor GradientBand(TColor start, TColor end, int band);
// The band shown on row y of a gradient of `height` pixels in 256 bands.
int BandOfRow(int y, int height = 104);

enum class TShadeStrip { Cold, Warm, Dark, Light, Satur, MoreLight, MoreDark };
inline constexpr int kShadeStripCount = 7;
inline constexpr int kShadeSwatchCount = 20;
// Swatches 1..20 of a strip at indices 0..19, strips in TShadeStrip order.
using TShadeStrips = std::array<std::array<TColor, kShadeSwatchCount>, kShadeStripCount>;
TShadeStrips BuildShadeStrips(TColor current);

// The 26 base codes, then 40 shades of each: 20 darker from black, 20
// lighter up to white. "#RRGGBB" in upper case; 1066 codes.
QStringList BuildPalette();

} // namespace zkl
