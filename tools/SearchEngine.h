#pragma once
// The one search engine of find, replace and find in files: pure code over a
// text, so the three always agree. Positions are character indexes (UTF-16
// units) into the text; line breaks are CR LF, CR or LF, as the editor
// splits them. A hit never spans a line break: every line is searched on its
// own, which also keeps a runaway regular expression to one line. The empty
// line after a final line break is no line (as sed and grep read a file), so
// "^" or "$" never match there. A regular expression that backtracks without
// end on a line gives up there after the library's bounded amount of work;
// the search stops and tells its caller (`gaveUp`) rather than call it no hit.
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <atomic>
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
    // `nonEmptyOnly`: a regular expression never matches an empty text
    // (find in files lists no empty hits).
    TSearchPattern(const QString& text, bool regExp, bool matchCase, bool wholeWords, bool nonEmptyOnly = false);
    bool IsEmpty() const { return text_.isEmpty(); }
    bool IsValid() const; // false only for a regular expression that does not compile
    QString ErrorString() const;
    bool IsRegExp() const { return regExp_; }
    const QString& Text() const { return text_; }
    bool MatchCase() const { return matchCase_; }
    bool WholeWords() const { return wholeWords_; }
    // The hit in `line` that starts at or after `from` and ends at or before
    // `to`; false when none. `skipEmptyAt` refuses an empty hit there.
    // `checkedLine`: the caller has made sure the line is valid UTF-16, so
    // the engine does not check the whole line again at every call.
    // `gaveUp` (when given) is set when the expression gave up on the line.
    bool FindInLine(const QString& line, qsizetype from, qsizetype to, qsizetype skipEmptyAt,
                    qsizetype& start, qsizetype& length, QStringList* captures, bool checkedLine = false,
                    bool* gaveUp = nullptr) const;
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

// Asked between lines of a long search with the index the search goes on
// at (a progress window shows where it is): false stops it (the window's
// stop button).
using TSearchGoOn = std::function<bool(qsizetype at)>;

// The first hit at or after `from` (forward) or the last hit that ends at or
// before `from` (backward), inside [scopeStart, scopeEnd). When the
// expression gives up on a line, false is returned and `gaveUpAt` (when
// given) gets that line's start; `goOn` is asked between lines.
bool FindHit(const QString& text, const TSearchPattern& pattern, qsizetype from,
             qsizetype scopeStart, qsizetype scopeEnd, bool backward, qsizetype skipEmptyAt,
             TSearchHit& hit, qsizetype* gaveUpAt = nullptr, const TSearchGoOn& goOn = {});

// Every hit in [from, to) in order, as a replace-all takes them: after a
// hit the search goes on at its end, and an empty hit is never taken twice
// at one place (nor at `skipEmptyAt`). Hits carry Start, Length, LineStart,
// LineEnd and, with `captures`, their groups; `take` returns false to stop.
// Each line is copied once, so a long line with many hits stays linear.
// It stops where the expression gives up (`gaveUpAt` gets that line's
// start) or where `goOn`, asked between lines, says stop.
void ForEachHit(const QString& text, const TSearchPattern& pattern, qsizetype from, qsizetype to,
                qsizetype skipEmptyAt, bool captures, const std::function<bool(const TSearchHit&)>& take,
                const std::atomic<bool>* cancel = nullptr, qsizetype* gaveUpAt = nullptr,
                const TSearchGoOn& goOn = {});

// A pattern looked for in UTF-8 bytes themselves, with the hits a search
// of their text gives (`ForEachHit`): a plain text, or an expression that
// is one, matched case exactly, or case-blind when the text is ASCII and no
// other character folds to any of its letters. What a replace-all over a
// big document uses instead of reading the document as text.
class TUtf8Needle {
public:
    // Empty when the pattern is not such (`IsValid` false).
    explicit TUtf8Needle(const TSearchPattern& pattern);
    bool IsValid() const { return !needle_.isEmpty(); }
    qsizetype Size() const { return needle_.size(); }
    // The next hit at or after `from` that ends at or before `to`, in
    // `data` of `size` bytes (a hit's neighbours for whole words are read
    // there); -1 when none.
    qsizetype Find(const char* data, qsizetype size, qsizetype from, qsizetype to) const;

private:
    qsizetype FindAt(const char* data, qsizetype from, qsizetype to) const;
    bool WordEdgeAt(const char* data, qsizetype size, qsizetype at) const;
    QByteArray needle_; // lowered when case-blind
    bool matchCase_ = true, wholeWords_ = false;
};

// A piece of a search scope: [Start, End) of the text.
struct TSearchPiece {
    qsizetype Start = 0;
    qsizetype End = 0;
    bool operator==(const TSearchPiece&) const = default;
};

// One replacement of a replace-all, in the text as it stands before any of them.
struct TReplaceEdit {
    qsizetype Start = 0;
    qsizetype Length = 0;
    QString With;
};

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
    // With ssoSelectedOnly: a column block's pieces, one a line, ascending;
    // a hit must lie inside one of them (empty: one stream scope as above).
    std::vector<TSearchPiece> Pieces;
    // Asked between lines; false stops the run (what is done stays).
    TSearchGoOn GoOn;
    // With ssoPrompt: the answer for a hit (the hit is in the text as it is now).
    std::function<TReplaceAction(const TSearchHit&)> Ask;
    // Replaces [start, start + length) in the owner's text; returns the text
    // actually inserted (the owner may change line breaks, or refuse and
    // return the old text). Without it the engine's own copy is changed only.
    std::function<QString(qsizetype start, qsizetype length, const QString& with)> Apply;
    // Once no more questions are asked, every further hit of a replace-all
    // is found first and handed over here in one list, ascending; the owner
    // replaces them in one pass (it may change each With to what it really
    // inserted) and returns how many it did, fewer when it was stopped.
    // Without it each goes through Apply.
    std::function<qsizetype(std::vector<TReplaceEdit>& edits)> ApplyAll;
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
    // The pieces of a column scope after the run (empty for a stream scope).
    std::vector<TSearchPiece> Pieces;
    // The regular expression gave up on a line (the run stopped there);
    // the index of that line's start.
    bool GaveUp = false;
    qsizetype GaveUpAt = -1;
    bool Stopped = false; // GoOn said stop
    bool Cancelled = false;   // a question was answered Cancel
    bool AnsweredAll = false; // a question was answered "all": no more are asked
};

// One find (select the next hit) or replace run over `text`, which is
// changed by the replacements. An empty search text does nothing.
TSearchResult SearchReplace(QString& text, const TSearchRun& run);

// Every hit of a text that is not empty, in order (find in files); stops
// early when `cancel` comes on.
std::vector<TSearchHit> CollectHits(const QString& text, const TSearchPattern& pattern,
                                    const std::atomic<bool>* cancel = nullptr);

} // namespace zkl
