#pragma once
// Russian letters in Latin letters, and text retyped on the other keyboard
// layout (US QWERTY <-> Russian ЙЦУКЕН) through fixed tables: the system's
// keyboard layout is neither read nor switched.
#include <QChar>
#include <QString>

namespace zkl {

// The text of one character: its Latin transliteration, or itself.
QString TranslitChar(QChar c);
// The character of the same key and shift state on the other layout, or
// the character itself when the layout has no such key.
QString EngKeyToRusChar(QChar c);
QString RusKeyToEngChar(QChar c);

// Each character replaced by the routine's text; a text of nothing but
// blanks and control characters (up to U+0020) is returned unchanged.
QString MapChars(const QString& text, QString (*routine)(QChar));
QString Transliterate(const QString& text);
QString SwapLayout(const QString& text, bool toRussian);

} // namespace zkl
