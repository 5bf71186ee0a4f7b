#pragma once
// The case changes of the selected text. In a Windows-1251 document a
// letter changes case only when both its forms are in Windows-1251, so the
// document can always be saved afterwards and no character changes its
// length ("ß" and "µ" stay; no locale rules such as the Turkish dotless i).
// In a UTF-8 document every letter takes the full one-to-one case map.
#include <QChar>
#include <QString>

namespace zkl {

// Which letters change case and count as word letters.
enum class TCaseMap { Cp1251, Unicode };

QChar UpperCaseChar(QChar c);
QChar LowerCaseChar(QChar c);

QString UpperCaseText(const QString& text, TCaseMap map = TCaseMap::Cp1251);
QString LowerCaseText(const QString& text, TCaseMap map = TCaseMap::Cp1251);
QString ToggleCaseText(const QString& text, TCaseMap map = TCaseMap::Cp1251);

// "!", "-", "_", digits and every letter of the map (in Windows-1251 the
// Latin, Russian, Ukrainian and Belarusian ones; in Unicode every letter
// and the marks that combine with it) make words for TitleCase.
bool IsCaseWordChar(QChar c);

// The first character of every run of word characters upper-cased;
// nothing is lower-cased.
QString TitleCase(const QString& text, TCaseMap map = TCaseMap::Cp1251);
// The first character that is not a blank, TAB or line break at the start
// and after each ".", "!" or "?" upper-cased; nothing is lower-cased.
QString SentenceCase(const QString& text, TCaseMap map = TCaseMap::Cp1251);
// The characters from just after a "<" to the next blank, "<" or ">" in
// lower (or upper) case: the tag names.
QString TagCase(const QString& text, bool toLower, TCaseMap map = TCaseMap::Cp1251);

// The seven choices of the case dialog, top to bottom.
enum class TCaseChoice { Upper, Lower, Toggle, Title, Sentence, TagsUpper, TagsLower };
QString ChangeCase(const QString& text, TCaseChoice choice, TCaseMap map = TCaseMap::Cp1251);

} // namespace zkl
