#pragma once
// The scheme designer's logic, apart from its window: the rule tree as the
// designer shows it (one node a rule), placing and deleting nodes, the
// property pages as values read from and written into a rule, pasting and
// loading rules and schemes, the keyword tools, the attribute panel's
// switches and the small calculations of the window. The window mirrors
// the node tree and calls these; tests drive them without a window.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "highlight/SynUniHighlighter.h"

namespace zkl {

struct TDesignNode {
    TSynRule* Rule = nullptr; // the scheme's rule, borrowed
    TDesignNode* Parent = nullptr;
    std::vector<std::unique_ptr<TDesignNode>> Children;
    int Image = 0; // 0 root, 1 range, 2 keyword list, 3 set
    int Level() const;
    int IndexInParent() const;
};

// Node types of the designer: 1 range, 2 root, 3 keyword list, 4 set, 5 none.
enum TNodeType { ntRange = 1, ntRoot = 2, ntKeyList = 3, ntSet = 4, ntNone = 5 };

// What a clipboard text pastes as, by its first characters (exact case).
enum class TPasteKind { None, Scheme, Range, KeyList, Set };
TPasteKind PasteKindOf(const QByteArray& text);
// The kind of a rule (Range for any range, the root too).
TPasteKind KindOfRule(const TSynRule& rule);

// The clipboard's text as the bytes a rule reads: cut at the first NUL,
// each character through the Windows-1251 table ("?" for what it lacks).
QByteArray ClipboardTextToBytes(const QString& text);
QString BytesToClipboardText(const QByteArray& bytes);

// ---- the property pages as values ---------------------------------------

struct TRootPage {
    bool CaseSensitive = false;
    bool Enabled = true;
    QString Delimiters;
};

struct TRangePage {
    QString From, To; // symbols without their end-of-line mark
    bool FromEol = false, ToEol = false;
    bool Enabled = true, CloseOnWord = false, CloseOnEol = false, CloseParent = false, CaseSensitive = false;
    QString Delimiters;
    // The tag menus: start line 0 none, 1 item 2, 2 item 3; term item 5..8,
    // 0 when none is checked (the modes then stay as they are).
    int OpenStartLine = 0, CloseStartLine = 0;
    int OpenTermItem = 0, CloseTermItem = 0;
    bool operator==(const TRangePage&) const = default;
};

// The checked item 5..8 of a tag menu for a symbol's term modes, and back.
int TermItemOf(const TSynSymbol& s);
void SetTermItem(TSynSymbol& s, int item);

TRootPage RootPageOf(const TSynRange& root);
void WriteRootPage(TSynRange& root, const TRootPage& page);
TRangePage RangePageOf(const TSynRange& r);
void WriteRangePage(TSynRange& r, const TRangePage& page);
// The memo's lines as words and back; the memo has one word a line.
QStringList KeywordLinesOf(const TSynKeyList& k);
// The memo's lines [first, first + count): past the words, empty lines.
QStringList KeywordLinesOf(const TSynKeyList& k, int first, int count);
void WriteKeywordLines(TSynKeyList& k, const QStringList& lines);
QString SetSymbolsOf(const TSynSet& s);
void WriteSetSymbols(TSynSet& s, const QString& text);

// Characters a scheme file cannot hold: the control characters XML 1.0
// has no place for, codes below 32 but TAB, LF and CR (written as
// character references). The designer's fields take them out as they are
// typed or pasted; a keyword line holding one is refused.
bool IsUnsavableSchemeChar(QChar c);
QString WithoutUnsavableChars(const QString& text);
// The refusal of the first line holding such a character, or "".
QString UnsavableCharRefused(const QStringList& lines, const QString& where);

// ---- keyword tools ------------------------------------------------------

// Trimmed of codes 0..32, empty lines dropped, sorted ignoring case in
// Russian collation (stable), the first of lines equal but for case kept.
QStringList SortKeywordLines(const QStringList& lines);
// Only A..Z fold; Cyrillic and every other character stay.
QString LowerCaseAscii(const QString& text);
QString SpacesToLineBreaks(const QString& text);

// ---- the attribute panel ------------------------------------------------

struct TAttrPanel {
    bool ParentFore = false, ParentBack = false;
    bool ParentSwitchesEnabled = true;
    int32_t Fore = 0, Back = 0; // the colours the swatches show
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
    QString Style;
};

// ---- the designer's tree and scheme ------------------------------------

class TSchemeDesign {
public:
    explicit TSchemeDesign(std::shared_ptr<TSynUniSyn> syn);

