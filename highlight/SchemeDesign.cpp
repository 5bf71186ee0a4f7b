/*
 * Edits a syntax scheme through a tree of nodes that mirrors its rules: page values are read from
 * a rule, checked and written back, and rules are added, deleted, pasted, replaced, loaded and
 * saved. Nodes hold plain pointers into rules the scheme owns, so replacing the rule tree calls
 * for new nodes. Structural edits drop the compiled tables, change the rules, then run TotalUpdate
 * to compile again and signal the change. Page edits end in PageWritten, which hands over to a
 * callback when one is set. A cached count of symbol bytes saves walking the tree for repeated
 * edits.
 */
#include "highlight/SchemeDesign.h"
#include "highlight/RuleBounds.h"
#include "highlight/SynUniImport.h"

#include <QCollator>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>

#include "highlight/LangCodes.h"

namespace zkl {

namespace {

const QString kDesigner = QStringLiteral("TfmDesigner");

// A symbol whose last byte is zero carries the end-of-line mark. The mark is split off into `eol`
// so that the page text does not contain it, and WriteRangePage appends it again. "ab" plus a zero
// byte gives "ab" and true; an empty text gives false.
std::string WithoutEol(const std::string& text, bool& eol)
{
    eol = !text.empty() && text.back() == '\0';
    return eol ? text.substr(0, text.size() - 1) : text;
}

int ImageOf(const TSynRule* rule)
{
    if (dynamic_cast<const TSynRange*>(rule))
        return 1;
    if (dynamic_cast<const TSynKeyList*>(rule))
        return 2;
    if (dynamic_cast<const TSynSet*>(rule))
        return 3;
    throw ESynUniError(kDesigner + QStringLiteral(".SetNodeData - Unknown rule to set node!"));
}

// Cuts characters with codes up to 32 from both ends, control characters included, and leaves
// those inside alone. A line made up wholly of them comes back empty, since the second loop stops
// at `a`.
QString TrimControls(const QString& s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && s[a].unicode() <= 32)
        ++a;
    while (b > a && s[b - 1].unicode() <= 32)
        --b;
    return s.mid(a, b - a);
}

} // namespace

// Counts the steps up to the root, so the root is 0. For a range node this equals the depth used
// by CheckRuleBounds; a list node stands one level higher in number than there, because the walk
// gives a list its owner's depth.
int TDesignNode::Level() const
{
    int n = 0;
    for (const TDesignNode* p = Parent; p; p = p->Parent)
        ++n;
    return n;
}

// The root answers 0, and a node that its parent does not hold answers -1, so a caller using the
// result as a position has to handle both.
int TDesignNode::IndexInParent() const
{
    if (!Parent)
        return 0;
    for (size_t i = 0; i < Parent->Children.size(); ++i)
        if (Parent->Children[i].get() == this)
            return int(i);
    return -1;
}

TPasteKind KindOfRule(const TSynRule& rule)
{
    if (dynamic_cast<const TSynRange*>(&rule))
        return TPasteKind::Range;
    if (dynamic_cast<const TSynKeyList*>(&rule))
        return TPasteKind::KeyList;
    if (dynamic_cast<const TSynSet*>(&rule))
        return TPasteKind::Set;
    return TPasteKind::None;
}

// Compares the very first bytes, case included, so text with leading blanks or an XML declaration
// counts as None. The match covers just the start of the tag; whether the rest can be read shows
// later, in RuleFromText.
TPasteKind PasteKindOf(const QByteArray& text)
{
    if (text.startsWith("<UniHighlighter"))
        return TPasteKind::Scheme;
    if (text.startsWith("<Range"))
        return TPasteKind::Range;
    if (text.startsWith("<Keywords"))
        return TPasteKind::KeyList;
    if (text.startsWith("<Set"))
        return TPasteKind::Set;
    return TPasteKind::None;
}

