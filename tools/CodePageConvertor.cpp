/*
 * Recodes single-byte Russian text by building a 256-entry table for a pair of pages and sending
 * each byte through it. RussianLetterBytes lists a page's letters in one fixed order, so equal
 * indexes in two lists name the same letter and CodePageTable can join them. The class keeps its
 * input unconverted and each setter starts again from it, so the setters may be called in any
 * order.
 */
#include "tools/CodePageConvertor.h"

namespace zkl {

// KOI8-R places the letters in the order of the Latin alphabet they sound
// like; this is its order of а..я from 0xC0 (RFC 1489).
static const char16_t kKoi8Order[] = u"юабцдефгхийклмнопярстужвьызшэщчъ";

std::array<unsigned char, 66> RussianLetterBytes(TCodePage page)
{
    std::array<unsigned char, 66> b{};
    for (int i = 0; i < 32; ++i) {
        unsigned char cap = 0, small = 0;
        switch (page) {
        case cpALT: cap = 0x80 + i; small = i < 16 ? 0xA0 + i : 0xE0 + (i - 16); break;
        case cpISO: cap = 0xB0 + i; small = 0xD0 + i; break;
        case cpKOI: {
            int k = 0;
            // The search has no end test and relies on all 32 letters standing in kKoi8Order. For
            // а it stops at k = 1, giving 0xE1 for the capital and 0xC1 for the small letter.
            while (kKoi8Order[k] != char16_t(u'а' + i))
                ++k;
            cap = 0xE0 + k;
            small = 0xC0 + k;
            break;
        }
        case cpMAC: cap = 0x80 + i; small = i < 31 ? 0xE0 + i : 0xDF; break;
        case cpWIN: cap = 0xC0 + i; small = 0xE0 + i; break;
        }
        b[i] = cap;
        b[32 + i] = small;
    }
    // Rows must follow the order of TCodePage, as the page is the index.
    static const unsigned char yo[5][2] = {{0xF0, 0xF1}, {0xA1, 0xF1}, {0xB3, 0xA3}, {0xDD, 0xDE}, {0xA8, 0xB8}};
    b[64] = yo[page][0];
    b[65] = yo[page][1];
    return b;
}

TByteTable CodePageTable(TCodePage from, TCodePage to)
{
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<unsigned char>(i);
    const auto src = RussianLetterBytes(from);
    const auto dst = RussianLetterBytes(to);
    // Entries come from the two lists, not from the table itself, so no letter is moved twice
    // where the pages overlap.
    for (int k = 0; k < 66; ++k)
        t[src[k]] = dst[k];
    // Mac OS Cyrillic and Windows-1251 share a few more characters; Mac
    // 0xAE/0xAF (Ѓ ѓ there) stand for Ґ ґ, and №, « and » go one way only.
    struct Pair { unsigned char mac, win; bool both; };
    static const Pair extra[] = {{0xB8, 0xAA, true}, {0xB9, 0xBA, true}, {0xA7, 0xB2, true}, {0xB4, 0xB3, true},
                                 {0xBA, 0xAF, true}, {0xBB, 0xBF, true}, {0xAE, 0xA5, true}, {0xAF, 0xB4, true},
                                 {0xDC, 0xB9, false}, {0xC7, 0xAB, false}, {0xC8, 0xBB, false}};
    if (from == cpMAC && to == cpWIN) {
        for (const Pair& p : extra)
            if (p.both)
                t[p.mac] = p.win;
    } else if (from == cpWIN && to == cpMAC) {
        for (const Pair& p : extra)
            t[p.win] = p.mac;
    }
    return t;
}

QByteArray ConvertCodePage(const QByteArray& text, int from, int to)
{
    if (from == to)
        return text;
    // Must precede the casts, because the page later indexes a five-row array. Equal pages have
    // already returned, even out of range.
    if (from < cpALT || from > cpWIN || to < cpALT || to > cpWIN)
        return {};
    return MapByTable(text, CodePageTable(TCodePage(from), TCodePage(to)));
}

QByteArray MapByTable(const QByteArray& text, const TByteTable& table)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    // Without the cast, bytes from 0x80 up would be negative indexes where char is signed.
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = char(table[static_cast<unsigned char>(text[i])]);
    return out;
}

void TCodePageConvertor::SetInputCodePage(int page)
{
    inputPage_ = page;
    Convert();
}

void TCodePageConvertor::SetOutputCodePage(int page)
{
    outputPage_ = page;
    Convert();
}

void TCodePageConvertor::SetInputString(const QByteArray& text)
{
    input_ = text;
    Convert();
}

} // namespace zkl
