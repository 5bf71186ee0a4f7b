// Colour words and their values, the chooser's arithmetic and strips, the
// palette, the screen picker's state and pixel mapping, and the special
// characters' table.
#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "platform/Colors.h"
#include "tools/ColorMixing.h"
#include "tools/NamedColors.h"
#include "tools/ScreenColorPick.h"
#include "tools/CharacterEntities.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

using namespace zkl;

namespace {

// Pins the results of the colour and symbol helpers with literal expected values, mostly as tables
// of cases run through one loop, so a failure names the row or input. Colours travel through three
// forms here: a CSS word or hex code, a "$00BBGGRR" text and a TColor number, and the tests
// cross-check the conversions between them. The mixing tests build on each other: MulDiv's
// rounding decides the channel results, and those decide the strips and the palette. The picker
// tests need no real screen, because images and callbacks are handed in. One test changes the
// application-wide palette and has to put it back.
TColor Rgb(int r, int g, int b)
{
    // Red sits in the lowest byte and blue in the third, the reverse of an HTML code. Rgb(0xF0,
    // 0xF8, 0xFF) is 0x00FFF8F0, which is why aliceblue, #F0F8FF, has the text "$00FFF8F0".
    return TColor(quint32(r) | (quint32(g) << 8) | (quint32(b) << 16));
}

} // namespace

// ---------------------------------------------------------------- named colours

TEST(NamedColors, TableHas139UniqueRowsInOrderWithRedLast)
{
    const QList<TColorsNamed>& t = NamedColorTable();
    // This stops the test on a wrong size, because the fixed indexes further down, such as t[137]
    // and t[s.row - 1] with row 139, would otherwise read past the end.
    ASSERT_EQ(t.size(), 139);
    QSet<QString> names;
    for (int i = 0; i < t.size(); ++i) {
        // The pattern accepts upper-case digits only. Table values are upper case, while texts
        // made from a typed hex code are lower case, as the next test shows.
        const TColorsNamed& c = t[i];
        names.insert(c.CssName);
        EXPECT_FALSE(c.Caption.isEmpty()) << c.CssName.toStdString();
        EXPECT_EQ(c.CssName, c.CssName.toLower());
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\$00[0-9A-F]{6}$")).match(c.Value).hasMatch())
            << c.Value.toStdString();
        // CSS3's keyword values, which the SVG names of QColor share.
        const QColor css = QColor::fromString(c.CssName);
        EXPECT_EQ(StringToColor(c.Value), QColorToColor(css)) << c.CssName.toStdString();
        // The last row, index 138, is left out of the order check because "red" stands after
        // "yellowgreen" there. Strict less-than also rules out equal neighbours among the sorted
        // rows.
        if (i > 0 && i < 138)
            EXPECT_LT(t[i - 1].CssName, c.CssName) << "row " << i + 1;
    }
    // The set drops duplicates, so 139 names from 139 rows means that no keyword occurs twice,
    // "red" at the end included.
    EXPECT_EQ(names.size(), 139);
    EXPECT_EQ(t.last().CssName, QStringLiteral("red"));
    EXPECT_EQ(t[137].CssName, QStringLiteral("yellowgreen"));
    for (const char* absent : {"grey", "darkgrey", "lightgoldenrodyellow", "transparent", "rebeccapurple"})
        EXPECT_FALSE(names.contains(QString::fromLatin1(absent))) << absent;

    // Rows count from 1 here, so row 139 is t[138]. Captions may repeat (brown and peru share one)
    // and so may values (aqua and cyan), which leaves the keyword as the only unique column.
    const struct { int row; const char* caption; const char* css; const char* value; } shown[] = {
        {1, "Блекло-голубой", "aliceblue", "$00FFF8F0"}, {3, "Синий", "aqua", "$00FFFF00"},
        {8, "Черный", "black", "$00000000"},             {10, "Голубой", "blue", "$00FF0000"},
        {12, "Коричневый", "brown", "$002A2AA5"},        {21, "Циан", "cyan", "$00FFFF00"},
        {46, "Фуксия", "fuchsia", "$00FF00FF"},          {51, "Серый", "gray", "$00808080"},
        {52, "Зеленый", "green", "$00008000"},           {53, "Желто-зеленый", "greenyellow", "$002FFFAD"},
        {76, "Известковый", "lime", "$0000FF00"},        {79, "Фуксин", "magenta", "$00FF00FF"},
        {108, "Коричневый", "peru", "$003F85CD"},        {116, "Оранжево-розовый", "salmon", "$007280FA"},
        {135, "Белый", "white", "$00FFFFFF"},            {138, "Желто-зеленый", "yellowgreen", "$0032CD9A"},
        {139, "Красный", "red", "$000000FF"},
    };
    for (const auto& s : shown) {
        const TColorsNamed& c = t[s.row - 1];
        EXPECT_EQ(c.Caption, QString::fromUtf8(s.caption)) << s.row;
        EXPECT_EQ(c.CssName, QString::fromLatin1(s.css)) << s.row;
        EXPECT_EQ(c.Value, QString::fromLatin1(s.value)) << s.row;
    }
}

