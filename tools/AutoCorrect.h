#pragma once
// Autocorrect: pairs "wrong word" TAB "replacement", the file "ACor.dci"
// that holds them, and the rule that finds a just-typed wrong word.
#include <QString>
#include <QStringList>
#include <optional>

namespace zkl {

// The forty pairs the program carries (rows 6 and 14 hold the same pair).
QStringList BuiltInAutoCorrectPairs();

// The wrong word of a pair: the text before its first TAB, empty without one.
QString AutoCorrectWrong(const QString& pair);
// The replacement: the text after the first TAB, the whole pair without one.
QString AutoCorrectReplacement(const QString& pair);

// The index of the first pair whose wrong word equals `wrong` ignoring
// letter case (Cyrillic letters folded too), -1 for none.
int IndexOfAutoCorrectPair(const QStringList& pairs, const QString& wrong);
// Changes the first pair of that wrong word or appends a new pair; returns
// its index. `wrong` is trimmed of codes 0 to 32, `replacement` kept as
// given; -1 (and nothing changed) when either is empty.
int SaveAutoCorrectPair(QStringList& pairs, const QString& wrong, const QString& replacement);

// What an edit field of a pair may hold: characters of Windows-1251 and no
// line break; the wrong word no TAB either.
bool IsAutoCorrectFieldText(const QString& text, bool wrongWord);

// Reads "ACor.dci": one pair a line, a line ending at CR LF, CR or LF; a
// final line break adds no pair. Nullopt when the file cannot be read.
std::optional<QStringList> ReadAutoCorrectFile(const QString& path);
// Writes the pairs in Windows-1251, each line ended by CR LF, whole or not
// at all.
bool WriteAutoCorrectFile(const QString& path, const QStringList& pairs);

// Whether a typed character ends a word and so may trigger a replacement.
bool IsAutoCorrectTrigger(QChar typed);

struct TAutoCorrection {
    int Start = 0;  // UTF-16 offset in the text before the trigger
    int Length = 0; // characters of the wrong word
    QString Replacement;
};

// The replacement for the text of a line up to a just-typed trigger: the
// first pair (in list order) whose non-empty wrong word ends the text,
// ignoring letter case, and stands at the line start or after a blank or a
// trigger character.
std::optional<TAutoCorrection> FindAutoCorrection(const QStringList& pairs, const QString& textBefore);

} // namespace zkl