// The text ends at its first zero character and the rest is dropped; BytesToClipboardText cuts in
// the same way going back.
QByteArray ClipboardTextToBytes(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    const std::string bytes = SchemeTextToBytes(nul < 0 ? text : text.left(nul));
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

QString BytesToClipboardText(const QByteArray& bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    return SchemeBytesToText(nul < 0 ? bytes : bytes.left(nul));
}

// ---- pages ---------------------------------------------------------------

int TermItemOf(const TSynSymbol& s)
{
    // Any mode other than 1 counts as off for that side. Item 5 is both sides, 7 the left alone, 6
    // the right alone and 8 neither. Left 1 with right 2 gives 7, and SetTermItem turns 7 back
    // into the same pair.
    const bool l = s.LeftTermMode == 1, r = s.RightTermMode == 1;
    if (l && r)
        return 5;
    if (l)
        return 7;
    if (r)
        return 6;
    return 8;
}

// An item outside 5 to 8 leaves both modes as they were. A side whose mode was neither 1 nor 2
// becomes 2 once the symbol has been read into an item and written back.
void SetTermItem(TSynSymbol& s, int item)
{
    switch (item) {
    case 5: s.LeftTermMode = 1, s.RightTermMode = 1; break;
    case 6: s.LeftTermMode = 2, s.RightTermMode = 1; break;
    case 7: s.LeftTermMode = 1, s.RightTermMode = 2; break;
    case 8: s.LeftTermMode = 2, s.RightTermMode = 2; break;
    default: break;
    }
}

TRootPage RootPageOf(const TSynRange& root)
{
    TRootPage p;
    p.CaseSensitive = root.CaseSensitive();
    p.Enabled = root.Enabled;
    p.Delimiters = BytesToQString(CharSetToStr(root.Delimiters));
    return p;
}

void WriteRootPage(TSynRange& root, const TRootPage& page)
{
    root.SetCaseSensitive(page.CaseSensitive);
    root.Enabled = page.Enabled;
    // Exactly the characters typed; the sub-ranges keep theirs.
    root.Delimiters = StrToCharSet(SchemeTextToBytes(page.Delimiters));
}

TRangePage RangePageOf(const TSynRange& r)
{
    TRangePage p;
    p.From = BytesToQString(WithoutEol(r.Rule.OpenSymbol.Text, p.FromEol));
    p.To = BytesToQString(WithoutEol(r.Rule.CloseSymbol.Text, p.ToEol));
    p.Enabled = r.Enabled;
    p.CloseOnWord = r.Rule.CloseOnTerm;
    p.CloseOnEol = r.Rule.CloseOnEol;
    p.CloseParent = r.Rule.AllowPredClose;
    p.CaseSensitive = r.CaseSensitive();
    p.Delimiters = BytesToQString(CharSetToStr(r.Delimiters));
    // Values other than 1 and 2 show as 0, so writing the page back also brings an odd value to 0.
    p.OpenStartLine = r.Rule.OpenSymbol.StartLine == 1 ? 1 : r.Rule.OpenSymbol.StartLine == 2 ? 2 : 0;
    p.CloseStartLine = r.Rule.CloseSymbol.StartLine == 1 ? 1 : r.Rule.CloseSymbol.StartLine == 2 ? 2 : 0;
    p.OpenTermItem = TermItemOf(r.Rule.OpenSymbol);
    p.CloseTermItem = TermItemOf(r.Rule.CloseSymbol);
    return p;
}

// Writes without checking anything: RangeChange runs RangePageRefused first, and another caller
// has to do the same. The end-of-line mark goes after the converted text, as the last byte, which
// is where WithoutEol looks for it.
void WriteRangePage(TSynRange& r, const TRangePage& page)
{
    r.Rule.OpenSymbol.Text = SchemeTextToBytes(page.From);
    if (page.FromEol)
        r.Rule.OpenSymbol.Text.push_back('\0');
    r.Rule.CloseSymbol.Text = SchemeTextToBytes(page.To);
    if (page.ToEol)
        r.Rule.CloseSymbol.Text.push_back('\0');
    r.Enabled = page.Enabled;
    r.Rule.CloseOnTerm = page.CloseOnWord;
    r.Rule.CloseOnEol = page.CloseOnEol;
    r.Rule.AllowPredClose = page.CloseParent;
    r.SetCaseSensitive(page.CaseSensitive);
    r.Delimiters = StrToCharSet(SchemeTextToBytes(page.Delimiters));
    r.Rule.OpenSymbol.StartLine = uint8_t(page.OpenStartLine);
    r.Rule.CloseSymbol.StartLine = uint8_t(page.CloseStartLine);
    SetTermItem(r.Rule.OpenSymbol, page.OpenTermItem);
    SetTermItem(r.Rule.CloseSymbol, page.CloseTermItem);
}

QStringList KeywordLinesOf(const TSynKeyList& k)
{
    QStringList lines;
    for (const auto& w : k.Words)
        lines << BytesToQString(w);
    return lines;
}

// Gives `count` lines whatever the list holds, with an empty line for a position outside it. For
// the words a, b with `first` 1 and `count` 3 the result is b and two empty lines.
QStringList KeywordLinesOf(const TSynKeyList& k, int first, int count)
{
    QStringList lines;
    for (int i = first; i < first + count; ++i)
        lines << (i >= 0 && size_t(i) < k.Words.size() ? BytesToQString(k.Words[size_t(i)]) : QString());
    return lines;
}

// Empty lines and duplicates are stored as they come; this step filters nothing.
void WriteKeywordLines(TSynKeyList& k, const QStringList& lines)
{
    k.Words.clear();
    for (const auto& l : lines)
        k.Words.push_back(SchemeTextToBytes(l));
}

QString SetSymbolsOf(const TSynSet& s) { return BytesToQString(CharSetToStr(s.Symbols)); }

void WriteSetSymbols(TSynSet& s, const QString& text) { s.Symbols = StrToCharSet(SchemeTextToBytes(text)); }

// Tab, line feed and carriage return are the codes below 0x20 that pass. A zero character is
// refused like the others, so a keyword typed as text cannot contain one.
bool IsUnsavableSchemeChar(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r';
}

QString WithoutUnsavableChars(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!IsUnsavableSchemeChar(c))
            out += c;
    return out;
}

// Stops at the first such character. The quoted word is cut to 40 characters and stripped of
// control characters so that the message stays printable, and the number tells which one was
// found.
QString UnsavableCharRefused(const QStringList& lines, const QString& where)
{
    for (const QString& l : lines)
        for (const QChar c : l)
            if (IsUnsavableSchemeChar(c))
                return where
                    + QStringLiteral(" - слово \"%1\" содержит управляющий символ с кодом %2, который файл схемы не "
                                     "может хранить")
                          .arg(WithoutUnsavableChars(l.left(40)))
                          .arg(c.unicode());
    return {};
}

// ---- keyword tools -----------------------------------------------------

