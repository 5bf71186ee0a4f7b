/*
 * Converts text between two single-byte Cyrillic code pages, UTF-16 and UTF-8, and decides whether
 * file bytes are UTF-8 or code page 1251. Two constant tables give the Unicode value of each byte,
 * and reverse maps derived from them on first use answer the opposite question. The UTF-8 readers
 * share one strict sequence decoder, so conversion, validation and length queries agree on what is
 * malformed. Bulk encoders replace what the code page cannot hold with '?' and can report where
 * the first loss happened.
 */
#include "platform/CodePage.h"

#include <cstring>

#include <array>

namespace zkl {

namespace {

// Indexed by byte value. Byte 0x98 maps to U+0098, so all 256 bytes have distinct values and any
// byte string survives a trip to Unicode and back.
constexpr std::array<char16_t, 256> kCp1251 = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007,
    0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F,
    0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017,
    0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F,
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,};

// Also free of duplicates, which keeps the reverse map exact. The lowercase Cyrillic letters are
// split: 0x80-0xAF run up to U+043F, box drawing fills 0xB0-0xDF, and U+0440 resumes at 0xE0, so
// no single offset can replace the table.
constexpr std::array<char16_t, 256> kCp866 = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007,
    0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F,
    0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017,
    0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,};

// Reverse lookup over the Basic Multilingual Plane, built once.
struct Reverse {
    // Holds a byte value 0-255, or -1 where the code page has no such character. The type must be
    // wider than a byte to fit both. With 65536 slots, any char16_t is a valid index without a
    // range check.
    std::array<short, 65536> map;
    explicit Reverse(const std::array<char16_t, 256>& table)
    {
        // Zero can't mark an empty slot, because it is the correct answer for U+0000.
        map.fill(-1);
        for (int b = 0; b < 256; ++b)
            map[table[b]] = static_cast<short>(b);
    }
};

const Reverse& reverse1251()
{
    // A function-local static is built on the first call, and C++ makes that initialization
    // thread-safe. Later calls only read it.
    static const Reverse r(kCp1251);
    return r;
}

const Reverse& reverse866()
{
    static const Reverse r(kCp866);
    return r;
}

} // namespace

char16_t Cp1251ToUnicode(unsigned char byte)
{
    return kCp1251[byte];
}

// Returns false and leaves `byte` untouched when the code page lacks the character, so a caller
// must check the result before using it.
bool UnicodeToCp1251(char16_t ch, unsigned char& byte)
{
    short b = reverse1251().map[ch];
    if (b < 0)
        return false;
    byte = static_cast<unsigned char>(b);
    return true;
}

char16_t Cp866ToUnicode(unsigned char byte)
{
    return kCp866[byte];
}

bool UnicodeToCp866(char16_t ch, unsigned char& byte)
{
    short b = reverse866().map[ch];
    if (b < 0)
        return false;
    byte = static_cast<unsigned char>(b);
    return true;
}

// One byte becomes exactly one UTF-16 unit, since no table entry lies above U+FFFF. The output
// size is therefore known up front and the loop fills the whole uninitialized buffer.
QString DecodeCp1251(const QByteArray& bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    // Where plain char is signed, a byte such as 0xC0 would be negative and index before the
    // table.
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = QChar(kCp1251[s[i]]);
    return out;
}

// Works per UTF-16 unit, so the result has as many bytes as the text has units, and a character
// stored as a surrogate pair becomes two '?'. `firstBad` is optional and receives the unit index
// of the first replacement, or -1 if nothing was lost.
QByteArray EncodeCp1251(const QString& text, qsizetype* firstBad)
{
    if (firstBad)
        *firstBad = -1;
    const Reverse& r = reverse1251();
    QByteArray out(text.size(), Qt::Uninitialized);
    char* d = out.data();
    const QChar* s = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        short b = r.map[s[i].unicode()];
        if (b < 0) {
            // The -1 set at the start doubles as a "not found yet" flag, so later losses don't
            // overwrite the first position.
            if (firstBad && *firstBad < 0)
                *firstBad = i;
            b = '?';
        }
        d[i] = static_cast<char>(b);
    }
    return out;
}

// Empty text passes, as there is nothing in it that fails to fit.
bool IsCp1251Text(const QString& text)
{
    return FirstUnholdableCp1251(text).isEmpty();
}

// An empty result means everything fits; a failure returns at least one unit, so the two can't be
// confused.
QString FirstUnholdableCp1251(const QString& text)
{
    const Reverse& r = reverse1251();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (r.map[text.at(i).unicode()] >= 0)
            continue;
        // Keep a surrogate pair together so the caller gets a whole character instead of half of
        // one. A lone surrogate is returned as a single unit.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        return text.mid(i, pair ? 2 : 1);
    }
    return {};
}

// Must follow the same thresholds as the raw Cp1251ToUtf8, because the QByteArray overload sizes
// its buffer from these lengths.
int Cp1251Utf8Length(unsigned char byte)
{
    return byte < 0x80 ? 1 : kCp1251[byte] < 0x800 ? 2 : 3;
}

// Writes no terminator and checks no capacity: `out` needs room for the full result, at most 3 * n
// bytes. Returns the number of bytes written. For example, 0xC0 is U+0410 and becomes D0 90, while
// 0x88 is U+20AC and becomes E2 82 AC.
qsizetype Cp1251ToUtf8(const char* bytes, qsizetype n, char* out)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    char* d = out;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            *d++ = char(b);
            continue;
        }
        const char16_t u = kCp1251[b];
        if (u < 0x800) {
            *d++ = char(0xC0 | (u >> 6));
        } else {
            *d++ = char(0xE0 | (u >> 12));
            *d++ = char(0x80 | ((u >> 6) & 0x3F));
        }
        *d++ = char(0x80 | (u & 0x3F));
    }
    return d - out;
}

