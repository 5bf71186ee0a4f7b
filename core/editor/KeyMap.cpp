/*
 * Maps a key press to the Latin letter, digit, comma or period at the same place on the keyboard.
 * LatinKeyOf takes a key that is already Latin as it is, then tries the scan code, and turns to
 * the Cyrillic and shifted-digit tables only when there is no scan code. The helpers answer 0 for
 * no match, and LatinKeyOf then falls back to the key it was given.
 */
#include "core/editor/KeyMap.h"

#include <QKeyEvent>

namespace zkl {
namespace {

bool IsLatinKey(int k)
{
    return (k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)
        || k == Qt::Key_Comma || k == Qt::Key_Period;
}

// X11 key codes (evdev + 8) of the keys of a PC keyboard's main block.
int KeyOfScanCode(quint32 code)
{
    // Under a Russian layout the key that types Ф has code 38 and so gives Key_A.
    static const struct { quint32 code; int key; } table[] = {
        {10, Qt::Key_1}, {11, Qt::Key_2}, {12, Qt::Key_3}, {13, Qt::Key_4}, {14, Qt::Key_5},
        {15, Qt::Key_6}, {16, Qt::Key_7}, {17, Qt::Key_8}, {18, Qt::Key_9}, {19, Qt::Key_0},
        {24, Qt::Key_Q}, {25, Qt::Key_W}, {26, Qt::Key_E}, {27, Qt::Key_R}, {28, Qt::Key_T},
        {29, Qt::Key_Y}, {30, Qt::Key_U}, {31, Qt::Key_I}, {32, Qt::Key_O}, {33, Qt::Key_P},
        {38, Qt::Key_A}, {39, Qt::Key_S}, {40, Qt::Key_D}, {41, Qt::Key_F}, {42, Qt::Key_G},
        {43, Qt::Key_H}, {44, Qt::Key_J}, {45, Qt::Key_K}, {46, Qt::Key_L},
        {52, Qt::Key_Z}, {53, Qt::Key_X}, {54, Qt::Key_C}, {55, Qt::Key_V}, {56, Qt::Key_B},
        {57, Qt::Key_N}, {58, Qt::Key_M}, {59, Qt::Key_Comma}, {60, Qt::Key_Period},
    };
    for (const auto& e : table)
        if (e.code == code)
            return e.key;
    return 0;
}

// Russian (ЙЦУКЕН) letters to the Latin key at the same place.
int KeyOfCyrillic(int k)
{
    static const struct { char16_t ch; int key; } table[] = {
        {u'Й', Qt::Key_Q}, {u'Ц', Qt::Key_W}, {u'У', Qt::Key_E}, {u'К', Qt::Key_R},
        {u'Е', Qt::Key_T}, {u'Н', Qt::Key_Y}, {u'Г', Qt::Key_U}, {u'Ш', Qt::Key_I},
        {u'Щ', Qt::Key_O}, {u'З', Qt::Key_P}, {u'Ф', Qt::Key_A}, {u'Ы', Qt::Key_S},
        {u'В', Qt::Key_D}, {u'А', Qt::Key_F}, {u'П', Qt::Key_G}, {u'Р', Qt::Key_H},
        {u'О', Qt::Key_J}, {u'Л', Qt::Key_K}, {u'Д', Qt::Key_L}, {u'Я', Qt::Key_Z},
        {u'Ч', Qt::Key_X}, {u'С', Qt::Key_C}, {u'М', Qt::Key_V}, {u'И', Qt::Key_B},
        {u'Т', Qt::Key_N}, {u'Ь', Qt::Key_M}, {u'Б', Qt::Key_Comma}, {u'Ю', Qt::Key_Period},
    };
    // Folds case before the search: а (0x430) becomes А (0x410) and gives Key_F. The cast loses
    // nothing, as the caller passes only 0x400 to 0x44F.
    const char16_t up = QChar(char16_t(k)).toUpper().unicode();
    for (const auto& e : table)
        if (e.ch == up)
            return e.key;
    return 0;
}

// Shifted digits of the US and Russian layouts.
int KeyOfShiftedDigit(int k)
{
    switch (k) {
    case Qt::Key_Exclam: return Qt::Key_1;
    case Qt::Key_At: case Qt::Key_QuoteDbl: return Qt::Key_2;
    case Qt::Key_NumberSign: case 0x2116 /* № */: return Qt::Key_3;
    case Qt::Key_Dollar: case Qt::Key_Semicolon: return Qt::Key_4;
    case Qt::Key_Percent: return Qt::Key_5;
    case Qt::Key_AsciiCircum: case Qt::Key_Colon: return Qt::Key_6;
    case Qt::Key_Ampersand: case Qt::Key_Question: return Qt::Key_7;
    case Qt::Key_Asterisk: return Qt::Key_8;
    case Qt::Key_ParenLeft: return Qt::Key_9;
    case Qt::Key_ParenRight: return Qt::Key_0;
    default: return 0;
    }
}

} // namespace

int LatinKeyOf(int qtKey, quint32 nativeScanCode)
{
    // Comes before the scan code so that other Latin layouts keep their letters: A on AZERTY has
    // code 24, which the table would turn into Key_Q.
    if (IsLatinKey(qtKey))
        return qtKey;
    if (nativeScanCode != 0) {
        // The key's position is known: trust it over the symbol it typed.
        if (int k = KeyOfScanCode(nativeScanCode))
            return k;
        // A position outside the table ends the search. The symbol table would otherwise turn the
        // keypad asterisk (code 63) into Key_8.
        return qtKey;
    }
    // Ж (0x416) has no entry, so it passes both tables and comes back unchanged.
    if (qtKey >= 0x400 && qtKey <= 0x44F)
        if (int k = KeyOfCyrillic(qtKey))
            return k;
    if (int k = KeyOfShiftedDigit(qtKey))
        return k;
    return qtKey;
}

int LatinKeyOf(const QKeyEvent* event)
{
    return event ? LatinKeyOf(event->key(), event->nativeScanCode()) : 0;
}

} // namespace zkl
