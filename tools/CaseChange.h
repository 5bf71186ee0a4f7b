#pragma once
// The case changes of the selected text. Every letter changes case only
// when both its forms are in Windows-1251, so a document in that code page
// can always be saved afterwards and no character changes its length
// ("ß" and "µ" stay; no locale rules such as the Turkish dotless i).
#include <QChar>
#include <QString>

namespace zkl {

QChar UpperCaseChar(QChar c);
QChar LowerCaseChar(QChar c);

QString UpperCaseText(const QString& text);
QString LowerCaseText(const QString& text);
QString ToggleCaseText(const QString& text);

// "!", "-", "_", digits and every Windows-1251 letter (Latin, Russian,
// Ukrainian and Belarusian) make words for TitleCase.
bool IsCaseWordChar(QChar c);

// The first character of every run of word characters upper-cased;
// nothing is lower-cased.
QString TitleCase(const QString& text);
// The first character that is not a blank, TAB or line break at the start
// and after each ".", "!" or "?" upper-cased; nothing is lower-cased.
QString SentenceCase(const QString& text);
// The characters from just after a "<" to the next blank, "<" or ">" in
// lower (or upper) case: the tag names.
QString TagCase(const QString& text, bool toLower);

// The seven choices of the case dialog, top to bottom.
enum class TCaseChoice { Upper, Lower, Toggle, Title, Sentence, TagsUpper, TagsLower };
QString ChangeCase(const QString& text, TCaseChoice choice);

} // namespace zkl