QStringList SortKeywordLines(const QStringList& lines)
{
    // Trims each line, drops the blank ones, sorts without regard to case and keeps the first
    // spelling of each word. The lines "end", " Begin ", "END" become "Begin", "end": the stable
    // sort leaves "end" ahead of "END", and the set then rejects the latter.
    QStringList kept;
    for (const auto& l : lines) {
        const QString t = TrimControls(l);
        if (!t.isEmpty())
            kept << t;
    }
    // A fixed collation, so the order does not depend on the locale the
    // program was started in: the common one, Latin before Cyrillic, as
    // the Russian system sort of the original keyword lists had it (the
    // Russian tailoring would put Cyrillic first).
    QCollator collator{QLocale(QLocale::English, QLocale::UnitedStates)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(kept.begin(), kept.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    QStringList out;
    QSet<QString> seen;
    for (const auto& l : kept) {
        // The folded word is looked up in a set rather than compared with the previous line, so
        // duplicates are found even where the collation does not place them side by side.
        const QString key = l.toCaseFolded();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out << l;
    }
    return out;
}

// Shifts A to Z by 32 and leaves letters outside ASCII alone, so "FOR Ж" becomes "for Ж".
QString LowerCaseAscii(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(char16_t(c.unicode() + 32));
    return out;
}

// Each space turns into its own break, so two spaces in a row leave an empty line between the
// words.
QString SpacesToLineBreaks(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char(' '), QLatin1Char('\n'));
    return out;
}

// ---- the design ----------------------------------------------------------

TSchemeDesign::TSchemeDesign(std::shared_ptr<TSynUniSyn> syn) : syn_(std::move(syn)) {}

// Raising the flag also makes the scheme writable, which is how a scheme that failed to load can
// be saved once it has been edited. Clearing the flag leaves writable_ as it is.
void TSchemeDesign::SetModified(bool flag)
{
    modified_ = flag;
    if (flag)
        writable_ = true;
}

// Frees the old nodes, so node pointers held elsewhere are dead afterwards. The byte count is
// forgotten as well, because the root range may now be a different tree.
TDesignNode* TSchemeDesign::FillTree()
{
    symbolBytes_ = -1;
    root_.reset();
    return TreeAddRange(nullptr, syn_->RootRange.get(), 0);
}

// Mode 0 adds a child to `parent`, mode 1 puts the new node in front of `node` among its siblings,
// and mode 2 reuses `node` for another rule and drops its children. Mode 2 keeps the node object,
// so pointers to it stay valid. Without a parent, modes 0 and 1 make the new node the root, which
// frees the tree that stood there.
TDesignNode* TSchemeDesign::PlaceNode(TDesignNode* parent, TSynRule* rule, int image, int mode, TDesignNode* node)
{
    if (mode == 2) {
        node->Rule = rule;
        node->Image = image;
        node->Children.clear();
        return node;
    }
    auto n = std::make_unique<TDesignNode>();
    n->Rule = rule;
    n->Image = image;
    TDesignNode* raw = n.get();
    if (!parent) {
        // A node at level 0: the root node.
        n->Image = 0;
        root_ = std::move(n);
        return raw;
    }
    n->Parent = parent;
    auto& kids = parent->Children;
    size_t at = kids.size();
    if (mode == 1) {
        // An index of -1 would turn into a huge offset as size_t, so it is raised to 0 first.
        at = size_t(std::max(0, node->IndexInParent()));
    } else if (image == 2) {
        // Keyword lists before the first set or sub-range.
        for (size_t i = 0; i < kids.size(); ++i)
            if (kids[i]->Image == 1 || kids[i]->Image == 3) {
                at = i;
                break;
            }
    } else if (image == 3) {
        // Sets go in front of the first sub-range, so children read as lists, sets, ranges. Adding
        // a set to list, list, range puts it at position 2. A sub-range has no branch of its own
        // and lands at the end.
        for (size_t i = 0; i < kids.size(); ++i)
            if (kids[i]->Image == 1) {
                at = i;
                break;
            }
    }
    kids.insert(kids.begin() + qsizetype(at), std::move(n));
    return raw;
}

// Places the range's node, then descends into its contents. `mode` applies to the top node alone;
// what lies below is appended with mode 0. In mode 2 PlaceNode has already cleared the old
// children, so nothing appears twice.
TDesignNode* TSchemeDesign::TreeAddRange(TDesignNode* node, TSynRange* range, int mode)
{
    TDesignNode* parent = mode == 1 ? (node ? node->Parent : nullptr) : node;
    if (mode == 2 && !node)
        return nullptr;
    TDesignNode* n = PlaceNode(parent, range, 1, mode, node);
    if (n->Level() == 0)
        n->Image = 0;
    for (const auto& k : range->KeyLists)
        TreeAddKeyList(n, k.get(), 0);
    for (const auto& s : range->Sets)
        TreeAddSet(n, s.get(), 0);
    for (const auto& r : range->Ranges)
        TreeAddRange(n, r.get(), 0);
    return n;
}

TDesignNode* TSchemeDesign::TreeAddKeyList(TDesignNode* node, TSynKeyList* list, int mode)
{
    if (!node)
        return nullptr;
    return PlaceNode(mode == 1 ? node->Parent : node, list, 2, mode, node);
}

TDesignNode* TSchemeDesign::TreeAddSet(TDesignNode* node, TSynSet* set, int mode)
{
    if (!node)
        return nullptr;
    return PlaceNode(mode == 1 ? node->Parent : node, set, 3, mode, node);
}

TDesignNode* TSchemeDesign::TreeAddRule(TDesignNode* node, TSynRule* rule, int mode)
{
    if (auto* r = dynamic_cast<TSynRange*>(rule))
        return TreeAddRange(node, r, mode);
    if (auto* k = dynamic_cast<TSynKeyList*>(rule))
        return TreeAddKeyList(node, k, mode);
    if (auto* s = dynamic_cast<TSynSet*>(rule))
        return TreeAddSet(node, s, mode);
    throw ESynUniError(kDesigner + QStringLiteral(".TreeAddRule - Unknown rule to add!"));
}

// The root is a range like the others and is told apart by its level. RootChange and RangeChange
// rely on this to write the page that fits the node.
int TSchemeDesign::GetNodeType(const TDesignNode* node) const
{
    if (!node || !node->Rule)
        return ntNone;
    if (dynamic_cast<const TSynRange*>(node->Rule))
        return node->Level() == 0 ? ntRoot : ntRange;
    if (dynamic_cast<const TSynKeyList*>(node->Rule))
        return ntKeyList;
    if (dynamic_cast<const TSynSet*>(node->Rule))
        return ntSet;
    return ntNone;
}

TSynRange* TSchemeDesign::RangeOf(const TDesignNode* node)
{
    return node ? dynamic_cast<TSynRange*>(node->Rule) : nullptr;
}

const TSynAttributes* TSchemeDesign::ParentAttributes(const TDesignNode* node)
{
    if (!node || !node->Parent || !node->Parent->Rule)
        return nullptr;
    return node->Parent->Rule->Attributes.get();
}

// Works on a copy and then swaps the pointer, because the attributes object may be shared with
// other rules through a style. With a parent, the shown and the own colours both start as the
// parent's, so switching the parent's colours off later brings no sudden change. Without one, the
// copy keeps its colours.
void TSchemeDesign::SetDefaultAttributes(TDesignNode* node)
{
    if (!node || !node->Rule)
        return;
    const TSynAttributes* p = ParentAttributes(node);
    auto a = std::make_shared<TSynAttributes>(*node->Rule->Attributes);
    a->ParentForeground = a->ParentBackground = true;
    if (p) {
        a->Foreground = a->OwnForeground = p->Foreground;
        a->Background = a->OwnBackground = p->Background;
    }
    a->Style = 0;
    node->Rule->Attributes = a;
}

// A new rule named "New" appended to the node's range, with its node.
template <class Rule, class Add>
TDesignNode* TSchemeDesign::AddNew(TDesignNode* node, Add add)
{
    TSynRange* range = RangeOf(node);
    if (!range)
        return nullptr;
    // Tested before anything is changed. The new range stands one level below `node`: under level
    // 99 it gets level 100 and passes, under level 100 it is refused. Lists and sets open no
    // further level and are not tested.
    if (std::is_same_v<Rule, TSynRange> && node->Level() + 1 > kMaxRangeDepth)
        throw ESynUniError(kDesigner + QStringLiteral(".AddingRange - ") + TooDeepText());
    syn_->UnprepareAll();
    auto rule = std::make_unique<Rule>();
    rule->Name = QStringLiteral("New");
    // Taken before ownership moves into the range, since the node needs the pointer afterwards.
    Rule* raw = rule.get();
    (range->*add)(std::move(rule));
    TDesignNode* n = TreeAddRule(node, raw, 0);
    if (!syn_->Schemes.isEmpty())
        SetDefaultAttributes(n);
    // Nothing reads a half-compiled tree.
    TotalUpdate();
    return n;
}

TDesignNode* TSchemeDesign::AddingRange(TDesignNode* node)
{
    // Without a node, this renames the scheme's root range and gives it a bare root node. Rules
    // the range already holds get no nodes here, whereas FillTree makes them.
    if (!node) {
        syn_->RootRange->Name = QStringLiteral("Root");
        root_.reset();
        return PlaceNode(nullptr, syn_->RootRange.get(), 0, 0, nullptr);
    }
    return AddNew<TSynRange>(node, &TSynRange::AddRange);
}

TDesignNode* TSchemeDesign::AddingKeyWord(TDesignNode* node)
{
    return AddNew<TSynKeyList>(node, &TSynRange::AddKeyList);
}

TDesignNode* TSchemeDesign::AddingSet(TDesignNode* node)
{
    return AddNew<TSynSet>(node, &TSynRange::AddSet);
}

// Works from the bottom up: the loop deletes the first child until none is left, and it ends
// because each inner call takes its own node out of the parent. With `keepNode`, or on the root,
// the contents go but the node and its rule stay.
void TSchemeDesign::DeleteNode(TDesignNode* node, bool keepNode)
{
    if (!node)
        return;
    // The compiled tables point into the rules: drop them first.
    syn_->UnprepareAll();
    std::function<void(TDesignNode*, bool)> del = [&](TDesignNode* n, bool keep) {
        while (!n->Children.empty())
            del(n->Children.front().get(), false);
        if (keep || n->Rule == syn_->RootRange.get() || !n->Parent)
            return;
        TDesignNode* parent = n->Parent;
        TSynRange* range = RangeOf(parent);
        // The node goes first, then its rule.
        TSynRule* rule = n->Rule;
        auto& kids = parent->Children;
        const int at = n->IndexInParent();
        if (at >= 0)
            kids.erase(kids.begin() + at);
        if (!range)
            return;
        if (auto* r = dynamic_cast<TSynRange*>(rule))
            range->DeleteRange(r);
        else if (auto* k = dynamic_cast<TSynKeyList*>(rule))
            range->DeleteKeyList(k);
        else if (auto* s = dynamic_cast<TSynSet*>(rule))
            range->DeleteSet(s);
    };
    del(node, keepNode);
    TotalUpdate();
}

// ---- page write-back -----------------------------------------------------

bool TSchemeDesign::RootChange(TDesignNode* selected, const TRootPage& page)
{
    // While Updating is set nothing is written and the result is false. The other page writers
    // open with the same guard.
    if (Updating || !selected)
        return false;
    if (GetNodeType(selected) == ntRoot) {
        WriteRootPage(*RangeOf(selected), page);
    }
    PageWritten(symbolBytes_); // no symbol changed
    SetModified(true);
    return true;
}

QString TSchemeDesign::RangePageRefused(const TSynRange& r, const TRangePage& page) const
{
    // The symbols as they would be written, end-of-line mark included: a
    // reader refuses a scheme with a longer one, so the field does first.
    const QString where = kDesigner + QStringLiteral(".RangeChange");
    std::string open = SchemeTextToBytes(page.From), close = SchemeTextToBytes(page.To);
    if (page.FromEol)
        open.push_back('\0');
    if (page.ToEol)
        close.push_back('\0');
    QString refused = SymbolTooLong(open, where);
    if (refused.isEmpty())
        refused = SymbolTooLong(close, where);
    if (refused.isEmpty()) {
        // The old pair of symbols leaves the sum and the new pair enters it: with 1000 bytes in
        // the scheme, an old pair of 4 and a new pair of 7, the total is 1003. The range must
        // belong to this scheme, or the subtraction makes no sense.
        const qint64 total = SchemeSymbolBytes() - qint64(r.Rule.OpenSymbol.Text.size())
            - qint64(r.Rule.CloseSymbol.Text.size()) + qint64(open.size() + close.size());
        if (total > kMaxSchemeSymbolBytes)
            refused = where + QStringLiteral(" - ") + TooManySymbolBytesText();
    }
    return refused;
}

// A refused page changes nothing and puts the reason into `error`. When Updating is set or no node
// is given, the result is false as well, but `error` is left untouched.
bool TSchemeDesign::RangeChange(TDesignNode* selected, const TRangePage& page, QString* error)
{
    if (Updating || !selected)
        return false;
    if (GetNodeType(selected) == ntRange) {
        TSynRange& r = *RangeOf(selected);
        const QString refused = RangePageRefused(r, page);
        if (!refused.isEmpty()) {
            if (error)
                *error = refused;
            return false;
        }
        // Measured before the write, since WriteRangePage replaces the very texts counted here.
        // Adding the new pair afterwards keeps the cached sum right without another walk of the
        // tree.
        const qint64 others = SchemeSymbolBytes() - qint64(r.Rule.OpenSymbol.Text.size() + r.Rule.CloseSymbol.Text.size());
        WriteRangePage(r, page);
        symbolBytes_ = others + qint64(r.Rule.OpenSymbol.Text.size() + r.Rule.CloseSymbol.Text.size());
    }
    PageWritten(symbolBytes_);
    SetModified(true);
    return true;
}

// Replaces the whole list at once, where KeywordLinesEdit handles a span of it. The enabled flag
// and the words are written after the last check, so a refusal leaves both as they were.
bool TSchemeDesign::KeywordsChange(TDesignNode* selected, bool enabled, const QStringList& lines, QString* error)
{
    if (Updating || !selected)
        return false;
    if (auto* k = dynamic_cast<TSynKeyList*>(selected->Rule)) {
        // The words are checked before they replace the list's.
        const QString where = kDesigner + QStringLiteral(".KeywordsChange");
        QString refused = SymbolTooLong(lines, where);
        if (refused.isEmpty())
            refused = UnsavableCharRefused(lines, where);
        if (refused.isEmpty()) {
            qint64 total = SymbolBytes(*syn_->RootRange) - SymbolBytes(*k);
            for (const auto& l : lines)
                total += l.size();
            if (total > kMaxSchemeSymbolBytes)
                refused = where + QStringLiteral(" - ") + TooManySymbolBytesText();
        }
        if (!refused.isEmpty()) {
            if (error)
                *error = refused;
            return false;
        }
        k->Enabled = enabled;
        WriteKeywordLines(*k, lines);
    }
    PageWritten();
    SetModified(true);
    return true;
}

// Replaces `removed` lines from `first` on with `lines`. `trailing` says that the memo shows one
// empty line more than the list has words, and a span may cover that line too: for a, b, c with
// `trailing`, `first` 3 and `removed` 1 are valid.
bool TSchemeDesign::KeywordLinesEdit(TDesignNode* selected, bool enabled, int first, int removed,
                                     const QStringList& lines, bool trailing, QString* error)
{
    if (Updating || !selected)
        return false;
    auto* k = dynamic_cast<TSynKeyList*>(selected->Rule);
    if (!k)
        return KeywordsChange(selected, enabled, lines, error);
    auto& words = k->Words;
    const size_t memoLines = words.size() + (trailing ? 1 : 0);
    // The signs are tested first, because a negative number converted to size_t would become huge.
    // A span that reaches past the memo's end is turned down without an error text.
    if (first < 0 || removed < 0 || size_t(first) + size_t(removed) > memoLines)
        return false;
    const QString where = kDesigner + QStringLiteral(".KeywordsChange");
    QString refused = SymbolTooLong(lines, where);
    if (refused.isEmpty())
        refused = UnsavableCharRefused(lines, where);
    std::vector<std::string> put;
    put.reserve(size_t(lines.size()));
    qint64 delta = 0;
    for (const auto& l : lines) {
        put.push_back(SchemeTextToBytes(l));
        delta += qint64(put.back().size());
    }
    keywordLinesRead_ += lines.size();
    // Stops at the end of the words, as the memo's extra line is not in the list yet and has no
    // bytes to subtract. Replacing b with x, y in a, b, c gives a delta of 2 - 1 = 1.
    for (size_t i = size_t(first); i < size_t(first + removed) && i < words.size(); ++i)
        delta -= qint64(words[i].size());
    const qint64 total = SchemeSymbolBytes() + delta;
    if (refused.isEmpty() && total > kMaxSchemeSymbolBytes)
        refused = where + QStringLiteral(" - ") + TooManySymbolBytesText();
    if (!refused.isEmpty()) {
        if (error)
            *error = refused;
        return false;
    }
    // The memo's last empty line stands in the list while the span is
    // replaced, and one such line at the end goes again after.
    if (trailing)
        words.emplace_back();
    // Lines present on both sides are overwritten in place, and the surplus is then erased or
    // inserted. In a, b, c with `first` 1, `removed` 1 and the lines x, y, x replaces b and y goes
    // in at position 2, giving a, x, y, c. Words after the span are shifted in a single step,
    // which matters in long lists.
    const size_t both = std::min(size_t(removed), put.size());
    std::move(put.begin(), put.begin() + qsizetype(both), words.begin() + first);
    if (size_t(removed) > both)
        words.erase(words.begin() + first + qsizetype(both), words.begin() + first + removed);
    else
        words.insert(words.begin() + first + qsizetype(both), std::make_move_iterator(put.begin() + qsizetype(both)),
                     std::make_move_iterator(put.end()));
    // Runs whether or not `trailing` was set, and takes off one empty line at most, so a second
    // one stays as an empty word.
    if (!words.empty() && words.back().empty())
        words.pop_back();
    k->Enabled = enabled;
    PageWritten(total); // the other rules did not change
    SetModified(true);
    return true;
}

// A negative value means not counted yet, and the walk then runs once. Code that changes symbols
// has to hand the new sum to PageWritten or go through TotalUpdate, or later limit checks would
// work with a stale number.
qint64 TSchemeDesign::SchemeSymbolBytes() const
{
    if (symbolBytes_ < 0)
        symbolBytes_ = SymbolBytes(*syn_->RootRange);
    return symbolBytes_;
}

bool TSchemeDesign::SetChange(TDesignNode* selected, bool enabled, const QString& symbols)
{
    if (Updating || !selected)
        return false;
    if (auto* s = dynamic_cast<TSynSet*>(selected->Rule)) {
        s->Enabled = enabled;
        // SymbolBytes does not look at sets, so the cached sum still holds however many characters
        // are written here.
        WriteSetSymbols(*s, symbols);
    }
    PageWritten(symbolBytes_); // no symbol changed
    SetModified(true);
    return true;
}

// ---- attribute panel -------------------------------------------------------

TAttrPanel TSchemeDesign::AttrPanelOf(TDesignNode* node)
{
    if (!node || !node->Rule)
        throw ESynUniError(kDesigner + QStringLiteral(".SetControlAttributes - Wrong Node data!"));
    TSynRule& rule = *node->Rule;
    const bool root = GetNodeType(node) == ntRoot;
    TSynAttributes& a = *rule.Attributes;
    // The root has no parent to take colours from, so both switches are cleared in the rule itself
    // and not just in the panel.
    if (root)
        a.ParentForeground = a.ParentBackground = false;
    const TSynAttributes* p = ParentAttributes(node);
    TAttrPanel panel;
    panel.ParentSwitchesEnabled = !root;
    panel.Style = rule.Style;
    panel.ParentFore = a.ParentForeground;
    panel.ParentBack = a.ParentBackground;
    // While the switch is on the parent's present colour is shown, not the one stored in the rule.
    // Without a parent the stored colour is used.
    panel.Fore = a.ParentForeground && p ? p->Foreground : a.Foreground;
    panel.Back = a.ParentBackground && p ? p->Background : a.Background;
    panel.Bold = a.Style & fsBold;
    panel.Italic = a.Style & fsItalic;
    panel.Underline = a.Style & fsUnderline;
    panel.StrikeOut = a.Style & fsStrikeOut;
    return panel;
}

// Finds out what was edited by comparing the panel with the rule: first a different style name,
// then a look that departs from the named style, then plain edits. `panel` is also an output, so
// the caller can show the colours and the style name as they were settled.
bool TSchemeDesign::SetAttributes(TDesignNode* node, TAttrPanel& panel)
{
    if (Updating)
        return false;
    if (!node) {
        SetModified(true);
        return false;
    }
    if (GetNodeType(node) == ntNone)
        return false;
    TSynRule& rule = *node->Rule;
    const auto& styles = syn_->Styles;
    // Compares pointers, not contents: shared means that the rule holds the very object kept in
    // the style list.
    auto isShared = [&](const TSynAttributesPtr& a) {
        return styles && std::find(styles->Items.begin(), styles->Items.end(), a) != styles->Items.end();
    };
    if (panel.Style != rule.Style) {
        rule.Style = panel.Style;
        // An empty name, or one the list does not know, stays in the rule, and the method goes on
        // to edit the attributes the rule already has.
        if (TSynAttributesPtr named = (styles && !rule.Style.isEmpty()) ? styles->GetStyle(rule.Style) : nullptr) {
            // Choosing a style gives the rule that style's look; the style
            // itself is never written, so other rules that use it keep it.
            rule.Attributes = named;
            if (auto* r = dynamic_cast<TSynRange*>(&rule))
                r->ApplyParentColors();
            panel = AttrPanelOf(node);
            PageWritten();
            SetModified(true);
            return true;
        }
    } else if (styles && !rule.Style.isEmpty() && styles->GetStyle(rule.Style)) {
        // This is what the panel would show right now. If the incoming one is equal, nothing was
        // edited, so the rule keeps its style and the scheme is not marked as modified.
        const TAttrPanel shown = AttrPanelOf(node);
        const bool same = shown.ParentFore == panel.ParentFore && shown.ParentBack == panel.ParentBack
            && shown.Fore == panel.Fore && shown.Back == panel.Back && shown.Bold == panel.Bold
            && shown.Italic == panel.Italic && shown.Underline == panel.Underline && shown.StrikeOut == panel.StrikeOut;
        if (same)
            return true;
        // A rule of a shared style whose look is edited leaves the style:
        // the styles file is not written here, and a rule that still named
        // the style would read back with the file's look, not this one.
        rule.Style.clear();
        panel.Style.clear();
    }
    // The rule edits attributes of its own, never a shared style's.
    if (isShared(rule.Attributes))
        rule.Attributes = std::make_shared<TSynAttributes>(*rule.Attributes);
    // Bound after the copy above; a reference taken earlier would still lead to the shared style's
    // object.
    TSynAttributes& a = *rule.Attributes;
    const TSynAttributes* p = ParentAttributes(node);

    // Settles one colour from the old and new state of its parent switch. Switched off, the own
    // colour returns unless another was picked in the same step; switched on, the shown colour is
    // kept as the own one and the parent's appears; left on with a new colour, the switch goes
    // off. With own colour 5 and parent colour 9, on stores 5 and shows 9, and off finds 9
    // unchanged and shows 5 again.
    auto settle = [&](bool& parentFlag, bool attrFlag, int32_t& shown, int32_t value, int32_t& own, int32_t parentValue) {
        if (attrFlag && !parentFlag) {
            // The parent's colour was just switched off: the own one returns.
            if (shown == value)
                shown = own;
        } else if (!attrFlag && parentFlag) {
            own = shown;
            shown = parentValue;
        } else if (parentFlag && shown != value) {
            // A colour picked while the parent's was on applies.
            parentFlag = false;
        }
    };
    // Without a parent, the rule's present colour stands in for the parent's, so turning the
    // switch on does not change what is shown.
    settle(panel.ParentFore, a.ParentForeground, panel.Fore, a.Foreground, a.OwnForeground,
           p ? p->Foreground : a.Foreground);
    settle(panel.ParentBack, a.ParentBackground, panel.Back, a.Background, a.OwnBackground,
           p ? p->Background : a.Background);
    a.ParentForeground = panel.ParentFore;
    a.ParentBackground = panel.ParentBack;
    a.Foreground = panel.Fore;
    a.Background = panel.Back;
    a.Style = TFontStyles((panel.Bold ? fsBold : 0) | (panel.Italic ? fsItalic : 0)
                          | (panel.Underline ? fsUnderline : 0) | (panel.StrikeOut ? fsStrikeOut : 0));
    if (auto* r = dynamic_cast<TSynRange*>(&rule))
        r->ApplyParentColors();
    PageWritten();
    SetModified(true);
    return true;
}

void TSchemeDesign::ApplyStyles()
{
    const auto& styles = syn_->Styles;
    if (!styles)
        return;
    // As a reload would: every rule that names a style of the list shows it.
    std::vector<TSynRule*> work{syn_->RootRange.get()};
    while (!work.empty()) {
        TSynRule* rule = work.back();
        work.pop_back();
        // A name missing from the list leaves the rule with the attributes it has. Rules that
        // share a name end up holding the same object, which is why SetAttributes copies before it
        // edits.
        if (!rule->Style.isEmpty())
            if (auto named = styles->GetStyle(rule->Style))
                rule->Attributes = named;
        if (auto* r = dynamic_cast<TSynRange*>(rule)) {
            for (auto& k : r->KeyLists)
                work.push_back(k.get());
            for (auto& set : r->Sets)
                work.push_back(set.get());
            for (auto& sub : r->Ranges)
                work.push_back(sub.get());
        }
    }
    // Runs after the loop so that parent colours come from the styles just assigned and not from
    // the attributes they replaced.
    syn_->RootRange->ApplyParentColors();
    TotalUpdate();
}

// ---- clipboard and files -------------------------------------------------

std::unique_ptr<TSynRule> RuleFromText(const QByteArray& text, TPasteKind kind)
{
    // `kind` decides which type is built, and a whole scheme is read as a range, its root. None
    // gives null, so callers test the kind beforehand; ReplaceRuleObject and PasteRule use the
    // result without a null test.
    std::unique_ptr<TSynRule> rule;
    switch (kind) {
    case TPasteKind::Scheme:
    case TPasteKind::Range: rule = std::make_unique<TSynRange>(); break;
    case TPasteKind::KeyList: rule = std::make_unique<TSynKeyList>(); break;
    case TPasteKind::Set: rule = std::make_unique<TSynSet>(); break;
    case TPasteKind::None: return nullptr;
    }
    TSynUniSyn::LoadRuleFromBytes(*rule, text);
    return rule;
}

// `target` is the range that receives the rule, while `at` and `mode` say where its node goes.
// PasteInside passes the same node for both; PasteNextTo passes the parent and the neighbour.
// Reading and checking the text come before the first change, so refused text leaves the scheme as
// it was.
TDesignNode* TSchemeDesign::PasteRule(TDesignNode* target, TDesignNode* at, int mode, const QByteArray& text,
                                      QString* error)
{
    TSynRange* range = RangeOf(target);
    const TPasteKind kind = PasteKindOf(text);
    if (!range || kind == TPasteKind::None)
        return nullptr;
    std::unique_ptr<TSynRule> rule;
    try {
        rule = RuleFromText(text, kind);
        // A range will stand one level below the target, while a list or a set counts at the
        // target's own level, just as the walk in CheckRuleBounds numbers them.
        CheckFits(*rule, target->Level() + (dynamic_cast<TSynRange*>(rule.get()) ? 1 : 0), nullptr);
    } catch (const ESynUniError& e) {
        if (error)
            *error = e.message();
        return nullptr;
    }
    syn_->UnprepareAll();
    TSynRule* raw = rule.get();
    range->AddRule(std::move(rule));
    TDesignNode* n = TreeAddRule(at, raw, mode);
    TotalUpdate();
    SetModified(true);
    return n;
}

TDesignNode* TSchemeDesign::PasteInside(TDesignNode* selected, const QByteArray& text, QString* error)
{
    return PasteRule(selected, selected, 0, text, error);
}

TDesignNode* TSchemeDesign::PasteNextTo(TDesignNode* selected, const QByteArray& text, QString* error)
{
    // The root has no siblings, so nothing can be pasted beside it.
    if (!selected || !selected->Parent)
        return nullptr;
    return PasteRule(selected->Parent, selected, 1, text, error);
}

bool TSchemeDesign::PasteAndReplaceRoot(const QByteArray& text, QString* error)
{
    const TPasteKind kind = PasteKindOf(text);
    try {
        if (kind == TPasteKind::Scheme) {
            // Read whole into a new tree, swapped in only on success.
            syn_->LoadFromBytes(text, SchemeFile.isEmpty() ? QString() : QFileInfo(SchemeFile).absolutePath());
        } else if (kind == TPasteKind::Range) {
            // Read before Clear, so text that cannot be parsed leaves the present scheme in place.
            // The cast below holds because RuleFromText builds a TSynRange for this kind.
            auto rule = RuleFromText(text, kind);
            syn_->UnprepareAll();
            syn_->Clear();
            syn_->RootRange.reset(static_cast<TSynRange*>(rule.release()));
            syn_->ResetRange();
        } else {
            return false;
        }
    } catch (const ESynUniError& e) {
        if (error)
            *error = e.message();
        return false;
    }
    // The old nodes still point to rules that are gone, so they are rebuilt before TotalUpdate
    // signals the change to listeners.
    FillTree();
    TotalUpdate();
    SetModified(true);
    return true;
}

// The sum starts with the scheme's bytes less those of the rule to be replaced, and
// CheckRuleBounds adds the new rule's. In a scheme of 3 MB, replacing 2 MB with 3 MB starts at 1
// and ends at 4 MB, which is exactly the limit and passes.
void TSchemeDesign::CheckFits(const TSynRule& rule, int depth, const TSynRule* replaced) const
{
    qint64 total = SymbolBytes(*syn_->RootRange) - (replaced ? SymbolBytes(*replaced) : 0);
    CheckRuleBounds(rule, depth, kDesigner + QStringLiteral(".Paste"), &total);
}

// CheckFits may throw, so it comes before the first change. Child nodes go next, as they point
// into the old rule that the swap frees. The node itself stays and takes the new rule, so pointers
// to it remain valid. The new rule must be of the old one's kind, because the slot is searched for
// in the list of the new rule's type.
void TSchemeDesign::ReplaceRuleObject(TDesignNode* node, std::unique_ptr<TSynRule> rule)
{
    CheckFits(*rule, node->Level(), node->Rule);
    syn_->UnprepareAll();
    node->Children.clear();
    TSynRule* raw = rule.get();
    if (node->Rule == syn_->RootRange.get()) {
        syn_->RootRange.reset(static_cast<TSynRange*>(rule.release()));
        syn_->ResetRange();
    } else if (TSynRange* parent = RangeOf(node->Parent)) {
        // The new rule takes over the old one's slot and so keeps its place among its siblings.
        // The type tests below choose the list, which makes the cast to T fit the object.
        auto swapIn = [&](auto& list) {
            using T = typename std::remove_reference_t<decltype(list)>::value_type::element_type;
            for (auto& slot : list)
                if (slot.get() == node->Rule) {
                    slot.reset(static_cast<T*>(rule.release()));
                    return;
                }
        };
        if (dynamic_cast<TSynRange*>(raw))
            swapIn(parent->Ranges);
        else if (dynamic_cast<TSynKeyList*>(raw))
            swapIn(parent->KeyLists);
        else
            swapIn(parent->Sets);
    }
    node->Rule = raw;
    // Lists and sets have no child nodes, so a range alone needs its subtree made again; mode 2
    // fills the same node.
    if (auto* r = dynamic_cast<TSynRange*>(raw))
        TreeAddRange(node, r, 2);
    TotalUpdate();
    SetModified(true);
}

static TPasteKind KindOfNode(const TDesignNode* node)
{
    return node && node->Rule ? KindOfRule(*node->Rule) : TPasteKind::None;
}

bool TSchemeDesign::ReplaceRule(TDesignNode* node, const QByteArray& text, QString* error)
{
    // The text is read as the node's own kind. The kind found at the start of the text just has to
    // be a known one, and a difference between the two is left to the reader.
    const TPasteKind own = KindOfNode(node);
    if (own == TPasteKind::None || PasteKindOf(text) == TPasteKind::None)
        return false;
    try {
        ReplaceRuleObject(node, RuleFromText(text, own));
    } catch (const ESynUniError& e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}

// Errors reach the caller as exceptions, where ReplaceRule turns them into a text. Reading,
// parsing and the bounds check come before the swap, so after a throw the node still has its old
// rule.
void TSchemeDesign::LoadRuleFromFile(TDesignNode* node, const QString& path)
{
    const TPasteKind own = KindOfNode(node);
    if (own == TPasteKind::None)
        return;
    auto rule = RuleFromText(ReadHighlighterFile(path, kDesigner + QStringLiteral(".rangeLoadFromFile")), own);
    ReplaceRuleObject(node, std::move(rule));
}

// The extension picks the reader, case ignored: hlr and hgl are the program's own format, stx is
// EditPlus and txt is UltraEdit. Failures are thrown; the returned notes come from the importers
// and are empty for the own format. SchemeFile does not change, so a later WriteSchemeFile still
// goes to the file chosen before.
QStringList TSchemeDesign::LoadSchemeFromFile(const QString& path)
{
    QStringList notes;
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("hlr") || ext == QLatin1String("hgl")) {
        syn_->LoadFromFile(path);
    } else {
        if (ext != QLatin1String("stx") && ext != QLatin1String("txt"))
            throw ESynUniError(kDesigner + QStringLiteral(".rootLoadFromFile - Bad file extension!"));
        // The importers build into a scratch root and move it in only when
        // the whole file was read, so a failure leaves the scheme as it was.
        const QString error = ext == QLatin1String("stx") ? ImportEditPlusFile(path, *syn_, nullptr, &notes)
                                                          : ImportUltraEditFile(path, *syn_, nullptr, &notes);
        if (!error.isEmpty())
            throw ESynUniError(error);
        syn_->ResetRange();
    }
    FillTree();
    TotalUpdate();
    SetModified(true);
    return notes;
}

// Makes `path` the file that WriteSchemeFile writes to, even when loading fails. After a failure
// the scheme is an empty root and writable_ is false, so that empty scheme does not replace the
// unreadable file unless an edit is made first. The exception still goes on to the caller.
void TSchemeDesign::LoadChosenScheme(const QString& path)
{
    SchemeFile = path;
    try {
        syn_->LoadFromFile(path);
    } catch (const ESynUniError&) {
        // Nothing of another language stays to be written into this file.
        syn_->UnprepareAll();
        syn_->Clear();
        syn_->RootRange = std::make_unique<TSynRange>();
        syn_->RootRange->Name = QStringLiteral("Root");
        syn_->ResetRange();
        syn_->Schemes.clear();
        FillTree();
        TotalUpdate();
        modified_ = false;
        writable_ = false;
        throw;
    }
    FillTree();
    TotalUpdate();
    // Loaded is not changed: Apply waits for an edit, and closing an
    // untouched scheme neither asks nor writes.
    modified_ = false;
    writable_ = true;
}

// Builds the exact bytes for the file; a null `rule` stands for the whole scheme. The fold block
// is added before the bytes are read back, so the test covers the final content and not just the
// rules.
QByteArray TSchemeDesign::FileBytes(const TSynRule* rule, const QString& path) const
{
    const QByteArray bytes = WithDefaultFolding(syn_->SaveToBytes(rule), LangExt);
    // Read back as the program will read it before anything is replaced:
    // a file it refuses would leave the language without a scheme, and the
    // designer could not open it again.
    try {
        if (rule) {
            RuleFromText(bytes, KindOfRule(*rule));
        } else {
            // A scratch scheme does the reading, so the one being edited is not touched.
            TSynUniSyn back;
            back.LoadFromBytes(bytes, path.isEmpty() ? QString() : QFileInfo(path).absolutePath());
        }
    } catch (const ESynUniError& e) {
        throw ESynUniError(kDesigner + QStringLiteral(".SaveToFile - схема не записана: программа не смогла бы "
                                                      "прочитать ее (%1). Файл \"%2\" не изменен.")
                                           .arg(e.message(), path));
    }
    return bytes;
}

void TSchemeDesign::SaveToFile(const QString& path, const TSynRule* rule) const
{
    if (path.isEmpty())
        throw ESynUniError(QStringLiteral("TSynUniSyn.SaveToFile - FileName is empty"));
    const QByteArray bytes = FileBytes(rule, path);
    // QSaveFile writes to a temporary file and puts it in the target's place at commit, so a
    // failure in opening, writing or committing leaves the old file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw ESynUniError(QStringLiteral("TSynUniSyn.SaveToFile - не удается записать \"") + path
                           + QStringLiteral("\": ") + f.errorString());
}

