#pragma once
// The rule tree of a highlighting scheme and its compiled form: each range
// is prepared into a table indexed by the folded first character of a
// token, whose entries hold a trie of symbols and the character sets that
// begin there.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "highlight/SynUniClasses.h"

namespace zkl {

class TSynRange;

class TAbstractRule {
public:
    virtual ~TAbstractRule() = default;
    bool Enabled = true;
};

class TSynRule : public TAbstractRule {
public:
    int SchemeIndex = -1;
    QString Name;
    TSynAttributesPtr Attributes = std::make_shared<TSynAttributes>();
    QString Style;
};

class TSynKeyList : public TSynRule {
public:
    // One word a line of the text; an empty text gives no words.
    explicit TSynKeyList(const std::string& text = {});
    std::vector<std::string> Words;
    // Words after which the language expects a term (if, return, split):
    // an open symbol that must not follow a term may stand after them.
    bool Operators = false;
};

class TSynSet : public TSynRule {
public:
    explicit TSynSet(const TCharSet& symbols = {}) : Symbols(symbols) {}
    TCharSet Symbols;
};

// A rule inside a range that opens another range of the tree, which stays
// where it stands (built in the designer; scheme files never hold links).
class TSynRangeLink : public TAbstractRule {
public:
    explicit TSynRangeLink(TSynRange* range = nullptr) : Range(range) {}
    TSynRange* Range = nullptr;  // borrowed
    TSynRange* Parent = nullptr; // the range that holds the link; set by Prepare
};

struct TSynSymbol {
    // A text ending with #0 matches only at the end of a line.
    std::string Text;
    TSynRange* OpenedRange = nullptr;
    const TSynRangeLink* OpenedLink = nullptr; // a link's target, entered through the link
    uint8_t LeftTermMode = 0;
    uint8_t RightTermMode = 0;
    uint8_t StartLine = 0;
    // Matches only where no term ends right before it on the line (a word
    // other than an operator word, a number, a closing bracket or a quote):
    // a slash that begins a pattern rather than a division.
    bool NotAfterTerm = false;
    bool TermFollows = false; // a keyword of an Operators list
    TSynAttributesPtr Attributes;
};

// What the text right after a range's open symbol gives the range.
enum class TOpenTakes : uint8_t {
    Nothing,
    Label,     // a word (in the quotes the open symbol ends with) is the close symbol
    Delimiter, // the next character is the delimiter; a bracket closes with its pair and nests
    // The open symbol is a script's "type" attribute: the range opens only
    // when the value after it (any quotes, blanks around "=", any case) is
    // no JavaScript type, and the value itself stays to be read inside.
    ScriptType,
};

// Whether a script's type attribute value (as written, quotes taken away)
// names JavaScript: empty, "module" or one of the HTML standard's
// JavaScript MIME type essences, ignoring ASCII case and blanks around it.
bool IsJavaScriptType(std::string_view value);

struct TSynRangeRule {
    TSynSymbol CloseSymbol;
    TSynSymbol OpenSymbol;
    bool CloseOnTerm = false;
    bool CloseOnEol = false;
    bool AllowPredClose = false;
    TOpenTakes OpenTakes = TOpenTakes::Nothing;
    // Delimited parts (s/a/b/ has two): each but the last ends where the
    // next begins, or, with brackets, at the next one's opening bracket.
    uint8_t Parts = 1;
    // The range's text begins on the line after its open symbol; the rest
    // of that line stays in the range that holds it.
    bool StartOnNextLine = false;
    // The open symbol also opens this range inside every range below the
    // one that holds it; the range then closes back to where it opened.
    bool OpenInside = false;
    // The range is the text of an element a browser reads raw (style,
    // script): its close symbol, an end tag such as "</script>", ends it
    // where the browser ends it, at the first end tag of that name however
    // written ("</SCRIPT >"), whatever ranges opened within are still open;
    // only a script's "<!--" escape can hide one.
    bool RawText = false;
};

// The element name of a raw-text range's end tag, in small letters ("script"
// for "</script>"); empty when the close symbol is no end tag, and the flag
// then does nothing.
std::string RawTextName(const TSynRangeRule& rule);

// ---- compiled form ------------------------------------------------------

// The key of the end of the line in a trie: a symbol's trailing #0.
constexpr int kEolKey = 256;

struct TSymbolNode {
    TSymbolNode() = default;
    TSymbolNode(const TSymbolNode&) = delete;
    TSymbolNode& operator=(const TSymbolNode&) = delete;
    // Frees the subtree without recursion: a symbol of a million
    // characters is a chain a million nodes deep.
    ~TSymbolNode();

