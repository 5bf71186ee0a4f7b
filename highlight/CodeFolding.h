#pragma once
// Code folding from a scheme's fold-region block.
//
// What the block means here (the scheme format leaves it to the editor):
// - Each line's Windows-1251 bytes are scanned apart from the highlighter's
//   ranges. The state carried from line to line is the stack of open fold
//   regions (parent-linked, interned nodes) and an open multi-line comment.
// - Outside skip regions, at each position: skip-region openers are tried
//   first (the longest wins); otherwise the longest of the closes of the
//   regions on the stack and the opens in scope is taken and consumed whole,
//   a close winning a tie. Skip regions never fold, and beat a fold region
//   with the same text. An empty Open never matches.
// - Type 0 compares texts exactly, any other type ignores ASCII case.
//   WholeWords: a side of the text whose byte is a word byte (not a root
//   delimiter) needs a delimiter, blank or the line's edge beside it.
// - In scope: the top-level regions, unless the innermost open region has
//   AllowNoSubFolds; and the sub-regions of every region on the stack.
// - A close pops to and including the nearest stacked region it closes,
//   looked for among the innermost kFoldCloseReach open regions (so that
//   work per position never grows with the depth); a close of nothing open
//   there is ignored.
// - String skip regions end at their Close or at the line end, their Escape
//   skipping the byte after it; a MultiLineComment spans lines; a
//   SingleLineComment or an empty Close ends at the line end.
// - Levels: s the depth at the line's start, m the lowest depth within it,
//   e the depth at its end. A line's level is s, but m when the line dips
//   and rises ("} else {") or closes a region without AddCloseKeyword (its
//   closing line stays visible). The line is a fold header when e exceeds
//   its level.
#include <memory>
#include <unordered_map>
#include <vector>

#include "highlight/FoldRegions.h"
#include "highlight/SynUniClasses.h"

namespace zkl {

// How far below the innermost open region a close is looked for.
constexpr int kFoldCloseReach = 1024;

using TFoldScope = std::vector<const TFoldRegionItem*>;

struct TFoldNode {
    const TFoldRegionItem* Region = nullptr;
    const TFoldNode* Parent = nullptr;
    int Depth = 0;
    // The sub-regions of every region from here to the bottom, innermost
    // first, each once (shared between nodes; never empty-null).
    const TFoldScope* Scope = nullptr;
};

struct TFoldState {
    const TFoldNode* Stack = nullptr; // innermost open region, or none
    int Comment = -1;                 // open multi-line comment (skip index)
    bool operator==(const TFoldState&) const = default;
};

struct TFoldLine {
    TFoldState End;
    int Level = 0;       // 0-based depth of the line
    bool Header = false; // a fold starts on this line
};

class TFoldScanner {
public:
    // `rootDelimiters`: the scheme root's delimiters (white space is added).
    TFoldScanner(const TFoldRegions& regions, const TSkipRegions& skips, const TCharSet& rootDelimiters);
    TFoldScanner(const TFoldScanner&) = delete;
    TFoldScanner& operator=(const TFoldScanner&) = delete;

    TFoldLine ScanLine(const unsigned char* data, int len, const TFoldState& in);
    bool Empty() const { return top_.empty() && skips_.empty(); }

private:
    const TFoldNode* Push(const TFoldRegionItem* r, const TFoldNode* parent);
    bool Matches(const std::string& text, bool caseless, bool wholeWords, const unsigned char* d, int len, int i) const;

    std::vector<const TFoldRegionItem*> top_;
    const TSkipRegions& skips_;
    TCharSet delims_;
    std::array<bool, 256> first_{};
    struct PairHash {
        size_t operator()(const std::pair<const void*, const void*>& p) const
        {
            return std::hash<const void*>()(p.first) * 31 + std::hash<const void*>()(p.second);
        }
    };
    std::unordered_map<std::pair<const void*, const void*>, std::unique_ptr<TFoldNode>, PairHash> nodes_;
    // Scopes by (the scope below, the region that adds to it).
    std::unordered_map<std::pair<const void*, const void*>, std::unique_ptr<TFoldScope>, PairHash> scopes_;
    const TFoldScope* ScopeOf(const TFoldRegionItem* r, const TFoldScope* below);
    TFoldScope noScope_;
};

} // namespace zkl