bool TSchemeDesign::WriteSchemeFile(QString* error)
{
    // Gives false without an error text when writing is blocked, as it is after a failed load.
    if (!writable_)
        return false;
    try {
        SaveToFile(SchemeFile);
        return true;
    } catch (const ESynUniError& e) {
        if (error)
            *error = e.message();
        return false;
    }
}

// The sum is stored before the callback runs and is kept just on that path, since TotalUpdate
// forgets it again. A callback set here takes over the duty to get the scheme compiled again: the
// page writers change rules without dropping the compiled tables.
void TSchemeDesign::PageWritten(qint64 symbolBytes)
{
    symbolBytes_ = symbolBytes;
    if (OnPageWritten)
        OnPageWritten();
    else
        TotalUpdate();
}

// The order counts: the old tables are dropped, new ones are built from the present rules and the
// range is reset before `changed` goes out, so listeners meet a compiled scheme. The byte count is
// dropped because the caller may have changed any symbol.
void TSchemeDesign::TotalUpdate()
{
    symbolBytes_ = -1;
    syn_->UnprepareAll();
    syn_->PrepareAll();
    syn_->ResetRange();
    emit syn_->changed();
}

// ---- small calculations ----------------------------------------------------

QList<TSchemeChoice> SchemeChoices(const QString& folder)
{
    QList<TSchemeChoice> items;
    const QDir dir(folder);
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Readable)) {
        const QString name = fi.fileName();
        if (!name.endsWith(QLatin1String(".hlr"), Qt::CaseInsensitive))
            continue;
        // The name ends at the first dot, not the last, so "my.html.hlr" is listed as "MY". Two
        // files can therefore share a name, and the sort then falls back on the path to keep a
        // fixed order.
        items.append({name.left(name.indexOf(QLatin1Char('.'))).toUpper(), fi.absoluteFilePath()});
    }
    std::stable_sort(items.begin(), items.end(), [](const TSchemeChoice& a, const TSchemeChoice& b) {
        return a.Name != b.Name ? a.Name < b.Name : a.Path < b.Path;
    });
    return items;
}

