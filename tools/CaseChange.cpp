#include "tools/CaseChange.h"

#include "platform/CodePage.h"

namespace zkl {

static bool InCp1251(char16_t c)
{
    unsigned char b;
    return UnicodeToCp1251(c, b);
}

// QChar's own mapping, kept only where the other form is one character of
// Windows-1251 as well.
static QChar MapWithin1251(QChar c, bool upper)
{
    if (!InCp1251(c.unicode()))
        return c;
    const char32_t m = upper ? QChar::toUpper(char32_t(c.unicode())) : QChar::toLower(char32_t(c.unicode()));
    if (m > 0xFFFF || !InCp1251(char16_t(m)))
        return c;
    return QChar(char16_t(m));
}

QChar UpperCaseChar(QChar c) { return MapWithin1251(c, true); }
QChar LowerCaseChar(QChar c) { return MapWithin1251(c, false); }

QString UpperCaseText(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = UpperCaseChar(c);
    return out;
}

QString LowerCaseText(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = LowerCaseChar(c);
    return out;
}

QString ToggleCaseText(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const QChar u = UpperCaseChar(c);
        c = u != c ? u : LowerCaseChar(c);
    }
    return out;
}

bool IsCaseWordChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u'!' || u == u'-' || u == u'_' || (u >= u'0' && u <= u'9'))
        return true;
    // A letter of Windows-1251 is a character with a case partner there.
    return UpperCaseChar(c) != c || LowerCaseChar(c) != c;
}

QString TitleCase(const QString& text)
{
    QString out = text;
    bool start = true;
    for (QChar& c : out) {
        if (IsCaseWordChar(c)) {
            if (start)
                c = UpperCaseChar(c);
            start = false;
        } else {
            start = true;
        }
    }
    return out;
}

QString SentenceCase(const QString& text)
{
    QString out = text;
    bool start = true;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u == u'.' || u == u'!' || u == u'?') {
            start = true;
        } else if (u == u'\t' || u == u'\n' || u == u'\r' || u == u' ') {
            // keeps the flag
        } else {
            if (start)
                c = UpperCaseChar(c);
            start = false;
        }
    }
    return out;
}

QString TagCase(const QString& text, bool toLower)
{
    QString out = text;
    bool inName = false;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u == u' ' || u == u'<' || u == u'>')
            inName = u == u'<';
        else if (inName)
            c = toLower ? LowerCaseChar(c) : UpperCaseChar(c);
    }
    return out;
}

QString ChangeCase(const QString& text, TCaseChoice choice)
{
    switch (choice) {
    case TCaseChoice::Upper: return UpperCaseText(text);
    case TCaseChoice::Lower: return LowerCaseText(text);
    case TCaseChoice::Toggle: return ToggleCaseText(text);
    case TCaseChoice::Title: return TitleCase(text);
    case TCaseChoice::Sentence: return SentenceCase(text);
    case TCaseChoice::TagsUpper: return TagCase(text, false);
    case TCaseChoice::TagsLower: return TagCase(text, true);
    }
    return text;
}

} // namespace zkl