    TSynUniSyn& Syn() { return *syn_; }
    const std::shared_ptr<TSynUniSyn>& SynPtr() const { return syn_; }
    TDesignNode* RootNode() const { return root_.get(); }

    // The full path of the scheme being edited; empty until one is chosen.
    QString SchemeFile;
    // The dotted extension of the chosen language (".HTML"), for the
    // default fold block.
    QString LangExt;
    // Raised while pages are filled from a rule: page writes do nothing.
    bool Updating = false;

    bool Modified() const { return modified_; }
    // An edit also makes the scheme writable after a load that failed.
    void SetModified(bool flag);
    // Whether Apply and OK may write SchemeFile: after a good load, or
    // once the user edited.
    bool Writable() const { return writable_ && !SchemeFile.isEmpty(); }
    // Edited, but no scheme file chosen to write it to.
    bool NeedsFileName() const { return writable_ && SchemeFile.isEmpty(); }

    // ---- the tree ----
    TDesignNode* FillTree();
    TDesignNode* TreeAddRange(TDesignNode* node, TSynRange* range, int mode);
    TDesignNode* TreeAddKeyList(TDesignNode* node, TSynKeyList* list, int mode);
    TDesignNode* TreeAddSet(TDesignNode* node, TSynSet* set, int mode);
    TDesignNode* TreeAddRule(TDesignNode* node, TSynRule* rule, int mode);
    int GetNodeType(const TDesignNode* node) const;
    // The range a node's rule is (none for a list or a set).
    static TSynRange* RangeOf(const TDesignNode* node);
    // The attributes of the rule of the node's parent; none at the root.
    static const TSynAttributes* ParentAttributes(const TDesignNode* node);

    // New rules named "New" inside the node's range; none for other nodes.
    TDesignNode* AddingRange(TDesignNode* node);
    TDesignNode* AddingKeyWord(TDesignNode* node);
    TDesignNode* AddingSet(TDesignNode* node);
    // Everything below the node goes; the node and its rule go too unless
    // it is the root or keepNode is set.
    void DeleteNode(TDesignNode* node, bool keepNode);
    // Makes a new rule take its parent's colours.
    static void SetDefaultAttributes(TDesignNode* node);

    // ---- page write-back: false (nothing written) while Updating ----
    bool RootChange(TDesignNode* selected, const TRootPage& page);
    // A page whose symbols break the bounds is refused with `error`.
    bool RangeChange(TDesignNode* selected, const TRangePage& page, QString* error = nullptr);
    // Why the page cannot be written into the range, or "".
    QString RangePageRefused(const TSynRange& r, const TRangePage& page) const;
    // Lines that break the bounds on symbols are refused with `error`.
    bool KeywordsChange(TDesignNode* selected, bool enabled, const QStringList& lines, QString* error = nullptr);
    // One edit of the memo: its lines [first, first + removed) became
    // `lines`; `trailing` tells whether the memo ended in an empty line
    // before the edit (a last empty line makes no word). Only the lines
    // given are read and checked, so a key costs the same in a list of any
    // length. False, with the list as it was, when refused (`error`) or
    // when the span lies outside the list.
    bool KeywordLinesEdit(TDesignNode* selected, bool enabled, int first, int removed, const QStringList& lines,
                          bool trailing, QString* error = nullptr);
    // Lines the memo's edits have read into words since the design was
    // made; what a test counts.
    qint64 KeywordLinesRead() const { return keywordLinesRead_; }
    // The bytes of all the scheme's symbols, kept up to date by the memo's
    // edits and counted again after any other change.
    qint64 SchemeSymbolBytes() const;
    bool SetChange(TDesignNode* selected, bool enabled, const QString& symbols);

    // ---- attribute panel ----
    // What the panel shows for a node; the root's parent flags are cleared.
    TAttrPanel AttrPanelOf(TDesignNode* node);
    // Writes the panel into the node's rule; the panel's switches and
    // swatches are updated as the user's choice implies. False while
    // Updating or when the node holds no rule.
    bool SetAttributes(TDesignNode* node, TAttrPanel& panel);
    // After the styles list was replaced: the rules that name one of its
    // styles take it, as they would when the saved scheme is read back.
    void ApplyStyles();

