#pragma once
// Completion items: the two-part display texts in the pretty-text markup,
// the static list built from the reference tables, and the list of functions
// that have parameter hints.
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/Settings.h"

namespace zkl {

// One run of a display text, as the pop-up draws it.
struct TPrettySegment {
    QString Text;
    QColor Color;       // invalid: the default text colour
    bool Bold = false;
    int Column = 0;     // 0 the category column, 1 the name column
    bool operator==(const TPrettySegment&) const = default;
};

// Splits a display text into runs. Only the five complete commands
// "\color{..}", "\column{}", "\style{+B}", "\style{-B}" and "\style{~B}"
// count; anything else (a lone backslash, an unterminated command) is text,
// so any document text can pass through without harm.
QList<TPrettySegment> ParsePrettyText(const QString& text);
// The visible characters only.
QString PrettyPlainText(const QString& text);
// A colour of the markup: "$00BBGGRR" (blue, green, red) or a name such as
// "clBlack"; invalid for anything else.
QColor PrettyColor(const QString& text);

// The prefix of the prefix rule: colour, category word, then the bold black
// second column.
QString PrettyPrefix(const QString& colour, const QString& word);
// The syntax rule: the part before the first blank in the first column, the
// name bold, the parameter list plain.
QString FormatSyntaxItem(const QString& syntax, const QString& colour);

// Parallel display and insert lists; entry i of one belongs to entry i of
// the other. Duplicates are kept.
struct TCompletionList {
    QStringList Items;
    QStringList Inserts;
    void Add(const QString& item, const QString& insert)
    {
        Items.append(item);
        Inserts.append(insert);
    }
    void Clear()
    {
        Items.clear();
        Inserts.clear();
    }
    int Count() const { return int(Items.size()); }
};

// The static list from the reference tables, each source only while its
// switch is on. For a JavaScript context the PHP sources (functions,
// constants, variables, compile options, directives) are left out.
TCompletionList BuildStaticCompletionList(const TAppOptions& options, bool javaScript = false);

// The names of the functions that have parameter hints.
QStringList BuildParamHintFunctionList(const TAppOptions& options);

// The reference table (or the user's own functions) whose syntax line gives
// a function's parameter hint.
enum class THintTable { None, User, PHP, Perl, JS, VBS, PerlAPI, VRML };

// The colours that mark the items of the function sources; each source's
// colour is its own, so a picked item tells where it came from.
inline constexpr const char* kPhpFuncColour = "$00FF8000";
inline constexpr const char* kPerlFuncColour = "$00FF0080";
inline constexpr const char* kPerlApiColour = "$00F510B7";
inline constexpr const char* kVbsFuncColour = "$00C600C6";
inline constexpr const char* kJsMethodColour = "$00E100E1";
inline constexpr const char* kUserFuncColour = "$00A67000";
inline constexpr const char* kVrmlColour = "$007300E6";

// The table of a display text built here or by the contextual list, from
// the colour it starts with; None for anything else.
THintTable HintTableOfItem(const QString& item);

// Characters that end the typed word and characters that start the timer.
QString CompletionEndOfTokenChars();   // ()[]{}>='":;,. and the blank
QString CompletionTriggerChars();      // {<>$=':. " and the blank
QString ParamHintTriggerChars();       // "("

} // namespace zkl