QByteArray Cp1251ToUtf8(const QByteArray& bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    // Measure first, then convert, so the buffer is allocated once at its exact size.
    qsizetype size = 0;
    for (qsizetype i = 0; i < n; ++i)
        size += Cp1251Utf8Length(s[i]);
    QByteArray out(size, Qt::Uninitialized);
    Cp1251ToUtf8(bytes.constData(), n, out.data());
    return out;
}

namespace {

// One code point of well-formed UTF-8 at s[i]; its length in `len`, or -1
// for a broken, overlong or surrogate sequence (then `len` is 1).
char32_t NextUtf8(const unsigned char* s, qsizetype i, qsizetype n, int& len)
{
    // Reads s[i] without a check, so callers must ensure i < n.
    const unsigned char b = s[i];
    len = 1;
    if (b < 0x80)
        return b;
    int need;
    char32_t cp, min;
    // Leads 0xC0 and 0xC1 could only start overlong forms, and those above 0xF4 would exceed
    // U+10FFFF, so they are rejected along with stray continuation bytes.
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1; cp = b & 0x1F; min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2; cp = b & 0x0F; min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3; cp = b & 0x07; min = 0x10000;
    } else {
        return char32_t(-1);
    }
    for (int k = 1; k <= need; ++k) {
        // The bounds test comes first, so a sequence cut off by the end of the data is reported as
        // broken without reading past it.
        if (i + k >= n || (s[i + k] & 0xC0) != 0x80)
            return char32_t(-1);
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Catches what the lead byte alone can't: E0 80 80 decodes to 0, below its minimum of 0x800,
    // and F4 90 80 80 gives 0x110000.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return char32_t(-1);
    len = need + 1;
    return cp;
}

} // namespace

// `firstBad` is a byte offset into the UTF-8 input, not a character index. A valid character the
// code page lacks yields one '?', whereas a malformed sequence advances a single byte, so its
// remaining bytes are examined separately.
QByteArray Utf8ToCp1251(QByteArrayView utf8, qsizetype* firstBad)
{
    if (firstBad)
        *firstBad = -1;
    const Reverse& r = reverse1251();
    // The input size is enough: each step consumes at least one byte and writes exactly one. The
    // surplus is truncated at the end.
    QByteArray out(utf8.size(), Qt::Uninitialized);
    char* d = out.data();
    qsizetype o = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.constData());
    const qsizetype n = utf8.size();
    for (qsizetype i = 0; i < n;) {
        if (s[i] < 0x80) {
            d[o++] = char(s[i++]);
            continue;
        }
        int len = 1;
        const char32_t cp = NextUtf8(s, i, n, len);
        // The range test must precede the lookup. It covers both characters beyond the map and the
        // decoder's error value, which is 0xFFFFFFFF as a char32_t.
        short b = cp < 0x10000 ? r.map[cp] : short(-1);
        if (b < 0) {
            if (firstBad && *firstBad < 0)
                *firstBad = i;
            b = '?';
        }
        d[o++] = char(b);
        i += len;
    }
    out.truncate(o);
    return out;
}

// Returns 1-4 for a well-formed sequence and 0 for a broken one, so a scanning caller must handle
// 0 itself or it won't advance. Requires i < n.
int Utf8SequenceLength(const unsigned char* s, qsizetype i, qsizetype n)
{
    int len = 1;
    return NextUtf8(s, i, n, len) == char32_t(-1) ? 0 : len;
}

// `nonAscii` is also set to true on failure, since only a byte of 0x80 or above can make the data
// invalid. Empty input is valid with `nonAscii` false.
bool IsValidUtf8(const QByteArray& bytes, bool* nonAscii)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    bool high = false;
    for (qsizetype i = 0; i < n;) {
        if (s[i] < 0x80) {
            ++i;
            // Plain ASCII runs go eight bytes at a time.
            while (i + 8 <= n) {
                quint64 w;
                // memcpy allows a load from an unaligned address. The mask tests the top bit of
                // every byte, so byte order doesn't matter.
                std::memcpy(&w, s + i, 8);
                if (w & 0x8080808080808080ULL)
                    break;
                i += 8;
            }
            continue;
        }
        high = true;
        int len = 1;
        if (NextUtf8(s, i, n, len) == char32_t(-1)) {
            if (nonAscii)
                *nonAscii = true;
            return false;
        }
        i += len;
    }
    if (nonAscii)
        *nonAscii = high;
    return true;
}

// Pure ASCII and empty input return false, because only a valid multi-byte sequence tells UTF-8
// apart from the code page.
bool IsUtf8FileText(const QByteArray& bytes, bool* bom)
{
    bool nonAscii = false;
    const bool utf8 = IsValidUtf8(bytes, &nonAscii) && nonAscii;
    // A mark in front of bytes that are not UTF-8 is text of the code page.
    if (bom)
        *bom = utf8 && bytes.startsWith("\xEF\xBB\xBF");
    return utf8;
}

QString DecodeFileText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    bool nonAscii = false;
    // The flag is set for invalid data too, so once it is known to be true, `utf8` alone chooses
    // between the two decoders.
    const bool utf8 = IsValidUtf8(bytes, &nonAscii);
    if (!nonAscii) // plain ASCII reads the same in either code page
        return QString::fromLatin1(bytes);
    return utf8 ? QString::fromUtf8(bytes) : DecodeCp1251(bytes);
}

} // namespace zkl
