#pragma once
// The one search engine of find, replace and find in files: pure code over a
// text, so the three always agree. Positions are character indexes (UTF-16
// units) into the text; line breaks are CR LF, CR or LF, as the editor
// splits them. A hit never spans a line break: every line is searched on its
// own, which also keeps a runaway regular expression to one line.
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace zkl {

// The option byte of a search run.
enum TSearchOption : unsigned {
    ssoMatchCase = 0x01,
    ssoWholeWord = 0x02,
    ssoBackwards = 0x04,
    ssoEntireScope = 0x08,   // the whole text (or selection), not from the caret
    ssoSelectedOnly = 0x10,
    ssoReplace = 0x20,
    ssoReplaceAll = 0x40,
    ssoPrompt = 0x80,
};

// Answers to the question asked at each hit of a replace run.
enum class TReplaceAction { Cancel = 0, Skip = 1, Replace = 2, ReplaceAll = 3 };

// A compiled search text: plain or regular expression, case, whole words.
class TSearchPattern {
public:
    TSearchPattern(const QString& text, bool regExp, bool matchCase, bool wholeWords);
    bool IsEmpty() const { return text_.isEmpty(); }
    bool IsValid() const; // false only for a regular expression that does not compile
    QString ErrorString() const;
    bool IsRegExp() const { return regExp_; }
    const QString& Text() const { return text_; }
    bool MatchCase() const { return matchCase_; }
    bool WholeWords() const { return wholeWords_; }
    // The hit in `line` that starts at or after `from` and ends at or before
    // `to`; false when none. `skipEmptyAt` refuses an empty hit there.
    bool FindInLine(const QString& line, qsizetype from, qsizetype to, qsizetype skipEmptyAt,
                    qsizetype& start, qsizetype& length, QStringList* captures) const;
    // The replacement of a hit: plain text stays literal; with a regular
    // expression "$0".."$9", "${n}" and "$&" give groups, "\n" "\t" a line
    // break and a tab, and "\" takes any other character literally.
    QString Expand(const QString& replacement, const QStringList& captures) const;

private:
    QString text_;
    bool regExp_, matchCase_, wholeWords_;
    QRegularExpression re_;
};

// A word character for whole-word searches: a letter, digit or "_".
bool IsSearchWordChar(QChar c);


struct TSearchHit {
    qsizetype Start = -1;
    qsizetype Length = 0;
    int Line = 0;   // 1-based
    int Column = 0; // 1-based, in characters
    qsizetype LineStart = 0;
    qsizetype LineEnd = 0; // before the line break
    QStringList Captures;
};

// Fills the 1-based line and column and the line's bounds of a hit.
void LocateHit(const QString& text, TSearchHit& hit);

// The first hit at or after `from` (forward) or the last hit that ends at or
// before `from` (backward), inside [scopeStart, scopeEnd).
bool FindHit(const QString& text, const TSearchPattern& pattern, qsizetype from,
             qsizetype scopeStart, qsizetype scopeEnd, bool backward, qsizetype skipEmptyAt,
             TSearchHit& hit);

// What a run starts from and how it talks to its owner.
struct TSearchRun {
    QString SearchText;
    QString ReplaceText;
    unsigned Options = 0;
    bool RegExp = false;
    qsizetype SelStart = 0; // the selection (or the caret) before the run
    qsizetype SelEnd = 0;
    // With ssoSelectedOnly: the scope, when the owner keeps one across runs
    // (-1: the selection is the scope).
    qsizetype ScopeStart = -1;
    qsizetype ScopeEnd = -1;
    // With ssoPrompt: the answer for a hit (the hit is in the text as it is now).
    std::function<TReplaceAction(const TSearchHit&)> Ask;
    // Replaces [start, start + length) in the owner's text; returns the text
    // actually inserted (the owner may change line breaks, or refuse and
    // return the old text). Without it the engine's own copy is changed only.
    std::function<QString(qsizetype start, qsizetype length, const QString& with)> Apply;
};

struct TSearchResult {
    int Count = 0;        // hits reached, skipped and cancelled ones included
    bool Invalid = false; // the regular expression did not compile
    QString Error;
    qsizetype SelStart = 0; // the selection after the run
    qsizetype SelLength = 0;
    // The searched scope after the run, shifted by the replacements.
    qsizetype ScopeStart = 0;
    qsizetype ScopeEnd = 0;
};

// One find (select the next hit) or replace run over `text`, which is
// changed by the replacements. An empty search text does nothing.
TSearchResult SearchReplace(QString& text, const TSearchRun& run);

// Every hit of a text, in order (find in files).
std::vector<TSearchHit> CollectHits(const QString& text, const TSearchPattern& pattern);

} // namespace zkl
