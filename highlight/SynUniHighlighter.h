#pragma once
// TSynUniSyn: the rule-based highlighter. It owns one rule tree, compiles it
// on demand and tokenizes one line at a time: set the state left by the
// previous line, set the line, pull tokens until the end of the line, read
// the new state. It never knows who draws the tokens.
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "highlight/FoldRegions.h"
#include "highlight/SynUniClasses.h"
#include "highlight/SynUniRules.h"

namespace zkl {

// HTML's rule for the end of a raw-text element (a style or a script): at
// `i` of the `n` bytes `d` stands "</" and `name` (lower case) in any letter
// case, followed by a blank, "/", ">" or the end of `d`.
bool RawEndTagAt(const unsigned char* d, int n, int i, std::string_view name);

class TSynUniSyn : public QObject {
    Q_OBJECT
public:
    explicit TSynUniSyn(QObject* parent = nullptr);
    ~TSynUniSyn() override;

    // ---- the scheme ----
    std::unique_ptr<TSynRange> RootRange;
    TSynInfo Info;
    QString StylesFile;
    QString StyleSchemeName;
    std::shared_ptr<TSynUniStyles> Styles;
    TFoldRegions FoldRegions;
    TSkipRegions SkipRegions;
    int Tag = 0; // the language code of the document
    // The colour variants of a scheme read from the older form, and the
    // one that was applied.
    QStringList Schemes;
    int SchemeIndex = 0;

    // Empties rules, Info and the fold block.
    void Clear();
    // Compiles the tree (the root prepared with itself as parent), numbers
    // the ranges; callers that changed rules call UnprepareAll first.
    void PrepareAll();
    void UnprepareAll();
    bool Prepared() const { return RootRange->Prepared(); }

    // ---- the line protocol ----
    void ResetRange()
    {
        current_ = RootRange.get();
        dyn_ = {};
    }
    const TSynRange* GetRange() const { return current_; }
    void SetRange(const TSynRange* r) { current_ = r ? r : RootRange.get(); }
    // The state of a line as a small integer: the preorder number of the
    // current range among the compiled ranges, 0 for the root. An id the
    // compiled scheme does not have reads as the root.
    int GetRangeId() const { return current_->Id; }
    void SetRangeId(int id);
    // What a line state holds besides the range: the close text a range
    // took from its start (a here-document's label, a quote's delimiter
    // with its nesting and parts) and where a range opened inside another
    // returns to. 0 when there is nothing; ids stay valid until the scheme
    // is compiled again.
    int GetExtraId();
    void SetState(int rangeId, int extraId);
    int RangeCount() const { return int(byId_.size()); }
    const TSynRange* RangeById(int id) const;

    // The line is a run of Windows-1251 bytes; it must stay alive while
    // its tokens are pulled.
    void SetLine(const char* data, int len);
    void SetLine(const std::string& line) { SetLine(line.data(), int(line.size())); }
    // A temporary would be gone before its first token.
    void SetLine(std::string&&) = delete;
    // The same with the line's index: at line 0 every range's parent is
    // set back to the range that holds it and every link depth to 0.
    void SetLine(const char* data, int len, int index);
    void Next();
    bool GetEol() const { return eol_; }
    int GetTokenPos() const { return tokenPos_; }
    int GetTokenLen() const { return run_ - tokenPos_; }
    const TSynSymbol* GetToken() const { return token_; }
    // The range the current token belongs to: an open symbol to the range
    // it opens, a close symbol to the range it closes.
    // The range the token belongs to: an open or close symbol its range's,
    // an open symbol that is also a keyword of the range it stands in (and
    // drawn as that keyword) the latter's, unless it takes its quote along.
    const TSynRange* GetTokenRange() const { return tokenRange_; }
    // The raw-text element (a page's style or script) the tokenizer is in
    // after the current token, or none.
    const TSynRange* GetRawRange() const { return dyn_.Raw; }
    // Whether a line state's extra (GetExtraId) is inside such an element.
    bool ExtraInRawText(int extraId) const
    {
        return extraId > 0 && size_t(extraId) < extras_.size() && extras_[size_t(extraId)].Raw;
    }
    const TSynAttributes& GetTokenAttribute() const { return *token_->Attributes; }

    // Characters a word may hold, for the editor: ASCII only, never the
    // blank, TAB, CR or LF.
    std::string WordCharacters() const;

    QString GetSampleSource() const;
    void SetSampleSource(const QString& text);