TEST(NamedColors, ColourWordsAndTheirColourTexts)
{
    // A keyword in any letter case returns its table text unchanged. Six hex digits, with or
    // without "#", have their byte pairs reversed and keep lower case: "#ff8000" gives
    // "$000080ff". "facade" consists of hex digits only, so it counts as a code and gives
    // "$00decafa". A "#" before a keyword, a three-digit code or a wrong length is no colour, and
    // the text is then "clWhite".
    const struct { const char* word; bool colour; const char* text; } cases[] = {
        {"red", true, "$000000FF"},         {"Red", true, "$000000FF"},
        {"RED", true, "$000000FF"},         {"F0F8FF", true, "$00fff8f0"},
        {"f0f8ff", true, "$00fff8f0"},      {"#F0F8FF", true, "$00fff8f0"},
        {"aliceblue", true, "$00FFF8F0"},   {"#F0F8", false, "clWhite"},
        {"F0F8FF0", false, "clWhite"},      {"skyblue", true, "$00EBCE87"},
        {"#yellow", false, "clWhite"},      {"yellow", true, "$0000FFFF"},
        {"facade", true, "$00decafa"},      {"grey", false, "clWhite"},
        {"transparent", false, "clWhite"},  {"", false, "clWhite"},
        {"aqua", true, "$00FFFF00"},        {"cyan", true, "$00FFFF00"},
        {"#fff", false, "clWhite"},         {"#ff8000", true, "$000080ff"},
        {"lightgoldenrodyellow", false, "clWhite"},
        // Words a loose number parser would take for six digits.
        {"0x12ab", false, "clWhite"},       {" 12abc", false, "clWhite"},
        {"-12abc", false, "clWhite"},       {"+12345", false, "clWhite"},
        {"12abc ", false, "clWhite"},       {"#12ab5g", false, "clWhite"},
        // Only ASCII letters lower: the Kelvin sign is no "k".
        {"\u212Ahaki", false, "clWhite"},   {"\uFF46\uFF46\uFF46\uFF46\uFF46\uFF46", false, "clWhite"},
    };
    for (const auto& c : cases) {
        // The words are decoded as UTF-8 because the Kelvin sign and the full-width letters must
        // reach the functions as single characters. A Latin-1 reading would break them into other
        // characters and the cases would test nothing.
        const QString w = QString::fromUtf8(c.word);
        EXPECT_EQ(IsHtmlColor(w), c.colour) << c.word;
        EXPECT_EQ(HtmlColorToColorString(w), QString::fromLatin1(c.text)) << c.word;
        // Every text it gives converts, in either letter case.
        EXPECT_TRUE(StringToColor(HtmlColorToColorString(w)).has_value()) << c.word;
    }
    EXPECT_EQ(HtmlColorToColor(QStringLiteral("#F0F8FF")), Rgb(0xF0, 0xF8, 0xFF));
    // An unknown word also gives white, so the result alone cannot tell "nothing" from "white".
    // IsHtmlColor is the call that answers whether a word is a colour.
    EXPECT_EQ(HtmlColorToColor(QStringLiteral("nothing")), clWhite);
}

