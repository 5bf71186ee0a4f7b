#pragma once
// Parameter hints: the call around the caret, the parameter list of the
// function it calls, and the hint text with the current parameter marked.
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/Settings.h"
#include "assist/CompletionContext.h"
#include "assist/CompletionItems.h"

namespace zkl {

// Identifier characters of a call name: digits, ASCII letters, "_" and the
// Cyrillic letters А..я (Ё and ё are not among them).
bool IsCallIdentChar(QChar c);

struct TCallContext {
    bool Found = false;
    QString Name;   // lower case: the last name tried
    int Index = 0;  // the parameter index (commas counted)
};

// Walks the caret line back from the caret. `isListed` says whether a
// lower-case name has a hint.
TCallContext DetectCallContext(const QString& lineBefore,
                               const std::function<bool(const QString&)>& isListed);

// The hint item: each parameter in double quotes, every one but the last
// with its comma inside, separated by blanks.
QString QuoteParams(const QString& text);
QString NoParamsHint(); // "* параметры отсутствуют *" in double quotes

// The hint item of a function (lower-case name), from the user's functions
// and the reference tables; nothing when no syntax line is known. Table
// names compare ignoring case. The tables of `first` are asked before the
// rest, which follow in the order user functions, PHP, Perl, JavaScript,
// VBScript, Perl API, VRML: a name such as "substr" or "write" stands in
// several languages, and only the one the user means gives a true hint.
std::optional<QString> FindParamText(const QString& name, const TAppOptions& options,
                                     const TExplorerQueries& explorer, const QList<THintTable>& first = {});

// The tables of a language code (6 JavaScript, 9 PHP, 4 Perl, 7 VBScript,
// 3 VRML), the user's own functions first; empty for the others.
QList<THintTable> HintTablesOfLanguage(int langCode);

// The names that have hints: the table names plus the user's functions,
// matched ignoring case.
class TParamHintNames {
public:
    TParamHintNames(const QStringList& base, const QStringList& user);
    bool Contains(const QString& name) const;

private:
    QSet<QString> names_;
};

// The hint as shown: the parameters joined by blanks, and the character
// range of the current one (empty range when the index is past the last).
struct THintDisplay {
    QString Text;
    int BoldStart = 0;
    int BoldEnd = 0;
};
THintDisplay HintDisplay(const QString& item, int index);

} // namespace zkl
