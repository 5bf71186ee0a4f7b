/*
 * Turns 32-bit colour values into text and back, and into real QColors, by way of three constant
 * tables. Text is matched against the fixed names, then the system names, then read as a number,
 * and only a number still has to pass IsValidColor. Writing goes through the same tables in the
 * same order and ends in hexadecimal, so it has a text for every value, even one that reading
 * would refuse. The name and role tables of system colours are both indexed by the low bits of the
 * value and must stay in step. Nothing here keeps state between calls.
 */
#include "platform/Colors.h"

#include <QGuiApplication>

namespace zkl {

namespace {

struct NamedColor {
    TColor value;
    const char* name;
};

// Names written for these values; the first name of a value is the one written.
const NamedColor kNamed[] = {
    {0x000000, "clBlack"},   {0x000080, "clMaroon"},     {0x008000, "clGreen"},
    {0x008080, "clOlive"},   {0x800000, "clNavy"},       {0x800080, "clPurple"},
    {0x808000, "clTeal"},    {0x808080, "clGray"},       {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},     {0x00FF00, "clLime"},       {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},    {0xFF00FF, "clFuchsia"},    {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"},   {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},   {0xA4A0A0, "clMedGray"},    {clNone, "clNone"},
    {clDefault, "clDefault"},
    // Read only: older spellings of the same values.
    {0xC0C0C0, "clLtGray"},  {0x808080, "clDkGray"},
};

// System colour names by index; index 25 has none.
const char* const kSystemNames[kSystemColorCount] = {
    "clScrollBar",     "clBackground",          "clActiveCaption",  "clInactiveCaption",
    "clMenu",          "clWindow",              "clWindowFrame",    "clMenuText",
    "clWindowText",    "clCaptionText",         "clActiveBorder",   "clInactiveBorder",
    "clAppWorkSpace",  "clHighlight",           "clHighlightText",  "clBtnFace",
    "clBtnShadow",     "clGrayText",            "clBtnText",        "clInactiveCaptionText",
    "clBtnHighlight",  "cl3DDkShadow",          "cl3DLight",        "clInfoText",
    "clInfoBk",        nullptr,                 "clHotLight",       "clGradientActiveCaption",
    "clGradientInactiveCaption", "clMenuHighlight", "clMenuBar",
};

// The group matters as well as the role: grey text is the Text role taken from the Disabled group.
struct RoleOf {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The position in this table is the system index, so entry 13 serves clHighlight. A row left out
// would shift the later ones, and the compiler would fill the end with zeros without an error.
const RoleOf kSystemRoles[kSystemColorCount] = {
    {QPalette::Active, QPalette::Mid},             // scroll bar
    {QPalette::Active, QPalette::Window},          // desktop
    {QPalette::Active, QPalette::Highlight},       // active caption
    {QPalette::Active, QPalette::Mid},             // inactive caption
    {QPalette::Active, QPalette::Window},          // menu
    {QPalette::Active, QPalette::Base},            // window
    {QPalette::Active, QPalette::Shadow},          // window frame
    {QPalette::Active, QPalette::WindowText},      // menu text
    {QPalette::Active, QPalette::Text},            // window text
    {QPalette::Active, QPalette::HighlightedText}, // caption text
    {QPalette::Active, QPalette::Button},          // active border
    {QPalette::Active, QPalette::Button},          // inactive border
    {QPalette::Active, QPalette::Mid},             // application workspace
    {QPalette::Active, QPalette::Highlight},       // highlight
    {QPalette::Active, QPalette::HighlightedText}, // highlight text
    {QPalette::Active, QPalette::Button},          // button face
    {QPalette::Active, QPalette::Dark},            // button shadow
    {QPalette::Disabled, QPalette::Text},          // grey text
    {QPalette::Active, QPalette::ButtonText},      // button text
    {QPalette::Inactive, QPalette::WindowText},    // inactive caption text
    {QPalette::Active, QPalette::Light},           // button highlight
    {QPalette::Active, QPalette::Shadow},          // 3D dark shadow
    {QPalette::Active, QPalette::Midlight},        // 3D light
    {QPalette::Active, QPalette::ToolTipText},     // info text
    {QPalette::Active, QPalette::ToolTipBase},     // info background
    {QPalette::Active, QPalette::Window},          // (unnamed)
    {QPalette::Active, QPalette::Link},            // hot light
    {QPalette::Active, QPalette::Highlight},       // gradient active caption
    {QPalette::Active, QPalette::Mid},             // gradient inactive caption
    {QPalette::Active, QPalette::Highlight},       // menu highlight
    {QPalette::Active, QPalette::Window},          // menu bar
};

} // namespace

bool IsValidColor(TColor c)
{
    // Must come first: the high bytes of the sentinels, 0x1F and 0x20, would fail both tests
    // below.
    if (IsSentinelColor(c))
        return true;
    const quint32 u = quint32(c);
    // With 31 entries, $8000001E (30) passes and $8000001F (31) does not.
    if (IsSystemColor(c))
        return (u & 0x00FFFFFFu) < quint32(kSystemColorCount);
    // RGB, also in the palette-index and palette-relative forms.
    return (u >> 24) <= 2;
}

QString ColorToString(TColor c)
{
    // The scan stops at the first match, so a value read as clLtGray is written back as clSilver.
    for (const NamedColor& n : kNamed)
        if (n.value == c)
            return QLatin1String(n.name);
    if (IsSystemColor(c)) {
        quint32 index = quint32(c) & 0x00FFFFFFu;
        if (index < quint32(kSystemColorCount) && kSystemNames[index])
            return QLatin1String(kSystemNames[index]);
    }
    // Zero-padded to eight digits: 0x123456 gives $00123456, and the nameless system index 25
    // gives $80000019.
    return QStringLiteral("$%1").arg(quint32(c), 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<TColor> StringToColor(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (const NamedColor& n : kNamed)
        if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return n.value;
    for (int i = 0; i < kSystemColorCount; ++i)
        if (kSystemNames[i] && t.compare(QLatin1String(kSystemNames[i]), Qt::CaseInsensitive) == 0)
            return clSystemColor | i;
    bool ok = false;
    qint64 v = 0;
    if (t.startsWith(QLatin1Char('$'))) {
        QString digits = t.mid(1);
        // More than eight digits cannot fit in 32 bits.
        if (digits.isEmpty() || digits.size() > 8)
            return std::nullopt;
        v = qint64(digits.toUInt(&ok, 16));
    } else {
        v = t.toLongLong(&ok, 10);
        // Accepts both the signed and the unsigned decimal form of a 32-bit value: -2147483643 and
        // 2147483653 both become $80000005, clWindow.
        ok = ok && v >= -2147483648LL && v <= 0xFFFFFFFFLL;
    }
    if (!ok)
        return std::nullopt;
    TColor c = TColor(quint32(v));
    if (!IsValidColor(c))
        return std::nullopt;
    return c;
}

// Alpha is dropped. An invalid QColor has zero components and comes out as clBlack, so a sentinel
// does not survive a trip through QColor.
TColor QColorToColor(const QColor& c)
{
    QColor rgb = c.toRgb();
    return TColor(quint32(rgb.red()) | (quint32(rgb.green()) << 8) | (quint32(rgb.blue()) << 16));
}

QColor ColorToQColor(TColor c, const QPalette& palette)
{
    // This also guards the table lookup below, since a system index past the end stops here.
    if (IsSentinelColor(c) || !IsValidColor(c))
        return QColor();
    const quint32 u = quint32(c);
    if (IsSystemColor(c)) {
        // The low byte is the whole index, as a valid one is below 31.
        const RoleOf& r = kSystemRoles[u & 0xFF];
        return palette.color(r.group, r.role);
    }
    // The high byte is ignored, so $02FF0000 gives the same blue as $00FF0000.
    return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

QColor ColorToQColor(TColor c)
{
    // The palette is fetched at each call, so system colours follow a later palette change.
    return ColorToQColor(c, QGuiApplication::palette());
}

} // namespace zkl
