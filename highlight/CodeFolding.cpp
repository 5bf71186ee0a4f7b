/*
 * Works out folding one line at a time: from a line's bytes and the state left by the line before,
 * ScanLine returns the line's level, whether a fold starts there, and the state for the next line.
 * That state is the node of the innermost open region plus the index of an unclosed comment, or
 * -1, so scanning can resume at a line whose incoming state is known. Push and ScopeOf build each
 * node and scope once and the scanner owns them: equal stacks share one pointer, and a state is
 * usable only while its scanner lives.
 */
#include "highlight/CodeFolding.h"

#include <algorithm>
#include <cstring>

namespace zkl {

namespace {

// Folds ASCII letters only: bytes from 0x80 up come back unchanged, so even a caseless token must
// match them exactly.
unsigned char Lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

void AddFirst(std::array<bool, 256>& first, const std::string& t, bool caseless)
{
    if (t.empty())
        return;
    const auto c = static_cast<unsigned char>(t[0]);
    first[c] = true;
    // ScanLine steps over an unmarked byte without trying a token there, so both cases are needed:
    // "begin" marks 'b' and 'B'.
    if (caseless) {
        first[Lower(c)] = true;
        if (c >= 'a' && c <= 'z')
            first[c - 32] = true;
    }
}

void AddRegionFirsts(std::array<bool, 256>& first, const TFoldRegions& regions)
{
    for (const auto& r : regions) {
        AddFirst(first, r->Open, r->Type != 0);
        AddFirst(first, r->Close, r->Type != 0);
        AddRegionFirsts(first, r->SubFoldRegions);
    }
}

bool StartsAt(const std::string& t, const unsigned char* d, int len, int i)
{
    // An empty token never matches; otherwise an empty Escape would match at each byte of a string
    // and hide its close.
    return !t.empty() && i + int(t.size()) <= len && std::memcmp(d + i, t.data(), t.size()) == 0;
}

} // namespace

TFoldScanner::TFoldScanner(const TFoldRegions& regions, const TSkipRegions& skips, const TCharSet& rootDelimiters)
    : skips_(skips), delims_(rootDelimiters)
{
    for (unsigned char c : {0, 9, 10, 13, 32})
        delims_.set(c);
    // These are plain pointers to the caller's items, which must outlive the scanner.
    for (const auto& r : regions)
        top_.push_back(r.get());
    AddRegionFirsts(first_, regions);
    for (const auto& s : skips)
        AddFirst(first_, s.Open, false);
}

const TFoldScope* TFoldScanner::ScopeOf(const TFoldRegionItem* r, const TFoldScope* below)
{
    auto has = [below](const TFoldRegionItem* x) { return std::find(below->begin(), below->end(), x) != below->end(); };
    bool adds = false;
    for (const auto& sub : r->SubFoldRegions)
        adds = adds || !has(sub.get());
    // A region that brings nothing new (most do, or nest in themselves)
    // shares the scope below: scopes stay as few as the regions allow.
    if (!adds)
        return below;
    auto& slot = scopes_[{below, r}];
    if (!slot) {
        slot = std::make_unique<TFoldScope>();
        for (const auto& sub : r->SubFoldRegions)
            if (!has(sub.get()) && std::find(slot->begin(), slot->end(), sub.get()) == slot->end())
                slot->push_back(sub.get());
        // The region's own additions stand before the inherited ones: of equally long openers
        // ScanLine keeps the first, so the inner region's wins.
        slot->insert(slot->end(), below->begin(), below->end());
    }
    return slot.get();
}

const TFoldNode* TFoldScanner::Push(const TFoldRegionItem* r, const TFoldNode* parent)
{
    auto& slot = nodes_[{r, parent}];
    if (!slot) {
        slot = std::make_unique<TFoldNode>();
        slot->Region = r;
        slot->Parent = parent;
        // Depth starts at 1, leaving 0 to mean that no region is open.
        slot->Depth = parent ? parent->Depth + 1 : 1;
        slot->Scope = ScopeOf(r, parent ? parent->Scope : &noScope_);
    }
    return slot.get();
}

bool TFoldScanner::Matches(const std::string& t, bool caseless, bool wholeWords, const unsigned char* d, int len,
                           int i) const
{
    const int n = int(t.size());
    if (n == 0 || i + n > len)
        return false;
    if (caseless) {
        for (int k = 0; k < n; ++k)
            if (Lower(d[i + k]) != Lower(static_cast<unsigned char>(t[size_t(k)])))
                return false;
    } else if (std::memcmp(d + i, t.data(), size_t(n)) != 0) {
        return false;
    }
    if (wholeWords) {
        // A side is checked only where the token itself ends in a non-delimiter, and the line's
        // edge counts as a boundary: "end" is refused in "endif" and "bend", but accepted as the
        // last word of a line.
        if (!delims_.test(static_cast<unsigned char>(t.front())) && i > 0 && !delims_.test(d[i - 1]))
            return false;
        if (!delims_.test(static_cast<unsigned char>(t.back())) && i + n < len && !delims_.test(d[i + n]))
            return false;
    }
    return true;
}

TFoldLine TFoldScanner::ScanLine(const unsigned char* d, int len, const TFoldState& in)
{
    const TFoldNode* stack = in.Stack;
    int comment = in.Comment;
    const int s = stack ? stack->Depth : 0;
    // The lowest depth reached on this line; with the starting depth s it decides the level at the
    // end.
    int m = s;
    bool closedKeepingLine = false;
    int i = 0;

    auto findFrom = [&](const std::string& t, int from) -> int {
        if (t.empty())
            return -1;
        for (int k = from; k + int(t.size()) <= len; ++k)
            if (StartsAt(t, d, len, k))
                return k;
        return -1;
    };

    // The line begins inside a comment: nothing is matched before its close, and without one the
    // whole line is passed over and the state carried on.
    if (comment >= 0) {
        const std::string& close = skips_[size_t(comment)].Close;
        const int at = close.empty() ? len : findFrom(close, 0);
        if (at >= 0 && !close.empty()) {
            i = at + int(close.size());
            comment = -1;
        } else {
            i = len;
            if (close.empty())
                comment = -1;
        }
    }

    while (i < len) {
        if (!first_[d[i]]) {
            ++i;
            continue;
        }
        // Skip regions first: the longest opener at this position.
        int skip = -1;
        size_t skipLen = 0;
        for (size_t k = 0; k < skips_.size(); ++k) {
            const auto& o = skips_[k].Open;
            if (o.size() > skipLen && StartsAt(o, d, len, i)) {
                skip = int(k);
                skipLen = o.size();
            }
        }
        if (skip >= 0) {
            const TSkipRegionItem& sk = skips_[size_t(skip)];
            int j = i + int(skipLen);
            switch (sk.Kind) {
            case TSkipRegionKind::String:
                if (sk.Close.empty()) {
                    j = len;
                    break;
                }
                while (j < len) {
                    if (StartsAt(sk.Escape, d, len, j)) {
                        // The escaped byte is skipped too, which may carry j past the end of the
                        // line; the min below brings it back.
                        j += int(sk.Escape.size()) + 1;
                    } else if (StartsAt(sk.Close, d, len, j)) {
                        j += int(sk.Close.size());
                        break;
                    } else {
                        ++j;
                    }
                }
                break;
            case TSkipRegionKind::MultiLineComment: {
                const int at = findFrom(sk.Close, j);
                if (sk.Close.empty()) {
                    j = len;
                } else if (at >= 0) {
                    j = at + int(sk.Close.size());
                } else {
                    j = len;
                    comment = skip;
                }
                break;
            }
            case TSkipRegionKind::SingleLineComment:
                j = len;
                break;
            }
            i = std::min(j, len);
            continue;
        }

        // The nearest stacked region with the longest close here.
        const TFoldNode* closeNode = nullptr;
        size_t closeLen = 0;
        int reach = kFoldCloseReach;
        // Walks outwards from the innermost region, at most kFoldCloseReach nodes; only a longer
        // close replaces a match, so on a tie the nearest region is closed.
        for (const TFoldNode* n = stack; n && reach > 0; n = n->Parent, --reach) {
            const TFoldRegionItem* r = n->Region;
            if (r->Close.size() > closeLen && Matches(r->Close, r->Type != 0, r->WholeWords, d, len, i)) {
                closeNode = n;
                closeLen = r->Close.size();
            }
        }
        // The longest open in scope.
        const TFoldRegionItem* open = nullptr;
        size_t openLen = 0;
        auto tryOpen = [&](const TFoldRegionItem* r) {
            if (r->Open.size() > openLen && Matches(r->Open, r->Type != 0, r->WholeWords, d, len, i)) {
                open = r;
                openLen = r->Open.size();
            }
        };
        // Scope already gathers the sub-regions of all enclosing regions, so the top node is
        // enough. AllowNoSubFolds shuts out only the top-level regions.
        if (!stack || !stack->Region->AllowNoSubFolds)
            for (const TFoldRegionItem* r : top_)
                tryOpen(r);
        if (stack)
            for (const TFoldRegionItem* sub : *stack->Scope)
                tryOpen(sub);

        // On a tie the close wins, so a region whose open and close are the same text ends at the
        // second one instead of nesting.
        if (closeNode && closeLen >= openLen) {
            if (!closeNode->Region->AddCloseKeyword)
                closedKeepingLine = true;
            // Closing an outer region also drops those still open inside it.
            stack = closeNode->Parent;
            m = std::min(m, stack ? stack->Depth : 0);
            i += int(closeLen);
        } else if (open) {
            stack = Push(open, stack);
            i += int(openLen);
        } else {
            ++i;
        }
    }

    TFoldLine out;
    out.End = {stack, comment};
    const int e = stack ? stack->Depth : 0;
    // With "{" and "}" as the tokens, "} else {" goes 1, 0, 1: m is 0 and e is 1, so it gets level
    // 0 and is a header. A lone "}" goes from 1 to 0 and stays at level 1, inside the fold, unless
    // its region lacks AddCloseKeyword, which puts it at level 0.
    out.Level = ((m < s && e > m) || closedKeepingLine) ? m : s;
    out.Header = e > out.Level;
    return out;
}

} // namespace zkl