    int16_t Char = 0;       // folded character, or kEolKey
    uint8_t RightMode = 0;  // 1 or 2 when a symbol ends here
    uint8_t LeftMode = 0;
    const TSynSymbol* Symbol = nullptr;
    std::vector<std::unique_ptr<TSymbolNode>> Children; // sorted by Char
    std::vector<int16_t> Keys; // the children's Char, side by side for the search

    TSymbolNode* Find(int key) const;
    TSymbolNode* FindOrAdd(int key);
    bool AnyLeftMode1() const; // this node or any below it; walks without recursion
};

struct TFirstCharEntry {
    enum Kind : uint8_t { Word, Delimiter, Symbols };
    Kind kind = Word;
    std::unique_ptr<TSymbolNode> FirstNode;
    std::vector<const TSynSet*> Sets;
    std::vector<int> SetIds;  // scheme-wide ids of Sets, for the run cache
    std::vector<const TSynSymbol*> SetTokens; // the token of each set
    TCharSet Terminators;     // the range's delimiters without any set member
};

struct TPreparedRange {
    std::vector<std::unique_ptr<TSynSymbol>> PreparedSymbols;
    std::unordered_map<std::string, TSynSymbol*> ByText;
    const TSynSymbol* OwnCloseSymbol = nullptr;
    std::unique_ptr<TSynSymbol> WordSymbol;
    std::vector<std::unique_ptr<TSynSymbol>> SetSymbols;
    // Indexed by the folded character; kEolKey is the end of the line.
    std::array<TFirstCharEntry*, 257> FirstCharTable{};
    std::vector<std::unique_ptr<TFirstCharEntry>> OwnedEntries;
    TFirstCharEntry WordEntry;
    TFirstCharEntry DelimiterEntry;
    // The delimiters as compiled: the range's own plus #0, TAB, LF, CR and
    // the blank. Kept apart so a saved scheme still holds what was read.
    TCharSet Delimiters;
    std::array<bool, 256> InWordStartChars{}; // root only; read folded
    // RawTextName of the range's rule when it has the flag: its close symbol
    // is then found by the tokenizer, not by the table.
    std::string RawName;

