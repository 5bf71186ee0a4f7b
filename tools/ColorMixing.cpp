/*
 * Computes colours in whole numbers: a colour is split into channels, each channel is moved by a
 * fraction of its distance to some goal, and the results are clamped and joined again.
 * BuildShadeStrips resolves the current colour once, then fills six strips by turning sample rows
 * into bands and bands into gradient colours; the seventh steps by percentages instead.
 * BuildPalette applies the same lightening and darkening to a list of base codes. The functions
 * share no changing state.
 */
#include "tools/ColorMixing.h"

#include "tools/NamedColors.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace zkl {
namespace {

// Signed, so that channel differences may be negative and out-of-range sums reach the clamp in
// Join intact.
struct TRgb {
    int r, g, b;
};

TRgb Split(TColor c)
{
    const quint32 u = quint32(c);
    return {int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF)};
}

TColor Join(int r, int g, int b)
{
    // Without the clamp a channel above 255 would spill into its neighbour's byte.
    auto clamp = [](int v) { return quint32(v < 0 ? 0 : v > 255 ? 255 : v); };
    return TColor(clamp(r) | (clamp(g) << 8) | (clamp(b) << 16));
}

// Sample rows of the Cold and Warm strips, and of the other gradients.
constexpr int kNearRows[kShadeSwatchCount - 1] = {2,  5,  7,  10, 12, 15, 17, 20, 22, 25,
                                                  27, 30, 32, 35, 37, 40, 42, 45, 47};
// With the default height, row 95 is band 235 of 255, so these strips stop short of their target.
// The near rows end at row 47, band 116, less than halfway.
constexpr int kFarRows[kShadeSwatchCount - 1] = {5,  10, 15, 20, 25, 30, 35, 40, 45, 50,
                                                 55, 60, 65, 70, 75, 80, 85, 90, 95};

// Red is the low byte: this is red 0x20, green 0x79, blue 0x9F.
constexpr TColor kColdTarget = 0x9F7920;
constexpr TColor kWarmTarget = 0x00FFFF;
constexpr TColor kMoreDarkTarget = 0xC08080;

const char* const kPaletteBase[] = {
    "#672123", "#800000", "#A80000", "#FF0000", "#FA6105", "#F2970D", "#F2BE0D", "#F4F40B", "#C0EB14",
    "#80EB14", "#35CA35", "#68A82F", "#008000", "#279C9C", "#2DD5D9", "#2BBCDB", "#2B95DB", "#1D71A9",
    "#2D35D9", "#642CDA", "#9527DE", "#CD25E0", "#D92DA5", "#D72F6D", "#9D1E4E", "#949494",
};

} // namespace

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // The product is taken in 64 bits because it may not fit an int.
    const std::int64_t n = std::int64_t(a) * b;
    const std::int64_t d = c;
    // Half the divisor is added to the magnitudes and the sign put back afterwards, so 5 / 2 gives
    // 3 and -5 / 2 gives -3.
    const std::int64_t q = (std::llabs(n) + std::llabs(d) / 2) / std::llabs(d);
    return int(((n < 0) != (d < 0)) ? -q : q);
}

TColor LightenColor(TColor color, int numerator, int denominator)
{
    const TRgb c = Split(ColorToRGB(color));
    // At 1/2 a channel of 100 gains MulDiv(155, 1, 2) = 78 and becomes 178; equal numerator and
    // denominator give 255.
    auto up = [&](int v) { return v + MulDiv(255 - v, numerator, denominator); };
    return Join(up(c.r), up(c.g), up(c.b));
}

TColor DarkenColor(TColor color, int numerator, int denominator)
{
    const TRgb c = Split(ColorToRGB(color));
    auto down = [&](int v) { return v - MulDiv(v, numerator, denominator); };
    return Join(down(c.r), down(c.g), down(c.b));
}

TColor InvertColor(TColor color)
{
    const TRgb c = Split(color);
    return Join(255 - c.r, 255 - c.g, 255 - c.b);
}

TColor LightenPercent(TColor color, int percent)
{
    const TRgb c = Split(color);
    // Rounded down, not to the nearest: black at 5 per cent gives (12, 12, 6).
    return Join(c.r + (255 - c.r) * percent / 100, c.g + (255 - c.g) * percent / 100,
                c.b + (255 - c.b) * percent / 200);
}

TColor GrayOf(TColor color)
{
    // Split directly, without ColorToRGB, so the caller passes an already resolved colour, as
    // BuildShadeStrips does. The middle channel has no influence: (200, 100, 51) gives 51 + 149 /
    // 2 = 125.
    const TRgb c = Split(color);
    const int lo = std::min({c.r, c.g, c.b});
    const int hi = std::max({c.r, c.g, c.b});
    const int level = lo + (hi - lo) / 2;
    return Join(level, level, level);
}

TColor GradientBand(TColor start, TColor end, int band)
{
    const TRgb s = Split(ColorToRGB(start));
    const TRgb e = Split(ColorToRGB(end));
    return Join(s.r + MulDiv(band, e.r - s.r, 255), s.g + MulDiv(band, e.g - s.g, 255),
                s.b + MulDiv(band, e.b - s.b, 255));
}

int BandOfRow(int y, int height)
{
    int band = 0;
    for (int i = 0; i < 256; ++i)
        if (MulDiv(i, height, 256) <= y)
            band = i;
    return band;
}

TShadeStrips BuildShadeStrips(TColor current)
{
    const TColor c = ColorToRGB(current);
    TShadeStrips s{};
    // Rightward strips hold C at swatch 1, leftward ones at swatch 20; the
    // n-th swatch away from C takes the n-th sample.
    auto gradient = [&](TShadeStrip strip, TColor target, const int (&rows)[kShadeSwatchCount - 1],
                        bool rightwards) {
        auto& out = s[size_t(strip)];
        out[rightwards ? 0 : kShadeSwatchCount - 1] = c;
        for (int n = 1; n < kShadeSwatchCount; ++n)
            out[rightwards ? n : kShadeSwatchCount - 1 - n] = GradientBand(c, target, BandOfRow(rows[n - 1]));
    };
    gradient(TShadeStrip::Cold, kColdTarget, kNearRows, true);
    gradient(TShadeStrip::Warm, kWarmTarget, kNearRows, false);
    gradient(TShadeStrip::Dark, clBlack, kFarRows, true);
    gradient(TShadeStrip::Light, clWhite, kFarRows, false);
    gradient(TShadeStrip::Satur, GrayOf(c), kFarRows, true);
    gradient(TShadeStrip::MoreDark, kMoreDarkTarget, kFarRows, true);
    auto& light = s[size_t(TShadeStrip::MoreLight)];
    light[kShadeSwatchCount - 1] = c;
    // Runs leftwards from index 18 at 5 per cent to index 0 at 95 per cent.
    for (int n = 1; n < kShadeSwatchCount; ++n)
        light[kShadeSwatchCount - 1 - n] = LightenPercent(c, n * 5);
    return s;
}

QStringList BuildPalette()
{
    QStringList rows;
    for (const char* code : kPaletteBase)
        rows << QString::fromLatin1(code);
    // Taken before the loop, since rows grows inside it. The shades of base i start at index 26 +
    // 40 * i.
    const int bases = int(rows.size());
    for (int i = 0; i < bases; ++i) {
        const TColor base = HtmlColorToColor(rows[i]);
        for (int k = 20; k >= 1; --k)
            rows << ColorToHtml(DarkenColor(base, k * 5, 100));
        for (int k = 1; k <= 20; ++k)
            rows << ColorToHtml(LightenColor(base, k * 5, 100));
    }
    return rows;
}

} // namespace zkl
