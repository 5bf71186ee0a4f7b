/*
 * Recodes text between Windows-1251, KOI8, code page 866, UTF-8, numeric references for Russian
 * letters and a chosen pair of code pages. RecodeText is the entry point that picks the route.
 * References are handled on the Unicode text itself, while the other routes encode it to
 * Windows-1251 bytes, change those and decode the result as Windows-1251 again. The KOI8 routes
 * use 256-byte tables built on first use and kept; the 866 routes go through Unicode byte by byte.
 */
#include "tools/Recode.h"

#include "platform/CodePage.h"
#include "tools/CodePageConvertor.h"

namespace zkl {

namespace {

TByteTable Identity()
{
    // Bytes that no later step overwrites map to themselves, so ASCII passes through unchanged.
    TByteTable t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<unsigned char>(i);
    return t;
}

// KOI8-U keeps Ў and ў at the places KOI8-RU gives them.
const unsigned char kUkrainian[10][2] = {{0xAA, 0xB4}, {0xBA, 0xA4}, {0xB2, 0xB6}, {0xB3, 0xA6}, {0xAF, 0xB7},
                                         {0xBF, 0xA7}, {0xA5, 0xBD}, {0xB4, 0xAD}, {0xA1, 0xBE}, {0xA2, 0xAE}};

TByteTable MakeAnsiToKoi8(bool ukrainian)
{
    TByteTable t = Identity();
    const TByteTable letters = CodePageTable(cpWIN, cpKOI);
    // Only the upper quarter comes from the general table; the places below it are set one by one.
    for (int b = 0xC0; b <= 0xFF; ++b)
        t[b] = letters[b];
    t[0xA8] = 0xB3;
    t[0xB8] = 0xA3;
    t[0xA0] = 0x20;
    t[0xB9] = 0x97;
    if (ukrainian)
        for (const auto& p : kUkrainian)
            t[p[0]] = p[1];
    return t;
}

TByteTable MakeKoi8ToAnsi(bool ukrainian)
{
    // Box drawing and symbols of KOI8-R 0x80..0xBF as the nearest
    // Windows-1251 characters.
    static const unsigned char symbols[64] = {
        0x2D, 0xA6, 0x2D, 0xAC, 0x4C, 0x2D, 0x2B, 0x2B, 0x54, 0x2B, 0x2B, 0x2D, 0x2D, 0x2D, 0xA6, 0xA6,
        0x2D, 0x2D, 0x2D, 0x3F, 0xA6, 0x95, 0x76, 0x3F, 0x3F, 0x3F, 0x20, 0x3F, 0xB0, 0x3F, 0xB7, 0x3F,
        0x3D, 0xA6, 0x2D, 0xB8, 0xE3, 0xE3, 0xAC, 0xAC, 0xAC, 0x4C, 0x4C, 0x4C, 0x2D, 0x2D, 0x2D, 0xA6,
        0xA6, 0xA6, 0xA6, 0xA8, 0xA6, 0xA6, 0x54, 0x54, 0x54, 0xA6, 0xA6, 0xA6, 0x2B, 0x2B, 0x2B, 0xA9};
    TByteTable t = Identity();
    for (int b = 0x80; b <= 0xBF; ++b)
        t[b] = symbols[b - 0x80];
    const TByteTable letters = CodePageTable(cpKOI, cpWIN);
    for (int b = 0xC0; b <= 0xFF; ++b)
        t[b] = letters[b];
    // Must come after the symbols: the second bytes of the pairs all lie in 0x80..0xBF, so the
    // symbol loop would overwrite them.
    if (ukrainian)
        for (const auto& p : kUkrainian)
            t[p[1]] = p[0];
    return t;
}

} // namespace

const TByteTable& AnsiToKoi8R()
{
    static const TByteTable t = MakeAnsiToKoi8(false);
    return t;
}

const TByteTable& AnsiToKoi8U()
{
    static const TByteTable t = MakeAnsiToKoi8(true);
    return t;
}

const TByteTable& Koi8RToAnsi()
{
    static const TByteTable t = MakeKoi8ToAnsi(false);
    return t;
}

const TByteTable& Koi8UToAnsi()
{
    static const TByteTable t = MakeKoi8ToAnsi(true);
    return t;
}

static bool IsRussianLetter(char16_t u)
{
    // The two letters tested singly, U+0401 and U+0451, lie outside the run U+0410..U+044F.
    return (u >= 0x410 && u <= 0x44F) || u == 0x401 || u == 0x451;
}

QString CyrToEntityChar(QChar c)
{
    if (!IsRussianLetter(c.unicode()))
        return QString(c);
    return QStringLiteral("&#") + QString::number(c.unicode()) + u';';
}

QString CyrToEntities(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        out += CyrToEntityChar(c);
    return out;
}

// Returns the Windows-1251 byte, or 0 when the text is not a reference to a Russian letter.
// "&#1040;" gives code 1040, which is U+0410, and so byte 0xC0.
unsigned char EntityToCyrChar(QStringView reference)
{
    // Seven characters are enough: Russian letters have the codes 1025 to 1105, always four digits
    // between "&#" and ";".
    if (reference.size() != 7 || !reference.startsWith(u"&#") || reference.back() != u';')
        return 0;
    int code = 0;
    for (qsizetype i = 2; i < 6; ++i) {
        const char16_t d = reference[i].unicode();
        if (d < u'0' || d > u'9')
            return 0;
        code = code * 10 + (d - u'0');
    }
    unsigned char b = 0;
    if (!IsRussianLetter(char16_t(code)) || !UnicodeToCp1251(char16_t(code), b))
        return 0;
    return b;
}

QString EntitiesToCyr(const QString& text)
{
    QString out = text;
    // Seven characters shrink to one in place, so the size is read anew on each pass. The new
    // letter is never "&", and the loop moves on behind it.
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out.at(i) != u'&' || i + 7 > out.size())
            continue;
        if (const unsigned char b = EntityToCyrChar(QStringView(out).mid(i, 7)))
            out.replace(i, 7, QChar(Cp1251ToUnicode(b)));
    }
    return out;
}