// A code without a name, such as 0, is looked up as HTML. If no file has the wanted name the first
// item is taken, and -1 comes back just for an empty list.
int ChoiceForLanguage(const QList<TSchemeChoice>& items, int langCode)
{
    if (items.isEmpty())
        return -1;
    QString name = LangNameByCode(langCode);
    if (name.isEmpty())
        name = QStringLiteral("HTML");
    for (int i = 0; i < items.size(); ++i)
        if (items[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

// Turns pairs of label and patterns into Qt's form: "Schemes|*.hlr;*.hgl|All|*.*" gives "Schemes
// (*.hlr *.hgl)" and "All (*.*)". A last part without a partner is dropped.
QStringList QtNameFilters(const QString& designFilter)
{
    const QStringList parts = designFilter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const auto& p : parts[i + 1].split(QLatin1Char(';'))) {
            const QString t = p.trimmed();
            if (!t.isEmpty())
                patterns << t;
        }
        out << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

// Pulls heights near three resting places onto them and passes the others through: 15 becomes 0,
// 25 becomes 19, 205 becomes 210, while 100 and negative values stay as they are.
int SnapTopHeight(int height)
{
    if (height >= 0 && height <= 18)
        return 0;
    if (height >= 19 && height <= 29)
        return 19;
    if (height >= 200 && height <= 220)
        return 210;
    return height;
}

QString SchemeInfoText(const TSynInfo& info)
{
    QString s;
    // A line marked `always` appears whatever its value; the others are left out when empty, so a
    // sparse scheme gives a short text.
    auto line = [&](const char* label, const QString& value, bool always) {
        if (always || !value.isEmpty())
            s += QString::fromUtf8(label) + value + QStringLiteral("\r\n");
    };
    line("Имя: ", info.Name.isEmpty() ? QStringLiteral("<Noname>") : info.Name, true);
    line("Расширения: ", info.Extensions, false);
    line("Версия: ", QString::number(info.Version) + QLatin1Char('.') + QString::number(info.Revision), true);
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    // The date counts days from the epoch; 0 is a scheme without one, and a
    // value out of any sensible range (a broken file) names no date either.
    const bool dated = std::isfinite(info.Date) && info.Date != 0.0 && std::abs(info.Date) < 3.0e6;
    // Days are turned into milliseconds, so 1.5 means noon on 31 December 1899. The range test
    // above also keeps the product well within a qint64.
    line("Дата: ",
         dated ? QLocale().toString(epoch.addMSecs(qint64(info.Date * 86400000.0)), QLocale::ShortFormat)
               : QStringLiteral("не указана"),
         true);
    line("Автор: ", info.AuthorName, false);
    line("E-mail: ", info.Email, false);
    line("Url: ", info.Web, false);
    line("Права: ", info.Copyright, false);
    line("Компания: ", info.Company, false);
    line("Заметки: ", info.Remark, false);
    return s;
}

} // namespace zkl