    // ---- files ----
    // Reads a scheme. The file is parsed into a new tree that replaces the
    // current one only when the whole read succeeded; otherwise the scheme
    // stays as it was and ESynUniError tells why.
    void LoadFromFile(const QString& path);
    // The same from bytes; a styles file is looked for in `schemeFolder`.
    void LoadFromBytes(const QByteArray& bytes, const QString& schemeFolder = {});
    // The whole file as Windows-1251 bytes; with a rule, that rule's element
    // stands in place of the root range.
    QByteArray SaveToBytes(const TSynRule* rule = nullptr) const;
    // Writes through a temporary file: a failed write leaves the old file
    // whole and throws ESynUniError.
    void SaveToFile(const QString& path, const TSynRule* rule = nullptr) const;

    // A single rule's element (a Range, Keywords or Set) at indent 0.
    static QByteArray GetRuleAsBytes(const TSynRule& rule);
    // Reads a rule element of the rule's own class into it.
    static void LoadRuleFromBytes(TSynRule& rule, const QByteArray& bytes);

signals:
    // The rules changed (a load, a clear): attached editors restyle from
    // line 0.
    void changed();

private:
    void NotifyChanged() { emit changed(); }
    void CloseRange(const TSynRange* r);
    // Back to the range `r` returns to, without the link step of a close.
    void Leave(const TSynRange* r);
    // The range `r` returns to when it closes.
    const TSynRange* ParentOf(const TSynRange* r) const { return r == dyn_.Inside ? dyn_.Return : r->Parent; }
    void EnterLink(const TSynRangeLink& link);
    void EnterRange(const TSynRange* c, TSynRange* s);
    // Reads what range `s` takes from the text after its open symbol; false
    // when the text there does not fit (the symbol then opens nothing).
    bool TakeOpenText(const TSynRange& s);
    // The close text of the current range taken from its start: true when
    // it made the token.
    bool MatchTakenClose(const TSynRange* c);

    struct TDynState {
        const TSynRange* Owner = nullptr; // the range whose close text was taken
        std::string Close;                // its label or closing delimiter
        unsigned char Open = 0;           // the opening bracket, when it nests
        int Depth = 0;
        int PartsLeft = 0;
        bool AwaitDelimiter = false;      // between two bracketed parts
        const TSynRange* Inside = nullptr; // a range opened inside another
        const TSynRange* Return = nullptr; // where it closes back to
        // The raw-text element the text is in, and the script data's escape
        // state (0 none, 1 after "<!--", 2 inside a "<script" after that) at
        // the line's end or, while a server block opened within it holds the
        // element's end tag off, where that block began.
        const TSynRange* Raw = nullptr;
        uint8_t RawEscape = 0;
        bool RawHeld = false;
        const TSynRange* TypeTag = nullptr; // the tag whose script type was read
        // The close token of an end tag whose ">" is still to come, on a
        // line below its name.
        const TSynSymbol* TagTail = nullptr;
        bool Empty() const { return !Owner && !Inside && !Raw && !TypeTag && !TagTail; }
        void ForgetTaken();
        std::string Key() const;
    };
    // The raw-text element's end from `from` on: its end tag's position on
    // this line, where the line is cut for the ranges within it.
    void ScanRaw(int from);
    // Where a raw-text element named `name` ends in [from, to) of the line:
    // the "<" of its end tag, or -1; `escape` is carried along, and
    // `escaped` set when a script's "<!--" is met.
    int FindRawEnd(const std::string& name, int from, int to, uint8_t& escape, bool* escaped = nullptr) const;
    // The end tag at the cut: every range opened within the element closes
    // with it.
    void CloseRaw();
    // After the close of `token_`'s range: the enclosing ranges whose close
    // symbol has the same text close with it.
    void ClosePredecessors();
    TDynState dyn_;
    std::vector<TDynState> extras_{TDynState{}};
    std::unordered_map<std::string, int> extraIds_;
    // A range opened on this line whose text begins on the next one.
    TSynRange* pendingRange_ = nullptr;
    const TSynRange* pendingParent_ = nullptr;
    std::string pendingClose_;

    std::vector<const TSynRange*> byId_;
    size_t setCount_ = 0;

    // tokenizer state
    const TSynRange* current_ = nullptr;
    TLineView line_; // its length is cut at a raw-text element's end tag
    int fullLen_ = 0;
    int rawCut_ = -1;         // that end tag's "<", or -1
    int rawFrom_ = 0;         // where the scan for it began
    uint8_t rawFromEscape_ = 0;
    // The last scan of this line for an end tag that met no escape: where
    // it began, what it found, for which element name.
    int rawMemoFrom_ = -1;
    int rawMemoCut_ = -1;
    const std::string* rawMemoName_ = nullptr;
    int run_ = 0;
    int tokenPos_ = 0;
    const TSynSymbol* token_ = nullptr;
    const TSynRange* tokenRange_ = nullptr;
    bool eol_ = false;
    bool pendingEol_ = false;
    TSetRunCache setCache_;
};

} // namespace zkl