QByteArray AnsiToUtf8(const QByteArray& ansi)
{
    return Cp1251ToUtf8(ansi);
}

// Decodes strictly: one malformed sequence makes the whole result empty, while a valid character
// without a Windows-1251 byte becomes "?". The bytes D0 90 join to U+0410 and give 0xC0.
QByteArray Utf8ToAnsi(const QByteArray& utf8)
{
    QByteArray out;
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.constData());
    const qsizetype n = utf8.size();
    // Tests the bound before reading, so a sequence cut off at the end counts as malformed.
    auto cont = [&](qsizetype i) { return i < n && (s[i] & 0xC0) == 0x80; };
    for (qsizetype i = 0; i < n;) {
        char32_t cp;
        const unsigned char b = s[i];
        if (b < 0x80) {
            cp = b;
            i += 1;
        } else if (b >= 0xC2 && b <= 0xDF && cont(i + 1)) {
            cp = char32_t(b & 0x1F) << 6 | (s[i + 1] & 0x3F);
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF && cont(i + 1) && cont(i + 2)) {
            cp = char32_t(b & 0x0F) << 12 | char32_t(s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F);
            // Refuses overlong three-byte forms and surrogates. Overlong two-byte forms already
            // fail because leads start at 0xC2.
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))
                return {};
            i += 3;
        } else {
            // Also reached by four-byte sequences, so a character beyond U+FFFF empties the
            // result, and the cast to char16_t below loses nothing.
            return {};
        }
        unsigned char a = '?';
        if (!UnicodeToCp1251(char16_t(cp), a))
            a = '?';
        out += char(a);
    }
    return out;
}

// Each byte through Unicode into the other page, "?" where it has none.
static QByteArray ThroughUnicode(const QByteArray& text, char16_t (*decode)(unsigned char),
                                 bool (*encode)(char16_t, unsigned char&))
{
    // One byte in gives one byte out, so the size is known and the loop fills every place.
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        unsigned char b = '?';
        if (!encode(decode(static_cast<unsigned char>(text[i])), b))
            b = '?';
        out[i] = char(b);
    }
    return out;
}

QByteArray AnsiToOem(const QByteArray& ansi)
{
    return ThroughUnicode(ansi, Cp1251ToUnicode, UnicodeToCp866);
}

QByteArray OemToAnsi(const QByteArray& oem)
{
    return ThroughUnicode(oem, Cp866ToUnicode, UnicodeToCp1251);
}

// An empty result means there is nothing to put in place of the text. The two page numbers matter
// only for the CodePages choice.
QString RecodeText(const QString& text, TRecodeChoice choice, int fromPage, int toPage)
{
    if (text.isEmpty())
        return {};
    // References need no single-byte form, so these two choices return before the Windows-1251
    // test and keep characters outside that page.
    switch (choice) {
    case TRecodeChoice::AnsiToEntities: return CyrToEntities(text);
    case TRecodeChoice::EntitiesToAnsi: return EntitiesToCyr(text);
    default: break;
    }
    // A character the document's single-byte form lacks has no byte to
    // recode: the selection stays as it was, nothing becomes "?".
    if (!IsCp1251Text(text))
        return {};
    const QByteArray ansi = EncodeCp1251(text);
    QByteArray out;
    switch (choice) {
    case TRecodeChoice::AnsiToKoi8R: out = MapByTable(ansi, AnsiToKoi8R()); break;
    case TRecodeChoice::AnsiToKoi8U: out = MapByTable(ansi, AnsiToKoi8U()); break;
    case TRecodeChoice::Koi8RToAnsi: out = MapByTable(ansi, Koi8RToAnsi()); break;
    case TRecodeChoice::Koi8UToAnsi: out = MapByTable(ansi, Koi8UToAnsi()); break;
    case TRecodeChoice::AnsiToUtf8: out = AnsiToUtf8(ansi); break;
    case TRecodeChoice::Utf8ToAnsi: out = Utf8ToAnsi(ansi); break;
    case TRecodeChoice::AnsiToOem: out = AnsiToOem(ansi); break;
    case TRecodeChoice::OemToAnsi: out = OemToAnsi(ansi); break;
    case TRecodeChoice::CodePages: {
        TCodePageConvertor c;
        c.SetInputCodePage(fromPage);
        c.SetOutputCodePage(toPage);
        c.SetInputString(ansi);
        out = c.OutputString();
        break;
    }
    default: break;
    }
    // The new bytes are shown as Windows-1251 whatever they now encode: U+0410 recoded to UTF-8
    // comes back as two characters, for D0 and 90.
    return DecodeCp1251(out);
}

} // namespace zkl