    TSynSymbol* FindSymbol(const std::string& text) const;
    TSynSymbol* AddSymbol(std::unique_ptr<TSynSymbol> s);
};

// One line as the matcher sees it. A line ends at its length, not at a
// 0x00 byte: every position at or after the length reads as the end.
struct TLineView {
    const unsigned char* Data = nullptr;
    int Len = 0;
    int FirstNonBlank = 0; // first index that is neither blank nor TAB
    bool AtEnd(int p) const { return p >= Len; }
    unsigned char At(int p) const { return p < Len ? Data[p] : 0; }
};

// Per-line cache of set runs, so that a run of characters that are both
// set members and delimiters costs linear time.
struct TSetRunCache {
    struct Run { uint32_t Stamp = 0; int Start = 0; int End = 0; };
    std::vector<Run> Runs;
    uint32_t Stamp = 1;
    void NewLine(size_t setCount)
    {
        if (Runs.size() < setCount)
            Runs.resize(setCount);
        if (++Stamp == 0) {
            for (auto& r : Runs)
                r.Stamp = 0;
            Stamp = 1;
        }
    }
};

// ---- the range ---------------------------------------------------------

class TSynRange : public TSynRule {
public:
    TSynRange(const std::string& openText = {}, const std::string& closeText = {});
    ~TSynRange() override;

    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool value) { caseSensitive_ = value; }
    unsigned char FoldChar(unsigned char c) const
    {
        return (!caseSensitive_ && c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
    }
    std::string FoldText(const std::string& text) const;

    // The range to return to when this range closes (the root's is the
    // root). Set by Prepare and, as the tokenizer enters ranges, by the
    // tokenizer; with LinkDepth and SavedParent it is run-time state.
    mutable TSynRange* Parent = nullptr;
    // How often a link re-entered this range from inside itself, and the
    // parent it had before the first such entry.
    mutable int LinkDepth = 0;
    mutable TSynRange* SavedParent = nullptr;
    std::vector<std::unique_ptr<TSynRange>> Ranges;
    std::vector<std::unique_ptr<TSynKeyList>> KeyLists;
    std::vector<std::unique_ptr<TSynSet>> Sets;
    std::vector<std::unique_ptr<TSynRangeLink>> RangeLinks;
    TSynRangeRule Rule;
    TCharSet Delimiters = DefaultDelimiters();

    void AddRange(std::unique_ptr<TSynRange> r);
    void AddKeyList(std::unique_ptr<TSynKeyList> k);
    void AddSet(std::unique_ptr<TSynSet> s);
    void AddLink(std::unique_ptr<TSynRangeLink> l);
    // Any rule: a range, keyword list or set; anything else throws "!!!".
    void AddRule(std::unique_ptr<TSynRule> rule);
    TSynRange* AddNewRange(const std::string& open, const std::string& close, const QString& name, int32_t color);
    TSynKeyList* AddNewKeyList(const QString& name, int32_t color);
    TSynSet* AddNewSet(const QString& name, const TCharSet& members, int32_t color);
    void DeleteRange(TSynRange* r);
    void DeleteKeyList(TSynKeyList* k);
    void DeleteSet(TSynSet* s);
    int RangeCount() const { return int(Ranges.size()); }
    int KeyListCount() const { return int(KeyLists.size()); }
    int SetCount() const { return int(Sets.size()); }

    void SetDelimiters(const TCharSet& d);
    void SetParents(TSynRange* parent);
    void ResetLinkDepths();
    void ClearRules();
    void ApplyParentColors();

    // Compilation. Prepare(parent) compiles this range and its enabled
    // sub-ranges; `setIds` numbers the sets across the scheme.
    void Prepare(TSynRange* parent);
    void Unprepare();
    bool Prepared() const { return prepared_ != nullptr; }
    const TPreparedRange& Compiled() const { return *prepared_; }
    // Preorder number among the prepared ranges of the scheme; root 0.
    int Id = 0;

private:
    friend class TSynUniSyn;
    void PrepareImpl(TSynRange* parent, bool addOwnClose, int& nextSetId, std::vector<const TSynSet*>& sets,
                     const std::vector<TSynRange*>& inherited);
    void ComputeInWordStartChars();
    bool caseSensitive_ = false;
    std::unique_ptr<TPreparedRange> prepared_;
};

// Matches a token at position `pos` in range `r` through `entry`; moves
// `pos` and sets `token` as the compiled tables say. True when a symbol or
// a set matched.
bool MatchSymbol(const TFirstCharEntry& entry, const TSynRange& r, const TLineView& line, int& pos,
                 const TSynSymbol*& token, TSetRunCache& cache);

// True when a term of range `r` ends right before position `s` of the line
// (blanks between allowed): a word that is no operator keyword, a number,
// a closing bracket, a quote, or a postfix ++ / --.
bool TermBefore(const TSynRange& r, const TLineView& line, int s);

} // namespace zkl
