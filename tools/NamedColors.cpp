/*
 * Recognises HTML colour words and converts them to colour texts and TColor values, and turns a
 * TColor back into "#RRGGBB". The literal rows are built once into a shared list on first use, and
 * keyword lookups scan that list. A word is lowered, checked as a code or keyword, turned into a
 * "$00BBGGRR" text and only then parsed into a number, so both kinds of word take one route. The
 * way back first reduces the colour to its three bytes. Red is the lowest byte of a value, so the
 * pairs change order in both directions.
 */
#include "tools/NamedColors.h"

namespace zkl {
namespace {

// Holds bare pointers to literals; NamedColorTable makes the strings that the rest of the code
// uses.
struct TNamedColorRow {
    // UTF-8 bytes. Captions repeat ("brown" and "peru" share one), so a caption cannot serve as a
    // key.
    const char* caption;
    // Must be lower-case ASCII: FindNamed compares it exactly with a word that is already lowered,
    // so a capital here would make the keyword unreachable.
    const char* cssName;
    // Blue comes first and red last: "coral", #FF7F50 in CSS, is "$00507FFF". Two keywords may
    // share a value, as "aqua" and "cyan" do, so a value does not lead back to one name.
    const char* value;
};

// The CSS colour keywords with their CSS values, alphabetical but for "red",
// which stands last.
const TNamedColorRow kNamedColorRows[kNamedColorCount] = {
    {"Блекло-голубой", "aliceblue", "$00FFF8F0"},
    {"Античный белый", "antiquewhite", "$00D7EBFA"},
    {"Синий", "aqua", "$00FFFF00"},
    {"Аквамарин", "aquamarine", "$00D4FF7F"},
    {"Лазурный", "azure", "$00FFFFF0"},
    {"Бежевый", "beige", "$00DCF5F5"},
    {"Бисквитный", "bisque", "$00C4E4FF"},
    {"Черный", "black", "$00000000"},
    {"Бледно-миндальный", "blanchedalmond", "$00CDEBFF"},
    {"Голубой", "blue", "$00FF0000"},
    {"Сине-фиолетовый", "blueviolet", "$00E22B8A"},
    {"Коричневый", "brown", "$002A2AA5"},
    {"Древесный", "burlywood", "$0087B8DE"},
    {"Серо-синий", "cadetblue", "$00A09E5F"},
    {"Шартрез", "chartreuse", "$0000FF7F"},
    {"Шоколадный", "chocolate", "$001E69D2"},
    {"Коралловый", "coral", "$00507FFF"},
    {"Васильковый", "cornflowerblue", "$00ED9564"},
    {"Кукурузный шелк", "cornsilk", "$00DCF8FF"},
    {"Малиновый", "crimson", "$003C14DC"},
    {"Циан", "cyan", "$00FFFF00"},
    {"Темно-синий", "darkblue", "$008B0000"},
    {"Темный циан", "darkcyan", "$008B8B00"},
    {"Темно-золотистый", "darkgoldenrod", "$000B86B8"},
    {"Темно-серый", "darkgray", "$00A9A9A9"},
    {"Темно-зеленый", "darkgreen", "$00006400"},
    {"Темный хаки", "darkkhaki", "$006BB7BD"},
    {"Темный фуксин", "darkmagenta", "$008B008B"},
    {"Темно-оливковый", "darkolivegreen", "$002F6B55"},
    {"Темно-оранжевый", "darkorange", "$00008CFF"},
    {"Темная орхидея", "darkorchid", "$00CC3299"},
    {"Темно-красный", "darkred", "$0000008B"},
    {"Темно-лососевый", "darksalmon", "$007A96E9"},
    {"Темный цвет морской волны", "darkseagreen", "$008FBC8F"},
    {"Темный грифельно-синий", "darkslateblue", "$008B3D48"},
    {"Темный грифельно-серый", "darkslategray", "$004F4F2F"},
    {"Темно-бирюзовый", "darkturquoise", "$00D1CE00"},
    {"Темно-фиолетовый", "darkviolet", "$00D30094"},
    {"Насыщенный розовый", "deeppink", "$009314FF"},
    {"Насыщенный небесный", "deepskyblue", "$00FFBF00"},
    {"Тускло-серый", "dimgray", "$00696969"},
    {"Защитно-синий", "dodgerblue", "$00FF901E"},
    {"Кирпичный", "firebrick", "$002222B2"},
    {"Цветочно-белый", "floralwhite", "$00F0FAFF"},
    {"Лесной зеленый", "forestgreen", "$00228B22"},
    {"Фуксия", "fuchsia", "$00FF00FF"},
    {"Гейнсборо", "gainsboro", "$00DCDCDC"},
    {"Призрачно-белый", "ghostwhite", "$00FFF8F8"},
    {"Золотой", "gold", "$0000D7FF"},
    {"Золотистый", "goldenrod", "$0020A5DA"},
    {"Серый", "gray", "$00808080"},
    {"Зеленый", "green", "$00008000"},
    {"Желто-зеленый", "greenyellow", "$002FFFAD"},
    {"Медовая роса", "honeydew", "$00F0FFF0"},
    {"Ярко-розовый", "hotpink", "$00B469FF"},
    {"Индийский красный", "indianred", "$005C5CCD"},
    {"Индиго", "indigo", "$0082004B"},
    {"Слоновая кость", "ivory", "$00F0FFFF"},
    {"Хаки", "khaki", "$008CE6F0"},
    {"Лавандовый", "lavender", "$00FAE6E6"},
    {"Лавандовый румянец", "lavenderblush", "$00F5F0FF"},
    {"Травяной", "lawngreen", "$0000FC7C"},
    {"Лимонный шифон", "lemonchiffon", "$00CDFAFF"},
    {"Светло-голубой", "lightblue", "$00E6D8AD"},
    {"Светло-коралловый", "lightcoral", "$008080F0"},
    {"Светлый циан", "lightcyan", "$00FFFFE0"},
    {"Светло-серый", "lightgray", "$00D3D3D3"},
    {"Светло-зеленый", "lightgreen", "$0090EE90"},
    {"Светло-розовый", "lightpink", "$00C1B6FF"},
    {"Светло-лососевый", "lightsalmon", "$007AA0FF"},
    {"Светлый цвет морской волны", "lightseagreen", "$00AAB220"},
    {"Светлый небесный", "lightskyblue", "$00FACE87"},
    {"Светлый грифельно-серый", "lightslategray", "$00998877"},
    {"Светлый стальной", "lightsteelblue", "$00DEC4B0"},
    {"Светло-желтый", "lightyellow", "$00E0FFFF"},
    {"Известковый", "lime", "$0000FF00"},
    {"Лаймовый", "limegreen", "$0032CD32"},
    {"Льняной", "linen", "$00E6F0FA"},
    {"Фуксин", "magenta", "$00FF00FF"},
    {"Темно-бордовый", "maroon", "$00000080"},
    {"Умеренный аквамарин", "mediumaquamarine", "$00AACD66"},
    {"Умеренно-синий", "mediumblue", "$00CD0000"},
    {"Умеренная орхидея", "mediumorchid", "$00D355BA"},
    {"Умеренно-пурпурный", "mediumpurple", "$00DB7093"},
    {"Умеренный цвет морской волны", "mediumseagreen", "$0071B33C"},
    {"Умеренный грифельно-синий", "mediumslateblue", "$00EE687B"},
    {"Умеренный весенний зеленый", "mediumspringgreen", "$009AFA00"},
    {"Умеренно-бирюзовый", "mediumturquoise", "$00CCD148"},
    {"Умеренный красно-фиолетовый", "mediumvioletred", "$008515C7"},
    {"Полуночно-синий", "midnightblue", "$00701919"},
    {"Мятный крем", "mintcream", "$00FAFFF5"},
    {"Туманная роза", "mistyrose", "$00E1E4FF"},
    {"Мокасиновый", "moccasin", "$00B5E4FF"},
    {"Белый навахо", "navajowhite", "$00ADDEFF"},
    {"Темно-синий флотский", "navy", "$00800000"},
    {"Старое кружево", "oldlace", "$00E6F5FD"},
    {"Оливковый", "olive", "$00008080"},
    {"Серо-оливковый", "olivedrab", "$00238E6B"},
    {"Оранжевый", "orange", "$0000A5FF"},
    {"Оранжево-красный", "orangered", "$000045FF"},
    {"Орхидея", "orchid", "$00D670DA"},
    {"Бледно-золотистый", "palegoldenrod", "$00AAE8EE"},
    {"Бледно-зеленый", "palegreen", "$0098FB98"},
    {"Бледно-бирюзовый", "paleturquoise", "$00EEEEAF"},
    {"Бледный красно-фиолетовый", "palevioletred", "$009370DB"},
    {"Папайя", "papayawhip", "$00D5EFFF"},
    {"Персиковый", "peachpuff", "$00B9DAFF"},
    {"Коричневый", "peru", "$003F85CD"},
    {"Розовый", "pink", "$00CBC0FF"},
    {"Сливовый", "plum", "$00DDA0DD"},
    {"Пудрово-голубой", "powderblue", "$00E6E0B0"},
    {"Пурпурный", "purple", "$00800080"},
    {"Розово-коричневый", "rosybrown", "$008F8FBC"},
    {"Королевский синий", "royalblue", "$00E16941"},
    {"Кожано-коричневый", "saddlebrown", "$0013458B"},
    {"Оранжево-розовый", "salmon", "$007280FA"},
    {"Песочный", "sandybrown", "$0060A4F4"},
    {"Цвет морской волны", "seagreen", "$00578B2E"},
    {"Морская раковина", "seashell", "$00EEF5FF"},
    {"Сиена", "sienna", "$002D52A0"},
    {"Серебряный", "silver", "$00C0C0C0"},
    {"Небесный", "skyblue", "$00EBCE87"},
    {"Грифельно-синий", "slateblue", "$00CD5A6A"},
    {"Грифельно-серый", "slategray", "$00908070"},
    {"Снежный", "snow", "$00FAFAFF"},
    {"Весенний зеленый", "springgreen", "$007FFF00"},
    {"Стальной", "steelblue", "$00B48246"},
    {"Рыжевато-коричневый", "tan", "$008CB4D2"},
    {"Сине-зеленый", "teal", "$00808000"},
    {"Чертополох", "thistle", "$00D8BFD8"},
    {"Томатный", "tomato", "$004763FF"},
    {"Бирюзовый", "turquoise", "$00D0E040"},
    {"Фиолетовый", "violet", "$00EE82EE"},
    {"Пшеничный", "wheat", "$00B3DEF5"},
    {"Белый", "white", "$00FFFFFF"},
    {"Дымчато-белый", "whitesmoke", "$00F5F5F5"},
    {"Желтый", "yellow", "$0000FFFF"},
    {"Желто-зеленый", "yellowgreen", "$0032CD9A"},
    {"Красный", "red", "$000000FF"},
};

// Upper-case digits fail here, so words go through AsciiLower before they are tested.
bool IsHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

// Exactly six of 0-9 and a-f: no sign, blank or "0x" slips through.
bool IsSixHex(QStringView s)
{
    if (s.size() != 6)
        return false;
    for (QChar c : s)
        if (!IsHexDigit(c))
            return false;
    return true;
}

// Only A-Z are lowered: a letter outside ASCII that lowers to one (the
// Kelvin sign to "k") must not make a keyword.
QString AsciiLower(const QString& word)
{
    // Works on a copy; the caller's word keeps its letter case.
    QString w = word;
    for (QChar& c : w)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return w;
}

// Scans the table for an exact match, so the word must be lowered already. The pointer leads into
// the static table, which is never changed after it is built, so callers may keep it but do not
// own it. Null means no such keyword.
const TColorsNamed* FindNamed(const QString& lower)
{
    for (const TColorsNamed& c : NamedColorTable())
        if (c.CssName == lower)
            return &c;
    return nullptr;
}

} // namespace

const QList<TColorsNamed>& NamedColorTable()
{
    // Built by the first call and shared by all later ones; C++ makes this initialisation run once
    // even when threads meet here.
    static const QList<TColorsNamed> table = [] {
        QList<TColorsNamed> t;
        t.reserve(kNamedColorCount);
        // Captions need the UTF-8 decoder because they are Cyrillic; read as Latin-1, each letter
        // would become two wrong characters. Names and values are plain ASCII, where Latin-1 is
        // exact.
        for (const TNamedColorRow& r : kNamedColorRows)
            t.push_back({QString::fromUtf8(r.caption), QString::fromLatin1(r.cssName), QString::fromLatin1(r.value)});
        return t;
    }();
    return table;
}

void FillNamedColors(QList<TColorsNamed>& colors)
{
    // Replaces whatever the list held. Qt shares the data until one side is modified, so a caller
    // changing its list leaves the common table as it was.
    colors = NamedColorTable();
}

TColor ColorToRGB(TColor color)
{
    // Both tests must hold before the converter is asked; a value marked as a system colour but
    // not valid falls through to the mask below.
    if (IsSystemColor(color) && IsValidColor(color))
        return QColorToColor(ColorToQColor(color));
    // Drops the top byte and keeps blue, green and red: 0x02FF8000 becomes 0x00FF8000.
    return TColor(quint32(color) & 0x00FFFFFFu);
}

// Tries the bare code, then the code with "#", then the keywords. Short CSS codes are not
// accepted: "#fff" has four characters, fails both length tests and is no keyword.
bool IsHtmlColor(const QString& word)
{
    const QString w = AsciiLower(word);
    if (IsSixHex(w))
        return true;
    // The length test comes first, so at(0) is never reached for an empty word.
    if (w.size() == 7 && w.at(0) == u'#' && IsSixHex(QStringView(w).mid(1)))
        return true;
    return FindNamed(w) != nullptr;
}

// Answers "clWhite", not an empty text, for a word that is no colour, so the result can be parsed
// without a check. A caller that must tell such a word from a real white asks IsHtmlColor first.
QString HtmlColorToColorString(const QString& word)
{
    const QString w = AsciiLower(word);
    if (!IsHtmlColor(w))
        return QStringLiteral("clWhite");
    // Keywords have to leave here, because the pair cutting below is meant for six digits only.
    // After this point the word can only be a code.
    if (const TColorsNamed* c = FindNamed(w))
        return c->Value;
    const QString hex = w.startsWith(u'#') ? w.mid(1) : w;
    // Takes the pairs from the back, since the code has red first and the colour text blue first:
    // "#ff8000" splits into ff, 80, 00 and gives "$000080ff".
    return QStringLiteral("$00") + hex.mid(4, 2) + hex.mid(2, 2) + hex.mid(0, 2);
}

// Reads the bytes from the lowest up, which is red, green, blue: 0x000080FF gives "#FF8000".
QString ColorToHtml(TColor color)
{
    const quint32 rgb = quint32(ColorToRGB(color));
    // Width 2 with a zero fill keeps a small byte at two digits, 5 as "05"; without it the code
    // would come out short. QString::arg writes hexadecimal in lower case, hence the toUpper at
    // the end.
    return QStringLiteral("#%1%2%3")
        .arg(rgb & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((rgb >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((rgb >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Parses the colour text instead of the word itself, so keywords and codes share one parser. A
// word that is no colour has already become "clWhite" by then.
TColor HtmlColorToColor(const QString& word)
{
    // Every text HtmlColorToColorString gives converts.
    return StringToColor(HtmlColorToColorString(word)).value_or(clWhite);
}

// Grows a range to both sides from the column. In "color: red;" column 8 widens to 7..10 and gives
// "red". A column just behind a word still finds it, and one with no word character on either side
// gives an empty text. The word is not checked to be a colour.
QString ColorWordAt(const QString& line, int column)
{
    // ASCII only, so a Cyrillic letter ends the word just as a blank does.
    auto isWordChar = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    };
    const int size = int(line.size());
    // A column before the start or beyond the end of the line is moved to the nearer end, which
    // keeps the at() calls below in range.
    int a = qBound(0, column, size);
    int b = a;
    while (a > 0 && isWordChar(line.at(a - 1)))
        --a;
    while (b < size && isWordChar(line.at(b)))
        ++b;
    return line.mid(a, b - a);
}

} // namespace zkl
