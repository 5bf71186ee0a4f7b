#include "tools/Transliteration.h"

#include <QHash>

namespace zkl {

namespace {

// А..Я in alphabetical order (Ё apart).
const char* const kTranslitCapital[32] = {"A", "B", "V", "G", "D", "E", "ZH", "Z", "I", "Y", "K",
                                          "L", "M", "N", "O", "P", "R", "S", "T", "U", "F", "H",
                                          "C", "CH", "SH", "SH", "'", "Y", "'", "E", "YU", "YA"};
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
static_assert(sizeof(kEngKeys) == sizeof(kRusKeys), "the two layouts have the same keys");

struct TLayoutMaps {
    QHash<char16_t, char16_t> toRus, toEng;
    TLayoutMaps()
    {
        for (size_t i = 0; i + 1 < sizeof(kEngKeys) / sizeof(char16_t); ++i) {
            toRus.insert(kEngKeys[i], kRusKeys[i]);
            toEng.insert(kRusKeys[i], kEngKeys[i]);
        }
    }
};

const TLayoutMaps& LayoutMaps()
{
    static const TLayoutMaps maps;
    return maps;
}

} // namespace

QString TranslitChar(QChar c)
{
    const char16_t u = c.unicode();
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
    return QString(QChar(LayoutMaps().toRus.value(c.unicode(), c.unicode())));
}

QString RusKeyToEngChar(QChar c)
{
    return QString(QChar(LayoutMaps().toEng.value(c.unicode(), c.unicode())));
}

QString MapChars(const QString& text, QString (*routine)(QChar))
{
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

QString Transliterate(const QString& text)
{
    return MapChars(text, TranslitChar);
}

QString SwapLayout(const QString& text, bool toRussian)
{
    return MapChars(text, toRussian ? EngKeyToRusChar : RusKeyToEngChar);
}

} // namespace zkl