TEST(NamedColors, ColourWordAtACaretColumn)
{
    // A column is a gap between characters, counted from 0. In "color: #ff8000;" the "#" is at
    // index 7, so columns 8 and 14 touch the two ends of the word, while column 7 lies between the
    // blank and the "#" and finds nothing. The "#" is never part of the result. A hyphen ends a
    // word, an underscore does not, and a column past the end of the line acts like the end.
    const struct { const char* line; int column; const char* word; } cases[] = {
        {"color: #ff8000;", 9, "ff8000"},  {"color: #ff8000;", 8, "ff8000"},
        {"color: #ff8000;", 14, "ff8000"}, {"color: #ff8000;", 7, ""},
        {"a-red-b", 3, "red"},             {"x_red", 2, "x_red"},
        {"red", 0, "red"},                 {"red", 3, "red"},
        {"", 0, ""},                       {"red", 99, "red"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorWordAt(QString::fromLatin1(c.line), c.column), QString::fromLatin1(c.word))
            << c.line << " @" << c.column;
}

TEST(NamedColors, ColorToHtmlWritesRedFirstInUpperCase)
{
    EXPECT_EQ(ColorToHtml(clWhite), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(ColorToHtml(clRed), QStringLiteral("#FF0000"));
    EXPECT_EQ(ColorToHtml(Rgb(0xF0, 0xF8, 0xFF)), QStringLiteral("#F0F8FF"));
    EXPECT_EQ(ColorToHtml(*StringToColor(QStringLiteral("$00fff8f0"))), QStringLiteral("#F0F8FF"));
    // Each channel is padded to two digits; without the zeros this colour would come out as
    // "#ABC".
    EXPECT_EQ(ColorToHtml(Rgb(0x0a, 0x0b, 0x0c)), QStringLiteral("#0A0B0C"));
    // A system colour gives the palette's colour at this moment.
    const QPalette saved = QGuiApplication::palette();
    QPalette p = saved;
    // clWindowText is read from the Text role of the Active group, so this is the entry that has
    // to change.
    p.setColor(QPalette::Active, QPalette::Text, QColor(0x12, 0x34, 0x56));
    QGuiApplication::setPalette(p);
    EXPECT_EQ(ColorToHtml(clWindowText), QStringLiteral("#123456"));
    // The second colour proves that the palette is read again on each call. A value remembered
    // from the first call would still give #123456.
    p.setColor(QPalette::Active, QPalette::Text, QColor(0xAB, 0xCD, 0xEF));
    QGuiApplication::setPalette(p);
    EXPECT_EQ(ColorToHtml(clWindowText), QStringLiteral("#ABCDEF"));
    // The palette belongs to the whole application, so leaving the changed one in place would leak
    // into tests that run later in the same process.
    QGuiApplication::setPalette(saved);
}

// ---------------------------------------------------------------- mixing

TEST(ColorMixing, MulDivRoundsHalvesAwayFromZeroWithoutOverflow)
{
    // The sign follows the product and a half moves away from zero: 5*2/4 is 2.5 and gives 3,
    // -3*1/2 is -1.5 and gives -2. A zero divisor returns -1 instead of trapping. 100000*100000
    // does not fit in 32 bits, so the product has to be formed in a wider type before the
    // division.
    const struct { int a, b, c, r; } cases[] = {
        {1, 1, 2, 1},        {-1, 1, 2, -1},      {3, 1, 2, 2},      {-3, 1, 2, -2},
        {5, 2, 4, 3},        {7, 104, 256, 3},    {6, 104, 256, 2},  {2, 255, 100, 5},
        {13, -255, 255, -13}, {1, 1, -3, 0},      {2, 1, -3, -1},    {10, 10, 0, -1},
        {100000, 100000, 100000, 100000},         {2147483647, 2, 2, 2147483647},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.r) << c.a << "*" << c.b << "/" << c.c;
}

TEST(ColorMixing, ChannelRoutines)
{
    const TColor c = Rgb(200, 100, 0);
    EXPECT_EQ(LightenColor(c, 50, 100), Rgb(228, 178, 128)); // 27.5 -> 28, 77.5 -> 78, 127.5 -> 128
    // Darkening subtracts the rounded share of each channel, it does not round the remainder. For
    // channel 3 at 50 per cent the share is 1.5, rounded to 2, which leaves 1; rounding the
    // remainder would leave 2.
    EXPECT_EQ(DarkenColor(c, 50, 100), Rgb(100, 50, 0));
    EXPECT_EQ(DarkenColor(Rgb(3, 5, 7), 50, 100), Rgb(1, 2, 3)); // 1.5 -> 2, 2.5 -> 3, 3.5 -> 4
    EXPECT_EQ(InvertColor(c), Rgb(55, 155, 255));
    // LightenPercent differs from LightenColor in two ways on black. 5 per cent of 255 is 12.75
    // and gives 12, not the rounded 13, and blue gets only half as much, 6. At 95 per cent the
    // same rule gives 242 and 121.
    EXPECT_EQ(LightenPercent(clBlack, 5), Rgb(12, 12, 6));
    EXPECT_EQ(LightenPercent(clBlack, 95), Rgb(242, 242, 121));
    // Grey is the middle between the smallest and the largest channel, with the fraction dropped:
    // (10 + 201) / 2 is 105.5 and gives 105. An average of all three channels would give 87.
    EXPECT_EQ(GrayOf(Rgb(10, 201, 50)), Rgb(105, 105, 105));
    EXPECT_EQ(GrayOf(clWhite), clWhite);
    // The darker and lighter ends of the palette's shades.
    EXPECT_EQ(DarkenColor(c, 100, 100), clBlack);
    EXPECT_EQ(LightenColor(c, 100, 100), clWhite);
}

TEST(ColorMixing, BandOfRowFollowsTheSampleTable)
{
    // These rows merge two series: steps of 2.5 with the half dropped up to 47, and multiples of 5
    // up to 95. Both have 19 entries, one for each swatch beside the current colour. The two
    // arrays pair up by index, so an entry added to one needs its partner in the other.
    const int rows[] = {2,  5,  7,  10, 12, 15, 17, 20, 22, 25, 27, 30, 32, 35, 37, 40, 42, 45, 47,
                        50, 55, 60, 65, 70, 75, 80, 85, 90, 95};
    // 256 bands are laid over 104 rows, band b starting at row MulDiv(b, 104, 256). Where several
    // bands start on one row, the last one shows. For row 2, bands 4, 5 and 6 start at 1.63, 2.03
    // and 2.44, all rounded to 2, while band 7 at 2.84 goes to row 3, so the answer is 6.
    const int bands[] = {6,   13,  18,  25,  30,  38,  43,  50,  55,  62,  67,  75,  79,  87,  92,
                         99,  104, 111, 116, 124, 136, 148, 161, 173, 185, 198, 210, 222, 235};
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(BandOfRow(rows[i]), bands[i]) << "row " << rows[i];
    // Band 255 covers no row of 104 (it starts at 104); row 0 shows band 1.
    EXPECT_EQ(BandOfRow(103), 254);
    EXPECT_EQ(BandOfRow(0), 1);
}

TEST(ColorMixing, StripsForWhiteAndBlack)
{
    // The enumerator is the index of its strip, so reordering TShadeStrip changes which strip is
    // read. The strip is returned as a copy, which the range loops below keep alive while they
    // run.
    auto strip = [](const TShadeStrips& s, TShadeStrip k) { return s[size_t(k)]; };
    const TShadeStrips white = BuildShadeStrips(clWhite);
    const auto dark = strip(white, TShadeStrip::Dark);
    EXPECT_EQ(dark[0], clWhite);
    // Dark steps are gradient bands towards black, not percentages. Rows 5, 10, 15 and 95 give
    // bands 13, 25, 38 and 235, and 255 less each of them is 242, 230, 217 and 20. DarkenColor at
    // 10 per cent would give 229 for the second step.
    EXPECT_EQ(dark[1], Rgb(242, 242, 242));
    EXPECT_EQ(dark[2], Rgb(230, 230, 230));
    EXPECT_EQ(dark[3], Rgb(217, 217, 217));
    EXPECT_EQ(dark[19], Rgb(20, 20, 20));
    for (TColor c : strip(white, TShadeStrip::Light))
        EXPECT_EQ(c, clWhite);
    for (TColor c : strip(white, TShadeStrip::Satur))
        EXPECT_EQ(c, clWhite);
    // Where each strip holds the current colour.
    for (auto k : {TShadeStrip::Cold, TShadeStrip::Dark, TShadeStrip::Satur, TShadeStrip::MoreDark})
        EXPECT_EQ(strip(white, k)[0], clWhite);
    for (auto k : {TShadeStrip::Warm, TShadeStrip::Light, TShadeStrip::MoreLight})
        EXPECT_EQ(strip(white, k)[19], clWhite);
    // Cold reaches band 116 of the way to #20799F; Warm runs leftwards to yellow.
    EXPECT_EQ(strip(white, TShadeStrip::Cold)[1], GradientBand(clWhite, Rgb(0x20, 0x79, 0x9F), 6));
    EXPECT_EQ(strip(white, TShadeStrip::Cold)[19], GradientBand(clWhite, Rgb(0x20, 0x79, 0x9F), 116));
    EXPECT_EQ(strip(white, TShadeStrip::Warm)[0], GradientBand(clWhite, Rgb(0xFF, 0xFF, 0), 116));
    // Yellow differs from white in blue only, so red and green stay at 255 and blue falls by band
    // 116 to 139.
    EXPECT_EQ(strip(white, TShadeStrip::Warm)[0], Rgb(255, 255, 139));
    EXPECT_EQ(strip(white, TShadeStrip::MoreDark)[19], GradientBand(clWhite, Rgb(0x80, 0x80, 0xC0), 235));

    const TShadeStrips black = BuildShadeStrips(clBlack);
    const auto more = strip(black, TShadeStrip::MoreLight);
    EXPECT_EQ(more[19], clBlack);
    // MoreLight is built with LightenPercent, as the halved blue shows, while Light uses the
    // gradient bands and gives an even 13 in the same place. Both run from right to left, from the
    // current colour at 19 to the lightest shade at 0.
    EXPECT_EQ(more[18], Rgb(12, 12, 6));
    EXPECT_EQ(more[0], Rgb(242, 242, 121));
    EXPECT_EQ(strip(black, TShadeStrip::Light)[18], Rgb(13, 13, 13));
    EXPECT_EQ(strip(black, TShadeStrip::Light)[0], Rgb(235, 235, 235));
    for (TColor c : strip(black, TShadeStrip::Dark))
        EXPECT_EQ(c, clBlack);
}

TEST(ColorMixing, PaletteHas1066CodesWithBlackAndWhiteAroundEachBase)
{
    const QStringList p = BuildPalette();
    // 26 base colours come first, then a run of 40 codes for each of them: 26 + 26 * 40 = 1066. A
    // run starts with black, darkens less and less towards the base, then lightens up to white, so
    // the first one covers indexes 26 to 65.
    ASSERT_EQ(p.size(), 1066);
    EXPECT_EQ(p[0], QStringLiteral("#672123"));
    EXPECT_EQ(p[25], QStringLiteral("#949494"));
    EXPECT_EQ(p[26], QStringLiteral("#000000")); // item 27
    EXPECT_EQ(p[65], QStringLiteral("#FFFFFF")); // item 66
    // Exactly one black and one white per run also means that no base colour and no inner shade
    // rounds to either of them.
    EXPECT_EQ(p.count(QStringLiteral("#000000")), 26);
    EXPECT_EQ(p.count(QStringLiteral("#FFFFFF")), 26);
    // The shade next to a base on either side: 5 per cent darker and lighter.
    EXPECT_EQ(p[26 + 19], ColorToHtml(DarkenColor(HtmlColorToColor(QStringLiteral("#672123")), 5, 100)));
    EXPECT_EQ(p[26 + 20], ColorToHtml(LightenColor(HtmlColorToColor(QStringLiteral("#672123")), 5, 100)));
    EXPECT_EQ(p[26 + 20], QStringLiteral("#6F2C2E")); // 103+8 (7.6), 33+11 (11.1), 35+11
    for (const QString& code : p)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^#[0-9A-F]{6}$")).match(code).hasMatch()) << code.toStdString();
}

// ---------------------------------------------------------------- screen picker

TEST(ScreenColorPick, PointerToPixelOverScreensWithOffsetsAndPixelRatio)
{
    // The pixel is the pointer's offset from the screen's corner times the pixel ratio, with
    // fractions dropped: -5 lies 5 from -10, and 5 * 1.5 = 7.5 gives 7. The right and bottom edges
    // are exclusive, so x = 150 is already off a screen of width 50 that starts at 100. A pixel
    // outside the image gives no value; it is not pulled back to the edge.
    const struct { QPoint global; QRect geometry; qreal ratio; QSize image; std::optional<QPoint> px; } cases[] = {
        {{10, 20}, {0, 0, 100, 100}, 1, {100, 100}, QPoint(10, 20)},
        {{110, 20}, {100, 0, 50, 50}, 2, {100, 100}, QPoint(20, 40)},
        {{149, 49}, {100, 0, 50, 50}, 2, {100, 100}, QPoint(98, 98)},
        {{150, 20}, {100, 0, 50, 50}, 2, {100, 100}, std::nullopt},
        {{-5, 3}, {-10, 0, 10, 10}, 1.5, {15, 15}, QPoint(7, 4)},
        {{5, 5}, {0, 0, 10, 10}, 1, {4, 4}, std::nullopt}, // an image smaller than the screen
    };
    for (const auto& c : cases)
        EXPECT_EQ(PixelOfPointer(c.global, c.geometry, c.ratio, c.image), c.px)
            << c.global.x() << "," << c.global.y();

    QImage left(4, 4, QImage::Format_RGB32);
    left.fill(QColor(10, 20, 30));
    QImage right(8, 8, QImage::Format_RGB32);
    right.fill(QColor(200, 100, 50));
    // This is the pixel under global (5, 3): 1 right of and 3 below the second screen's corner,
    // doubled to (2, 6). A sample that forgot the offset or the ratio would read the fill colour.
    right.setPixelColor(2, 6, QColor(1, 2, 3));
    const TScreenSnapshot shot({{QRect(0, 0, 4, 4), 1, left}, {QRect(4, 0, 4, 4), 2, right}});
    EXPECT_EQ(shot.Sample({1, 1}), Rgb(10, 20, 30));
    EXPECT_EQ(shot.Sample({5, 3}), Rgb(1, 2, 3));
    EXPECT_EQ(shot.Sample({6, 1}), Rgb(200, 100, 50));
    EXPECT_EQ(shot.Sample({9, 1}), std::nullopt);
}

TEST(ScreenColorPick, StartMoveReleaseCloseAndShutDown)
{
    struct Log {
        int begins = 0, ends = 0, finished = 0;
        bool refuse = false;
        QList<TColor> shown;
    } log;
    // The four callbacks are, in order, begin, end, show and finished; begin returns false to
    // refuse the grab. They hold references to log, so log has to be declared before s and outlive
    // it.
    TColorPickState s({[&] { ++log.begins; return !log.refuse; }, [&] { ++log.ends; },
                       [&](TColor c) { log.shown << c; }, [&] { ++log.finished; }});

    // A refused grab: nothing starts, the next press may try again.
    log.refuse = true;
    s.StartColorPick();
    EXPECT_FALSE(s.ColorPicking());
    log.refuse = false;
    s.StartColorPick();
    EXPECT_TRUE(s.ColorPicking());
    // A second start while picking does nothing.
    s.StartColorPick();
    // One call was refused and one succeeded. The start made while picking must not reach the
    // callback, or the grab would be taken twice and given back once.
    EXPECT_EQ(log.begins, 2);
    s.PointerMoved(Rgb(1, 2, 3));
    s.PointerMoved(std::nullopt); // between screens: nothing shows
    // Only the left button ends a picking, so this release neither stops it nor blocks the sample
    // that follows.
    s.ButtonReleased(Qt::RightButton);
    EXPECT_TRUE(s.ColorPicking());
    s.PointerMoved(Rgb(4, 5, 6));
    s.ButtonReleased(Qt::LeftButton);
    EXPECT_FALSE(s.ColorPicking());
    EXPECT_EQ(log.shown, (QList<TColor>{Rgb(1, 2, 3), Rgb(4, 5, 6)}));
    EXPECT_EQ(log.ends, 1);
    EXPECT_EQ(log.finished, 1);
    // After the end nothing samples; the chooser's close and the shut-down
    // stop again without harm, and the chooser still re-selects its colour.
    s.PointerMoved(Rgb(7, 8, 9));
    s.ButtonReleased(Qt::LeftButton);
    s.StopColorPick();
    s.StopColorPick();
    EXPECT_EQ(log.shown.size(), 2);
    // The left release that ended the picking counted one, and each StopColorPick adds one even
    // though nothing is being picked. The second left release adds none, so ButtonReleased has to
    // check the state before it stops.
    EXPECT_EQ(log.finished, 3);
    EXPECT_FALSE(s.ColorPicking());
    // Escape ends a picking too.
    s.StartColorPick();
    s.EscapePressed();
    EXPECT_FALSE(s.ColorPicking());
    EXPECT_EQ(log.finished, 4);
    // Shut-down while picking gives the grab back and tells nobody.
    s.StartColorPick();
    // The count is taken here because the check below is about this one release only, whatever the
    // earlier stops added.
    const int ends = log.ends;
    s.ReleaseAtShutDown();
    EXPECT_FALSE(s.ColorPicking());
    EXPECT_EQ(log.ends, ends + 1);
    // Unlike StopColorPick, the shut-down skips the finished callback, so the count stays at 4.
    EXPECT_EQ(log.finished, 4);
}

// ---------------------------------------------------------------- special characters

TEST(CharacterEntities, TableRowsEntitiesAndGlyphs)
{
    const QList<TSymbols>& t = SymbolTable();
    ASSERT_EQ(t.size(), 132);
    QStringList entities;
    for (int i = 0; i < t.size(); ++i) {
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^&[A-Za-z0-9]+;$")).match(t[i].Entity).hasMatch()) << i + 1;
        EXPECT_FALSE(t[i].Name.isEmpty()) << i + 1;
        // The first 36 rows carry a glyph byte of their own, and every row from 37 on holds a
        // blank. Row 5 shows "_" for the no-break space, so it does not look like one of the blank
        // rows.
        EXPECT_EQ(t[i].Glyph == ' ', i >= 36) << "row " << i + 1;
        entities << t[i].Entity;
    }
    const QStringList tail = QStringLiteral(
        "&Sigma; &Tau; &Upsilon; &Phi; &Chi; &Psi; &Omega; &alpha; &beta; &gamma; &delta; &epsilon; &zeta; &eta; "
        "&theta; &iota; &kappa; &lambda; &mu; &nu; &xi; &omicron; &pi; &rho; &sigmaf; &sigma; &tau; &upsilon; &phi; "
        "&chi; &psi; &omega; &thetasym; &upsih; &piv; &bull; &hellip; &prime; &Prime; &oline; &frasl; &larr; &uarr; "
        "&rarr; &darr; &harr; &crarr; &lArr; &uArr; &rArr; &dArr; &hArr; &forall; &part; &exist; &empty; &nabla; "
        "&isin; &notin; &ni; &prod; &sum; &minus; &lowast; &radic; &prop; &infin; &ang; &and; &or; &cap; &cup; &int; "
        "&there4; &sim; &cong; &asymp; &ne; &equiv; &le; &ge; &sub; &sup; &nsub; &sube; &supe; &oplus; &otimes; "
        "&perp; &sdot; &lceil; &loz; &spades; &clubs; &hearts; &diams;").split(u' ');
    // The 96 entities after the first 36 are compared as a whole list, which fixes their order and
    // letter case; "&prime;" and "&Prime;" are different rows.
    EXPECT_EQ(entities.mid(36), tail);
    // The glyph is a byte that is shown through Windows-1251, so 136 appears as the euro sign and
    // 185 as the numero sign. Several rows share a byte, such as 179 in rows 11 and 29, so a glyph
    // cannot identify a row; the entity does.
    const struct { int row; int glyph; const char* shown; const char* name; const char* entity; } rows[] = {
        {1, 60, "<", "Меньше", "&lt;"},           {4, 34, "\"", "Кавычка", "&quot;"},
        {5, 95, "_", "Пробел", "&nbsp;"},         {7, 163, "Ј", "Фунт", "&pound;"},
        {10, 178, "І", "Вторая степень", "&sup2;"}, {11, 179, "і", "Третья степень", "&sup3;"},
        {18, 191, "ї", "Перевернутый вопрос", "&iquest;"}, {25, 191, "ї", "Точки умлаута", "&uml;"},
        {24, 172, "¬", "Знак отрицания", "&not;"}, {32, 172, "¬", "Мягкий перенос", "&shy;"},
        {28, 153, "™", "Торговая марка", "&trade;"}, {29, 179, "і", "Перевернутый восклиц.", "&iexcl;"},
        {35, 185, "№", "Первая степень", "&sup1;"}, {36, 136, "€", "Евро", "&euro;"},
        {37, 32, " ", "греческая заглавная буква сигма", "&Sigma;"},
        {44, 32, " ", "греческая строчная буква альфа", "&alpha;"},
        {61, 32, " ", "греческая строчная буква конечная сигма", "&sigmaf;"},
        {70, 32, " ", "греческий символ ипсилон с крючком", "&upsih;"},
        {72, 32, " ", "небольшой черный кружок", "&bull;"}, {75, 32, " ", "двойной штрих (секунды)", "&Prime;"},
        {84, 32, " ", "двойная стрелка влево", "&lArr;"},  {93, 32, " ", "набла = левая разность", "&nabla;"},
        {97, 32, " ", "n-арное произведение", "&prod;"},   {114, 32, " ", "не равно", "&ne;"},
        {132, 32, " ", "черные бубны", "&diams;"},
    };
    for (const auto& r : rows) {
        const TSymbols& s = t[r.row - 1];
        // Bytes above 127 are compared as plain numbers here. A signed 8-bit field would hold 163
        // as -93 and fail.
        EXPECT_EQ(s.Glyph, r.glyph) << r.row;
        EXPECT_EQ(QString(SymbolGlyph(s)), QString::fromUtf8(r.shown)) << r.row;
        EXPECT_EQ(s.Name, QString::fromUtf8(r.name)) << r.row;
        EXPECT_EQ(s.Entity, QString::fromLatin1(r.entity)) << r.row;
        // The item text splits back into its parts, the blank glyph kept.
        const TSymbolItemParts p = SplitSymbolItem(SymbolItemText(s));
        EXPECT_EQ(p.Glyph, QString::fromUtf8(r.shown)) << r.row;
        EXPECT_EQ(p.Description, s.Name) << r.row;
        EXPECT_EQ(p.Entity, s.Entity) << r.row;
    }
    // The entity is everything after the second TAB, blanks and all.
    EXPECT_EQ(SplitSymbolItem(QStringLiteral(" \tx\t&a;\tb ")).Entity, QStringLiteral("&a;\tb "));
    // The glyph part must not be trimmed, since for the blank rows the single space is the whole
    // glyph.
    EXPECT_EQ(SplitSymbolItem(QStringLiteral(" \t\t")).Glyph, QStringLiteral(" "));
    // With fewer than two TABs there is no entity part, and the result is an empty string, not the
    // last piece of the text.
    EXPECT_EQ(SplitSymbolItem(QStringLiteral("a\tb")).Entity, QString());
    EXPECT_EQ(SplitSymbolItem(QStringLiteral("ab")).Entity, QString());
}
