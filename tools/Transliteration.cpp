/*
 * Replaces text one UTF-16 unit at a time through fixed tables, giving Latin spellings for Russian
 * letters or the character of the same key on the other layout. The routines for one character
 * return a string and fit the function pointer MapChars takes, while the functions for a whole
 * text read the same tables directly. The layout tables are built once and only read afterwards.
 * Units outside the tables pass through as they are.
 */
#include "tools/Transliteration.h"


namespace zkl {

namespace {

// А..Я in alphabetical order (Ё apart).
const char* const kTranslitCapital[32] = {"A", "B", "V", "G", "D", "E", "ZH", "Z", "I", "Y", "K",
                                          "L", "M", "N", "O", "P", "R", "S", "T", "U", "F", "H",
                                          "C", "CH", "SH", "SH", "'", "Y", "'", "E", "YU", "YA"};
// Some letters share a spelling (ш and щ are both "sh", ъ and ь both an apostrophe), so the result
// cannot be turned back.
const char* const kTranslitSmall[32] = {"a", "b", "v", "g", "d", "e", "zh", "z", "i", "y", "k",
                                        "l", "m", "n", "o", "p", "r", "s", "t", "u", "f", "h",
                                        "ts", "ch", "sh", "sh", "'", "y", "'", "e", "yu", "ya"};

// The 94 characters of the US layout, and below each the character of the
// same key on the Russian layout.
const char16_t kEngKeys[] =
    u"`1234567890-=qwertyuiop[]asdfghjkl;'zxcvbnm,./\\"
    u"~!@#$%^&*()_+QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>?|";
const char16_t kRusKeys[] =
    u"ё1234567890-=йцукенгшщзхъфывапролджэячсмитьбю.\\"
    u"Ё!\"№;%:?*()_+ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ,/";
// One loop index runs over both arrays, so equal sizes keep it in range. That the keys line up is
// not checked here.
static_assert(sizeof(kEngKeys) == sizeof(kRusKeys), "the two layouts have the same keys");

// Every character's counterpart on the other layout (itself where none).
struct TLayoutTable {
    // One entry for every char16_t value, so a lookup needs no range check.
    char16_t to[0x10000];
    TLayoutTable(const char16_t* from, const char16_t* onto)
    {
        for (unsigned u = 0; u < 0x10000; ++u)
            to[u] = char16_t(u);
        // Runs after the identity fill, which would otherwise overwrite the keys; the terminating
        // zero is left out.
        for (size_t i = 0; i + 1 < sizeof(kEngKeys) / sizeof(char16_t); ++i)
            to[from[i]] = onto[i];
    }
};

const TLayoutTable& Layout(bool toRussian)
{
    // Both tables are made on the first call, whichever direction it asks for, and static storage
    // keeps their 256 KB off the stack.
    static const TLayoutTable toRus(kEngKeys, kRusKeys), toEng(kRusKeys, kEngKeys);
    return toRussian ? toRus : toEng;
}

} // namespace

QString TranslitChar(QChar c)
{
    const char16_t u = c.unicode();
    // The 32 letters have consecutive codes, so the difference is the index: Ж is 6 after А and
    // gives "ZH". Ё lies outside the range and is tested apart.
    if (u >= u'А' && u <= u'Я')
        return QString::fromLatin1(kTranslitCapital[u - u'А']);
    if (u >= u'а' && u <= u'я')
        return QString::fromLatin1(kTranslitSmall[u - u'а']);
    if (u == u'Ё')
        return QStringLiteral("E");
    if (u == u'ё')
        return QStringLiteral("e");
    return QString(c);
}

QString EngKeyToRusChar(QChar c)
{
    return QString(QChar(Layout(true).to[c.unicode()]));
}

QString RusKeyToEngChar(QChar c)
{
    return QString(QChar(Layout(false).to[c.unicode()]));
}

QString MapChars(const QString& text, QString (*routine)(QChar))
{
    // Stays true for an empty text too, which is then returned without calling the routine.
    bool onlyBlanks = true;
    for (QChar c : text)
        if (c.unicode() > 0x20) {
            onlyBlanks = false;
            break;
        }
    if (onlyBlanks)
        return text;
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        out += routine(c);
    return out;
}

// Transliterate and SwapLayout give what MapChars gives with their
// routines, without a string a character: the text may be a 50 MB page.
QString Transliterate(const QString& text)
{
    QString out;
    // Some letters give two characters, so an eighth is added; the string still grows if that is
    // too little.
    out.reserve(text.size() + text.size() / 8);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'А' && u <= u'Я')
            out += QLatin1StringView(kTranslitCapital[u - u'А']);
        else if (u >= u'а' && u <= u'я')
            out += QLatin1StringView(kTranslitSmall[u - u'а']);
        else if (u == u'Ё')
            out += u'E';
        else if (u == u'ё')
            out += u'e';
        else
            out += c;
    }
    return out;
}

QString SwapLayout(const QString& text, bool toRussian)
{
    const TLayoutTable& table = Layout(toRussian);
    // Each unit gives exactly one, so the length is known and every place is written. Blanks need
    // no test of their own, as they map to themselves.
    QString out(text.size(), Qt::Uninitialized);
    const QChar* s = text.constData();
    QChar* d = out.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        d[i] = QChar(table.to[s[i].unicode()]);
    return out;
}

} // namespace zkl