    // ---- clipboard and files ----
    // Paste: the text is read into a new rule first; nothing changes when
    // it holds no rule of a known kind or does not read. The new node, or
    // none. `error` receives a reader's message.
    TDesignNode* PasteInside(TDesignNode* selected, const QByteArray& text, QString* error = nullptr);
    TDesignNode* PasteNextTo(TDesignNode* selected, const QByteArray& text, QString* error = nullptr);
    // The whole scheme from the text (a scheme file, or one range as the
    // root); false with the scheme unchanged when it does not read.
    bool PasteAndReplaceRoot(const QByteArray& text, QString* error = nullptr);
    // The node's rule is replaced by the rule of its own kind in the text
    // (a range node also takes a scheme's root range).
    bool ReplaceRule(TDesignNode* node, const QByteArray& text, QString* error = nullptr);
    // A rule file into the node's rule; throws ESynUniError and changes
    // nothing on failure.
    void LoadRuleFromFile(TDesignNode* node, const QString& path);
    // A scheme (".hlr", ".hgl") or another editor's syntax file into the
    // scheme; throws ESynUniError ("... Bad file extension!") and changes
    // nothing on failure. The tree is refilled on success. Gives what the
    // reading changed of a syntax file's text (bad bytes, characters made
    // "?"), a line a kind; none for a scheme file.
    QStringList LoadSchemeFromFile(const QString& path);
    // The scheme of a language chosen in the chooser. On failure the
    // designer holds an empty scheme that is not written back until the
    // user edits it; the loader's message is thrown on.
    void LoadChosenScheme(const QString& path);
    // The scheme, or one rule in place of its root range, into a file with
    // the default fold block of the language where the scheme has none.
    // The bytes are read back first: what the program could not read is
    // refused (ESynUniError) and the file keeps its bytes.
    void SaveToFile(const QString& path, const TSynRule* rule = nullptr) const;
    // Those bytes, read back; throws ESynUniError when they do not read.
    QByteArray FileBytes(const TSynRule* rule, const QString& path) const;
    // Apply's write: SchemeFile when writable; false when nothing written.
    bool WriteSchemeFile(QString* error);

    // Recompiles the scheme; attached editors restyle from line 0.
    void TotalUpdate();
    // Called after a page or the attribute panel wrote into a rule, in
    // place of TotalUpdate, so the window can put off recompiling while
    // the user types (rules are only changed in place then, none is
    // freed, so the compiled form stays safe to read). None recompiles.
    std::function<void()> OnPageWritten;

private:
    // `symbolBytes`: the scheme's symbol bytes after the write, when known.
    void PageWritten(qint64 symbolBytes = -1);
    TDesignNode* PlaceNode(TDesignNode* parent, TSynRule* rule, int image, int mode, TDesignNode* node);
    void ReplaceRuleObject(TDesignNode* node, std::unique_ptr<TSynRule> rule);
    // Throws ESynUniError when the rule, standing at `depth` in place of
    // `replaced` (or added), would break the scheme's bounds.
    void CheckFits(const TSynRule& rule, int depth, const TSynRule* replaced) const;
    template <class Rule, class Add>
    TDesignNode* AddNew(TDesignNode* node, Add add);
    TDesignNode* PasteRule(TDesignNode* target, TDesignNode* at, int mode, const QByteArray& text, QString* error);

    std::shared_ptr<TSynUniSyn> syn_;
    std::unique_ptr<TDesignNode> root_;
    mutable qint64 symbolBytes_ = -1; // -1: to be counted
    qint64 keywordLinesRead_ = 0;
    bool modified_ = false;
    bool writable_ = false;
};

// Reads a rule of the text's own kind into a new rule; none when the text
// holds no known kind. Throws ESynUniError when it does not read.
std::unique_ptr<TSynRule> RuleFromText(const QByteArray& text, TPasteKind kind);

// ---- the window's small calculations -------------------------------------

struct TSchemeChoice {
    QString Name; // the file name before its first ".", upper-cased
    QString Path;
};
// The scheme files (".hlr" in any case) of a folder, sorted by name.
QList<TSchemeChoice> SchemeChoices(const QString& folder);
// The item for a document's language code: its language name ("HTML" for
// code 0), else the first item; -1 for an empty list.
int ChoiceForLanguage(const QList<TSchemeChoice>& items, int langCode);

// The design's filter ("desc|patterns|desc|patterns") as Qt name filters,
// each description followed by its patterns in parentheses.
QStringList QtNameFilters(const QString& designFilter);

// The sample splitter's snap: 0..18 -> 0, 19..29 -> 19, 200..220 -> 210.
int SnapTopHeight(int height);

// The lines of the scheme information box, each ended by CR LF.
QString SchemeInfoText(const TSynInfo& info);

} // namespace zkl
