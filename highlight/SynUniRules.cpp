/*
 * Turns a tree of highlighting rules into lookup tables and matches one line position against
 * them. Prepare walks the tree from the top and gives each enabled range a table with one entry
 * per folded first character, plus one for the end of the line; an entry leads to a trie of
 * symbols, to character sets, or to the plain word or delimiter case. MatchSymbol reads those
 * tables through Compiled(), so Prepare has to run before matching. The tables point straight at
 * sub-ranges, links and sets of the tree, so after a change to the rules they must be built again
 * before use.
 */
#include "highlight/SynUniRules.h"

#include <algorithm>
#include <cstring>

namespace zkl {

// ---- rules -------------------------------------------------------------

TSynKeyList::TSynKeyList(const std::string& text) : Words(SplitByteLines(text)) {}

// ---- trie nodes --------------------------------------------------------

TSymbolNode* TSymbolNode::Find(int key) const
{
    // The keys lie together: no child is touched until one matches. Most
    // nodes have a few children, where a plain look beats the halving.
    const size_t n = Keys.size();
    if (n <= 8) {
        // Keys ascend, so the first key not below the wanted one settles it: with keys 97 and 101,
        // a search for 99 stops at 101 and gives null.
        for (size_t i = 0; i < n; ++i)
            if (Keys[i] >= key)
                return Keys[i] == key ? Children[i].get() : nullptr;
        return nullptr;
    }
    const auto it = std::lower_bound(Keys.begin(), Keys.end(), int16_t(key));
    return (it != Keys.end() && *it == key) ? Children[size_t(it - Keys.begin())].get() : nullptr;
}

// Keys and Children run in parallel and Keys stays sorted, which Find relies on. Both inserts
// therefore go to the same index.
TSymbolNode* TSymbolNode::FindOrAdd(int key)
{
    const auto it = std::lower_bound(Keys.begin(), Keys.end(), int16_t(key));
    const size_t at = size_t(it - Keys.begin());
    if (it != Keys.end() && *it == key)
        return Children[at].get();
    auto n = std::make_unique<TSymbolNode>();
    n->Char = int16_t(key);
    Keys.insert(it, int16_t(key));
    // The raw pointer handed back stays good when later inserts shift the vector, because the node
    // itself lives on the heap.
    return Children.insert(Children.begin() + std::ptrdiff_t(at), std::move(n))->get();
}

// A trie is as deep as its longest symbol, so freeing it by nested destructors would use stack for
// every character of that symbol.
TSymbolNode::~TSymbolNode()
{
    // Children are detached onto a work list before they die, so no
    // destructor below this one has children left to free.
    std::vector<std::unique_ptr<TSymbolNode>> work = std::move(Children);
    while (!work.empty()) {
        std::unique_ptr<TSymbolNode> n = std::move(work.back());
        work.pop_back();
        for (auto& c : n->Children)
            work.push_back(std::move(c));
        // The moves left only null pointers here; n is destroyed at the end of this pass with
        // nothing below it.
        n->Children.clear();
    }
}

bool IsJavaScriptType(std::string_view value)
{
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
    while (!value.empty() && space(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && space(value.back()))
        value.remove_suffix(1);
    // A value made only of blanks has been trimmed to nothing by now, so it counts as JavaScript
    // just like an empty one.
    if (value.empty())
        return true;
    // Only A to Z are lowered, by hand, so the result does not depend on the locale. The names in
    // the table must be written in lower case to match.
    std::string lower(value);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    // The whole value must match: parameters (";charset=utf-8") make it
    // another type, which a browser does not run.
    static constexpr std::string_view kTypes[] = {
        "module",           "application/ecmascript", "application/javascript", "application/x-ecmascript",
        "application/x-javascript", "text/ecmascript", "text/javascript",  "text/javascript1.0",
        "text/javascript1.1", "text/javascript1.2",   "text/javascript1.3", "text/javascript1.4",
        "text/javascript1.5", "text/jscript",         "text/livescript",   "text/x-ecmascript",
        "text/x-javascript",
    };
    return std::find(std::begin(kTypes), std::end(kTypes), lower) != std::end(kTypes);
}

// Derives the element name from the close symbol: "</SCRIPT>" and "</script" both give "script".
// An empty result means the range gets no raw text treatment, and PrepareImpl then enters its
// close symbol in the table as usual.
std::string RawTextName(const TSynRangeRule& rule)
{
    if (!rule.RawText)
        return {};
    std::string_view t = rule.CloseSymbol.Text;
    // At least one character must follow "</", which also keeps t.back() below valid.
    if (t.size() < 3 || t.substr(0, 2) != "</")
        return {};
    t.remove_prefix(2);
    if (t.back() == '>')
        t.remove_suffix(1);
    std::string name;
    for (char c : t) {
        // One character outside letters and digits rejects the whole name, so "</my-tag>" gives an
        // empty string, not "my".
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return {};
        name.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    }
    return name;
}

// Tells whether a node at any depth of this trie has left mode 1, the mode that lets a match start
// in the middle of a word. The work list keeps the walk off the call stack.
bool TSymbolNode::AnyLeftMode1() const
{
    std::vector<const TSymbolNode*> work{this};
    while (!work.empty()) {
        const TSymbolNode* n = work.back();
        work.pop_back();
        if (n->LeftMode == 1)
            return true;
        for (const auto& c : n->Children)
            work.push_back(c.get());
    }
    return false;
}

TSynSymbol* TPreparedRange::FindSymbol(const std::string& text) const
{
    auto it = ByText.find(text);
    return it == ByText.end() ? nullptr : it->second;
}

// Takes ownership and keeps one symbol per text. An earlier symbol with the same text is freed, so
// pointers to it die; PrepareImpl calls FindSymbol first and changes the existing symbol instead.
TSynSymbol* TPreparedRange::AddSymbol(std::unique_ptr<TSynSymbol> s)
{
    if (auto* old = FindSymbol(s->Text)) {
        PreparedSymbols.erase(std::find_if(PreparedSymbols.begin(), PreparedSymbols.end(),
                                           [old](const auto& p) { return p.get() == old; }));
    }
    TSynSymbol* raw = s.get();
    ByText[raw->Text] = raw;
    PreparedSymbols.push_back(std::move(s));
    return raw;
}

// ---- range -------------------------------------------------------------

TSynRange::TSynRange(const std::string& openText, const std::string& closeText)
{
    Rule.OpenSymbol.Text = openText;
    Rule.CloseSymbol.Text = closeText;
    // Mode 1 on both sides means that no delimiter is needed before or after the symbol, as
    // MatchSymbol tests it.
    Rule.OpenSymbol.LeftTermMode = Rule.OpenSymbol.RightTermMode = 1;
    Rule.CloseSymbol.LeftTermMode = Rule.CloseSymbol.RightTermMode = 1;
}

TSynRange::~TSynRange()
{
    // Sub-ranges are freed from a work list, not one destructor inside
    // another, so the depth of the tree does not reach the stack.
    std::vector<std::unique_ptr<TSynRange>> work = std::move(Ranges);
    while (!work.empty()) {
        std::unique_ptr<TSynRange> r = std::move(work.back());
        work.pop_back();
        for (auto& sub : r->Ranges)
            work.push_back(std::move(sub));
        r->Ranges.clear();
    }
}

std::string TSynRange::FoldText(const std::string& text) const
{
    std::string out = text;
    // Bytes are replaced one for one, so the length and all positions stay the same. The cast
    // keeps bytes above 127 from being passed as negative numbers.
    for (auto& c : out)
        c = char(FoldChar(static_cast<unsigned char>(c)));
    return out;
}

// These adders take ownership but set neither Parent nor the prepared tables; a new rule starts to
// match after the next Prepare.
void TSynRange::AddRange(std::unique_ptr<TSynRange> r) { Ranges.push_back(std::move(r)); }
void TSynRange::AddKeyList(std::unique_ptr<TSynKeyList> k) { KeyLists.push_back(std::move(k)); }
void TSynRange::AddSet(std::unique_ptr<TSynSet> s) { Sets.push_back(std::move(s)); }

// Sorts a rule into the list for its real type. A rule of another type throws, is freed with the
// parameter, and leaves the range unchanged.
void TSynRange::AddRule(std::unique_ptr<TSynRule> rule)
{
    if (auto* r = dynamic_cast<TSynRange*>(rule.get())) {
        // The cast has succeeded, so ownership can pass over: release comes first so that two
        // smart pointers never own the same object.
        rule.release();
        AddRange(std::unique_ptr<TSynRange>(r));
    } else if (auto* k = dynamic_cast<TSynKeyList*>(rule.get())) {
        rule.release();
        AddKeyList(std::unique_ptr<TSynKeyList>(k));
    } else if (auto* s = dynamic_cast<TSynSet*>(rule.get())) {
        rule.release();
        AddSet(std::unique_ptr<TSynSet>(s));
    } else {
        throw ESynUniError(QStringLiteral("!!!"));
    }
}

TSynRange* TSynRange::AddNewRange(const std::string& open, const std::string& close, const QString& name, int32_t color)
{
    auto r = std::make_unique<TSynRange>(open, close);
    r->Name = name;
    r->Attributes->Foreground = color;
    // With the flag off, ApplyParentColors leaves the given colour alone instead of painting the
    // parent's over it.
    r->Attributes->ParentForeground = false;
    Ranges.push_back(std::move(r));
    return Ranges.back().get();
}

TSynKeyList* TSynRange::AddNewKeyList(const QString& name, int32_t color)
{
    auto k = std::make_unique<TSynKeyList>();
    k->Name = name;
    k->Attributes->Foreground = color;
    k->Attributes->ParentForeground = false;
    KeyLists.push_back(std::move(k));
    return KeyLists.back().get();
}

TSynSet* TSynRange::AddNewSet(const QString& name, const TCharSet& members, int32_t color)
{
    auto s = std::make_unique<TSynSet>(members);
    s->Name = name;
    s->Attributes->Foreground = color;
    s->Attributes->ParentForeground = false;
    Sets.push_back(std::move(s));
    return Sets.back().get();
}

template <class T>
static void EraseOwned(std::vector<std::unique_ptr<T>>& v, T* item)
{
    v.erase(std::remove_if(v.begin(), v.end(), [item](const auto& p) { return p.get() == item; }), v.end());
}

// The object is freed here, and a pointer that is not in the list changes nothing. Prepared tables
// may still refer to a deleted range or set, so prepare again before the next match.
void TSynRange::DeleteRange(TSynRange* r) { EraseOwned(Ranges, r); }
void TSynRange::DeleteKeyList(TSynKeyList* k) { EraseOwned(KeyLists, k); }
void TSynRange::DeleteSet(TSynSet* s) { EraseOwned(Sets, s); }

// Reaches all sub-ranges, but not the targets of range links. The prepared tables work on a copy
// of the delimiters, so the change shows after the next Prepare.
void TSynRange::SetDelimiters(const TCharSet& d)
{
    Delimiters = d;
    for (auto& r : Ranges)
        r->SetDelimiters(d);
}

void TSynRange::SetParents(TSynRange* parent)
{
    Parent = parent;
    for (auto& r : Ranges)
        r->SetParents(this);
}

void TSynRange::ResetLinkDepths()
{
    LinkDepth = 0;
    for (auto& r : Ranges)
        r->ResetLinkDepths();
}

void TSynRange::AddLink(std::unique_ptr<TSynRangeLink> l)
{
    RangeLinks.push_back(std::move(l));
}

void TSynRange::ClearRules()
{
    // The tables go first because they point into the rules freed below.
    Unprepare();
    for (auto& r : Ranges)
        r->ClearRules();
    Ranges.clear();
    KeyLists.clear();
    Sets.clear();
    RangeLinks.clear();
}

void TSynRange::ApplyParentColors()
{
    // Sub-ranges take the parent's colours when their flag says so, and
    // keep them as their own.
    auto apply = [this](TSynAttributes& a) {
        if (a.ParentForeground)
            a.Foreground = a.OwnForeground = Attributes->Foreground;
        if (a.ParentBackground)
            a.Background = a.OwnBackground = Attributes->Background;
    };
    for (auto& r : Ranges) {
        // The sub-range is coloured before its own children are visited, so a colour passes down a
        // chain of flagged ranges: a red parent reddens child and grandchild.
        apply(*r->Attributes);
        r->ApplyParentColors();
    }
    // Keyword lists and sets take the colours but keep their own, so that
    // clearing the flag in the designer gives them back.
    auto applyKeepOwn = [this](TSynAttributes& a) {
        if (a.ParentForeground)
            a.Foreground = Attributes->Foreground;
        if (a.ParentBackground)
            a.Background = Attributes->Background;
    };
    for (auto& k : KeyLists)
        applyKeepOwn(*k->Attributes);
    for (auto& s : Sets)
        applyKeepOwn(*s->Attributes);
}

// ---- compilation -------------------------------------------------------

void TSynRange::Unprepare()
{
    prepared_.reset();
    for (auto& r : Ranges)
        r->Unprepare();
}

void TSynRange::Prepare(TSynRange* parent)
{
    // Set ids count from 0 over the whole tree, not per range, because MatchSymbol uses them as
    // indexes into one shared run cache.
    int nextSetId = 0;
    std::vector<const TSynSet*> sets;
    Unprepare();
    // No range holds the top one, so its close symbol is not entered.
    PrepareImpl(parent, false, nextSetId, sets, {});
    // Passing the range as its own parent marks it as the root, and only then are the in-word
    // start characters worked out.
    if (parent == this)
        ComputeInWordStartChars();
}

// Copies the text and the matching conditions only. Attributes and the opened range or link are
// left for the caller, since they depend on the table the copy goes into.
static std::unique_ptr<TSynSymbol> CopySymbol(const TSynSymbol& s)
{
    auto c = std::make_unique<TSynSymbol>();
    c->Text = s.Text;
    c->LeftTermMode = s.LeftTermMode;
    c->RightTermMode = s.RightTermMode;
    c->StartLine = s.StartLine;
    c->NotAfterTerm = s.NotAfterTerm;
    return c;
}

void TSynRange::PrepareImpl(TSynRange* parent, bool addOwnClose, int& nextSetId, std::vector<const TSynSet*>& setIds,
                            const std::vector<TSynRange*>& inherited)
{
    // The order of the steps below decides who wins when texts collide: own close symbol,
    // keywords, sub-ranges, inherited ranges, links. Attributes set early are mostly kept, while
    // what a symbol opens is overwritten by later steps.
    prepared_ = std::make_unique<TPreparedRange>();
    TPreparedRange& p = *prepared_;
    Parent = parent;
    LinkDepth = 0;

    // Carries the range's own look. It is the token for plain delimiters and the stand-by symbol
    // on first characters that are not symbols themselves.
    p.WordSymbol = std::make_unique<TSynSymbol>();
    p.WordSymbol->Attributes = Attributes;
    p.WordEntry.kind = TFirstCharEntry::Word;
    p.DelimiterEntry.kind = TFirstCharEntry::Delimiter;
    p.Delimiters = Delimiters;
    // NUL, tab, line feed, carriage return and space separate words even when the scheme does not
    // list them.
    for (unsigned char c : {0, 9, 10, 13, 32})
        p.Delimiters.set(c);
    p.RawName = RawTextName(Rule);

    // The range's own close symbol, added by the range that holds it.
    if (addOwnClose) {
        TSynSymbol* c = p.FindSymbol(Rule.CloseSymbol.Text);
        if (!c)
            c = p.AddSymbol(CopySymbol(Rule.CloseSymbol));
        if (!c->Attributes)
            c->Attributes = Attributes;
        p.OwnCloseSymbol = c;
    }

    // A range prepared while disabled skips all this and ends up with word and delimiter entries
    // only.
    if (Enabled) {
        // Keywords: a word in several lists takes the last list's attributes.
        for (auto& kl : KeyLists) {
            if (!kl->Enabled)
                continue;
            for (const auto& w : kl->Words) {
                if (TSynSymbol* s = p.FindSymbol(w)) {
                    s->Attributes = kl->Attributes;
                    // TermBefore reads this flag: after such a word an operand is expected, so the
                    // word does not count as a term.
                    s->TermFollows = kl->Operators;
                } else {
                    auto n = std::make_unique<TSynSymbol>();
                    n->Text = w;
                    n->Attributes = kl->Attributes;
                    n->TermFollows = kl->Operators;
                    p.AddSymbol(std::move(n));
                }
            }
        }
        // Ranges that open anywhere below the range holding them reach the
        // sub-ranges of this one, except their own inside.
        std::vector<TSynRange*> down = inherited;
        for (auto& sub : Ranges)
            if (sub->Enabled && sub->Rule.OpenInside && !sub->Rule.OpenSymbol.Text.empty())
                down.push_back(sub.get());
        // Sub-ranges: the open symbol goes into this range's table.
        for (auto& sub : Ranges) {
            if (!sub->Enabled)
                continue;
            TSynSymbol* o = p.FindSymbol(sub->Rule.OpenSymbol.Text);
            if (!o)
                o = p.AddSymbol(CopySymbol(sub->Rule.OpenSymbol));
            // If the open symbol is also a keyword of this range, it keeps the keyword's colours
            // and still opens the sub-range.
            if (!o->Attributes)
                o->Attributes = sub->Attributes;
            // When two enabled sub-ranges share an open symbol, the later one is opened.
            o->OpenedRange = sub.get();
            if (sub->Rule.OpenInside) {
                std::vector<TSynRange*> below;
                for (TSynRange* d : down)
                    if (d != sub.get())
                        below.push_back(d);
                sub->PrepareImpl(this, true, nextSetId, setIds, below);
            } else {
                sub->PrepareImpl(this, true, nextSetId, setIds, down);
            }
        }
        // An inherited range opens here whatever this range makes of its
        // open symbol: a server block is code wherever it stands.
        for (TSynRange* in : inherited) {
            TSynSymbol* o = p.FindSymbol(in->Rule.OpenSymbol.Text);
            // The close symbol has priority, or the range could not be left. The test for null
            // matters in the top range: it has no own close symbol, and two nulls would otherwise
            // compare equal and skip the inherited range.
            if (o == p.OwnCloseSymbol && o)
                continue;
            if (!o)
                o = p.AddSymbol(CopySymbol(in->Rule.OpenSymbol));
            o->Attributes = in->Attributes;
            o->OpenedRange = in;
            o->OpenedLink = nullptr;
        }
        // Range links: the target's open symbol opens the target where it
        // stands; the target is prepared there, not here.
        for (auto& link : RangeLinks) {
            TSynRange* t = link->Range;
            if (!link->Enabled || !t || !t->Enabled)
                continue;
            TSynSymbol* o = p.FindSymbol(t->Rule.OpenSymbol.Text);
            if (!o)
                o = p.AddSymbol(CopySymbol(t->Rule.OpenSymbol));
            if (!o->Attributes)
                o->Attributes = t->Attributes;
            // A symbol opens either a range or a link. Links come last, so a link replaces a
            // sub-range with the same open symbol.
            o->OpenedRange = nullptr;
            o->OpenedLink = link.get();
            link->Parent = this;
        }

        std::vector<TSynSymbol*> sorted;
        sorted.reserve(p.PreparedSymbols.size());
        for (auto& s : p.PreparedSymbols)
            sorted.push_back(s.get());
        // Sorting puts a text before its extensions, "<" before "<!--", so a one-character symbol
        // normally creates the entry and longer ones hang their nodes below it.
        std::sort(sorted.begin(), sorted.end(), [](const TSynSymbol* a, const TSynSymbol* b) { return a->Text < b->Text; });

        auto keyOf = [this](const std::string& text, size_t i) -> int {
            // A NUL as the last character of a symbol stands for the end of the line, so a
            // backslash followed by NUL matches a backslash that ends its line.
            if (i + 1 == text.size() && text[i] == '\0')
                return kEolKey;
            return FoldChar(static_cast<unsigned char>(text[i]));
        };
        for (TSynSymbol* c : sorted) {
            const std::string& t = c->Text;
            // A close symbol taken from the text at the open symbol is
            // matched by the tokenizer, not by the table.
            if (t.empty()
                || (c == p.OwnCloseSymbol
                    && (Rule.OpenTakes == TOpenTakes::Label || Rule.OpenTakes == TOpenTakes::Delimiter
                        || !p.RawName.empty())))
                continue;
            // Without an explicit mode the last character decides. With ";" as a delimiter, ";"
            // gets 1 and may be followed by anything; "end" gets 2 and needs a delimiter after it,
            // so it does not match in "endless".
            const uint8_t m = c->RightTermMode != 0
                ? c->RightTermMode
                : (p.Delimiters.test(static_cast<unsigned char>(t.back())) ? 1 : 2);
            const int first = keyOf(t, 0);
            TFirstCharEntry*& slot = p.FirstCharTable[size_t(first)];
            if (!slot) {
                auto e = std::make_unique<TFirstCharEntry>();
                e->kind = TFirstCharEntry::Symbols;
                e->FirstNode = std::make_unique<TSymbolNode>();
                e->FirstNode->Char = int16_t(first);
                e->FirstNode->RightMode = m;
                e->FirstNode->Symbol = t.size() == 1 ? c : p.WordSymbol.get();
                e->FirstNode->LeftMode = e->FirstNode->Symbol->LeftTermMode;
                slot = e.get();
                p.OwnedEntries.push_back(std::move(e));
            } else if (t.size() == 1) {
                // The entry exists already: a longer symbol of the other
                // case sorted first. The one-character symbol adds nothing.
                continue;
            }
            if (t.size() > 1) {
                TSymbolNode* n = slot->FirstNode.get();
                for (size_t i = 1; i < t.size(); ++i)
                    n = n->FindOrAdd(keyOf(t, i));
                // Only the last node of the path receives the symbol. Texts that fold to the same
                // keys end on the same node, where the later one in sort order stays.
                n->LeftMode = c->LeftTermMode;
                n->RightMode = m;
                n->Symbol = c;
            }
        }

        // Sets, by ascending member; a set stands once in an entry.
        std::vector<const TSynSymbol*> setTokens;
        std::vector<int> ids;
        // Disabled sets get an id and a token too, so that index k means the same set in Sets, ids
        // and setTokens.
        for (auto& s : Sets) {
            auto tok = std::make_unique<TSynSymbol>();
            tok->Attributes = s->Attributes;
            setTokens.push_back(tok.get());
            p.SetSymbols.push_back(std::move(tok));
            ids.push_back(nextSetId++);
            setIds.push_back(s.get());
        }
        if (!Sets.empty()) {
            for (int i = 0; i < 256; ++i) {
                for (size_t k = 0; k < Sets.size(); ++k) {
                    const TSynSet* set = Sets[k].get();
                    if (!set->Enabled || !set->Symbols.test(size_t(i)))
                        continue;
                    TFirstCharEntry*& slot = p.FirstCharTable[FoldChar(static_cast<unsigned char>(i))];
                    if (!slot) {
                        auto e = std::make_unique<TFirstCharEntry>();
                        e->kind = TFirstCharEntry::Symbols;
                        slot = e.get();
                        p.OwnedEntries.push_back(std::move(e));
                    }
                    // Where case is folded, "A" and "a" lead to the same entry, and a set holding
                    // both would otherwise be listed twice.
                    if (std::find(slot->Sets.begin(), slot->Sets.end(), set) != slot->Sets.end())
                        continue;
                    slot->Sets.push_back(set);
                    slot->SetIds.push_back(ids[k]);
                    slot->SetTokens.push_back(setTokens[k]);
                }
            }
            // This needs the full set list of each entry. Take a set of digits and a second one of
            // digits and "." where "." is a delimiter: "." is no terminator in their entry, so on
            // "1.5" the digits fail at "." and the second set takes all three characters.
            for (auto& e : p.OwnedEntries) {
                e->Terminators = p.Delimiters;
                for (const TSynSet* s : e->Sets)
                    e->Terminators &= ~s->Symbols;
            }
        }
    }

    // Every free slot is filled, so the matcher never meets a null entry.
    for (int i = 0; i <= kEolKey; ++i) {
        if (!p.FirstCharTable[size_t(i)])
            p.FirstCharTable[size_t(i)] = (i == kEolKey || p.Delimiters.test(size_t(i))) ? &p.DelimiterEntry : &p.WordEntry;
    }
}

void TSynRange::ComputeInWordStartChars()
{
    // Works on the finished first-character table. The index is the unfolded byte, so a caller can
    // look up text as it stands; entries without a trie give false.
    TPreparedRange& p = *prepared_;
    for (int i = 0; i < 256; ++i) {
        const TFirstCharEntry* e = p.FirstCharTable[FoldChar(static_cast<unsigned char>(i))];
        p.InWordStartChars[size_t(i)] = e->FirstNode && e->FirstNode->AnyLeftMode1();
    }
}

// ---- matching ----------------------------------------------------------

bool MatchSymbol(const TFirstCharEntry& entry, const TSynRange& r, const TLineView& line, int& pos,
                 const TSynSymbol*& token, TSetRunCache& cache)
{
    // True means that token is set and pos stands after it. False leaves token untouched and moves
    // pos on by one character, which belongs to no symbol or set.
    const TPreparedRange& p = r.Compiled();
    const int s = pos;
    switch (entry.kind) {
    case TFirstCharEntry::Word:
        pos = s + 1;
        return false;
    case TFirstCharEntry::Delimiter:
        // At the end of the line the token is still reported, but pos stays where it is.
        if (!line.AtEnd(s))
            pos = s + 1;
        token = p.WordSymbol.get();
        return true;
    case TFirstCharEntry::Symbols:
        break;
    }

    if (const TSymbolNode* node = entry.FirstNode.get()) {
        auto delimAt = [&](int q) { return line.AtEnd(q) || p.Delimiters.test(line.Data[q]); };
        // A symbol that begins with a word character and may not begin
        // inside a word needs a delimiter (or the start of the line) before
        // it. One that begins with a delimiter, such as the escape \' right
        // after a letter, is free on its left.
        const bool leftFree = s == 0 || delimAt(s - 1) || p.Delimiters.test(line.Data[s]);
        const bool lineStart = s == 0;
        const bool afterBlanks = s <= line.FirstNonBlank;
        // Asks whether the symbol at node n may match when its last character is at q. Nodes that
        // are only a step towards a longer symbol have none and fail at once.
        auto valid = [&](const TSymbolNode* n, int q) {
            if (!n->Symbol)
                return false;
            if (n->RightMode == 2 && !delimAt(q + 1))
                return false;
            if (n->LeftMode != 1 && !leftFree)
                return false;
            if (n->Symbol->NotAfterTerm && TermBefore(r, line, s))
                return false;
            switch (n->Symbol->StartLine) {
            case 1: return lineStart;
            case 2: return afterBlanks;
            default: return true;
            }
        };
        // The longest valid match wins. With "<" and "<!--" known, the text "<!-x" is followed up
        // to "-", finds no child for "x", and falls back to "<".
        const TSymbolNode* best = valid(node, s) ? node : nullptr;
        int bestPos = s;
        int q = s;
        while (!node->Children.empty() && !line.AtEnd(q)) {
            ++q;
            // The end of the line is offered as a key once; the loop condition then stops the
            // walk.
            const int key = line.AtEnd(q) ? kEolKey : r.FoldChar(line.Data[q]);
            const TSymbolNode* child = node->Find(key);
            if (!child)
                break;
            node = child;
            if (valid(node, q)) {
                best = node;
                bestPos = q;
            }
        }
        if (best) {
            // A symbol that ends with the end-of-line key has no character there to step over.
            pos = line.AtEnd(bestPos) ? bestPos : bestPos + 1;
            token = best->Symbol;
            return true;
        }
    }

    // Sets are tried only when no symbol matched, in the order of the range's list, and the first
    // that fits wins.
    for (size_t k = 0; k < entry.Sets.size(); ++k) {
        const TCharSet& members = entry.Sets[k]->Symbols;
        auto& run = cache.Runs[size_t(entry.SetIds[k])];
        int q;
        // A run found earlier on the same stamp ends at the same place from every position inside
        // it: a run from 0 to 5 also answers for 3. Without this, a long run that fails its end
        // test would be scanned again from each of its characters.
        if (run.Stamp == cache.Stamp && run.Start <= s && s < run.End) {
            q = run.End;
        } else {
            q = s + 1;
            while (q < line.Len && members.test(line.Data[q]))
                ++q;
            run.Stamp = cache.Stamp;
            run.Start = s;
            run.End = q;
        }
        // The run counts only if the line or a terminator follows, so digits directly before a
        // letter, as in "12ab", are not taken as a number.
        if (line.AtEnd(q) || entry.Terminators.test(line.Data[q])) {
            // When matching starts at the end of the line, q is already one past it, so pos is
            // held to the length.
            pos = q < line.Len ? q : line.Len;
            token = entry.SetTokens[k];
            return true;
        }
    }
    pos = s + 1;
    return false;
}

// Tells whether an operand ends just before s, which lets a symbol marked NotAfterTerm, such as a
// "/" that opens a pattern, be refused where it would be a division. Only this line is looked at.
bool TermBefore(const TSynRange& r, const TLineView& line, int s)
{
    int q = s - 1;
    while (q >= 0 && (line.Data[q] == ' ' || line.Data[q] == '\t'))
        --q;
    if (q < 0)
        return false; // the start of a line: a statement or an operand begins
    const TPreparedRange& p = r.Compiled();
    const unsigned char c = line.Data[q];
    switch (c) {
    case ')': case ']': case '}': case '"': case '\'': case '`':
        return true;
    // A doubled sign is taken as a postfix operator on a term; a single one still waits for its
    // right operand.
    case '+': case '-':
        return q > 0 && line.Data[q - 1] == c; // i++ / 2
    default:
        break;
    }
    // Any other delimiter, such as "=" or "(" where the scheme lists them, leaves an operand to
    // come.
    if (p.Delimiters.test(c))
        return false;
    // Goes back to the first character of the word that ends at q; the character before it then
    // shows whether this is a variable or a member.
    int w = q;
    while (w > 0 && !p.Delimiters.test(line.Data[w - 1]))
        --w;
    // A variable or a member is a term whatever its name ($x, obj.in).
    if (w > 0 && line.Data[w - 1] && std::strchr("$@%.", line.Data[w - 1]))
        return true;
    // A member reached through "->" is a term even if its name is a keyword.
    if (w > 1 && line.Data[w - 1] == '>' && line.Data[w - 2] == '-')
        return true;
    const std::string word(reinterpret_cast<const char*>(line.Data + w), size_t(q - w + 1));
    const TSynSymbol* k = p.FindSymbol(word);
    // Unknown words and ordinary keywords are terms. If "return" is in an operator list, "return
    // /" gives false, while "x /" gives true.
    return !(k && k->TermFollows);
}

} // namespace zkl
