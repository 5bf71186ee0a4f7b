/*
 * Rewrites text one code point at a time, either with the case map alone or with a rule about
 * where in the text a letter stands. ChangeCase picks the transformation, each transformation
 * hands a small function to EachCodePoint, and that function gets its letters from MapCase. The
 * positional rules keep a flag between calls, so they depend on EachCodePoint visiting the text
 * once, in order. Nothing outlives a call.
 */
#include "tools/CaseChange.h"

#include "platform/CodePage.h"

namespace zkl {

static bool InCp1251(char32_t c)
{
    unsigned char b;
    // The range test comes first because the cast would cut a larger code point to 16 bits, and
    // U+10041 would pass for "A" (U+0041).
    return c <= 0xFFFF && UnicodeToCp1251(char16_t(c), b);
}

// The one-to-one case map of a code point; in Windows-1251 kept only where
// both forms are characters of that code page.
static char32_t MapCase(char32_t c, bool upper, TCaseMap map)
{
    const char32_t m = upper ? QChar::toUpper(c) : QChar::toLower(c);
    if (map == TCaseMap::Unicode)
        return m;
    // U+00B5 upper-cases to U+039C, which the code page lacks, so U+00B5 itself is returned.
    return InCp1251(c) && InCp1251(m) ? m : c;
}

QChar UpperCaseChar(QChar c) { return QChar(char16_t(MapCase(c.unicode(), true, TCaseMap::Cp1251))); }
QChar LowerCaseChar(QChar c) { return QChar(char16_t(MapCase(c.unicode(), false, TCaseMap::Cp1251))); }

// The text with each code point (a surrogate pair is one) replaced by what
// `f` gives for it.
template <class F>
static QString EachCodePoint(const QString& text, F f)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t cp = text.at(i).unicode();
        // A surrogate without its partner goes to `f` alone; having no case, it is written back
        // unchanged.
        if (text.at(i).isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        const char32_t m = f(cp);
        if (QChar::requiresSurrogates(m)) {
            out += QChar(QChar::highSurrogate(m));
            out += QChar(QChar::lowSurrogate(m));
        } else {
            out += QChar(char16_t(m));
        }
    }
    return out;
}

QString UpperCaseText(const QString& text, TCaseMap map)
{
    return EachCodePoint(text, [map](char32_t c) { return MapCase(c, true, map); });
}

QString LowerCaseText(const QString& text, TCaseMap map)
{
    return EachCodePoint(text, [map](char32_t c) { return MapCase(c, false, map); });
}

QString ToggleCaseText(const QString& text, TCaseMap map)
{
    return EachCodePoint(text, [map](char32_t c) {
        const char32_t u = MapCase(c, true, map);
        // Lower case is tried only when upper-casing changes nothing: "a" gives "A", while "A" is
        // its own upper form and gives "a".
        return u != c ? u : MapCase(c, false, map);
    });
}

static bool IsWordCodePoint(char32_t c, TCaseMap map)
{
    // An apostrophe is not in the set, so it splits a word: TitleCase turns "don't" into "Don'T".
    if (c == U'!' || c == U'-' || c == U'_' || (c >= U'0' && c <= U'9'))
        return true;
    if (map == TCaseMap::Unicode)
        return QChar::isLetter(c) || QChar::isMark(c);
    // A letter of Windows-1251 is a character with a case partner there.
    return MapCase(c, true, map) != c || MapCase(c, false, map) != c;
}

bool IsCaseWordChar(QChar c)
{
    return IsWordCodePoint(c.unicode(), TCaseMap::Cp1251);
}

QString TitleCase(const QString& text, TCaseMap map)
{
    bool start = true;
    return EachCodePoint(text, [&](char32_t c) {
        if (!IsWordCodePoint(c, map)) {
            start = true;
            return c;
        }
        // A digit or hyphen uses up the flag as well, so "1st" stays "1st".
        const char32_t out = start ? MapCase(c, true, map) : c;
        start = false;
        return out;
    });
}

QString SentenceCase(const QString& text, TCaseMap map)
{
    bool start = true;
    return EachCodePoint(text, [&](char32_t c) {
        if (c == U'.' || c == U'!' || c == U'?') {
            start = true;
            return c;
        }
        if (c == U'\t' || c == U'\n' || c == U'\r' || c == U' ')
            return c; // keeps the flag
        // Whatever comes first takes the flag, letter or not: in "3.5kg" the "5" does, and "k"
        // stays small.
        const char32_t out = start ? MapCase(c, true, map) : c;
        start = false;
        return out;
    });
}

QString TagCase(const QString& text, bool toLower, TCaseMap map)
{
    bool inName = false;
    return EachCodePoint(text, [&](char32_t c) {
        // A slash does not end the name, so "</div>" becomes "</DIV>"; a TAB or line break does
        // not end it either.
        if (c == U' ' || c == U'<' || c == U'>') {
            inName = c == U'<';
            return c;
        }
        return inName ? MapCase(c, !toLower, map) : c;
    });
}

QString ChangeCase(const QString& text, TCaseChoice choice, TCaseMap map)
{
    switch (choice) {
    case TCaseChoice::Upper: return UpperCaseText(text, map);
    case TCaseChoice::Lower: return LowerCaseText(text, map);
    case TCaseChoice::Toggle: return ToggleCaseText(text, map);
    case TCaseChoice::Title: return TitleCase(text, map);
    case TCaseChoice::Sentence: return SentenceCase(text, map);
    case TCaseChoice::TagsUpper: return TagCase(text, false, map);
    case TCaseChoice::TagsLower: return TagCase(text, true, map);
    }
    // Reached only by a value outside the enumeration, which leaves the text as it was.
    return text;
}

} // namespace zkl
